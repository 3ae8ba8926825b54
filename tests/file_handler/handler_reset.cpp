// Every test of this program leaves the process as it found it, so that the program passes
// whole and in any order as it does one test per process: after each test, TABRELAY's
// process-wide state (its connection, registry, client binding, message and command areas,
// extra texts) and the run-time stand-in's test hooks go back to their first values. Files
// a test opened are closed by their TabrelayFile before this runs.
#include <gtest/gtest.h>

#include "rts_testing.h"
#include "tabrelay_testing.h"

namespace {

class ResetAfterEachTest : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    tabrelay::reset_for_tests();
    rts_test_set_library("libmysql", nullptr);
    rts_test_fail_allocation(0);
    rts_test_fail_vfile_open(nullptr);
    rts_test_set_clock(nullptr);
    rts_test_fhredir_stop();
  }
};

const bool installed = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetAfterEachTest);
  return true;
}();

}  // namespace

#include <gtest/gtest.h>

#include <string>

#include "child_process.h"
#include "library.h"
#include "rts.h"
#include "rts_testing.h"
#include "start.h"

namespace {

// Runs `body` in a child process and returns its exit code; `output` gets its stdout. The
// child starts with the library return code of a fresh load, whatever earlier tests left.
int run_in_child(const std::function<void()>& body, std::string& output) {
  auto child = ChildProcess::start_function([&body] {
    kitbag::return_code = 0;
    body();
  });
  int code = child->finish();
  output = child->output();
  return code;
}

TEST(KitbagStart, AllSystemLibrariesPresentShowsNothingAndReturnsZero) {
  std::string output;
  int code = run_in_child(
      [] {
        std::fputs(KITBAG() == 0 ? "returned 0" : "returned nonzero", stdout);
        // Loading the library by its file name runs the same check.
        std::fputs(rts::call("KITBAG.DLL") == 0 ? ", loaded 0" : ", loaded nonzero", stdout);
      },
      output);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(output, "returned 0, loaded 0");
}

class KitbagStartMissing : public testing::TestWithParam<const char*> {};

TEST_P(KitbagStartMissing, ShowsErroAndEndsTheRun) {
  const char* library = GetParam();
  std::string output;
  int code = run_in_child(
      [library] {
        rts_test_set_library(library, "/nonexistent/missing-system-library.so");
        KITBAG();
        std::fputs("returned", stdout);
      },
      output);
  EXPECT_EQ(code, 0) << "the exit code is the library return code, 0 when nothing set it";
  EXPECT_EQ(output, "ERRO\n");
}

INSTANTIATE_TEST_SUITE_P(EachLibrary, KitbagStartMissing,
                         testing::Values("GDI32", "USER32", "ADVAPI32", "KERNEL32"));

TEST(KitbagStart, CallOfTheLibraryFileNameChecksToo) {
  std::string output;
  int code = run_in_child(
      [] {
        rts_test_set_library("ADVAPI32", "/nonexistent/advapi32.so");
        rts::call("KITBAG.DLL");
        std::fputs("returned", stdout);
      },
      output);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(output, "ERRO\n");
}

TEST(KitbagStart, TheStopTakesTheLibraryReturnCodeAsExitCode) {
  std::string output;
  int code = run_in_child(
      [] {
        kitbag::return_code = 3;
        rts_test_set_library("KERNEL32", "/nonexistent/kernel32.so");
        KITBAG();
      },
      output);
  EXPECT_EQ(code, 3);
  EXPECT_EQ(output, "ERRO\n");
}

}  // namespace

// Justificar: the worked layouts byte for byte, the record's fields, width 0, the buffers
// it takes and gives back, and allocation failures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bytes.h"
#include "justify.h"
#include "library.h"
#include "rts.h"
#include "rts_testing.h"

namespace {

struct Result {
  std::string text;       // the result buffer's bytes
  std::string length;     // the record's output length field
  bool has_buffer;
  int32_t return_code;
};

// Fills the record with '?' so untouched fields stand out, then stores the input's address, a
// three-digit length and a two-digit width. After Justificar it copies the result buffer out using
// the five-digit output length, then frees that buffer, since the caller owns it.
Result justify(const std::string& input, int width, JustificationRecord* seen = nullptr) {
  JustificationRecord record;
  std::memset(&record, '?', sizeof record);
  bytes::put_pointer(record.input, input.data());
  std::snprintf(record.input_length, 4, "%03zu", input.size());
  char w[3];
  // The width goes through a local buffer, so only its two digits reach the record and the NUL
  // does not.
  std::snprintf(w, sizeof w, "%02d", width);
  std::memcpy(record.width, w, 2);
  Result r;
  r.return_code = Justificar(&record);
  r.length.assign(record.output_length, 5);
  char* out = bytes::get_pointer<char>(record.output);
  r.has_buffer = out != nullptr;
  if (out) {
    // The output length is decimal text, so "00032" becomes 32 bytes to copy.
    r.text.assign(out, std::stoul(r.length));
    CBL_FREE_MEM(out);
  }
  if (seen) *seen = record;
  return r;
}

struct LayoutCase {
  const char* name;
  std::string input;
  int width;
  std::string output;
};

class KitbagJustify : public testing::TestWithParam<LayoutCase> {};

TEST_P(KitbagJustify, LaysOutTheWorkedExamples) {
  const LayoutCase& c = GetParam();
  // The live allocation count must be the same afterwards. Justificar releases its work and spare
  // buffers, and the helper frees the result.
  int live = rts_test_live_allocations();
  Result r = justify(c.input, c.width);
  EXPECT_EQ(r.text, c.output);
  char expected_length[6];
  std::snprintf(expected_length, sizeof expected_length, "%05zu", c.output.size());
  EXPECT_EQ(r.length, expected_length);
  EXPECT_EQ(r.return_code, 0);
  EXPECT_EQ(rts_test_live_allocations(), live);  // work and spare released, result freed
}

// Each line is width bytes, with spaces spread between the words. A line feed ends a line, and a
// word wider than the line is split. The expected outputs carry trailing spaces past the last
// line: width 10 gives 10 + 10 + 12 = 32 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, KitbagJustify,
    testing::Values(
        LayoutCase{"Width10", "AAAA BBB CC DDDDD EEE", 10,
                   "AAAA   BBB" "CC   DDDDD" "EEE         "},
        LayoutCase{"Width11RightToLeft", "aa bb cc dddddddd", 11, "aa  bb   cc" "dddddddd    "},
        LayoutCase{"ShortTextWholeBuffer", "ABCDEFGH", 10, "ABCDEFGH        "},
        LayoutCase{"LineFeed", "AB\nCD EF GH IJ", 5, "AB   " "CD EF" "GH IJ" "   "},
        LayoutCase{"WordLongerThanWidth", "ABCDEFGHIJKLMNOP QR", 5,
                   "ABCDE" "FGHIJ" "KLMNO" "P QR " "   "},
        LayoutCase{"WidthOne", "A B", 1, "A" "B"},
        LayoutCase{"EmptyText", "", 10, ""}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

TEST(KitbagJustifyRecord, KeepsInputFieldsAndSetsOutputFields) {
  std::string input = "AAAA BBB CC DDDDD EEE";
  JustificationRecord record;
  justify(input, 10, &record);
  EXPECT_EQ(bytes::get_pointer<const char>(record.input), input.data());
  EXPECT_EQ(std::string(record.input_length, 3), "021");
  EXPECT_EQ(std::string(record.width, 2), "10");
  // 21 input bytes at width 10 give 32 output bytes, as in the Width10 layout.
  EXPECT_EQ(std::string(record.output_length, 5), "00032");
}

TEST(KitbagJustifyRecord, WidthZeroReturnsAtOnceWithNoBuffer) {
  int live = rts_test_live_allocations();
  // The preset 9 shows that width 0 returns 0, not kitbag::return_code.
  kitbag::return_code = 9;
  Result r = justify("SOME TEXT", 0);
  EXPECT_FALSE(r.has_buffer);
  EXPECT_EQ(r.length, "00000");
  EXPECT_EQ(r.return_code, 0);
  EXPECT_EQ(rts_test_live_allocations(), live);
}

TEST(KitbagJustifyRecord, FailedAllocationGivesNoBufferAndItsStatus) {
  // failing takes 1, 2 and 3 in turn to fail the work, spare and result allocations. Each time no
  // buffer comes back, the length stays zero, the status is non-zero and nothing stays allocated.
  for (int failing = 1; failing <= 3; ++failing) {  // work, spare, result
    int live = rts_test_live_allocations();
    rts_test_fail_allocation(failing);
    Result r = justify("AAAA BBB CC DDDDD EEE", 10);
    // Failing allocations are switched off before the checks, so a failed expectation cannot leave
    // them on for later iterations.
    rts_test_fail_allocation(0);
    EXPECT_FALSE(r.has_buffer) << failing;
    EXPECT_EQ(r.length, "00000") << failing;
    EXPECT_NE(r.return_code, 0) << failing;
    EXPECT_EQ(rts_test_live_allocations(), live) << failing;
  }
}

}  // namespace

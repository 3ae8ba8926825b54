// Date and hour entries of KITBAG: due dates, day counts, date checks, elapsed and summed
// hours, and the local date-time stamp.
#include <gtest/gtest.h>

#include <string>

#include "dates.h"
#include "library.h"
#include "win32_time.h"

namespace {

// A day count field: 5 digits, a negative value's last digit marked with x"70".
std::string day_count(int days) {
  // The magnitude is zero-padded to five digits. For a negative value the last digit's high nibble
  // becomes 7, so -31 is "00031" with its final '1' turned into byte 0x71. Magnitudes above 99999
  // do not fit.
  std::string s = std::to_string(days < 0 ? -days : days);
  s.insert(0, 5 - s.size(), '0');
  if (days < 0) s[4] = static_cast<char>(0x70 | (s[4] & 0x0F));
  return s;
}

struct DueCase {
  const char* start;
  int days;
  const char* due;
};

class KitbagDueDate : public testing::TestWithParam<DueCase> {};

TEST_P(KitbagDueDate, AddsDaysToTheStartDate) {
  const DueCase& c = GetParam();
  // due is preset to 'X', so any byte DtVenc leaves unwritten shows, and start must come back
  // unchanged.
  std::string start = c.start, days = day_count(c.days), due = "XXXXXXXX";
  DtVenc(start.data(), due.data(), days.data());
  EXPECT_EQ(due, c.due);
  EXPECT_EQ(start, c.start);
}

// Dates are DDMMYYYY. A day past the month's end is lowered to the month's last day. A year below
// 1900, a blank field, a nonexistent day or month, or a result past the last day number gives all
// zeros.
INSTANTIATE_TEST_SUITE_P(
    Cases, KitbagDueDate,
    testing::Values(DueCase{"31012024", 1, "01022024"},      // 31 January + 1
                    DueCase{"31012024", -31, "31122023"},    // back into the year before
                    DueCase{"31042023", 1, "01052023"},      // 31 April lowered to 30 April
                    DueCase{"29022023", 0, "28022023"},      // common year: 28 February
                    DueCase{"29022024", 0, "29022024"},      // leap year
                    DueCase{"45012023", 0, "31012023"},      // day 45 lowered to 31
                    DueCase{"15061899", 10, "00000000"},     // year before 1900
                    DueCase{"01011899", 99999, "00000000"},
                    DueCase{"31129999", 1, "00000000"},      // past the last day number
                    DueCase{"31129999", 0, "31129999"},
                    DueCase{"        ", 1, "00000000"},      // spaces compare below "1900"
                    DueCase{"01132023", 1, "00000000"},      // month 13 does not exist
                    DueCase{"00012023", 5, "00000000"},      // day 00 does not exist
                    DueCase{"01012000", 99999, "15102273"},
                    DueCase{"01012000", -99999, "19031726"}));

struct DaysCase {
  const char* first;
  const char* second;
  int days;
};

class KitbagDaysBetween : public testing::TestWithParam<DaysCase> {};

TEST_P(KitbagDaysBetween, CountsFromFirstToSecond) {
  const DaysCase& c = GetParam();
  std::string first = c.first, second = c.second, days = "?????";
  // Every one of the five '?' bytes must be overwritten, in the day_count layout of second minus
  // first.
  NuDias(first.data(), second.data(), days.data());
  EXPECT_EQ(days, day_count(c.days));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KitbagDaysBetween,
    testing::Values(DaysCase{"01122023", "01012024", 31}, DaysCase{"01012024", "01122023", -31},
                    DaysCase{"05052005", "05052005", 0},
                    // A first date that does not exist counts as day 0: the second date's
                    // whole day number (153827 for 1 March 2022), five low digits kept.
                    DaysCase{"31022023", "01032022", 53827},
                    DaysCase{"01032022", "31022023", -53827}));

TEST(KitbagDaysBetween, NonexistentFirstDateGivesSecondDayNumber) {
  // 1601-01-01 is day 1, so 10 January 1601 is day 10.
  std::string first = "00000000", second = "10011601", days = "?????";
  NuDias(first.data(), second.data(), days.data());
  EXPECT_EQ(days, "00010");
}

struct CheckCase {
  const char* date;
  char flag;
};

class KitbagCheckDate : public testing::TestWithParam<CheckCase> {};

TEST_P(KitbagCheckDate, FlagsWhetherTheDateExists) {
  std::string date = GetParam().date, flag = "?";
  // VerDta writes '0' for a date that exists and '1' otherwise.
  VerDta(date.data(), flag.data());
  EXPECT_EQ(flag[0], GetParam().flag) << date;
}

// All zeros is accepted. Day 1 of 1601 is the earliest accepted date and the last day of 1600 is
// rejected. Blanks, a letter or an embedded space give '1'.
INSTANTIATE_TEST_SUITE_P(
    Cases, KitbagCheckDate,
    testing::Values(CheckCase{"29022024", '0'}, CheckCase{"29022023", '1'},
                    CheckCase{"31042023", '1'}, CheckCase{"00000000", '0'},
                    CheckCase{"31121600", '1'}, CheckCase{"01011601", '0'},
                    CheckCase{"31129999", '0'}, CheckCase{"        ", '1'},
                    CheckCase{"0101200A", '1'}, CheckCase{"1 012024", '1'}));

class KitbagCheckShortDate : public testing::TestWithParam<CheckCase> {};

TEST_P(KitbagCheckShortDate, TakesTheYearInThe1900s) {
  std::string date = GetParam().date, flag = "?";
  // DDMMYY with the year read as 19YY, so 290296 is a leap day and 290200 is not. Unlike VerDta,
  // all zeros gives '1'.
  VerDat(date.data(), flag.data());
  EXPECT_EQ(flag[0], GetParam().flag) << date;
}

INSTANTIATE_TEST_SUITE_P(Cases, KitbagCheckShortDate,
                         testing::Values(CheckCase{"290296", '0'}, CheckCase{"290200", '1'},
                                         CheckCase{"000000", '1'}, CheckCase{"      ", '1'},
                                         CheckCase{"311299", '0'}, CheckCase{"310499", '1'}));

struct HoursCase {
  int days;
  const char* first;
  const char* second;
  const char* elapsed;
};

class KitbagElapsedHours : public testing::TestWithParam<HoursCase> {};

TEST_P(KitbagElapsedHours, GivesHoursMinutesAndSeconds) {
  const HoursCase& c = GetParam();
  std::string days = day_count(c.days), first = c.first, second = c.second;
  std::string elapsed = "?????????????";
  // The 13-digit result holds nine hour digits and then two each for minutes and seconds, so
  // 0000000093015 is 9 h 30 min 15 s.
  NumHor(days.data(), first.data(), second.data(), elapsed.data());
  EXPECT_EQ(elapsed, c.elapsed);
}

// Each day adds 24 hours. Two days at equal times give 48 hours, and one day from 233000 to 010000
// gives 1 h 30 min. A second moment earlier than the first gives the interval's absolute length:
// -1 day from 010000 to 233000 is -1.5 h, stored as 1 h 30 min.
INSTANTIATE_TEST_SUITE_P(
    Cases, KitbagElapsedHours,
    testing::Values(HoursCase{0, "080000", "173015", "0000000093015"},
                    HoursCase{2, "101010", "101010", "0000000480000"},
                    HoursCase{1, "233000", "010000", "0000000013000"},  // across midnight
                    HoursCase{0, "000000", "000000", "0000000000000"},
                    HoursCase{99999, "000000", "000000", "0023999760000"},  // 2399976 hours
                    // The second moment before the first: the interval's length.
                    HoursCase{0, "173015", "080000", "0000000093015"},
                    HoursCase{-1, "010000", "233000", "0000000013000"}));

struct SumCase {
  const char* addend;
  const char* sum;
  const char* result;
};

class KitbagSumHours : public testing::TestWithParam<SumCase> {};

TEST_P(KitbagSumHours, CarriesSecondsAndMinutes) {
  std::string addend = GetParam().addend, sum = GetParam().sum;
  // SumHor adds addend into sum in place and leaves addend unchanged.
  SumHor(addend.data(), sum.data());
  EXPECT_EQ(sum, GetParam().result);
  EXPECT_EQ(addend, GetParam().addend);
}

// Seconds and minutes carry at 60: 59 s plus 59 s gives 1 min 58 s, and 12 h plus 3:59:59 gives
// 15:59:59.
INSTANTIATE_TEST_SUITE_P(
    Cases, KitbagSumHours,
    testing::Values(SumCase{"0000000000001", "0000000005959", "0000000010000"},
                    SumCase{"0000000003030", "0000000003030", "0000000010100"},
                    SumCase{"0000000000059", "0000000000059", "0000000000158"},
                    SumCase{"0000000120000", "0000000035959", "0000000155959"},
                    // A carry out of the ninth hour digit is lost.
                    SumCase{"9999999995959", "0000000000001", "0000000000000"}));

TEST(KitbagLocalStamp, LaysOutDateTimeAndHundredths) {
  // The fields are year, month, day of week, day, hour, minute, second and milliseconds. The stamp
  // is YYYYMMDDhhmmss, then hundredths (456 ms truncated to 45), then " 0000".
  SYSTEMTIME fixed{2024, 3, 2, 5, 14, 7, 9, 456};
  win32_test_set_local_time(&fixed);
  kitbag::return_code = 77;
  std::string stamp(21, '?');
  int32_t rc = DATADIA(stamp.data());
  // The clock is restored before the checks, so a failed expectation cannot leave the fixed time
  // for later tests.
  win32_test_set_local_time(nullptr);
  EXPECT_EQ(stamp, "2024030514070945 0000");
  EXPECT_EQ(rc, 0);
  // DATADIA sets kitbag::return_code to 0 and returns it.
  EXPECT_EQ(kitbag::return_code, 0);
}

TEST(KitbagLocalStamp, ReadsTheRealClock) {
  std::string stamp(21, '?');
  DATADIA(stamp.data());
  // Against the real clock only the layout can be checked: 16 digits, the fixed tail, and a
  // plausible year.
  EXPECT_EQ(stamp.substr(16), " 0000");
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(isdigit(static_cast<unsigned char>(stamp[i]))) << stamp;
  EXPECT_GE(stamp.substr(0, 4), "2024");
}

TEST(KitbagDates, LeaveTheReturnCodeAsItStands) {
  // The preset 5 shows that these entries return kitbag::return_code untouched. It is reset
  // afterwards for the tests that follow.
  kitbag::return_code = 5;
  std::string a = "01012024", b = "01022024", days = "00001", flag = "?", t = "000000";
  std::string duration = "0000000000000";
  EXPECT_EQ(DtVenc(a.data(), b.data(), days.data()), 5);
  EXPECT_EQ(NuDias(a.data(), b.data(), days.data()), 5);
  EXPECT_EQ(VerDta(a.data(), flag.data()), 5);
  EXPECT_EQ(NumHor(days.data(), t.data(), t.data(), duration.data()), 5);
  EXPECT_EQ(SumHor(duration.data(), duration.data()), 5);
  kitbag::return_code = 0;
}

}  // namespace

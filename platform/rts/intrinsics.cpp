// The intrinsic functions NUMVAL, CURRENT-DATE, LOWER-CASE, INTEGER-OF-DATE and
// DATE-OF-INTEGER.
#include <sys/time.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "rts.h"
#include "rts_testing.h"

namespace {

// Serves the intrinsic functions by converting between text, numbers, dates and day numbers.
// NUMVAL parses a number with spaces and an optional leading or trailing sign into an RtsDecimal,
// keeping the integer part both as a wrapping 64-bit value and as its low eighteen digits. Dates
// pass through a count of days from 1970-01-01, shifted by kDayZero so that 1601-01-01 is day 1
// and 9999-12-31 is day 3067671. CURRENT-DATE reads the local clock unless a test has fixed its
// first fourteen characters.
constexpr uint64_t kEighteenDigits = 1000000000000000000ull;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string fixed_clock;  // YYYYMMDDHHMMSS set by a test, else empty

// Days from 1970-01-01 to the given civil date (proleptic Gregorian calendar).
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  // The year is counted from March, so the leap day falls at its end and January and February
  // belong to the year before.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of that March-based year: March 1 gives (0 + 2) / 5 + 0 = 0, and January 1 gives (1530 +
  // 2) / 5 = 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civil_from_days(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  // Moves the epoch from 1970-01-01 to 0000-03-01, so each 400-year era of 146097 days starts on a
  // March 1.
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

const int64_t kDayZero = days_from_civil(1601, 1, 1) - 1;  // so that 1601-01-01 is day 1
constexpr int32_t kLastDay = 3067671;                        // 9999-12-31

}  // namespace

RtsDecimal rts_numval(const char* text, size_t length) {
  RtsDecimal zero{false, 0, 0, 0, 0};
  RtsDecimal v = zero;
  size_t i = 0;
  auto skip_spaces = [&] {
    while (i < length && text[i] == ' ') ++i;
  };
  skip_spaces();
  bool signed_already = false;
  if (i < length && (text[i] == '+' || text[i] == '-')) {
    v.negative = text[i] == '-';
    signed_already = true;
    ++i;
    skip_spaces();
  }
  bool point = false, any_digit = false;
  for (; i < length; ++i) {
    char c = text[i];
    if (is_digit(c)) {
      any_digit = true;
      if (!point) {
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Unsigned arithmetic wraps modulo 2^64: exact up to 2^64 - 1, the low-order 64
        // bits beyond.
        v.integer = v.integer * 10 + digit;
        // Stays exact after integer wraps; for "123", integer and low_digits are both 123.
        v.low_digits = (v.low_digits * 10 + digit) % kEighteenDigits;
      } else if (v.fraction_digits < 18) {
        v.fraction = v.fraction * 10 + static_cast<uint64_t>(c - '0');
        ++v.fraction_digits;
      }
    } else if (c == '.' && !point) {
      point = true;
    } else if (c == ' ') {
      // Spaces between groups of digits are passed over; trailing ones end the number.
      size_t j = i;
      while (j < length && text[j] == ' ') ++j;
      // "1 234" goes on to read 1234; "12 -" stops here, leaving the sign to the check below.
      if (j < length && (is_digit(text[j]) || text[j] == '.')) continue;
      i = j;
      break;
    } else {
      break;
    }
  }
  // A trailing sign counts only when no leading one was seen, so "12-" is negative but "-12-"
  // gives zero.
  if (i < length && !signed_already && (text[i] == '+' || text[i] == '-')) {
    v.negative = text[i] == '-';
    ++i;
    skip_spaces();
  }
  // "1.2" is accepted, but "1.2.3" stops at its second point with text left, and "-" has no digit,
  // so both give zero.
  if (i < length || !any_digit) return zero;
  // Drops the sign of "-0" so that zero is never negative.
  if (v.integer == 0 && v.low_digits == 0 && v.fraction == 0) v.negative = false;
  return v;
}

void rts_current_date(char out[21]) {
  struct timeval now;
  gettimeofday(&now, nullptr);
  time_t seconds = now.tv_sec;
  struct tm local;
  localtime_r(&seconds, &local);
  long offset_minutes = local.tm_gmtoff / 60;
  char buffer[64];
  // Fills exactly 21 characters: date 8, time 6, hundredths 2, sign 1, offset hours and minutes 4.
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d%02d%02d%02d%c%02ld%02ld",
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                local.tm_min, local.tm_sec, static_cast<int>(now.tv_usec / 10000),
                offset_minutes < 0 ? '-' : '+', labs(offset_minutes) / 60,
                labs(offset_minutes) % 60);
  // Replaces only the date and time; hundredths and offset still come from the real clock.
  if (fixed_clock.size() == 14) std::memcpy(buffer, fixed_clock.data(), 14);
  std::memcpy(out, buffer, 21);
}

void rts_test_set_clock(const char* yyyymmddhhmmss) {
  // Takes exactly fourteen characters; a null pointer clears the fixed clock.
  fixed_clock = yyyymmddhhmmss ? std::string(yyyymmddhhmmss, 14) : std::string();
}

void rts_lower_case(char* out, const char* in, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    char c = in[i];
    out[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
}

int32_t rts_integer_of_date(int32_t yyyymmdd) {
  int32_t y = yyyymmdd / 10000, m = yyyymmdd / 100 % 100, d = yyyymmdd % 100;
  if (yyyymmdd < 0 || y < 1601 || y > 9999 || m < 1 || m > 12 || d < 1) return 0;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  int last = kDays[m - 1] + (m == 2 && leap ? 1 : 0);
  if (d > last) return 0;
  // 1601-01-01 gives 1, since kDayZero is one day before it.
  return static_cast<int32_t>(days_from_civil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) - kDayZero);
}

int32_t rts_date_of_integer(int32_t day_number) {
  // Day numbers outside 1 to 9999-12-31 give 0, as invalid dates do above.
  if (day_number < 1 || day_number > kLastDay) return 0;
  int64_t y;
  unsigned m, d;
  civil_from_days(day_number + kDayZero, y, m, d);
  return static_cast<int32_t>(y * 10000 + m * 100 + d);
}

/*
 * Date and hour entries on fixed-width digit fields, which reorder DDMMYYYY into YYYYMMDD and go
 * through the runtime's day numbers for arithmetic and validity. A day number of 0 means the date
 * does not exist: DtVenc uses it to lower the day, NuDias counts it as 0. validity_flag checks a
 * date by converting it to a day number and back. Every entry returns kitbag::return_code, and
 * DATADIA alone assigns it.
 */
#include "dates.h"

#include <cstring>

#include "digits.h"
#include "library.h"
#include "rts.h"
#include "win32_time.h"

namespace {

using kitbag::digits::read;
using kitbag::digits::write;

constexpr size_t kDate = 8, kDayCount = 5;
// Written as the due date when the start date cannot be used, and also the form a due day number
// of 0 takes.
const char kNoDate[kDate + 1] = "00000000";

// DDMMYYYY -> YYYYMMDD.
void day_month_year_to_ymd(const char* dmy, char* ymd) {
  std::memcpy(ymd, dmy + 4, 4);
  std::memcpy(ymd + 4, dmy + 2, 2);
  std::memcpy(ymd + 6, dmy, 2);
}

// YYYYMMDD -> DDMMYYYY.
void ymd_to_day_month_year(const char* ymd, char* dmy) {
  std::memcpy(dmy, ymd + 6, 2);
  std::memcpy(dmy + 2, ymd + 4, 2);
  std::memcpy(dmy + 4, ymd, 4);
}

// The YYYYMMDD digits are read as one number, e.g. "20240229" as 20240229.
int32_t day_number(const char* ymd) {
  return rts_integer_of_date(static_cast<int32_t>(read(ymd, kDate)));
}

// "0" when the YYYYMMDD text exists and comes back from its day number as itself.
char validity_flag(const char* ymd) {
  char back[kDate];
  write(back, kDate, static_cast<uint64_t>(rts_date_of_integer(day_number(ymd))));
  return std::memcmp(back, ymd, kDate) == 0 ? '0' : '1';
}

int64_t seconds_of_time(const char* hhmmss) {
  // E.g. "013005" is 1*3600 + 30*60 + 5 = 5405 seconds.
  return static_cast<int64_t>(read(hhmmss, 2) * 3600 + read(hhmmss + 2, 2) * 60 + read(hhmmss + 4, 2));
}

}  // namespace

int32_t DtVenc(char* start_date, char* due_date, char* days) {
  if (start_date == nullptr || due_date == nullptr || days == nullptr) return kitbag::return_code;
  char ymd[kDate];
  day_month_year_to_ymd(start_date, ymd);
  // The year is compared as text, so any year below "1900" is rejected; all eight characters must
  // be digits.
  if (std::memcmp(ymd, "1900", 4) < 0 || !kitbag::digits::all_digits(ymd, kDate)) {
    std::memcpy(due_date, kNoDate, kDate);
    return kitbag::return_code;
  }
  int32_t number = day_number(ymd);
  // A day the month lacks, from 29 up, is lowered to the month's last day.
  for (uint64_t day = read(ymd + 6, 2); number == 0 && day > 28;) {
    write(ymd + 6, 2, --day);
    number = day_number(ymd);
  }
  int32_t due = 0;
  if (number != 0) {
    // The sum is taken in 64 bits; a target below 1 or beyond int32 leaves due at 0, written as
    // "00000000".
    int64_t target = static_cast<int64_t>(number) + kitbag::digits::read_signed(days, kDayCount);
    if (target >= 1 && target <= INT32_MAX) due = rts_date_of_integer(static_cast<int32_t>(target));
  }
  char due_ymd[kDate];
  write(due_ymd, kDate, static_cast<uint64_t>(due));
  ymd_to_day_month_year(due_ymd, due_date);
  return kitbag::return_code;
}

int32_t NuDias(char* first_date, char* second_date, char* days) {
  if (first_date == nullptr || second_date == nullptr || days == nullptr) return kitbag::return_code;
  char first[kDate], second[kDate];
  day_month_year_to_ymd(first_date, first);
  day_month_year_to_ymd(second_date, second);
  // The difference is taken in 64 bits; write_signed keeps its five low-order digits and the sign.
  int64_t difference = static_cast<int64_t>(day_number(second)) - day_number(first);
  kitbag::digits::write_signed(days, kDayCount, difference);
  return kitbag::return_code;
}

int32_t VerDat(char* short_date, char* flag) {
  if (short_date == nullptr || flag == nullptr) return kitbag::return_code;
  // The century is always 19; DDMMYY is rearranged into YYYYMMDD around it.
  char ymd[kDate] = {'1', '9'};
  std::memcpy(ymd + 2, short_date + 4, 2);
  std::memcpy(ymd + 4, short_date + 2, 2);
  std::memcpy(ymd + 6, short_date, 2);
  *flag = validity_flag(ymd);
  return kitbag::return_code;
}

int32_t VerDta(char* date, char* flag) {
  if (date == nullptr || flag == nullptr) return kitbag::return_code;
  char ymd[kDate];
  day_month_year_to_ymd(date, ymd);
  *flag = validity_flag(ymd);
  return kitbag::return_code;
}

int32_t NumHor(char* days, char* first_time, char* second_time, char* elapsed) {
  if (days == nullptr || first_time == nullptr || second_time == nullptr || elapsed == nullptr)
    return kitbag::return_code;
  int64_t total = kitbag::digits::read_signed(days, kDayCount) * 86400 +
                  seconds_of_time(second_time) - seconds_of_time(first_time);
  // Only the length is kept: days 0, first 100000, second 090000 gives -3600 seconds and thus
  // 000000001 hours, 00 minutes, 00 seconds.
  uint64_t length = static_cast<uint64_t>(total < 0 ? -total : total);
  write(elapsed, 9, length / 3600);
  write(elapsed + 9, 2, length % 3600 / 60);
  write(elapsed + 11, 2, length % 60);
  return kitbag::return_code;
}

int32_t SumHor(char* addend, char* sum) {
  if (addend == nullptr || sum == nullptr) return kitbag::return_code;
  // Seconds sit at offset 11 and minutes at 9, after nine hour digits; e.g. 45 + 30 = 75 seconds
  // gives 15 and a carry of 1.
  uint64_t seconds = read(addend + 11, 2) + read(sum + 11, 2);
  uint64_t carry = seconds >= 60 ? 1 : 0;
  seconds -= 60 * carry;
  uint64_t minutes = read(addend + 9, 2) + read(sum + 9, 2) + carry;
  carry = minutes >= 60 ? 1 : 0;
  minutes -= 60 * carry;
  uint64_t hours = read(addend, 9) + read(sum, 9) + carry;
  write(sum, 9, hours);
  write(sum + 9, 2, minutes);
  write(sum + 11, 2, seconds);
  return kitbag::return_code;
}

int32_t DATADIA(char* stamp) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // The code is reset after reading the clock and before the null check, so a null stamp still
  // zeroes it.
  kitbag::return_code = 0;
  if (stamp == nullptr) return kitbag::return_code;
  write(stamp, 4, now.wYear);
  write(stamp + 4, 2, now.wMonth);
  write(stamp + 6, 2, now.wDay);
  write(stamp + 8, 2, now.wHour);
  write(stamp + 10, 2, now.wMinute);
  write(stamp + 12, 2, now.wSecond);
  // Milliseconds become hundredths, e.g. 987 ms is written as 98.
  write(stamp + 14, 2, now.wMilliseconds / 10);
  // Five bytes go after the sixteen digits, so the stamp field needs at least 21 bytes.
  std::memcpy(stamp + 16, " 0000", 5);
  return kitbag::return_code;
}

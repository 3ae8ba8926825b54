// Local date and time, as Windows reports it in a SYSTEMTIME.
#pragma once
#include "win32.h"

using WORD = uint16_t;

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;  // 0 = Sunday
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
static_assert(sizeof(SYSTEMTIME) == 16);

// Fills *time with the local date and time (the process's time zone), to the millisecond.
CBL_ENTRY void GetLocalTime(SYSTEMTIME* time);

// Suspends the calling thread for at least `milliseconds` (0 gives up the rest of its time
// slice).
CBL_ENTRY void Sleep(DWORD milliseconds);

// Test only: GetLocalTime answers *time (copied) until called with null.
CBL_ENTRY void win32_test_set_local_time(const SYSTEMTIME* time);

/*
 * Gives local time and sleeping on top of POSIX clocks. GetLocalTime returns the time set by
 * win32_test_set_local_time for as long as one is set.
 */
#include "win32_time.h"

#include <sched.h>

#include <cerrno>
#include <ctime>
#include <optional>

namespace {
std::optional<SYSTEMTIME> fixed_local_time;
}

void GetLocalTime(SYSTEMTIME* time) {
  if (time == nullptr) return;
  if (fixed_local_time) {
    *time = *fixed_local_time;
    return;
  }
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // tm_year counts from 1900 and tm_mon from 0, so tm_mon 0 becomes month 1.
  time->wYear = static_cast<WORD>(local.tm_year + 1900);
  time->wMonth = static_cast<WORD>(local.tm_mon + 1);
  time->wDayOfWeek = static_cast<WORD>(local.tm_wday);
  time->wDay = static_cast<WORD>(local.tm_mday);
  time->wHour = static_cast<WORD>(local.tm_hour);
  time->wMinute = static_cast<WORD>(local.tm_min);
  time->wSecond = static_cast<WORD>(local.tm_sec);
  time->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
}

void Sleep(DWORD milliseconds) {
  // A zero wait yields the processor instead of sleeping.
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  timespec wait{static_cast<time_t>(milliseconds / 1000),
                static_cast<long>(milliseconds % 1000) * 1000000L};
  // nanosleep writes the remaining time back into `wait`, so an interrupted sleep resumes with
  // what is left rather than starting over.
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

void win32_test_set_local_time(const SYSTEMTIME* time) {
  if (time) fixed_local_time = *time;
  else fixed_local_time.reset();
}

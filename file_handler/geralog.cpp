// GERALOG: appends one line to "LogTosk.Log" in the current folder: a 17-character stamp
// "DD/MM/YYYY HH MM ", the caller's text and CR LF. The file is opened without sharing,
// written and closed within the call, so lines of several processes never mix. Only a regular
// file (or a symbolic link to one) is written: a log name taken by a folder, a FIFO or a
// device loses the line, so that logging never waits for a reader nobody may ever start.
#include <cstdint>
#include <cstring>

#include "cbl_export.h"
#include "rts.h"
#include "win32_files.h"
#include "win32_time.h"

namespace {

constexpr size_t kPrefixLength = 17;
constexpr size_t kTextLimit = 63998;  // the line end goes at the first NUL or here
constexpr DWORD kRetryPauseMilliseconds = 2;  // between attempts to open a held log

struct LogWriter {
  char file_name[16] = "LogTosk.Log";
  HANDLE file = INVALID_HANDLE_VALUE;
  uint64_t write_position = 0;
};

LogWriter& writer() {
  static LogWriter w;
  return w;
}

void write_at(LogWriter& w, const void* data, DWORD length) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(w.write_position);
  at.OffsetHigh = static_cast<DWORD>(w.write_position >> 32);
  DWORD written = 0;
  WriteFile(w.file, data, length, &written, &at);
  GetLastError();
  w.write_position += length;
}

}  // namespace

// The text (in/out): ends at its first NUL, with room for one byte after it; CR is written
// over that NUL and LF after it (at positions 63998 and 63999 when no NUL comes earlier).
// Returns 0 in every case; a line that cannot be written is lost without a report. Without
// a text nothing is written.
CBL_ENTRY int32_t GERALOG(char* text) {
  if (text == nullptr) return 0;
  LogWriter& w = writer();
  std::memcpy(w.file_name, "LogTosk.Log\0\0\0\0", sizeof w.file_name);
  // Another writer holds the file: try again until it lets go, without limit, pausing a
  // little between attempts so that a holder that does not let go costs no processor time.
  for (;;) {
    w.file = CreateFileA(w.file_name, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (w.file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION) break;
    Sleep(kRetryPauseMilliseconds);
  }
  if (w.file != INVALID_HANDLE_VALUE && GetFileType(w.file) != FILE_TYPE_DISK) {
    CloseHandle(w.file);
    w.file = INVALID_HANDLE_VALUE;
  }
  const bool opened = w.file != INVALID_HANDLE_VALUE;

  const void* nul = std::memchr(text, 0, kTextLimit);
  const size_t p = nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) + 1 : kTextLimit;
  text[p - 1] = '\r';
  text[p] = '\n';
  if (!opened) return 0;

  DWORD high = 0;
  const DWORD low = GetFileSize(w.file, &high);
  w.write_position = (static_cast<uint64_t>(high) << 32) | low;

  char now[21];
  rts_current_date(now);
  const char prefix[kPrefixLength] = {now[6], now[7], '/', now[4], now[5], '/', now[0], now[1],
                                      now[2], now[3], ' ', now[8], now[9], ' ', now[10], now[11],
                                      ' '};
  write_at(w, prefix, kPrefixLength);
  write_at(w, text, static_cast<DWORD>(p + 1));
  CloseHandle(w.file);
  w.file = INVALID_HANDLE_VALUE;
  return 0;
}

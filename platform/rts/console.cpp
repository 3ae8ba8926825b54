// Console and screen: DISPLAY of a line, ACCEPT of a line, DISPLAY at a position, STOP RUN.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rts.h"

namespace {
bool screen_cleared = false;
}

void rts_display(const char* text, size_t length) {
  std::fwrite(text, 1, length, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

int32_t rts_accept(char* buffer, size_t length) {
  std::fflush(stdout);
  size_t n = 0;
  int c;
  bool any = false;
  while ((c = std::fgetc(stdin)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (n < length) buffer[n++] = static_cast<char>(c);
  }
  if (!any) return -1;
  if (n > 0 && buffer[n - 1] == '\r') --n;
  std::memset(buffer + n, ' ', length - n);
  return static_cast<int32_t>(n);
}

void rts_display_at(int line, int column, const char* text, size_t length) {
  if (isatty(STDOUT_FILENO)) {
    if (!screen_cleared) {
      std::fputs("\x1b[2J", stdout);
      screen_cleared = true;
    }
    std::fprintf(stdout, "\x1b[%d;%dH", line, column);
    std::fwrite(text, 1, length, stdout);
  } else {
    std::fwrite(text, 1, length, stdout);
    std::fputc('\n', stdout);
  }
  std::fflush(stdout);
}

void rts_stop_run(int32_t exit_code) {
  std::fflush(nullptr);
  std::exit(exit_code);
}

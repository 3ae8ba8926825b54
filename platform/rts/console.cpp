// Console and screen: DISPLAY of a line, ACCEPT of a line, DISPLAY at a position, STOP RUN.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rts.h"

namespace {
bool screen_cleared = false;
// Items shown at positions stay on their line until something starts another line.
bool line_open = false;

void end_open_line() {
  if (line_open) std::fputc('\n', stdout);
  line_open = false;
}
}  // namespace

void rts_display(const char* text, size_t length) {
  end_open_line();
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
  bool terminal = isatty(STDOUT_FILENO);
  if (terminal && !screen_cleared) {
    std::fputs("\x1b[2J\x1b[H", stdout);
    screen_cleared = true;
  }
  if (line > 0) {
    if (terminal) std::fprintf(stdout, "\x1b[%d;%dH", line, column > 0 ? column : 1);
    else end_open_line();
  } else if (column > 0) {
    end_open_line();
    if (terminal && column > 1) std::fprintf(stdout, "\x1b[%dG", column);
  }
  std::fwrite(text, 1, length, stdout);
  line_open = true;
  std::fflush(stdout);
}

void rts_stop_run(int32_t exit_code) {
  end_open_line();
  std::fflush(nullptr);
  std::exit(exit_code);
}

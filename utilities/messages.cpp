#include "messages.h"

#include <cstring>

#include "bytes.h"
#include "digits.h"
#include "library.h"
#include "text.h"
#include "win32_message_box.h"
#include "win32_shell.h"

namespace {

// Work texts, rebuilt by every call that uses them.
char keyword_text[33];
char help_file_text[61];
char caption_text[81];
char message_text[81];
char command_text[201];
char verb_text[11];
char file_text[201];

// Copies the first `length` bytes of a field and a NUL into a work text.
const char* work_text(char* work, const char* field, size_t length) {
  std::memcpy(work, field, length);
  work[length] = '\0';
  return work;
}

// From the field's end towards its start, each space becomes a NUL, up to the first
// character that is not a space.
void blanks_to_nuls(char* field, size_t width) {
  for (size_t i = width; i > 0 && field[i - 1] == ' '; --i) field[i - 1] = '\0';
}

bool all_spaces(const char* field, size_t width) { return text::trimmed_length(field, width) == 0; }

HWND big_endian_window(const void* field) {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(bytes::get_be32(field)));
}

// The help file as passed: the caller's field when it holds a NUL, else its text without
// trailing spaces, so that nothing beyond the field is read.
const char* help_file_of(char* field) {
  if (std::memchr(field, '\0', 60) != nullptr) return field;
  return work_text(help_file_text, field, text::trimmed_length(field, 60));
}

// The caption ends before the title's first two consecutive spaces.
size_t caption_length(const char* title) {
  for (size_t j = 1; j <= 79; ++j)
    if (title[j - 1] == ' ' && title[j] == ' ') return j - 1;
  return 80;
}

int32_t show_message_box(MessageBoxRecord* record, const char* message) {
  uint64_t style = 0;
  for (const char* number : record->style) style += kitbag::digits::read(number, 5);
  const char* caption = work_text(caption_text, record->title, caption_length(record->title));
  auto window = reinterpret_cast<HWND>(static_cast<uintptr_t>(kitbag::digits::read(record->window, 9)));
  int answer = MessageBoxA(window, message, caption, static_cast<UINT>(style));
  kitbag::digits::write(record->answer, 5, static_cast<uint64_t>(answer < 0 ? -static_cast<int64_t>(answer) : answer));
  return kitbag::return_code;
}

}  // namespace

int32_t ChamaHelp(void* window, char* help_file, char* keyword) {
  if (window == nullptr || help_file == nullptr || keyword == nullptr) return kitbag::return_code;
  const char* key = work_text(keyword_text, keyword, text::trimmed_length(keyword, 32));
  WinHelpA(big_endian_window(window), help_file_of(help_file), HELP_KEY, reinterpret_cast<ULONG_PTR>(key));
  return kitbag::return_code;
}

int32_t FechaHelp(void* window, char* help_file, char* /*keyword*/) {
  if (window == nullptr || help_file == nullptr) return kitbag::return_code;
  WinHelpA(big_endian_window(window), help_file_of(help_file), HELP_QUIT, 0);
  return kitbag::return_code;
}

int32_t Executar(char* command_line) {
  if (command_line == nullptr) return kitbag::return_code;
  blanks_to_nuls(command_line, 200);
  WinExec(work_text(command_text, command_line, 200), SW_SHOW);
  return kitbag::return_code;
}

int32_t MsgBox(MessageBoxRecord* record) {
  if (record == nullptr) return kitbag::return_code;
  const char* message =
      work_text(message_text, record->message, text::trimmed_length(record->message, 80, true));
  return show_message_box(record, message);
}

int32_t BigMsgBox(MessageBoxRecord* record) {
  if (record == nullptr) return kitbag::return_code;
  return show_message_box(record, bytes::get_pointer<const char>(record->message_address));
}

int32_t Carregar(DocumentRecord* record) {
  if (record == nullptr || all_spaces(record->file, sizeof record->file)) return kitbag::return_code;
  blanks_to_nuls(record->file, sizeof record->file);
  if (all_spaces(record->verb, sizeof record->verb)) std::memcpy(record->verb, "open      ", 10);
  blanks_to_nuls(record->verb, sizeof record->verb);
  auto window = reinterpret_cast<HWND>(static_cast<uintptr_t>(bytes::get_native<uint32_t>(record->window)));
  ShellExecuteA(window, work_text(verb_text, record->verb, sizeof record->verb),
                work_text(file_text, record->file, sizeof record->file), nullptr, nullptr,
                SW_SHOWNORMAL);
  return kitbag::return_code;
}

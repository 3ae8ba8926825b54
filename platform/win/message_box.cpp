/*
 * Shows a message box as a prompt on the controlling terminal and returns the button the user
 * names. While a test script is set, it instead records each call and returns the next scripted
 * answer. Caption, text and labels are cp1252 and are converted to UTF-8 when the locale asks for
 * it. The three test functions share the one optional script: setting it drops earlier recorded
 * calls, and stopping it returns to the terminal.
 */
#include "win32_message_box.h"

#include <fcntl.h>
#include <iconv.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>

namespace {

struct Script {
  std::deque<int> answers;
  std::vector<MessageBoxCall> calls;
};
std::optional<Script> script;

bool locale_is_utf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0')
      return strcasestr(value, "utf-8") != nullptr || strcasestr(value, "utf8") != nullptr;
  }
  return false;
}

// The cp1252 text as the terminal shows it.
std::string for_terminal(const char* text) {
  std::string in = text ? text : "";
  if (!locale_is_utf8()) return in;
  iconv_t cd = iconv_open("UTF-8", "CP1252");
  if (cd == reinterpret_cast<iconv_t>(-1)) return in;
  // A cp1252 byte becomes at most three UTF-8 bytes, so this buffer cannot fill.
  std::string out(in.size() * 3 + 1, '\0');
  char* in_p = in.data();
  char* out_p = out.data();
  size_t in_left = in.size(), out_left = out.size();
  // Each byte iconv rejects is written as '?', and conversion resumes after it.
  while (in_left > 0 && iconv(cd, &in_p, &in_left, &out_p, &out_left) == static_cast<size_t>(-1)) {
    *out_p++ = '?';  // a byte that cp1252 leaves undefined
    --out_left;
    ++in_p;
    --in_left;
  }
  iconv_close(cd);
  out.resize(static_cast<size_t>(out_p - out.data()));
  return out;
}

void write_all(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t n = write(fd, s.data() + done, s.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// One line from the terminal, or nothing at the end of the input.
std::optional<std::string> read_line(int fd) {
  std::string line;
  char c;
  for (;;) {
    ssize_t n = read(fd, &c, 1);
    // A last line without a newline is still returned; only an empty end of input gives nothing,
    // which ends the prompt with 0.
    if (n <= 0) return line.empty() ? std::nullopt : std::optional<std::string>(line);
    if (c == '\n') return line;
    // Carriage returns are dropped, so lines ending in CR LF read the same.
    if (c != '\r') line += c;
  }
}

// The buttons of a style, in the order shown.
std::vector<int> buttons_of(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default: return {IDOK};
  }
}

// A button's label (cp1252).
const char* label_of(int id) {
  switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancelar";
    case IDABORT: return "Anular";
    case IDRETRY: return "Repetir";
    case IDIGNORE: return "Ignorar";
    case IDYES: return "Sim";
    case IDNO: return "N\xE3o";
    case IDTRYAGAIN: return "Tentar novamente";
    case IDCONTINUE: return "Continuar";
    default: return "";
  }
}

// The button that an answer names, or 0.
int choose(const std::string& answer, const std::vector<int>& buttons, int default_button) {
  size_t b = 0, e = answer.size();
  while (b < e && std::isspace(static_cast<unsigned char>(answer[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(answer[e - 1]))) --e;
  std::string word = answer.substr(b, e - b);
  if (word.empty()) return default_button;
  if (std::all_of(word.begin(), word.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    // Digits pick a button by 1-based position: with MB_YESNOCANCEL, "2" gives IDNO, while "0" or
    // "4" gives 0 and the prompt repeats.
    size_t n = std::strtoul(word.c_str(), nullptr, 10);
    return n >= 1 && n <= buttons.size() ? buttons[n - 1] : 0;
  }
  int found = 0;
  for (int id : buttons) {
    // Otherwise the word must be a case-insensitive prefix of exactly one label: "c" chooses
    // Cancelar for MB_OKCANCEL but nothing for MB_CANCELTRYCONTINUE, where Continuar also begins
    // with it.
    if (strncasecmp(label_of(id), word.c_str(), word.size()) == 0) {
      if (found != 0) return 0;  // ambiguous
      found = id;
    }
  }
  return found;
}

}  // namespace

int MessageBoxA(HWND window, LPCSTR text, LPCSTR caption, UINT type) {
  if (script) {
    script->calls.push_back({window, text ? text : "", caption ? caption : "", type});
    // The call is recorded even after the answers run out; it then returns 0.
    if (script->answers.empty()) return 0;
    int answer = script->answers.front();
    script->answers.pop_front();
    return answer;
  }
  // The terminal is opened directly, whatever the standard streams point at; without one, the call
  // fails with 0.
  int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  std::vector<int> buttons = buttons_of(type);
  // The default-button bits give a 0-based index. An index past the style's last button falls back
  // to the first, so a third-button default with MB_YESNO gives IDYES.
  size_t default_index = (type & MB_DEFMASK) >> 8;
  int default_button = buttons[default_index < buttons.size() ? default_index : 0];

  std::string box = "\n== " + for_terminal(caption) + " ==\n" + for_terminal(text) + "\n";
  std::string choices;
  for (size_t i = 0; i < buttons.size(); ++i)
    choices += "[" + std::to_string(i + 1) + "] " + for_terminal(label_of(buttons[i])) + "  ";
  choices += "(Enter: " + for_terminal(label_of(default_button)) + ") > ";
  write_all(tty, box);
  int answer = 0;
  for (;;) {
    write_all(tty, choices);
    std::optional<std::string> line = read_line(tty);
    if (!line) break;
    answer = choose(*line, buttons, default_button);
    if (answer != 0) break;
  }
  close(tty);
  return answer;
}

void win32_test_message_box_script(std::vector<int> answers) {
  script = Script{std::deque<int>(answers.begin(), answers.end()), {}};
}
std::vector<MessageBoxCall> win32_test_message_box_calls() {
  return script ? script->calls : std::vector<MessageBoxCall>{};
}
void win32_test_message_box_stop() { script.reset(); }

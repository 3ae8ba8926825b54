// MessageBoxA on a terminal: shown on the controlling terminal, answered by typing there,
// and 0 for a process that has no terminal.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "win32_message_box.h"

namespace {

// Returned when no pseudo-terminal or child process can be had. -2 cannot be an exit status, and
// -1 is kept for a child that did not exit normally.
constexpr int kNoTerminal = -2;

// Runs MessageBoxA in a child process whose controlling terminal is a new pseudo-terminal;
// types `typed` once the prompt shows and returns the box's answer and what it displayed.
int box_on_terminal(const char* text, const char* caption, UINT type, const std::string& typed,
                    std::string* shown) {
  int master, slave;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return kNoTerminal;
  pid_t child = fork();
  if (child < 0) {
    close(master);
    close(slave);
    return kNoTerminal;
  }
  // In the child, setsid drops any terminal inherited from the test runner. TIOCSCTTY then makes
  // the new slave the controlling terminal that MessageBoxA uses. The UTF-8 locale, with the
  // overriding variables removed, lets the tests expect UTF-8 output. The exit status carries the
  // box's answer.
  if (child == 0) {
    close(master);
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    _exit(MessageBoxA(nullptr, text, caption, type));
  }
  close(slave);
  std::string output;
  bool answered = false;
  // At most 100 rounds of a 100 ms poll, so about ten seconds. A round with nothing to read just
  // polls again. The answer is typed once, only after the "> " prompt appears, so it is not sent
  // before the box reads.
  for (int rounds = 0; rounds < 100; ++rounds) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[512];
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    output.append(buffer, static_cast<size_t>(n));
    if (!answered && output.find("> ") != std::string::npos) {
      std::string line = typed + "\n";
      if (write(master, line.data(), line.size()) < 0) break;
      answered = true;
    }
  }
  close(master);  // a child still waiting for input sees the terminal hang up
  int status = 0;
  waitpid(child, &status, 0);
  *shown = output;
  // -1 when the child ended by a signal rather than by exiting.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Win32MessageBox, ShowsCaptionTextAndButtonsAndTakesTheAnswer) {
  std::string shown;
  // The first call only checks that a pseudo-terminal can be had. The text's byte \xE3 must then
  // appear on the terminal as the UTF-8 pair \xC3\xA3. Buttons are numbered from 1.
  if (box_on_terminal("t", "c", MB_OK, "", &shown) == kNoTerminal) GTEST_SKIP() << "no pseudo-terminal";
  EXPECT_EQ(box_on_terminal("Confirma a exclus\xE3o?", "Clientes", MB_YESNO, "2", &shown), IDNO);
  EXPECT_NE(shown.find("Clientes"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Confirma a exclus\xC3\xA3o?"), std::string::npos) << shown;
  EXPECT_NE(shown.find("[1] Sim"), std::string::npos) << shown;
  EXPECT_NE(shown.find("[2] N\xC3\xA3o"), std::string::npos) << shown;
}

TEST(Win32MessageBox, AnswersByLabelOrDefaultButton) {
  std::string shown;
  if (box_on_terminal("t", "c", MB_OK, "", &shown) == kNoTerminal) GTEST_SKIP() << "no pseudo-terminal";
  // An answer can be a button's label or its start ("cancel", "r"). An empty answer picks the
  // default button. Here MB_DEFBUTTON2 makes that the second button, so MB_YESNOCANCEL with it
  // gives IDNO.
  EXPECT_EQ(box_on_terminal("t", "c", MB_YESNOCANCEL, "cancel", &shown), IDCANCEL);
  EXPECT_EQ(box_on_terminal("t", "c", MB_YESNOCANCEL | MB_DEFBUTTON2, "", &shown), IDNO);
  EXPECT_EQ(box_on_terminal("t", "c", MB_OK, "", &shown), IDOK);
  EXPECT_EQ(box_on_terminal("t", "c", MB_RETRYCANCEL | MB_ICONHAND, "r", &shown), IDRETRY);
}

// With no controlling terminal there is nowhere to ask, so MessageBoxA must answer 0. The child
// reports that as exit status 0.
TEST(Win32MessageBox, NoTerminalAnswersZero) {
  pid_t child = fork();
  if (child == 0) {
    setsid();  // no controlling terminal from here on
    _exit(MessageBoxA(nullptr, "text", "caption", MB_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// With a script set, answers come from the script in order and each call is recorded instead of
// shown. The third call, past the script's end, answers 0. The calls are read before stop, because
// after stop the record is empty.
TEST(Win32MessageBox, ScriptRecordsAndAnswers) {
  win32_test_message_box_script({IDYES, IDCANCEL});
  EXPECT_EQ(MessageBoxA(reinterpret_cast<HWND>(9), "m1", "c1", MB_YESNO), IDYES);
  EXPECT_EQ(MessageBoxA(nullptr, "m2", "c2", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(MessageBoxA(nullptr, "m3", "c3", MB_OK), 0);
  auto calls = win32_test_message_box_calls();
  win32_test_message_box_stop();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].window, reinterpret_cast<HWND>(9));
  EXPECT_EQ(calls[0].text, "m1");
  EXPECT_EQ(calls[0].caption, "c1");
  EXPECT_EQ(calls[1].type, MB_OKCANCEL);
  EXPECT_TRUE(win32_test_message_box_calls().empty());
}

}  // namespace

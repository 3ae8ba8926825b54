// WinExec, ShellExecuteA and WinHelpA: programs start from their split command line with no
// shell in between, documents go to the desktop's opener, and the Windows error answers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "win32_shell.h"

namespace fs = std::filesystem;

namespace {

bool appears(const fs::path& p) {
  for (int i = 0; i < 100; ++i) {
    if (fs::exists(p)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

class Win32Shell : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("win32_shell_" + std::to_string(getpid()));
    fs::create_directories(folder_);
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
  }
  void TearDown() override {
    setenv("PATH", saved_path_.c_str(), 1);
    fs::remove_all(folder_);
  }
  // Puts a fake desktop opener first in PATH: it writes its argument into "opened".
  void install_opener() {
    fs::path opener = folder_ / "bin" / "xdg-open";
    fs::create_directories(opener.parent_path());
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << (folder_ / "opened.tmp").string()
                          << "\" && mv \"" << (folder_ / "opened.tmp").string() << "\" \""
                          << (folder_ / "opened").string() << "\"\n";
    chmod(opener.c_str(), 0755);
    setenv("PATH", ((folder_ / "bin").string() + ":" + saved_path_).c_str(), 1);
  }
  void path_without_opener() { setenv("PATH", "/usr/bin:/bin", 1); }
  bool system_has_opener() const { return fs::exists("/usr/bin/xdg-open") || fs::exists("/bin/xdg-open"); }

  fs::path folder_;
  std::string saved_path_;
};

TEST_F(Win32Shell, WinExecSplitsArgumentsWithoutAShell) {
  std::string command = "touch \"" + (folder_ / "a b").string() + "\" " + (folder_ / "c;touch").string() +
                        " " + (folder_ / "$HOME").string();
  EXPECT_EQ(WinExec(command.c_str(), SW_SHOW), 33u);
  EXPECT_TRUE(appears(folder_ / "$HOME"));
  EXPECT_TRUE(fs::exists(folder_ / "a b"));
  EXPECT_TRUE(fs::exists(folder_ / "c;touch"));
  EXPECT_FALSE(fs::exists(folder_ / "c"));
}

TEST_F(Win32Shell, WinExecErrors) {
  EXPECT_EQ(WinExec("", SW_SHOW), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(WinExec("   ", SW_SHOW), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(WinExec("no-such-program-here --x", SW_SHOW), ERROR_FILE_NOT_FOUND);
  fs::path plain = folder_ / "plain.txt";
  std::ofstream(plain) << "text";
  EXPECT_EQ(WinExec(plain.c_str(), SW_SHOW), ERROR_ACCESS_DENIED);
}

TEST_F(Win32Shell, ShellExecuteHandsDocumentsToTheOpener) {
  fs::path document = folder_ / "relat\xF3rio.pdf";
  std::ofstream(document) << "%PDF";
  install_opener();
  auto result = reinterpret_cast<uintptr_t>(ShellExecuteA(nullptr, "open", document.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  EXPECT_EQ(result, 42u);
  ASSERT_TRUE(appears(folder_ / "opened"));
  std::ifstream in(folder_ / "opened");
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, document.string());
}

TEST_F(Win32Shell, ShellExecuteAnswersLikeWindows) {
  fs::path document = folder_ / "notes.txt";
  std::ofstream(document) << "x";
  auto shell = [](const char* verb, const char* file) {
    return reinterpret_cast<uintptr_t>(ShellExecuteA(nullptr, verb, file, nullptr, nullptr, SW_SHOWNORMAL));
  };
  EXPECT_EQ(shell("open", (folder_ / "missing.txt").c_str()), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(shell("print", document.c_str()), SE_ERR_NOASSOC);
  if (!system_has_opener()) {
    path_without_opener();
    EXPECT_EQ(shell("open", document.c_str()), SE_ERR_NOASSOC);
    EXPECT_EQ(shell(nullptr, document.c_str()), SE_ERR_NOASSOC);
  }
}

TEST_F(Win32Shell, ShellExecuteStartsAProgramWithItsParameters) {
  std::string parameters = "\"" + (folder_ / "made by touch").string() + "\"";
  auto result = reinterpret_cast<uintptr_t>(ShellExecuteA(nullptr, "open", "touch", parameters.c_str(), nullptr, SW_SHOWNORMAL));
  EXPECT_EQ(result, 42u);
  EXPECT_TRUE(appears(folder_ / "made by touch"));
}

TEST_F(Win32Shell, WinHelpOpensExistingFilesOnly) {
  EXPECT_EQ(WinHelpA(nullptr, (folder_ / "none.hlp").c_str(), HELP_KEY, reinterpret_cast<ULONG_PTR>("x")), FALSE_);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(WinHelpA(nullptr, "none.hlp", HELP_QUIT, 0), TRUE_);
  fs::path help = folder_ / "ajuda.hlp";
  std::ofstream(help) << "help";
  install_opener();
  EXPECT_EQ(WinHelpA(nullptr, help.c_str(), HELP_KEY, reinterpret_cast<ULONG_PTR>("CLIENTE")), TRUE_);
  EXPECT_TRUE(appears(folder_ / "opened"));
}

TEST_F(Win32Shell, RecordingInterceptsWithoutStarting) {
  win32_test_shell_record(true);
  std::string command = "touch " + (folder_ / "never").string();
  EXPECT_EQ(WinExec(command.c_str(), SW_SHOW), 33u);
  win32_test_shell_stop();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists(folder_ / "never"));
}

}  // namespace

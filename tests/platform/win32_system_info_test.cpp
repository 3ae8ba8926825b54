// GetUserNameA, GetComputerNameA, GetVersionExA, GetVolumeInformationA and
// GetDiskFreeSpaceExA: sizes in and out, and failures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "temp_tree.h"
#include "win32_system_info.h"
#include "win32_volume.h"

namespace {

TEST(Win32SystemInfo, GetUserNameACountsTheNulAndRefusesASmallBuffer) {
  win32_test_set_user_name("ana");
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  // A size of 3 leaves no room for the NUL after "ana", so the call fails and asks for 4, and the
  // '#' fill shows that the buffer was not written.
  DWORD size = 3;
  EXPECT_EQ(GetUserNameA(buffer, &size), FALSE_);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(buffer[0], '#');
  size = 4;
  EXPECT_EQ(GetUserNameA(buffer, &size), TRUE_);
  EXPECT_EQ(size, 4u);
  EXPECT_STREQ(buffer, "ana");
  // With nullptr the real user name is used again, and on success the size counts its NUL too.
  win32_test_set_user_name(nullptr);
  size = 256;
  char real[256];
  EXPECT_EQ(GetUserNameA(real, &size), TRUE_);
  EXPECT_EQ(size, std::strlen(real) + 1);
}

TEST(Win32SystemInfo, GetComputerNameAGivesTheLengthWithoutTheNul) {
  win32_test_set_computer_name("CAIXA");
  char buffer[16];
  DWORD size = sizeof buffer;
  EXPECT_EQ(GetComputerNameA(buffer, &size), TRUE_);
  EXPECT_EQ(size, 5u);
  EXPECT_STREQ(buffer, "CAIXA");
  // Success above gave 5, the length without the NUL, but a size of 5 fails: 5 characters plus the
  // NUL need 6.
  size = 5;
  EXPECT_EQ(GetComputerNameA(buffer, &size), FALSE_);
  EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);
  EXPECT_EQ(size, 6u);
  win32_test_set_computer_name(nullptr);
}

TEST(Win32SystemInfo, GetVersionExAAnswersAnNtSystemForTheRightRecordSize) {
  OSVERSIONINFOA info;
  std::memset(&info, 0, sizeof info);
  // 100 is not the size of OSVERSIONINFOA, so the record is refused.
  info.dwOSVersionInfoSize = 100;
  EXPECT_EQ(GetVersionExA(&info), FALSE_);
  info.dwOSVersionInfoSize = sizeof info;
  EXPECT_EQ(GetVersionExA(&info), TRUE_);
  EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
  EXPECT_GT(info.dwBuildNumber, 1000u);
}

TEST(Win32Volume, TheSerialIsStableAndFailsForAMissingFolder) {
  TempTree tree;
  tree.make_folder("sub");
  // first and second start out different, so equal values afterwards show that both calls wrote
  // their serial.
  DWORD first = 1, second = 2, flags = 0;
  char name[60];
  EXPECT_EQ(GetVolumeInformationA(tree.path().c_str(), name, sizeof name, &first, nullptr, &flags, nullptr, 0), TRUE_);
  EXPECT_EQ(name[0], '\0');
  EXPECT_EQ(GetVolumeInformationA((tree / "sub").c_str(), nullptr, 0, &second, nullptr, nullptr, nullptr, 0), TRUE_);
  EXPECT_EQ(first, second) << "two folders of one file system";
  // A folder that does not exist makes the call fail.
  EXPECT_EQ(GetVolumeInformationA((tree / "none").c_str(), nullptr, 0, &second, nullptr, nullptr, nullptr, 0), FALSE_);
}

TEST(Win32Volume, DiskSpaceIgnoresTrailingSpacesOfTheRoot) {
  uint64_t free_to_caller = 0, total = 0, total_free = 0;
  // The trailing spaces are dropped, so this asks about the root "/".
  EXPECT_EQ(GetDiskFreeSpaceExA("/      ", &free_to_caller, &total, &total_free), TRUE_);
  EXPECT_GT(total, 0u);
  // The space free to the caller is at most the total free space, which is at most the total.
  EXPECT_LE(free_to_caller, total_free);
  EXPECT_LE(total_free, total);
  EXPECT_EQ(GetDiskFreeSpaceExA("/no-such-root", &free_to_caller, &total, &total_free), FALSE_);
}

}  // namespace

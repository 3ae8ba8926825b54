// The user's and the computer's names, and the system version.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "win32_system_info.h"

namespace {

// While the test setters have set these, they replace the names read from the system.
std::optional<std::string> user_override, computer_override;

std::string user_name() {
  if (user_override) return *user_override;
  struct passwd entry, *found = nullptr;
  char buffer[4096];
  // The user is looked up by effective uid in the password database. If that fails, USER and then
  // LOGNAME are tried, and the result is empty when neither is set.
  if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found)
    return found->pw_name;
  for (const char* variable : {"USER", "LOGNAME"})
    if (const char* value = std::getenv(variable)) return value;
  return "";
}

std::string computer_name() {
  if (computer_override) return *computer_override;
  char host[256] = {};
  // One byte is held back so that the zero-filled buffer stays NUL-terminated even if gethostname
  // truncates.
  if (gethostname(host, sizeof host - 1) != 0) return "";
  std::string name = host;
  // Only the part before the first dot is returned, so "a.b.c" gives "a"; a name with no dot is
  // returned whole.
  return name.substr(0, name.find('.'));
}

// Writes the name and its NUL when *size bytes hold them, then sets *size to the name's
// length (plus one when `count_nul`); otherwise writes nothing, sets *size to the bytes
// needed and fails with `error`.
BOOL answer_name(const std::string& name, LPSTR buffer, DWORD* size, DWORD error, bool count_nul) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE_;
  }
  // For example, "bob" needs 4 bytes. With *size 3 the call fails and sets *size to 4. With 4 it
  // copies "bob" and its NUL, then sets *size to 4 for the user name or 3 for the computer name.
  DWORD needed = static_cast<DWORD>(name.size() + 1);
  if (!buffer || *size < needed) {
    *size = needed;
    SetLastError(error);
    return FALSE_;
  }
  std::memcpy(buffer, name.c_str(), needed);
  *size = count_nul ? needed : needed - 1;
  return TRUE_;
}

}  // namespace

// The user name's reported size counts the NUL.
BOOL GetUserNameA(LPSTR buffer, DWORD* size) {
  return answer_name(user_name(), buffer, size, ERROR_INSUFFICIENT_BUFFER, true);
}

// The computer name's reported size leaves out the NUL, and a short buffer fails with a different
// error than the user name does.
BOOL GetComputerNameA(LPSTR buffer, DWORD* size) {
  return answer_name(computer_name(), buffer, size, ERROR_BUFFER_OVERFLOW, false);
}

BOOL GetVersionExA(OSVERSIONINFOA* info) {
  constexpr DWORD kExtendedSize = 156;
  // Only these two sizes are accepted; any other, or a null pointer, fails with
  // ERROR_INSUFFICIENT_BUFFER.
  if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) &&
                info->dwOSVersionInfoSize != kExtendedSize)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE_;
  }
  // For the larger size, the bytes past OSVERSIONINFOA are zeroed so that those fields read as
  // zero.
  if (info->dwOSVersionInfoSize == kExtendedSize)
    std::memset(reinterpret_cast<char*>(info) + sizeof(OSVERSIONINFOA), 0,
                kExtendedSize - sizeof(OSVERSIONINFOA));
  // These version values are fixed and do not depend on the host system.
  info->dwMajorVersion = 6;
  info->dwMinorVersion = 1;
  info->dwBuildNumber = 7601;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  // The whole field is cleared first, so no stale bytes remain after the copied text.
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  std::strcpy(info->szCSDVersion, "Service Pack 1");
  return TRUE_;
}

void win32_test_set_user_name(const char* name) {
  user_override = name ? std::optional<std::string>(name) : std::nullopt;
}

void win32_test_set_computer_name(const char* name) {
  computer_override = name ? std::optional<std::string>(name) : std::nullopt;
}

// Who and where: the user's name, the computer's name and the system version.
#pragma once
#include "win32.h"

constexpr DWORD ERROR_BUFFER_OVERFLOW = 111;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

// The system version as Windows reports it; dwOSVersionInfoSize must be set to its size.
struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  char szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOA) == 148);

// The name of the user the process runs as. *size holds the buffer's size; when the name
// and its NUL fit, writes them, sets *size to the name's length plus one and returns TRUE.
// Otherwise writes nothing, sets *size to the size needed and fails with
// ERROR_INSUFFICIENT_BUFFER.
CBL_ENTRY BOOL GetUserNameA(LPSTR buffer, DWORD* size);

// The computer's name (the host name up to its first point). *size holds the buffer's size;
// when the name and its NUL fit, writes them, sets *size to the name's length without the
// NUL and returns TRUE. Otherwise writes nothing, sets *size to the size needed (with the
// NUL) and fails with ERROR_BUFFER_OVERFLOW.
CBL_ENTRY BOOL GetComputerNameA(LPSTR buffer, DWORD* size);

// Fills the record with the version of an NT-family system (6.1, build 7601, platform
// VER_PLATFORM_WIN32_NT). Fails with ERROR_INSUFFICIENT_BUFFER unless dwOSVersionInfoSize is
// 148 (this record) or 156 (the extended record, whose eight further bytes become zeros).
CBL_ENTRY BOOL GetVersionExA(OSVERSIONINFOA* info);

// Test only: GetUserNameA and GetComputerNameA answer these names until called with null.
CBL_ENTRY void win32_test_set_user_name(const char* name);
CBL_ENTRY void win32_test_set_computer_name(const char* name);

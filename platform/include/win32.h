// The Windows API stand-in: the handful of Windows types and the functions the deliverables
// call, implemented on POSIX with the behaviour the callers rely on. Each area has its own
// header (win32_*.h) and source file; this one holds the shared types and error state.
#pragma once
#include <cstdint>

#include "cbl_export.h"

using BOOL = int32_t;
using DWORD = uint32_t;
using LONG = int32_t;
using UINT = uint32_t;
using HANDLE = void*;
using LPCSTR = const char*;
using LPSTR = char*;

constexpr BOOL TRUE_ = 1;
constexpr BOOL FALSE_ = 0;
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;

// The error of the calling thread's last failed call.
CBL_ENTRY DWORD GetLastError(void);
CBL_ENTRY void SetLastError(DWORD error);

// Maps an errno value to the nearest Windows error code.
DWORD win32_error_from_errno(int error);

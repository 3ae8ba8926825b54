// Files: open, type, size, positioned write and close, as the log writer uses them.
#pragma once
#include "win32.h"

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 1;
constexpr DWORD FILE_SHARE_WRITE = 2;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;
constexpr DWORD FILE_TYPE_UNKNOWN = 0;
constexpr DWORD FILE_TYPE_DISK = 1;
constexpr DWORD FILE_TYPE_CHAR = 2;
constexpr DWORD FILE_TYPE_PIPE = 3;

struct OVERLAPPED {
  uintptr_t Internal;
  uintptr_t InternalHigh;
  DWORD Offset;
  DWORD OffsetHigh;
  HANDLE hEvent;
};
static_assert(sizeof(OVERLAPPED) == 20);

// Opens or creates a file. A share mode of 0 excludes every other opener, in this process
// and in others, while the handle stays open: such an open, and any open while another
// handle holds the file with share mode 0, fails with ERROR_SHARING_VIOLATION (32). The open
// never waits: a FIFO that no process reads fails at once (where opening it for writing
// would wait for a reader), as a Windows pipe that no one serves does.
CBL_ENTRY HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share_mode, void* security,
                             DWORD disposition, DWORD attributes, HANDLE template_file);
// The file's size: low 32 bits returned, high 32 bits into *high when it is not null.
CBL_ENTRY DWORD GetFileSize(HANDLE file, DWORD* high);
// What the open file is: FILE_TYPE_DISK for a regular file, FILE_TYPE_CHAR for a character
// device, FILE_TYPE_PIPE for a FIFO or a socket, FILE_TYPE_UNKNOWN for anything else and
// for a handle that is not an open file (ERROR_INVALID_HANDLE then).
CBL_ENTRY DWORD GetFileType(HANDLE file);
// Writes at the OVERLAPPED offset when one is given, else at the current position.
CBL_ENTRY BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written,
                         OVERLAPPED* overlapped);
CBL_ENTRY BOOL CloseHandle(HANDLE handle);

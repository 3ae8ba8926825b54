// Listing a folder: FindFirstFileA, FindNextFileA, FindClose over the find data record.
#pragma once
#include <cstddef>

#include "win32_paths.h"

constexpr size_t MAX_PATH = 260;

// 100-nanosecond intervals since 1601-01-01 UTC, low word first.
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
static_assert(sizeof(FILETIME) == 8);

// One entry of a listing, at the offsets Windows uses.
struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  char cFileName[MAX_PATH];
  char cAlternateFileName[14];
};
static_assert(offsetof(WIN32_FIND_DATAA, dwFileAttributes) == 0);
static_assert(offsetof(WIN32_FIND_DATAA, ftCreationTime) == 4);
static_assert(offsetof(WIN32_FIND_DATAA, ftLastAccessTime) == 12);
static_assert(offsetof(WIN32_FIND_DATAA, ftLastWriteTime) == 20);
static_assert(offsetof(WIN32_FIND_DATAA, nFileSizeHigh) == 28);
static_assert(offsetof(WIN32_FIND_DATAA, nFileSizeLow) == 32);
static_assert(offsetof(WIN32_FIND_DATAA, dwReserved0) == 36);
static_assert(offsetof(WIN32_FIND_DATAA, cFileName) == 44);
static_assert(offsetof(WIN32_FIND_DATAA, cAlternateFileName) == 304);
static_assert(sizeof(WIN32_FIND_DATAA) == 320);

// The bytes the find functions write: the record without its two trailing alignment bytes,
// so a caller may pass an area of just this size.
constexpr size_t FIND_DATA_RECORD_SIZE = 318;

// Starts a listing. `pattern` is a folder path (optional, "/" separated) and a mask of the
// last component, in which "*" matches any run of characters and "?" any one character,
// without regard to case; a mask ending in ".*" also matches names without a point, so
// "*.*" matches every entry, "." and ".." included. The listing is taken when the call is
// made: "." and ".." first, then the other names in order of their upper-case form. Fills
// *data with the first entry and returns the search handle, or INVALID_HANDLE_VALUE when
// nothing matches (ERROR_FILE_NOT_FOUND) or the folder cannot be read.
CBL_ENTRY HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data);

// Fills *data with the next entry and returns TRUE; FALSE when none remains
// (ERROR_NO_MORE_FILES) or the handle is not an open search (ERROR_INVALID_HANDLE). An
// entry removed since the listing was taken is passed over.
CBL_ENTRY BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data);

// Ends a search; FALSE (ERROR_INVALID_HANDLE) when the handle is not an open search.
CBL_ENTRY BOOL FindClose(HANDLE search);

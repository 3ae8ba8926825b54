// Files and folders by path: attributes, the current folder, copy and rename.
#pragma once
#include "win32.h"

struct stat;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// The attribute word of a path: FILE_ATTRIBUTE_DIRECTORY for a folder (a symbolic link to a
// folder included), FILE_ATTRIBUTE_READONLY when the owner may not write, and
// FILE_ATTRIBUTE_NORMAL (0x80) for a file with neither. INVALID_FILE_ATTRIBUTES when the
// path cannot be read (missing, empty, refused), with the reason in GetLastError.
CBL_ENTRY DWORD GetFileAttributesA(LPCSTR path);

// The current folder's absolute path. When `size` bytes hold the path and its NUL, writes
// both and returns the path's length; otherwise writes nothing and returns the size needed,
// the NUL included. 0 when the current folder cannot be read (for example it was removed).
CBL_ENTRY DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);

// Copies a regular file's bytes, permission bits (read, write, execute; never set-user-id,
// set-group-id or sticky) and times; the copy belongs to the caller. The copy is built under
// a temporary name in the target's folder and put in place only when complete, so the target
// is either the full copy or untouched. With `fail_if_exists` nonzero an existing target is
// never replaced: the call fails with ERROR_FILE_EXISTS. A missing source fails with
// ERROR_FILE_NOT_FOUND; a source that is not a regular file (a folder, a named pipe, a
// device, a socket) fails at once with ERROR_ACCESS_DENIED, without being read.
CBL_ENTRY BOOL CopyFileA(LPCSTR existing, LPCSTR target, BOOL fail_if_exists);

// Renames a file or folder. It never replaces an existing entry: on this case-sensitive file
// system "a.txt" and "A.TXT" are two files, so renaming one onto the other fails with
// ERROR_ALREADY_EXISTS and both keep their contents. A rename onto the same name succeeds
// without change when the entry exists.
CBL_ENTRY BOOL MoveFileA(LPCSTR existing, LPCSTR target);

// The attribute word (as GetFileAttributesA gives it) of an entry already examined.
// `link_itself` marks an entry that is a symbolic link, which adds
// FILE_ATTRIBUTE_REPARSE_POINT.
DWORD win32_attributes_of(const struct stat& status, bool link_itself);

// Files and folders by path on POSIX: attributes, the current folder, copy and rename.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "win32_files.h"
#include "win32_paths.h"

namespace {

BOOL fail(DWORD error) {
  SetLastError(error);
  return FALSE_;
}

std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Renames without ever replacing `to`. File systems that cannot do this in one step get
// a hard link and an unlink instead (a folder: a check and a rename).
int rename_no_replace(const char* from, const char* to) {
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return -1;
  struct stat status;
  if (lstat(from, &status) != 0) return -1;
  if (S_ISDIR(status.st_mode)) {
    if (lstat(to, &status) == 0) {
      errno = EEXIST;
      return -1;
    }
    return rename(from, to);
  }
  if (link(from, to) != 0) return -1;
  return unlink(from);
}

bool write_all(int fd, const char* data, size_t count) {
  while (count > 0) {
    ssize_t n = write(fd, data, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

// Copies the open source into the open target: bytes, permission bits and times. Only the
// read, write and execute bits are copied: Windows files have no set-user-id, set-group-id or
// sticky bit, and a copy made by a privileged process must not hand one out.
bool copy_contents(int source, const struct stat& status, int target) {
  char buffer[65536];
  for (;;) {
    ssize_t n = read(source, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    if (!write_all(target, buffer, static_cast<size_t>(n))) return false;
  }
  const struct timespec times[2] = {status.st_atim, status.st_mtim};
  return fchmod(target, status.st_mode & 0777) == 0 && futimens(target, times) == 0 &&
         fsync(target) == 0;
}

}  // namespace

DWORD win32_attributes_of(const struct stat& status, bool link_itself) {
  DWORD attributes = 0;
  if (S_ISDIR(status.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if (!(status.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  if (link_itself) attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

DWORD GetFileAttributesA(LPCSTR path) {
  if (!path || !*path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  struct stat status;
  if (stat(path, &status) != 0) {
    SetLastError(win32_error_from_errno(errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  return win32_attributes_of(status, false);
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
  std::string path(256, '\0');
  while (!getcwd(path.data(), path.size())) {
    if (errno != ERANGE) {
      SetLastError(win32_error_from_errno(errno));
      return 0;
    }
    path.resize(path.size() * 2);
  }
  size_t length = std::strlen(path.c_str());
  if (!buffer || size <= length) return static_cast<DWORD>(length + 1);
  std::memcpy(buffer, path.c_str(), length + 1);
  return static_cast<DWORD>(length);
}

BOOL CopyFileA(LPCSTR existing, LPCSTR target, BOOL fail_if_exists) {
  if (!existing || !target || !*existing || !*target) return fail(ERROR_PATH_NOT_FOUND);
  // Only a regular file is copied. Its type is looked at before it is opened, and it is opened
  // without blocking, so that a named pipe without a writer (or a device) never holds the
  // caller; the type is checked again on the open file, which may have been replaced.
  struct stat status;
  if (stat(existing, &status) != 0) return fail(win32_error_from_errno(errno));
  if (!S_ISREG(status.st_mode)) return fail(ERROR_ACCESS_DENIED);
  int source = open(existing, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (source < 0) return fail(win32_error_from_errno(errno));
  if (fstat(source, &status) != 0 || !S_ISREG(status.st_mode) ||
      fcntl(source, F_SETFL, fcntl(source, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(source);
    return fail(ERROR_ACCESS_DENIED);
  }
  struct stat target_status;
  if (fail_if_exists && lstat(target, &target_status) == 0) {
    close(source);
    return fail(ERROR_FILE_EXISTS);
  }
  std::string temporary = folder_of(target) + "/.copy-XXXXXX";
  int copy = mkostemp(temporary.data(), O_CLOEXEC);
  if (copy < 0) {
    int error = errno;
    close(source);
    return fail(win32_error_from_errno(error));
  }
  bool copied = copy_contents(source, status, copy);
  int error = copied ? 0 : errno;
  if (close(copy) != 0 && copied) {
    copied = false;
    error = errno;
  }
  close(source);
  if (copied) {
    int placed = fail_if_exists ? rename_no_replace(temporary.c_str(), target)
                                : rename(temporary.c_str(), target);
    if (placed == 0) return TRUE_;
    copied = false;
    error = errno;
  }
  unlink(temporary.c_str());
  return fail(error == EEXIST ? ERROR_FILE_EXISTS : win32_error_from_errno(error));
}

BOOL MoveFileA(LPCSTR existing, LPCSTR target) {
  if (!existing || !target || !*existing || !*target) return fail(ERROR_PATH_NOT_FOUND);
  if (std::strcmp(existing, target) == 0) {
    struct stat status;
    return lstat(existing, &status) == 0 ? TRUE_ : fail(win32_error_from_errno(errno));
  }
  if (rename_no_replace(existing, target) == 0) return TRUE_;
  return fail(errno == EEXIST ? ERROR_ALREADY_EXISTS : win32_error_from_errno(errno));
}

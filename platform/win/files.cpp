// File functions on POSIX descriptors. Windows share modes are modelled with flock(2): an
// open with share mode 0 holds an exclusive lock, any other open a shared one, so that an
// exclusive holder keeps every other opener out, across processes as well.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "win32_files.h"

namespace {

constexpr uint32_t kFileMagic = 0x46494C45;  // "FILE"

struct FileObject {
  uint32_t magic;
  int fd;
};

FileObject* file_of(HANDLE h) {
  auto* f = static_cast<FileObject*>(h);
  return h && h != INVALID_HANDLE_VALUE && f->magic == kFileMagic ? f : nullptr;
}

HANDLE fail(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share_mode, void* /*security*/,
                   DWORD disposition, DWORD /*attributes*/, HANDLE /*template_file*/) {
  if (!name || !*name) return fail(ERROR_PATH_NOT_FOUND);
  int flags = O_CLOEXEC;
  bool reads = access & GENERIC_READ, writes = access & GENERIC_WRITE;
  flags |= reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
  bool existed = ::access(name, F_OK) == 0;
  switch (disposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS:
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case OPEN_EXISTING:
    case TRUNCATE_EXISTING: break;
    default: return fail(ERROR_INVALID_PARAMETER);
  }
  // The open itself never waits, as on Windows, where opening a pipe that no one serves
  // fails at once: without O_NONBLOCK, opening a FIFO for writing would wait for a reader.
  // Reads and writes on the handle wait as usual.
  int fd = ::open(name, flags | O_NONBLOCK, 0666);
  if (fd < 0) return fail(win32_error_from_errno(errno));
  const int status_flags = fcntl(fd, F_GETFL);
  if (status_flags == -1 || fcntl(fd, F_SETFL, status_flags & ~O_NONBLOCK) != 0) {
    int error = errno;
    ::close(fd);
    return fail(win32_error_from_errno(error));
  }
  if (flock(fd, (share_mode == 0 ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    int error = errno;
    ::close(fd);
    return fail(error == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : win32_error_from_errno(error));
  }
  // Truncation waits until the lock is held, so that a refused open changes nothing.
  if ((disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING) && ftruncate(fd, 0) != 0) {
    int error = errno;
    ::close(fd);
    return fail(win32_error_from_errno(error));
  }
  SetLastError((disposition == OPEN_ALWAYS || disposition == CREATE_ALWAYS) && existed
                   ? ERROR_ALREADY_EXISTS
                   : ERROR_SUCCESS);
  return new FileObject{kFileMagic, fd};
}

DWORD GetFileSize(HANDLE file, DWORD* high) {
  FileObject* f = file_of(file);
  struct stat st;
  if (!f || fstat(f->fd, &st) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  uint64_t size = static_cast<uint64_t>(st.st_size);
  if (high) *high = static_cast<DWORD>(size >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size);
}

DWORD GetFileType(HANDLE file) {
  FileObject* f = file_of(file);
  struct stat st;
  if (!f || fstat(f->fd, &st) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FILE_TYPE_UNKNOWN;
  }
  SetLastError(ERROR_SUCCESS);
  if (S_ISREG(st.st_mode)) return FILE_TYPE_DISK;
  if (S_ISCHR(st.st_mode)) return FILE_TYPE_CHAR;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FILE_TYPE_PIPE;
  return FILE_TYPE_UNKNOWN;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written,
               OVERLAPPED* overlapped) {
  if (written) *written = 0;
  FileObject* f = file_of(file);
  if (!f) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE_;
  }
  const auto* p = static_cast<const char*>(buffer);
  off_t offset = overlapped ? static_cast<off_t>((static_cast<uint64_t>(overlapped->OffsetHigh) << 32) |
                                                 overlapped->Offset)
                            : -1;
  DWORD done = 0;
  while (done < count) {
    ssize_t n = overlapped ? pwrite(f->fd, p + done, count - done, offset + done)
                           : ::write(f->fd, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetLastError(win32_error_from_errno(errno));
      if (written) *written = done;
      return FALSE_;
    }
    done += static_cast<DWORD>(n);
  }
  if (written) *written = done;
  SetLastError(ERROR_SUCCESS);
  return TRUE_;
}

BOOL CloseHandle(HANDLE handle) {
  FileObject* f = file_of(handle);
  if (!f) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE_;
  }
  ::close(f->fd);
  f->magic = 0;
  delete f;
  SetLastError(ERROR_SUCCESS);
  return TRUE_;
}

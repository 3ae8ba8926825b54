// The last-error value of the Windows stand-in, and the mapping from POSIX errors.
#include <cerrno>

#include "win32.h"

namespace {
// Each thread keeps its own value, so a failure in one thread never changes what GetLastError
// returns in another; a thread that has set nothing reads ERROR_SUCCESS.
thread_local DWORD last_error = ERROR_SUCCESS;
}

DWORD GetLastError(void) { return last_error; }
void SetLastError(DWORD error) { last_error = error; }

DWORD win32_error_from_errno(int error) {
  switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EWOULDBLOCK: return ERROR_SHARING_VIOLATION;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    // Any errno not listed above, for example ENOSPC, is reported as ERROR_ACCESS_DENIED.
    default: return ERROR_ACCESS_DENIED;
  }
}

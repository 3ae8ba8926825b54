/*
 * Wraps Windows file, folder and disk calls behind fixed-width caller fields that are read and
 * written in place. Names are copied into file-scope work fields and NUL-terminated before a
 * system call sees them. Results go back into the caller's fields or into `kitbag::return_code`. A
 * listing takes three kinds of calls in order: AchaArq with a zero handle field, then AchaArq with
 * the handle it stored, then FechaArq. TestaFolderExist calls RetornaFolderName and then TestaDir
 * through the run-time system, so the path field is rewritten before it is tested.
 */
#include "files_folders.h"

#include <cstring>

#include "bytes.h"
#include "library.h"
#include "rts.h"
#include "text.h"
#include "win32_find.h"
#include "win32_system_info.h"
#include "win32_volume.h"

namespace {

// Widths of the caller's fields: file names for CopiaArq, the search pattern for AchaArq, and
// folder paths.
constexpr size_t kFileNameWidth = 256;
constexpr size_t kPatternWidth = 260;
constexpr size_t kPathWidth = 200;

// Work fields. Each name copy has one byte more than the caller's field, always NUL, so a
// name that fills its field is still a terminated text.
struct CopyWork {
  char source[kFileNameWidth + 1];
  char target[kFileNameWidth + 1];
  // A big-endian count handed to MNULFIM with each name copy.
  unsigned char length[4];
} copy_work;

// Filled again by each EspacoDisponivel call before its platform fields are read.
OSVERSIONINFOA version;
// Cleared before each use, so the 8 root bytes copied into it are always followed by a NUL.
char root_text[1028];

// The caller's path field as a terminated text, cut at its first NUL and its width.
void terminated_path(const char* path, char (&out)[kPathWidth + 1]) {
  // A NUL inside the 200 bytes ends the text early; without one, all 200 bytes are kept.
  size_t n = text::length_to_nul(path, kPathWidth);
  std::memcpy(out, path, n);
  out[n] = '\0';
}

void put_megabytes(void* field, uint64_t bytes_count) {
  // 1048576 is 2 to the power 20, so 5368709120 bytes gives 5120; larger counts are clamped to
  // INT32_MAX.
  uint64_t megabytes = bytes_count / 1048576;
  bytes::put_native<int32_t>(field, megabytes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(megabytes));
}

}  // namespace

int32_t CopiaArq(const char* source, const char* target, const void* /*unused*/) {
  if (!source || !target) return kitbag::return_code;
  std::memcpy(copy_work.source, source, kFileNameWidth);
  std::memcpy(copy_work.target, target, kFileNameWidth);
  copy_work.source[kFileNameWidth] = copy_work.target[kFileNameWidth] = '\0';
  // The length is written again before the second call because the same field is passed both
  // times.
  bytes::put_be32(copy_work.length, kFileNameWidth);
  rts::call("MNULFIM", copy_work.length, copy_work.source);
  bytes::put_be32(copy_work.length, kFileNameWidth);
  rts::call("MNULFIM", copy_work.length, copy_work.target);
  kitbag::return_code = CopyFileA(copy_work.source, copy_work.target, TRUE_);
  return kitbag::return_code;
}

int32_t AchaArq(void* record, void* result, void* handle, const char* pattern) {
  if (!record || !result || !handle) return kitbag::return_code;
  auto* data = static_cast<WIN32_FIND_DATAA*>(record);
  uint32_t search = bytes::get_native<uint32_t>(handle);
  // A zero handle field starts a listing. Any other value is taken as an open search handle.
  if (search == 0) {
    char mask[kPatternWidth + 1] = {};
    if (pattern) std::memcpy(mask, pattern, text::length_to_nul(pattern, kPatternWidth));
    auto started = reinterpret_cast<uintptr_t>(FindFirstFileA(mask, data));
    // The new handle, or INVALID_HANDLE_VALUE when nothing matched, goes into both fields, so the
    // next call continues this search.
    bytes::put_native<uint32_t>(handle, static_cast<uint32_t>(started));
    bytes::put_native<uint32_t>(result, static_cast<uint32_t>(started));
  } else {
    BOOL next = FindNextFileA(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(search)), data);
    bytes::put_native<int32_t>(result, next);
  }
  return kitbag::return_code;
}

int32_t FechaArq(void* /*record*/, const void* handle, void* result) {
  if (!handle || !result) return kitbag::return_code;
  uint32_t search = bytes::get_native<uint32_t>(handle);
  bytes::put_native<int32_t>(result, FindClose(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(search))));
  return kitbag::return_code;
}

int32_t TestaDir(const char* path, char* flag) {
  if (!path || !flag) return kitbag::return_code;
  char name[kPathWidth + 1];
  terminated_path(path, name);
  DWORD attributes = GetFileAttributesA(name);
  // An unreadable path sets flag '1' and leaves the return code unchanged. Only a readable path
  // resets it to 0.
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    *flag = '1';
    return kitbag::return_code;
  }
  kitbag::return_code = 0;
  *flag = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? '0' : '2';
  return kitbag::return_code;
}

int32_t TestaFolderExist(const void* length, char* path, char* flag) {
  if (!length || !path || !flag) return kitbag::return_code;
  // The path is rewritten to its folder part first. Its return code is then replaced by
  // TestaDir's.
  kitbag::return_code = rts::call("RetornaFolderName", length, path);
  *flag = '0';
  kitbag::return_code = rts::call("TestaDir", path, flag);
  return kitbag::return_code;
}

int32_t RetornaFolderName(const void* length, char* path) {
  if (!length || !path) return kitbag::return_code;
  uint32_t significant = bytes::get_be32(length);
  // The length is capped at the field width, then cut at the first NUL and at trailing spaces.
  size_t n = significant < kPathWidth ? significant : kPathWidth;
  n = text::length_to_nul(path, n);
  n = text::trimmed_length(path, n);
  char name[kPathWidth + 1];
  std::memcpy(name, path, n);
  name[n] = '\0';
  if (n > 0) {
    DWORD attributes = GetFileAttributesA(name);
    bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    // For example, "/data/file.txt" gives "/data", "/file" gives "/", and "file" gives ".".
    if (!folder) {
      const char* slash = std::strrchr(name, '/');
      if (!slash) {
        std::memcpy(name, ".", 2);
        n = 1;
      } else {
        n = slash == name ? 1 : static_cast<size_t>(slash - name);
      }
    }
  }
  std::memcpy(path, name, n);
  // Because n is at most 200, the rest of the field is always NUL-filled to its full width.
  std::memset(path + n, '\0', kPathWidth - n);
  return kitbag::return_code;
}

int32_t EspacoDisponivel(const char* root, void* free_to_caller, void* total, void* total_free) {
  if (!root || !free_to_caller || !total || !total_free) return kitbag::return_code;
  // The outputs are zeroed first, so every early return leaves all three at 0.
  for (void* field : {free_to_caller, total, total_free}) bytes::put_native<int32_t>(field, 0);
  version.dwOSVersionInfoSize = sizeof version;
  kitbag::return_code = GetVersionExA(&version);
  // Platforms older than NT with a build below 1001 return here without querying the disk.
  if (version.dwPlatformId < VER_PLATFORM_WIN32_NT && version.dwBuildNumber < 1001)
    return kitbag::return_code;
  std::memset(root_text, 0, sizeof root_text);
  std::memcpy(root_text, root, 8);
  uint64_t counts[3];
  // The three counts arrive in this order: free to the caller, total, and total free.
  if (!GetDiskFreeSpaceExA(root_text, &counts[0], &counts[1], &counts[2]))
    return kitbag::return_code;
  put_megabytes(free_to_caller, counts[0]);
  put_megabytes(total, counts[1]);
  put_megabytes(total_free, counts[2]);
  return kitbag::return_code;
}

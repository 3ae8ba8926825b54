// Volume serial and free space, from stat and statvfs of a folder.
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "win32_volume.h"

namespace {

std::optional<DWORD> serial_override;
// Index 0 holds the space free to the caller, 1 the total and 2 the total free, in the same order
// as counts in GetDiskFreeSpaceExA.
std::optional<uint64_t> disk_space_override[3];

BOOL fail_with_errno() {
  // The error is read from errno right after the failing call, before any other call can change
  // it.
  SetLastError(win32_error_from_errno(errno));
  return FALSE_;
}

// The folder a root names; null names the current folder, whose path is read so that a
// removed current folder is reported as a failure.
bool folder_of_root(LPCSTR root, std::string& folder) {
  if (root) {
    folder = root;
    return true;
  }
  // A null root means the current folder. A getcwd failure, such as a removed folder or a path
  // longer than the buffer, fails the query.
  char path[4096];
  if (!getcwd(path, sizeof path)) return false;
  folder = path;
  return true;
}

void put_count(uint64_t* out, uint64_t value) {
  // The value is copied byte by byte, so `out` need not be aligned for uint64_t.
  if (out) std::memcpy(out, &value, sizeof value);
}

void put_empty(LPSTR buffer, DWORD size) {
  if (buffer && size > 0) buffer[0] = '\0';
}

}  // namespace

BOOL GetVolumeInformationA(LPCSTR root, LPSTR volume_name, DWORD volume_name_size,
                           DWORD* serial, DWORD* max_component_length,
                           DWORD* file_system_flags, LPSTR file_system_name,
                           DWORD file_system_name_size) {
  std::string folder;
  struct stat status;
  struct statvfs fs;
  if (!folder_of_root(root, folder) || stat(folder.c_str(), &status) != 0 ||
      statvfs(folder.c_str(), &fs) != 0)
    return fail_with_errno();
  uint64_t device = static_cast<uint64_t>(status.st_dev);
  // The 64-bit filesystem id is folded into 32 bits by XORing its halves; a high half of 0x1 and a
  // low half of 0x2 give 0x3. A zero result falls back to the device number folded the same way.
  DWORD id = static_cast<DWORD>(fs.f_fsid) ^ static_cast<DWORD>(static_cast<uint64_t>(fs.f_fsid) >> 32);
  if (id == 0) id = static_cast<DWORD>(device) ^ static_cast<DWORD>(device >> 32);
  // A serial set by a test always wins over the computed one.
  if (serial_override) id = *serial_override;
  // Both names come back empty; a zero size leaves the buffer untouched.
  put_empty(volume_name, volume_name_size);
  put_empty(file_system_name, file_system_name_size);
  if (serial) *serial = id;
  if (max_component_length) *max_component_length = static_cast<DWORD>(fs.f_namemax);
  // Case-sensitive search and preserved names are always reported; the read-only flag is added
  // only for a volume mounted ST_RDONLY.
  if (file_system_flags)
    *file_system_flags = FILE_CASE_SENSITIVE_SEARCH | FILE_CASE_PRESERVED_NAMES |
                         ((fs.f_flag & ST_RDONLY) ? FILE_READ_ONLY_VOLUME : 0);
  return TRUE_;
}

BOOL GetDiskFreeSpaceExA(LPCSTR root, uint64_t* free_to_caller, uint64_t* total,
                         uint64_t* total_free) {
  std::string folder;
  if (!folder_of_root(root, folder)) return fail_with_errno();
  while (folder.size() > 1 && folder.back() == ' ') folder.pop_back();
  struct statvfs fs;
  if (statvfs(folder.c_str(), &fs) != 0) return fail_with_errno();
  // Block counts are in units of f_frsize, or f_bsize when that is zero; for example, 1000 blocks
  // of 4096 bytes give 4096000.
  uint64_t unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
  // f_bavail counts what unprivileged callers may use, while f_bfree also includes reserved
  // blocks.
  uint64_t counts[3] = {fs.f_bavail * unit, fs.f_blocks * unit, fs.f_bfree * unit};
  // Each override replaces only its own count.
  for (int i = 0; i < 3; ++i)
    if (disk_space_override[i]) counts[i] = *disk_space_override[i];
  put_count(free_to_caller, counts[0]);
  put_count(total, counts[1]);
  put_count(total_free, counts[2]);
  return TRUE_;
}

void win32_test_set_volume_serial(const DWORD* serial) {
  serial_override = serial ? std::optional<DWORD>(*serial) : std::nullopt;
}

void win32_test_set_disk_space(const uint64_t* counts) {
  // A null pointer clears all three overrides; otherwise three values are read from counts.
  for (int i = 0; i < 3; ++i)
    disk_space_override[i] = counts ? std::optional<uint64_t>(counts[i]) : std::nullopt;
}

// Volumes: the serial number and the free space of the file system that holds a folder.
#pragma once
#include "win32.h"

constexpr DWORD FILE_CASE_SENSITIVE_SEARCH = 0x01;
constexpr DWORD FILE_CASE_PRESERVED_NAMES = 0x02;
constexpr DWORD FILE_READ_ONLY_VOLUME = 0x80000;

// Describes the file system that holds `root` (any folder path; null: the current folder).
// The serial is a stable number of that file system: the identifier the system reports for
// it, or its device number when it reports none. Writes an empty volume name and an empty
// file-system name (when their buffers have room for the NUL), the longest name component
// and the flags above; each output may be null. FALSE when the folder cannot be read (a
// removed current folder included), with nothing written.
CBL_ENTRY BOOL GetVolumeInformationA(LPCSTR root, LPSTR volume_name, DWORD volume_name_size,
                                     DWORD* serial, DWORD* max_component_length,
                                     DWORD* file_system_flags, LPSTR file_system_name,
                                     DWORD file_system_name_size);

// Byte counts of the file system that holds `root` (null: the current folder): free to
// this caller, total, and total free. Trailing spaces of `root` are ignored, as Windows
// drops them from a path. Each count is an 8-byte native unsigned number and may be null.
// FALSE when the folder cannot be read, with nothing written.
CBL_ENTRY BOOL GetDiskFreeSpaceExA(LPCSTR root, uint64_t* free_to_caller, uint64_t* total,
                                   uint64_t* total_free);

// Test only: GetVolumeInformationA answers this serial for every folder that can be read,
// until called with null.
CBL_ENTRY void win32_test_set_volume_serial(const DWORD* serial);

// Test only: GetDiskFreeSpaceExA answers these three counts (free to caller, total, total
// free) for every root that can be read, until called with null.
CBL_ENTRY void win32_test_set_disk_space(const uint64_t* counts);

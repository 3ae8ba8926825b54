// Virtual files: byte stores kept in memory for the life of the process, with a hook that
// makes the next open fail with a chosen status.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "rts.h"
#include "rts_testing.h"

namespace {
std::map<uint16_t, std::vector<unsigned char>> files;
uint16_t last_handle = 0;
// A two-byte status that the next open returns instead of opening; empty when none is planned.
std::string planned_failure;
}  // namespace

int32_t CBL_OPEN_VFILE(uint16_t* handle, char status[2]) {
  if (!planned_failure.empty()) {
    std::memcpy(status, planned_failure.data(), 2);
    planned_failure.clear();
    return 1;
  }
  // Handles count up, skipping 0 and handles still open, and wrap from 65535 to 1.
  do {
    ++last_handle;
  } while (last_handle == 0 || files.count(last_handle));
  files[last_handle];
  *handle = last_handle;
  std::memcpy(status, "00", 2);
  return 0;
}

int32_t CBL_READ_VFILE(const uint16_t* handle, const uint32_t* offset, const uint32_t* length,
                       void* buffer) {
  auto it = files.find(*handle);
  if (it == files.end()) return 1;
  const auto& data = it->second;
  auto* out = static_cast<unsigned char*>(buffer);
  for (uint32_t i = 0; i < *length; ++i) {
    uint64_t at = static_cast<uint64_t>(*offset) + i;
    // Bytes past the end read as 0: from a 10-byte file, offset 8 and length 4 give two stored
    // bytes and two zeros.
    out[i] = at < data.size() ? data[at] : 0;
  }
  return 0;
}

int32_t CBL_WRITE_VFILE(const uint16_t* handle, const uint32_t* offset, const uint32_t* length,
                        const void* buffer) {
  auto it = files.find(*handle);
  if (it == files.end()) return 1;
  auto& data = it->second;
  uint64_t end = static_cast<uint64_t>(*offset) + *length;
  // A write past the end grows the file, and any gap before the offset reads as zeros.
  if (data.size() < end) data.resize(end, 0);
  std::memcpy(data.data() + *offset, buffer, *length);
  return 0;
}

int32_t CBL_CLOSE_VFILE(const uint16_t* handle) { return files.erase(*handle) ? 0 : 1; }

void rts_test_fail_vfile_open(const char* status) {
  // A null status cancels a planned failure; otherwise its first two bytes are used.
  planned_failure = status ? std::string(status, 2) : std::string();
}

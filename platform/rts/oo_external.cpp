// EXTERNAL data items: storage shared by name across every program of the process.
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "oo_model.h"

namespace {

constexpr size_t kMaxNameLength = 30;

struct Item {
  std::unique_ptr<unsigned char[]> bytes;
  uint32_t size;
};

std::map<std::string, Item>& items() {
  static std::map<std::string, Item> all;
  return all;
}

}  // namespace

// Returns 0 with the block kept under the name (zeroed when first made), else 1 with *pointer
// cleared; name_of upper-cases the key, so case is ignored.
CBL_ENTRY int32_t CBL_REF_EXT_DATA(const char* name, void** pointer, uint32_t size,
                                   uint32_t flags) {
  if (pointer == nullptr) return 1;
  *pointer = nullptr;
  if (name == nullptr || flags != 0) return 1;
  size_t length = 0;
  while (length <= kMaxNameLength && name[length] != ' ' && name[length] != '\0') ++length;
  // Counting stops at 31, so a longer name is refused without reading past it.
  if (length == 0 || length > kMaxNameLength) return 1;
  std::string key = oo::name_of(name);
  auto found = items().find(key);
  if (found == items().end()) {
    // Size 0 still allocates one byte; the recorded size stays 0, and later calls must match it.
    Item item{std::make_unique<unsigned char[]>(size ? size : 1), size};
    std::memset(item.bytes.get(), 0, size ? size : 1);
    found = items().emplace(key, std::move(item)).first;
  } else if (found->second.size != size) {
    return 1;
  }
  *pointer = found->second.bytes.get();
  return 0;
}

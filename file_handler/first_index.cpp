#include "first_index.h"

#include <algorithm>
#include <vector>

#include "key_map.h"
#include "table_descriptor.h"

namespace tabrelay {

namespace {

// The open tables whose first index is not unique (few, and looked up only by REWRITE,
// DELETE and a READ that has just taken a lock).
std::vector<const TableDescriptor*>& non_unique() {
  static std::vector<const TableDescriptor*> tables;
  return tables;
}

}  // namespace

void note_first_index(const TableDescriptor* table, bool unique) {
  forget_first_index(table);
  if (!unique) non_unique().push_back(table);
}

bool first_index_names_one_row(const TableDescriptor& table) {
  const KeyMap* keys = table.key_map();
  if (keys == nullptr || keys->entry_count() == 0) return false;
  const auto& tables = non_unique();
  return std::find(tables.begin(), tables.end(), &table) == tables.end();
}

void forget_first_index(const TableDescriptor* table) {
  auto& tables = non_unique();
  tables.erase(std::remove(tables.begin(), tables.end(), table), tables.end());
}

size_t non_unique_first_index_count() { return non_unique().size(); }

void reset_first_index() { non_unique().clear(); }

}  // namespace tabrelay

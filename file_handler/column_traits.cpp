/*
 * Works out a column's value class from the Type and Null texts that SHOW COLUMNS gives. type_name
 * strips the length and attributes to leave the bare type name. For enum columns,
 * enum_has_empty_member walks the quoted member list to decide the class.
 */
#include "column_traits.h"

namespace tabrelay {

namespace {

// The Type text without its attributes (" unsigned", " zerofill", ...).
std::string_view type_name(std::string_view type) {
  // For `int(10) unsigned` the parenthesis at 3 comes before the space, giving `int`; with neither
  // present, both finds are npos and the whole text is kept.
  const size_t paren = type.find('(');
  const size_t space = type.find(' ');
  return type.substr(0, paren < space ? paren : space);
}

}  // namespace

bool enum_has_empty_member(std::string_view type) {
  size_t p = type.find('(');
  if (p == std::string_view::npos) return false;
  ++p;
  while (p < type.size() && type[p] == '\'') {
    // start is the first byte inside the quote; in `enum('','a')` the closing quote sits right
    // there, so p equals start below and the empty member is found.
    const size_t start = ++p;
    // The member ends at a quote that is not one of a doubled pair.
    while (p < type.size()) {
      if (type[p] == '\\') {
        p += 2;
      } else if (type[p] == '\'' && p + 1 < type.size() && type[p + 1] == '\'') {
        p += 2;
      } else if (type[p] == '\'') {
        break;
      } else {
        ++p;
      }
    }
    // A member whose closing quote never comes ends the scan with false.
    if (p >= type.size()) return false;
    if (p == start) return true;
    ++p;  // the closing quote
    if (p < type.size() && type[p] == ',') ++p;
  }
  return false;
}

ValueClass value_class_of(std::string_view type, std::string_view null) {
  const std::string_view name = type_name(type);
  const bool takes_null = null == "YES";
  // SET takes this class whether or not the column is nullable; only ENUM and the address and uuid
  // types depend on takes_null.
  if (name == "set") return ValueClass::kSpacesAreEmptyText;
  if (name == "enum") {
    if (enum_has_empty_member(type)) return ValueClass::kSpacesAreEmptyText;
    return takes_null ? ValueClass::kSpacesAreNull : ValueClass::kPlain;
  }
  if (name == "inet4" || name == "inet6" || name == "uuid")
    return takes_null ? ValueClass::kSpacesAreNull : ValueClass::kPlain;
  if (name == "year") return ValueClass::kYear;
  if (name == "binary") return ValueClass::kWholeBinary;
  return ValueClass::kPlain;
}

}  // namespace tabrelay

// A column's value class: how its record field goes to the server when the type code's rule
// alone would send what the column does not hold. The 82-byte column map entry has no room
// for it, so every table descriptor keeps one ColumnTraits per column right after its column
// map (table_descriptor.h), set at the table's first OPEN from the server's column list and
// freed with the descriptor.
#pragma once
#include <cstddef>
#include <string_view>

namespace tabrelay {

enum class ValueClass : char {
  // The type code's rule alone (sql_value.h).
  kPlain = 0,
  // SET, and ENUM with '' among its members: READ gives their empty value as spaces, and a
  // field of spaces is sent as the empty text.
  kSpacesAreEmptyText = 'E',
  // A nullable ENUM without '', INET4, INET6 and UUID: no value of theirs is made of spaces,
  // READ gives NULL as spaces, and a field of spaces is sent as NULL.
  kSpacesAreNull = 'N',
  // YEAR: the value 0 is sent as 0000 (the server takes the text +0000 as the year 2000).
  kYear = 'Y',
  // BINARY(n): every value is n bytes, and the field's n bytes are sent as they are.
  kWholeBinary = 'B',
};

// One column's traits: one byte.
class ColumnTraits {
 public:
  static constexpr size_t kSize = 1;

  ValueClass value_class() const { return static_cast<ValueClass>(value_class_); }
  void set_value_class(ValueClass c) { value_class_ = static_cast<char>(c); }

 private:
  char value_class_;
};
static_assert(sizeof(ColumnTraits) == ColumnTraits::kSize);
static_assert(alignof(ColumnTraits) == 1);

// The value class of a column from its Type text and its Null text as SHOW COLUMNS gives
// them (`enum('','a')`, `set('a','b')`, `inet6`, `binary(4)`, `year(4)`, ...; "YES" or
// "NO"). Every other type is kPlain.
ValueClass value_class_of(std::string_view type, std::string_view null);

// True when the member list of an `enum(...)` Type text holds the empty member ''. Members
// are quoted, a quote inside one doubled and a backslash written as two.
bool enum_has_empty_member(std::string_view type);

}  // namespace tabrelay

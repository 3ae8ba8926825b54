// A column's value class from the Type and Null texts of the server's column list.
#include <gtest/gtest.h>

#include "column_traits.h"

namespace {

using tabrelay::ValueClass;

// One row of the table: a column's Type and Null texts as the server's column list gives them, and
// the value class that value_class_of must return for them.
struct TraitCase {
  const char* type;
  const char* null;
  ValueClass expected;
};

// From these cases, a set or an enum with an empty member gives kSpacesAreEmptyText whatever Null
// says, while a nullable enum without one, inet4, inet6 or uuid gives kSpacesAreNull.
TEST(ColumnTraits, ValueClassFromTypeAndNull) {
  // In the C++ text '\\\\' reaches the parser as an escaped backslash, and a doubled quote stays
  // inside its member, so only a bare '' is an empty member and ' ' is not one.
  const TraitCase cases[] = {
      {"set('a','b')", "NO", ValueClass::kSpacesAreEmptyText},
      {"set('a','b')", "YES", ValueClass::kSpacesAreEmptyText},
      {"enum('','a')", "NO", ValueClass::kSpacesAreEmptyText},
      {"enum('a','')", "YES", ValueClass::kSpacesAreEmptyText},
      {"enum('a','b')", "YES", ValueClass::kSpacesAreNull},
      {"enum('a','b')", "NO", ValueClass::kPlain},
      // Doubled quotes and backslashes inside members: no member is empty.
      {"enum('x'',''y','z''')", "YES", ValueClass::kSpacesAreNull},
      {"enum('a''','')", "NO", ValueClass::kSpacesAreEmptyText},
      {"enum('\\\\','''')", "NO", ValueClass::kPlain},
      {"enum('\\\\',' ')", "YES", ValueClass::kSpacesAreNull},
      {"inet4", "YES", ValueClass::kSpacesAreNull},
      {"inet6", "YES", ValueClass::kSpacesAreNull},
      {"uuid", "YES", ValueClass::kSpacesAreNull},
      {"inet6", "NO", ValueClass::kPlain},
      {"uuid", "NO", ValueClass::kPlain},
      {"year(4)", "NO", ValueClass::kYear},
      {"year", "YES", ValueClass::kYear},
      {"binary(4)", "NO", ValueClass::kWholeBinary},
      {"varbinary(4)", "NO", ValueClass::kPlain},
      {"char(4)", "YES", ValueClass::kPlain},
      {"int(10) unsigned", "YES", ValueClass::kPlain},
      {"varchar(10)", "YES", ValueClass::kPlain},
  };
  // Each failure prints the case's Type and Null, since the loop itself names no case.
  for (const TraitCase& c : cases)
    EXPECT_EQ(tabrelay::value_class_of(c.type, c.null), c.expected) << c.type << " " << c.null;
}

}  // namespace

/*
 * Builds the CP and DE name tables once, on first use, and answers lookups into them. tables()
 * fills both arrays in a function-local static, and put_name writes each name as prefix plus
 * two-digit count padded with spaces to 8 bytes, with no NUL. The lookups turn a type code and
 * digit count into a slot through position, and give null outside the table.
 */
#include "converter_names.h"

#include <cstdio>
#include <cstring>

namespace tabrelay {

namespace {

struct NameTables {
  ConverterNameTable cp;
  ConverterNameTable de;
};

// For prefix CPX and 7, snprintf gives CPX07, and the slot becomes CPX07 followed by three spaces.
void put_name(char* slot, const char* prefix, int digits) {
  char name[kConverterNameWidth + 1];
  std::snprintf(name, sizeof name, "%s%02d", prefix, digits);
  std::memset(slot, ' ', kConverterNameWidth);
  std::memcpy(slot, name, std::strlen(name));
}

const NameTables& tables() {
  static const NameTables built = [] {
    NameTables t;
    static const char* const kCp[] = {"CPX", "CP3", "CPS", "CP5"};
    static const char* const kDe[] = {"DEX", "DE3", "DES", "DE5"};
    for (int row = 0; row < 5; ++row) {
      for (int n = 1; n <= 18; ++n) {
        const int at = row * 18 + (n - 1);
        if (row < 4) {
          put_name(t.cp[at], kCp[row], n);
          put_name(t.de[at], kDe[row], n);
        } else {
          // Type code 5 has one date converter, so every digit count's slot in this row holds
          // DTA01 and DTV01.
          put_name(t.cp[at], "DTA", 1);
          put_name(t.de[at], "DTV", 1);
        }
      }
    }
    return t;
  }();
  return built;
}

// A type code outside "1" to "5" or a digit count outside 1 to 18 has no converter: the
// position would fall outside the table or on another type code's row.
int position(char type_code, int digits) {
  if (type_code < '1' || type_code > '5' || digits < 1 || digits > 18) return -1;
  // Type code 3 with 12 digits: (3 - 1) * 18 + (12 - 1) = 47.
  return (type_code - '1') * 18 + (digits - 1);
}

}  // namespace

const ConverterNameTable& cp_name_table() { return tables().cp; }
const ConverterNameTable& de_name_table() { return tables().de; }

const char* cp_converter_name(char type_code, int digits) {
  const int at = position(type_code, digits);
  return at < 0 ? nullptr : tables().cp[at];
}

const char* de_converter_name(char type_code, int digits) {
  const int at = position(type_code, digits);
  return at < 0 ? nullptr : tables().de[at];
}

}  // namespace tabrelay

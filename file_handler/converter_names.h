// The CP and DE name tables: the converter entry for each record field format (type code
// "1" to "5") and digit count (1 to 18). Each table has 90 names of 8 characters, the name
// followed by spaces, five rows of 18; the name for type code t and n digits sits at
// (t - 1) * 18 + (n - 1). The CP names turn a column's text into a record field, the DE
// names a record field into a sign and digits.
//   "1" CPXnn / DEXnn   "2" CP3nn / DE3nn   "3" CPSnn / DESnn   "4" CP5nn / DE5nn
//   "5" DTA01 / DTV01 in all 18 places
#pragma once

namespace tabrelay {

inline constexpr int kConverterNames = 90;
inline constexpr int kConverterNameWidth = 8;
using ConverterNameTable = char[kConverterNames][kConverterNameWidth];

const ConverterNameTable& cp_name_table();
const ConverterNameTable& de_name_table();

// The 8-character name (ending at its first space) for the type code ('1' to '5') and
// digits (1 to 18), or null for any other type code or digit count.
const char* cp_converter_name(char type_code, int digits);
const char* de_converter_name(char type_code, int digits);

}  // namespace tabrelay

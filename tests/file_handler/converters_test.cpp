// The value converters, called by name as TABRELAY calls them: with its own value areas.
#include "converters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "converter_names.h"
#include "field_sizes.h"
#include "packed.h"
#include "return_code.h"
#include "rts.h"
#include "value_areas.h"

using tabrelay::value_areas;

namespace {

using Bytes = std::vector<unsigned char>;

std::string name_of(const char* table_entry) {
  return std::string(table_entry, strcspn(table_entry, " "));
}

// Runs a CP converter on `text` and returns the first `width` bytes of the work item.
Bytes text_to_field(const std::string& name, const std::string& text, size_t width) {
  auto& areas = value_areas();
  std::memcpy(areas.value_text, text.data(), text.size());
  int32_t length = static_cast<int32_t>(text.size());
  rts::call(name.c_str(), &length, areas.value_text, areas.work_item);
  return Bytes(areas.work_item, areas.work_item + width);
}

// Runs a DE converter on `field` (padded with spaces to the work item) and returns the
// work text up to its first NUL.
std::string field_to_text(const std::string& name, const Bytes& field) {
  auto& areas = value_areas();
  std::memset(areas.work_item, ' ', sizeof areas.work_item);
  std::memcpy(areas.work_item, field.data(), field.size());
  std::memset(areas.work_text, 0, sizeof areas.work_text);
  rts::call(name.c_str(), areas.work_item, areas.work_text);
  return std::string(areas.work_text, strnlen(areas.work_text, sizeof areas.work_text));
}

struct CpCase {
  const char* name;
  const char* text;
  Bytes field;
};

class CpExamples : public testing::TestWithParam<CpCase> {};

TEST_P(CpExamples, StoresTheField) {
  const CpCase& c = GetParam();
  EXPECT_EQ(text_to_field(c.name, c.text, c.field.size()), c.field) << c.name << " " << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Converters, CpExamples,
    testing::Values(
        CpCase{"CPX01", "255", {0xFF}}, CpCase{"CPX01", "256", {0x00}},
        CpCase{"CPX02", "300", {0x2C}}, CpCase{"CPX03", "12.75", {0x00, 0x0C}},
        CpCase{"CPX05", "123", {0x00, 0x00, 0x7B}},
        CpCase{"CPX18", "  999999999999999999  ",
               {0x0D, 0xE0, 0xB6, 0xB3, 0xA7, 0x63, 0xFF, 0xFF}},
        // 19 and 20 digits fit an 8-byte field whole.
        CpCase{"CPX18", "1000000000000000000", {0x0D, 0xE0, 0xB6, 0xB3, 0xA7, 0x64, 0x00, 0x00}},
        CpCase{"CPX18", "18446744073709551615", Bytes(8, 0xFF)},
        CpCase{"CPX18", "18446744073709551616", Bytes(8, 0x00)},  // low-order bytes
        CpCase{"CP518", "9223372036854775807", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
        CpCase{"CP518", "-9223372036854775808", {0, 0, 0, 0, 0, 0, 0, 0x80}},
        CpCase{"CP518", "18446744073709551615", Bytes(8, 0xFF)},
        // A decimal field keeps the low-order digits of a value of any size.
        CpCase{"CP318", "123456789012345678901",
               {0x04, 0x56, 0x78, 0x90, 0x12, 0x34, 0x56, 0x78, 0x90, 0x1C}},
        CpCase{"CP302", "123", {0x02, 0x3C}}, CpCase{"CP301", "7", {0x7C}},
        CpCase{"CP301", "-7", {0x7D}}, CpCase{"CPS05", "1234", {0x01, 0x23, 0x4C}},
        CpCase{"CP305", "-123.99", {0x00, 0x12, 0x3D}},
        CpCase{"CP318", "-999999999999999999",
               {0x09, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x9D}},
        CpCase{"CP304", "+0", {0x00, 0x00, 0x0C}}, CpCase{"CP303", "", {0x00, 0x0C}},
        CpCase{"CP505", "123", {0x7B, 0x00, 0x00, 0x00}},
        CpCase{"CP505", "-123", {0x85, 0xFF, 0xFF, 0xFF}},
        CpCase{"CP505", "-1", {0xFF, 0xFF, 0xFF, 0xFF}},
        CpCase{"CP501", "40000", {0x40, 0x9C}},
        CpCase{"CP510", "9999999999", {0xFF, 0xE3, 0x0B, 0x54, 0x02, 0x00, 0x00, 0x00}},
        CpCase{"DTA01", "2013 01 15", {0x02, 0x01, 0x30, 0x11, 0x5C}},
        CpCase{"DTA01", "00000", {0x00, 0x00, 0x00, 0x00, 0x0C}}));

struct DeCase {
  const char* name;
  Bytes field;
  const char* text;
};

class DeExamples : public testing::TestWithParam<DeCase> {};

TEST_P(DeExamples, WritesSignAndDigits) {
  const DeCase& c = GetParam();
  EXPECT_EQ(field_to_text(c.name, c.field), c.text) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Converters, DeExamples,
    testing::Values(
        DeCase{"DEX02", {20}, "+20"}, DeCase{"DEX05", {0x00, 0x00, 0x7B}, "+00123"},
        // A binary field holding more digits than the column's count gives all of them.
        DeCase{"DEX18", Bytes(8, 0xFF), "+18446744073709551615"},
        DeCase{"DEX02", {0xFF}, "+255"},
        DeCase{"DE518", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, "+9223372036854775807"},
        DeCase{"DE518", {0, 0, 0, 0, 0, 0, 0, 0x80}, "-9223372036854775808"},
        DeCase{"DE501", {0xFF, 0xFF}, "-1"}, DeCase{"DE504", {0xFF, 0xFF}, "-0001"},
        DeCase{"DE505", {0x7B, 0x00, 0x00}, "+00123"},
        DeCase{"DE505", {0xFF, 0xFF, 0xFF}, "-00001"},
        DeCase{"DE506", {0xFF, 0xFF, 0xFF}, "-000001"},
        DeCase{"DE505", {0x00, 0x00, 0x80}, "-8388608"},
        DeCase{"DE501", {0x40, 0x9C}, "-25536"},
        DeCase{"DE510", {0xFF, 0xE3, 0x0B, 0x54, 0x02}, "+9999999999"},
        DeCase{"DE305", {0x00, 0x12, 0x3D}, "-00123"},
        DeCase{"DES05", {0x00, 0x12, 0x3D}, "-00123"},
        DeCase{"DE304", {0x00, 0x00, 0x0C}, "+0000"}, DeCase{"DE304", {0x00, 0x00, 0x0F}, "+0000"},
        DeCase{"DE304", {0x00, 0x00, 0x0D}, "+0000"},
        DeCase{"DE302", {0x12, 0x3F}, "+23"},
        // Nibbles above 9 give characters that are no digits.
        DeCase{"DE303", {0x1A, 0x3C}, "+1:3"},
        DeCase{"DTV01", {0x02, 0x01, 0x30, 0x11, 0x5C}, "+20130115"},
        DeCase{"DTV01", Bytes(5, 0x20), "+02020202"}));

// Each type code's converters, by the names the name tables give, for every digit count.
struct Family {
  char type_code;
  bool is_signed;
};

class RoundTrip : public testing::TestWithParam<std::tuple<Family, int>> {};

// Text -> field (the field's own size, as the record holds it) -> sign and digits.
std::string round_trip(char type_code, int digits, const std::string& text) {
  const std::string cp = name_of(tabrelay::cp_converter_name(type_code, digits));
  const std::string de = name_of(tabrelay::de_converter_name(type_code, digits));
  const size_t size = type_code == '5' ? 5 : tabrelay::numeric_field_size(type_code, digits);
  return field_to_text(de, text_to_field(cp, text, size));
}

TEST_P(RoundTrip, KeepsValuesThatFitAndLowOrderDigitsOfOthers) {
  const auto [family, n] = GetParam();
  const std::string nines(static_cast<size_t>(n), '9');
  const std::string zeros(static_cast<size_t>(n), '0');
  EXPECT_EQ(round_trip(family.type_code, n, "0"), "+" + zeros);
  EXPECT_EQ(round_trip(family.type_code, n, " 1 "), "+" + zeros.substr(1) + "1");
  EXPECT_EQ(round_trip(family.type_code, n, nines), "+" + nines);
  // One digit more than the column holds: a packed field keeps its low-order digits; a
  // binary field that can hold the value gives it back whole.
  const std::string wider = "1" + zeros.substr(1) + "7";
  if (family.type_code == '2' || family.type_code == '3') {
    EXPECT_EQ(round_trip(family.type_code, n, wider), "+" + zeros.substr(1) + "7");
  } else {
    const size_t size = tabrelay::numeric_field_size(family.type_code, n);
    if (size == 8 || std::stoull(wider) < (1ull << (8 * size - 1))) {
      EXPECT_EQ(round_trip(family.type_code, n, wider), "+" + wider);
    }
  }
  if (family.is_signed) {
    EXPECT_EQ(round_trip(family.type_code, n, "-" + nines), "-" + nines);
    EXPECT_EQ(round_trip(family.type_code, n, "-1.9"), "-" + zeros.substr(1) + "1");
  }
}

INSTANTIATE_TEST_SUITE_P(Converters, RoundTrip,
                         testing::Combine(testing::Values(Family{'1', false}, Family{'2', true},
                                                          Family{'3', true}, Family{'4', true}),
                                          testing::Range(1, 19)),
                         [](const auto& info) {
                           return std::string("type") + std::get<0>(info.param).type_code +
                                  "_digits" + std::to_string(std::get<1>(info.param));
                         });

// Each CP member writes its own width at the start of the work item and nothing after it:
// the field size for binary and packed fields, 2, 4 or 8 bytes for native binary, 5 for a date.
TEST(ConverterWidths, CpMembersWriteTheirWidthAndKeepTheRestOfTheWorkItem) {
  const size_t binary[18] = {1, 1, 2, 2, 3, 3, 3, 4, 4, 5, 5, 5, 6, 6, 7, 7, 8, 8};
  for (char type_code : {'1', '2', '3', '4', '5'}) {
    for (int n = 1; n <= 18; ++n) {
      const size_t width = type_code == '1'   ? binary[n - 1]
                           : type_code == '4' ? (n <= 4 ? 2u : n <= 9 ? 4u : 8u)
                           : type_code == '5' ? 5u
                                              : static_cast<size_t>(n / 2 + 1);
      const std::string name = name_of(tabrelay::cp_converter_name(type_code, n));
      std::memset(value_areas().work_item, 'Q', tabrelay::kWorkItemSize);
      const Bytes item = text_to_field(name, "0", tabrelay::kWorkItemSize);
      for (size_t i = 0; i < item.size(); ++i)
        EXPECT_EQ(item[i] != 'Q', i < width) << name << " byte " << i;
    }
  }
}

TEST(ConverterDates, DateTextRoundTripsThroughThePackedField) {
  for (int n = 1; n <= 18; ++n) {
    EXPECT_EQ(round_trip('5', n, "2013 01 15"), "+20130115") << n;
  }
}

TEST(ConverterNames, TablesHoldEveryConverterByTypeCodeAndDigits) {
  const auto& cp = tabrelay::cp_name_table();
  const auto& de = tabrelay::de_name_table();
  EXPECT_EQ(std::string(cp[0], 8), "CPX01   ");
  EXPECT_EQ(std::string(cp[18], 8), "CP301   ");
  EXPECT_EQ(std::string(cp[53], 8), "CPS18   ");
  EXPECT_EQ(std::string(cp[54], 8), "CP501   ");
  EXPECT_EQ(std::string(de[71], 8), "DE518   ");
  for (int i = 72; i < 90; ++i) {
    EXPECT_EQ(std::string(cp[i], 8), "DTA01   ");
    EXPECT_EQ(std::string(de[i], 8), "DTV01   ");
  }
  for (int i = 0; i < 90; ++i) {
    for (const char* name : {cp[i], de[i]})
      EXPECT_NE(rts_locate(name, 8), rts_unresolved()) << std::string(name, 8);
  }
  EXPECT_EQ(tabrelay::cp_converter_name('6', 1), nullptr);
  EXPECT_EQ(tabrelay::de_converter_name('1', 19), nullptr);
  EXPECT_EQ(tabrelay::cp_converter_name('0', 5), nullptr);
}

// CASASDEC with the digits and decimals of a column map entry.
std::string with_decimal_point(int digits, int decimals, const std::string& work) {
  auto& areas = value_areas();
  areas.current_column.set_digits(static_cast<uint32_t>(digits));
  areas.current_column.set_decimals(static_cast<uint32_t>(decimals));
  std::memset(areas.work_text, 0, sizeof areas.work_text);
  std::memcpy(areas.work_text, work.data(), work.size());
  rts::call("CASASDEC", &areas.current_column, areas.work_text);
  EXPECT_EQ(areas.work_text[20], '\0');
  return std::string(areas.work_text, strnlen(areas.work_text, sizeof areas.work_text));
}

TEST(Casasdec, PutsThePointBeforeTheDecimals) {
  EXPECT_EQ(with_decimal_point(10, 2, "+0000012345"), "+00000123.45");
  EXPECT_EQ(with_decimal_point(5, 2, "+00123"), "+001.23");
  EXPECT_EQ(with_decimal_point(3, 3, "+007"), "+.007");
  EXPECT_EQ(with_decimal_point(18, 4, "-123456789012345678"), "-12345678901234.5678");
  EXPECT_EQ(with_decimal_point(18, 1, "+123456789012345678"), "+12345678901234567.8");
  EXPECT_EQ(with_decimal_point(2, 5, "+12"), "+.12");  // more decimals than digits: no overrun
  // The 0 that stands for an unusable converter result ("0", NUL, spaces) still reads 0, and
  // 0. when the column has no integer digits.
  const std::string unusable = std::string("0") + '\0' + std::string(19, ' ');
  EXPECT_EQ(with_decimal_point(10, 2, unusable), "0");
  EXPECT_EQ(with_decimal_point(3, 3, unusable), "0.");
}

// The converters leave TABRELAY's RETURN-CODE as it is and return it.
TEST(ConverterReturnCode, EveryEntryReturnsTheCurrentReturnCode) {
  auto& areas = value_areas();
  int32_t& return_code = tabrelay::return_code();
  const int32_t saved = return_code;
  return_code = 7;
  int32_t length = 1;
  std::memcpy(areas.value_text, "5", 1);
  EXPECT_EQ(rts::call("CP505", &length, areas.value_text, areas.work_item), 7);
  EXPECT_EQ(rts::call("DE505", areas.work_item, areas.work_text), 7);
  EXPECT_EQ(rts::call("CASASDEC", &areas.current_column, areas.work_text), 7);
  EXPECT_EQ(rts::call("DTA01", nullptr), 7);
  EXPECT_EQ(return_code, 7);
  return_code = saved;
}

// A program outside TABRELAY passes its own areas: none of them is written, and a missing
// parameter stops the copying of the ones after it.
TEST(ConverterCopyIn, CallerAreasAreNeverWritten) {
  auto& areas = value_areas();
  char text[16] = "300";
  unsigned char item[11];
  std::memset(item, 'Z', sizeof item);
  int32_t length = 3;
  const Bytes item_before(item, item + 11);
  EXPECT_EQ(CPX02(&length, text, item), 0);
  EXPECT_EQ(Bytes(item, item + 11), item_before);
  EXPECT_EQ(std::string(text), "300");
  EXPECT_EQ(areas.work_item[0], 0x2C);
  EXPECT_EQ(areas.work_item[1], 'Z');  // the rest of the copied-in work item

  char work_text[21];
  std::memset(work_text, 'W', sizeof work_text);
  const unsigned char field[11] = {0x00, 0x12, 0x3D, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  DE305(field, work_text);
  EXPECT_EQ(std::string(work_text, 21), std::string(21, 'W'));
  EXPECT_EQ(std::string(areas.work_text, 21), "-00123" + std::string(15, 'W'));

  tabrelay::ColumnMapEntry entry{};
  entry.set_digits(5);
  entry.set_decimals(2);
  char casas_text[21] = "+00123";
  CASASDEC(&entry, casas_text);
  EXPECT_STREQ(casas_text, "+00123");
  EXPECT_STREQ(areas.work_text, "+001.23");
}

TEST(ConverterCopyIn, MissingParameterStopsTheCopying) {
  auto& areas = value_areas();
  std::memcpy(areas.value_text, "42", 2);
  std::memset(areas.work_item, 'Q', sizeof areas.work_item);
  unsigned char item[11];
  std::memset(item, 'Z', sizeof item);
  int32_t length = 2;
  // No text: the value text as it stands is converted and the work item is not copied in.
  CPX02(&length, nullptr, item);
  EXPECT_EQ(areas.work_item[0], 42);
  EXPECT_EQ(areas.work_item[1], 'Q');

  // No length: nothing is converted.
  std::memset(areas.work_item, 'Q', sizeof areas.work_item);
  CPX02(nullptr, areas.value_text, areas.work_item);
  EXPECT_EQ(areas.work_item[0], 'Q');

  // DE without its work item: the work text is not copied in either.
  std::memset(areas.work_item, 0, sizeof areas.work_item);
  areas.work_item[0] = 7;
  std::memset(areas.work_text, 0, sizeof areas.work_text);
  char work_text[21];
  std::memset(work_text, 'W', sizeof work_text);
  DEX01(nullptr, work_text);
  EXPECT_STREQ(areas.work_text, "+7");
}

// CASASDEC with any digit and decimal counts an entry may hold, the extreme ones included:
// the point lands where n + 1 - d says, clamped to the work text, and nothing overflows.
TEST(Casasdec, ExtremeCountsStayWithinTheWorkText) {
  struct Case {
    int32_t digits, decimals;
    const char* work_text;
    std::string result;
  } cases[] = {
      {10, 2, "+0000012345", "+00000123.45"},
      {3, 3, "+007", "+.007"},
      {5, 7, "+00123", "+.00123"},
      {INT32_MAX, 0, "+12", "+12"},
      {INT32_MAX, INT32_MIN, "+12", "+12"},
      {INT32_MIN, INT32_MAX, "+12", "+.12"},
      {INT32_MIN, 0, "+12", "+."},
      {0, INT32_MAX, "+12", "+.12"},
      {20, -5, "+12345678901234567890", "+12345678901234567890"},
  };
  for (const Case& c : cases) {
    auto& areas = value_areas();
    std::memset(areas.work_text, 0, sizeof areas.work_text);
    std::memcpy(areas.work_text, c.work_text, std::strlen(c.work_text));
    areas.current_column.set_digits(static_cast<uint32_t>(c.digits));
    areas.current_column.set_decimals(static_cast<uint32_t>(c.decimals));
    rts::call("CASASDEC", &areas.current_column, areas.work_text);
    EXPECT_EQ(std::string(areas.work_text, strnlen(areas.work_text, sizeof areas.work_text)),
              c.result)
        << c.digits << " " << c.decimals;
  }
}

}  // namespace

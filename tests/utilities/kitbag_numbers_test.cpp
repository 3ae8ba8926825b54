// NumVal and NumInteiro: numbers collected from the digits of a 30-character text.
#include <gtest/gtest.h>

#include <string>

#include "library.h"
#include "numbers.h"

namespace {

std::string field30(const std::string& s) { return s + std::string(30 - s.size(), ' '); }

struct NumberCase {
  const char* text;
  const char* value;    // NumVal's 18 digits
  const char* integer;  // NumInteiro's 18 digits
};

class KitbagNumbers : public testing::TestWithParam<NumberCase> {};

TEST_P(KitbagNumbers, CollectDigits) {
  std::string text = field30(GetParam().text), text_before = text;
  std::string value(18, '?'), integer(18, '?');
  kitbag::return_code = 4;
  EXPECT_EQ(NumVal(text.data(), value.data()), 4);
  EXPECT_EQ(NumInteiro(text.data(), integer.data()), 4);
  kitbag::return_code = 0;
  EXPECT_EQ(value, GetParam().value) << GetParam().text;
  EXPECT_EQ(integer, GetParam().integer) << GetParam().text;
  EXPECT_EQ(text, text_before);
}

// Run in this order: a text without a separator after ones with separators shows that the
// count of decimals starts afresh on every call.
INSTANTIATE_TEST_SUITE_P(
    Cases, KitbagNumbers,
    testing::Values(
        NumberCase{"123,45", "000000000000012345", "000000000000012345"},
        NumberCase{"12.5", "000000000000001250", "000000000000000125"},
        NumberCase{"1,234", "000000000000000123", "000000000000001234"},
        NumberCase{"1.234,56", "000000000000000123", "000000000000123456"},
        NumberCase{"-15", "000000000000001500", "000000000000000015"},
        NumberCase{"0,0123456789", "000000012345678900", "000000000123456789"},
        NumberCase{"", "000000000000000000", "000000000000000000"},
        NumberCase{"12.345-6", "000000000000001234", "000000000000123456"},
        NumberCase{"R$ 1.000,00", "000000000000000100", "000000000000100000"},
        NumberCase{"12345678901234567890", "567890123456789000", "345678901234567890"},
        NumberCase{"abc 7 x", "000000000000000700", "000000000000000007"}));

}  // namespace

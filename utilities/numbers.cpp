#include "numbers.h"

#include "digits.h"
#include "library.h"

namespace {

constexpr int kText = 30;
constexpr int kDigits = 18;

struct Collected {
  uint64_t digits;  // the last 18 digits, as a number
  int decimals;     // digits to the right of the leftmost separator, units digit only
};

// Scans the text from its right end, collecting up to 18 digits.
Collected collect(const char* text) {
  Collected got{0, 0};
  uint64_t scale = 1;
  int count = 0;
  for (int p = kText - 1; p >= 0 && count < kDigits; --p) {
    char c = text[p];
    if (c >= '0' && c <= '9') {
      got.digits += static_cast<uint64_t>(c - '0') * scale;
      scale *= 10;
      ++count;
    } else if (c == ',' || c == '.') {
      got.decimals = count % 10;
    }
  }
  return got;
}

}  // namespace

int32_t NumInteiro(char* text, char* number) {
  if (text == nullptr || number == nullptr) return kitbag::return_code;
  kitbag::digits::write(number, kDigits, collect(text).digits);
  return kitbag::return_code;
}

int32_t NumVal(char* text, char* number) {
  if (text == nullptr || number == nullptr) return kitbag::return_code;
  Collected got = collect(text);
  uint64_t result = got.digits % 10000000000000000ull * 100;
  for (int i = 0; i < got.decimals; ++i) result /= 10;
  kitbag::digits::write(number, kDigits, result);
  return kitbag::return_code;
}

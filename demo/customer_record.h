// The sample application's customer record, as a COBOL program would declare it:
//
//   01 CLIENTE.
//      05 CLI-CODIGO  PIC X(6).             primary key            (column codigo CHAR(6))
//      05 CLI-NOME    PIC X(30).            alternate key idx_nome (column nome CHAR(30))
//      05 CLI-SALDO   PIC S9(7)V99 COMP-3.  5 bytes                (column saldo DECIMAL(9,2))
//      05 CLI-DESDE   PIC 9(8) COMP-3.      YYYYMMDD, 5 bytes      (column desde DATE)
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "text.h"

namespace demo {

constexpr size_t kCodeSize = 6, kNameSize = 30, kPackedSize = 5;
constexpr size_t kRecordSize = kCodeSize + kNameSize + 2 * kPackedSize;  // 46

struct Customer {
  std::string code;
  std::string name;
  int64_t balance_cents;  // CLI-SALDO, two implied decimals
  int32_t since;          // CLI-DESDE, YYYYMMDD
};

// A packed decimal of 2 x width - 1 digits: two digits a byte, the sign in the last nibble.
inline void put_packed(unsigned char* field, size_t width, int64_t value) {
  uint64_t magnitude = value < 0 ? static_cast<uint64_t>(-value) : static_cast<uint64_t>(value);
  unsigned char nibbles[2 * kPackedSize];
  size_t count = 2 * width;
  nibbles[count - 1] = value < 0 ? 0xD : 0xC;
  for (size_t i = count - 1; i-- > 0;) {
    nibbles[i] = static_cast<unsigned char>(magnitude % 10);
    magnitude /= 10;
  }
  for (size_t b = 0; b < width; ++b)
    field[b] = static_cast<unsigned char>(nibbles[2 * b] << 4 | nibbles[2 * b + 1]);
}

inline int64_t get_packed(const unsigned char* field, size_t width) {
  int64_t value = 0;
  for (size_t b = 0; b < width; ++b) {
    value = value * 10 + (field[b] >> 4);
    if (b + 1 < width) value = value * 10 + (field[b] & 0x0F);
  }
  return (field[width - 1] & 0x0F) == 0xD ? -value : value;
}

inline void to_record(const Customer& c, unsigned char* record) {
  text::put_padded(reinterpret_cast<char*>(record), kCodeSize, c.code);
  text::put_padded(reinterpret_cast<char*>(record + kCodeSize), kNameSize, c.name);
  put_packed(record + kCodeSize + kNameSize, kPackedSize, c.balance_cents);
  put_packed(record + kCodeSize + kNameSize + kPackedSize, kPackedSize, c.since);
}

inline Customer from_record(const unsigned char* record) {
  const char* text = reinterpret_cast<const char*>(record);
  return Customer{std::string(text::trimmed(text, kCodeSize)),
                  std::string(text::trimmed(text + kCodeSize, kNameSize)),
                  get_packed(record + kCodeSize + kNameSize, kPackedSize),
                  static_cast<int32_t>(get_packed(record + kCodeSize + kNameSize + kPackedSize,
                                                  kPackedSize))};
}

// "000102 | BRUNO SOUZA                    |    -45.10 | 2019-11-30"
inline std::string describe(const Customer& c) {
  int64_t magnitude = c.balance_cents < 0 ? -c.balance_cents : c.balance_cents;
  char amount[32];
  std::snprintf(amount, sizeof amount, "%s%lld.%02lld", c.balance_cents < 0 ? "-" : "",
                static_cast<long long>(magnitude / 100), static_cast<long long>(magnitude % 100));
  char line[128];
  std::snprintf(line, sizeof line, "%-6s | %-30s | %11s | %04d-%02d-%02d", c.code.c_str(),
                c.name.c_str(), amount, c.since / 10000, c.since / 100 % 100, c.since % 100);
  return line;
}

}  // namespace demo

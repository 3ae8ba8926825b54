// The operation code of a file call: two bytes, of which only the second is ever examined
// (the first is x"FA" for file operations, x"00" for the file-information request). One
// table maps every second byte to its class; the READ classes also say whether the read
// takes the record's lock.
#pragma once
#include <array>
#include <cstdint>

namespace tabrelay {

enum class OperationClass : uint8_t {
  Other,           // not handled: an own call answers "00" with "Não implementado."
  Open,            // x"00"-x"05", x"08"
  Close,           // x"80"-x"86"
  ReadNext,        // x"F5", x"8D", x"D8", x"D9"
  ReadPrevious,    // x"F9", x"8C", x"DE", x"DF", x"F1"
  ReadRandom,      // x"F6", x"8E", x"DA", x"DB", x"C9", x"8F", x"D6", x"D7"
  Start,           // x"E8", x"E9", x"EA", x"EB", x"FE", x"FF"
  Write,           // x"F3", x"E1"-x"E6"
  Rewrite,         // x"F4"
  Delete,          // x"F7"
  Unlock,          // x"0E", x"0F"
  CommitRollback,  // x"DC", x"DD": always passed on
};

struct OperationInfo {
  OperationClass kind = OperationClass::Other;
  bool takes_lock = false;  // READ x"D8", x"DE", x"DA", x"D6"
};

namespace detail {
constexpr std::array<OperationInfo, 256> build_operation_table() {
  std::array<OperationInfo, 256> t{};
  auto set = [&t](std::initializer_list<uint8_t> codes, OperationClass k) {
    for (uint8_t c : codes) t[c].kind = k;
  };
  set({0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x08}, OperationClass::Open);
  set({0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86}, OperationClass::Close);
  set({0xF5, 0x8D, 0xD8, 0xD9}, OperationClass::ReadNext);
  set({0xF9, 0x8C, 0xDE, 0xDF, 0xF1}, OperationClass::ReadPrevious);
  set({0xF6, 0x8E, 0xDA, 0xDB, 0xC9, 0x8F, 0xD6, 0xD7}, OperationClass::ReadRandom);
  set({0xE8, 0xE9, 0xEA, 0xEB, 0xFE, 0xFF}, OperationClass::Start);
  set({0xF3, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6}, OperationClass::Write);
  set({0xF4}, OperationClass::Rewrite);
  set({0xF7}, OperationClass::Delete);
  set({0x0E, 0x0F}, OperationClass::Unlock);
  set({0xDC, 0xDD}, OperationClass::CommitRollback);
  for (uint8_t c : {0xD8, 0xDE, 0xDA, 0xD6}) t[c].takes_lock = true;
  return t;
}
inline constexpr std::array<OperationInfo, 256> kOperationTable = build_operation_table();
}  // namespace detail

// The class of a second byte.
constexpr OperationInfo classify_operation(uint8_t second_byte) {
  return detail::kOperationTable[second_byte];
}
constexpr bool is_read(OperationClass k) {
  return k == OperationClass::ReadNext || k == OperationClass::ReadPrevious ||
         k == OperationClass::ReadRandom;
}

// The second byte of a caller's operation code (READ may rewrite it in place).
inline uint8_t& operation_byte(void* operation) { return static_cast<uint8_t*>(operation)[1]; }

static_assert(classify_operation(0x83).kind == OperationClass::Close);
static_assert(classify_operation(0xF1).kind == OperationClass::ReadPrevious);
static_assert(classify_operation(0x06).kind == OperationClass::Other);

}  // namespace tabrelay

// A file as a caller of TABRELAY holds it: the operation code, the FCD, the assigned name
// and the record area, with calls to the handler entry by name. For file_handler tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fcd.h"
#include "rts.h"

struct TabrelayFile {
  unsigned char operation[3] = {0xFA, 0x00, 0x00};
  unsigned char fcd_bytes[100];
  std::string name;
  std::vector<unsigned char> record;

  // An FCD as the file class leaves it before OPEN: all NUL, organization x"FF", closed,
  // the name's address and length, the record area, and the maximum record length.
  explicit TabrelayFile(std::string assigned_name = {}, size_t record_length = 0)
      : name(std::move(assigned_name)), record(record_length ? record_length : 1, ' ') {
    std::memset(fcd_bytes, 0, sizeof fcd_bytes);
    fcd_bytes[5] = 0xFF;
    fcd().set_open_mode(tabrelay::kOpenModeClosed);
    if (!name.empty()) fcd().set_name_address(name.data());
    fcd().set_name_length(static_cast<uint16_t>(name.size()));
    fcd().set_record_address(record.data());
    fcd().set_max_record_length(static_cast<uint16_t>(record_length));
  }
  TabrelayFile(const TabrelayFile&) = delete;
  TabrelayFile& operator=(const TabrelayFile&) = delete;
  // A file that TABRELAY opened and that is still open on that block is closed, so that a
  // test leaves no file (and no connection) behind, whatever it asserted.
  ~TabrelayFile() {
    if (opened_block_ != nullptr && fcd().file_handle() == opened_block_) close();
  }

  tabrelay::Fcd& fcd() { return *tabrelay::Fcd::at(fcd_bytes); }

  // Sets the second byte of the operation code and calls TABRELAY.
  int32_t call(uint8_t second_byte) {
    operation[1] = second_byte;
    void* before = fcd().file_handle();
    const int32_t result = rts::call("TABRELAY", operation, fcd_bytes);
    void* after = fcd().file_handle();
    if (after != before) opened_block_ = after;  // TABRELAY's own block, or none
    return result;
  }
  int32_t open(uint8_t mode = 0x02) { return call(mode); }
  int32_t close() { return call(0x80); }

  // The FCD's file status as two bytes.
  std::string status() const { return std::string(reinterpret_cast<const char*>(fcd_bytes), 2); }
  std::string record_text() const { return std::string(record.begin(), record.end()); }

 private:
  void* opened_block_ = nullptr;  // the block TABRELAY put into the FCD's handle
};

// TABRELAY's message area without its trailing spaces (through RetornaErro).
inline std::string tabrelay_message() {
  char area[1024];
  rts::call("RetornaErro", area);
  size_t n = sizeof area;
  while (n > 0 && area[n - 1] == ' ') --n;
  return std::string(area, n);
}

// TABRELAY's command text up to its first NUL (through RetornaCmd).
inline std::string tabrelay_command() {
  static std::vector<char> area(64000);
  rts::call("RetornaCmd", area.data());
  return std::string(area.data(), strnlen(area.data(), area.size()));
}

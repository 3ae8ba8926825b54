// A FOLIOBOX object for the tests: made with the class's NEW, finalized at the end of the
// test, with shorthands for invoking its methods by name.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "bytes.h"
#include "rts_oo.h"
#include "text.h"

struct FolioObject {
  uint32_t ref = rts::oo::create("FOLIOBOX");

  FolioObject() = default;
  FolioObject(const FolioObject&) = delete;
  ~FolioObject() {
    if (ref) rts::oo::send(rts_oo_class("FOLIOBOX"), "finalize", &ref);
  }

  std::array<unsigned char, 100> fcd() const {
    std::array<unsigned char, 100> area{};
    rts::oo::send(ref, "GetFCD", area.data());
    return area;
  }
  void set_fcd(const std::array<unsigned char, 100>& area) const {
    rts::oo::send(ref, "SetFCD", area.data());
  }
  // The object's key definition block (its address is in the FCD once GETFILEINFO ran).
  unsigned char* key_block() const { return bytes::get_pointer<unsigned char>(fcd().data() + 64); }

  // ABRE, GETFILEINFO or OPENFILE with an open parameter record built from its parts.
  std::string open(const char* method, const std::string& name, char access = '4',
                   const char* lock = "000", uint8_t open_byte = 0x02,
                   const char* flags = "000") const {
    char parameters[12];
    std::memset(parameters, '0', sizeof parameters);
    parameters[1] = access;
    std::memcpy(parameters + 2, lock, 3);
    std::memcpy(parameters + 5, flags, 3);
    parameters[11] = static_cast<char>(open_byte);
    char file_name[60];
    text::put_padded(file_name, sizeof file_name, name);
    char status[2] = {'?', '?'};
    rts::oo::send(ref, method, parameters, file_name, status);
    return std::string(status, 2);
  }

  // A file-operation method; `key` < 0 for the methods without a key number.
  std::string run(const char* method, void* record, int key = -1) const {
    char status[2] = {'?', '?'};
    if (key < 0) {
      rts::oo::send(ref, method, record, status);
    } else {
      unsigned char number[2];
      bytes::put_be16(number, static_cast<uint16_t>(key));
      rts::oo::send(ref, method, record, number, status);
    }
    return std::string(status, 2);
  }
};

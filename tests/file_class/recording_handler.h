// Stand-ins defined in the test program for the entries FOLIOBOX calls by name: TABRELAY,
// RetornaErro, RetornaCmd and NAMEWARP. The call by name searches the program first, so
// FOLIOBOX reaches these. They record each call and answer as the test scripts them; with
// forwarding on, TABRELAY, RetornaErro and RetornaCmd also pass each call on to the real
// libtabrelay.so (for the tests against the server).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace recorder {

struct HandlerCall {
  std::array<unsigned char, 2> code;   // the operation code as it arrived
  std::array<unsigned char, 100> fcd;  // the FCD's bytes as they arrived
  const void* operation;               // the caller's references
  const void* fcd_address;
};

struct NamewarpCall {
  uint32_t length_in;
  std::string buffer;  // all 256 bytes
  unsigned char flag;
};

// Forgets the calls and the scripted answers; forwarding off.
void reset();
const std::vector<HandlerCall>& handler_calls();
const std::vector<NamewarpCall>& namewarp_calls();

// The FCD status TABRELAY leaves for requests with this second byte (default "00"), and
// the result it returns (default 0).
void answer_status(uint8_t second_byte, const char status[2]);
void answer_result(int32_t result);

// NAMEWARP answers this length instead of the name's length (until reset).
void namewarp_length(uint32_t length);

// RetornaErro and RetornaCmd fill their area with this text (padded with spaces, or with NULs
// for the command) and return `result`.
void service_answer(const std::string& text, int32_t result);

// Passes every call of TABRELAY, RetornaErro and RetornaCmd on to libtabrelay.so, whose
// result and FCD changes then stand. False when the library cannot be loaded.
bool forward_to_real_handler();

}  // namespace recorder

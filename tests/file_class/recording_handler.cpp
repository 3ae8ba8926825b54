/*
 * Stands in for TABRELAY and its message and command entries. Each handler call is recorded with
 * its two code bytes, a 100-byte copy of the FCD and both addresses. The call is then answered
 * with a status scripted per second code byte and a scripted result. Once forward_to_real_handler
 * succeeds, every entry still records but hands the call to the real library's entry instead.
 * NAMEWARP records its arguments and answers a scripted or trimmed length. All of this lives in
 * one static State that reset() replaces wholesale.
 */
#include "recording_handler.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <map>

#include "bytes.h"
#include "cbl_export.h"
#include "rts.h"
#include "text.h"

namespace recorder {
namespace {

using Entry = int32_t (*)(void*, void*);

// namewarp_length stays -1 when no length is scripted, and NAMEWARP then answers the trimmed
// length of the name.
struct State {
  std::vector<HandlerCall> calls;
  std::vector<NamewarpCall> namewarp;
  std::map<uint8_t, std::array<char, 2>> statuses;
  int32_t result = 0;
  int64_t namewarp_length = -1;
  std::string service_text;
  int32_t service_result = 0;
  bool forward = false;
};
State& state() {
  static State s;
  return s;
}

// The real entries, from the library the call by name loads for "libtabrelay" (so that its
// own calls by name find its other entries).
struct RealHandler {
  Entry handler = nullptr, message = nullptr, command = nullptr;
};
// Resolved once per process. If rts_locate cannot resolve "libtabrelay", or the library is not
// already loaded (RTLD_NOLOAD), every entry stays null and forwarding is refused. Each service
// entry tries the upper-case symbol first, then the mixed-case one.
const RealHandler& real() {
  static RealHandler r = [] {
    RealHandler out;
    if (rts_locate("libtabrelay", 11) == rts_unresolved()) return out;
    const char* dir = std::getenv("RTS_LIBRARY_PATH");
    std::string path = std::string(dir ? dir : ".") + "/libtabrelay.so";
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!lib) return out;
    out.handler = reinterpret_cast<Entry>(dlsym(lib, "TABRELAY"));
    out.message = reinterpret_cast<Entry>(dlsym(lib, "RETORNAERRO"));
    if (!out.message) out.message = reinterpret_cast<Entry>(dlsym(lib, "RetornaErro"));
    out.command = reinterpret_cast<Entry>(dlsym(lib, "RETORNACMD"));
    if (!out.command) out.command = reinterpret_cast<Entry>(dlsym(lib, "RetornaCmd"));
    return out;
  }();
  return r;
}

// With forwarding on, the area goes to the real entry with a null second argument. Otherwise a
// null area is left untouched, and only the scripted result comes back.
int32_t service(Entry RealHandler::*real_entry, char* area, size_t size, char pad) {
  if (state().forward) return (real().*real_entry)(area, nullptr);
  if (area) text::put_padded(area, size, state().service_text, pad);
  return state().service_result;
}

}  // namespace

void reset() { state() = State{}; }
const std::vector<HandlerCall>& handler_calls() { return state().calls; }
const std::vector<NamewarpCall>& namewarp_calls() { return state().namewarp; }
void answer_status(uint8_t second_byte, const char status[2]) {
  state().statuses[second_byte] = {status[0], status[1]};
}
void answer_result(int32_t result) { state().result = result; }
void namewarp_length(uint32_t length) { state().namewarp_length = length; }
void service_answer(const std::string& text, int32_t result) {
  state().service_text = text;
  state().service_result = result;
}
// Forwarding turns on only when all three real entries were found.
bool forward_to_real_handler() {
  state().forward = real().handler && real().message && real().command;
  return state().forward;
}

}  // namespace recorder

using namespace recorder;

// The call is recorded before any forwarding, so calls that reach the real handler show up in
// handler_calls too. The FCD must span at least 100 bytes.
CBL_ENTRY int32_t TABRELAY(void* operation, void* fcd) {
  HandlerCall call{};
  std::memcpy(call.code.data(), operation, 2);
  std::memcpy(call.fcd.data(), fcd, 100);
  call.operation = operation;
  call.fcd_address = fcd;
  state().calls.push_back(call);
  if (state().forward) return real().handler(operation, fcd);
  // The first two FCD bytes get the status scripted for the operation's second byte, or "00" when
  // none was scripted.
  auto scripted = state().statuses.find(static_cast<unsigned char*>(operation)[1]);
  std::memcpy(fcd, scripted != state().statuses.end() ? scripted->second.data() : "00", 2);
  return state().result;
}

CBL_ENTRY int32_t RetornaErro(char* area) { return service(&RealHandler::message, area, 1024, ' '); }
CBL_ENTRY int32_t RetornaCmd(char* area) { return service(&RealHandler::command, area, 64000, '\0'); }

// Always copies 256 bytes of the name, whatever the length says, and writes the answer back into
// length as a big-endian 32-bit value.
CBL_ENTRY int32_t NAMEWARP(unsigned char* length, char* name, unsigned char* flag) {
  uint32_t size = bytes::get_be32(length);
  state().namewarp.push_back({size, std::string(name, 256), *flag});
  uint32_t answer = state().namewarp_length >= 0
                        ? static_cast<uint32_t>(state().namewarp_length)
                        : static_cast<uint32_t>(text::trimmed_length(name, size));
  bytes::put_be32(length, answer);
  return 0;
}

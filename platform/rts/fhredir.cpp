// FHREDIR stand-in: the run-time system's own file handler, which receives every file call
// that is not for a MySQL table. It keeps no files; it answers as for a file that does not
// exist. While a test asks for it (rts_test_fhredir_reset), it records each call; otherwise
// it keeps nothing.
#include <cstring>
#include <vector>

#include "rts.h"
#include "rts_testing.h"

namespace {
bool recording = false;
std::vector<FhredirCall> calls;

bool is_open_code(unsigned char code) { return code <= 0x05 || code == 0x08; }
}  // namespace

int32_t FHREDIR(void* operation, void* fcd) {
  const auto* op = static_cast<const unsigned char*>(operation);
  if (recording) calls.push_back(FhredirCall{operation, fcd, {op[0], op[1]}});
  const char* status = "47";
  switch (op[1]) {
    case 0x06:  // file-information request
    case 0xDC:  // COMMIT
    case 0xDD:  // ROLLBACK
      status = "00";
      break;
    default:
      if (is_open_code(op[1])) status = "35";
  }
  std::memcpy(fcd, status, 2);
  return 0;
}

std::vector<FhredirCall> rts_test_fhredir_calls() { return calls; }
void rts_test_fhredir_reset() {
  calls.clear();
  recording = true;
}
void rts_test_fhredir_stop() {
  recording = false;
  std::vector<FhredirCall>().swap(calls);
}

// An application of its own for the FOLIOBOX tests that need a fresh process: when it starts
// nothing of TABRELAY is loaded, and it reaches FOLIOBOX and TABRELAY only as an application
// does, by name (libfoliobox.so and libtabrelay.so from RTS_LIBRARY_PATH). It exports its own
// NAMEWARP, which turns the file name "CLIENTES-LONGO" into a MySQL file name of 70
// characters and leaves every other name as it is.
//
//   foliobox_application first TABLE
//       RetErro and RetCmd are its first calls; then it opens TABLE of the test server
//       (codigo X(6), nome X(20)), writes customer 000007 and closes the file
//   foliobox_application after-long-name TABLE
//       ABRE of "CLIENTES-LONGO" (refused) comes first, then the same
//   foliobox_application lock-and-start TABLE stop|wait COMMAND
//       opens TABLE, reads customer 000001 with ReadRandomLock, starts COMMAND with KITBAG's
//       Executar and ends without closing the file: by STOP RUN ("stop"), or by waiting for
//       its standard input to end or to be killed ("wait")
//
// Each step prints one line; the exit code is 0 when every step ran.
#include <cstdio>
#include <cstring>
#include <string>

#include "bytes.h"
#include "cbl_export.h"
#include "rts_oo.h"
#include "test_db.h"
#include "text.h"

namespace {

constexpr size_t kRecordLength = 26;
const std::string kLongFileName = "CLIENTES-LONGO";

std::string open(uint32_t object, const std::string& name) {
  char parameters[12];
  std::memset(parameters, '0', sizeof parameters);
  parameters[1] = '4';
  parameters[11] = 0x02;  // OPEN I-O
  char file_name[60];
  text::put_padded(file_name, sizeof file_name, name);
  char status[2] = {'?', '?'};
  rts::oo::send(object, "ABRE", parameters, file_name, status);
  return std::string(status, 2);
}

void show_message(uint32_t object) {
  std::string text(1024, 'x');
  int32_t rc = rts::oo::send(object, "RetErro", text.data());
  if (text == std::string(1024, ' '))
    std::printf("RetErro rc=%d: 1024 spaces\n", rc);
  else
    std::printf("RetErro rc=%d: %s\n", rc, text.substr(0, text.find_last_not_of(' ') + 1).c_str());
}

void show_command(uint32_t object) {
  std::string text(64000, 'x');
  int32_t rc = rts::oo::send(object, "RetCmd", text.data());
  if (text == std::string(64000, '\0'))
    std::printf("RetCmd rc=%d: 64000 NULs\n", rc);
  else
    std::printf("RetCmd rc=%d: %.6s\n", rc, text.c_str());
}

// Supplies the record length through GetFCD and SetFCD and opens `table` of the test server.
void open_table(uint32_t object, const std::string& table) {
  unsigned char fcd[100];
  rts::oo::send(object, "GetFCD", fcd);
  bytes::put_be16(fcd + 38, kRecordLength);
  rts::oo::send(object, "SetFCD", fcd);
  std::printf("ABRE table %s\n", open(object, test_db_file_name(table)).c_str());
}

// Locks customer 000001, starts `command` and ends with the file open and the record locked.
int lock_and_start(uint32_t object, const std::string& table, const std::string& ending,
                   const std::string& command) {
  open_table(object, table);
  std::string record = "000001";
  record.resize(kRecordLength, ' ');
  unsigned char key[2] = {0, 0};
  char status[2] = {'?', '?'};
  rts::oo::send(object, "ReadRandomLock", record.data(), key, status);
  std::printf("ReadRandomLock %.2s\n", status);
  char command_line[200];
  text::put_padded(command_line, sizeof command_line, command);
  rts::call("KITBAG");
  rts::call("Executar", command_line);
  std::printf("Executar\n");
  if (ending == "stop") rts_stop_run(0);
  std::printf("waiting\n");
  char rest[64];
  while (std::fread(rest, 1, sizeof rest, stdin) > 0) {
  }
  return 0;
}

}  // namespace

CBL_ENTRY int32_t NAMEWARP(unsigned char* length, char* name, unsigned char*) {
  uint32_t size = bytes::get_be32(length);
  if (std::string(name, text::trimmed_length(name, size)) == kLongFileName) {
    std::string long_name = test_db_file_name(std::string(70, 't')).substr(0, 70);
    text::put_padded(name, size, long_name);
    bytes::put_be32(length, static_cast<uint32_t>(long_name.size()));
  } else {
    bytes::put_be32(length, static_cast<uint32_t>(text::trimmed_length(name, size)));
  }
  return 0;
}

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (argc != (mode == "lock-and-start" ? 5 : 3)) {
    std::fprintf(stderr,
                 "usage: %s first|after-long-name TABLE\n"
                 "       %s lock-and-start TABLE stop|wait COMMAND\n",
                 argv[0], argv[0]);
    return 2;
  }
  const std::string table = argv[2];
  uint32_t object = rts::oo::create("FOLIOBOX");
  if (object == 0) {
    std::printf("FOLIOBOX cannot be loaded\n");
    return 1;
  }
  if (mode == "lock-and-start") return lock_and_start(object, table, argv[3], argv[4]);
  if (mode == "after-long-name") std::printf("ABRE long name %s\n", open(object, kLongFileName).c_str());
  show_message(object);
  show_command(object);

  open_table(object, table);
  std::string record = "000007FRESH";
  record.resize(kRecordLength, ' ');
  char status[2];
  rts::oo::send(object, "WriteRecord", record.data(), status);
  std::printf("WriteRecord %.2s\n", status);
  show_command(object);
  rts::oo::send(object, "CloseFile", record.data(), status);
  std::printf("CloseFile %.2s\n", status);
  rts::oo::send(rts_oo_class("FOLIOBOX"), "finalize", &object);
  return 0;
}

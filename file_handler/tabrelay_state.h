// The handler's process-wide state, in one place: the status word and message area of every
// own call, the command text, the extra WHERE and ORDER BY texts, the equal-column mask, the
// MySQL connection and its bound client functions, the name fields of the last split, the
// call context of the current handler call, the registry match and the open file count.
// Calls come one at a time (no threads), so nothing here is locked.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "file_status.h"
#include "key_map.h"
#include "mysql_client.h"
#include "mysql_file_name.h"
#include "mysql_types.h"
#include "per_table_block.h"
#include "table_descriptor.h"

namespace tabrelay {

constexpr size_t kMessageWidth = 1024;
constexpr size_t kCommandWidth = 64000;
constexpr size_t kExtraWhereWidth = 2048;
constexpr size_t kExtraOrderWidth = 1024;

// What the handler entry loads for every own call but OPEN (the record area also for OPEN).
struct CallContext {
  unsigned char* record = nullptr;      // FCD offset 56
  PerTableBlock* block = nullptr;       // the FCD's file handle
  TableDescriptor* descriptor = nullptr;
  KeyMap* key_map = nullptr;
  // A working copy of the block's result set; statements of the operation store into it.
  // The entry writes it back into the block only after START.
  MYSQL_RES* result_set = nullptr;
};

// The life of the process's one connection object: the one place that says whether a
// connection is open.
enum class ConnectionState : uint8_t {
  None,     // no object: at the start, and after mysql_close
  Refused,  // mysql_init done but not connected: the client holds memory for the object
            // until mysql_close
  Open,     // connected
};

struct TabrelayState {
  TabrelayState();

  FileStatus status = status::kOk;       // status word, copied into the FCD at return
  char message[kMessageWidth];           // message area; initially spaces
  char command[kCommandWidth];           // last statement built, NUL-terminated; initially NULs
  char extra_where[kExtraWhereWidth];    // set while its first byte is not NUL
  char extra_order[kExtraOrderWidth];    // set while its first two bytes are not both spaces
  uint8_t equal_mask = 0;                // IgualaCmp's byte, dropped when the entry returns
  int32_t error_number = 0;              // last mysql_errno taken by the error check

  // "1" once an OPEN passed the binding step with the connection open, until the last CLOSE;
  // while it is a space, the next OPEN binds and connects (again).
  char binding_passed = ' ';
  ConnectionState connection_state = ConnectionState::None;
  MYSQL connection;                      // the process's one connection object
  MysqlClient mysql;                     // the client functions, bound by name
  void* located_library = nullptr;       // rts_locate("libmysql"), null until first bound
  void* located_nothing = nullptr;       // rts_locate("XYZZY")
  MysqlFileName name{};                  // the fields of the last name split
  char database_item[32];                // the connection's database name, NUL-terminated
  ServerFields connected_server;         // host, port, user and database of the last connect

  CallContext context;
  TableDescriptor* registry_match = nullptr;  // what this call's registry search found
  int32_t open_file_count = 0;                // FCDs open on MySQL tables
};

TabrelayState& state();

// Status word.
inline void set_status(FileStatus s) { state().status = s; }
inline bool status_ok() { return state().status == status::kOk; }

// Message area: the text then spaces to 1024 (cut at 1024).
void set_message(std::string_view text);
// The text, one NUL, then spaces to 1024 (the registry's open failures).
void set_message_nul_terminated(std::string_view text);
// All 1024 bytes one value: spaces (blank) or NULs (after a successful connection).
void fill_message(char byte);
// Status word and message together, the usual way a failure is reported.
inline void fail(FileStatus s, std::string_view message) {
  set_status(s);
  set_message(message);
}

// Command text: all 64000 bytes to NUL, ready for a statement built from its first byte.
void clear_command();

// Extra texts: MysqlQuery's clearing (first WHERE byte NUL, ORDER BY all spaces) and the
// entry's on a passed-on call (all WHERE bytes NUL, ORDER BY all spaces).
void clear_extra_texts();
void clear_extra_texts_fully();
inline bool extra_where_set() { return state().extra_where[0] != '\0'; }
inline bool extra_order_set() {
  return !(state().extra_order[0] == ' ' && state().extra_order[1] == ' ');
}

// Messages of the handler's own (cp1252 bytes).
namespace message {
inline constexpr std::string_view kNotImplemented = "N\xE3o implementado.";
inline constexpr std::string_view kNotOpen = "Arquivo n\xE3o aberto";
inline constexpr std::string_view kAlreadyOpen = "Arquivo j\xE1 aberto";
inline constexpr std::string_view kLibraryMissing = "Erro carregando (LIBMYSQL)";
inline constexpr std::string_view kDeviceNotAvailable = "Device not available";
inline constexpr std::string_view kConnectionLost = "Perdeu a conex\xE3o com o servidor";
inline constexpr std::string_view kOutOfMemory = "Out of memory";
inline constexpr std::string_view kOutOfMemory2 = "Out of memory 2";
inline constexpr std::string_view kAllocationError = "Memory allocation error.";
inline constexpr std::string_view kNoDefinition =
    "N\xE3o encontrou difini\xE7\xE3o da tabela e seu campos.";
// The table's structure cannot be used: SHOW INDEX failed, or a column was refused at OPEN.
inline constexpr std::string_view kCannotDefineStructure =
    "N\xE3o consegue definir estrutura da Tabela";
inline constexpr std::string_view kRegistryMissing = "Erro gerenciamento tabelas abertas";
inline constexpr std::string_view kRecordNotFound = "Registro n\xE3o encontrado";
inline constexpr std::string_view kRecordLocked = "Registro bloqueado";
inline constexpr std::string_view kMaskError = "Erro na montagem da estrutura da mascara (FD)";
// 9/201 when the server session was lost while this FCD held a record lock: the new session
// that TABRELAY makes holds none of the named locks.
inline constexpr std::string_view kLockLost =
    "Perdeu a conex\xE3o com o servidor; bloqueio do registro perdido";
// "95" followed by the table's name in parentheses: the table's columns are no longer those
// that OPEN read.
inline constexpr std::string_view kDefinitionChanged =
    "Estrutura da Tabela mudou desde a abertura, feche e abra o arquivo";
// "95" followed by the table's name in parentheses: its first index is not unique, so no
// REWRITE or DELETE can name exactly one row.
inline constexpr std::string_view kNoUniqueKey = "Tabela sem chave \xFAnica para identificar o registro";
inline constexpr std::string_view kNoRecordArea = "\xC1rea do registro n\xE3o informada";
// 9/200 when MysqlQuery is given a negative statement length: the client library would take
// it as a length of about 4 GB (or, for -1, as "up to the NUL") and read past the statement.
inline constexpr std::string_view kNegativeLength = "Comando SQL com tamanho negativo, n\xE3o enviado";
}  // namespace message

}  // namespace tabrelay

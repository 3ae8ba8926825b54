// The MySQL file name "@host@port@user@password@database@table" and its split into the
// name fields. One set of fields serves the process; every split clears and refills it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tabrelay {

class Fcd;

struct MysqlFileName {
  static constexpr size_t kTableTextWidth = 60;
  char host[128];
  char port_text[6];
  char user[30];
  char password[12];   // never written to a statement, message, log line or command text
  char database[60];
  char table_field[64];
  uint32_t port = 0;   // the port text's value, its last five digits
  char table_text[kTableTextWidth + 1];  // table_field's first 60, trailing blanks as NULs
};

// Splits the assigned name of `fcd` (address at offset 60, length at 11-12) into `name`.
// The first character is skipped unexamined; fields run to the next "@" or to the end of
// the name; a longer field is cut to its width; after the sixth field the rest is ignored.
// The password field is filled only when `keep_password` (the connection needs it);
// otherwise it stays blank, so the password is held no longer than needed.
void split_mysql_file_name(const Fcd& fcd, MysqlFileName& name, bool keep_password = false);

// Overwrites the password field with spaces (once the connection no longer needs it).
void forget_password(MysqlFileName& name);

// Whether each field of the FCD's name fits what is kept of it: 30 characters of the host,
// the user and the database, 12 of the password, 6 of the port text and a port value below
// 100000, 60 of the table name; a field's trailing blanks (spaces, NULs) do not count. A
// longer field would be cut into another name (another table, database or server). The
// first field found too long decides. Nothing of the name is stored.
enum class NameFit { Fits, TableTooLong, ConnectionFieldTooLong };
NameFit check_mysql_file_name(const Fcd& fcd);

// The server, account and database a split name connects to: host, user and database as
// the connection items carry them (the first 30 characters, trailing blanks removed,
// NUL-padded) and the port number. The password is not part of it.
struct ServerFields {
  static constexpr size_t kItemWidth = 30;
  char host[kItemWidth] = {};
  char user[kItemWidth] = {};
  char database[kItemWidth] = {};
  uint32_t port = 0;
  bool operator==(const ServerFields&) const = default;
};
ServerFields server_fields(const MysqlFileName& name);

}  // namespace tabrelay

#include "mysql_file_name.h"

#include <cstring>
#include <string_view>

#include "fcd.h"
#include "rts.h"
#include "text.h"

namespace tabrelay {

void forget_password(MysqlFileName& name) {
  std::memset(name.password, ' ', sizeof name.password);
}

void split_mysql_file_name(const Fcd& fcd, MysqlFileName& name, bool keep_password) {
  std::memset(name.host, ' ', sizeof name.host);
  std::memset(name.port_text, ' ', sizeof name.port_text);
  std::memset(name.user, ' ', sizeof name.user);
  std::memset(name.password, ' ', sizeof name.password);
  std::memset(name.database, ' ', sizeof name.database);
  std::memset(name.table_field, ' ', sizeof name.table_field);
  name.port = 0;

  struct Field { char* bytes; size_t width; };
  const Field fields[6] = {
      {name.host, sizeof name.host},         {name.port_text, sizeof name.port_text},
      {name.user, sizeof name.user},         {name.password, sizeof name.password},
      {name.database, sizeof name.database}, {name.table_field, sizeof name.table_field},
  };

  const char* assigned = fcd.name_address();
  const size_t length = fcd.name_length();
  if (assigned != nullptr && length > 1) {
    std::string_view rest(assigned + 1, length - 1);
    for (int i = 0; i < 6 && !rest.empty(); ++i) {
      const size_t at = rest.find('@');
      std::string_view field = rest.substr(0, at);
      rest = at == std::string_view::npos ? std::string_view{} : rest.substr(at + 1);
      if (i == 3 && !keep_password) continue;
      text::put_padded(fields[i].bytes, fields[i].width, field);
    }
  }

  std::memcpy(name.table_text, name.table_field, MysqlFileName::kTableTextWidth);
  name.table_text[MysqlFileName::kTableTextWidth] = '\0';
  int32_t text_length = MysqlFileName::kTableTextWidth;
  rts::call("LOWVFIM", &text_length, name.table_text);

  const RtsDecimal port = rts_numval(name.port_text, sizeof name.port_text);
  name.port = static_cast<uint32_t>(port.integer % 100000);
}

}  // namespace tabrelay

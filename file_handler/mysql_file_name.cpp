#include "mysql_file_name.h"

#include <cstring>
#include <string_view>

#include "fcd.h"
#include "rts.h"
#include "text.h"

namespace tabrelay {

namespace {

constexpr int kFieldCount = 6;
constexpr int kPasswordField = 3;

// Calls `take(i, field)` for each field of the FCD's assigned name, in order (0 host, 1 port
// text, 2 user, 3 password, 4 database, 5 table): the first character is skipped unexamined,
// a field runs to the next "@" or to the end of the name, and after the sixth field the rest
// is ignored.
template <typename Take>
void for_each_field(const Fcd& fcd, Take take) {
  const char* assigned = fcd.name_address();
  const size_t length = fcd.name_length();
  if (assigned == nullptr || length <= 1) return;
  std::string_view rest(assigned + 1, length - 1);
  for (int i = 0; i < kFieldCount && !rest.empty(); ++i) {
    const size_t at = rest.find('@');
    take(i, rest.substr(0, at));
    rest = at == std::string_view::npos ? std::string_view{} : rest.substr(at + 1);
  }
}

// A field's first `width` characters without trailing blanks (spaces and NULs, as LOWVFIM
// takes them), NUL-padded to the width.
void put_item(char* item, size_t width, const char* field, size_t field_width) {
  const size_t n = text::trimmed_length(field, width < field_width ? width : field_width, true);
  text::put_padded(item, width, std::string_view(field, n), '\0');
}

}  // namespace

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
  const Field fields[kFieldCount] = {
      {name.host, sizeof name.host},         {name.port_text, sizeof name.port_text},
      {name.user, sizeof name.user},         {name.password, sizeof name.password},
      {name.database, sizeof name.database}, {name.table_field, sizeof name.table_field},
  };
  for_each_field(fcd, [&](int i, std::string_view field) {
    if (i == kPasswordField && !keep_password) return;
    text::put_padded(fields[i].bytes, fields[i].width, field);
  });

  std::memcpy(name.table_text, name.table_field, MysqlFileName::kTableTextWidth);
  name.table_text[MysqlFileName::kTableTextWidth] = '\0';
  int32_t text_length = MysqlFileName::kTableTextWidth;
  rts::call("LOWVFIM", &text_length, name.table_text);

  const RtsDecimal port = rts_numval(name.port_text, sizeof name.port_text);
  name.port = static_cast<uint32_t>(port.integer % 100000);
}

NameFit check_mysql_file_name(const Fcd& fcd) {
  // What the connection and the table text keep of each field, in the name's order.
  constexpr size_t kept[kFieldCount] = {
      ServerFields::kItemWidth, sizeof MysqlFileName::port_text, ServerFields::kItemWidth,
      sizeof MysqlFileName::password, ServerFields::kItemWidth, MysqlFileName::kTableTextWidth};
  NameFit fit = NameFit::Fits;
  for_each_field(fcd, [&](int i, std::string_view field) {
    const size_t length = text::trimmed_length(field.data(), field.size(), true);
    bool too_long = length > kept[i];
    // The port number keeps five digits: a larger value would name another port.
    if (i == 1 && !too_long) too_long = rts_numval(field.data(), length).integer >= 100000;
    if (too_long && fit == NameFit::Fits)
      fit = i == kFieldCount - 1 ? NameFit::TableTooLong : NameFit::ConnectionFieldTooLong;
  });
  return fit;
}

ServerFields server_fields(const MysqlFileName& name) {
  ServerFields s;
  put_item(s.host, sizeof s.host, name.host, sizeof name.host);
  put_item(s.user, sizeof s.user, name.user, sizeof name.user);
  put_item(s.database, sizeof s.database, name.database, sizeof name.database);
  s.port = name.port;
  return s;
}

}  // namespace tabrelay

// Exports an entry under a second name (the mixed-case name the system's callers write)
// that is the very same function as the upper-case entry:
//   TABRELAY_ENTRY_ALIAS(MysqlQuery, MYSQLQUERY, (char*, MYSQL_RES**, const int32_t*))
#pragma once

#define TABRELAY_ENTRY_ALIAS(alias_name, entry_name, parameters)                 \
  extern "C" __attribute__((visibility("default"), alias(#entry_name))) int32_t \
  alias_name parameters;

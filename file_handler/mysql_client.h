// The MySQL C client functions this handler uses, bound by name from the client library that
// the run-time locates as "libmysql". Nothing links the library: every call goes through
// these pointers, which are null until bind_mysql_client succeeds.
#pragma once
#include "mysql_types.h"

namespace tabrelay {

struct MysqlClient {
  decltype(&::mysql_init) init = nullptr;
  decltype(&::mysql_options) options = nullptr;
  decltype(&::mysql_real_connect) real_connect = nullptr;
  decltype(&::mysql_ping) ping = nullptr;
  decltype(&::mysql_query) query = nullptr;
  decltype(&::mysql_real_query) real_query = nullptr;
  decltype(&::mysql_store_result) store_result = nullptr;
  decltype(&::mysql_num_rows) num_rows = nullptr;
  decltype(&::mysql_fetch_row) fetch_row = nullptr;
  decltype(&::mysql_fetch_lengths) fetch_lengths = nullptr;
  decltype(&::mysql_free_result) free_result = nullptr;
  decltype(&::mysql_list_fields) list_fields = nullptr;
  decltype(&::mysql_num_fields) num_fields = nullptr;
  decltype(&::mysql_fetch_field) fetch_field = nullptr;
  decltype(&::mysql_fetch_fields) fetch_fields = nullptr;
  decltype(&::mysql_affected_rows) affected_rows = nullptr;
  decltype(&::mysql_real_escape_string) real_escape_string = nullptr;
  decltype(&::mysql_errno) errno_of = nullptr;
  decltype(&::mysql_error) error_of = nullptr;
  decltype(&::mysql_close) close = nullptr;
  decltype(&::mysql_thread_id) thread_id = nullptr;
  decltype(&::mysql_get_socket) get_socket = nullptr;
};

// Finds every function above by name among the entries the run-time has loaded (the
// client library must have been located first). True when all were found; otherwise the
// binding is left all null.
bool bind_mysql_client(MysqlClient& client);

}  // namespace tabrelay

/*
 * Binds the MySQL client functions by name through the run-time's entry lookup. Each name is
 * resolved into a local MysqlClient, and the chain of && stops at the first name that cannot be
 * found.
 */
#include "mysql_client.h"

#include <cstring>

#include "rts.h"

namespace tabrelay {

namespace {
template <typename F>
bool bind_one(F& target, const char* name) {
  void* found = rts_locate(name, std::strlen(name));
  // A lookup fails both on null and on the run-time's unresolved marker.
  if (found == nullptr || found == rts_unresolved()) return false;
  target = reinterpret_cast<F>(found);
  return true;
}
}  // namespace

bool bind_mysql_client(MysqlClient& client) {
  // Binding into a local copy keeps the caller's struct from ever holding part of a binding.
  MysqlClient c;
  bool ok = bind_one(c.init, "mysql_init") && bind_one(c.options, "mysql_options") &&
            bind_one(c.real_connect, "mysql_real_connect") && bind_one(c.ping, "mysql_ping") &&
            bind_one(c.query, "mysql_query") && bind_one(c.real_query, "mysql_real_query") &&
            bind_one(c.store_result, "mysql_store_result") &&
            bind_one(c.num_rows, "mysql_num_rows") && bind_one(c.fetch_row, "mysql_fetch_row") &&
            bind_one(c.fetch_lengths, "mysql_fetch_lengths") &&
            bind_one(c.free_result, "mysql_free_result") &&
            bind_one(c.list_fields, "mysql_list_fields") &&
            bind_one(c.num_fields, "mysql_num_fields") &&
            bind_one(c.fetch_field, "mysql_fetch_field") &&
            bind_one(c.fetch_fields, "mysql_fetch_fields") &&
            bind_one(c.affected_rows, "mysql_affected_rows") &&
            bind_one(c.real_escape_string, "mysql_real_escape_string") &&
            bind_one(c.errno_of, "mysql_errno") && bind_one(c.error_of, "mysql_error") &&
            bind_one(c.close, "mysql_close") && bind_one(c.thread_id, "mysql_thread_id") &&
            bind_one(c.get_socket, "mysql_get_socket");
  // On any failure the caller gets an all-null binding, whatever it held before.
  client = ok ? c : MysqlClient{};
  return ok;
}

}  // namespace tabrelay

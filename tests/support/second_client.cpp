/*
 * Opens a second server connection through the MariaDB client library, loaded with dlopen and
 * called through function pointers that are resolved once. Each method first calls
 * ClientLibrary::get(). The constructor connects with test_db_settings, and a failure at any point
 * exits the program with status 2. exec and rows both send a statement and record the server's
 * error text in error_; scalar is built on rows.
 */
#include "second_client.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "test_db.h"

namespace {

// The few client functions the second connection needs, found by name once.
struct ClientLibrary {
  void* (*init)(void*);
  void* (*real_connect)(void*, const char*, const char*, const char*, const char*, unsigned,
                        const char*, unsigned long);
  int (*query)(void*, const char*);
  void* (*store_result)(void*);
  unsigned (*num_fields)(void*);
  char** (*fetch_row)(void*);
  unsigned long* (*fetch_lengths)(void*);
  void (*free_result)(void*);
  const char* (*error)(void*);
  void (*close)(void*);

  // The function-local static is initialized once, on first use, and C++ makes that first use
  // thread-safe. Every later call returns the same table.
  static const ClientLibrary& get() {
    static const ClientLibrary lib = [] {
      // RTLD_NOW resolves all of the library's symbols at load, so a broken library fails here
      // instead of at a later call.
      void* so = dlopen("libmariadb.so.3", RTLD_NOW | RTLD_GLOBAL);
      if (!so) {
        std::fprintf(stderr, "second client: %s\n", dlerror());
        std::exit(2);
      }
      // Any symbol that cannot be found ends the program with status 2, so every pointer in the
      // table is non-null.
      auto find = [so](const char* name) {
        void* f = dlsym(so, name);
        if (!f) {
          std::fprintf(stderr, "second client: %s missing\n", name);
          std::exit(2);
        }
        return f;
      };
      ClientLibrary l;
      l.init = reinterpret_cast<decltype(l.init)>(find("mysql_init"));
      l.real_connect = reinterpret_cast<decltype(l.real_connect)>(find("mysql_real_connect"));
      l.query = reinterpret_cast<decltype(l.query)>(find("mysql_query"));
      l.store_result = reinterpret_cast<decltype(l.store_result)>(find("mysql_store_result"));
      l.num_fields = reinterpret_cast<decltype(l.num_fields)>(find("mysql_num_fields"));
      l.fetch_row = reinterpret_cast<decltype(l.fetch_row)>(find("mysql_fetch_row"));
      l.fetch_lengths = reinterpret_cast<decltype(l.fetch_lengths)>(find("mysql_fetch_lengths"));
      l.free_result = reinterpret_cast<decltype(l.free_result)>(find("mysql_free_result"));
      l.error = reinterpret_cast<decltype(l.error)>(find("mysql_error"));
      l.close = reinterpret_cast<decltype(l.close)>(find("mysql_close"));
      return l;
    }();
    return lib;
  }
};

}  // namespace

SecondClient::SecondClient() {
  const auto& lib = ClientLibrary::get();
  const auto& s = test_db_settings();
  handle_ = lib.init(nullptr);
  if (!handle_ || !lib.real_connect(handle_, s.host.c_str(), s.user.c_str(), s.password.c_str(),
                                    s.database.c_str(),
                                    static_cast<unsigned>(std::atoi(s.port.c_str())), nullptr, 0)) {
    std::fprintf(stderr, "second client: cannot connect: %s\n",
                 handle_ ? lib.error(handle_) : "no handle");
    std::exit(2);
  }
}

SecondClient::~SecondClient() {
  // The handle is null only if init failed, and in that case the constructor has already exited
  // the program.
  if (handle_) ClientLibrary::get().close(handle_);
}

bool SecondClient::exec(const std::string& sql) {
  const auto& lib = ClientLibrary::get();
  if (lib.query(handle_, sql.c_str()) != 0) {
    error_ = lib.error(handle_);
    return false;
  }
  // Any result set is fetched and freed, because an unread result would block the next statement
  // on this connection.
  if (void* result = lib.store_result(handle_)) lib.free_result(result);
  error_.clear();
  return true;
}

std::vector<SecondClient::Row> SecondClient::rows(const std::string& sql) {
  const auto& lib = ClientLibrary::get();
  std::vector<Row> out;
  if (lib.query(handle_, sql.c_str()) != 0) {
    error_ = lib.error(handle_);
    return out;
  }
  error_.clear();
  void* result = lib.store_result(handle_);
  // A null result means the statement produced no rows to read, such as an UPDATE, and error_
  // stays cleared.
  if (!result) return out;
  unsigned n = lib.num_fields(result);
  while (char** row = lib.fetch_row(result)) {
    unsigned long* lengths = lib.fetch_lengths(result);
    Row r;
    for (unsigned i = 0; i < n; ++i) {
      // The column lengths are used instead of the terminating NUL, so values that contain NUL
      // bytes stay whole. A SQL NULL becomes nullopt.
      if (row[i]) r.emplace_back(std::string(row[i], lengths[i]));
      else r.emplace_back(std::nullopt);
    }
    out.push_back(std::move(r));
  }
  lib.free_result(result);
  return out;
}

std::string SecondClient::scalar(const std::string& sql) {
  auto r = rows(sql);
  // An empty result and a NULL first value both give "", so a caller cannot tell them apart from
  // an empty string.
  if (r.empty() || r[0].empty() || !r[0][0]) return "";
  return *r[0][0];
}

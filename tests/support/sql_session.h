// A second client connection to the test server, "another user" beside TABRELAY: runs
// statements and reads single values. It binds the MySQL client by name like TABRELAY
// does (the library is located through the run-time as "libmysql"). For file_handler tests.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "mysql_client.h"
#include "rts.h"
#include "test_db.h"

class SqlSession {
 public:
  SqlSession() {
    rts_locate("libmysql", 8);
    if (!tabrelay::bind_mysql_client(client_)) {
      std::fprintf(stderr, "the MySQL client library cannot be bound\n");
      std::exit(2);
    }
    const auto& s = test_db_settings();
    connection_ = client_.init(nullptr);
    client_.options(connection_, MYSQL_SET_CHARSET_NAME, "latin1");
    if (!client_.real_connect(connection_, s.host.c_str(), s.user.c_str(), s.password.c_str(),
                              s.database.c_str(), static_cast<unsigned>(std::stoi(s.port)),
                              nullptr, 0)) {
      std::fprintf(stderr, "second connection failed: %s\n", client_.error_of(connection_));
      std::exit(2);
    }
  }
  ~SqlSession() { client_.close(connection_); }
  SqlSession(const SqlSession&) = delete;
  SqlSession& operator=(const SqlSession&) = delete;

  // Runs a statement; true when it succeeded (its rows, if any, are dropped).
  bool exec(const std::string& sql) {
    if (client_.real_query(connection_, sql.data(), sql.size()) != 0) {
      last_error_ = client_.error_of(connection_);
      return false;
    }
    if (MYSQL_RES* r = client_.store_result(connection_)) client_.free_result(r);
    return true;
  }
  // All rows of a query, each as its column texts ("NULL" for a null value).
  std::vector<std::vector<std::string>> rows(const std::string& sql) {
    std::vector<std::vector<std::string>> out;
    if (client_.real_query(connection_, sql.data(), sql.size()) != 0) {
      last_error_ = client_.error_of(connection_);
      return out;
    }
    MYSQL_RES* r = client_.store_result(connection_);
    if (!r) return out;
    const unsigned n = client_.num_fields(r);
    while (MYSQL_ROW row = client_.fetch_row(r)) {
      unsigned long* lengths = client_.fetch_lengths(r);
      std::vector<std::string> values;
      for (unsigned i = 0; i < n; ++i)
        values.push_back(row[i] ? std::string(row[i], lengths[i]) : std::string("NULL"));
      out.push_back(std::move(values));
    }
    client_.free_result(r);
    return out;
  }
  // The first column of the first row, if any.
  std::optional<std::string> value(const std::string& sql) {
    auto all = rows(sql);
    if (all.empty() || all[0].empty()) return std::nullopt;
    return all[0][0];
  }
  const std::string& last_error() const { return last_error_; }
  MYSQL* handle() { return connection_; }
  tabrelay::MysqlClient& client() { return client_; }

 private:
  tabrelay::MysqlClient client_;
  MYSQL* connection_ = nullptr;
  std::string last_error_;
};

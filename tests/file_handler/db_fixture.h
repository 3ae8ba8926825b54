// A test against the real server: a fresh work folder for the log, a second connection for
// setting up tables and checking what reached the server, and the way from an open FCD to
// its table descriptor.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "per_table_block.h"
#include "sql_session.h"
#include "tabrelay_file.h"
#include "table_descriptor.h"
#include "tabrelay_state.h"
#include "test_db.h"
#include "work_folder.h"

class DbTest : public ::testing::Test {
 protected:
  WorkFolder folder;
  SqlSession sql;

  void create_table(const std::string& table, const std::string& definition) {
    ASSERT_TRUE(sql.exec("DROP TABLE IF EXISTS `" + table + "`")) << sql.last_error();
    ASSERT_TRUE(sql.exec("CREATE TABLE `" + table + "` (" + definition + ")")) << sql.last_error();
  }

  // The server's global count of a status variable (Com_show_keys and so on).
  long long server_counter(const std::string& variable) {
    auto rows = sql.rows("SHOW GLOBAL STATUS LIKE '" + variable + "'");
    return rows.empty() ? -1 : std::stoll(rows[0][1]);
  }

  static tabrelay::PerTableBlock* block_of(TabrelayFile& file) {
    return tabrelay::PerTableBlock::at(file.fcd().file_handle());
  }
  static tabrelay::TableDescriptor* descriptor_of(TabrelayFile& file) {
    return file.fcd().file_handle() ? block_of(file)->table_descriptor() : nullptr;
  }
};

inline std::string extended(int n) { return std::string("9") + static_cast<char>(n); }

// The first value of the first row of `statement`, sent on TABRELAY's own session through
// MysqlQuery: "<no result>" when the statement gave no result set, "<none>" when no row or
// a NULL.
inline std::string tabrelay_value(std::string statement) {
  MYSQL_RES* result = nullptr;
  rts::call("MysqlQuery", statement.data(), &result);
  if (!result) return "<no result>";
  MYSQL_ROW r = tabrelay::state().mysql.fetch_row(result);
  std::string value = r && r[0] ? r[0] : "<none>";
  tabrelay::state().mysql.free_result(result);
  return value;
}

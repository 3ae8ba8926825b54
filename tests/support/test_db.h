// The private test server's connection settings, as scripts/testdb writes them.
#pragma once
#include <string>

struct TestDbSettings {
  std::string host, port, user, password, database, socket;
};

// Reads the file named by TEST_DB_SETTINGS (default build/testdb/settings). Aborts the test
// program with a message when the file is missing: the server fixture did not run.
const TestDbSettings& test_db_settings();

// The MySQL file name "@host@port@user@password@database@table" for a table of the test db.
std::string test_db_file_name(const std::string& table);

// Statements for the test server through the mariadb command-line client ("another user"
// beside TABRELAY): set up tables and look at what reached them.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

#include "test_db.h"

// Runs a shell command; its standard output and error.
inline std::string command_output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

// Runs `sql` (which must not contain a single quote) and returns the client's output in batch
// form: one line per row, columns separated by tabs, no column names.
inline std::string sql_shell(const std::string& sql) {
  const TestDbSettings& s = test_db_settings();
  // The password reaches the client through its environment, not its command line.
  setenv("MYSQL_PWD", s.password.c_str(), 1);
  std::string command = "mariadb --no-defaults --batch --skip-column-names --protocol=tcp -h " +
                        s.host + " -P " + s.port + " -u " + s.user + " " + s.database + " -e '" +
                        sql + "' 2>&1";
  std::string out = command_output(command);
  unsetenv("MYSQL_PWD");
  return out;
}

/*
 * Loads the test server's connection settings once per process from a key=value file and builds a
 * MySQL table file name from them. The first call to either function reads the file, and every
 * later call reuses that cached copy.
 */
#include "test_db.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

const TestDbSettings& test_db_settings() {
  // The lambda runs only on the first call, through static initialisation, so a later change of
  // TEST_DB_SETTINGS has no effect.
  static const TestDbSettings settings = [] {
    const char* path = std::getenv("TEST_DB_SETTINGS");
    std::ifstream in(path ? path : "build/testdb/settings");
    if (!in) {
      std::fprintf(stderr, "test database settings not found (%s): start scripts/testdb\n",
                   path ? path : "build/testdb/settings");
      std::exit(2);
    }
    TestDbSettings s;
    std::string line;
    while (std::getline(in, line)) {
      auto eq = line.find('=');
      // Lines without '=' are skipped. The value is everything after the first '=', so a password
      // may hold '=' itself.
      if (eq == std::string::npos) continue;
      std::string key = line.substr(0, eq), value = line.substr(eq + 1);
      // Unknown keys are ignored, a repeated key keeps its last value, and a missing key stays
      // empty.
      if (key == "host") s.host = value;
      else if (key == "port") s.port = value;
      else if (key == "user") s.user = value;
      else if (key == "password") s.password = value;
      else if (key == "database") s.database = value;
      else if (key == "socket") s.socket = value;
    }
    return s;
  }();
  return settings;
}

std::string test_db_file_name(const std::string& table) {
  const auto& s = test_db_settings();
  // Fields are joined as given, with no escaping: host h, port 1, user u, password p, database d
  // and table t give "@h@1@u@p@d@t".
  return "@" + s.host + "@" + s.port + "@" + s.user + "@" + s.password + "@" + s.database + "@" +
         table;
}

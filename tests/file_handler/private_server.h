// A private MariaDB server of a test's own, started in a work folder by scripts/testdb and
// stopped by the test (or at the end of its scope), for tests that take a server away.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "work_folder.h"

class PrivateServer {
 public:
  // Starts the server in `folder`/db; started() tells whether it came up.
  explicit PrivateServer(const WorkFolder& folder)
      : dir_((folder.path() / "db").string()), script_(source_dir() + "/scripts/testdb") {
    running_ = std::system((script_ + " start " + dir_ + " >/dev/null").c_str()) == 0;
    std::ifstream in(dir_ + "/settings");
    std::string line, host, port, user, password, database;
    while (std::getline(in, line)) {
      const auto eq = line.find('=');
      const std::string k = line.substr(0, eq), v = line.substr(eq + 1);
      (k == "host" ? host : k == "port" ? port : k == "user" ? user : k == "password" ? password
       : k == "database" ? database : line) = v;
    }
    prefix_ = "@" + host + "@" + port + "@" + user + "@" + password + "@" + database + "@";
    password_ = password;
    client_ = "mariadb --no-defaults -h " + host + " -P " + port + " -u " + user + " " + database;
  }
  ~PrivateServer() { stop(); }
  PrivateServer(const PrivateServer&) = delete;
  PrivateServer& operator=(const PrivateServer&) = delete;

  bool started() const { return running_; }
  // The MySQL file name of `table` on this server.
  std::string file_name(const std::string& table) const { return prefix_ + table; }
  // Runs one statement with the mariadb client; true when it succeeded.
  bool exec(const std::string& sql) const { return run(sql, nullptr); }
  // The first value of the first row of a query, as the client prints it (empty when there
  // is none or the query failed).
  std::string value(const std::string& sql) const {
    std::string out;
    run(sql, &out);
    return out.substr(0, out.find_first_of("\t\n"));
  }
  // Ends the server and keeps its data; restart() starts it again.
  bool halt() const { return std::system((script_ + " halt " + dir_ + " >/dev/null").c_str()) == 0; }
  // Ends the server if it runs and starts it again on the same port with the same data and
  // settings, with the mariadbd `options` given (for example "--general-log=1"); true when
  // it answers again.
  bool restart(const std::string& options = "") const {
    return std::system((script_ + " restart " + dir_ + " " + options + " >/dev/null").c_str()) == 0;
  }
  bool stop() {
    if (!running_) return true;
    running_ = false;
    return std::system((script_ + " stop " + dir_ + " >/dev/null").c_str()) == 0;
  }

 private:
  // Runs the client on `sql`; its output, without column names, goes into `out` if given.
  bool run(const std::string& sql, std::string* out) const {
    const std::string command =
        client_ + " -N -B -e \"" + sql + "\" 2>/dev/null" + (out ? "" : " >/dev/null");
    // The password reaches the client through its environment, not its command line.
    setenv("MYSQL_PWD", password_.c_str(), 1);
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[256];
    size_t n;
    while (pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
      if (out) out->append(buffer, n);
    const bool ok = pipe && pclose(pipe) == 0;
    unsetenv("MYSQL_PWD");
    return ok;
  }

  // The path of the source tree, from the build's cache (the library folder's parent).
  static std::string source_dir() {
    std::ifstream cache(std::string(std::getenv("RTS_LIBRARY_PATH")) + "/../CMakeCache.txt");
    std::string line;
    const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    while (std::getline(cache, line))
      if (line.rfind(key, 0) == 0) return line.substr(key.size());
    return ".";
  }

  std::string dir_, script_, prefix_, client_, password_;
  bool running_ = false;
};

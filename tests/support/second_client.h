// A second connection to the test server, separate from the handler's own: it plays the
// other user (holding named locks, changing rows) and checks what reached the tables.
// It loads the installed MySQL client library by name and keeps its own handle.
#pragma once
#include <optional>
#include <string>
#include <vector>

class SecondClient {
 public:
  using Row = std::vector<std::optional<std::string>>;

  // Connects to the test database (tests/support/test_db.h); aborts the program with a
  // message when the library or the server cannot be reached.
  SecondClient();
  ~SecondClient();
  SecondClient(const SecondClient&) = delete;
  SecondClient& operator=(const SecondClient&) = delete;

  // Runs one statement; false (with error() set) when the server refused it.
  bool exec(const std::string& sql);
  // Runs a statement and returns all rows of its result (empty when it has none).
  std::vector<Row> rows(const std::string& sql);
  // The first column of the first row, or "" when there is none or it is NULL.
  std::string scalar(const std::string& sql);
  const std::string& error() const { return error_; }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

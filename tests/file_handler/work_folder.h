// Runs a test in a fresh temporary folder (the log file "LogTosk.Log" lands there) and
// reads files of it.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class WorkFolder {
 public:
  WorkFolder() {
    char pattern[] = "/tmp/tabrelay-test-XXXXXX";
    path_ = mkdtemp(pattern);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~WorkFolder() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  // The whole of a file in the folder; empty when it does not exist.
  std::string read(const std::string& name = "LogTosk.Log") const {
    std::ifstream in(path_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path path_, previous_;
};

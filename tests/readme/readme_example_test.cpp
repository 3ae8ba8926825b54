// The README's example program, tried as a new user tries it: the C++ block and the shell
// lines of "Using the libraries from a program" are taken from README.md as it stands, the
// lines run in a folder laid out like the repository (its platform/, scripts/ and build/),
// and the program must show that its call by name reached MNULFIM.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "temp_tree.h"

namespace {

constexpr const char* kSection = "## Using the libraries from a program";
constexpr const char* kOutput = "[AB CD] 5";  // what the example prints

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The body of the first block fenced as ```<language> in `text` from `from` on; empty when
// there is none.
std::string fenced_block(const std::string& text, size_t from, const std::string& language) {
  const std::string opening = "\n```" + language + "\n";
  size_t start = text.find(opening, from);
  if (start == std::string::npos) return {};
  start += opening.size();
  size_t end = text.find("\n```\n", start);
  return end == std::string::npos ? std::string() : text.substr(start, end + 1 - start);
}

// Runs `command` with the shell; its standard output and error, and its exit status.
int shell(const std::string& command, std::string& output) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ReadmeExample, CompilesAndRunsAsWritten) {
  const std::string readme = read_file(README_SOURCE_DIR "/README.md");
  const size_t section = readme.find(kSection);
  ASSERT_NE(section, std::string::npos) << kSection;
  const size_t next = readme.find("\n## ", section + 1);
  const std::string program = fenced_block(readme, section, "c++");
  const std::string lines = fenced_block(readme, section, "sh");
  ASSERT_FALSE(program.empty()) << "no C++ example";
  ASSERT_FALSE(lines.empty()) << "no compile and run lines";
  ASSERT_LT(readme.find(program), next) << "the program lies outside the section";
  ASSERT_LT(readme.find(lines), next) << "the lines lie outside the section";
  ASSERT_NE(lines.find("g++ "), std::string::npos) << "no compile line";
  EXPECT_NE(lines.find(kOutput), std::string::npos) << "the README shows another output";

  // The repository's folders as the lines name them, and the example beside them.
  TempTree folder;
  folder.write_file("example.cpp", program);
  std::string script = lines;
#ifdef README_SANITIZER_FLAGS
  // The sanitized libraries need the sanitizer run-time loaded first, and the program the
  // options every program of this build carries: added to the compile line.
  size_t compile_end = script.find('\n', script.find("g++ "));
  script.insert(compile_end, " " README_SANITIZER_FLAGS);
#endif
  folder.write_file("lines.sh", script);
  const std::string in_folder = "cd '" + folder.path() + "' && ";
  std::string output;
  ASSERT_EQ(shell(in_folder + "ln -s '" README_SOURCE_DIR "/platform' platform && ln -s '"
                  README_SOURCE_DIR "/scripts' scripts && ln -s '" README_BUILD_DIR "' build",
                  output),
            0)
      << output;

  // The libraries' folder is found beside librts.so, as without RTS_LIBRARY_PATH.
  const int status = shell(in_folder + "env -u RTS_LIBRARY_PATH sh -e lines.sh", output);
  EXPECT_EQ(status, 0) << output;
  EXPECT_EQ(output, std::string(kOutput) + "\n");
}

}  // namespace

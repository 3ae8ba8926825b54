// The deliverables (and the shipped NAMEWARP) find librts.so and libwin32.so beside themselves
// wherever their folder is copied: asked to list a copied deliverable's libraries, the loader
// takes the platform libraries from the copy, not from the build folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "installed_copy.h"
#include "temp_tree.h"

namespace {

// The loader of every i386 program (the path its program header names).
constexpr const char* kLoader = "/lib/ld-linux.so.2";

// The loader's list of the libraries that `file` needs and where it finds them; through the
// build's emulator when it has one.
std::string loader_list(const std::string& file) {
  auto child = ChildProcess::start_function([&] {
    dup2(STDOUT_FILENO, STDERR_FILENO);
    exec_program(kLoader, {"--list", file});
    _exit(127);
  });
  child->finish();
  return child->output();
}

struct CopiedDeliverable {
  const char* file;                  // in the copy
  std::vector<std::string> resolved;  // "library => path in the copy", the copy's root as "@"
};

void PrintTo(const CopiedDeliverable& d, std::ostream* os) { *os << d.file; }

class DeliverablePaths : public ::testing::TestWithParam<CopiedDeliverable> {};

TEST_P(DeliverablePaths, ACopiedFolderUsesThePlatformLibrariesOfTheCopy) {
  namespace fs = std::filesystem;
  const std::string bin = std::getenv("TEST_BIN_DIR");
  TempTree copy;
  copy_built_libraries(copy / "lib");
  copy.make_folder("bin");
  fs::copy_file(bin + "/nibfold", copy / "bin/nibfold");

  const std::string listed = loader_list(copy / GetParam().file);
  for (std::string expected : GetParam().resolved) {
    expected.replace(expected.find('@'), 1, copy.path());
    EXPECT_NE(listed.find(expected + " "), std::string::npos) << expected << "\n" << listed;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Deliverables, DeliverablePaths,
    ::testing::Values(
        CopiedDeliverable{"lib/libtabrelay.so",
                          {"librts.so => @/lib/librts.so", "libwin32.so => @/lib/libwin32.so"}},
        CopiedDeliverable{"lib/libkitbag.so",
                          {"librts.so => @/lib/librts.so", "libwin32.so => @/lib/libwin32.so"}},
        CopiedDeliverable{"lib/libfoliobox.so", {"librts.so => @/lib/librts.so"}},
        // They call nothing of it, but need it so that call by name knows them for this
        // system's libraries wherever they are installed.
        CopiedDeliverable{"lib/libmnulfim.so", {"librts.so => @/lib/librts.so"}},
        CopiedDeliverable{"lib/libnamewarp.so", {"librts.so => @/lib/librts.so"}},
        CopiedDeliverable{"bin/nibfold",
                          {"librts.so => @/bin/../lib/librts.so",
                           "libwin32.so => @/bin/../lib/libwin32.so"}}),
    [](const ::testing::TestParamInfo<CopiedDeliverable>& info) {
      std::string name = std::filesystem::path(info.param.file).stem().string();
      return name.rfind("lib", 0) == 0 ? name.substr(3) : name;
    });

}  // namespace

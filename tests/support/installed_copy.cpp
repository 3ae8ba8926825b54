/*
 * Puts the built shared libraries in the build folder, in a copied folder, or in a new folder
 * under the system i386 library folder, and sets the library search variables for a child about to
 * run a program. The system folder is never written: install_privately gives the calling process a
 * private mount namespace in which an in-memory overlay covers the system folder. unavailable runs
 * that same setup in a throwaway child to learn whether it works. enter repeats it for real in the
 * child about to run the program.
 */
#include "installed_copy.h"

#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr const char* kSystemLibraryFolder = "/usr/lib/i386-linux-gnu";

// A new folder `folder` below a system folder, with the copies, seen by this process alone.
bool install_privately(const std::string& folder, const std::string& scratch) {
  // For "/usr/lib/i386-linux-gnu/tabrelay" this gives "/usr/lib/i386-linux-gnu", which becomes
  // both the overlay's lower layer and its mount point.
  const std::string system_folder = fs::path(folder).parent_path().string();
  const std::string upper = scratch + "/upper", work = scratch + "/work";
  const std::string options = "lowerdir=" + system_folder + ",upperdir=" + upper + ",workdir=" + work;
  if (unshare(CLONE_NEWNS) != 0) return false;
  // Nothing mounted from here on reaches the other processes' view.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  // upper and work are made inside this tmpfs, so the copied files live only in memory and vanish
  // with the namespace.
  if (mount("tmpfs", scratch.c_str(), "tmpfs", 0, nullptr) != 0) return false;
  std::error_code error;
  if (!fs::create_directory(upper, error) || !fs::create_directory(work, error)) return false;
  if (mount("overlay", system_folder.c_str(), "overlay", 0, options.c_str()) != 0) return false;
  // Copying into folder now writes through the overlay into upper, leaving the lower system folder
  // unchanged.
  copy_built_libraries(folder);
  return true;
}

}  // namespace

void copy_built_libraries(const std::string& folder) {
  fs::create_directories(folder);
  // Only files whose final extension is ".so" are copied, so "librts.so" is copied and
  // "librts.so.1" is not.
  for (const fs::directory_entry& entry : fs::directory_iterator(TEST_BUILD_DIR "/lib"))
    if (entry.path().extension() == ".so")
      fs::copy_file(entry.path(), fs::path(folder) / entry.path().filename(),
                    fs::copy_options::overwrite_existing);
}

void PrintTo(LibraryPlace place, std::ostream* os) {
  switch (place) {
    case LibraryPlace::kBuildFolder: *os << "BuildFolder"; break;
    case LibraryPlace::kOwnFolder: *os << "CopyInAFolderOfItsOwn"; break;
    case LibraryPlace::kSystemFolder: *os << "CopyInTheSystemLibraryFolder"; break;
  }
}

LibraryPlacement::LibraryPlacement(LibraryPlace place) : place_(place) {
  switch (place) {
    case LibraryPlace::kBuildFolder: folder_ = TEST_BUILD_DIR "/lib"; break;
    case LibraryPlace::kOwnFolder:
      folder_ = copy_ / "lib";
      copy_built_libraries(folder_);
      break;
    case LibraryPlace::kSystemFolder: folder_ = std::string(kSystemLibraryFolder) + "/tabrelay"; break;
  }
}

std::string LibraryPlacement::unavailable() const {
  if (place_ != LibraryPlace::kSystemFolder) return "";
  if (!fs::is_directory(kSystemLibraryFolder)) return std::string(kSystemLibraryFolder) + " does not exist here";
  const pid_t child = fork();
  // The attempt runs in a throwaway child so that this process's own mount namespace stays
  // unchanged. Only an exit code of 0 counts as success.
  if (child == 0) _exit(install_privately(folder_, scratch_.path()) ? 0 : 1);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "this process may not make a mount namespace of its own (it does not run as root)";
  return "";
}

bool LibraryPlacement::enter() const {
  if (place_ == LibraryPlace::kSystemFolder && !install_privately(folder_, scratch_.path())) return false;
  // With the build folder the variable is removed, not set, so the program finds the libraries the
  // way it does as built.
  if (place_ == LibraryPlace::kBuildFolder) unsetenv("LD_LIBRARY_PATH");
  else setenv("LD_LIBRARY_PATH", folder_.c_str(), 1);
  unsetenv("RTS_LIBRARY_PATH");
  return true;
}

#include "installed_copy.h"

#include <sched.h>
#include <sys/mount.h>

#include <filesystem>

namespace fs = std::filesystem;

void copy_built_libraries(const std::string& folder) {
  fs::create_directories(folder);
  for (const fs::directory_entry& entry : fs::directory_iterator(TEST_BUILD_DIR "/lib"))
    if (entry.path().extension() == ".so")
      fs::copy_file(entry.path(), fs::path(folder) / entry.path().filename(),
                    fs::copy_options::overwrite_existing);
}

bool install_built_libraries_privately(const std::string& folder, const std::string& scratch) {
  const std::string system_folder = fs::path(folder).parent_path().string();
  const std::string upper = scratch + "/upper", work = scratch + "/work";
  const std::string options = "lowerdir=" + system_folder + ",upperdir=" + upper + ",workdir=" + work;
  if (unshare(CLONE_NEWNS) != 0) return false;
  // Nothing mounted from here on reaches the other processes' view.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  if (mount("tmpfs", scratch.c_str(), "tmpfs", 0, nullptr) != 0) return false;
  std::error_code error;
  if (!fs::create_directory(upper, error) || !fs::create_directory(work, error)) return false;
  if (mount("overlay", system_folder.c_str(), "overlay", 0, options.c_str()) != 0) return false;
  copy_built_libraries(folder);
  return true;
}

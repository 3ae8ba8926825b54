/*
 * Owns a uniquely named temporary folder and gives relative-path helpers for building and
 * inspecting files under it. The destructor removes the whole tree even after a test has made
 * folders read-only.
 */
#include "temp_tree.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

TempTree::TempTree() {
  std::string pattern = (fs::temp_directory_path() / "test-tree-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place and creates the folder with owner-only access.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  // The path is made canonical so that it matches paths that the kernel or other tools report when
  // the temp folder is reached through a symlink.
  root_ = fs::canonical(pattern).string();
}

TempTree::~TempTree() {
  std::error_code error;
  // Folders made read-only by a test are opened again so that their entries can go.
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, error);
  for (auto it = fs::recursive_directory_iterator(root_, error); it != fs::recursive_directory_iterator();
       it.increment(error)) {
    // Symlinked folders are skipped, so the permissions change only what lies inside the tree.
    if (it->is_directory(error) && !it->is_symlink(error))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
  }
  // Errors go into error instead of being thrown, so a destructor that fails to clean up never
  // throws.
  fs::remove_all(root_, error);
}

void TempTree::make_folder(const std::string& relative) const {
  fs::create_directories(*this / relative);
}

void TempTree::write_file(const std::string& relative, const std::string& contents) const {
  std::ofstream(*this / relative, std::ios::binary) << contents;
}

std::string TempTree::read_file(const std::string& relative) const {
  std::ifstream in(*this / relative, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool TempTree::exists(const std::string& relative) const {
  std::error_code error;
  // symlink_status does not follow links, so a dangling symlink still counts as existing.
  return fs::exists(fs::symlink_status(*this / relative, error));
}

std::vector<std::string> TempTree::names(const std::string& relative) const {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(*this / relative))
    out.push_back(entry.path().filename().string());
  // The names are sorted because directory_iterator gives no fixed order.
  std::sort(out.begin(), out.end());
  return out;
}

void TempTree::open_to_everyone() const {
  constexpr auto kAll = fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all;
  fs::permissions(root_, kAll);
  for (const auto& entry : fs::recursive_directory_iterator(root_))
    fs::permissions(entry.path(), kAll);
}

// A temporary folder for one test, removed with everything in it when the object goes.
#pragma once
#include <string>
#include <vector>

class TempTree {
 public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // The folder's absolute path (without symbolic links), and the absolute path of something inside it.
  const std::string& path() const { return root_; }
  std::string operator/(const std::string& relative) const { return root_ + "/" + relative; }

  // Creates a folder (with the folders above it) or a file with the given bytes.
  void make_folder(const std::string& relative) const;
  void write_file(const std::string& relative, const std::string& contents) const;
  // A file's bytes ("" when it cannot be read), and whether an entry of that name exists.
  std::string read_file(const std::string& relative) const;
  bool exists(const std::string& relative) const;
  // The names in a folder of the tree, sorted, without "." and "..".
  std::vector<std::string> names(const std::string& relative = ".") const;
  // Lets every user read, enter and change the whole tree.
  void open_to_everyone() const;

 private:
  std::string root_;
};

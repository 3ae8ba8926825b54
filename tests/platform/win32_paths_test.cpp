// CopyFileA, MoveFileA, GetFileAttributesA and GetCurrentDirectoryA: names are never
// replaced unless asked, copies are whole or absent, and the Windows error answers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "temp_tree.h"
#include "win32_paths.h"

namespace {

using Names = std::vector<std::string>;

TEST(Win32Paths, MoveFileANeverReplacesAnExistingName) {
  TempTree tree;
  tree.write_file("A.TXT", "upper");
  tree.write_file("a.txt", "lower");
  EXPECT_EQ(MoveFileA((tree / "A.TXT").c_str(), (tree / "a.txt").c_str()), FALSE_);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(tree.read_file("A.TXT"), "upper");
  EXPECT_EQ(tree.read_file("a.txt"), "lower");
}

TEST(Win32Paths, MoveFileARenamesFilesAndFoldersAndAcceptsItsOwnName) {
  TempTree tree;
  tree.write_file("B.TXT", "b");
  tree.make_folder("PASTA");
  EXPECT_EQ(MoveFileA((tree / "B.TXT").c_str(), (tree / "b.txt").c_str()), TRUE_);
  EXPECT_EQ(MoveFileA((tree / "PASTA").c_str(), (tree / "pasta").c_str()), TRUE_);
  EXPECT_EQ(MoveFileA((tree / "b.txt").c_str(), (tree / "b.txt").c_str()), TRUE_);
  EXPECT_EQ(tree.names(), (Names{"b.txt", "pasta"}));
  EXPECT_EQ(MoveFileA((tree / "none").c_str(), (tree / "none").c_str()), FALSE_);
  EXPECT_EQ(MoveFileA((tree / "none").c_str(), (tree / "other").c_str()), FALSE_);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(Win32Paths, CopyFileACopiesBytesAndModeAndLeavesNoTemporaryFile) {
  TempTree tree;
  std::string data(200000, 'x');
  data[123456] = '\0';
  tree.write_file("source", data);
  ASSERT_EQ(chmod((tree / "source").c_str(), 0640), 0);
  EXPECT_EQ(CopyFileA((tree / "source").c_str(), (tree / "copy").c_str(), TRUE_), TRUE_);
  EXPECT_EQ(tree.read_file("copy"), data);
  struct stat status;
  ASSERT_EQ(stat((tree / "copy").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(tree.names(), (Names{"copy", "source"}));
}

TEST(Win32Paths, CopyFileAReplacesATargetOnlyWhenAllowed) {
  TempTree tree;
  tree.write_file("source", "new");
  tree.write_file("target", "old");
  EXPECT_EQ(CopyFileA((tree / "source").c_str(), (tree / "target").c_str(), TRUE_), FALSE_);
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_EQ(tree.read_file("target"), "old");
  EXPECT_EQ(CopyFileA((tree / "source").c_str(), (tree / "target").c_str(), FALSE_), TRUE_);
  EXPECT_EQ(tree.read_file("target"), "new");
  EXPECT_EQ(tree.names(), (Names{"source", "target"}));
}

TEST(Win32Paths, CopyFileARefusesAMissingSourceAFolderAndAMissingTargetFolder) {
  TempTree tree;
  tree.make_folder("folder");
  tree.write_file("source", "s");
  EXPECT_EQ(CopyFileA((tree / "none").c_str(), (tree / "t").c_str(), TRUE_), FALSE_);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(CopyFileA((tree / "folder").c_str(), (tree / "t").c_str(), TRUE_), FALSE_);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(CopyFileA((tree / "source").c_str(), (tree / "missing/t").c_str(), TRUE_), FALSE_);
  EXPECT_EQ(tree.names(), (Names{"folder", "source"}));
}

TEST(Win32Paths, GetFileAttributesATellsFoldersFromFiles) {
  TempTree tree;
  tree.make_folder("folder");
  tree.write_file("file", "");
  EXPECT_EQ(GetFileAttributesA((tree / "folder").c_str()) & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesA((tree / "file").c_str()), 0x80u) << "FILE_ATTRIBUTE_NORMAL";
  EXPECT_EQ(GetFileAttributesA((tree / "none").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA(""), INVALID_FILE_ATTRIBUTES);
}

TEST(Win32Paths, GetCurrentDirectoryAWritesOnlyWhenThePathAndItsNulFit) {
  TempTree tree;
  std::string previous(4096, '\0');
  ASSERT_NE(getcwd(previous.data(), previous.size()), nullptr);
  ASSERT_EQ(chdir(tree.path().c_str()), 0);
  const DWORD length = static_cast<DWORD>(tree.path().size());
  char buffer[512];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(GetCurrentDirectoryA(length, buffer), length + 1) << "the size needed, NUL included";
  EXPECT_EQ(buffer[0], '#');
  EXPECT_EQ(GetCurrentDirectoryA(length + 1, buffer), length);
  EXPECT_STREQ(buffer, tree.path().c_str());
  ASSERT_EQ(chdir(previous.c_str()), 0);
}

}  // namespace

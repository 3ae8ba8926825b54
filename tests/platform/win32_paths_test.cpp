// CopyFileA, MoveFileA, GetFileAttributesA and GetCurrentDirectoryA: names are never
// replaced unless asked, copies are whole or absent, and the Windows error answers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "child_process.h"
#include "temp_tree.h"
#include "win32_paths.h"

namespace {

using Names = std::vector<std::string>;

// A.TXT and a.txt are two files here. Renaming one onto the other must fail with
// ERROR_ALREADY_EXISTS, and both keep their contents.
TEST(Win32Paths, MoveFileANeverReplacesAnExistingName) {
  TempTree tree;
  tree.write_file("A.TXT", "upper");
  tree.write_file("a.txt", "lower");
  EXPECT_EQ(MoveFileA((tree / "A.TXT").c_str(), (tree / "a.txt").c_str()), FALSE_);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(tree.read_file("A.TXT"), "upper");
  EXPECT_EQ(tree.read_file("a.txt"), "lower");
}

// A rename that changes only case succeeds when no other name is in the way. A rename to its own
// name succeeds for an existing file and fails for a missing one. The last error is checked only
// after the second missing-source call.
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

// The 200000 bytes hold a NUL in the middle, so a copy cut at a NUL would be caught. Mode 0640
// checks that permission bits carry over. names() listing only copy and source shows no temporary
// name was left behind.
TEST(Win32Paths, CopyFileACopiesBytesAndPermissionBitsAndLeavesNoTemporaryFile) {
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

// Windows files have no set-user-id, set-group-id or sticky bit: a copy gets the permission
// bits only, also when a privileged process copies another user's set-id program.
TEST(Win32Paths, CopyFileANeverCopiesSetIdOrStickyBits) {
  // Each case pairs a source mode with the copy's expected mode. The 04000, 02000 and 01000 bits
  // are dropped and the 0777 bits kept, so 06755 gives 0755 and 0604 stays 0604.
  struct Case {
    mode_t source, copy;
  };
  const Case cases[] = {{06755, 0755}, {04711, 0711}, {02750, 0750}, {01777, 0777}, {0604, 0604}};
  const bool root = geteuid() == 0;
  for (const Case& c : cases) {
    TempTree tree;
    tree.write_file("program", "#!/bin/sh\n");
    // Owned by another user when the test runs as root (chown comes first: it clears set-id bits).
    if (root) {
      ASSERT_EQ(chown((tree / "program").c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(chmod((tree / "program").c_str(), c.source), 0);
    struct stat status;
    ASSERT_EQ(stat((tree / "program").c_str(), &status), 0);
    if (root) {
      ASSERT_EQ(status.st_mode & 07777, c.source) << std::oct << c.source;
    }
    EXPECT_EQ(CopyFileA((tree / "program").c_str(), (tree / "copy").c_str(), TRUE_), TRUE_);
    ASSERT_EQ(stat((tree / "copy").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, c.copy) << std::oct << c.source;
    // The copy belongs to the user who copies, not to the source's owner.
    EXPECT_EQ(status.st_uid, geteuid());
  }
}

// A source that is not a regular file is refused at once, without being read: a named pipe
// without a writer would otherwise hold the caller forever. Each copy runs in a child process
// that must end within a few seconds.
TEST(Win32Paths, CopyFileARefusesANamedPipeOrDeviceWithoutBlocking) {
  // The symbolic link checks that a link to a pipe is refused as well. /dev/null and /dev/zero are
  // devices, and /dev/zero never reaches end of file when read.
  TempTree tree;
  ASSERT_EQ(mkfifo((tree / "pipe").c_str(), 0644), 0);
  ASSERT_EQ(symlink((tree / "pipe").c_str(), (tree / "link-to-pipe").c_str()), 0);
  const std::string sources[] = {tree / "pipe", tree / "link-to-pipe", "/dev/null", "/dev/zero"};
  for (const std::string& source : sources) {
    std::string target = tree / "copy";
    // A copy that blocks hangs only the child. finish(5000) waits up to 5000 ms. Exit 0 means the
    // call failed with ERROR_ACCESS_DENIED, as required.
    auto child = ChildProcess::start_function([&] {
      BOOL copied = CopyFileA(source.c_str(), target.c_str(), TRUE_);
      _exit(copied == FALSE_ && GetLastError() == ERROR_ACCESS_DENIED ? 0 : 1);
    });
    EXPECT_EQ(child->finish(5000), 0) << source << " (-1: still blocked)";
  }
  // No refused copy left a "copy" file behind.
  EXPECT_EQ(tree.names(), (Names{"link-to-pipe", "pipe"}));
}

// With TRUE_, an existing target makes the copy fail with ERROR_FILE_EXISTS and leaves the target
// as it was. With FALSE_ the target is replaced, and still no extra file appears.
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

// A missing source gives ERROR_FILE_NOT_FOUND, and a folder as source gives ERROR_ACCESS_DENIED.
// For a target folder that does not exist, only failure is checked. names() shows that "missing"
// was not created.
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
  // The exact value 0x80 means no other attribute bit is set for a plain file.
  EXPECT_EQ(GetFileAttributesA((tree / "file").c_str()), 0x80u) << "FILE_ATTRIBUTE_NORMAL";
  EXPECT_EQ(GetFileAttributesA((tree / "none").c_str()), INVALID_FILE_ATTRIBUTES);
  // An empty name fails like a missing one.
  EXPECT_EQ(GetFileAttributesA(""), INVALID_FILE_ATTRIBUTES);
}

// The current folder is moved into the tree and set back from previous at the end. length counts
// the path without its NUL. For a 20-character path, a 20-byte buffer gets 21 back and no write,
// which buffer[0] still holding '#' shows. A 21-byte buffer gets the path and 20.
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

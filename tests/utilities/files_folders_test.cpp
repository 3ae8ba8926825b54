/*
 * Tests the file and folder entries CopiaArq, AchaArq, FechaArq, TestaDir, RetornaFolderName,
 * TestaFolderExist and EspacoDisponivel against a fresh temporary tree for each test. Paths go in
 * as fixed-width fields padded with spaces or NULs, as the callers lay them out. The fixture
 * zeroes kitbag::return_code before each test, because several entries return it unchanged. It
 * also clears any injected disk-space figures afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "bytes.h"
#include "files_folders.h"
#include "library.h"
#include "rts.h"
#include "temp_tree.h"
#include "text.h"
#include "win32_volume.h"

namespace {

// Builds a space-padded field of exactly width bytes with text::put_padded.
std::string padded(const std::string& value, size_t width) {
  std::string field(width, ' ');
  text::put_padded(field.data(), width, value);
  return field;
}

// The same field, but filled with NULs. This is the layout that AchaArq's mask, TestaDir's path
// and RetornaFolderName's result use.
std::string nul_padded(const std::string& value, size_t width) {
  std::string field(width, '\0');
  text::put_padded(field.data(), width, value, '\0');
  return field;
}

class FilesFolders : public testing::Test {
 protected:
  void SetUp() override { kitbag::return_code = 0; }
  // Clears the counts set with win32_test_set_disk_space, so a later test reads the real disk.
  void TearDown() override { win32_test_set_disk_space(nullptr); }
  TempTree tree;
};

// --- CopiaArq

TEST_F(FilesFolders, CopiaArqCopiesTheNamedFileAndLeavesTheCallersFields) {
  tree.write_file("source.txt", "conteudo\n");
  std::string source = padded(tree / "source.txt", 256);
  std::string target = padded(tree / "target.txt", 256);
  const std::string source_before = source, target_before = target;
  int32_t unused = 0;
  // Here a non-zero result means success, and both name fields must come back byte for byte, so
  // CopiaArq must not trim or terminate them in place.
  EXPECT_NE(CopiaArq(source.data(), target.data(), &unused), 0);
  EXPECT_EQ(tree.read_file("target.txt"), "conteudo\n");
  EXPECT_EQ(source, source_before);
  EXPECT_EQ(target, target_before);
  // Only the two files remain, so the copy leaves nothing else in the folder.
  EXPECT_EQ(tree.names(), (std::vector<std::string>{"source.txt", "target.txt"}));
}

TEST_F(FilesFolders, CopiaArqNeverOverwritesAnExistingTarget) {
  tree.write_file("source.txt", "new");
  tree.write_file("target.txt", "old");
  // The preset return code shows that the failure result is 0 even when kitbag::return_code is
  // not.
  kitbag::return_code = 5;
  EXPECT_EQ(CopiaArq(padded(tree / "source.txt", 256).data(), padded(tree / "target.txt", 256).data(), nullptr), 0);
  EXPECT_EQ(tree.read_file("target.txt"), "old");
  EXPECT_EQ(tree.names(), (std::vector<std::string>{"source.txt", "target.txt"}));
}

TEST_F(FilesFolders, CopiaArqOfAMissingSourceCreatesNothing) {
  EXPECT_EQ(CopiaArq(padded(tree / "none.txt", 256).data(), padded(tree / "target.txt", 256).data(), nullptr), 0);
  // The tree stays empty, so a failed copy leaves no partial target.
  EXPECT_TRUE(tree.names().empty());
}

// --- AchaArq and FechaArq

struct Listing {
  std::vector<std::string> names;
  std::vector<uint32_t> attributes;
  // The result that ended the loop: 0 after the last entry, -1 when nothing matched, or the last
  // entry's result if the guard ran out.
  int32_t last_result;
};

// Lists as a caller does: handle 0, AchaArq until 0 or -1, then FechaArq.
Listing list(const std::string& pattern, int32_t* close_result = nullptr) {
  Listing listing;
  unsigned char record[320];
  std::string mask = nul_padded(pattern, 260);
  int32_t result = 0;
  uint32_t handle = 0;
  // The guard caps the loop at 100 calls, so a search that never gives 0 or -1 cannot hang the
  // test.
  for (int guard = 0; guard < 100; ++guard) {
    // The buffer is refilled before each call, so a byte that AchaArq leaves alone still reads
    // 0xEE.
    std::memset(record, 0xEE, sizeof record);
    AchaArq(record, &result, &handle, mask.data());
    EXPECT_EQ(record[318], 0xEE) << "only the 318 bytes of the record are written";
    EXPECT_EQ(record[319], 0xEE);
    if (guard == 0) {
      EXPECT_EQ(static_cast<uint32_t>(result), handle) << "the first call gives the handle";
    }
    if (result == 0 || result == -1) break;
    // The entry name is read as a C string from offset 44 of the record, and the attribute word as
    // a native 32-bit value at offset 0.
    listing.names.push_back(reinterpret_cast<const char*>(record + 44));
    listing.attributes.push_back(bytes::get_native<uint32_t>(record));
  }
  listing.last_result = result;
  // FechaArq is called only after a normal end. After -1 there is no open search to close.
  if (result == 0) {
    int32_t closed = 0;
    FechaArq(record, &handle, &closed);
    if (close_result) *close_result = closed;
  }
  return listing;
}

TEST_F(FilesFolders, AchaArqListsEveryEntryOfAFolderThenZero) {
  tree.write_file("b.txt", "b");
  tree.write_file("A.TXT", "a");
  tree.write_file("semponto", "");
  tree.make_folder("sub");
  int32_t closed = 0;
  Listing listing = list(tree / "*.*", &closed);
  // "." and ".." come first, and the rest sort by byte value, so "A.TXT" precedes "b.txt".
  EXPECT_EQ(listing.names, (std::vector<std::string>{".", "..", "A.TXT", "b.txt", "semponto", "sub"}));
  // Attribute bit 16 marks a folder: "." at index 0 and "sub" at index 5 have it, and the file at
  // index 2 does not.
  EXPECT_EQ(listing.attributes[0] & 16, 16u);
  EXPECT_EQ(listing.attributes[2] & 16, 0u);
  EXPECT_EQ(listing.attributes[5] & 16, 16u);
  EXPECT_EQ(listing.last_result, 0);
  // FechaArq gives 1 when it closes an open search.
  EXPECT_EQ(closed, 1);
}

TEST_F(FilesFolders, AchaArqWithNoMatchGivesMinusOneAndThenZero) {
  tree.write_file("a.txt", "");
  int32_t result = 0;
  uint32_t handle = 0;
  unsigned char record[318];
  std::string mask = nul_padded(tree / "*.xyz", 260);
  AchaArq(record, &result, &handle, mask.data());
  EXPECT_EQ(result, -1);
  // No match leaves the invalid handle 0xFFFFFFFF in the caller's field.
  EXPECT_EQ(handle, 0xFFFFFFFFu);
  AchaArq(record, &result, &handle, mask.data());
  EXPECT_EQ(result, 0) << "a call with the invalid handle goes on to the next-entry call";
}

TEST_F(FilesFolders, AchaArqKeepsTheHandleOpenAfterTheLastEntryUntilFechaArq) {
  tree.write_file("only.txt", "");
  int32_t result = 0, closed = 0;
  uint32_t handle = 0;
  unsigned char record[318];
  std::string mask = nul_padded(tree / "only.*", 260);
  AchaArq(record, &result, &handle, mask.data());
  uint32_t open_handle = handle;
  // The rest of the test needs an open handle, so it stops here if nothing matched.
  ASSERT_NE(result, -1);
  AchaArq(record, &result, &handle, mask.data());
  EXPECT_EQ(result, 0);
  EXPECT_EQ(handle, open_handle);
  // After the last entry the handle still names the open search, so this close returns 1, while
  // the second close below finds none.
  FechaArq(record, &handle, &closed);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(handle, open_handle) << "FechaArq does not reset the handle";
  FechaArq(record, &handle, &closed);
  EXPECT_EQ(closed, 0) << "a closed handle is no longer a search";
}

// --- TestaDir, TestaFolderExist, RetornaFolderName

TEST_F(FilesFolders, TestaDirGivesTheFolderFlagAndItsReturnCode) {
  tree.make_folder("pasta");
  tree.write_file("arquivo.txt", "");
  struct Case {
    std::string path;
    char flag;
    int32_t return_code;
  };
  // A folder gives '0' and returns 0, and a file gives '2' and returns 0. A missing path gives '1'
  // and returns kitbag::return_code, which is 7 here.
  for (const Case& c : {Case{tree / "pasta", '0', 0}, Case{tree / "arquivo.txt", '2', 0},
                        Case{tree / "nada", '1', 7}}) {
    kitbag::return_code = 7;
    char flag = '?';
    EXPECT_EQ(TestaDir(nul_padded(c.path, 200).data(), &flag), c.return_code) << c.path;
    EXPECT_EQ(flag, c.flag) << c.path;
  }
}

TEST_F(FilesFolders, RetornaFolderNameLeavesTheFolderToTest) {
  tree.make_folder("pasta");
  tree.write_file("pasta/arquivo.txt", "");
  struct Case {
    std::string path;
    uint32_t length;  // 0: the path's own length
    std::string folder;
  };
  const std::string folder = tree / "pasta";
  // A folder path gives itself. A file path gives its parent, whether or not the file exists, and
  // a trailing slash is dropped. A name directly under the root gives "/", a bare name gives ".",
  // and an empty path stays empty. A length of 200 takes in the padding, and folder.size() cuts
  // the path down to the folder.
  for (const Case& c : {Case{folder, 0, folder}, Case{folder + "/arquivo.txt", 0, folder},
                        Case{folder + "/novo.txt", 0, folder}, Case{folder + "/nova/", 0, folder + "/nova"},
                        Case{folder + "/arquivo.txt", 200, folder}, Case{"/etc", 0, "/etc"},
                        Case{"/arquivo-na-raiz", 0, "/"}, Case{"solto.txt", 0, "."}, Case{"", 0, ""},
                        Case{folder + "/arquivo.txt", static_cast<uint32_t>(folder.size()), folder}}) {
    std::string field = padded(c.path, 200);
    unsigned char length[4];
    bytes::put_be32(length, c.length ? c.length : static_cast<uint32_t>(c.path.size()));
    kitbag::return_code = 4;
    // The result is kitbag::return_code unchanged (4), and the whole 200-byte field is rewritten
    // with the folder followed by NULs.
    EXPECT_EQ(RetornaFolderName(length, field.data()), 4);
    EXPECT_EQ(field, nul_padded(c.folder, 200)) << c.path;
  }
}

TEST_F(FilesFolders, TestaFolderExistTestsTheFolderOfAFileOrTheFolderItself) {
  tree.make_folder("pasta");
  tree.write_file("pasta/arquivo.txt", "");
  struct Case {
    std::string path;
    char flag;
  };
  // A path's folder decides the flag: the folder itself if the path names one, otherwise its
  // parent. It gives '0' when that folder exists, even for a file yet to be created, and '1' when
  // it does not.
  for (const Case& c : {Case{tree / "pasta/arquivo.txt", '0'}, Case{tree / "pasta", '0'},
                        Case{tree / "pasta/a-criar.txt", '0'}, Case{tree / "falta/arquivo.txt", '1'},
                        Case{tree / "falta/", '1'}}) {
    std::string field = padded(c.path, 200);
    unsigned char length[4];
    bytes::put_be32(length, static_cast<uint32_t>(c.path.size()));
    char flag = '?';
    kitbag::return_code = 6;
    int32_t code = rts::call("TestaFolderExist", length, field.data(), &flag);
    EXPECT_EQ(flag, c.flag) << c.path;
    // Only a missing folder returns kitbag::return_code (6). An existing folder returns 0.
    EXPECT_EQ(code, c.flag == '1' ? 6 : 0) << c.path;
  }
}

// --- EspacoDisponivel

struct Space {
  // Each count is preset to -1, so a field that is never written fails the checks.
  int32_t free_to_caller = -1, total = -1, total_free = -1;
  int32_t code;
};

Space espaco(const std::string& root) {
  Space s;
  s.code = EspacoDisponivel(padded(root, 8).data(), &s.free_to_caller, &s.total, &s.total_free);
  return s;
}

TEST_F(FilesFolders, EspacoDisponivelOnAMissingRootGivesThreeZeros) {
  // A root that does not exist still returns non-zero but sets all three figures to zero.
  Space s = espaco("/nao-ha");
  EXPECT_NE(s.code, 0) << "the return code is GetVersionExA's result";
  EXPECT_EQ(s.free_to_caller, 0);
  EXPECT_EQ(s.total, 0);
  EXPECT_EQ(s.total_free, 0);
}

TEST_F(FilesFolders, EspacoDisponivelKeepsWholeMegabytesOnly) {
  // The byte counts for free to caller, total and total free. 1048575 is one byte short of a
  // megabyte and truncates to 0, 3 MB plus 1048575 truncates to 3, and exactly 1048576 gives 1.
  const uint64_t counts[3] = {1048575, 3 * 1048576ull + 1048575, 1048576};
  win32_test_set_disk_space(counts);
  Space s = espaco("/");
  EXPECT_NE(s.code, 0);
  EXPECT_EQ(s.free_to_caller, 0);
  EXPECT_EQ(s.total, 3);
  EXPECT_EQ(s.total_free, 1);
}

TEST_F(FilesFolders, EspacoDisponivelOfARealDiskIsConsistent) {
  Space s = espaco("/");
  // Only relations can be checked on a real disk: free to the caller is at most total free, which
  // is at most total.
  EXPECT_GT(s.total, 0);
  EXPECT_LE(s.free_to_caller, s.total_free);
  EXPECT_LE(s.total_free, s.total);
}

}  // namespace

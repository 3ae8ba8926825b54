// FindFirstFileA, FindNextFileA and FindClose: masks, order, the record's fields and the
// handles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "temp_tree.h"
#include "win32_find.h"

namespace {

using Names = std::vector<std::string>;

// Collects every name of one search in the order it is delivered. The list is empty when
// FindFirstFileA matches nothing. Each use also checks the end of a search: the last FindNextFileA
// must fail with ERROR_NO_MORE_FILES, and FindClose must succeed.
Names find_all(const std::string& pattern) {
  Names names;
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA(pattern.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return names;
  // The first record comes from FindFirstFileA, so it is stored before FindNextFileA is first
  // called.
  do names.push_back(data.cFileName);
  while (FindNextFileA(search, &data));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_EQ(FindClose(search), TRUE_);
  return names;
}

class Win32Find : public testing::Test {
 protected:
  // The names differ in case and in extension, so masks can be checked for matching without regard
  // to case. b.txt holds 5 bytes for the size check, and sub gives a folder entry.
  void SetUp() override {
    tree.write_file("b.txt", "12345");
    tree.write_file("A.TXT", "");
    tree.write_file("readme", "");
    tree.write_file("c.TXT.bak", "");
    tree.make_folder("sub");
  }
  TempTree tree;
};

TEST_F(Win32Find, MasksMatchWithoutRegardToCase) {
  struct Case {
    const char* mask;
    Names names;
  };
  // The expected order is "." and ".." first, then names sorted without regard to case. "?.TXT"
  // matches only one-letter names before the extension. "*.txt" does not take c.TXT.bak, whose
  // name ends in .bak.
  for (const Case& c : {Case{"*.*", {".", "..", "A.TXT", "b.txt", "c.TXT.bak", "readme", "sub"}},
                        Case{"*", {".", "..", "A.TXT", "b.txt", "c.TXT.bak", "readme", "sub"}},
                        Case{"*.txt", {"A.TXT", "b.txt"}}, Case{"?.TXT", {"A.TXT", "b.txt"}},
                        Case{"read*.*", {"readme"}}, Case{"B.TXT", {"b.txt"}},
                        Case{"*.xyz", {}}}) {
    EXPECT_EQ(find_all(tree / c.mask), c.names) << c.mask;
  }
}

TEST_F(Win32Find, FillsTheRecordAtItsOffsetsAndNoFurther) {
  // The record is prefilled with 0xEE. Any byte the search does not write keeps that value, so
  // writes beyond the fields can be seen.
  unsigned char record[320];
  std::memset(record, 0xEE, sizeof record);
  auto* data = reinterpret_cast<WIN32_FIND_DATAA*>(record);
  HANDLE search = FindFirstFileA((tree / "b.txt").c_str(), data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  uint32_t attributes, size_low;
  std::memcpy(&attributes, record + 0, 4);
  std::memcpy(&size_low, record + 32, 4);
  // 0x80 is what a plain file reports, the value the paths test labels FILE_ATTRIBUTE_NORMAL.
  EXPECT_EQ(attributes, 0x80u);
  EXPECT_EQ(size_low, 5u);
  EXPECT_STREQ(reinterpret_cast<const char*>(record + 44), "b.txt");
  EXPECT_EQ(record[304], 0) << "no alternate name";
  // The alternate name starts at 304 and takes 14 bytes, ending at 318. So bytes 318 and 319 must
  // keep 0xEE.
  EXPECT_EQ(record[318], 0xEE);
  EXPECT_EQ(record[319], 0xEE);
  uint32_t write_high;
  std::memcpy(&write_high, record + 24, 4);
  // The high half of the last-write time is at offset 24. A lower bound on it shows a real time
  // was stored, not zero.
  EXPECT_GT(write_high, 0x01D00000u) << "a time after 1601 in 100-nanosecond steps";
  FindClose(search);
}

TEST_F(Win32Find, FoldersAreMarkedAndAMissingFolderFails) {
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA((tree / "sub").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  FindClose(search);
  // A mask inside a folder that does not exist fails with the path error. No match in an existing
  // folder fails with the file error.
  EXPECT_EQ(FindFirstFileA((tree / "none/*.*").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(FindFirstFileA((tree / "*.xyz").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// A.TXT is renamed after FindFirstFileA has already delivered ".". The rest lacks both A.TXT and
// z.txt. This shows the names were listed at the start, and an entry gone since then is skipped.
TEST_F(Win32Find, TheListingIsTakenAtTheStartAndPassesOverRemovedEntries) {
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA((tree / "*.*").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  ASSERT_EQ(std::rename((tree / "A.TXT").c_str(), (tree / "z.txt").c_str()), 0);
  Names rest;
  while (FindNextFileA(search, &data)) rest.push_back(data.cFileName);
  EXPECT_EQ(rest, (Names{"..", "b.txt", "c.TXT.bak", "readme", "sub"}))
      << "a renamed entry is not delivered again under its new name";
  FindClose(search);
}

// INVALID_HANDLE_VALUE and a handle that is already closed are both refused. After the first
// FindClose, neither FindClose nor FindNextFileA accepts the handle again.
TEST_F(Win32Find, HandlesThatAreNoSearchAreRefused) {
  WIN32_FIND_DATAA data;
  EXPECT_EQ(FindNextFileA(INVALID_HANDLE_VALUE, &data), FALSE_);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(FindClose(INVALID_HANDLE_VALUE), FALSE_);
  HANDLE search = FindFirstFileA((tree / "*.*").c_str(), &data);
  EXPECT_EQ(FindClose(search), TRUE_);
  EXPECT_EQ(FindClose(search), FALSE_);
  EXPECT_EQ(FindNextFileA(search, &data), FALSE_);
}

}  // namespace

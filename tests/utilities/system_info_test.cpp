/*
 * Tests the volume serial, user name, computer name and hexadecimal conversion entry points,
 * mostly against values injected into the Win32 layer. The fixture zeroes the library return code
 * before each test and clears every injected value afterwards, so a test that injects nothing gets
 * the real system's answer. sis_vol prefills its 10-byte field with '?' so that any byte SisVol
 * leaves unwritten shows up in the comparison. The last test shows that entries which set no code
 * of their own return whatever Usuario last stored.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "library.h"
#include "system_info.h"
#include "temp_tree.h"
#include "win32_system_info.h"
#include "win32_volume.h"

namespace {

class SystemInfo : public testing::Test {
 protected:
  void SetUp() override { kitbag::return_code = 0; }
  void TearDown() override {
    win32_test_set_volume_serial(nullptr);
    win32_test_set_user_name(nullptr);
    win32_test_set_computer_name(nullptr);
  }
};

std::string sis_vol() {
  char text[10];
  std::memset(text, '?', sizeof text);
  SisVol(text);
  return std::string(text, sizeof text);
}

TEST_F(SystemInfo, SisVolShowsTheSerialAsEightHexDigitsSplitByAHyphen) {
  struct Case {
    DWORD serial;
    const char* text;
  };
  for (const Case& c : {Case{0x1A2B3C4D, " 1A2B-3C4D"}, Case{0x0000ABCD, " 0000-ABCD"},
                        Case{0xF00D0001, " F00D-0001"}, Case{0, "          "}}) {
    win32_test_set_volume_serial(&c.serial);
    EXPECT_EQ(sis_vol(), c.text) << std::hex << c.serial;
  }
}

TEST_F(SystemInfo, SisVolOfTheRealCurrentVolumeIsStable) {
  std::string first = sis_vol();
  EXPECT_EQ(sis_vol(), first);
  ASSERT_EQ(first.size(), 10u);
  if (first != std::string(10, ' ')) {
    EXPECT_EQ(first[0], ' ');
    EXPECT_EQ(first[5], '-');
    // Positions 1-4 and 6-9 must be upper-case hexadecimal digits only, around the hyphen at 5.
    EXPECT_EQ(first.find_first_not_of("0123456789ABCDEF", 1), 5u);
    EXPECT_EQ(first.find_first_not_of("0123456789ABCDEF", 6), std::string::npos);
  }
}

TEST_F(SystemInfo, SisVolOnAFailedQueryGivesTenSpacesNotAnEarlierSerial) {
  DWORD serial = 0x12345678;
  win32_test_set_volume_serial(&serial);
  EXPECT_EQ(sis_vol(), " 1234-5678");
  auto previous = std::filesystem::current_path();
  {
    TempTree tree;
    tree.make_folder("gone");
    // With the current directory deleted the volume query fails, and SisVol must give blanks
    // rather than the serial it returned just before.
    ASSERT_EQ(chdir((tree / "gone").c_str()), 0);
    ASSERT_EQ(rmdir((tree / "gone").c_str()), 0);
    EXPECT_EQ(sis_vol(), "          ");
    // The working directory goes back before TempTree's destructor removes the tree.
    std::filesystem::current_path(previous);
  }
}

TEST_F(SystemInfo, UsuarioWritesTheNameAndTurnsNulsIntoSpaces) {
  win32_test_set_user_name("ana");
  std::string field(60, 'X');
  EXPECT_NE(Usuario(field.data()), 0);
  // Only four bytes change: the three letters and the name's terminating NUL, which is turned into
  // a space.
  EXPECT_EQ(field, "ana " + std::string(56, 'X'));

  // Every NUL in the first 30 bytes becomes a space, not only the one after the name; the 'Y's
  // beyond are untouched.
  std::string with_nuls = std::string(30, '\0') + std::string(30, 'Y');
  EXPECT_NE(Usuario(with_nuls.data()), 0);
  EXPECT_EQ(with_nuls, "ana" + std::string(27, ' ') + std::string(30, 'Y'));
}

TEST_F(SystemInfo, UsuarioWithANameThatDoesNotFitSetsZeroAndWritesNoName) {
  win32_test_set_user_name(std::string(60, 'n').c_str());
  // A 60-character name does not fit: Usuario returns 0 and stores 0 as the return code, and the
  // NULs are still blanked.
  std::string field = std::string(10, '\0') + std::string(50, 'X');
  kitbag::return_code = 9;
  EXPECT_EQ(Usuario(field.data()), 0);
  EXPECT_EQ(kitbag::return_code, 0);
  EXPECT_EQ(field, std::string(10, ' ') + std::string(50, 'X'));
}

TEST_F(SystemInfo, ComputerNameLeavesTheNameNulTerminatedAndItsLength) {
  win32_test_set_computer_name("CAIXA");
  char field[60];
  std::memset(field, 'Z', sizeof field);
  uint32_t size = 60;
  EXPECT_NE(ComputerNameL(field, &size), 0);
  EXPECT_EQ(std::string(field, 7), std::string("CAIXA\0Z", 7));
  EXPECT_EQ(size, 5u);

  std::memset(field, 'Z', sizeof field);
  // Five bytes cannot hold "CAIXA" and its NUL, so the call fails, reports 6 and writes nothing
  // into the field.
  size = 5;  // no room for the NUL
  EXPECT_EQ(ComputerNameL(field, &size), 0);
  EXPECT_EQ(size, 6u) << "the size needed, with the NUL";
  EXPECT_EQ(std::string(field, 60), std::string(60, 'Z'));
}

TEST_F(SystemInfo, ConvHexGivesRightAlignedUpperCaseDigitsAndConsumesTheNumber) {
  struct Case {
    const char* number;
    const char* hexadecimal;
  };
  // 9999999999 exceeds 32 bits and needs nine hex digits; zero gives all blanks; leading spaces
  // read as zeros; "0000000A55" gives 9B, that is 155.
  for (const Case& c : {Case{"0000000255", "        FF"}, Case{"0000000000", "          "},
                        Case{"9999999999", " 2540BE3FF"}, Case{"0000000016", "        10"},
                        Case{"       255", "        FF"}, Case{"0000000A55", "        9B"}}) {
    char number[10], hexadecimal[10];
    std::memcpy(number, c.number, 10);
    std::memset(hexadecimal, '?', 10);
    ConvHex(number, hexadecimal);
    EXPECT_EQ(std::string(hexadecimal, 10), c.hexadecimal) << c.number;
    // ConvHex consumes its input and leaves the number field as ten zeros.
    EXPECT_EQ(std::string(number, 10), "0000000000") << c.number;
  }
}

TEST_F(SystemInfo, EntriesThatSetNothingReturnTheSharedReturnCode) {
  win32_test_set_user_name("ana");
  char field[60];
  std::memset(field, ' ', sizeof field);
  int32_t set = Usuario(field);
  ASSERT_NE(set, 0);
  char volume[10], number[10] = {'0', '0', '0', '0', '0', '0', '0', '0', '1', '7'}, hexadecimal[10];
  // SisVol and ConvHex return the code Usuario just stored: nonzero after success, 0 after the
  // failure below.
  EXPECT_EQ(SisVol(volume), set);
  EXPECT_EQ(ConvHex(number, hexadecimal), set);

  win32_test_set_user_name(std::string(70, 'n').c_str());
  EXPECT_EQ(Usuario(field), 0);
  EXPECT_EQ(SisVol(volume), 0);
}

}  // namespace

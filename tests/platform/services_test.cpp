/*
 * Tests the run-time's services as a COBOL program calls them: memory, virtual files, NUMVAL
 * parsing, day numbers, the current-date stamp, lower-casing, the FHREDIR stub, directory changes
 * and the Win32 file calls. Hooks from rts_testing.h plan an allocation or vfile-open failure, fix
 * the clock, or record FHREDIR calls while a FhredirRecording lives, so outcomes that the system
 * would not produce on demand can be checked. The file tests fork children to check behaviour
 * between processes and use an alarm so that an open that blocks ends the child instead of the
 * test.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "rts.h"
#include "rts_testing.h"
#include "win32_files.h"

TEST(Memory, AllocatesClearedBlocksAndFailsOnRequest) {
  void* p = nullptr;
  ASSERT_EQ(CBL_ALLOC_MEM(&p, 16, 0), 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::memcmp(p, std::string(16, '\0').data(), 16), 0);
  EXPECT_EQ(CBL_FREE_MEM(p), 0);

  // Plans a failure of the second allocation: the first still succeeds, and the failing one writes
  // null over the preset non-null pointer.
  rts_test_fail_allocation(2);
  void* first = nullptr;
  void* second = reinterpret_cast<void*>(1);
  EXPECT_EQ(CBL_ALLOC_MEM(&first, 8, 0), 0);
  EXPECT_NE(CBL_ALLOC_MEM(&second, 8, 0), 0);
  EXPECT_EQ(second, nullptr);
  CBL_FREE_MEM(first);
}

TEST(VirtualFiles, ReadBackWhatWasWrittenAndNulsElsewhere) {
  uint16_t h = 0;
  char status[2];
  ASSERT_EQ(CBL_OPEN_VFILE(&h, status), 0);
  EXPECT_EQ(std::string(status, 2), "00");
  EXPECT_NE(h, 0);
  // Writing 5 bytes at offset 39 and reading 8 from 37 covers two unwritten bytes before and one
  // after, which read back as NUL.
  uint32_t offset = 39, length = 5;
  ASSERT_EQ(CBL_WRITE_VFILE(&h, &offset, &length, "hello"), 0);
  char buffer[8];
  uint32_t read_offset = 37, read_length = 8;
  ASSERT_EQ(CBL_READ_VFILE(&h, &read_offset, &read_length, buffer), 0);
  EXPECT_EQ(std::string(buffer, 8), std::string("\0\0hello\0", 8));
  EXPECT_EQ(CBL_CLOSE_VFILE(&h), 0);
}

TEST(VirtualFiles, OpenFailsWithThePlannedStatus) {
  // Each planned status is two characters, a digit and a space or two digits, and the open must
  // report it in the status field.
  for (const char* s : {"1 ", "2 ", "14", "37"}) {
    rts_test_fail_vfile_open(s);
    uint16_t h = 0;
    char status[2] = {'0', '0'};
    EXPECT_NE(CBL_OPEN_VFILE(&h, status), 0);
    EXPECT_EQ(std::string(status, 2), s);
  }
  uint16_t h = 0;
  char status[2];
  EXPECT_EQ(CBL_OPEN_VFILE(&h, status), 0) << "a planned failure happens once";
  CBL_CLOSE_VFILE(&h);
}

// Trailing signs count ("12.5-" is negative), inner spaces join digits ("2013 03 05"), "-0" is not
// negative, text with a non-digit such as "12a" gives all zeros, and fraction_digits keeps leading
// zeros, so ".05" is fraction 5 with 2 digits.
TEST(Numval, TableOfTexts) {
  struct Case {
    const char* text;
    bool negative;
    uint64_t integer, fraction;
    int digits;
  } cases[] = {
      {"  123  ", false, 123, 0, 0},
      {"-12.75", true, 12, 75, 2},
      {"+0005", false, 5, 0, 0},
      {"12.5-", true, 12, 5, 1},
      {"2013 03 05", false, 20130305, 0, 0},
      {"      ", false, 0, 0, 0},
      {"12a", false, 0, 0, 0},
      {"-0", false, 0, 0, 0},
      {"999999999999999999", false, 999999999999999999ull, 0, 0},
      {".05", false, 0, 5, 2},
  };
  for (const Case& c : cases) {
    RtsDecimal v = rts_numval(c.text, std::strlen(c.text));
    EXPECT_EQ(v.negative, c.negative) << c.text;
    EXPECT_EQ(v.integer, c.integer) << c.text;
    EXPECT_EQ(v.fraction, c.fraction) << c.text;
    EXPECT_EQ(v.fraction_digits, c.digits) << c.text;
  }
}

// The integer part is exact over the whole signed and unsigned 64-bit range; of a larger
// one the low-order 64 bits and the low-order 18 digits remain.
TEST(Numval, ExactOverTheWholeSixtyFourBitRange) {
  struct Case {
    const char* text;
    bool negative;
    uint64_t integer, low_digits;
  } cases[] = {
      {"1000000000000000000", false, 1000000000000000000ull, 0},
      {"9223372036854775807", false, 9223372036854775807ull, 223372036854775807ull},
      {"-9223372036854775808", true, 9223372036854775808ull, 223372036854775808ull},
      {"18446744073709551615", false, 18446744073709551615ull, 446744073709551615ull},
      {" 12345678901234567890.5 ", false, 12345678901234567890ull, 345678901234567890ull},
      {"18446744073709551616", false, 0, 446744073709551616ull},
      {"123456789012345678901", false, 12776324570088369205ull, 456789012345678901ull},
  };
  // low_digits is the integer part modulo 10^18, e.g. 9223372036854775807 keeps
  // 223372036854775807; 18446744073709551616 is 2^64, so the 64-bit part wraps to 0 while its low
  // 18 digits survive, and the fraction of " 12345678901234567890.5 " is ignored here.
  for (const Case& c : cases) {
    RtsDecimal v = rts_numval(c.text, std::strlen(c.text));
    EXPECT_EQ(v.negative, c.negative) << c.text;
    EXPECT_EQ(v.integer, c.integer) << c.text;
    EXPECT_EQ(v.low_digits, c.low_digits) << c.text;
  }
}

// Day 1 is 1601-01-01, so 1601-12-31 is day 365; 2000-02-29 exists but 1900-02-29 does not,
// 1600-12-31 lies before day 1, and 3067671 (9999-12-31) is the last day, so 0 and 3067672 give 0.
TEST(DayNumbers, BothWays) {
  struct Case {
    int32_t date, day;
  } cases[] = {{16010101, 1}, {16011231, 365}, {20000229, 145791}, {99991231, 3067671}};
  for (const Case& c : cases) {
    EXPECT_EQ(rts_integer_of_date(c.date), c.day) << c.date;
    EXPECT_EQ(rts_date_of_integer(c.day), c.date) << c.day;
  }
  for (int32_t bad : {19000229, 20010431, 16001231, 20011301, 20010100, 0})
    EXPECT_EQ(rts_integer_of_date(bad), 0) << bad;
  EXPECT_EQ(rts_date_of_integer(0), 0);
  EXPECT_EQ(rts_date_of_integer(3067672), 0);
}

// A fixed clock gives the first 14 characters exactly; with the real clock, positions 14 and 15
// are digits too and position 16 holds the sign of the offset.
TEST(CurrentDate, HasTheStampLayoutAndFollowsAFixedClock) {
  char stamp[21];
  rts_test_set_clock("20130305140759");
  rts_current_date(stamp);
  EXPECT_EQ(std::string(stamp, 14), "20130305140759");
  rts_test_set_clock(nullptr);
  rts_current_date(stamp);
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(stamp[i] >= '0' && stamp[i] <= '9') << i;
  EXPECT_TRUE(stamp[16] == '+' || stamp[16] == '-');
}

TEST(LowerCase, OnlyAtoZ) {
  char out[8];
  // Every byte other than A to Z, including the one above 0x7F, is copied unchanged.
  rts_lower_case(out, "AbZ\xC0\x31-_.", 8);
  EXPECT_EQ(std::string(out, 8), std::string("abz\xC0\x31-_.", 8));
}

// Each operation code answers in the first two bytes of the FCD (00, 35 or 47 here) and the call
// itself returns 0; the recording keeps each call's FCD address and operation bytes in order.
TEST(Fhredir, AnswersAsForAFileThatDoesNotExistAndRecordsTheCall) {
  FhredirRecording recording;
  struct Case {
    unsigned char op[2];
    const char* status;
  } cases[] = {{{0x00, 0x06}, "00"}, {{0xFA, 0xDC}, "00"}, {{0xFA, 0xDD}, "00"},
               {{0xFA, 0x00}, "35"}, {{0xFA, 0x08}, "35"}, {{0xFA, 0xF5}, "47"}};
  unsigned char fcd[100] = {};
  for (const Case& c : cases) {
    EXPECT_EQ(FHREDIR(const_cast<unsigned char*>(c.op), fcd), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(fcd), 2), c.status);
  }
  auto calls = recording.calls();
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[3].fcd, fcd);
  EXPECT_EQ(calls[3].operation, cases[3].op);
}

// Only while a test records does FHREDIR keep its calls: a program that commits or asks
// for file information again and again keeps nothing of them.
TEST(Fhredir, KeepsARecordOnlyWhileATestRecords) {
  unsigned char commit[2] = {0xFA, 0xDC};
  unsigned char fcd[100] = {};
  {
    // The recording is scoped: once it is destroyed, rts_test_fhredir_calls is empty again.
    FhredirRecording recording;
    FHREDIR(commit, fcd);
    FHREDIR(commit, fcd);
    EXPECT_EQ(recording.calls().size(), 2u);
  }
  EXPECT_TRUE(rts_test_fhredir_calls().empty());
  // A thousand calls with no recording still answer 00 and leave nothing kept.
  for (int i = 0; i < 1000; ++i) FHREDIR(commit, fcd);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(fcd), 2), "00");
  EXPECT_TRUE(rts_test_fhredir_calls().empty());
  // A new recording starts empty and records again.
  FhredirRecording recording;
  FHREDIR(commit, fcd);
  EXPECT_EQ(recording.calls().size(), 1u);
}

TEST(ChangeDir, EndsTheNameAtASpace) {
  char original[4096];
  ASSERT_NE(getcwd(original, sizeof original), nullptr);
  // The name ends at the first space, so the directory becomes /tmp and the text after it is never
  // used.
  EXPECT_EQ(CBL_CHANGE_DIR("/tmp  ignored"), 0);
  char now[4096];
  ASSERT_NE(getcwd(now, sizeof now), nullptr);
  EXPECT_STREQ(now, "/tmp");
  EXPECT_NE(CBL_CHANGE_DIR("/no/such/folder"), 0);
  // Restores the working directory so later tests resolve relative paths as before.
  ASSERT_EQ(chdir(original), 0);
}

TEST(Files, ShareModeZeroExcludesOtherOpenersAcrossProcesses) {
  std::string path = testing::TempDir() + "/share_test.txt";
  // Share mode 0 lets no other opener in while this handle is open.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The child exits 0 only if its open is refused with ERROR_SHARING_VIOLATION, so the exclusion
  // is shown to hold in another process.
  pid_t child = fork();
  if (child == 0) {
    HANDLE other = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    _exit(other == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // A second open in the same process is refused the same way.
  HANDLE same_process = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
  EXPECT_EQ(same_process, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);

  // The write goes to offset 3 through OVERLAPPED, giving a size of 6; high is preset to 99 so the
  // test sees it written as 0.
  OVERLAPPED at{};
  at.Offset = 3;
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(h, "abc", 3, &written, &at));
  EXPECT_EQ(written, 3u);
  DWORD high = 99;
  EXPECT_EQ(GetFileSize(h, &high), 6u);
  EXPECT_EQ(high, 0u);
  EXPECT_TRUE(CloseHandle(h));
  // Once the holder has closed it, the same exclusive open succeeds.
  HANDLE again = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
  EXPECT_NE(again, INVALID_HANDLE_VALUE) << "free once the holder closed it";
  CloseHandle(again);
}

// Opening never waits: a FIFO that no process reads is refused at once (a child that hangs in
// the open is ended by its alarm), one with a reader opens and its writes reach the reader.
// GetFileType tells each kind of file apart.
TEST(Files, OpeningNeverWaitsAndTheTypeTellsWhatWasOpened) {
  // The process id keeps the names of parallel runs apart.
  const std::string fifo = testing::TempDir() + "/files_fifo_" + std::to_string(getpid());
  const std::string regular = testing::TempDir() + "/files_regular_" + std::to_string(getpid());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  pid_t child = fork();
  if (child == 0) {
    // If the open blocked, the alarm would kill the child, WIFEXITED would be false and the check
    // below would fail instead of hanging.
    alarm(5);
    HANDLE h = CreateFileA(fifo.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    _exit(h == INVALID_HANDLE_VALUE ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

  // The reader opens non-blocking so it does not wait for a writer; with it open, a writer's open
  // of the FIFO succeeds.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  struct Case {
    std::string name;
    DWORD type;
  } cases[] = {{fifo, FILE_TYPE_PIPE}, {regular, FILE_TYPE_DISK}, {"/dev/null", FILE_TYPE_CHAR}};
  for (const Case& c : cases) {
    HANDLE h = CreateFileA(c.name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << c.name;
    EXPECT_EQ(GetFileType(h), c.type) << c.name;
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(h, "abc", 3, &written, nullptr)) << c.name;
    EXPECT_EQ(written, 3u) << c.name;
    CloseHandle(h);
  }
  char got[8] = {};
  // Only the FIFO's write reaches the reader, so exactly 3 bytes arrive.
  EXPECT_EQ(read(reader, got, sizeof got), 3);
  EXPECT_STREQ(got, "abc");
  close(reader);
  // An invalid handle gives FILE_TYPE_UNKNOWN and sets ERROR_INVALID_HANDLE.
  EXPECT_EQ(GetFileType(INVALID_HANDLE_VALUE), FILE_TYPE_UNKNOWN);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  unlink(fifo.c_str());
  unlink(regular.c_str());
}

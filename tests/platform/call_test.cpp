#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "child_process.h"
#include "installed_copy.h"
#include "rts.h"
#include "rts_testing.h"

// An entry of the test program itself: found by name like any library's entry.
CBL_ENTRY int32_t Platform_Echo_Entry(int32_t* a, int32_t* b) { return (a ? *a : -1) * 100 + (b ? *b : -1); }

TEST(CallByName, FindsAnEntryWithoutRegardToCaseAndPassesTheSlots) {
  int32_t a = 3, b = 4;
  EXPECT_EQ(rts::call("platform_echo_entry", &a, &b), 304);
  EXPECT_EQ(rts::call("PLATFORM-ECHO-ENTRY", &a, &b), 304);
  EXPECT_EQ(rts::call("Platform_Echo_Entry", &a), 3 * 100 - 1) << "an omitted parameter is null";
}

TEST(CallByName, NameEndsAtFirstSpace) {
  int32_t a = 1, b = 2;
  const char name[] = "PLATFORM_ECHO_ENTRY   trailing";
  const uintptr_t argv[] = {reinterpret_cast<uintptr_t>(&a), reinterpret_cast<uintptr_t>(&b)};
  EXPECT_EQ(rts_call(name, sizeof name - 1, 2, argv), 102);
}

TEST(CallByName, EveryUnresolvableNameGivesTheSameValue) {
  void* a = rts_locate("XYZZY", 5);
  void* b = rts_locate("XXXYZ", 5);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, rts_unresolved());
  EXPECT_NE(rts_locate("platform_echo_entry", 19), a);
}

TEST(CallByName, WindowsLibraryNamesLoadTheStandIn) {
  for (const char* name : {"KERNEL32", "USER32", "GDI32", "ADVAPI32"})
    EXPECT_NE(rts_locate(name, std::strlen(name)), rts_unresolved()) << name;
  EXPECT_NE(rts_locate("getlasterror", 12), rts_unresolved());
}

TEST(CallByName, ALibraryMadeUnavailableIsUnresolved) {
  rts_test_set_library("GDI32", "/nonexistent/libgdi32.so");
  EXPECT_EQ(rts_locate("GDI32", 5), rts_unresolved());
  rts_test_set_library("GDI32", nullptr);
  EXPECT_NE(rts_locate("GDI32", 5), rts_unresolved());
}

TEST(CallByName, TheMySqlClientIsFoundAsLibmysql) {
  ASSERT_NE(rts_locate("libmysql", 8), rts_unresolved());
  EXPECT_NE(rts_locate("mysql_init", 10), rts_unresolved());
}

TEST(CallByNameDeathTest, AMissingCalleeEndsTheRunWithAMessage) {
  EXPECT_EXIT(rts::call("NO_SUCH_PROGRAM_ANYWHERE"), testing::ExitedWithCode(173),
              "called program not found: NO_SUCH_PROGRAM_ANYWHERE");
}

TEST(CallByNameDeathTest, ANameOfASystemFunctionWithNoLibraryEndsTheRun) {
  // The C library has each of these; none is an application program here.
  for (const char* name : {"SYSTEM", "EXIT", "READ", "RENAME"})
    EXPECT_EXIT(rts::call(name), testing::ExitedWithCode(173),
                std::string("called program not found: ") + name);
}

// RTS_LIBRARY_PATH with one more folder, for as long as it lives; the run-time reads the
// variable on each load.
class LibraryPathWith {
 public:
  explicit LibraryPathWith(const std::string& folder) {
    const char* path = std::getenv("RTS_LIBRARY_PATH");
    saved_ = path ? path : "";
    setenv("RTS_LIBRARY_PATH", (saved_ + ":" + folder).c_str(), 1);
  }
  ~LibraryPathWith() { setenv("RTS_LIBRARY_PATH", saved_.c_str(), 1); }
  LibraryPathWith(const LibraryPathWith&) = delete;
  LibraryPathWith& operator=(const LibraryPathWith&) = delete;

 private:
  std::string saved_;
};

TEST(CallByName, AProgramNamedLikeASystemFunctionRunsFromItsOwnLibrary) {
  // libabs.so, libtime.so and liblink.so, on the library path, not loaded yet.
  const LibraryPathWith namesakes(NAMESAKE_LIBRARY_DIR);
  const struct {
    const char* name;
    int32_t result;
  } cases[] = {{"ABS", 4242}, {"TIME", 4243}, {"LINK", 4244}};
  for (const auto& c : cases) {
    EXPECT_EQ(rts::call(c.name), c.result) << c.name;
    EXPECT_EQ(rts::call(c.name), c.result) << c.name << ", resolved again";
  }
}

CBL_ENTRY int32_t Platform_Other_Entry(int32_t* a, int32_t*) { return a ? -*a : 0; }

TEST(CallByName, ANameBufferThatChangesIsLookedUpAgain) {
  // The same place in a caller (one buffer) names two entries one after the other.
  char name[32] = "PLATFORM_ECHO_ENTRY";
  int32_t a = 5, b = 6;
  const uintptr_t argv[] = {reinterpret_cast<uintptr_t>(&a), reinterpret_cast<uintptr_t>(&b)};
  EXPECT_EQ(rts_call(name, sizeof name, 2, argv), 506);
  std::strcpy(name, "PLATFORM_OTHER_ENTRY");
  EXPECT_EQ(rts_call(name, sizeof name, 2, argv), -5);
  std::strcpy(name, "PLATFORM_ECHO_ENTRY");
  EXPECT_EQ(rts_call(name, sizeof name, 2, argv), 506);
}

TEST(CallByName, ALibrarysOtherEntriesAreFoundOnceItIsLoaded) {
  // JustLeft is an entry of libkitbag.so, which nothing in this program has loaded yet.
  EXPECT_EQ(rts_locate("JustLeft", 8), rts_unresolved());
  ASSERT_NE(rts_locate("KITBAG", 6), rts_unresolved());
  EXPECT_NE(rts_locate("JUSTLEFT", 8), rts_unresolved());
  EXPECT_EQ(rts_locate("justleft", 8), rts_locate("JustLeft", 8));
}

// A library that someone else loaded into the process (the COBOL run-time's CALL, the
// program's link; here the test's own dlopen) has its entries found by name, after the
// program's own entries.
class CallByNameOtherLoader : public ::testing::Test {
 protected:
  void SetUp() override { rts_test_clear_call_cache(); }
  void TearDown() override {
    if (peer_) dlclose(peer_);
    rts_test_clear_call_cache();
  }
  void load_peer() {
    peer_ = dlopen(CALL_PEER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(peer_, nullptr) << dlerror();
  }
  void* peer_ = nullptr;
};

TEST_F(CallByNameOtherLoader, FindsTheEntriesOfALibraryThatSomeoneElseLoaded) {
  ASSERT_EQ(rts_locate("Peer_Only_Entry", 15), rts_unresolved()) << "nothing has loaded it yet";
  load_peer();
  EXPECT_EQ(rts_locate("PEER-ONLY-ENTRY", 15), dlsym(peer_, "Peer_Only_Entry"));
  int32_t a = 5;
  EXPECT_EQ(rts::call("peer_only_entry", &a), 1005);
}

TEST_F(CallByNameOtherLoader, TheProgramsOwnEntryStillComesFirst) {
  load_peer();
  ASSERT_NE(dlsym(peer_, "Platform_Echo_Entry"), nullptr);
  int32_t a = 3, b = 4;
  EXPECT_EQ(rts::call("PLATFORM_ECHO_ENTRY", &a, &b), 304);
  EXPECT_EQ(rts_locate("platform_echo_entry", 19), reinterpret_cast<void*>(&Platform_Echo_Entry));
}

TEST_F(CallByNameOtherLoader, TheyComeBeforeALibraryNamedAfterTheCall) {
  // An application's own program, in a library the program is linked with or that the COBOL
  // run-time loaded, is the one the application means, not a library of that name on the path.
  load_peer();
  const LibraryPathWith namesakes(NAMESAKE_LIBRARY_DIR);
  EXPECT_EQ(rts::call("LABS"), -4245) << "the peer's entry, not liblabs.so's";
}

// Every case of call by name that depends on who loaded what, each in a fresh process of the
// probe program (linked with TABRELAY, KITBAG, MNULFIM, an application library with its own
// NAMEWARP, the application's libutil.so, libcrypt.so, libq.so.1 and libmid.so, and the system's
// zlib, libcrypto and ncurses), once for each place the libraries may lie (the build folder, a copy in a folder of
// its own, and a copy installed below the system's library folder) and for each way the probe
// was built (position-independent, and without PIE taking rts_locate's address in its own
// code). The probe prints one line per step. In the steps, the settings and the output, "{lib}"
// stands for the folder the libraries were loaded from, "{app}" for the application's NAMEWARP
// library, "{apps}" for the application's folder of libraries linked with the probe or named
// like the C library's,
// "{namesakes}" for the folder of the application's programs named like system functions,
// "{client}" for a folder of its own holding a copy of the MariaDB client with zlib, libssl and
// libcrypto (or libraries that stand for other clients, with zlib and libcrypto), "{unloaded}"
// for the folder of the application's liba.so, libb.so and plug-ins, "{cob}" for one holding a copy of the COBOL run-time with ncurses, "{zlibdir}" for
// the system folder that holds zlib, "{libcrypto}" and "{libcob}" for those libraries' file
// names, and "{address}" for where the probe's own address of rts_locate lies.
std::string real_path(const std::string& path) {
  return std::filesystem::weakly_canonical(path).string();
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string file_name(const std::string& path) { return std::filesystem::path(path).filename().string(); }

enum class Probe { kPie, kWithoutPie };

void PrintTo(Probe probe, std::ostream* os) { *os << (probe == Probe::kPie ? "Pie" : "WithoutPie"); }

// What a row needs of the system beyond the build, found when the build was configured.
enum class Need { kZlib, kLibcrypto, kNcurses, kClientCopy, kClientStandIns, kCobolCopy };

struct SystemLibrary {
  const char* name;  // what the row needs it as
  const char* path;  // where the build found it; empty when it did not
};

std::vector<SystemLibrary> libraries_for(Need need) {
  switch (need) {
    case Need::kZlib: return {{"zlib (libz.so.1)", CALL_TEST_ZLIB}};
    case Need::kLibcrypto: return {{"libcrypto", CALL_TEST_LIBCRYPTO}};
    case Need::kNcurses: return {{"ncurses (libncursesw)", CALL_TEST_NCURSES}};
    case Need::kClientCopy:
      return {{"the MariaDB client (libmariadb.so.3)", CALL_TEST_MARIADB},
              {"zlib (libz.so.1)", CALL_TEST_ZLIB},
              {"libssl", CALL_TEST_LIBSSL},
              {"libcrypto", CALL_TEST_LIBCRYPTO}};
    case Need::kClientStandIns:
      return {{"zlib (libz.so.1)", CALL_TEST_ZLIB},
              {"libcrypto", CALL_TEST_LIBCRYPTO},
              {"a client named libmysqlclient.so.24", CLIENT_STAND_IN_DIR "/libmysqlclient.so.24"},
              {"a client named libsqlbridge.so.2", CLIENT_STAND_IN_DIR "/libsqlbridge.so.2"}};
    case Need::kCobolCopy:
      return {{"the COBOL run-time (libcob)", CALL_TEST_LIBCOB}, {"ncurses (libncursesw)", CALL_TEST_NCURSES}};
  }
  return {};
}

struct ProbeCase {
  const char* id;
  const char* what;
  std::vector<std::string> steps;
  std::string library_path;  // RTS_LIBRARY_PATH; unset when empty (the run-time's own folder)
  int exit_code;
  const char* output;
  std::vector<Need> needs = {};
  std::string folder = "";    // the current folder the probe starts in; unchanged when empty
  std::string ld_first = "";  // a folder searched by the loader before the libraries' own
  std::string libmysql = "";  // RTS_LIBMYSQL; unset when empty
};

const std::vector<ProbeCase>& probe_cases() {
  static const std::string peer = CALL_PEER_LIBRARY;
  static const char* const kNamesakes = "{lib}:{namesakes}";
  // A client located as TABRELAY does, then what a client brings (zlib, libcrypto) asked for.
  static const std::vector<std::string> kClientLocatedSteps = {"locate", "libmysql", "locate", "CRC32", "locate",
                                                               "MD5",    "locate",   "COMPRESS", "call", "CRC32"};
  static const char* const kNothingTheClientBringsAnswers =
      "library\nunresolved\nunresolved\nunresolved\nrts: called program not found: CRC32\n";
  static const std::vector<ProbeCase> cases = {
      {"ProgramsNamedLikeCFunctions", "programs named like C functions, each in its own library on the path",
       {"call", "ABS", "call", "TIME", "call", "LINK"}, kNamesakes, 0, "4242\n4243\n4244\n"},
      {"SystemFoundNowhere", "SYSTEM found nowhere", {"call", "SYSTEM"}, "", 173,
       "rts: called program not found: SYSTEM\n"},
      {"ExitFoundNowhere", "EXIT found nowhere", {"call", "EXIT"}, "", 173, "rts: called program not found: EXIT\n"},
      {"ReadFoundNowhere", "READ found nowhere", {"call", "READ"}, "", 173, "rts: called program not found: READ\n"},
      {"RenameFoundNowhere", "RENAME found nowhere", {"call", "RENAME"}, "", 173,
       "rts: called program not found: RENAME\n"},
      {"AbsWithoutItsLibrary", "ABS with no library of its own", {"call", "ABS"}, "", 173,
       "rts: called program not found: ABS\n"},
      {"ServiceEntries", "the service entries of the linked deliverables",
       {"locate", "CONECTADB", "locate", "MysqlQuery", "locate", "TABRELAY", "locate", "KITBAG",
        "locate", "JustLeft", "locate", "MNULFIM"},
       "", 0,
       "{lib}/libtabrelay.so\n{lib}/libtabrelay.so\n{lib}/libtabrelay.so\n{lib}/libkitbag.so\n"
       "{lib}/libkitbag.so\n{lib}/libmnulfim.so\n"},
      {"ServiceEntriesWithAnotherPath",
       "the linked deliverables' entries with a library path that names another folder only",
       {"locate", "CONECTADB", "locate", "KITBAG", "locate", "JustLeft", "locate", "MNULFIM"},
       "{namesakes}", 0,
       "{lib}/libtabrelay.so\n{lib}/libkitbag.so\n{lib}/libkitbag.so\n{lib}/libmnulfim.so\n"},
      {"RunTimeRoutines", "the run-time's own routines, in any case",
       {"locate", "CBL_ALLOC_MEM", "locate", "cbl_free_mem", "locate", "FhRedir", "memory"}, "", 0,
       "{lib}/librts.so\n{lib}/librts.so\n{lib}/librts.so\nalloc 0 free 0\n"},
      {"RunTimeFoldersLibrary",
       "where the probe's address of rts_locate lies; with no library path, a library named after "
       "the call from librts.so's folder, and the Windows stand-in beside it",
       {"address", "locate", "FOLIOBOX", "locate", "CBL_ALLOC_MEM", "locate", "KERNEL32", "locate",
        "GetLastError"},
       "", 0, "{address}\n{lib}/libfoliobox.so\n{lib}/librts.so\nlibrary\n{lib}/libwin32.so\n"},
      {"ApplicationsNamewarp", "the application's NAMEWARP before the shipped libnamewarp.so on the path",
       {"warp", "locate", "NAMEWARP"}, "", 0, "777 MAPPED\n{app}\n"},
      {"AnotherLoadersLibraryFirst", "a library another loader brought in comes before one named after the call",
       {"load", peer, "call", "LABS"}, kNamesakes, 0, "loaded\n-4245\n"},
      {"WindowsEntries", "the Windows entries once a Windows library name was located",
       {"locate", "GetLastError", "locate", "KERNEL32", "locate", "GetLastError"}, "", 0,
       "unresolved\nlibrary\n{lib}/libwin32.so\n"},
      {"CLoaderAndVdso", "C, math and C++ libraries, the loader and the vDSO never answer",
       {"locate", "COS", "locate", "__cxa_throw", "locate", "_dl_debug_state", "locate",
        "__vdso_clock_gettime", "locate", "__kernel_vsyscall"},
       "", 0, "unresolved\nunresolved\nunresolved\nunresolved\nunresolved\n"},
      {"DatabaseClient", "the database client and what it needs never answer",
       {"load", "libmariadb.so.3", "locate", "mysql_init", "locate", "compress"}, "", 0,
       "loaded\nunresolved\nunresolved\n"},
      {"CobolRunTime", "the COBOL run-time never answers",
       {"load", "libcob.so.4", "locate", "cob_init", "locate", "EXTFH"}, "", 0,
       "loaded\nunresolved\nunresolved\n"},
      // The probe is linked with zlib, libcrypto and ncurses: a system library answers no
      // call, before or after the database client (which needs zlib) is loaded.
      {"ZlibLibcryptoNcurses", "zlib's, libcrypto's and ncurses' functions never answer",
       {"locate", "CRC32", "locate", "COMPRESS", "locate", "MD5", "locate", "BEEP"}, "", 0,
       "unresolved\nunresolved\nunresolved\nunresolved\n", {Need::kZlib, Need::kLibcrypto, Need::kNcurses}},
      {"ZlibCompressNotCalled", "zlib's COMPRESS is not called", {"call", "COMPRESS"}, "", 173,
       "rts: called program not found: COMPRESS\n", {Need::kZlib}},
      {"ZlibCrc32NotCalledAfterTheClient", "zlib's CRC32 is not called once the database client is loaded",
       {"load", "libmariadb.so.3", "locate", "MD5", "locate", "BEEP", "call", "CRC32"}, "", 173,
       "loaded\nunresolved\nunresolved\nrts: called program not found: CRC32\n",
       {Need::kZlib, Need::kLibcrypto, Need::kNcurses}},
      {"ApplicationsNamesakes", "the application's CRC32, COMPRESS, MD5 and BEEP, the client not loaded",
       {"locate", "CRC32", "call", "CRC32", "call", "COMPRESS", "call", "MD5", "call", "BEEP"},
       kNamesakes, 0, "{namesakes}/libcrc32.so\n4246\n4247\n4248\n4249\n"},
      {"ApplicationsNamesakesClientLoaded",
       "the application's CRC32, COMPRESS, MD5 and BEEP, the client loaded by another loader",
       {"load", "libmariadb.so.3", "locate", "CRC32", "call", "CRC32", "call", "COMPRESS", "call",
        "MD5", "call", "BEEP"},
       kNamesakes, 0, "loaded\n{namesakes}/libcrc32.so\n4246\n4247\n4248\n4249\n"},
      {"ApplicationsNamesakesClientLocated",
       "the application's CRC32, COMPRESS, MD5 and BEEP, the client located as TABRELAY does",
       {"locate", "libmysql", "call", "CRC32", "call", "COMPRESS", "call", "MD5", "call", "BEEP"},
       kNamesakes, 0, "library\n4246\n4247\n4248\n4249\n"},
      {"ApplicationsLibrariesNamedLikeTheCLibrarys",
       "the application's libraries named like the C library's, linked or loaded",
       {"locate", "UTIL-DATE", "call", "UTIL-DATE", "locate", "CRYPT-KEY", "call", "crypt_key",
        "load", "{apps}/libm.so", "locate", "M-ROUND", "call", "M_ROUND"},
       "", 0, "{apps}/libutil.so\n4250\n{apps}/libcrypt.so\n4251\nloaded\n{apps}/libm.so\n4252\n"},
      // A client installed in a folder of its own (as in /opt) with the zlib, libssl and
      // libcrypto it brings beside it, which the loader finds there for the probe as well.
      {"ClientElsewhereLocated",
       "a client elsewhere with its zlib and libcrypto, located as TABRELAY does: neither answers",
       kClientLocatedSteps, "", 173, kNothingTheClientBringsAnswers,
       {Need::kClientCopy}, "", "{client}", "{client}/libmariadb.so.3"},
      {"ClientElsewhereLocatedApplicationsNamesakes",
       "a client elsewhere with its zlib and libcrypto, located as TABRELAY does: the application's "
       "CRC32, MD5 and COMPRESS",
       {"locate", "libmysql", "locate", "CRC32", "call", "CRC32", "call", "MD5", "call", "COMPRESS"},
       kNamesakes, 0, "library\n{namesakes}/libcrc32.so\n4246\n4248\n4247\n", {Need::kClientCopy}, "",
       "{client}", "{client}/libmariadb.so.3"},
      {"ClientElsewhereLoadedAndUnloaded",
       "a client elsewhere loaded by another loader: what it brings answers only while it is not loaded",
       {"locate", "MD5", "load", "{client}/libmariadb.so.3", "locate", "CRC32", "locate", "COMPRESS",
        "unload", "{client}/libmariadb.so.3", "locate", "COMPRESS"},
       "", 0, "{client}/{libcrypto}\nloaded\nunresolved\nunresolved\nunloaded\n{client}/libz.so.1\n",
       {Need::kClientCopy}, "", "{client}"},
      {"CobolRunTimeElsewhere", "the COBOL run-time and its ncurses elsewhere never answer",
       {"load", "{cob}/{libcob}", "locate", "BEEP", "locate", "cob_init"}, "", 0,
       "loaded\nunresolved\nunresolved\n", {Need::kCobolCopy}, "", "{cob}"},
      // zlib found through LD_LIBRARY_PATH=. from the system folder: the loader reports it as
      // ./libz.so.1, which leads elsewhere once the current folder changes.
      {"RelativeZlibFolderChangedFirst", "zlib by a relative path, the folder changed before the first call",
       {"cd", "/", "locate", "COMPRESS", "cd", "{zlibdir}", "locate", "CRC32", "cd", "/", "call", "COMPRESS"},
       "", 173, "0\nunresolved\n0\nunresolved\n0\nrts: called program not found: COMPRESS\n",
       {Need::kZlib}, "{zlibdir}", "."},
      {"RelativeZlibFolderChangedBetween", "zlib by a relative path, the folder changed between calls",
       {"locate", "CRC32", "cd", "/", "locate", "COMPRESS", "call", "CRC32"}, "", 173,
       "unresolved\n0\nunresolved\nrts: called program not found: CRC32\n", {Need::kZlib}, "{zlibdir}", "."},
      {"ALibraryCalledByItsName", "a library called by its name is loaded and nothing runs; then its entries",
       {"call", "KERNEL32", "locate", "GetLastError", "call", "GetLastError"}, "", 0, "0\n{lib}/libwin32.so\n0\n"},
      // liba.so and libb.so are laid out alike: libb.so loaded where liba.so lay has its BAR
      // (99) where liba.so's FOO was.
      {"UnloadedLibrarysEntry", "an entry whose library was unloaded is not called",
       {"load", "{unloaded}/liba.so", "call", "FOO", "unload", "{unloaded}/liba.so", "call", "FOO"}, "", 173,
       "loaded\n1\nunloaded\nrts: called program not found: FOO\n"},
      // Its SONAME is that of a library the probe was loaded with, which is never unloaded.
      {"UnloadedLibraryNamedLikeOneLoadedWithTheProgram",
       "an entry whose library was unloaded is not called, though the library bears the name of one loaded "
       "with the program",
       {"load", "{unloaded}/namesake/libutil.so", "call", "FOO", "unload", "{unloaded}/namesake/libutil.so", "call",
        "FOO"},
       "", 173, "loaded\n1\nunloaded\nrts: called program not found: FOO\n"},
      {"UnloadedLibraryThenAnother", "after an unload, the entry of the library loaded since",
       {"load", "{unloaded}/liba.so", "call", "FOO", "unload", "{unloaded}/liba.so", "load", "{unloaded}/libb.so",
        "call", "FOO"},
       "", 0, "loaded\n1\nunloaded\nloaded\n2\n"},
      {"UnloadedLibraryThenAnotherLocated", "after an unload, the entry of the library loaded since, located",
       {"load", "{unloaded}/liba.so", "locate", "FOO", "unload", "{unloaded}/liba.so", "load",
        "{unloaded}/libb.so", "locate", "FOO"},
       "", 0, "loaded\n{unloaded}/liba.so\nunloaded\nloaded\n{unloaded}/libb.so\n"},
      // librts.so found through LD_LIBRARY_PATH=. in its own folder: the loader reports it as
      // ./librts.so, which leads elsewhere once the current folder changes.
      {"RelativeRunTimeFolderChanged",
       "librts.so by a relative path, the folder changed: libraries named after the call and the "
       "Windows stand-in from librts.so's folder",
       {"cd", "/", "locate", "MNULFIM", "locate", "FOLIOBOX", "call", "KERNEL32", "locate", "GetLastError"}, "", 0,
       "0\n{lib}/libmnulfim.so\n{lib}/libfoliobox.so\n0\n{lib}/libwin32.so\n", {}, "{lib}", "."},
      // Clients of other names with the zlib and libcrypto they bring beside them, which the
      // loader finds there for the probe as well.
      {"ClientOfALaterMysqlReleaseLocated",
       "a client named libmysqlclient.so.24, located as TABRELAY does: neither it nor what it brings answers",
       kClientLocatedSteps, "", 173, kNothingTheClientBringsAnswers,
       {Need::kClientStandIns}, "", "{client}", "{client}/libmysqlclient.so.24"},
      {"ClientOfALaterMysqlReleaseLoaded",
       "a client named libmysqlclient.so.24, loaded by another loader: what it brings never answers",
       {"load", "{client}/libmysqlclient.so.24", "locate", "CRC32", "locate", "MD5", "locate", "COMPRESS"}, "", 0,
       "loaded\nunresolved\nunresolved\nunresolved\n", {Need::kClientStandIns}, "", "{client}"},
      {"ClientOfAnUnknownNameLocated",
       "a client whose SONAME names no known client, located as TABRELAY does: neither it nor what it brings "
       "answers",
       kClientLocatedSteps, "", 173, kNothingTheClientBringsAnswers,
       {Need::kClientStandIns}, "", "{client}", "{client}/libsqlbridge.so.2"},
      {"ClientsOwnEntriesOnceLocated",
       "the client's own entries answer once it was located as TABRELAY does, what it brings never",
       {"locate", "mysql_get_client_info", "locate", "libmysql", "locate", "mysql_get_client_info", "locate",
        "CRC32"},
       "", 0, "unresolved\nlibrary\n{client}/libmariadb.so.3\nunresolved\n", {Need::kClientCopy}, "", "{client}",
       "{client}/libmariadb.so.3"},
      // The probe needs libq.so.1 and libmid.so, which needs libq.so, the link to libq.so.1: no
      // loaded object bears the name libq.so until the plug-in plug/libq.so is loaded by path.
      {"PlugInNamedLikeALinkToALinkedLibraryUnloaded",
       "an entry of a plug-in that was unloaded is not called, though the plug-in bears the name by which a "
       "library loaded with the program is needed",
       {"load", "{unloaded}/plug/libq.so", "call", "PLUG", "unload", "{unloaded}/plug/libq.so", "call", "PLUG"}, "",
       173, "loaded\n7\nunloaded\nrts: called program not found: PLUG\n"},
      // other/libq.so is laid out like plug/libq.so: its PLUS (8) lies where the plug-in's PLUG lay.
      {"PlugInNamedLikeALinkToALinkedLibraryThenAnother",
       "an entry of a plug-in that was unloaded is not called, nor code that a library loaded since put at its "
       "address",
       {"load", "{unloaded}/plug/libq.so", "call", "PLUG", "unload", "{unloaded}/plug/libq.so", "load",
        "{unloaded}/other/libq.so", "call", "PLUG"},
       "", 173, "loaded\n7\nunloaded\nloaded\nrts: called program not found: PLUG\n"},
      {"LinkedLibrariesEntriesAfterAnUnload",
       "the entries of the libraries loaded with the program, before and after an unrelated load and unload",
       {"locate", "QUILL", "call", "QUILL", "locate", "MIDST", "call", "MIDST", "load", "{unloaded}/liba.so",
        "unload", "{unloaded}/liba.so", "locate", "QUILL", "call", "QUILL", "locate", "MIDST", "call", "MIDST"},
       "", 0,
       "{apps}/libq.so.1\n4253\n{apps}/libmid.so\n4254\nloaded\nunloaded\n{apps}/libq.so.1\n4253\n"
       "{apps}/libmid.so\n4254\n"},
      // The loader finds librts.so through a link in an application's folder that also holds the
      // application's libzork.so: with no library path, that folder is searched, not the link's
      // target's.
      {"RunTimeThroughALinkInTheApplicationsFolder",
       "librts.so reached through a link in the application's folder: a library named after the call from "
       "that folder",
       {"call", "ZORK"}, "", 0, "42\n", {}, "", RTS_LINK_DIR},
  };
  return cases;
}

class CallByNameTable : public ::testing::TestWithParam<std::tuple<LibraryPlace, Probe, size_t>> {
 protected:
  struct Result {
    int exit_code;
    std::string output;
  };

  void SetUp() override {
    for (Need need : row().needs)
      for (const SystemLibrary& library : libraries_for(need))
        if (!*library.path) GTEST_SKIP() << library.name << " was not found when the build was configured";
    const std::string reason = libraries_.unavailable();
    if (!reason.empty()) GTEST_SKIP() << reason;
    for (Need need : row().needs) {
      const char* folder = need == Need::kClientCopy || need == Need::kClientStandIns ? "client"
                           : need == Need::kCobolCopy                                  ? "cob"
                                                                                       : nullptr;
      if (!folder) continue;
      copies_.make_folder(folder);
      for (const SystemLibrary& library : libraries_for(need))
        std::filesystem::copy_file(library.path, copies_ / (std::string(folder) + "/" + file_name(library.path)));
    }
  }

  const ProbeCase& row() const { return probe_cases()[std::get<2>(GetParam())]; }

  // Runs the probe with the row's steps and settings, the libraries in place.
  Result run(const ProbeCase& c) {
    std::vector<std::string> args;
    for (const std::string& step : c.steps) args.push_back(filled(step));
    const std::string path = filled(c.library_path), ld_first = filled(c.ld_first),
                      libmysql = filled(c.libmysql), folder = filled(c.folder);
    const char* probe = std::get<1>(GetParam()) == Probe::kPie ? CALL_PROBE : CALL_PROBE_NOPIE;
    auto child = ChildProcess::start_function([&] {
      dup2(STDOUT_FILENO, STDERR_FILENO);
      if (!libraries_.enter()) _exit(126);
      if (!path.empty()) setenv("RTS_LIBRARY_PATH", path.c_str(), 1);
      if (!libmysql.empty()) setenv("RTS_LIBMYSQL", libmysql.c_str(), 1);
      if (!ld_first.empty()) {
        const char* ld = std::getenv("LD_LIBRARY_PATH");
        setenv("LD_LIBRARY_PATH", (ld_first + (ld && *ld ? ":" + std::string(ld) : "")).c_str(), 1);
      }
      if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(125);
      exec_program(probe, args);
      _exit(127);
    });
    const int code = child->finish(60000);
    return {code, child->output()};
  }

  std::string filled(const std::string& text) const {
    const bool pie = std::get<1>(GetParam()) == Probe::kPie;
    std::string out = replaced(text, "{address}", pie ? "{lib}/librts.so" : "program");
    out = replaced(out, "{lib}", real_path(libraries_.folder()));
    out = replaced(out, "{app}", real_path(APP_NAMEWARP_LIBRARY));
    out = replaced(out, "{apps}", real_path(APP_FOLDER));
    out = replaced(out, "{namesakes}", real_path(NAMESAKE_LIBRARY_DIR));
    out = replaced(out, "{client}", copies_ / "client");
    out = replaced(out, "{cob}", copies_ / "cob");
    out = replaced(out, "{unloaded}", real_path(UNLOADED_DIR));
    out = replaced(out, "{zlibdir}", std::filesystem::path(real_path(CALL_TEST_ZLIB)).parent_path().string());
    out = replaced(out, "{libcrypto}", file_name(CALL_TEST_LIBCRYPTO));
    return replaced(out, "{libcob}", file_name(CALL_TEST_LIBCOB));
  }

  const LibraryPlacement libraries_{std::get<0>(GetParam())};
  TempTree copies_;  // the rows' copies of a client or COBOL run-time, in folders of their own
};

TEST_P(CallByNameTable, FindsTheApplicationsAndThisSystemsEntriesAndNeverASystemFunction) {
  const ProbeCase& c = row();
  const Result result = run(c);
  EXPECT_EQ(result.exit_code, c.exit_code) << c.what << "\n" << result.output;
  EXPECT_EQ(result.output, filled(c.output)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Places, CallByNameTable,
    ::testing::Combine(::testing::Values(LibraryPlace::kBuildFolder, LibraryPlace::kOwnFolder,
                                         LibraryPlace::kSystemFolder),
                       ::testing::Values(Probe::kPie, Probe::kWithoutPie),
                       ::testing::Range(size_t{0}, probe_cases().size())),
    [](const ::testing::TestParamInfo<std::tuple<LibraryPlace, Probe, size_t>>& info) {
      return ::testing::PrintToString(std::get<0>(info.param)) + "_" +
             ::testing::PrintToString(std::get<1>(info.param)) + "_" +
             probe_cases()[std::get<2>(info.param)].id;
    });

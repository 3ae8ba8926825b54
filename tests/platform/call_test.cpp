#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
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
// NAMEWARP, the application's libutil.so and libcrypt.so, and the system's zlib, libcrypto and
// ncurses), once for each place the libraries may lie: the build folder, a copy in a folder of
// its own, and a copy installed below the system's library folder. The probe prints one line
// per step. In the steps, the library path and the output, "{lib}" stands for the folder the
// libraries were loaded from, "{app}" for the application's NAMEWARP library, "{apps}" for the
// application's folder of libraries named like the C library's, "{namesakes}" for the folder
// of the application's programs named like system functions.
std::string real_path(const std::string& path) {
  return std::filesystem::weakly_canonical(path).string();
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

class CallByNameTable : public ::testing::TestWithParam<LibraryPlace> {
 protected:
  struct Result {
    int exit_code;
    std::string output;
  };

  void SetUp() override {
    const std::string reason = libraries_.unavailable();
    if (!reason.empty()) GTEST_SKIP() << reason;
  }

  // Runs the probe with `steps` and the libraries in place, with RTS_LIBRARY_PATH set to
  // `library_path` (left unset when empty: the run-time then looks in its own folder).
  Result run(const std::vector<std::string>& steps, const std::string& library_path) {
    std::vector<std::string> args;
    for (const std::string& step : steps) args.push_back(filled(step));
    const std::string path = filled(library_path);
    auto child = ChildProcess::start_function([&] {
      dup2(STDOUT_FILENO, STDERR_FILENO);
      if (!libraries_.enter()) _exit(126);
      if (!path.empty()) setenv("RTS_LIBRARY_PATH", path.c_str(), 1);
      exec_program(CALL_PROBE, args);
      _exit(127);
    });
    const int code = child->finish(60000);
    return {code, child->output()};
  }

  std::string filled(const std::string& text) const {
    std::string out = replaced(text, "{lib}", real_path(libraries_.folder()));
    out = replaced(out, "{app}", real_path(APP_NAMEWARP_LIBRARY));
    out = replaced(out, "{apps}", real_path(APP_FOLDER));
    return replaced(out, "{namesakes}", real_path(NAMESAKE_LIBRARY_DIR));
  }

  const LibraryPlacement libraries_{GetParam()};
};

TEST_P(CallByNameTable, FindsTheApplicationsAndThisSystemsEntriesAndNeverASystemFunction) {
  const std::string peer = CALL_PEER_LIBRARY;
  const char* const kNamesakes = "{lib}:{namesakes}";
  const struct Case {
    const char* what;
    std::vector<std::string> steps;
    std::string library_path;
    int exit_code;
    const char* output;
  } cases[] = {
      {"programs named like C functions, each in its own library on the path",
       {"call", "ABS", "call", "TIME", "call", "LINK"}, kNamesakes, 0, "4242\n4243\n4244\n"},
      {"SYSTEM found nowhere", {"call", "SYSTEM"}, "", 173, "rts: called program not found: SYSTEM\n"},
      {"EXIT found nowhere", {"call", "EXIT"}, "", 173, "rts: called program not found: EXIT\n"},
      {"READ found nowhere", {"call", "READ"}, "", 173, "rts: called program not found: READ\n"},
      {"RENAME found nowhere", {"call", "RENAME"}, "", 173, "rts: called program not found: RENAME\n"},
      {"ABS with no library of its own", {"call", "ABS"}, "", 173, "rts: called program not found: ABS\n"},
      {"the service entries of the linked deliverables",
       {"locate", "CONECTADB", "locate", "MysqlQuery", "locate", "TABRELAY", "locate", "KITBAG",
        "locate", "JustLeft", "locate", "MNULFIM"},
       "", 0,
       "{lib}/libtabrelay.so\n{lib}/libtabrelay.so\n{lib}/libtabrelay.so\n{lib}/libkitbag.so\n"
       "{lib}/libkitbag.so\n{lib}/libmnulfim.so\n"},
      {"the linked deliverables' entries with a library path that names another folder only",
       {"locate", "CONECTADB", "locate", "KITBAG", "locate", "JustLeft", "locate", "MNULFIM"},
       "{namesakes}", 0,
       "{lib}/libtabrelay.so\n{lib}/libkitbag.so\n{lib}/libkitbag.so\n{lib}/libmnulfim.so\n"},
      {"the run-time's own routines, in any case",
       {"locate", "CBL_ALLOC_MEM", "locate", "cbl_free_mem", "locate", "FhRedir", "memory"}, "", 0,
       "{lib}/librts.so\n{lib}/librts.so\n{lib}/librts.so\nalloc 0 free 0\n"},
      {"the application's NAMEWARP before the shipped libnamewarp.so on the path",
       {"warp", "locate", "NAMEWARP"}, "", 0, "777 MAPPED\n{app}\n"},
      {"a library another loader brought in comes before one named after the call",
       {"load", peer, "call", "LABS"}, kNamesakes, 0, "loaded\n-4245\n"},
      {"the Windows entries once a Windows library name was located",
       {"locate", "GetLastError", "locate", "KERNEL32", "locate", "GetLastError"}, "", 0,
       "unresolved\nlibrary\n{lib}/libwin32.so\n"},
      {"C, math and C++ libraries, the loader and the vDSO never answer",
       {"locate", "COS", "locate", "__cxa_throw", "locate", "_dl_debug_state", "locate",
        "__vdso_clock_gettime", "locate", "__kernel_vsyscall"},
       "", 0, "unresolved\nunresolved\nunresolved\nunresolved\nunresolved\n"},
      {"the database client and what it needs never answer",
       {"load", "libmariadb.so.3", "locate", "mysql_init", "locate", "compress"}, "", 0,
       "loaded\nunresolved\nunresolved\n"},
      {"the COBOL run-time never answers",
       {"load", "libcob.so.4", "locate", "cob_init", "locate", "EXTFH"}, "", 0,
       "loaded\nunresolved\nunresolved\n"},
      // The program is linked with zlib, libcrypto and ncurses: a system library answers no
      // call, before or after the database client (which needs zlib) is loaded.
      {"zlib's, libcrypto's and ncurses' functions never answer",
       {"locate", "CRC32", "locate", "COMPRESS", "locate", "MD5", "locate", "BEEP"}, "", 0,
       "unresolved\nunresolved\nunresolved\nunresolved\n"},
      {"zlib's COMPRESS is not called", {"call", "COMPRESS"}, "", 173,
       "rts: called program not found: COMPRESS\n"},
      {"zlib's CRC32 is not called once the database client is loaded",
       {"load", "libmariadb.so.3", "locate", "MD5", "locate", "BEEP", "call", "CRC32"}, "", 173,
       "loaded\nunresolved\nunresolved\nrts: called program not found: CRC32\n"},
      {"the application's CRC32, COMPRESS, MD5 and BEEP, the client not loaded",
       {"locate", "CRC32", "call", "CRC32", "call", "COMPRESS", "call", "MD5", "call", "BEEP"},
       kNamesakes, 0, "{namesakes}/libcrc32.so\n4246\n4247\n4248\n4249\n"},
      {"the application's CRC32, COMPRESS, MD5 and BEEP, the client loaded by another loader",
       {"load", "libmariadb.so.3", "locate", "CRC32", "call", "CRC32", "call", "COMPRESS", "call",
        "MD5", "call", "BEEP"},
       kNamesakes, 0, "loaded\n{namesakes}/libcrc32.so\n4246\n4247\n4248\n4249\n"},
      {"the application's CRC32, COMPRESS, MD5 and BEEP, the client located as TABRELAY does",
       {"locate", "libmysql", "call", "CRC32", "call", "COMPRESS", "call", "MD5", "call", "BEEP"},
       kNamesakes, 0, "library\n4246\n4247\n4248\n4249\n"},
      {"the application's libraries named like the C library's, linked or loaded",
       {"locate", "UTIL-DATE", "call", "UTIL-DATE", "locate", "CRYPT-KEY", "call", "crypt_key",
        "load", "{apps}/libm.so", "locate", "M-ROUND", "call", "M_ROUND"},
       "", 0, "{apps}/libutil.so\n4250\n{apps}/libcrypt.so\n4251\nloaded\n{apps}/libm.so\n4252\n"},
  };
  for (const Case& c : cases) {
    const Result result = run(c.steps, c.library_path);
    EXPECT_EQ(result.exit_code, c.exit_code) << c.what << "\n" << result.output;
    EXPECT_EQ(result.output, filled(c.output)) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Places, CallByNameTable,
                         ::testing::Values(LibraryPlace::kBuildFolder, LibraryPlace::kOwnFolder,
                                           LibraryPlace::kSystemFolder),
                         [](const ::testing::TestParamInfo<LibraryPlace>& info) {
                           return ::testing::PrintToString(info.param);
                         });

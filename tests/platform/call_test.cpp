#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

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

TEST_F(CallByNameOtherLoader, ALibraryNamedAfterTheCallComesBeforeThem) {
  load_peer();
  ASSERT_EQ(rts::call("LABS"), -4245) << "the peer's entry, while no library is named LABS";
  rts_test_clear_call_cache();
  const LibraryPathWith namesakes(NAMESAKE_LIBRARY_DIR);
  EXPECT_EQ(rts::call("LABS"), 4245) << "liblabs.so";
}

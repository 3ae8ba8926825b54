// A real COBOL client: tabrelay_client.cob, compiled by GnuCOBOL for i386, keeps a customer
// file as a table of the test server through CALL "TABRELAY" (its FCD built in
// WORKING-STORAGE) and calls KITBAG and MNULFIM. It runs in a process of its own, through
// GnuCOBOL's dynamic CALL (the libraries preloaded from COB_LIBRARY_PATH) and linked with the
// libraries (-fstatic-call): in neither case did the run-time stand-in load the libraries, so
// TABRELAY's and KITBAG's calls of their own entries by name must find them where GnuCOBOL or
// the link put them. Each runs with the libraries in the build folder, in a folder of their
// own, and installed below the system's library folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "child_process.h"
#include "installed_copy.h"
#include "sql_session.h"
#include "temp_tree.h"
#include "test_db.h"

namespace {

constexpr const char* kTable = "cobol_clientes";

// What the program shows, one line per step, when every step gives what it expects.
constexpr const char* kTranscript =
    "OPEN I-O: 00\n"
    "WRITE 000103: 00\n"
    "WRITE 000101: 00\n"
    "WRITE 000104: 00\n"
    "WRITE 000102: 00\n"
    "READ 000102: 00 BRUNO SOUZA -45.10 20191130\n"
    "START NOME >=: 00\n"
    "READ NEXT: 000101 000102 000103 000104 10\n"
    "READ 000103: 00 CARLA MENDES 12345.67 20150312\n"
    "REWRITE 000103: 00\n"
    "READ 000103: 00 CARLA MENDES -1500.75 20150312\n"
    "DELETE 000104: 00\n"
    "READ 000999: 23\n"
    "CLOSE: 00\n"
    "KITBAG: 000\n"
    "DtVenc 31012024 +30: 01032024\n"
    "JustLeftLow: 007 [ABC DE ] NUL\n"
    "MNULFIM: 005 [AB CD] NUL NULS XY\n"
    "FALHAS: 00\n";

struct ClientBuild {
  const char* label;
  const char* program;  // in the build's bin folder
  bool dynamic_call;    // the libraries reach it through GnuCOBOL's CALL, not the link
};

void PrintTo(const ClientBuild& b, std::ostream* os) { *os << b.label; }

class GnuCobolClient : public ::testing::TestWithParam<std::tuple<ClientBuild, LibraryPlace>> {
 protected:
  void SetUp() override {
#ifdef COBOL_CLIENT_SKIP
    GTEST_SKIP() << COBOL_CLIENT_SKIP;
#endif
#ifdef COBOL_CLIENT_MISSING
    FAIL() << COBOL_CLIENT_MISSING;
#endif
    const std::string reason = libraries_.unavailable();
    if (!reason.empty()) GTEST_SKIP() << reason;
    ASSERT_TRUE(sql.exec(std::string("DROP TABLE IF EXISTS ") + kTable)) << sql.last_error();
    ASSERT_TRUE(sql.exec(std::string("CREATE TABLE ") + kTable +
                         " (codigo CHAR(6) NOT NULL, nome CHAR(30) NOT NULL,"
                         " saldo DECIMAL(9,2) NOT NULL, desde DATE NOT NULL,"
                         " PRIMARY KEY (codigo), KEY idx_nome (nome)) CHARACTER SET latin1"))
        << sql.last_error();
  }
  void TearDown() override { sql.exec(std::string("DROP TABLE IF EXISTS ") + kTable); }

  // Runs the program in `folder` with the file name in ARQUIVO_CLIENTES; through the build's
  // emulator when it has one. Standard error goes into the output too.
  int run(const ClientBuild& build, const std::string& folder, std::string& output) {
    const std::string program = std::string(COBOL_CLIENT_DIR) + "/" + build.program;
    const std::string file = test_db_file_name(kTable);
    auto child = ChildProcess::start_function([&] {
      dup2(STDOUT_FILENO, STDERR_FILENO);
      if (chdir(folder.c_str()) != 0) _exit(126);
      setenv("ARQUIVO_CLIENTES", file.c_str(), 1);
      if (!libraries_.enter()) _exit(125);
      if (build.dynamic_call) {
        setenv("COB_LIBRARY_PATH", libraries_.folder().c_str(), 1);
        setenv("COB_PRE_LOAD", "libtabrelay:libkitbag:libmnulfim", 1);
      } else {
        unsetenv("COB_LIBRARY_PATH");
        unsetenv("COB_PRE_LOAD");
      }
      exec_program(program);
      _exit(127);
    });
    const int code = child->finish(120000);
    output = child->output();
    return code;
  }

  SqlSession sql;
  const LibraryPlacement libraries_{std::get<1>(GetParam())};
};

TEST_P(GnuCobolClient, KeepsTheFileThroughTabrelayAndCallsKitbagAndMnulfim) {
  TempTree folder;
  std::string output;
  EXPECT_EQ(run(std::get<0>(GetParam()), folder.path(), output), 0) << output;
  EXPECT_EQ(output, kTranscript);
  EXPECT_EQ(sql.rows(std::string("SELECT codigo, nome, saldo, desde FROM ") + kTable +
                     " ORDER BY codigo"),
            (std::vector<std::vector<std::string>>{
                {"000101", "ANA PEREIRA", "2500.00", "2012-01-05"},
                {"000102", "BRUNO SOUZA", "-45.10", "2019-11-30"},
                {"000103", "CARLA MENDES", "-1500.75", "2015-03-12"}}));
  EXPECT_FALSE(folder.exists("LogTosk.Log")) << "no statement failed: " << folder.read_file("LogTosk.Log");
}

INSTANTIATE_TEST_SUITE_P(
    Builds, GnuCobolClient,
    ::testing::Combine(::testing::Values(ClientBuild{"DynamicCall", "tabrelay_client_dynamic", true},
                                         ClientBuild{"StaticCall", "tabrelay_client_static", false}),
                       ::testing::Values(LibraryPlace::kBuildFolder, LibraryPlace::kOwnFolder,
                                         LibraryPlace::kSystemFolder)),
    [](const ::testing::TestParamInfo<std::tuple<ClientBuild, LibraryPlace>>& info) {
      return std::string(std::get<0>(info.param).label) + "_" +
             ::testing::PrintToString(std::get<1>(info.param));
    });

}  // namespace

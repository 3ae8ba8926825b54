// The COUNT probe of an equal relation (random READ, READ WITH LOCK, START equal): "23" only
// when the probe ran and counted no row. A probe that failed answers the failure's own
// status, so that a caller doing "READ; on 23 WRITE" never takes a lost server for a
// missing record.
#include <string>

#include "private_server.h"
#include "record_fixture.h"

namespace {

const std::string kConnectionLostMessage = "Perdeu a conex\xE3o com o servidor";

struct ProbeCode {
  uint8_t code;
  const char* what;
};
constexpr ProbeCode kProbeCodes[] = {
    {0xF6, "random READ"}, {0xDA, "READ WITH LOCK"}, {0xC9, "direct READ"},
    {0xE9, "START equal"}, {0xE8, "START equal (x\"E8\")"}};

TEST(ProbeFailure, StoppedServerGives9_201NotRecordNotFound) {
  WorkFolder folder;
  PrivateServer server(folder);
  ASSERT_TRUE(server.started());
  ASSERT_TRUE(server.exec("CREATE TABLE t (k CHAR(2) NOT NULL PRIMARY KEY)"));
  TabrelayFile file(server.file_name("t"), 2);
  file.open(0x02);
  ASSERT_EQ(file.status(), "00") << tabrelay_message();
  ASSERT_TRUE(server.stop());

  for (const ProbeCode& p : kProbeCodes) {
    std::copy_n("ab", 2, file.record.begin());
    file.call(p.code);
    EXPECT_EQ(file.status(), extended(201)) << p.what;
    EXPECT_EQ(tabrelay_message(), kConnectionLostMessage) << p.what;
  }
  file.close();  // the last file: the connection is closed, whatever the server
}

TEST_F(RecordTest, LostConnectionGives9_201ToEveryProbingCode) {
  TabrelayFile& f = open_losable("chave2", 16);
  lose_connection();
  for (const ProbeCode& p : kProbeCodes) {
    set_chave2(f, "P", "X");
    f.call(p.code);
    EXPECT_EQ(f.status(), extended(201)) << p.what;
    EXPECT_EQ(tabrelay_message(), kConnectionLostMessage) << p.what;
  }
}

// A probe the server rejects (the table is gone) answers 9/200 with the server's text, and
// the log holds that text and the probe, as for any failed statement.
TEST_F(RecordTest, RejectedProbeGives9_200WithTheServersText) {
  TabrelayFile& f = open_chave2();
  ASSERT_TRUE(other.exec("DROP TABLE chave2"));
  for (const ProbeCode& p : kProbeCodes) {
    set_chave2(f, "P", "X");
    f.call(p.code);
    EXPECT_EQ(f.status(), kStatusSqlError) << p.what;
    EXPECT_NE(tabrelay_message().find("chave2' doesn't exist"), std::string::npos)
        << p.what << ": " << tabrelay_message();
  }
  const std::string log = folder.read();
  EXPECT_NE(log.find("doesn't exist\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("SELECT COUNT(*) FROM chave2 USE INDEX(`PRIMARY`) WHERE "), std::string::npos)
      << log;
}

// The probe that ran and counted nothing still answers "23" with its message.
TEST_F(RecordTest, ProbeCountingNoRowGives23) {
  TabrelayFile& f = open_chave2();
  for (const ProbeCode& p : kProbeCodes) {
    set_chave2(f, "N", "O");
    f.call(p.code);
    EXPECT_EQ(f.status(), "23") << p.what;
    EXPECT_EQ(tabrelay_message(), kNotFoundMessage) << p.what;
  }
  EXPECT_EQ(folder.read(), "");
}

}  // namespace

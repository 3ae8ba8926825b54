// FOLIOBOX objects against the real TABRELAY and the test server: the application's roads of
// opening, keyed reads, START and READ NEXT, WRITE, REWRITE, CLOSE and reopening, and the
// message and statement that RetErro and RetCmd hand back.
#include <gtest/gtest.h>

#include "folio_object.h"
#include "recording_handler.h"
#include "sql_shell.h"
#include "test_db.h"

namespace {

// codigo X(6) prime key, nome X(20) alternate key: 26 bytes.
constexpr size_t kRecordLength = 26;
const char* kTable = "fb_customers";

std::string record_of(const std::string& code, const std::string& name) {
  std::string r(kRecordLength, ' ');
  r.replace(0, code.size(), code);
  r.replace(6, name.size(), name);
  return r;
}

class FolioboxEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    recorder::reset();
    ASSERT_TRUE(recorder::forward_to_real_handler()) << "libtabrelay.so cannot be loaded";
    std::string out = sql_shell(
        std::string("DROP TABLE IF EXISTS ") + kTable + "; CREATE TABLE " + kTable +
        " (codigo CHAR(6) NOT NULL, nome CHAR(20) NOT NULL, PRIMARY KEY (codigo),"
        " KEY idx_nome (nome)) CHARACTER SET latin1;"
        " INSERT INTO " + kTable + " VALUES (\"000002\", \"BRUNO\"), (\"000001\", \"CARLA\"),"
        " (\"000003\", \"ANA\");");
    ASSERT_EQ(out, "");
  }
  void TearDown() override { recorder::reset(); }

  // ABRE I-O after supplying the record length through GetFCD and SetFCD.
  std::string open(FolioObject& file, size_t record_length = kRecordLength) {
    auto fcd = file.fcd();
    bytes::put_be16(fcd.data() + 38, static_cast<uint16_t>(record_length));
    file.set_fcd(fcd);
    return file.open("ABRE", test_db_file_name(kTable), '4', "000", 0x02);
  }
  static std::string command(FolioObject& file) {
    std::string text(64000, '\0');
    rts::oo::send(file.ref, "RetCmd", text.data());
    return text.substr(0, text.find('\0'));
  }
  static std::string message(FolioObject& file) {
    std::string text(1024, ' ');
    rts::oo::send(file.ref, "RetErro", text.data());
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
};

TEST_F(FolioboxEndToEnd, KeyedReadThroughReadRandom) {
  FolioObject file;
  ASSERT_EQ(open(file), "00");
  std::string record = record_of("000002", "");
  EXPECT_EQ(file.run("ReadRandom", record.data(), 0), "00");
  EXPECT_EQ(record, record_of("000002", "BRUNO"));
  EXPECT_NE(command(file).find("SELECT * FROM"), std::string::npos) << command(file);
  EXPECT_NE(command(file).find(" LIMIT 1"), std::string::npos) << command(file);

  record = record_of("000009", "");
  EXPECT_EQ(file.run("ReadRandom", record.data(), 0), "23");
  EXPECT_EQ(file.run("CloseFile", record.data()), "00");
}

TEST_F(FolioboxEndToEnd, StartAndReadNextWalkInAlternateKeyOrder) {
  FolioObject file;
  ASSERT_EQ(open(file), "00");
  std::string record = record_of("", "");
  ASSERT_EQ(file.run("StartNLKey", record.data(), 1), "00");
  std::vector<std::string> names;
  std::string status;
  while ((status = file.run("ReadSeq", record.data())) == "00" && names.size() < 10)
    names.push_back(record.substr(6, 5));
  EXPECT_EQ(status, "10");
  EXPECT_EQ(names, (std::vector<std::string>{"ANA  ", "BRUNO", "CARLA"}));
  EXPECT_EQ(file.run("CloseFile", record.data()), "00");
}

TEST_F(FolioboxEndToEnd, WriteRewriteCloseAndReopen) {
  FolioObject file;
  ASSERT_EQ(open(file), "00");
  std::string record = record_of("000004", "DANIEL");
  EXPECT_EQ(file.run("WriteRecord", record.data()), "00");
  EXPECT_NE(command(file).find("INSERT"), std::string::npos) << command(file);
  EXPECT_EQ(file.run("WriteRecord", record.data()), "22");

  record = record_of("000001", "");
  ASSERT_EQ(file.run("ReadRandom", record.data(), 0), "00");
  record.replace(6, 20, "CARLA MENDES        ");
  EXPECT_EQ(file.run("RewriteRecord", record.data()), "00");
  EXPECT_EQ(file.run("CloseFile", record.data()), "00");
  EXPECT_EQ(sql_shell(std::string("SELECT codigo, nome FROM ") + kTable + " ORDER BY codigo"),
            "000001\tCARLA MENDES\n000002\tBRUNO\n000003\tANA\n000004\tDANIEL\n");

  ASSERT_EQ(open(file), "00");
  record = record_of("000004", "");
  EXPECT_EQ(file.run("ReadRandom", record.data(), 0), "00");
  EXPECT_EQ(record, record_of("000004", "DANIEL"));
  EXPECT_EQ(file.run("CloseFile", record.data()), "00");
}

TEST_F(FolioboxEndToEnd, RetErroHandsBackTheHandlersMessage) {
  FolioObject file;
  EXPECT_EQ(open(file, 10), "39");
  EXPECT_EQ(message(file),
            "Erro na defini\xE7\xE3o da tabela, FD (00010), Tabela com (00026).");
}

TEST_F(FolioboxEndToEnd, RetErroAndRetCmdWithoutTheirTextCallNothing) {
  FolioObject file;
  ASSERT_EQ(open(file), "00");
  std::string record = record_of("000002", "");
  recorder::answer_result(0);
  ASSERT_EQ(file.run("ReadRandom", record.data(), 0), "00");
  EXPECT_EQ(rts::oo::send(file.ref, "RetErro", nullptr), 0);
  EXPECT_EQ(rts::oo::send(file.ref, "RetCmd", nullptr), 0);
  EXPECT_NE(command(file).find("SELECT * FROM"), std::string::npos);
  EXPECT_EQ(file.run("CloseFile", record.data()), "00");
}

TEST_F(FolioboxEndToEnd, ARecordLockedThroughAnotherObjectGives9068) {
  FolioObject holder, other;
  ASSERT_EQ(open(holder), "00");
  ASSERT_EQ(open(other), "00");
  std::string mine = record_of("000003", ""), theirs = record_of("000003", "");
  ASSERT_EQ(holder.run("ReadRandomLock", mine.data(), 0), "00");
  EXPECT_EQ(other.run("ReadRandomLock", theirs.data(), 0), std::string("9\x44"));
  EXPECT_EQ(message(other), "Registro bloqueado");
  EXPECT_EQ(holder.run("CloseFile", mine.data()), "00");
  EXPECT_EQ(other.run("CloseFile", theirs.data()), "00");
}

// An object finalized with its file open closes the file first, as CloseFile does: its record
// lock is free at once for another user and for the other objects of the process, and the
// table's open count drops, so that the CLOSE of the one object left is the table's last.
TEST_F(FolioboxEndToEnd, FinalizeClosesAnOpenFileFirst) {
  FolioObject file, keeper;
  ASSERT_EQ(open(file), "00");
  ASSERT_EQ(open(keeper), "00");
  std::string record = record_of("000003", "");
  ASSERT_EQ(file.run("ReadRandomLock", record.data(), 0), "00");
  const std::string take_lock =
      "SELECT GET_LOCK(\"" + test_db_settings().database + kTable + "000003\", 0)";
  ASSERT_EQ(sql_shell(take_lock), "0\n") << "the object holds the record";
  const size_t sent = recorder::handler_calls().size();
  rts::oo::send(rts_oo_class("FOLIOBOX"), "finalize", &file.ref);
  ASSERT_EQ(recorder::handler_calls().size(), sent + 1);
  EXPECT_EQ(recorder::handler_calls().back().code[1], 0x80) << "CLOSE";
  EXPECT_EQ(file.ref, 0u);
  EXPECT_EQ(sql_shell(take_lock), "1\n") << "the record is still locked";
  std::string theirs = record_of("000003", "");
  EXPECT_EQ(keeper.run("ReadRandomLock", theirs.data(), 0), "00");
  EXPECT_EQ(theirs, record_of("000003", "ANA"));
  EXPECT_EQ(keeper.run("CloseFile", theirs.data()), "00");
  EXPECT_EQ(keeper.fcd()[34], 0x00) << "the keeper's CLOSE was not the table's last";
}

// Finalizing an object whose file was closed, or never opened, sends nothing.
TEST_F(FolioboxEndToEnd, FinalizeOfAClosedFileSendsNothing) {
  FolioObject closed, never_opened;
  ASSERT_EQ(open(closed), "00");
  std::string record = record_of("000001", "");
  ASSERT_EQ(closed.run("CloseFile", record.data()), "00");
  const size_t sent = recorder::handler_calls().size();
  for (FolioObject* object : {&closed, &never_opened}) {
    rts::oo::send(rts_oo_class("FOLIOBOX"), "finalize", &object->ref);
    EXPECT_EQ(object->ref, 0u);
  }
  EXPECT_EQ(recorder::handler_calls().size(), sent);
}

// An object closed while a second object keeps the table open still carries TABRELAY's
// mark; ABRE opens it again all the same (it got "47" from the file-information request).
TEST_F(FolioboxEndToEnd, CloseFileThenAbreWhileAnotherObjectKeepsTheTableOpen) {
  FolioObject file, keeper;
  ASSERT_EQ(open(file), "00");
  ASSERT_EQ(open(keeper), "00");
  std::string record = record_of("000001", "");
  ASSERT_EQ(file.run("CloseFile", record.data()), "00");
  EXPECT_EQ(file.fcd()[34], 0x21) << "the table is still open through the second object";

  ASSERT_EQ(open(file), "00") << message(file);
  record = record_of("000002", "");
  EXPECT_EQ(file.run("ReadRandom", record.data(), 0), "00");
  EXPECT_EQ(record, record_of("000002", "BRUNO"));
  record = record_of("000005", "EVA");
  EXPECT_EQ(file.run("WriteRecord", record.data()), "00");
  EXPECT_EQ(file.run("CloseFile", record.data()), "00");
  EXPECT_EQ(keeper.run("CloseFile", record.data()), "00");
  EXPECT_EQ(sql_shell(std::string("SELECT codigo, nome FROM ") + kTable + " ORDER BY codigo"),
            "000001\tCARLA\n000002\tBRUNO\n000003\tANA\n000005\tEVA\n");
}

// The README's advice after a "39": supply the record length through GetFCD and SetFCD and
// invoke ABRE again.
TEST_F(FolioboxEndToEnd, AbreAgainAfterA39FixedThroughSetFcd) {
  FolioObject file;
  ASSERT_EQ(open(file, 10), "39");
  ASSERT_EQ(open(file), "00") << message(file);
  std::string record = record_of("000006", "FABIO");
  EXPECT_EQ(file.run("WriteRecord", record.data()), "00");
  EXPECT_EQ(file.run("CloseFile", record.data()), "00");
  EXPECT_EQ(sql_shell(std::string("SELECT nome FROM ") + kTable + " WHERE codigo = \"000006\""),
            "FABIO\n");
}

// A second ABRE on an open object leaves the file open as the first one opened it (I-O, no
// automatic locking): TABRELAY answers "00" and says the file is already open, and the record
// operations go on working. One CLOSE then closes the file.
TEST_F(FolioboxEndToEnd, SecondAbreOnAnOpenObjectKeepsTheFirstOpen) {
  FolioObject file;
  ASSERT_EQ(open(file), "00");
  const auto first = file.fcd();
  // INPUT with automatic locking asked the second time.
  EXPECT_EQ(file.open("ABRE", test_db_file_name(kTable), '4', "002", 0x00), "00");
  EXPECT_EQ(message(file), "Arquivo j\xE1 aberto");
  const auto second = file.fcd();
  EXPECT_EQ(second[7], 0x02) << "open mode";
  EXPECT_EQ(second[24], first[24]) << "lock mode";
  EXPECT_EQ(second[6], first[6]) << "access mode";
  EXPECT_EQ(bytes::get_native<uint32_t>(second.data() + 28),
            bytes::get_native<uint32_t>(first.data() + 28))
      << "file handle";

  std::string record = record_of("000003", "");
  EXPECT_EQ(file.run("ReadRandom", record.data(), 0), "00");
  EXPECT_EQ(record, record_of("000003", "ANA"));
  record.replace(6, 20, "ANA MARIA           ");
  EXPECT_EQ(file.run("RewriteRecord", record.data()), "00");
  EXPECT_EQ(file.run("CloseFile", record.data()), "00");
  const auto closed = file.fcd();
  EXPECT_EQ(closed[34], 0x00) << "the one CLOSE was the table's last";
  EXPECT_EQ(bytes::get_native<uint32_t>(closed.data() + 28), 0u);
  EXPECT_EQ(sql_shell(std::string("SELECT nome FROM ") + kTable + " WHERE codigo = \"000003\""),
            "ANA MARIA\n");
}

}  // namespace

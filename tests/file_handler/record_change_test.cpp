// WRITE, REWRITE and DELETE: the statements sent, the statuses by outcome, what reached the
// table as the other user sees it, and statements too long to send whole.
#include "record_fixture.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

TEST_F(RecordTest, WriteRewriteDeleteSendTheirStatements) {
  TabrelayFile& f = open_conta();
  set_conta(f, 12, "ABC");
  f.call(0xF3);
  EXPECT_EQ(f.status(), "00");
  EXPECT_EQ(tabrelay_command(), "INSERT INTO `conta` (`id`,`nome`) VALUES ('+0000000012','ABC')");
  set_conta(f, 12, "DEF");
  f.fcd().set_key_id(2);
  f.call(0xF4);
  EXPECT_EQ(f.status(), "00");
  EXPECT_EQ(f.fcd().key_id(), 0);
  EXPECT_EQ(tabrelay_command(),
            "UPDATE `conta` SET `id`='+0000000012',`nome`='DEF' WHERE  `id` = '+0000000012' LIMIT 1");
  EXPECT_EQ(other.rows("SELECT nome FROM conta WHERE id = 12"), (Rows{{"DEF"}}));
  f.fcd().set_key_id(1);
  f.call(0xF7);
  EXPECT_EQ(f.status(), "00");
  EXPECT_EQ(f.fcd().key_id(), 0);
  EXPECT_EQ(tabrelay_command(), "DELETE FROM `conta` WHERE  `id` = '+0000000012' LIMIT 1");
  EXPECT_EQ(count("conta"), "2");
}

// A column or index name may hold a backquote. Every name put between backquotes has it
// doubled (`co``d`), so that it stays one identifier: the INSERT's column list, REWRITE's SET
// list, the key conditions, USE INDEX and ORDER BY. The other user sees each value in its
// own column, and the neighbouring row is never touched.
TEST_F(RecordTest, NamesHoldingABackquoteStayOneIdentifier) {
  ASSERT_TRUE(other.exec("DROP TABLE IF EXISTS bq"));
  ASSERT_TRUE(other.exec("CREATE TABLE bq (`co``d` CHAR(4) NOT NULL PRIMARY KEY,"
                         " `na``me` CHAR(6) NOT NULL, INDEX `por``nome` (`na``me`))"));
  ASSERT_TRUE(other.exec("INSERT INTO bq VALUES ('a001', 'ana')"));
  auto table = [&] {
    std::string rows;
    for (auto& r : other.rows("SELECT `co``d`, `na``me` FROM bq ORDER BY 1")) rows += r[0] + "=" + r[1] + ";";
    return rows;
  };
  auto set = [](TabrelayFile& f, const std::string& code, const std::string& name) {
    std::string r = pad(code, 4) + pad(name, 6);
    std::copy(r.begin(), r.end(), f.record.begin());
  };
  TabrelayFile& f = open("bq", 10);

  set(f, "b002", "bia");
  f.call(0xF3);
  EXPECT_EQ(f.status(), "00") << tabrelay_message();
  EXPECT_EQ(tabrelay_command(), "INSERT INTO `bq` (`co``d`,`na``me`) VALUES ('b002','bia')");
  EXPECT_EQ(table(), "a001=ana;b002=bia;");

  set(f, "", "bia");
  f.fcd().set_key_id(1);
  f.call(0xF6);
  EXPECT_EQ(f.status(), "00") << tabrelay_message();
  EXPECT_EQ(f.record_text(), "b002bia   ");
  EXPECT_EQ(tabrelay_command(),
            "SELECT * FROM bq USE INDEX(`por``nome`) WHERE (`na``me`) = ('bia')"
            " ORDER BY  `na``me` ASC LIMIT 1");

  set(f, "b002", "");
  f.fcd().set_key_id(0);
  f.call(0xF6);
  EXPECT_EQ(f.status(), "00") << tabrelay_message();
  EXPECT_EQ(f.record_text(), "b002bia   ");
  set(f, "b002", "bianca");
  f.call(0xF4);
  EXPECT_EQ(f.status(), "00") << tabrelay_message();
  EXPECT_EQ(tabrelay_command(),
            "UPDATE `bq` SET `co``d`='b002',`na``me`='bianca' WHERE  `co``d` = 'b002' LIMIT 1");
  EXPECT_EQ(table(), "a001=ana;b002=bianca;");

  f.call(0xF7);
  EXPECT_EQ(f.status(), "00") << tabrelay_message();
  EXPECT_EQ(tabrelay_command(), "DELETE FROM `bq` WHERE  `co``d` = 'b002' LIMIT 1");
  EXPECT_EQ(table(), "a001=ana;");
  f.close();
  ASSERT_TRUE(other.exec("DROP TABLE bq"));
}

TEST_F(RecordTest, EveryWriteCodeInserts) {
  TabrelayFile& f = open_conta();
  uint64_t id = 10;
  for (uint8_t code : {0xF3, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6}) {
    set_conta(f, id, "novo" + std::to_string(id));
    ++id;
    f.call(code);
    EXPECT_EQ(f.status(), "00") << int(code);
  }
  EXPECT_EQ(count("conta WHERE nome LIKE 'novo%'"), "7");
}

struct ChangeCase {
  const char* label;
  uint8_t code;
  uint64_t id;
  const char* nome;
  std::string status;
  const char* rows_after;  // ids and names, as the other user reads them
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.label; }

class RecordChange : public RecordTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(RecordChange, StatusAndTable) {
  const ChangeCase& c = GetParam();
  TabrelayFile& f = open_conta();
  set_conta(f, c.id, c.nome);
  f.call(c.code);
  EXPECT_EQ(f.status(), c.status);
  EXPECT_EQ(tabrelay_message(), "");
  std::string rows;
  for (auto& r : other.rows("SELECT id, nome FROM conta ORDER BY id")) rows += r[0] + "=" + r[1] + ";";
  EXPECT_EQ(rows, c.rows_after);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, RecordChange,
    ::testing::Values(
        ChangeCase{"WriteDuplicateInsertsNothing", 0xF3, 1, "outro", "22", "1=um;3=tres;"},
        ChangeCase{"WriteAfter", 0xE2, 2, "dois", "00", "1=um;2=dois;3=tres;"},
        ChangeCase{"RewriteMissingKey", 0xF4, 2, "dois", "23", "1=um;3=tres;"},
        ChangeCase{"RewriteChangingNothing", 0xF4, 1, "um", "00", "1=um;3=tres;"},
        // Another row's unique value: the failed statement's count does not turn "22" to "23".
        ChangeCase{"RewriteDuplicateUniqueValue", 0xF4, 1, "tres", "22", "1=um;3=tres;"},
        ChangeCase{"DeleteMissingKey", 0xF7, 2, "", "00", "1=um;3=tres;"},
        ChangeCase{"DeleteExisting", 0xF7, 3, "", "00", "1=um;"},
        ChangeCase{"QuoteStoredAsGiven", 0xF3, 4, "O'Brien", "00", "1=um;3=tres;4=O'Brien;"},
        ChangeCase{"SpacesSentAsOneSpace", 0xF3, 5, "", "00", "1=um;3=tres;5= ;"}));

TEST_F(RecordTest, InputModesRefuseChangesAndSendNothing) {
  TabrelayFile& f = open_conta(0x00);
  log_statements();
  for (uint8_t mode : {0x00, 0x04, 0x08}) {
    f.fcd().set_open_mode(mode);
    for (uint8_t code : {0xF3, 0xF4, 0xF7}) {
      set_conta(f, 1, "mudado");
      f.call(code);
      EXPECT_EQ(f.status(), "48") << int(mode) << "/" << int(code);
    }
  }
  EXPECT_EQ(statements_sent(), std::vector<std::string>{});
  EXPECT_EQ(other.rows("SELECT id, nome FROM conta ORDER BY id"), (Rows{{"1", "um"}, {"3", "tres"}}));
  f.fcd().set_open_mode(tabrelay::kOpenModeClosed);
  f.call(0xF3);
  EXPECT_EQ(f.status(), kStatusClosed);
  f.fcd().set_open_mode(0x00);
}

// The open-mode check comes before anything else: no message is written and a lock held from
// an earlier READ stays held.
TEST_F(RecordTest, OpenModeCheckKeepsTheMessageAndTheHeldLock) {
  TabrelayFile& f = open_chave2();
  set_chave2(f, "P", "X");
  f.call(0xDA);
  ASSERT_FALSE(free_on_server(lock_of("PX")));
  f.fcd().set_open_mode(0x00);
  for (uint8_t code : {0xF3, 0xF4, 0xF7}) {
    f.call(code);
    EXPECT_EQ(f.status(), "48");
    EXPECT_EQ(tabrelay_message(), "N\xE3o implementado.");
    EXPECT_FALSE(free_on_server(lock_of("PX")));
  }
  f.fcd().set_open_mode(0x02);
}

TEST_F(RecordTest, ReadNextAfterWriteWalksTheOldResultSet) {
  TabrelayFile& f = open_conta();
  set_conta(f, 0, "");
  f.call(0xEB);
  f.call(0xF5);
  ASSERT_EQ(bytes::get_be(f.record.data(), 5), 1u);
  set_conta(f, 2, "dois");
  f.call(0xF3);
  ASSERT_EQ(f.status(), "00");
  set_conta(f, 3, "tres");
  f.call(0xF7);
  f.call(0xF5);
  EXPECT_EQ(bytes::get_be(f.record.data(), 5), 3u);  // deleted since, inserted 2 not seen
  f.call(0xF5);
  EXPECT_EQ(f.status(), "10");
}

TEST_F(RecordTest, ChangeReleasesAHeldLockAndKeepsItsStatus) {
  TabrelayFile& f = open_chave2();
  set_chave2(f, "P", "X");
  f.call(0xDA);
  ASSERT_FALSE(free_on_server(lock_of("PX")));
  log_statements();
  f.call(0xF3);  // the row exists
  EXPECT_EQ(f.status(), "22");
  EXPECT_TRUE(free_on_server(lock_of("PX")));
  EXPECT_EQ(statements_sent(), (std::vector<std::string>{
                                   "INSERT INTO `chave2` (`a`,`b`,`nome`) VALUES ('P','X','px')",
                                   "SELECT IS_FREE_LOCK('" + lock_of("PX") + "')",
                                   "SELECT RELEASE_LOCK('" + lock_of("PX") + "')"}));
  f.call(0xDA);
  set_chave2(f, "P", "Y");
  f.call(0xF4);
  EXPECT_EQ(f.status(), "23");
  EXPECT_TRUE(free_on_server(lock_of("PX")));
}

// Without any index there is no key to name the row: the statement has nothing between
// WHERE and LIMIT, and the server refuses it rather than change every row.
TEST_F(RecordTest, TableWithoutAnyIndexCannotBeRewrittenOrDeleted) {
  ASSERT_TRUE(other.exec("CREATE TABLE larga (c CHAR(4) NOT NULL)"));
  ASSERT_TRUE(other.exec("INSERT INTO larga VALUES ('aaaa'), ('bbbb')"));
  TabrelayFile& f = open("larga", 4);
  std::copy_n("zzzz", 4, f.record.begin());
  f.call(0xF4);
  EXPECT_EQ(f.status(), kStatusSqlError);
  EXPECT_EQ(tabrelay_command(), "UPDATE `larga` SET `c`='zzzz' WHERE  LIMIT 1\r\n");  // logged
  f.call(0xF7);
  EXPECT_EQ(f.status(), kStatusSqlError);
  EXPECT_EQ(other.rows("SELECT c FROM larga ORDER BY c"), (Rows{{"aaaa"}, {"bbbb"}}));
}

// A key value whose escaped form is longer than a condition can hold: a condition cut after
// a complete comparison would name another row, so nothing is sent.
TEST_F(RecordTest, OverlongConditionIsRefusedWithNothingChanged) {
  const std::string quotes(1100, '\'');
  const std::string sql_quotes(2200, '\'');
  ASSERT_TRUE(other.exec("CREATE TABLE longa (k VARCHAR(1100) NOT NULL, j CHAR(1) NOT NULL,"
                         " v CHAR(1) NOT NULL, PRIMARY KEY (k, j))"));
  ASSERT_TRUE(other.exec("INSERT INTO longa VALUES ('" + sql_quotes + "', 'a', '1'),"
                         " ('" + sql_quotes + "', 'b', '2')"));
  TabrelayFile& f = open("longa", 1102);
  std::string record = quotes + "b9";
  std::copy(record.begin(), record.end(), f.record.begin());
  for (uint8_t code : {0xF4, 0xF7, 0xEB, 0xF6}) {
    f.call(code);
    EXPECT_EQ(f.status(), kStatusSqlError) << int(code);
    EXPECT_EQ(tabrelay_message(), kTooLongMessage);
    EXPECT_EQ(tabrelay_command(), "");
  }
  EXPECT_EQ(other.rows("SELECT j, v FROM longa ORDER BY j"), (Rows{{"a", "1"}, {"b", "2"}}));
}

TEST_F(RecordTest, OverlongInsertIsRefusedWithNothingInserted) {
  ASSERT_TRUE(other.exec("CREATE TABLE larga (id INT UNSIGNED NOT NULL PRIMARY KEY,"
                         " t VARCHAR(40000) NOT NULL)"));
  TabrelayFile& f = open("larga", 40005);
  bytes::put_be(f.record.data(), 5, 7);
  std::fill(f.record.begin() + 5, f.record.end(), '\'');
  f.call(0xF3);
  EXPECT_EQ(f.status(), kStatusSqlError);
  EXPECT_EQ(tabrelay_message(), kTooLongMessage);
  EXPECT_EQ(count("larga"), "0");
  // Half as many quotes fit and are stored whole.
  std::fill(f.record.begin() + 5 + 20000, f.record.end(), ' ');
  f.call(0xF3);
  EXPECT_EQ(f.status(), "00");
  EXPECT_EQ(other.value("SELECT LENGTH(t) FROM larga"), std::string("20000"));
}


// The connection is gone for good before the statement: 9/201 with its message, and the
// table as it was. REWRITE keeps 9/201: after a failed statement the row count is not below 1.
TEST_F(RecordTest, LostConnectionBeforeTheStatement) {
  TabrelayFile& f = open_losable("conta", 15);
  lose_connection();
  for (uint8_t code : {0xF3, 0xF4, 0xF7}) {
    set_conta(f, code == 0xF3 ? 2 : 1, "mudado");
    f.call(code);
    EXPECT_EQ(f.status(), extended(201)) << int(code);
    EXPECT_EQ(tabrelay_message(), "Perdeu a conex\xE3o com o servidor") << int(code);
  }
  EXPECT_EQ(other.rows("SELECT id, nome FROM conta ORDER BY id"), (Rows{{"1", "um"}, {"3", "tres"}}));
}

// The command text holds a statement of exactly 64000 bytes (sent by its length, with no
// NUL after it); one byte more is refused with nothing inserted.
TEST_F(RecordTest, StatementOfExactlyTheCommandTextsWidthIsSent) {
  ASSERT_TRUE(other.exec("CREATE TABLE larga (id INT UNSIGNED NOT NULL PRIMARY KEY,"
                         " t VARCHAR(40000) NOT NULL)"));
  TabrelayFile& f = open("larga", 40005);
  // Around the text go "INSERT INTO `larga` (`id`,`t`) VALUES ('+0000000007','" and "')";
  // each quote of the text is sent as two bytes.
  constexpr size_t kAround =
      sizeof "INSERT INTO `larga` (`id`,`t`) VALUES ('+0000000007','" - 1 + sizeof "')" - 1;
  static_assert(kAround % 2 == 0);
  constexpr size_t kQuotes = (64000 - kAround) / 2;
  for (const bool one_more : {true, false}) {
    bytes::put_be(f.record.data(), 5, 7);
    std::fill(f.record.begin() + 5, f.record.end(), ' ');
    std::fill(f.record.begin() + 5, f.record.begin() + 5 + kQuotes, '\'');
    if (one_more) f.record[5 + kQuotes] = 'x';
    f.call(0xF3);
    if (one_more) {
      EXPECT_EQ(f.status(), kStatusSqlError);
      EXPECT_EQ(tabrelay_message(), kTooLongMessage);
      EXPECT_EQ(count("larga"), "0");
    } else {
      EXPECT_EQ(f.status(), "00") << tabrelay_message();
      EXPECT_EQ(tabrelay_command().size(), 64000u);
      EXPECT_EQ(other.value("SELECT LENGTH(t) FROM larga"), std::to_string(kQuotes));
    }
  }
}

// An FCD without a record area: every operation that would read or fill it answers 9/114
// with its message and sends nothing; CLOSE still works.
TEST_F(RecordTest, NullRecordAddressGives9_114) {
  TabrelayFile& f = open_chave2();
  log_statements();
  f.fcd().set_record_address(nullptr);
  for (uint8_t code : {0xF6, 0xDA, 0xF5, 0xF9, 0xE9, 0xEB, 0xF3, 0xF4, 0xF7}) {
    f.call(code);
    EXPECT_EQ(f.status(), extended(114)) << int(code);
    EXPECT_EQ(tabrelay_message(), "\xC1rea do registro n\xE3o informada") << int(code);
  }
  EXPECT_EQ(statements_sent(), std::vector<std::string>{});
  EXPECT_EQ(count("chave2"), "5");
  f.close();
  EXPECT_EQ(f.status(), "00");
}

}  // namespace

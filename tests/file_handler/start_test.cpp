// START: the key condition, the COUNT probe, USE INDEX and ORDER BY, the caller's extra
// WHERE and ORDER BY texts and the equal-column mask, checked by the statement text sent
// and by the rows the following READ delivers.
#include <cstring>

#include "record_fixture.h"

namespace {

constexpr const char* kIndexed = "SELECT * FROM chave2 USE INDEX(`PRIMARY`) WHERE ";

struct StartCase {
  const char* label;
  uint8_t code;
  const char* a;
  const char* b;
  std::string status;
  std::string message;
  std::string command;
  size_t sent;                // statements sent: the probe and the SELECT, or one of them
  uint8_t read_code;          // the READ that follows
  std::string first_read;     // its record's key, or its status when no row
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.label; }

class StartRelation : public RecordTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartRelation, SendsTheStatementAndPositions) {
  const StartCase& c = GetParam();
  TabrelayFile& f = open_chave2();
  set_chave2(f, c.a, c.b);
  log_statements();
  f.call(c.code);
  EXPECT_EQ(f.status(), c.status);
  EXPECT_EQ(tabrelay_message(), c.message);
  EXPECT_EQ(tabrelay_command(), c.command);
  EXPECT_EQ(statements_sent().size(), c.sent);
  f.call(c.read_code);
  EXPECT_EQ(f.status() == "00" ? chave2_key(f) : f.status(), c.first_read);
}

const std::string kAscending = " ORDER BY  `a` ASC,`b` ASC";
const std::string kDescending = " ORDER BY  `a` DESC,`b` DESC";

INSTANTIATE_TEST_SUITE_P(
    Relations, StartRelation,
    ::testing::Values(
        StartCase{"EqualE8", 0xE8, "P", "X", "00", "",
                  kIndexed + std::string("(`a`, `b`) = ('P', 'X')") + kAscending, 2, 0xF5, "P,X"},
        StartCase{"EqualE9", 0xE9, "P", "X", "00", "",
                  kIndexed + std::string("(`a`, `b`) = ('P', 'X')") + kAscending, 2, 0xF5, "P,X"},
        StartCase{"EqualMissing", 0xE9, "P", "Y", "23", kNotFoundMessage,
                  "SELECT COUNT(*) FROM chave2 USE INDEX(`PRIMARY`) WHERE (`a`, `b`) = ('P', 'Y')",
                  1, 0xF5, "P,Z"},
        StartCase{"Greater", 0xEA, "P", "X", "00", "",
                  kIndexed + std::string("(`a`, `b`) > ('P', 'X')") + kAscending, 1, 0xF5, "P,Z"},
        StartCase{"NotLess", 0xEB, "P", "X", "00", "",
                  kIndexed + std::string("(`a`, `b`) >= ('P', 'X')") + kAscending, 1, 0xF5, "P,X"},
        StartCase{"Less", 0xFE, "P", "X", "00", "",
                  kIndexed + std::string("(`a`, `b`) < ('P', 'X')") + kDescending, 1, 0xF9, "P,A"},
        StartCase{"NotGreater", 0xFF, "P", "X", "00", "",
                  kIndexed + std::string("(`a`, `b`) <= ('P', 'X')") + kDescending, 1, 0xF9, "P,X"},
        // Beyond the last key: "23" with the empty result set kept, so READ NEXT says "10".
        StartCase{"GreaterBeyondEnd", 0xEA, "Q", "A", "23", "",
                  kIndexed + std::string("(`a`, `b`) > ('Q', 'A')") + kAscending, 1, 0xF5, "10"}));

TEST_F(RecordTest, KeyIdOneUsesTheSecondIndexListed) {
  TabrelayFile& f = open_chave2();
  set_chave2(f, "", "", "pa");
  f.fcd().set_key_id(1);
  f.call(0xEB);
  EXPECT_EQ(f.status(), "00");
  EXPECT_EQ(tabrelay_command(),
            "SELECT * FROM chave2 USE INDEX(`por_nome`) WHERE (`nome`) >= ('pa') ORDER BY  `nome` ASC");
  f.call(0xF5);
  EXPECT_EQ(chave2_key(f), "P,A");
}

TEST_F(RecordTest, IndexNameOfSixtyFourCharactersIsNamedWhole) {
  const std::string index(64, 'i');
  ASSERT_TRUE(other.exec("DROP TABLE IF EXISTS indice64"));
  ASSERT_TRUE(other.exec("CREATE TABLE indice64 (c CHAR(4) NOT NULL, INDEX `" + index + "` (c))"));
  ASSERT_TRUE(other.exec("INSERT INTO indice64 VALUES ('aaaa'), ('bbbb')"));
  TabrelayFile& f = open("indice64", 4);
  std::copy_n("b   ", 4, f.record.begin());
  f.call(0xEB);
  EXPECT_EQ(f.status(), "00") << tabrelay_message();
  EXPECT_EQ(tabrelay_command(), "SELECT * FROM indice64 USE INDEX(`" + index +
                                    "`) WHERE (`c`) >= ('b') ORDER BY  `c` ASC");
  f.close();
  ASSERT_TRUE(other.exec("DROP TABLE indice64"));
}

TEST_F(RecordTest, EqualColumnMaskAddsAnEqualityTestForOneStart) {
  TabrelayFile& f = open_chave2();
  set_chave2(f, "P", "X");
  uint8_t mask = 1;
  rts::call("IgualaCmp", &mask);
  f.call(0xEB);
  EXPECT_EQ(tabrelay_command(), kIndexed + std::string("(`a`, `b`) >= ('P', 'X') AND `a` = 'P'") +
                                    kAscending);
  // The rows stop at the last key with a = 'P'.
  for (const char* key : {"P,X", "P,Z"}) {
    f.call(0xF5);
    EXPECT_EQ(chave2_key(f), key);
  }
  f.call(0xF5);
  EXPECT_EQ(f.status(), "10");
  // The mask served that call only.
  set_chave2(f, "P", "X");
  f.call(0xEB);
  EXPECT_EQ(tabrelay_command(), kIndexed + std::string("(`a`, `b`) >= ('P', 'X')") + kAscending);
  // A mask stored before another operation is gone at the following START.
  rts::call("IgualaCmp", &mask);
  set_chave2(f, "R", "A", "ra");
  f.call(0xF3);
  ASSERT_EQ(f.status(), "00");
  set_chave2(f, "P", "X");
  f.call(0xEB);
  EXPECT_EQ(tabrelay_command(), kIndexed + std::string("(`a`, `b`) >= ('P', 'X')") + kAscending);
  // It serves the positioning that a READ runs as well.
  rts::call("IgualaCmp", &mask);
  set_chave2(f, "P", "X");
  f.call(0xF9);
  EXPECT_EQ(tabrelay_command(), kIndexed + std::string("(`a`, `b`) <= ('P', 'X') AND `a` = 'P'") +
                                    kDescending);
  for (const char* key : {"P,X", "P,A"}) {
    EXPECT_EQ(chave2_key(f), key);
    f.call(0xF9);
  }
  EXPECT_EQ(f.status(), "10");
}

// A key id beyond the table's keys: empty lists, which the server refuses. An equal relation
// reports the probe's "23", the others the statement's failure.
TEST_F(RecordTest, KeyIdBeyondTheKeysIsRefusedByTheServer) {
  TabrelayFile& f = open_chave2();
  set_chave2(f, "P", "X");
  f.fcd().set_key_id(5);
  f.call(0xEB);
  EXPECT_EQ(f.status(), kStatusSqlError);
  EXPECT_EQ(tabrelay_message(), "");
  EXPECT_EQ(tabrelay_command(),
            "SELECT * FROM chave2 USE INDEX(``) WHERE () >= () ORDER BY \r\n");
  // The equal relation's probe is refused the same way: its own status, not "23".
  f.call(0xE9);
  EXPECT_EQ(f.status(), kStatusSqlError);
  EXPECT_NE(tabrelay_message(), "");
  EXPECT_NE(tabrelay_message(), kNotFoundMessage);
  EXPECT_EQ(tabrelay_command(), "SELECT COUNT(*) FROM chave2 USE INDEX(``) WHERE () = ()\r\n");
}

TEST_F(RecordTest, ExtraWhereReplacesTheConditionAndDropsUseIndex) {
  TabrelayFile& f = open_chave2();
  set_chave2(f, "P", "X");
  char where[2048] = {};
  std::strcpy(where, "`nome` = 'qa'");
  rts::call("MontaWhere", where);
  f.call(0xE9);
  EXPECT_EQ(f.status(), "00");
  EXPECT_EQ(tabrelay_command(), "SELECT * FROM chave2 WHERE `nome` = 'qa'" + kAscending);
  f.call(0xF5);  // positions again from the record area, without the extra text
  EXPECT_EQ(chave2_key(f), "P,X");
}

TEST_F(RecordTest, ExtraOrderByIsTakenAsGivenForOneStart) {
  TabrelayFile& f = open_chave2();
  set_chave2(f, "P", "A");
  char order[1024];
  std::memset(order, ' ', sizeof order);
  std::memcpy(order, " ORDER BY `b` DESC", 18);
  rts::call("MontaOrder", order);
  f.call(0xEB);
  EXPECT_EQ(tabrelay_command(),
            kIndexed + std::string("(`a`, `b`) >= ('P', 'A')") + std::string(order, 256));
  for (const char* key : {"P,Z", "P,X"}) {
    f.call(0xF5);
    EXPECT_EQ(chave2_key(f), key);
  }
  // A text led by two spaces counts as not given.
  std::memcpy(order, "  ORDER BY `b` DESC", 19);
  rts::call("MontaOrder", order);
  set_chave2(f, "P", "A");
  f.call(0xEB);
  EXPECT_EQ(tabrelay_command(), kIndexed + std::string("(`a`, `b`) >= ('P', 'A')") + kAscending);
}

// In the key condition and in the lock statements alike.
TEST_F(RecordTest, QuoteInAKeyValueStaysOneLiteral) {
  ASSERT_TRUE(other.exec("INSERT INTO chave2 VALUES ('O''B','X','obrien')"));
  TabrelayFile& f = open_chave2();
  set_chave2(f, "O'B", "X");
  f.call(0xE9);
  EXPECT_EQ(f.status(), "00");
  EXPECT_EQ(tabrelay_command(), kIndexed + std::string("(`a`, `b`) = ('O\\'B', 'X')") + kAscending);
  log_statements();
  f.call(0xD8);
  EXPECT_EQ(f.status(), "00");
  EXPECT_EQ(trim(f.record_text().substr(6)), "obrien");
  const auto sent = statements_sent();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[sent.size() - 2],
            "SELECT GET_LOCK('" + test_db_settings().database + "chave2O\\'BX',1000)");
  EXPECT_EQ(sent.back(), "SELECT * FROM chave2 WHERE  `a` = 'O\\'B' AND `b` = 'X' LIMIT 1");
  EXPECT_FALSE(free_on_server(test_db_settings().database + "chave2O''BX"));
}

TEST_F(RecordTest, StartOnAClosedFcdChangesNothing) {
  TabrelayFile& f = open_chave2();
  set_chave2(f, "P", "X");
  f.call(0xEB);
  f.fcd().set_open_mode(tabrelay::kOpenModeClosed);
  f.call(0xFE);
  EXPECT_EQ(f.status(), kStatusClosed);
  f.fcd().set_open_mode(0x02);
  f.call(0xF5);  // still the forward result set of the first START
  EXPECT_EQ(chave2_key(f), "P,X");
  // The extra WHERE text was left for the next START.
  char where[2048] = "`nome` = 'qa'";
  rts::call("MontaWhere", where);
  f.fcd().set_open_mode(tabrelay::kOpenModeClosed);
  f.call(0xEB);
  f.fcd().set_open_mode(0x02);
  f.call(0xEB);
  EXPECT_EQ(tabrelay_command(), "SELECT * FROM chave2 WHERE `nome` = 'qa'" + kAscending);
}

}  // namespace

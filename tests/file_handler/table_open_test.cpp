// Table OPEN against the server: the column and key rules, sharing of the descriptor, and
// every failure with its status and message.
#include <algorithm>
#include <string>
#include <vector>

#include "db_fixture.h"
#include "key_map.h"
#include "open_table_registry.h"
#include "rts_testing.h"
#include "tabrelay_state.h"
#include "text.h"

namespace {

using namespace tabrelay;

std::string name_of(const char* field) {
  return std::string(field, text::length_to_nul(field, kNameWidth));
}

struct ColumnCase {
  std::string name;
  char type;
  uint32_t digits, decimals, size, offset;
  bool primary;
};

// Each column's offset is 1-based and runs on from the previous column's offset plus its size:
// c_char takes 1 to 10, c_varchar starts at 11, c_tinytext at 31, and so on, up to c_dec5 at 571.
TEST_F(DbTest, ColumnRulesGiveTypeDigitsDecimalsSizeAndOffset) {
  create_table("colunas",
               "c_char CHAR(10), c_varchar VARCHAR(20), c_tinytext TINYTEXT, c_tinyblob TINYBLOB, "
               "c_date DATE, c_int INT, c_uint INT UNSIGNED, c_dec DECIMAL(10,2), "
               "c_udec DECIMAL(10,2) UNSIGNED, c_small SMALLINT, c_dec5 DECIMAL(5,0), "
               "PRIMARY KEY (c_char)");
  const std::vector<ColumnCase> expected = {
      {"c_char", '0', 10, 0, 10, 1, true},       {"c_varchar", '0', 20, 0, 20, 11, false},
      {"c_tinytext", '9', 255, 0, 255, 31, false}, {"c_tinyblob", '9', 255, 0, 255, 286, false},
      {"c_date", '5', 10, 0, 5, 541, false},     {"c_int", '4', 11, 0, 5, 546, false},
      {"c_uint", '1', 10, 0, 5, 551, false},     {"c_dec", '3', 10, 2, 6, 556, false},
      {"c_udec", '2', 10, 2, 6, 562, false},     {"c_small", '4', 6, 0, 3, 568, false},
      {"c_dec5", '3', 5, 0, 3, 571, false},
  };
  // The record length is the last offset plus its size minus one: 571 + 3 - 1 = 573. Any other
  // length would be refused with "39".
  TabrelayFile file(test_db_file_name("colunas"), 573);
  file.open(0x02);
  ASSERT_EQ(file.status(), "00") << tabrelay_message();
  EXPECT_EQ(tabrelay_message(), "");  // the error check of SHOW INDEX blanked it
  EXPECT_EQ(file.fcd().open_mode(), 0x02);

  // descriptor_of reaches the table descriptor that the OPEN registered for this FCD. Its fields
  // are checked at their stored widths, padding included.
  const TableDescriptor& d = *descriptor_of(file);
  ASSERT_EQ(d.column_count(), expected.size());
  EXPECT_EQ(d.record_length(), 573u);
  // Each column map entry takes 82 bytes, so eleven columns make 902.
  EXPECT_EQ(d.column_part_size(), 82u * expected.size());
  EXPECT_EQ(d.open_count(), 1);
  // The database name field is 30 bytes and the table name field 60. Both are padded with NUL
  // bytes after the name.
  EXPECT_EQ(std::string(d.database(), 30), test_db_settings().database +
                                               std::string(30 - test_db_settings().database.size(), '\0'));
  EXPECT_EQ(std::string(d.table_name(), 60), "colunas" + std::string(53, '\0'));
  for (size_t i = 0; i < expected.size(); ++i) {
    const ColumnCase& c = expected[i];
    const ColumnMapEntry& e = d.column(i);
    SCOPED_TRACE(c.name);
    // A column map name is 64 bytes: the name, one NUL, then spaces to the end of the field.
    EXPECT_EQ(std::string(e.name(), 64), c.name + '\0' + std::string(63 - c.name.size(), ' '));
    EXPECT_EQ(e.type_code(), c.type);
    EXPECT_EQ(e.digits(), c.digits);
    EXPECT_EQ(e.decimals(), c.decimals);
    EXPECT_EQ(e.size(), c.size);
    EXPECT_EQ(e.offset(), c.offset);
    EXPECT_EQ(e.in_primary_key(), c.primary);
  }
  // The process-wide count of open FCDs is one after this single OPEN.
  EXPECT_EQ(state().open_file_count, 1);
}

struct KeyCase {
  uint16_t ordinal;
  std::string index;
  uint16_t sequence;
  std::string column;
  uint16_t offset, size;
  char type;
};

// Checks the entry count, 137 bytes per key map entry, and every field of each entry in order.
// expected lists the entries in the order the key map holds them.
void expect_key_map(const KeyMap& k, const std::vector<KeyCase>& expected) {
  ASSERT_EQ(k.entry_count(), expected.size());
  EXPECT_EQ(k.entry_part_size(), 137u * expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const KeyCase& c = expected[i];
    const KeyMapEntry& e = k.entry(i);
    SCOPED_TRACE(c.index + "." + c.column);
    EXPECT_EQ(e.key_ordinal(), c.ordinal);
    EXPECT_EQ(name_of(e.index_name()), c.index);
    // The padding after a short name's NUL is blanks. A name of 63 or 64 characters leaves no byte
    // after the terminator to look at, so the check is skipped.
    if (c.index.size() < kNameWidth - 1) {
      EXPECT_EQ(e.index_name()[c.index.size() + 1], ' ');
    }
    EXPECT_EQ(e.sequence(), c.sequence);
    EXPECT_EQ(name_of(e.column_name()), c.column);
    EXPECT_EQ(e.column_offset(), c.offset);
    EXPECT_EQ(e.column_size(), c.size);
    EXPECT_EQ(e.type_code(), c.type);
  }
}

// Offsets come from the column map: a takes 1 to 4, the INT b 5 to 9, c 10 to 12 and the DATE d 13
// to 17. The unindexed e ends the 19-byte record.
TEST_F(DbTest, KeyMapOfAPrimaryKeyAndAThreeColumnIndex) {
  create_table("chaves",
               "a CHAR(4) NOT NULL, b INT, c CHAR(3), d DATE, e CHAR(2), PRIMARY KEY (a), "
               "KEY idx3 (b, c, d)");
  TabrelayFile file(test_db_file_name("chaves"), 19);
  file.open(0x00);
  ASSERT_EQ(file.status(), "00") << tabrelay_message();
  const KeyMap& k = *descriptor_of(file)->key_map();
  // Unlike the descriptor's NUL-padded 60 bytes, the key map's table name is 64 bytes padded with
  // spaces.
  EXPECT_EQ(std::string(k.table_name(), 64), "chaves" + std::string(58, ' '));
  // The single-column primary key is ordinal 1. All three idx3 columns share ordinal 2, with
  // sequences 1 to 3.
  expect_key_map(k, {{1, "PRIMARY", 1, "a", 1, 4, '0'},
                     {2, "idx3", 1, "b", 5, 5, '4'},
                     {2, "idx3", 2, "c", 10, 3, '0'},
                     {2, "idx3", 3, "d", 13, 5, '5'}});
}

TEST_F(DbTest, KeyOrdinalsFollowTheServersIndexOrder) {
  // The server lists the unique index before the plain one created first: key id 0 (ordinal
  // 1) is the unique index.
  create_table("ordem", "x CHAR(2), y CHAR(3), KEY k_plain (x), UNIQUE KEY u_first (y)");
  // x takes bytes 1 and 2 and y bytes 3 to 5, so the record is 5 bytes.
  TabrelayFile file(test_db_file_name("ordem"), 5);
  file.open(0x00);
  ASSERT_EQ(file.status(), "00") << tabrelay_message();
  expect_key_map(*descriptor_of(file)->key_map(),
                 {{1, "u_first", 1, "y", 3, 3, '0'}, {2, "k_plain", 1, "x", 1, 2, '0'}});
}

// A table without any index still gets a key map, with zero entries and a part size of 0.
TEST_F(DbTest, TableWithoutIndexGetsAnEmptyKeyMap) {
  create_table("sem_indice", "x CHAR(2)");
  TabrelayFile file(test_db_file_name("sem_indice"), 2);
  file.open(0x00);
  ASSERT_EQ(file.status(), "00") << tabrelay_message();
  expect_key_map(*descriptor_of(file)->key_map(), {});
}

// The server's record is 100 + 18 = 118 bytes against the FCD's 120. The message shows both
// lengths as five digits.
TEST_F(DbTest, RecordLengthMismatchGives39WithBothLengths) {
  create_table("comprimento", "x CHAR(100), y CHAR(18)");
  // The allocation count taken before the OPEN shows that a refused OPEN frees everything it took.
  const int live = rts_test_live_allocations();
  TabrelayFile file(test_db_file_name("comprimento"), 120);
  file.open(0x02);
  EXPECT_EQ(file.status(), "39");
  EXPECT_EQ(tabrelay_message(), "Erro na defini\xE7\xE3o da tabela, FD (00120), Tabela com (00118).");
  EXPECT_EQ(file.fcd().file_handle(), nullptr);
  EXPECT_EQ(file.fcd().open_mode(), kOpenModeClosed);
  // The ownership marker is set even though the OPEN failed; only the handle and open mode show
  // the FCD closed.
  EXPECT_EQ(file.fcd().ownership(), kOwnershipMark);
  EXPECT_EQ(rts_test_live_allocations(), live);
  // A refused OPEN does not count as an open file.
  EXPECT_EQ(state().open_file_count, 0);
  // Nothing was registered: the right length then opens from the server's definition.
  TabrelayFile right(test_db_file_name("comprimento"), 118);
  right.open(0x02);
  EXPECT_EQ(right.status(), "00");
  // A record length of 0 shows as 00000.
  TabrelayFile zero(test_db_file_name("comprimento"), 0);
  zero.open(0x02);
  EXPECT_EQ(tabrelay_message(), "Erro na defini\xE7\xE3o da tabela, FD (00000), Tabela com (00118).");
}

// 484 × 255 = 123420, plus 36 makes 123456. Only the last five digits fit the message, giving
// 23456.
TEST_F(DbTest, RecordLengthOfSixDigitsShowsItsLastFive) {
  // 484 TINYTEXT columns of 255 bytes and a CHAR(36): a record of 123456 bytes.
  // (A table engine without InnoDB's row size limit takes them.)
  std::string columns;
  for (int i = 0; i < 484; ++i) columns += "t" + std::to_string(i) + " TINYTEXT, ";
  ASSERT_TRUE(sql.exec("DROP TABLE IF EXISTS muito_larga"));
  // MyISAM is chosen so the server accepts a row this wide.
  ASSERT_TRUE(sql.exec("CREATE TABLE muito_larga (" + columns + "fim CHAR(36)) ENGINE=MyISAM"))
      << sql.last_error();
  TabrelayFile file(test_db_file_name("muito_larga"), 100);
  file.open(0x02);
  EXPECT_EQ(file.status(), "39");
  EXPECT_EQ(tabrelay_message(), "Erro na defini\xE7\xE3o da tabela, FD (00100), Tabela com (23456).");
}

TEST_F(DbTest, IndexColumnMissingFromTheColumnListGetsNoOffsetSizeOrType) {
  // The column list comes from the connection's current database, SHOW INDEX names the
  // database the connection was made with: after an application's USE the two differ.
  const std::string other_db = test_db_settings().database + "_outra";
  create_table("outra_definicao", "x CHAR(2), h INT, KEY por_h (h), KEY por_x (x)");
  ASSERT_TRUE(sql.exec("CREATE DATABASE IF NOT EXISTS " + other_db));
  ASSERT_TRUE(sql.exec("DROP TABLE IF EXISTS " + other_db + ".outra_definicao"));
  ASSERT_TRUE(sql.exec("CREATE TABLE " + other_db + ".outra_definicao (x CHAR(2))"));
  create_table("conecta", "c CHAR(1)");
  TabrelayFile connects(test_db_file_name("conecta"), 1);
  connects.open(0x02);
  ASSERT_EQ(connects.status(), "00") << tabrelay_message();
  std::string use = "USE " + other_db;
  // MysqlQuery runs the USE on the handler's own connection, moving its current database away from
  // the one it connected with.
  MYSQL_RES* none = nullptr;
  rts::call("MysqlQuery", use.data(), &none);
  ASSERT_EQ(state().status, status::kOk) << tabrelay_message();

  TabrelayFile file(test_db_file_name("outra_definicao"), 2);
  file.open(0x02);
  ASSERT_EQ(file.status(), "00") << tabrelay_message();
  // The column list comes from the other database, where the table has only x.
  ASSERT_EQ(descriptor_of(file)->column_count(), 1u);
  // h is absent from that column list, so por_h's entry keeps offset 0, size 0 and type '0'. The
  // ordinals still follow SHOW INDEX, which read the connecting database.
  expect_key_map(*descriptor_of(file)->key_map(),
                 {{1, "por_h", 1, "h", 0, 0, '0'}, {2, "por_x", 1, "x", 1, 2, '0'}});
  sql.exec("DROP DATABASE " + other_db);
}

// A second OPEN on an FCD that already has a handle answers "00" with a message and leaves
// everything as it was.
TEST_F(DbTest, OpenOfAnOpenFcdAnswersAlreadyOpenAndChangesNothing) {
  create_table("duas_vezes", "x CHAR(2)");
  TabrelayFile file(test_db_file_name("duas_vezes"), 2);
  file.open(0x02);
  ASSERT_EQ(file.status(), "00");
  unsigned char* handle = file.fcd().file_handle();
  // The new mode 0x00 is not applied; the open mode stays 0x02 and the open count stays 1.
  file.open(0x00);
  EXPECT_EQ(file.status(), "00");
  EXPECT_EQ(tabrelay_message(), "Arquivo j\xE1 aberto");
  EXPECT_EQ(file.fcd().file_handle(), handle);
  EXPECT_EQ(file.fcd().open_mode(), 0x02);
  EXPECT_EQ(descriptor_of(file)->open_count(), 1);
}

TEST_F(DbTest, OpenOfAnOpenFcdMarkedClosedByTheCallerLeavesItClosedToRecordOperations) {
  create_table("fechada", "x CHAR(2), PRIMARY KEY (x)");
  ASSERT_TRUE(sql.exec("INSERT INTO fechada VALUES ('aa')"));
  TabrelayFile file(test_db_file_name("fechada"), 2);
  file.open(0x02);
  ASSERT_EQ(file.status(), "00");
  file.fcd().set_open_mode(kOpenModeClosed);  // as the file class does before every OPEN
  file.open(0x02);
  EXPECT_EQ(file.status(), "00");
  EXPECT_EQ(tabrelay_message(), "Arquivo j\xE1 aberto");
  // The repeated OPEN leaves the caller's closed mark in place, and record operations then see a
  // closed file.
  EXPECT_EQ(file.fcd().open_mode(), kOpenModeClosed);
  // START, READ, WRITE, REWRITE, DELETE
  for (uint8_t code : {0xEB, 0xF5, 0xF6, 0xF3, 0xF4, 0xF7}) {
    std::copy_n("aa", 2, file.record.begin());
    file.call(code);
    EXPECT_EQ(file.status(), extended(2)) << int(code);
  }
  EXPECT_EQ(sql.value("SELECT COUNT(*) FROM fechada"), "1");
}

// A table the server does not have gives extended status 4, and the FCD stays without a handle.
TEST_F(DbTest, MissingTableGives9_004) {
  sql.exec("DROP TABLE IF EXISTS nao_existe");
  TabrelayFile file(test_db_file_name("nao_existe"), 2);
  file.open(0x00);
  EXPECT_EQ(file.status(), extended(4));
  EXPECT_EQ(tabrelay_message(), "N\xE3o encontrou difini\xE7\xE3o da tabela e seu campos.");
  EXPECT_EQ(file.fcd().file_handle(), nullptr);
  EXPECT_EQ(file.fcd().open_mode(), kOpenModeClosed);
}

TEST_F(DbTest, FailingShowIndexGives95AndIsLogged) {
  // The field list takes the name as it is; SHOW INDEX FROM tab-hifen is a syntax error.
  create_table("tab-hifen", "x CHAR(2)");
  const int live = rts_test_live_allocations();
  TabrelayFile file(test_db_file_name("tab-hifen"), 2);
  file.open(0x00);
  EXPECT_EQ(file.status(), "95");
  EXPECT_EQ(tabrelay_message(), "N\xE3o consegue definir estrutura da Tabela");
  EXPECT_EQ(file.fcd().file_handle(), nullptr);
  // The descriptor built before SHOW INDEX failed is freed again.
  EXPECT_EQ(rts_test_live_allocations(), live);
  const std::string log = folder.read();
  EXPECT_NE(log.find("You have an error in your SQL syntax"), std::string::npos);
  // The log holds both the server's error text and the statement that failed, the statement ending
  // in CR LF.
  EXPECT_NE(log.find("SHOW INDEX FROM tab-hifen FROM " + test_db_settings().database + "\r\n"),
            std::string::npos);
  // The log writer put CR LF over the statement's end in the command text.
  EXPECT_EQ(tabrelay_command(), "SHOW INDEX FROM tab-hifen FROM " + test_db_settings().database + "\r\n");
}

// nth picks which allocation of the OPEN fails, and message is what that failure reports.
struct AllocationFailure {
  int nth;
  std::string message;
};

class OpenAllocation : public DbTest, public ::testing::WithParamInterface<AllocationFailure> {};

TEST_P(OpenAllocation, FailureGives9_105AndFreesWhatWasTaken) {
  create_table("memoria", "x CHAR(2), PRIMARY KEY (x)");
  // Connect first, so that only the OPEN's own allocations are counted.
  TabrelayFile other(test_db_file_name("memoria"), 2);
  other.open(0x00);
  ASSERT_EQ(other.status(), "00");
  create_table("memoria2", "x CHAR(2), PRIMARY KEY (x)");
  const int live = rts_test_live_allocations();
  TabrelayFile file(test_db_file_name("memoria2"), 2);
  // The nth allocation from here on fails; 0 afterwards turns the failure off again.
  rts_test_fail_allocation(GetParam().nth);
  file.open(0x00);
  rts_test_fail_allocation(0);
  EXPECT_EQ(file.status(), extended(105));
  EXPECT_EQ(tabrelay_message(), GetParam().message);
  EXPECT_EQ(file.fcd().file_handle(), nullptr);
  EXPECT_EQ(file.fcd().open_mode(), kOpenModeClosed);
  EXPECT_EQ(rts_test_live_allocations(), live);
  // Only the first FCD is counted; the failed OPEN added nothing.
  EXPECT_EQ(state().open_file_count, 1);
  // Nothing was registered: the next OPEN reads the definition and succeeds.
  file.open(0x00);
  EXPECT_EQ(file.status(), "00");
}

// Each of the three allocation points gives its own message under the same extended status 105.
INSTANTIATE_TEST_SUITE_P(Each, OpenAllocation,
                         ::testing::Values(AllocationFailure{1, "Out of memory"},
                                           AllocationFailure{2, "Out of memory 2"},
                                           AllocationFailure{3, "Memory allocation error."}));

TEST_F(DbTest, SecondFcdSharesTheDescriptorAndAsksTheServerNothing) {
  create_table("partilhada", "x CHAR(2), y INT, PRIMARY KEY (x)");
  TabrelayFile first(test_db_file_name("partilhada"), 7);
  first.open(0x02);
  ASSERT_EQ(first.status(), "00");
  // These server counters show whether the second OPEN sent SHOW INDEX, SHOW FIELDS or any other
  // statement.
  const char* counters[] = {"Com_show_keys", "Com_show_fields", "Com_admin_commands", "Questions"};
  std::vector<long long> before;
  for (const char* c : counters) before.push_back(server_counter(c));

  TabrelayFile second(test_db_file_name("partilhada"), 7);
  second.open(0x00);
  ASSERT_EQ(second.status(), "00");
  EXPECT_EQ(tabrelay_message(), "N\xE3o implementado.");  // no statement cleared it

  // The counters do not change: the second OPEN reuses the registered descriptor.
  EXPECT_EQ(server_counter(counters[0]), before[0]);
  EXPECT_EQ(server_counter(counters[1]), before[1]);
  EXPECT_EQ(server_counter(counters[2]), before[2]);
  // Questions grew only by the four SHOW GLOBAL STATUS statements of this reading.
  EXPECT_EQ(server_counter(counters[3]), before[3] + 4);
  // Each FCD gets its own handle, while both point at one descriptor whose open count is now 2.
  EXPECT_NE(second.fcd().file_handle(), first.fcd().file_handle());
  EXPECT_EQ(descriptor_of(second), descriptor_of(first));
  EXPECT_EQ(descriptor_of(first)->open_count(), 2);
  EXPECT_EQ(state().open_file_count, 2);
  EXPECT_EQ(second.fcd().open_mode(), 0x00);

  // Against the registered length of 7, a length of 8 is refused with "39". It allocates nothing
  // and leaves the open count at 2.
  TabrelayFile other_length(test_db_file_name("partilhada"), 8);
  const int live = rts_test_live_allocations();
  other_length.open(0x02);
  EXPECT_EQ(other_length.status(), "39");
  EXPECT_EQ(tabrelay_message(), "Erro na defini\xE7\xE3o da tabela, FD (00008), Tabela com (00007).");
  EXPECT_EQ(other_length.fcd().file_handle(), nullptr);
  EXPECT_EQ(descriptor_of(first)->open_count(), 2);
  EXPECT_EQ(rts_test_live_allocations(), live);
  EXPECT_EQ(state().open_file_count, 2);
}

// The connection cannot reach the second name's server: its OPEN sends nothing.
TEST_F(DbTest, SecondNameWithOtherServerFieldsIsRefusedWhileConnected) {
  create_table("primeira", "x CHAR(2)");
  create_table("segunda", "y CHAR(3)");
  TabrelayFile first(test_db_file_name("primeira"), 2);
  first.open(0x02);
  ASSERT_EQ(first.status(), "00");
  // This name gives other connection fields and another database, which the existing connection
  // cannot serve.
  TabrelayFile second("@outro.host@1@ninguem@errada@outra_base@segunda", 3);
  second.open(0x02);
  // The refusal is extended status 27, "Device not available", and the FCD gets no handle.
  EXPECT_EQ(second.status(), extended(27));
  EXPECT_EQ(tabrelay_message(), "Device not available");
  EXPECT_EQ(second.fcd().file_handle(), nullptr);
  // The last command text is still the first OPEN's SHOW INDEX, so the refused OPEN sent nothing.
  EXPECT_EQ(tabrelay_command(),
            "SHOW INDEX FROM primeira FROM " + test_db_settings().database);
}

// A 40-character name fits the 60-byte table name field. The second OPEN finds the registered
// entry and shares its descriptor.
TEST_F(DbTest, LongTableNameIsRegisteredAndFoundAgain) {
  const std::string forty = "tabela_de_nome_bem_comprido_com_40_letra";
  ASSERT_EQ(forty.size(), 40u);
  create_table(forty, "x CHAR(2)");
  TabrelayFile first(test_db_file_name(forty), 2);
  first.open(0x02);
  ASSERT_EQ(first.status(), "00") << tabrelay_message();
  TabrelayFile second(test_db_file_name(forty), 2);
  second.open(0x02);
  ASSERT_EQ(second.status(), "00");
  EXPECT_EQ(descriptor_of(second), descriptor_of(first));
  EXPECT_EQ(descriptor_of(first)->open_count(), 2);
}

TEST_F(DbTest, TableClosedAndOpenedAgainReadsItsDefinitionAgainIntoItsOldRegistryRecord) {
  create_table("reaberta", "y CHAR(3)");
  create_table("fica_aberta", "x CHAR(2)");
  TabrelayFile first(test_db_file_name("reaberta"), 3), stays(test_db_file_name("fica_aberta"), 2);
  for (TabrelayFile* f : {&first, &stays}) {
    f->open(0x02);
    ASSERT_EQ(f->status(), "00");
  }
  // fica_aberta stays open, so this CLOSE ends reaberta's last FCD but not the connection.
  first.close();
  ASSERT_EQ(first.status(), "00");
  EXPECT_EQ(state().open_file_count, 1);

  // The definition changes while no FCD has the table open.
  ASSERT_TRUE(sql.exec("ALTER TABLE reaberta ADD w CHAR(4)"));
  const long long show_keys = server_counter("Com_show_keys");
  // After the ALTER, the record is y's 3 bytes plus w's 4, so 7 bytes.
  TabrelayFile again(test_db_file_name("reaberta"), 7);
  again.open(0x02);
  ASSERT_EQ(again.status(), "00") << tabrelay_message();
  EXPECT_EQ(descriptor_of(again)->record_length(), 7u);
  EXPECT_EQ(descriptor_of(again)->open_count(), 1);
  // One more SHOW INDEX shows the definition was read again rather than the old descriptor reused.
  EXPECT_EQ(server_counter("Com_show_keys"), show_keys + 1);
  // Registered in the record it had (the first), not after the last one.
  EXPECT_EQ(registry_position().current_offset, 1u);
  EXPECT_EQ(registry_position().high_water, 1u + 38u);
  EXPECT_EQ(state().open_file_count, 2);
  again.close();
  stays.close();
}

struct RefusedColumn {
  std::string definition;
  std::string column;
};

class RefusedColumns : public DbTest, public ::testing::WithParamInterface<RefusedColumn> {};

// A column type with no record format here refuses the whole OPEN with "95". The message names the
// column, and the allocations are given back.
TEST_P(RefusedColumns, OpenRefusesAColumnWithoutRecordFormat) {
  create_table("recusada", "ok CHAR(2), " + GetParam().definition);
  const int live = rts_test_live_allocations();
  TabrelayFile file(test_db_file_name("recusada"), 2);
  file.open(0x02);
  EXPECT_EQ(file.status(), "95");
  EXPECT_EQ(tabrelay_message(),
            "N\xE3o consegue definir estrutura da Tabela, coluna (" + GetParam().column + ").");
  EXPECT_EQ(file.fcd().file_handle(), nullptr);
  EXPECT_EQ(rts_test_live_allocations(), live);
}

INSTANTIATE_TEST_SUITE_P(
    Types, RefusedColumns,
    ::testing::Values(RefusedColumn{"grande BIGINT", "grande"},
                      RefusedColumn{"momento DATETIME", "momento"},
                      RefusedColumn{"real_ FLOAT", "real_"},          // 31 decimals
                      RefusedColumn{"dobro DOUBLE", "dobro"},
                      RefusedColumn{"largo DECIMAL(20,2)", "largo"},  // 20 digits
                      RefusedColumn{"texto TEXT", "texto"}));         // 65535 bytes

TEST_F(DbTest, ConnectionExchangesLatin1) {
  create_table("acentos", "t VARCHAR(10)");
  TabrelayFile file(test_db_file_name("acentos"), 10);
  file.open(0x02);
  ASSERT_EQ(file.status(), "00");  // VARCHAR(10) is 10 bytes, not 40
  // The statement carries two single-byte accented characters.
  char statement[] = "INSERT INTO acentos VALUES ('n\xE3o \xE9')";
  MYSQL_RES* result = nullptr;
  rts::call("MysqlQuery", statement, &result);
  ASSERT_EQ(state().status, status::kOk) << tabrelay_message();
  // The stored value is five bytes, one for each character of the statement, so nothing was
  // converted to a multi-byte form.
  EXPECT_EQ(sql.value("SELECT HEX(t) FROM acentos"), "6EE36F20E9");
}

}  // namespace

namespace {

// The handler entry on an FCD that is open on a table.
TEST_F(DbTest, OpenFcdKeepsUnknownCodesAndPassesOnCommit) {
  create_table("aberta", "x CHAR(2)");
  TabrelayFile file(test_db_file_name("aberta"), 2);
  file.open(0x02);
  ASSERT_EQ(file.status(), "00");
  // The key block's first byte is a sentinel that shows whether the operation wrote to it.
  unsigned char key_block[16] = {1, 2, 3};
  file.fcd().set_key_block_address(key_block);
  FhredirRecording recording;

  // With first byte 0x00, code 0x06 answers "00" with the not-implemented message. It leaves the
  // key block alone and passes nothing to the redirector.
  file.operation[0] = 0x00;
  file.call(0x06);
  EXPECT_EQ(file.status(), "00");
  EXPECT_EQ(tabrelay_message(), "N\xE3o implementado.");
  EXPECT_EQ(key_block[0], 1);
  EXPECT_TRUE(recording.calls().empty());

  // With first byte 0xFA, codes 0xDC and 0xDD are each handed on once to the redirector with this
  // FCD's bytes, and the file stays open.
  file.operation[0] = 0xFA;
  for (uint8_t code : {0xDC, 0xDD}) {
    file.call(code);
    EXPECT_EQ(file.status(), "00");
  }
  ASSERT_EQ(recording.calls().size(), 2u);
  EXPECT_EQ(recording.calls()[0].fcd, file.fcd_bytes);
  EXPECT_NE(file.fcd().file_handle(), nullptr);
}

}  // namespace

namespace {

// Names at the widths of the column map, the key map and the table text.
TEST_F(DbTest, SixtyFourCharacterNamesFillTheirFieldsWithoutNulAndStillMatch) {
  // The column name takes all 64 bytes. The index name also takes 64, ending in x.
  const std::string column(64, 'c');
  const std::string index = std::string(63, 'i') + "x";
  // The 64-character column takes bytes 1 to 3, the INT y 4 to 8 and z 9 to 10: a record of 10
  // bytes.
  create_table("nomes_longos", "`" + column + "` CHAR(3), y INT, z CHAR(2), PRIMARY KEY (z), " +
                                   "KEY `" + index + "` (`" + column + "`, y)");
  TabrelayFile file(test_db_file_name("nomes_longos"), 10);
  file.open(0x02);
  ASSERT_EQ(file.status(), "00") << tabrelay_message();
  const TableDescriptor& d = *descriptor_of(file);
  // A 64-character name fills its field with no NUL and no padding.
  EXPECT_EQ(std::string(d.column(0).name(), 64), column);
  const KeyMap& k = *d.key_map();
  EXPECT_EQ(std::string(k.entry(1).index_name(), 64), index);
  EXPECT_EQ(std::string(k.entry(1).column_name(), 64), column);
  // Both columns of the long-named index share its ordinal; its first column is found in
  // the column map by all 64 characters.
  expect_key_map(k, {{1, "PRIMARY", 1, "z", 9, 2, '0'},
                     {2, index, 1, column, 1, 3, '0'},
                     {2, index, 2, "y", 4, 5, '4'}});
}

// Cut to its first 60 characters, the name would open another table: the OPEN is refused,
// also while connected, before anything is sent.
TEST_F(DbTest, TableNameLongerThanSixtyIsRefusedBeforeAnythingIsSent) {
  // A 60-character table name is the longest the table name field holds whole.
  const std::string sixty(60, 't');
  create_table(sixty, "x CHAR(2)");
  TabrelayFile open_one(test_db_file_name(sixty), 2);
  open_one.open(0x02);
  ASSERT_EQ(open_one.status(), "00") << tabrelay_message();
  // The name is 63 characters long. It is refused with extended status 4, the same as a missing
  // table.
  TabrelayFile file(test_db_file_name(sixty + "_ab"), 2);
  file.open(0x02);
  EXPECT_EQ(file.status(), extended(4));
  EXPECT_EQ(tabrelay_message(), "N\xE3o encontrou difini\xE7\xE3o da tabela e seu campos.");
  EXPECT_EQ(file.fcd().file_handle(), nullptr);
  // The command text still holds open_one's SHOW INDEX, so the long name sent nothing, even with
  // the connection up.
  EXPECT_EQ(tabrelay_command(), "SHOW INDEX FROM " + sixty + " FROM " + test_db_settings().database);
  // open_one's descriptor was not touched; its open count stays 1.
  EXPECT_EQ(descriptor_of(open_one)->open_count(), 1);
}

// MontaWhere and MontaOrder store the caller's extra WHERE and ORDER BY texts in the shared state,
// 2048 and 1024 bytes wide.
TEST_F(DbTest, FirstOpenEmptiesTheExtraTextsALaterOpenLeavesThem) {
  create_table("textos_extra", "x CHAR(2)");
  std::string where(2048, 'w'), order(1024, 'o');
  rts::call("MontaWhere", where.data());
  rts::call("MontaOrder", order.data());
  TabrelayFile first(test_db_file_name("textos_extra"), 2);
  first.open(0x02);
  ASSERT_EQ(first.status(), "00");
  // The first OPEN leaves the WHERE text empty, starting with NUL, and the ORDER BY text all
  // spaces.
  EXPECT_EQ(state().extra_where[0], '\0');
  EXPECT_EQ(std::string(state().extra_order, 1024), std::string(1024, ' '));

  rts::call("MontaWhere", where.data());
  rts::call("MontaOrder", order.data());
  TabrelayFile second(test_db_file_name("textos_extra"), 2);
  second.open(0x02);
  ASSERT_EQ(second.status(), "00");
  // With another FCD already open, the OPEN keeps both texts exactly as stored.
  EXPECT_EQ(std::string(state().extra_where, 2048), where);
  EXPECT_EQ(std::string(state().extra_order, 1024), order);
}

}  // namespace

namespace {

// Each CLOSE code, x"83" included (no file class method sends it), after a READ NEXT; all
// with x"00" as the operation code's first byte.
class FirstByte : public DbTest, public ::testing::WithParamInterface<uint8_t> {};

// The operation's first byte is 0x00 for the OPEN, the READ and the CLOSE alike. Each close code
// must still close the file.
TEST_P(FirstByte, PlaysNoPart) {
  create_table("primeiro_byte", "x CHAR(2), PRIMARY KEY (x)");
  ASSERT_TRUE(sql.exec("INSERT INTO primeiro_byte VALUES ('bb'), ('aa')"));
  TabrelayFile file(test_db_file_name("primeiro_byte"), 2);
  file.operation[0] = 0x00;
  file.open(0x02);
  ASSERT_EQ(file.status(), "00");
  ASSERT_NE(file.fcd().file_handle(), nullptr);
  file.call(0xF5);  // x"00" x"F5": a READ NEXT
  EXPECT_EQ(file.status(), "00");
  // 'aa' comes first although 'bb' was inserted first, because READ NEXT follows the primary key.
  EXPECT_EQ(file.record_text(), "aa");
  file.call(GetParam());
  EXPECT_EQ(file.status(), "00");
  EXPECT_EQ(file.fcd().file_handle(), nullptr);
  EXPECT_EQ(file.fcd().open_mode(), kOpenModeClosed);
  // This was the table's only FCD, so CLOSE also clears the ownership marker.
  EXPECT_EQ(file.fcd().ownership(), 0x00);  // the last FCD on the table closed
}

// The seven close codes, 0x80 to 0x86, each run as one case.
INSTANTIATE_TEST_SUITE_P(CloseCodes, FirstByte,
                         ::testing::Values(0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86));

}  // namespace

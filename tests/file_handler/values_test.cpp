// Rows of a real table into the record, and record fields into SQL value texts: one column
// of each kind, the exact bytes of every field and the exact text of every value.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "db_fixture.h"
#include "key_map.h"
#include "operations.h"
#include "row_to_record.h"
#include "sql_value.h"
#include "tabrelay_state.h"
#include "value_areas.h"

namespace {

using namespace tabrelay;
using Bytes = std::vector<unsigned char>;

// The key value text up to its NUL.
std::string key_value_text() {
  const char* key = value_areas().key_value_text;
  return std::string(key, strnlen(key, kKeyValueTextSize));
}

// Columns in record order, with their place in the record (from 1) and size.
struct Field {
  size_t offset, size;
};
constexpr Field kK1{1, 2}, kK2{3, 5}, kChar{8, 10}, kVarchar{18, 10}, kText{28, 255},
    kDate{283, 5}, kInt{288, 5}, kUint{293, 5}, kDec{298, 6}, kUdec{304, 6}, kSmall{310, 3};
constexpr size_t kRecordLength = 312;
constexpr const char* kColumns =
    "k1 CHAR(2) NOT NULL, k2 INT NOT NULL, c CHAR(10), v VARCHAR(10), t TINYTEXT, d DATE, "
    "si INT, ui INT UNSIGNED, sd DECIMAL(10,2), ud DECIMAL(10,2) UNSIGNED, sm SMALLINT, "
    "PRIMARY KEY (k1, k2), INDEX por_c (c)";

class ValuesTest : public DbTest {
 protected:
  TabrelayFile file{test_db_file_name("valores"), kRecordLength};

  void SetUp() override {
    ASSERT_TRUE(sql.exec("DROP TABLE IF EXISTS valores"));
    ASSERT_TRUE(sql.exec(std::string("CREATE TABLE valores (") + kColumns + ") CHARSET latin1"))
        << sql.last_error();
    ASSERT_TRUE(sql.exec("SET SESSION sql_mode=''"));
    ASSERT_TRUE(sql.exec(
        "INSERT INTO valores VALUES "
        "('AB', 12, 'hello', NULL, '', '2013-01-15', -5, 4000000000, -12345678.05, 123.45, -2),"
        "('CD', -1, '0123456789', '', NULL, '0000-00-00', NULL, NULL, NULL, NULL, NULL)"))
        << sql.last_error();
    file.open(0x02);
    ASSERT_EQ(file.status(), "00") << tabrelay_message();
    load_call_context(file.fcd());
    state().context.record = file.record.data();
    set_status(status::kOk);
  }

  void TearDown() override {
    ReleaseResultSet();
    file.close();
  }

  // Runs a query on TABRELAY's connection and keeps its result as the current result set.
  void query(const std::string& text) {
    TabrelayState& s = state();
    ASSERT_EQ(s.mysql.query(&s.connection, text.c_str()), 0) << s.mysql.error_of(&s.connection);
    s.context.result_set = s.mysql.store_result(&s.connection);
    ASSERT_NE(s.context.result_set, nullptr);
  }
  MYSQL_ROW next_row() { return state().mysql.fetch_row(state().context.result_set); }

  Bytes field(Field f) const {
    return Bytes(file.record.begin() + static_cast<long>(f.offset - 1),
                 file.record.begin() + static_cast<long>(f.offset - 1 + f.size));
  }
  void set_field(Field f, const Bytes& value) {
    ASSERT_EQ(value.size(), f.size);
    std::memcpy(file.record.data() + f.offset - 1, value.data(), f.size);
  }
  void set_field(Field f, const std::string& value) {
    set_field(f, Bytes(value.begin(), value.end()));
  }
  // The SQL value text of column `column` (from 1).
  static std::string sql_value(uint32_t column) {
    LoadColumnEntry(column);
    FieldToSqlValue();
    return value_areas().value_text;
  }
};

Bytes text_bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST_F(ValuesTest, RowWithValuesGivesEveryFieldFormat) {
  query("SELECT * FROM valores ORDER BY k1");
  RowToRecord(next_row());
  ASSERT_EQ(state().status, status::kOk);
  EXPECT_EQ(field(kK1), text_bytes("AB"));
  EXPECT_EQ(field(kK2), (Bytes{0x0C, 0, 0, 0, 0}));
  EXPECT_EQ(field(kChar), text_bytes("hello     "));
  EXPECT_EQ(field(kVarchar), text_bytes(std::string(10, ' ')));
  EXPECT_EQ(field(kText), text_bytes(std::string(255, ' ')));
  EXPECT_EQ(field(kDate), (Bytes{0x02, 0x01, 0x30, 0x11, 0x5C}));
  EXPECT_EQ(field(kInt), (Bytes{0xFB, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(field(kUint), (Bytes{0x00, 0xEE, 0x6B, 0x28, 0x00}));
  // All ten digits of a negative decimal whose text is 12 characters long.
  EXPECT_EQ(field(kDec), (Bytes{0x01, 0x23, 0x45, 0x67, 0x80, 0x5D}));
  EXPECT_EQ(field(kUdec), (Bytes{0x00, 0x00, 0x00, 0x12, 0x34, 0x5C}));
  // A 6-digit signed integer takes the 3 low-order bytes of the converter's 4.
  EXPECT_EQ(field(kSmall), (Bytes{0xFE, 0xFF, 0xFF}));
  EXPECT_EQ(key_value_text(), "AB12");

  // And back: the SQL value texts of the same record.
  EXPECT_EQ(sql_value(2), "+00000000012");
  EXPECT_EQ(sql_value(3), "hello");
  EXPECT_EQ(sql_value(6), "2013-01-15");
  EXPECT_EQ(sql_value(7), "-00000000005");
  EXPECT_EQ(sql_value(8), "+4000000000");
  EXPECT_EQ(sql_value(9), "-12345678.05");
  EXPECT_EQ(sql_value(10), "+00000123.45");
  EXPECT_EQ(sql_value(11), "-000002");
}

TEST_F(ValuesTest, NullAndEmptyColumnsGiveSpacesOrZero) {
  query("SELECT * FROM valores ORDER BY k1");
  next_row();
  RowToRecord(next_row());
  ASSERT_EQ(state().status, status::kOk);
  EXPECT_EQ(field(kK2), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(field(kChar), text_bytes("0123456789"));
  EXPECT_EQ(field(kVarchar), text_bytes(std::string(10, ' ')));
  EXPECT_EQ(field(kText), text_bytes(std::string(255, ' ')));
  EXPECT_EQ(field(kDate), (Bytes{0, 0, 0, 0, 0x0C}));  // the zero date
  EXPECT_EQ(field(kInt), Bytes(5, 0));
  EXPECT_EQ(field(kUint), Bytes(5, 0));
  EXPECT_EQ(field(kDec), (Bytes{0, 0, 0, 0, 0, 0x0C}));
  EXPECT_EQ(field(kUdec), (Bytes{0, 0, 0, 0, 0, 0x0C}));
  EXPECT_EQ(field(kSmall), Bytes(3, 0));
  EXPECT_EQ(key_value_text(), "CD-1");
}

TEST_F(ValuesTest, LongTextIsCutToTheField) {
  query("SELECT k1, k2, 'hello world and more', 'abc', REPEAT('z', 300), d, si, ui, sd, ud, sm "
        "FROM valores WHERE k1 = 'AB'");
  RowToRecord(next_row());
  EXPECT_EQ(field(kChar), text_bytes("hello worl"));
  EXPECT_EQ(field(kVarchar), text_bytes("abc       "));
  EXPECT_EQ(field(kText), text_bytes(std::string(255, 'z')));
}

// A decimal text becomes the value times 10 to the power of the column's decimals (2 here):
// a shorter fraction is padded with zeros, a longer one cut, a text without a point gets them.
TEST_F(ValuesTest, DecimalTextIsRescaledToTheColumnsDecimals) {
  const struct {
    const char* literal;
    Bytes field;
  } cases[] = {{"123.45", {0, 0, 0, 0x12, 0x34, 0x5C}},
               {"-123.4", {0, 0, 0, 0x12, 0x34, 0x0D}},
               {"5", {0, 0, 0, 0, 0x50, 0x0C}},
               {"1.239", {0, 0, 0, 0, 0x12, 0x3C}},
               {"-0.05", {0, 0, 0, 0, 0, 0x5D}}};
  for (const auto& c : cases) {
    query(std::string("SELECT k1, k2, c, v, t, d, si, ui, ") + c.literal +
          ", ud, sm FROM valores WHERE k1 = 'AB'");
    RowToRecord(next_row());
    EXPECT_EQ(field(kDec), c.field) << c.literal;
    ReleaseResultSet();
  }
}

TEST_F(ValuesTest, MissingLengthsGive91AndLeaveTheRecord) {
  query("SELECT * FROM valores ORDER BY k1");
  const Bytes before(file.record.begin(), file.record.end());
  RowToRecord(nullptr);  // no row fetched yet: the client has no lengths
  EXPECT_EQ(state().status, status::kNoRowLengths);
  EXPECT_EQ(std::string(state().message, 45), "Erro na montagem da estrutura da mascara (FD)");
  EXPECT_EQ(state().message[45], ' ');
  EXPECT_EQ(Bytes(file.record.begin(), file.record.end()), before);

  // A status other than "00" at the start: nothing is done.
  RowToRecord(next_row());
  EXPECT_EQ(Bytes(file.record.begin(), file.record.end()), before);
}

// The client's mysql_free_result, counted.
decltype(&::mysql_free_result) real_free_result = nullptr;
int frees = 0;
void counted_free_result(MYSQL_RES* result) {
  ++frees;
  real_free_result(result);
}

TEST_F(ValuesTest, ReleaseResultSetFreesOnceAndForgets) {
  query("SELECT * FROM valores");
  TabrelayState& s = state();
  real_free_result = s.mysql.free_result;
  s.mysql.free_result = counted_free_result;
  frees = 0;
  ReleaseResultSet();
  EXPECT_EQ(s.context.result_set, nullptr);
  ReleaseResultSet();
  EXPECT_EQ(s.context.result_set, nullptr);
  s.mysql.free_result = real_free_result;
  EXPECT_EQ(frees, 1);
}

TEST_F(ValuesTest, TextFieldsAreTrimmedAndEscaped) {
  set_field(kChar, std::string("ABC       "));
  EXPECT_EQ(sql_value(3), "ABC");
  set_field(kChar, std::string(10, ' '));
  EXPECT_EQ(sql_value(3), " ");
  set_field(kChar, Bytes(10, 0x00));
  EXPECT_EQ(sql_value(3), "\\0");
  set_field(kChar, std::string("O'Neil\t\x01  "));
  EXPECT_EQ(sql_value(3), "O\\'Neil");
  // A blob text ends at its first NUL and keeps its trailing spaces.
  std::string blob(255, ' ');
  blob.replace(0, 8, std::string("it's  \0x", 8));
  set_field(kText, blob);
  EXPECT_EQ(sql_value(5), "it\\'s  ");
  set_field(kText, std::string(255, ' '));
  EXPECT_EQ(sql_value(5), std::string(255, ' '));
  set_field(kText, '\0' + std::string(254, ' '));
  EXPECT_EQ(sql_value(5), "");
}

TEST_F(ValuesTest, NumberAndDateFieldsGiveSignedDigitsAndDates) {
  set_field(kUint, Bytes{0, 0, 0, 0, 12});
  EXPECT_EQ(sql_value(8), "+0000000012");
  set_field(kInt, Bytes{0xFB, 0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(sql_value(7), "-00000000005");
  set_field(kDec, Bytes{0, 0, 0, 0x12, 0x34, 0x5C});
  EXPECT_EQ(sql_value(9), "+00000123.45");
  set_field(kDec, Bytes{0, 0, 0, 0, 0, 0x5D});
  EXPECT_EQ(sql_value(9), "-00000000.05");
  // An unsigned packed field with a negative sign, and packed nibbles above 9, give 0.
  set_field(kUdec, Bytes{0, 0, 0, 0, 0, 0x5D});
  EXPECT_EQ(sql_value(10), "0");
  set_field(kDec, Bytes{0, 0, 0, 0, 0xAB, 0x5C});
  EXPECT_EQ(sql_value(9), "0");
  // A 3-byte signed binary field of 6 digits.
  set_field(kSmall, Bytes{0xFF, 0xFF, 0xFF});
  EXPECT_EQ(sql_value(11), "-000001");
  set_field(kDate, Bytes{0x02, 0x01, 0x30, 0x11, 0x5C});
  EXPECT_EQ(sql_value(6), "2013-01-15");
  set_field(kDate, Bytes{0, 0, 0, 0, 0x0C});
  EXPECT_EQ(sql_value(6), "0000-00-00");
  set_field(kDate, std::string(5, ' '));
  EXPECT_EQ(sql_value(6), "0202-02-02");
  // A date carries no sign; a digit nibble above 9 would put a stray character into the
  // statement, so such a date is sent as the zero date.
  set_field(kDate, Bytes{0x02, 0x01, 0x30, 0x11, 0x5D});
  EXPECT_EQ(sql_value(6), "2013-01-15");
  set_field(kDate, Bytes{0x02, 0x01, 0x3A, 0x11, 0x5C});
  EXPECT_EQ(sql_value(6), "0000-00-00");
}

TEST_F(ValuesTest, KeyColumnConvertsThatColumnOnly) {
  set_field(kK1, std::string("X'"));
  set_field(kK2, Bytes{0x2A, 0, 0, 0, 0});
  set_field(kChar, std::string("third     "));
  const KeyMap& keys = *state().context.key_map;
  ASSERT_EQ(keys.entry_count(), 3);
  KeyColumnToSqlValue(keys.entries()[1]);
  EXPECT_EQ(value_areas().value_text, std::string("+00000000042"));
  EXPECT_EQ(std::string(value_areas().current_column.name(), 3), std::string("k2\0", 3));
  KeyColumnToSqlValue(keys.entries()[0]);
  EXPECT_EQ(value_areas().value_text, std::string("X\\'"));
  // The index on the third column: that column's value, and the current column stays on it.
  KeyColumnToSqlValue(keys.entries()[2]);
  EXPECT_EQ(value_areas().value_text, std::string("third"));
  EXPECT_EQ(std::string(value_areas().current_column.name(), 2), std::string("c\0", 2));
}

// One row of a fresh table read into the record of a file opened on it.
class OneRowTest : public DbTest {
 protected:
  std::unique_ptr<TabrelayFile> file;

  void read_only_row(const std::string& table, const std::string& columns,
                     const std::string& values, size_t record_length) {
    create_table(table, columns);
    ASSERT_TRUE(sql.exec("INSERT INTO " + table + " VALUES (" + values + ")"));
    file = std::make_unique<TabrelayFile>(test_db_file_name(table), record_length);
    file->open(0x02);
    ASSERT_EQ(file->status(), "00") << tabrelay_message();
    load_call_context(file->fcd());
    state().context.record = file->record.data();
    set_status(status::kOk);
    TabrelayState& s = state();
    ASSERT_EQ(s.mysql.query(&s.connection, ("SELECT * FROM " + table).c_str()), 0);
    s.context.result_set = s.mysql.store_result(&s.connection);
    RowToRecord(s.mysql.fetch_row(s.context.result_set));
  }
  void TearDown() override {
    ReleaseResultSet();
    if (file) file->close();
  }
};

TEST_F(OneRowTest, KeyValueTextKeepsItsFirst256Characters) {
  read_only_row("chaves", "a VARCHAR(200), b VARCHAR(100), PRIMARY KEY (a, b)",
                "REPEAT('a', 200), REPEAT('b', 100)", 300);
  EXPECT_EQ(std::string(value_areas().key_value_text, kKeyValueTextSize),
            std::string(200, 'a') + std::string(56, 'b'));
}

// An empty text key column counts as spaces at its full size.
TEST_F(OneRowTest, EmptyKeyColumnsCountAtTheirSize) {
  read_only_row("vazias", "a CHAR(3) NOT NULL, b VARCHAR(2), n INT NOT NULL, PRIMARY KEY (a, n)",
                "'', 'x', 7", 10);
  EXPECT_EQ(key_value_text(), "   7");
}

// A 5-digit signed integer (3 bytes) and decimals without integer digits, both ways.
TEST_F(OneRowTest, NarrowIntegerAndDecimalsWithoutIntegerDigits) {
  read_only_row("estreita", "c SMALLINT(5), a DECIMAL(3,3), b DECIMAL(3,3) UNSIGNED",
                "-3, -0.123, 0.5", 7);
  EXPECT_EQ(Bytes(file->record.begin(), file->record.end()),
            (Bytes{0xFD, 0xFF, 0xFF, 0x12, 0x3D, 0x50, 0x0C}));
  const auto sql_value = [](uint32_t column) {
    LoadColumnEntry(column);
    FieldToSqlValue();
    return std::string(value_areas().value_text);
  };
  EXPECT_EQ(sql_value(1), "-00003");
  EXPECT_EQ(sql_value(2), "-.123");
  EXPECT_EQ(sql_value(3), "+.500");
  file->record[6] = 0x0D;  // a negative sign in the unsigned field
  EXPECT_EQ(sql_value(3), "0.");
}

TEST_F(OneRowTest, NullDateAndNoPrimaryKey) {
  std::memset(value_areas().key_value_text, 'K', kKeyValueTextSize);
  read_only_row("semprima", "d DATE, c CHAR(2)", "NULL, 'xy'", 7);
  // A NULL date gives a packed zero; without a primary key the key value text is empty.
  EXPECT_EQ(Bytes(file->record.begin(), file->record.end()), (Bytes{0, 0, 0, 0, 0x0C, 'x', 'y'}));
  EXPECT_EQ(value_areas().key_value_text[0], '\0');
}

}  // namespace

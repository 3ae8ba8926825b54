// Column types and values against the record: every column type of the server either keeps
// its value through a READ and a REWRITE of another column, or is refused at OPEN; a value
// that its field cannot hold fails every kind of READ instead of reaching the record cut;
// what the record cannot hold (characters beyond latin1, NULL, a blob's bytes after a NUL)
// goes back as the record holds it, and keys compare as their column's collation does.
#include <cstdlib>
#include <functional>
#include <tuple>
#include <string>
#include <vector>

#include "bytes.h"
#include "record_fixture.h"
#include "tabrelay_state.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;
const std::string kMaskMessage = "Erro na montagem da estrutura da mascara (FD)";

// The table's record length, as a first OPEN with length 0 states it in its "39" message.
size_t record_length(const std::string& table) {
  TabrelayFile probe(test_db_file_name(table), 0);
  probe.open(0x02);
  const std::string message = tabrelay_message();
  const size_t at = message.find("Tabela com (");
  if (probe.status() != "39" || at == std::string::npos) return 0;
  return static_cast<size_t>(std::atoi(message.c_str() + at + 12));
}

// ---------------------------------------------------------------------------------------
// Column types: a table `tipos` (k CHAR(2) primary key, v of the type, o CHAR(4)) holding
// one row, its v written by the other user.

// What a READ followed by a REWRITE of another column does to v.
enum class Verdict {
  RoundTrips,  // v unchanged
  Refused,     // OPEN answers "95" naming v
  // A blob is written up to its first NUL: its field's padding (spaces) goes back with it.
  BlobPadded,
};

struct TypeCase {
  const char* label;
  const char* definition;  // of v
  const char* value;       // SQL literal stored in v
  Verdict verdict;
};

void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.label; }

constexpr Verdict kRoundTrips = Verdict::RoundTrips;
constexpr Verdict kRefused = Verdict::Refused;
constexpr Verdict kBlobPadded = Verdict::BlobPadded;

class ColumnTypes : public RecordTest, public ::testing::WithParamInterface<TypeCase> {
 protected:
  void TearDown() override {
    RecordTest::TearDown();
    other.exec("DROP TABLE IF EXISTS tipos");
  }
  // The row as the server holds it: v's text and bytes, and o.
  Rows row() { return other.rows("SELECT v, HEX(v), o FROM tipos"); }
};

TEST_P(ColumnTypes, RoundTripsOrIsRefusedAtOpen) {
  const TypeCase& c = GetParam();
  ASSERT_TRUE(other.exec("DROP TABLE IF EXISTS tipos"));
  ASSERT_TRUE(other.exec(std::string("CREATE TABLE tipos (k CHAR(2) NOT NULL PRIMARY KEY, v ") +
                         c.definition + ", o CHAR(4) NOT NULL)"))
      << other.last_error();
  ASSERT_TRUE(other.exec(std::string("INSERT INTO tipos VALUES ('k1', ") + c.value + ", 'old')"))
      << other.last_error();
  const Rows before = row();

  if (c.verdict == Verdict::Refused) {
    expect_open_refuses("tipos", 0, "v");
    EXPECT_EQ(row(), before);
    return;
  }
  const size_t length = record_length("tipos");
  ASSERT_GT(length, 6u) << tabrelay_message();
  TabrelayFile& f = open("tipos", length);
  std::copy_n("k1", 2, f.record.begin());
  f.call(0xF6);
  ASSERT_EQ(f.status(), "00") << tabrelay_message();
  std::copy_n("new ", 4, f.record.end() - 4);
  f.call(0xF4);
  ASSERT_EQ(f.status(), "00") << tabrelay_message();
  const Rows after = row();
  ASSERT_EQ(after.size(), 1u);
  if (c.verdict == Verdict::BlobPadded) {
    const size_t field = length - 6;
    EXPECT_EQ(after[0][0], before[0][0] + std::string(field - before[0][0].size(), ' '));
  } else {
    EXPECT_EQ(after[0][0], before[0][0]);
    EXPECT_EQ(after[0][1], before[0][1]);
  }
  EXPECT_EQ(after[0][2], "new");
}

INSTANTIATE_TEST_SUITE_P(
    Types, ColumnTypes,
    ::testing::Values(
        TypeCase{"TinyInt", "TINYINT", "-128", kRoundTrips},
        TypeCase{"TinyIntUnsigned", "TINYINT UNSIGNED", "255", kRoundTrips},
        TypeCase{"Bool", "BOOL", "1", kRoundTrips},
        TypeCase{"SmallInt", "SMALLINT", "-32768", kRoundTrips},
        TypeCase{"SmallIntUnsigned", "SMALLINT UNSIGNED", "65535", kRoundTrips},
        TypeCase{"MediumInt", "MEDIUMINT", "-8388608", kRoundTrips},
        TypeCase{"MediumIntUnsigned", "MEDIUMINT UNSIGNED", "16777215", kRoundTrips},
        TypeCase{"Int", "INT", "-2147483648", kRoundTrips},
        TypeCase{"IntUnsigned", "INT UNSIGNED", "4294967295", kRoundTrips},
        TypeCase{"BigInt", "BIGINT", "-9223372036854775808", kRefused},
        TypeCase{"BigIntUnsigned", "BIGINT UNSIGNED", "18446744073709551615", kRefused},
        TypeCase{"BigInt18", "BIGINT(18)", "-9223372036854775808", kRoundTrips},
        TypeCase{"BigInt18Unsigned", "BIGINT(18) UNSIGNED", "18446744073709551615", kRoundTrips},
        TypeCase{"Decimal", "DECIMAL(10,2)", "-12345678.91", kRoundTrips},
        TypeCase{"DecimalUnsigned", "DECIMAL(10,2) UNSIGNED", "12345678.91", kRoundTrips},
        TypeCase{"DecimalWithoutScale", "DECIMAL(18)", "-123456789012345678", kRoundTrips},
        TypeCase{"DecimalTooWide", "DECIMAL(20,2)", "1.5", kRefused},
        TypeCase{"Float", "FLOAT", "1.5", kRefused},
        TypeCase{"FloatScaled", "FLOAT(7,2)", "-12345.67", kRoundTrips},
        TypeCase{"Double", "DOUBLE", "1.5", kRefused},
        TypeCase{"DoubleScaled", "DOUBLE(12,4)", "-12345678.1234", kRoundTrips},
        TypeCase{"Bit1", "BIT(1)", "b'1'", kRefused},
        TypeCase{"Bit8", "BIT(8)", "b'10100101'", kRefused},
        TypeCase{"Bit64", "BIT(64)", "b'1011'", kRefused},
        TypeCase{"Date", "DATE", "'2024-02-29'", kRoundTrips},
        TypeCase{"ZeroDate", "DATE", "'0000-00-00'", kRoundTrips},
        TypeCase{"DateTime", "DATETIME", "'2024-02-29 12:34:56'", kRefused},
        TypeCase{"DateTime6", "DATETIME(6)", "'2024-02-29 12:34:56.123456'", kRefused},
        TypeCase{"Timestamp", "TIMESTAMP NULL", "'2024-02-29 12:34:56'", kRefused},
        TypeCase{"Time", "TIME", "'12:34:56'", kRefused},
        TypeCase{"Time3", "TIME(3)", "'12:34:56.789'", kRefused},
        TypeCase{"NegativeTime", "TIME", "'-12:34:56'", kRefused},
        TypeCase{"Year", "YEAR", "2024", kRoundTrips},
        TypeCase{"Char", "CHAR(10)", "'abc'", kRoundTrips},
        TypeCase{"Varchar", "VARCHAR(20)", "'a\\'b\\\\c'", kRoundTrips},
        TypeCase{"VarcharUtf8", "VARCHAR(10) CHARSET utf8mb4", "'\xC3\xA7\xC3\xA3o'", kRoundTrips},
        TypeCase{"Binary", "BINARY(4)", "x'00410042'", kRoundTrips},
        TypeCase{"Varbinary", "VARBINARY(8)", "x'41004243'", kRoundTrips},
        TypeCase{"TinyText", "TINYTEXT", "'texto'", kBlobPadded},
        TypeCase{"Text", "TEXT", "'texto'", kRefused},
        TypeCase{"MediumText", "MEDIUMTEXT", "'texto'", kRefused},
        TypeCase{"LongText", "LONGTEXT", "'texto'", kRefused},
        TypeCase{"TinyBlob", "TINYBLOB", "x'41FF42'", kBlobPadded},
        TypeCase{"Blob", "BLOB", "x'41'", kRefused},
        TypeCase{"MediumBlob", "MEDIUMBLOB", "x'41'", kRefused},
        TypeCase{"LongBlob", "LONGBLOB", "x'41'", kRefused},
        TypeCase{"Enum", "ENUM('um','dois','tres')", "'dois'", kRoundTrips},
        TypeCase{"Set", "SET('a','b','c')", "'a,c'", kRoundTrips},
        TypeCase{"Json", "JSON", "'{\"a\": 1}'", kRefused},
        TypeCase{"Inet4", "INET4", "'192.168.0.1'", kRoundTrips},
        TypeCase{"Inet6", "INET6", "'2001:db8::ff00:42:8329'", kRoundTrips},
        TypeCase{"Uuid", "UUID", "'123e4567-e89b-12d3-a456-426614174000'", kRoundTrips},
        TypeCase{"Geometry", "GEOMETRY", "ST_GeomFromText('POINT(1 2)')", kRefused},
        TypeCase{"Point", "POINT", "ST_GeomFromText('POINT(1 2)')", kRefused},
        TypeCase{"LineString", "LINESTRING", "ST_GeomFromText('LINESTRING(0 0,1 1)')", kRefused}));

// ---------------------------------------------------------------------------------------
// Values whose field does not spell them as the column's text: the empty value or NULL of a
// column that has no value made of spaces (READ gives spaces), the year 0000, and a BINARY
// value's trailing bytes of x"20" or below. A REWRITE of another column leaves each as the
// server held it, in the session that a lenient server (sql_mode '') gives and in the one
// that the server's default modes give; spaces that the column cannot take are refused
// with 9/200 and the row is left as it was. What a REWRITE changes by design is named: the
// NULL of a SET goes back as the empty set, and VARCHAR and VARBINARY values lose their
// trailing bytes of x"20" or below. The other user stores v under sql_mode ''.

// "" as the field: spaces over the whole field.
struct KeptCase {
  const char* label;
  const char* definition;  // of v
  const char* value;       // SQL literal stored in v
  std::string field;       // v's field after READ
  const char* after;       // HEX(v) after the REWRITE when it changes ("" the empty text)
  bool refused;            // the REWRITE answers 9/200
};

void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.label; }

struct SessionMode {
  const char* label;
  const char* mode;  // TABRELAY's session mode, or nullptr for the one it made at connect
};

void PrintTo(const SessionMode& m, std::ostream* os) { *os << m.label; }

class KeptThroughARewrite
    : public RecordTest,
      public ::testing::WithParamInterface<std::tuple<KeptCase, SessionMode>> {
 protected:
  void TearDown() override {
    RecordTest::TearDown();
    other.exec("DROP TABLE IF EXISTS mantidos");
  }
  Rows row() { return other.rows("SELECT HEX(v), o FROM mantidos"); }
};

TEST_P(KeptThroughARewrite, ReadAndRewriteOfAnotherColumn) {
  const auto& [c, mode] = GetParam();
  ASSERT_TRUE(other.exec("DROP TABLE IF EXISTS mantidos"));
  ASSERT_TRUE(other.exec(std::string("CREATE TABLE mantidos (k CHAR(2) NOT NULL PRIMARY KEY, v ") +
                         c.definition + ", o CHAR(4) NOT NULL)"))
      << other.last_error();
  ASSERT_TRUE(other.exec("SET SESSION sql_mode = ''"));
  ASSERT_TRUE(other.exec(std::string("INSERT INTO mantidos VALUES ('k1', ") + c.value + ", 'old')"))
      << other.last_error();
  const Rows before = row();
  const size_t length = record_length("mantidos");
  ASSERT_GT(length, 6u) << tabrelay_message();
  TabrelayFile& f = open("mantidos", length);
  if (mode.mode) {
    std::string set_mode = std::string("SET SESSION sql_mode = '") + mode.mode + "'";
    MYSQL_RES* none = nullptr;
    rts::call("MysqlQuery", set_mode.data(), &none);
    ASSERT_EQ(tabrelay::state().status, tabrelay::status::kOk) << tabrelay_message();
  }
  std::copy_n("k1", 2, f.record.begin());
  f.call(0xF6);
  ASSERT_EQ(f.status(), "00") << tabrelay_message();
  const std::string field = f.record_text().substr(2, length - 6);
  EXPECT_EQ(field, c.field.empty() ? std::string(length - 6, ' ') : c.field);

  std::copy_n("new ", 4, f.record.end() - 4);
  f.call(0xF4);
  if (c.refused) {
    EXPECT_EQ(f.status(), kStatusSqlError);
    EXPECT_EQ(row(), before);
    return;
  }
  ASSERT_EQ(f.status(), "00") << tabrelay_message();
  EXPECT_EQ(row(), (Rows{{c.after ? c.after : before[0][0], "new"}}));
}

INSTANTIATE_TEST_SUITE_P(
    Values, KeptThroughARewrite,
    ::testing::Combine(
        ::testing::Values(
            KeptCase{"EmptySet", "SET('a','b') NOT NULL", "''", "", nullptr, false},
            KeptCase{"NullSetBecomesTheEmptySet", "SET('a','b') NULL", "NULL", "", "", false},
            KeptCase{"NullInet6", "INET6 NULL", "NULL", "", nullptr, false},
            KeptCase{"NullInet4", "INET4 NULL", "NULL", "", nullptr, false},
            KeptCase{"NullUuid", "UUID NULL", "NULL", "", nullptr, false},
            KeptCase{"NullEnum", "ENUM('a','b') NULL", "NULL", "", nullptr, false},
            // Members with a doubled quote and a comma inside: none of them is empty.
            KeptCase{"NullEnumOfQuotedMembers", "ENUM('x'',''y','z''') NULL", "NULL", "",
                     nullptr, false},
            KeptCase{"EnumWithAnEmptyMember", "ENUM('','a') NOT NULL", "''", "", nullptr, false},
            KeptCase{"EnumWithAnEmptyMemberLast", "ENUM('a''','') NOT NULL", "''", "", nullptr,
                     false},
            // The error value '' of a column that takes neither it nor NULL.
            KeptCase{"EnumErrorValue", "ENUM('a','b') NOT NULL", "''", "", nullptr, true},
            KeptCase{"Year0000", "YEAR NOT NULL", "0", std::string(2, '\0'), nullptr, false},
            KeptCase{"Year1901", "YEAR NOT NULL", "1901", "\x07\x6D", nullptr, false},
            KeptCase{"Year2155", "YEAR NOT NULL", "2155", "\x08\x6B", nullptr, false},
            KeptCase{"BinaryEndingInTabs", "BINARY(4)", "x'41420909'", "AB\t\t", nullptr, false},
            KeptCase{"BinaryWithNulInside", "BINARY(4)", "x'41000042'", std::string("A\0\0B", 4),
                     nullptr, false},
            KeptCase{"BinaryOfNuls", "BINARY(4)", "x'00000000'", std::string(4, '\0'), nullptr,
                     false},
            KeptCase{"BinaryEndingInSpaces", "BINARY(4)", "x'41422020'", "AB  ", nullptr,
                     false},
            // The text rule: the record cannot tell READ's padding from a value's own
            // trailing bytes of x"20" or below, and the REWRITE leaves them out.
            KeptCase{"VarcharLosesTrailingSpaces", "VARCHAR(4)", "'ab  '", "ab  ", "6162", false},
            KeptCase{"VarbinaryLosesTrailingBytes", "VARBINARY(4)", "x'41420A00'",
                     std::string("AB\n\0", 4), "4142", false}),
        ::testing::Values(SessionMode{"LenientServer", "STRICT_ALL_TABLES"},
                          SessionMode{"DefaultServer", nullptr})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).label) + "_" + std::get<1>(info.param).label;
    });

// A WRITE sends a field of spaces as the value that READ reads as spaces: the empty set,
// NULL and the empty member, the NULL as the bare word.
TEST_F(RecordTest, WriteOfSpacesStoresWhatReadGivesAsSpaces) {
  ASSERT_TRUE(other.exec("DROP TABLE IF EXISTS espacos"));
  ASSERT_TRUE(other.exec("CREATE TABLE espacos (k CHAR(2) NOT NULL PRIMARY KEY,"
                         " s SET('a','b') NOT NULL, i INET6 NULL, e ENUM('','a') NOT NULL,"
                         " o CHAR(4) NOT NULL)"));
  const size_t length = record_length("espacos");
  ASSERT_EQ(length, 2u + 3 + 39 + 1 + 4) << tabrelay_message();
  TabrelayFile& f = open("espacos", length);
  std::fill(f.record.begin(), f.record.end(), ' ');
  std::copy_n("k1", 2, f.record.begin());
  std::copy_n("novo", 4, f.record.end() - 4);
  f.call(0xF3);
  ASSERT_EQ(f.status(), "00") << tabrelay_message();
  EXPECT_EQ(tabrelay_command(),
            "INSERT INTO `espacos` (`k`,`s`,`i`,`e`,`o`) VALUES ('k1','',NULL,'','novo')");
  EXPECT_EQ(other.rows("SELECT k, CONCAT('[', s, ']'), i, CONCAT('[', e, ']'), o FROM espacos"),
            (Rows{{"k1", "[]", "NULL", "[]", "novo"}}));
  other.exec("DROP TABLE espacos");
}

// A YEAR field of 0 is the year 0000 in WRITE, in a key condition and in REWRITE, beside
// the year 2000.
TEST_F(RecordTest, ZeroYearIsWrittenFoundAndRewrittenAs0000) {
  ASSERT_TRUE(other.exec("DROP TABLE IF EXISTS anos"));
  ASSERT_TRUE(other.exec("CREATE TABLE anos (y YEAR NOT NULL PRIMARY KEY, o CHAR(4) NOT NULL)"));
  ASSERT_TRUE(other.exec("INSERT INTO anos VALUES (2000, 'dois')"));
  TabrelayFile& f = open("anos", 6);
  const auto set_record = [&f](const std::string& record) {
    std::copy(record.begin(), record.end(), f.record.begin());
  };
  set_record(std::string("\0\0zero", 6));
  f.call(0xF3);
  ASSERT_EQ(f.status(), "00") << tabrelay_message();
  set_record(std::string("\0\0    ", 6));
  f.call(0xF6);
  ASSERT_EQ(f.status(), "00") << tabrelay_message();
  EXPECT_EQ(f.record_text(), std::string("\0\0zero", 6));
  set_record(std::string("\0\0novo", 6));
  f.call(0xF4);
  ASSERT_EQ(f.status(), "00") << tabrelay_message();
  EXPECT_EQ(other.rows("SELECT y, o FROM anos ORDER BY y"),
            (Rows{{"0000", "novo"}, {"2000", "dois"}}));
  other.exec("DROP TABLE anos");
}

// A BINARY(n) key field goes whole into WRITE and the key conditions: 'AB' and two spaces
// is stored and found as those 4 bytes. A row that an earlier WRITE of such a field stored
// with x"00" padding reads by its stored bytes and rewrites unchanged; a READ by the spaces
// does not name it.
TEST_F(RecordTest, BinaryKeyIsSentWhole) {
  ASSERT_TRUE(other.exec("DROP TABLE IF EXISTS binarios"));
  ASSERT_TRUE(
      other.exec("CREATE TABLE binarios (k BINARY(4) NOT NULL PRIMARY KEY, o CHAR(4) NOT NULL)"));
  ASSERT_TRUE(other.exec("INSERT INTO binarios VALUES (x'42430000', 'old')"));
  const auto table = [this] { return other.rows("SELECT HEX(k), o FROM binarios ORDER BY k"); };
  TabrelayFile& f = open("binarios", 8);
  const auto set_record = [&f](const std::string& record) {
    std::copy(record.begin(), record.end(), f.record.begin());
  };
  set_record("AB  ab  ");
  f.call(0xF3);
  ASSERT_EQ(f.status(), "00") << tabrelay_message();
  EXPECT_EQ(table(), (Rows{{"41422020", "ab"}, {"42430000", "old"}}));
  set_record("AB      ");
  f.call(0xF6);
  EXPECT_EQ(f.status(), "00") << tabrelay_message();
  EXPECT_EQ(f.record_text(), "AB  ab  ");

  set_record(std::string("BC\0\0    ", 8));
  f.call(0xF6);
  ASSERT_EQ(f.status(), "00") << tabrelay_message();
  EXPECT_EQ(f.record_text(), std::string("BC\0\0old ", 8));
  std::copy_n("new ", 4, f.record.begin() + 4);
  f.call(0xF4);
  ASSERT_EQ(f.status(), "00") << tabrelay_message();
  EXPECT_EQ(table(), (Rows{{"41422020", "ab"}, {"42430000", "new"}}));
  set_record("BC      ");
  f.call(0xF6);
  EXPECT_EQ(f.status(), "23");
  other.exec("DROP TABLE binarios");
}

// ---------------------------------------------------------------------------------------
// Values and their fields: a table `largura` (k CHAR(2) primary key, n of the case's type,
// o CHAR(4)), record k(2) n(2) o(4); every n here has a 2-byte field. A column's display
// width does not limit what the server stores, while the field takes the bytes its width
// gives.

class WidthTable : public RecordTest {
 protected:
  void make_table(const std::string& definition, const std::string& a, const std::string& b) {
    ASSERT_TRUE(other.exec("DROP TABLE IF EXISTS largura"));
    ASSERT_TRUE(other.exec("CREATE TABLE largura (k CHAR(2) NOT NULL PRIMARY KEY, n " +
                           definition + " NOT NULL, o CHAR(4) NOT NULL)"));
    ASSERT_TRUE(other.exec("INSERT INTO largura VALUES ('a', " + a + ", 'oa'), ('b', " + b +
                           ", 'ob'), ('c', 0, 'oc')"))
        << other.last_error();
    before = table();
  }
  void TearDown() override {
    RecordTest::TearDown();
    other.exec("DROP TABLE IF EXISTS largura");
  }
  Rows table() { return other.rows("SELECT k, n, o FROM largura ORDER BY k"); }
  static void set_key(TabrelayFile& f, const char* k) {
    const std::string record = pad(k, 2) + "~~~~~~";  // a record no row gives
    std::copy(record.begin(), record.end(), f.record.begin());
  }
  static std::string key_of(TabrelayFile& f) { return trim(f.record_text().substr(0, 2)); }
  static std::vector<unsigned char> field_of(TabrelayFile& f) {
    return std::vector<unsigned char>(f.record.begin() + 2, f.record.begin() + 4);
  }
  // The file open, with a START at row a.
  TabrelayFile& open_started_at_a() {
    TabrelayFile& f = open("largura", 8);
    set_key(f, "a");
    f.call(0xEB);
    EXPECT_EQ(f.status(), "00");
    return f;
  }
  std::string lock_of_row(const std::string& k) {
    return test_db_settings().database + "largura" + k;
  }
  Rows before;
};

// Values that the field's bytes hold: READ "00" with the value's bytes, and a REWRITE of
// another column leaves the value as it was.
struct FitCase {
  const char* label;
  const char* definition;
  const char* value;
  std::vector<unsigned char> field;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.label; }

class FitsTheField : public WidthTable, public ::testing::WithParamInterface<FitCase> {};

TEST_P(FitsTheField, ReadAndSurviveARewrite) {
  make_table(GetParam().definition, GetParam().value, "0");
  TabrelayFile& f = open("largura", 8);
  set_key(f, "a");
  f.call(0xF6);
  ASSERT_EQ(f.status(), "00") << tabrelay_message();
  EXPECT_EQ(field_of(f), GetParam().field);
  std::copy_n("novo", 4, f.record.begin() + 4);
  f.call(0xF4);
  ASSERT_EQ(f.status(), "00") << tabrelay_message();
  Rows expected = before;
  expected[0][2] = "novo";
  EXPECT_EQ(table(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, FitsTheField,
    ::testing::Values(
        FitCase{"TinyInt1Holding100", "TINYINT(1)", "100", {0x64, 0x00}},
        FitCase{"SmallInt2Holding30000", "SMALLINT(2)", "30000", {0x30, 0x75}},
        FitCase{"SmallInt2HoldingItsLeast", "SMALLINT(2)", "-32768", {0x00, 0x80}},
        // 2 bytes big-endian: 0 to 65535.
        FitCase{"IntUnsigned4HoldingItsFieldsLargest", "INT(4) UNSIGNED", "65535", {0xFF, 0xFF}},
        // 2 bytes native: -32768 to 32767.
        FitCase{"Int3HoldingItsFieldsLeast", "INT(3)", "-32768", {0x00, 0x80}},
        FitCase{"Int3HoldingItsFieldsLargest", "INT(3)", "32767", {0xFF, 0x7F}}));

// A value the field cannot hold fails every kind of READ with "91" and its message, and
// the record keeps what it held.
struct WideCase {
  const char* label;
  const char* definition;
  const char* fits;       // held by row a
  const char* too_wide;   // held by row b
};

void PrintTo(const WideCase& c, std::ostream* os) { *os << c.label; }

class WiderThanTheField : public WidthTable, public ::testing::WithParamInterface<WideCase> {
 protected:
  void SetUp() override {
    WidthTable::SetUp();
    make_table(GetParam().definition, GetParam().fits, GetParam().too_wide);
  }
  static void expect_refused(TabrelayFile& f, const std::string& record_before) {
    EXPECT_EQ(f.status(), "91");
    EXPECT_EQ(tabrelay_message(), kMaskMessage);
    EXPECT_EQ(f.record_text(), record_before);
  }
  // A READ with `code` meets row b: refused, then `after_refusal` checks what it left; the
  // next READ with `code` reads on to row `next`.
  static void expect_passed_over(TabrelayFile& f, uint8_t code, const std::string& next,
                                 const std::function<void()>& after_refusal = [] {}) {
    const std::string held = f.record_text();
    f.call(code);
    expect_refused(f, held);
    after_refusal();
    f.call(code);
    EXPECT_EQ(f.status(), "00");
    EXPECT_EQ(key_of(f), next);
  }
};

TEST_P(WiderThanTheField, RandomReadAndLockedReadGive91) {
  TabrelayFile& f = open("largura", 8);
  for (uint8_t code : {0xF6, 0xDA}) {
    SCOPED_TRACE(int(code));
    set_key(f, "b");
    f.call(code);
    expect_refused(f, "b ~~~~~~");
    EXPECT_TRUE(free_on_server(lock_of_row("b")));
  }
  EXPECT_EQ(table(), before);
}

// READ NEXT and READ PREVIOUS: the record keeps the row read before the refused one, and
// the next READ in the same direction reads on after it.
TEST_P(WiderThanTheField, ReadNextAndPreviousGive91AndReadOn) {
  TabrelayFile& f = open_started_at_a();
  f.call(0xF5);
  ASSERT_EQ(key_of(f), "a");
  expect_passed_over(f, 0xF5, "c");
  f.call(0xF9);  // the change of direction positions again from c
  ASSERT_EQ(key_of(f), "c");
  expect_passed_over(f, 0xF9, "a");
  EXPECT_EQ(table(), before);
}

// READ NEXT WITH LOCK takes no lock on the refused row and gives up the lock of the row
// read before it.
TEST_P(WiderThanTheField, LockedReadNextTakesNoLockOnTheRefusedRow) {
  TabrelayFile& f = open_started_at_a();
  f.call(0xD8);
  ASSERT_EQ(f.status(), "00");
  ASSERT_FALSE(free_on_server(lock_of_row("a")));
  expect_passed_over(f, 0xD8, "c", [&] {
    EXPECT_TRUE(free_on_server(lock_of_row("a")));
    EXPECT_TRUE(free_on_server(lock_of_row("b")));
  });
  EXPECT_FALSE(free_on_server(lock_of_row("c")));
  EXPECT_EQ(table(), before);
}

// The row read again once its lock is held no longer fits: another user stored the wide
// value after the START. "91" and the lock given up; the record holds the row as the START
// fetched it (as after any failure of that second read), and READ NEXT reads on after it.
TEST_P(WiderThanTheField, RowReadAgainUnderTheLockGives91) {
  TabrelayFile& f = open_started_at_a();
  ASSERT_TRUE(other.exec(std::string("UPDATE largura SET n = ") + GetParam().too_wide +
                         " WHERE k = 'a'"));
  const Rows changed = table();
  f.call(0xD8);
  EXPECT_EQ(f.status(), "91");
  EXPECT_EQ(tabrelay_message(), kMaskMessage);
  EXPECT_EQ(key_of(f), "a");
  EXPECT_TRUE(free_on_server(lock_of_row("a")));
  expect_passed_over(f, 0xF5, "c");
  EXPECT_EQ(table(), changed);
}

// Each refused row leaves one line in the log, after its 17-character stamp: the table, the
// column, the value and the row's key, so that the row a report stopped on can be found. The
// message area keeps its text.
TEST_P(WiderThanTheField, RefusedRowIsLoggedWithTableColumnValueAndKey) {
  const std::string line = kMaskMessage + ": valor n\xE3o cabe no campo; tabela largura, "
                           "coluna n, valor " + GetParam().too_wide + ", chave k = b\r\n";
  TabrelayFile& f = open_started_at_a();
  f.call(0xF5);
  ASSERT_EQ(key_of(f), "a");
  for (uint8_t code : {0xF5, 0xF6}) {
    SCOPED_TRACE(int(code));
    if (code == 0xF6) set_key(f, "b");
    const size_t logged_before = folder.read().size();
    f.call(code);
    EXPECT_EQ(f.status(), "91");
    EXPECT_EQ(tabrelay_message(), kMaskMessage);
    const std::string logged = folder.read().substr(logged_before);
    ASSERT_EQ(logged.size(), 17 + line.size()) << logged;
    EXPECT_EQ(logged.substr(17), line);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, WiderThanTheField,
    ::testing::Values(WideCase{"IntUnsigned4Holding70000", "INT(4) UNSIGNED", "65535", "70000"},
                      WideCase{"IntUnsigned4HoldingOneTooMany", "INT(4) UNSIGNED", "1", "65536"},
                      WideCase{"Int3HoldingMinus123456", "INT(3)", "-32768", "-123456"},
                      WideCase{"Int3HoldingOneTooMany", "INT(3)", "32767", "32768"}));

// ---------------------------------------------------------------------------------------
// What a record cannot hold goes back as the record holds it with a REWRITE of any column:
// a character that latin1 has not reads as "?", NULL reads as zero or spaces, and a blob
// is written up to its first NUL.
TEST_F(RecordTest, WhatTheRecordCannotHoldGoesBackAsTheRecordHoldsIt) {
  ASSERT_TRUE(other.exec("DROP TABLE IF EXISTS perdas"));
  ASSERT_TRUE(other.exec(
      "CREATE TABLE perdas (k CHAR(2) NOT NULL PRIMARY KEY, n INT NULL, d DATE NULL,"
      " t VARCHAR(4) NULL, b TINYBLOB, o CHAR(4) NOT NULL,"
      " cidade VARCHAR(10) CHARACTER SET utf8mb4 NOT NULL)"));
  // Łódź in UTF-8: Ł and ź are not in latin1, ó is.
  ASSERT_TRUE(other.exec("INSERT INTO perdas VALUES ('k1', NULL, NULL, NULL, x'41004243', 'old',"
                         " CONVERT(x'C581C3B364C5BA' USING utf8mb4))"));
  const size_t length = record_length("perdas");
  ASSERT_EQ(length, 2u + 5 + 5 + 4 + 255 + 4 + 10) << tabrelay_message();
  TabrelayFile& f = open("perdas", length);
  std::copy_n("k1", 2, f.record.begin());
  f.call(0xF6);
  ASSERT_EQ(f.status(), "00") << tabrelay_message();
  const std::string r = f.record_text();
  EXPECT_EQ(r.substr(2, 5), std::string(5, '\0'));                 // n: 0
  EXPECT_EQ(r.substr(7, 5), std::string("\0\0\0\0\x0C", 5));      // d: packed 0
  EXPECT_EQ(r.substr(12, 4), "    ");                                // t: spaces
  EXPECT_EQ(r.substr(16, 255), std::string("A\0BC", 4) + std::string(251, ' '));
  EXPECT_EQ(r.substr(275, 10), "?\xF3" "d?      ");

  std::copy_n("new ", 4, f.record.begin() + 271);
  f.call(0xF4);
  ASSERT_EQ(f.status(), "00") << tabrelay_message();
  EXPECT_EQ(other.rows("SELECT n, d, CONCAT('[', t, ']'), HEX(b), o, HEX(cidade) FROM perdas"),
            (Rows{{"0", "0000-00-00", "[ ]", "41", "new", "3FC3B3643F"}}));
  other.exec("DROP TABLE perdas");
}

// Keys compare as their column's collation compares them. Under a case-insensitive one the
// key abc1 finds ABC1 and a WRITE of abc1 is a duplicate, and READ NEXT follows the
// collation's order; under a binary one they compare as bytes, as an indexed file's keys do.
struct CollationCase {
  const char* collation;
  std::string read_status;   // READ of abc1
  std::string record_read;   // its key then
  std::string write_status;  // WRITE of abc1
  std::vector<std::string> order;  // READ NEXT from the lowest key
};

void PrintTo(const CollationCase& c, std::ostream* os) { *os << c.collation; }

class KeyCollation : public RecordTest, public ::testing::WithParamInterface<CollationCase> {
 protected:
  void TearDown() override {
    RecordTest::TearDown();
    other.exec("DROP TABLE IF EXISTS colacao");
  }
};

TEST_P(KeyCollation, KeysCompareAsTheColumnsCollation) {
  const CollationCase& c = GetParam();
  ASSERT_TRUE(other.exec("DROP TABLE IF EXISTS colacao"));
  ASSERT_TRUE(other.exec(std::string("CREATE TABLE colacao (k CHAR(4) CHARACTER SET latin1 "
                                     "COLLATE ") + c.collation +
                         " NOT NULL PRIMARY KEY, o CHAR(2) NOT NULL)"));
  ASSERT_TRUE(other.exec("INSERT INTO colacao VALUES ('ABC1', 'x'), ('B', 'y'), ('a', 'z')"));
  TabrelayFile& f = open("colacao", 6);
  std::copy_n("      ", 6, f.record.begin());
  f.call(0xEB);
  ASSERT_EQ(f.status(), "00");
  std::vector<std::string> order;
  for (f.call(0xF5); f.status() == "00"; f.call(0xF5)) order.push_back(trim(f.record_text().substr(0, 4)));
  EXPECT_EQ(order, c.order);

  std::copy_n("abc1zz", 6, f.record.begin());
  f.call(0xF6);
  EXPECT_EQ(f.status(), c.read_status);
  EXPECT_EQ(f.record_text().substr(0, 4), c.record_read);
  std::copy_n("abc1zz", 6, f.record.begin());
  f.call(0xF3);
  EXPECT_EQ(f.status(), c.write_status);
  EXPECT_EQ(count("colacao"), c.write_status == "00" ? "4" : "3");
}

INSTANTIATE_TEST_SUITE_P(
    Collations, KeyCollation,
    ::testing::Values(CollationCase{"latin1_swedish_ci", "00", "ABC1", "22", {"a", "ABC1", "B"}},
                      CollationCase{"latin1_bin", "23", "abc1", "00", {"ABC1", "B", "a"}}));

}  // namespace

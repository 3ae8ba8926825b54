// Column types against the record: every column type of the server either keeps its value
// through a READ and a REWRITE of another column, or is refused at OPEN.
#include <cstdlib>
#include <string>
#include <vector>

#include "bytes.h"
#include "record_fixture.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;
const std::string kMaskMessage = "Erro na montagem da estrutura da mascara (FD)";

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
  // The table's record length, as a first OPEN with length 0 states it in its "39" message.
  size_t record_length(const std::string& table) {
    TabrelayFile probe(test_db_file_name(table), 0);
    probe.open(0x02);
    const std::string message = tabrelay_message();
    const size_t at = message.find("Tabela com (");
    if (probe.status() != "39" || at == std::string::npos) return 0;
    return static_cast<size_t>(std::atoi(message.c_str() + at + 12));
  }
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
    files.push_back(std::make_unique<TabrelayFile>(test_db_file_name("tipos"), 0));
    TabrelayFile& f = *files.back();
    f.open(0x02);
    EXPECT_EQ(f.status(), "95");
    EXPECT_EQ(tabrelay_message(), "N\xE3o consegue definir estrutura da Tabela, coluna (v).");
    EXPECT_EQ(f.fcd().file_handle(), nullptr);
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

}  // namespace

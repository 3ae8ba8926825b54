// Text values through WRITE, random READ, REWRITE and DELETE, whatever the session's SQL
// mode: with NO_BACKSLASH_ESCAPES the client library leaves a NUL in a text as it is and only
// doubles quotes, so a value text is carried by its length, never cut at its first NUL.
// Backslashes (alone, trailing, before a quote) and every byte from x"80" to x"FF" go to the
// server and come back byte for byte on the latin1 connection.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "record_fixture.h"
#include "tabrelay_state.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string high_bytes() {
  std::string out;
  for (int c = 0x80; c <= 0xFF; ++c) out += static_cast<char>(c);
  return out;
}

// Table textos: k VARCHAR(4) prime key, v VARCHAR(140); record k(4) v(140).
constexpr size_t kKeyWidth = 4, kValueWidth = 140;

class TextValues : public RecordTest,
                   public ::testing::WithParamInterface<std::tuple<const char*, std::string>> {
 protected:
  void SetUp() override {
    RecordTest::SetUp();
    ASSERT_TRUE(other.exec("DROP TABLE IF EXISTS textos"));
    ASSERT_TRUE(other.exec("CREATE TABLE textos (k VARCHAR(4) NOT NULL PRIMARY KEY,"
                           " v VARCHAR(140) NOT NULL) CHARACTER SET latin1"));
    // A neighbour that a key cut at its NUL, or at a backslash, would name instead.
    ASSERT_TRUE(other.exec("INSERT INTO textos VALUES ('a', 'vizinho')"));
  }
  void TearDown() override {
    RecordTest::TearDown();
    other.exec("DROP TABLE IF EXISTS textos");
  }
  void set_record(TabrelayFile& f, const std::string& k, const std::string& v) {
    const std::string r = pad(k, kKeyWidth) + pad(v, kValueWidth);
    std::copy(r.begin(), r.end(), f.record.begin());
  }
  Rows table() { return other.rows("SELECT HEX(k), HEX(v) FROM textos ORDER BY HEX(k)"); }
  // The rows in the order of their key's hexadecimal text, as table() gives them.
  static Rows sorted(Rows rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
  }
};

TEST_P(TextValues, KeyAndValueGoAndComeBackByteForByte) {
  const auto& [mode, key] = GetParam();
  TabrelayFile& f = open("textos", kKeyWidth + kValueWidth);
  std::string set_mode = std::string("SET SESSION sql_mode = '") + mode + "'";
  MYSQL_RES* none = nullptr;
  rts::call("MysqlQuery", set_mode.data(), &none);
  ASSERT_EQ(tabrelay::state().status, tabrelay::status::kOk) << tabrelay_message();

  const std::string first = "\\" + key + "'\\" + high_bytes() + "\\";
  set_record(f, key, first);
  f.call(0xF3);
  EXPECT_EQ(f.status(), "00") << tabrelay_message();
  EXPECT_EQ(table(), sorted({{"61", hex("vizinho")}, {hex(key), hex(first)}}));

  set_record(f, key, "");
  f.call(0xF6);
  EXPECT_EQ(f.status(), "00") << tabrelay_message();
  EXPECT_EQ(f.record_text(), pad(key, kKeyWidth) + pad(first, kValueWidth));

  const std::string second = "a\\'b\\\\";
  set_record(f, key, second);
  f.call(0xF4);
  EXPECT_EQ(f.status(), "00") << tabrelay_message();
  EXPECT_EQ(table(), sorted({{"61", hex("vizinho")}, {hex(key), hex(second)}}));

  f.call(0xF7);
  EXPECT_EQ(f.status(), "00") << tabrelay_message();
  EXPECT_EQ(table(), (Rows{{"61", hex("vizinho")}}));
}

INSTANTIATE_TEST_SUITE_P(
    Escaping, TextValues,
    testing::Combine(testing::Values("", "NO_BACKSLASH_ESCAPES"),
                     testing::Values(std::string("a\0b", 3), std::string("\\"),
                                     std::string("a\\"), std::string("\\'"),
                                     std::string("'\\'x"))),
    [](const auto& info) {
      return std::string(*std::get<0>(info.param) ? "NoBackslashEscapes" : "DefaultMode") +
             "_key" + std::to_string(info.index % 5);
    });

}  // namespace

// Numbers of 19 and 20 digits in 8-byte fields: a BIGINT(18) column (signed, native binary)
// and a BIGINT(18) UNSIGNED column (big-endian binary) hold every 64-bit value, and READ,
// WRITE and REWRITE move each one exactly, without losing its high-order digits.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bytes.h"
#include "record_fixture.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

struct Wide {
  int64_t id;     // BIGINT(18): 8 bytes, least significant first
  uint64_t u;     // BIGINT(18) UNSIGNED: 8 bytes, most significant first
  const char* id_text;
  const char* u_text;
};

const Wide kValues[] = {
    {INT64_MAX, UINT64_MAX, "9223372036854775807", "18446744073709551615"},
    {INT64_MIN, 1000000000000000000ull, "-9223372036854775808", "1000000000000000000"},
    {-1, 9999999999999999999ull, "-1", "9999999999999999999"},
    {1000000000000000000ll, 0, "1000000000000000000", "0"},
    {123, 123456789012345678ull, "123", "123456789012345678"},
};

class WideNumbers : public RecordTest {
 protected:
  void SetUp() override {
    RecordTest::SetUp();
    ASSERT_TRUE(other.exec("DROP TABLE IF EXISTS largos"));
    ASSERT_TRUE(other.exec("CREATE TABLE largos (id BIGINT(18) NOT NULL PRIMARY KEY,"
                           " u BIGINT(18) UNSIGNED NOT NULL)"));
  }
  void TearDown() override {
    RecordTest::TearDown();
    other.exec("DROP TABLE IF EXISTS largos");
  }
  static std::vector<unsigned char> record_of(const Wide& w) {
    std::vector<unsigned char> r(16);
    bytes::put_native<int64_t>(r.data(), w.id);
    bytes::put_be(r.data() + 8, 8, w.u);
    return r;
  }
  Rows table() { return other.rows("SELECT id, u FROM largos ORDER BY id"); }
  static Rows expected() {
    Rows rows;
    for (const Wide& w : kValues) rows.push_back({w.id_text, w.u_text});
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
      return std::stoll(a[0]) < std::stoll(b[0]);
    });
    return rows;
  }
};

TEST_F(WideNumbers, ReadGivesTheExactBytes) {
  for (const Wide& w : kValues)
    ASSERT_TRUE(other.exec(std::string("INSERT INTO largos VALUES (") + w.id_text + ", " +
                           w.u_text + ")"));
  TabrelayFile& f = open("largos", 16);
  for (const Wide& w : kValues) {
    const auto want = record_of(w);
    std::fill(f.record.begin(), f.record.end(), 0);
    bytes::put_native<int64_t>(f.record.data(), w.id);
    f.call(0xF6);
    EXPECT_EQ(f.status(), "00") << w.id_text << ": " << tabrelay_message();
    EXPECT_EQ(f.record, want) << w.id_text;
    // Rewritten as read, the row keeps its values.
    f.call(0xF4);
    EXPECT_EQ(f.status(), "00") << w.id_text << ": " << tabrelay_message();
  }
  EXPECT_EQ(table(), expected());
}

TEST_F(WideNumbers, WriteSendsEveryDigit) {
  TabrelayFile& f = open("largos", 16);
  for (const Wide& w : kValues) {
    const auto r = record_of(w);
    std::copy(r.begin(), r.end(), f.record.begin());
    f.call(0xF3);
    EXPECT_EQ(f.status(), "00") << w.id_text << ": " << tabrelay_message();
  }
  EXPECT_EQ(table(), expected());
}

}  // namespace

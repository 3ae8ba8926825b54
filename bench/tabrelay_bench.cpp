// Cost per record operation through TABRELAY's handler entry, beside the same statements
// sent through the bare MySQL client library, on the server named by TEST_DB_SETTINGS
// (scripts/bench starts one). TABRELAY is called by name, as an application calls it, so
// the deliverable libtabrelay.so from RTS_LIBRARY_PATH is what runs.
//
// For every operation the bare side sends exactly the statements TABRELAY sends, in the
// same client calls: each statement preceded by mysql_ping (TABRELAY pings before every
// statement), results stored, rows fetched with their lengths, affected rows asked where
// TABRELAY asks. What remains of the difference is TABRELAY's own work: building statements,
// converting values, moving rows into the record. A second baseline without the pings shows
// what the pings themselves cost.
//
// Besides wall time it takes this process's CPU time: TABRELAY's own work is CPU time in the
// client, which the server's and the machine's other load leave alone far more than the
// wall time.
//
// A locked read-rewrite (READ WITH LOCK, then REWRITE) is compared with the statements
// TABRELAY sent for it, taken once from the server's general log and sent again through the
// bare client with the same pings, so that the bare side follows whatever TABRELAY sends.
//
// READ NEXT over a START is mostly the START. So READ NEXT is also measured on its own: per
// row, with the result set already held (the START or the bare SELECT and its store are not
// timed), beside a bare mysql_fetch_row (with its lengths, as TABRELAY asks for them) on the
// same result set, and beside that bare fetch plus the same field conversions into a record.
// Last, a START's time and the client memory its result set takes, by the number of rows
// after the key, on a table of 200,000 rows.
//
//   tabrelay_bench [rounds]     (default 9; each round times every operation the three ways
//                                in small alternating batches; the median round is reported)
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bytes.h"
#include "mysql_client.h"
#include "packed.h"
#include "packed_date.h"
#include "rts.h"
#include "test_db.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRows = 2000;             // rows in the table
constexpr int kRandomReads = 1000;      // random READs per round
constexpr int kStarts = 20;             // STARTs per round, each followed by
constexpr int kNextReads = 100;         //   this many READ NEXT
constexpr int kChanges = 500;           // WRITEs, REWRITEs and DELETEs per round
constexpr int kLockedChanges = 200;     // locked read-rewrites per round
constexpr int kBigRows = 200000;        // rows of the table for the START's growth

// bench: id INT UNSIGNED (5 bytes big-endian), nome CHAR(30), valor DECIMAL(12,2) (signed
// packed, 7 bytes), dia DATE (packed, 5 bytes): a record of 47 bytes.
constexpr size_t kRecordLength = 47;

[[noreturn]] void die(const std::string& why) {
  std::fprintf(stderr, "tabrelay_bench: %s\n", why.c_str());
  std::exit(1);
}

// The bare client: one connection made as TABRELAY makes its own.
struct Bare {
  tabrelay::MysqlClient c;
  MYSQL* db = nullptr;
  bool ping = true;

  Bare() {
    rts_locate("libmysql", 8);
    if (!tabrelay::bind_mysql_client(c)) die("the MySQL client library cannot be bound");
    const auto& s = test_db_settings();
    db = c.init(nullptr);
    my_bool reconnect = 1;
    c.options(db, MYSQL_OPT_RECONNECT, &reconnect);
    c.options(db, MYSQL_SET_CHARSET_NAME, "latin1");
    if (!c.real_connect(db, s.host.c_str(), s.user.c_str(), s.password.c_str(),
                        s.database.c_str(), static_cast<unsigned>(std::atoi(s.port.c_str())),
                        nullptr, CLIENT_FOUND_ROWS))
      die(std::string("connect: ") + c.error_of(db));
  }
  ~Bare() { c.close(db); }

  void exec(const std::string& sql) {
    if (ping) c.ping(db);
    if (c.real_query(db, sql.data(), sql.size()) != 0) die(sql + ": " + c.error_of(db));
    if (MYSQL_RES* r = c.store_result(db)) c.free_result(r);
  }
  // Sends a statement and fetches up to `rows` rows with their lengths.
  void fetch(const std::string& sql, int rows) {
    if (ping) c.ping(db);
    if (c.query(db, sql.c_str()) != 0) die(sql + ": " + c.error_of(db));
    MYSQL_RES* r = c.store_result(db);
    if (!r) die(sql + ": no result");
    for (int i = 0; i < rows; ++i) {
      if (!c.fetch_row(r)) break;
      c.fetch_lengths(r);
    }
    c.free_result(r);
  }
  void change(const std::string& sql) {
    exec(sql);
    c.affected_rows(db);
  }
  // Sends a statement in the client calls TABRELAY makes for it: its rows fetched with their
  // lengths, or the affected rows asked when it has none.
  void like_tabrelay(const std::string& sql) {
    if (ping) c.ping(db);
    if (c.real_query(db, sql.data(), sql.size()) != 0) die(sql + ": " + c.error_of(db));
    if (MYSQL_RES* r = c.store_result(db)) {
      while (c.fetch_row(r)) c.fetch_lengths(r);
      c.free_result(r);
    } else {
      c.affected_rows(db);
    }
  }
  // The first column of every row of a query (no ping: not timed).
  std::vector<std::string> column(const std::string& sql) {
    std::vector<std::string> out;
    if (c.real_query(db, sql.data(), sql.size()) != 0) die(sql + ": " + c.error_of(db));
    if (MYSQL_RES* r = c.store_result(db)) {
      while (MYSQL_ROW row = c.fetch_row(r)) out.push_back(row[0] ? row[0] : "NULL");
      c.free_result(r);
    }
    return out;
  }
  // Sends a query and keeps its whole result set, as a START does.
  MYSQL_RES* store(const std::string& sql) {
    if (ping) c.ping(db);
    if (c.query(db, sql.c_str()) != 0) die(sql + ": " + c.error_of(db));
    MYSQL_RES* r = c.store_result(db);
    if (!r) die(sql + ": no result");
    return r;
  }
};

// A bench row into a record with the conversions TABRELAY's converters make: id as 5 bytes
// of unsigned big-endian binary, nome padded with spaces to 30, valor scaled to its 2
// decimals as a signed packed decimal of 12 digits, dia (YYYY-MM-DD) as the packed date
// YYYYMMDD; each number read by NUMVAL, as the converters read it.
void convert_row(MYSQL_ROW row, const unsigned long* lengths, unsigned char* record) {
  const RtsDecimal id = rts_numval(row[0], lengths[0]);
  bytes::put_be(record, 5, id.integer);
  const size_t nome = std::min<unsigned long>(lengths[1], 30);
  std::memcpy(record + 5, row[1], nome);
  std::memset(record + 5 + nome, ' ', 30 - nome);
  const RtsDecimal valor = rts_numval(row[2], lengths[2]);
  uint64_t cents = valor.fraction;
  for (int d = valor.fraction_digits; d < 2; ++d) cents *= 10;
  for (int d = valor.fraction_digits; d > 2; --d) cents /= 10;
  const uint64_t scaled = valor.integer * 100 + cents;
  packed::put(record + 35, 12, scaled, valor.negative && scaled != 0);
  char dia[packed_date::kTextLength];
  std::memcpy(dia, row[3], sizeof dia);
  packed_date::hyphens_to_spaces(dia, sizeof dia);
  packed::put(record + 42, packed_date::kDigits, rts_numval(dia, sizeof dia).integer, false);
}

// Client heap in use (the client library keeps a result set there).
size_t heap_in_use() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// A file on the bench table through TABRELAY.
struct File {
  unsigned char op[3] = {0xFA, 0, 0};
  unsigned char fcd[100] = {};
  unsigned char record[kRecordLength];
  std::string name;

  explicit File(const std::string& assigned) : name(assigned) {
    fcd[5] = 0xFF;
    fcd[7] = 0x80;
    bytes::put_be16(fcd + 11, static_cast<uint16_t>(name.size()));
    bytes::put_be16(fcd + 38, kRecordLength);
    bytes::put_pointer(fcd + 56, record);
    bytes::put_pointer(fcd + 60, name.data());
    std::memset(record, ' ', sizeof record);
  }
  std::string status() const { return std::string(reinterpret_cast<const char*>(fcd), 2); }
  void call(uint8_t code) {
    op[1] = code;
    rts::call("TABRELAY", op, fcd);
  }
  void expect(uint8_t code, const char* wanted) {
    call(code);
    if (status() != wanted) {
      char message[1024];
      rts::call("RetornaErro", message);
      die("operation " + std::to_string(code) + " gave " + status() + ": " +
          std::string(message, 80));
    }
  }
  void set_id(uint32_t id) { bytes::put_be(record, 5, id); }
};

std::string id_text(uint32_t id) {
  char t[16];
  std::snprintf(t, sizeof t, "+%010u", id);
  return t;
}

// The last statement TABRELAY built (RetornaCmd).
std::string last_command() {
  static std::vector<char> area(64000);
  rts::call("RetornaCmd", area.data());
  return std::string(area.data(), strnlen(area.data(), area.size()));
}

// Wall time and this process's CPU time.
struct Sample {
  double wall = 0, cpu = 0;
};

double cpu_now() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// The three ways each operation is run.
enum Side { kTabrelay, kBare, kBareNoPing, kSides };

// One kind of operation: `run(side, i)` performs its i-th operation of a round (0 <= i <
// count); a unit may hold several operations (a START and its READ NEXTs). `prepare`, when
// given, runs before each unit untimed (the START whose result set the unit reads on).
struct Operation {
  Operation(const char* l, int c, int p, std::function<void(Side, int)> r,
            std::function<void(Side, int)> before = {})
      : label(l), count(c), per_unit(p), run(std::move(r)), prepare(std::move(before)) {}
  const char* label;
  int count;           // units per round
  int per_unit;        // operations per unit
  std::function<void(Side, int)> run;
  std::function<void(Side, int)> prepare;
  std::vector<Sample> rounds[kSides];
};

// Median over the rounds, in microseconds per operation.
double median(const Operation& op, Side side, double Sample::*part) {
  std::vector<double> v;
  for (const Sample& s : op.rounds[side]) v.push_back(s.*part);
  std::sort(v.begin(), v.end());
  return v[v.size() / 2] / (op.count * op.per_unit) * 1e6;
}

// The statements TABRELAY sends while `action` runs, in order, from the server's general log
// (the bare connection's own statements left out). The log's settings are put back after.
std::vector<std::string> statements_sent(Bare& bare, const std::function<void()>& action) {
  const std::string output = bare.column("SELECT @@GLOBAL.log_output").at(0);
  const std::string logging = bare.column("SELECT @@GLOBAL.general_log").at(0);
  bare.exec("SET GLOBAL log_output = 'TABLE'");
  bare.exec("TRUNCATE mysql.general_log");
  bare.exec("SET GLOBAL general_log = 1");
  action();
  bare.exec("SET GLOBAL general_log = 0");
  std::vector<std::string> sent = bare.column(
      "SELECT argument FROM mysql.general_log WHERE command_type = 'Query'"
      " AND thread_id <> CONNECTION_ID()");
  bare.exec("TRUNCATE mysql.general_log");
  bare.exec("SET GLOBAL log_output = '" + output + "'");
  bare.exec("SET GLOBAL general_log = " + logging);
  return sent;
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// A statement template's key places: the key as a statement value ("+0000001234") and as the
// server's text of it ("1234", in a lock name).
constexpr char kValuePlace[] = "\x01";
constexpr char kTextPlace[] = "\x02";

std::vector<std::string> instantiate(std::vector<std::string> statements, uint32_t id) {
  for (std::string& sql : statements) {
    replace_all(sql, kValuePlace, id_text(id));
    replace_all(sql, kTextPlace, std::to_string(id));
  }
  return statements;
}

// The statements of one locked read-rewrite as TABRELAY sends them, with the key's places
// marked. Taken for one key and checked against a second, so that a statement holding the
// key anywhere else would be found; and the lock must be free again afterwards, or the
// bare side would wait for it.
std::vector<std::string> locked_statements_template(
    Bare& bare, const std::function<void(uint32_t)>& read_rewrite) {
  constexpr uint32_t kTaken = 1234, kChecked = 2468;
  read_rewrite(kTaken);  // once before, so that what is taken is the steady course
  std::vector<std::string> statements = statements_sent(bare, [&] { read_rewrite(kTaken); });
  for (std::string& sql : statements) {
    replace_all(sql, id_text(kTaken), kValuePlace);
    replace_all(sql, std::to_string(kTaken), kTextPlace);
  }
  if (statements_sent(bare, [&] { read_rewrite(kChecked); }) != instantiate(statements, kChecked))
    die("the statements of a locked read-rewrite do not follow its key");
  const std::string lock = test_db_settings().database + "bench" + std::to_string(kChecked);
  if (bare.column("SELECT IS_FREE_LOCK('" + lock + "')").at(0) != "1")
    die("the record lock is still held after REWRITE");
  return statements;
}

// A START's time and the client memory its result set takes, by the rows after the key, on
// a table of kBigRows rows (ids 1 to kBigRows); beside the bare client's SELECT and store of
// the same rows. Median of three of each.
void measure_start_growth(Bare& bare) {
  bare.exec("DROP TABLE IF EXISTS bench_big");
  bare.exec("CREATE TABLE bench_big (id INT UNSIGNED NOT NULL PRIMARY KEY, nome CHAR(30) NOT NULL,"
            " valor DECIMAL(12,2) NOT NULL, dia DATE NOT NULL)");
  constexpr int kBatch = 5000;
  for (int from = 1; from <= kBigRows; from += kBatch) {
    std::string fill = "INSERT INTO bench_big VALUES ";
    for (int i = from; i < from + kBatch && i <= kBigRows; ++i)
      fill += (i > from ? "," : "") + std::string("(") + std::to_string(i) + ",'Nome numero " +
              std::to_string(i) + "'," + std::to_string(i * 37) + ".25,'2013-01-15')";
    bare.exec(fill);
  }
  File big(test_db_file_name("bench_big"));
  big.expect(0x02, "00");
  auto statement = [](uint32_t id) {
    return "SELECT * FROM bench_big USE INDEX(`PRIMARY`) WHERE (`id`) >= ('" + id_text(id) +
           "') ORDER BY  `id` ASC";
  };
  auto seconds_since = [](Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
  };
  std::printf("START by the rows after the key (table of %d rows; median of 3)\n", kBigRows);
  std::printf("%12s %16s %22s %18s\n", "rows after", "TABRELAY START ms",
              "bare SELECT + store ms", "client memory MB");
  for (int after : {100, 1000, 10000, 100000, 200000}) {
    const uint32_t from = static_cast<uint32_t>(kBigRows - after + 1);
    std::vector<double> start_ms, bare_ms, memory_mb;
    for (int k = 0; k < 3; ++k) {
      big.set_id(kBigRows + 1);
      big.call(0xEB);  // a START past the last row lets the held result set go ("23")
      const size_t before = heap_in_use();
      big.set_id(from);
      const auto t = Clock::now();
      big.expect(0xEB, "00");
      start_ms.push_back(seconds_since(t) * 1e3);
      memory_mb.push_back((static_cast<double>(heap_in_use()) - before) / (1024.0 * 1024.0));
      if (k == 0 && last_command() != statement(from))
        die("unexpected START statement: " + last_command());
      const auto b = Clock::now();
      MYSQL_RES* rows = bare.store(statement(from));
      bare_ms.push_back(seconds_since(b) * 1e3);
      bare.c.free_result(rows);
    }
    for (auto* v : {&start_ms, &bare_ms, &memory_mb}) std::sort(v->begin(), v->end());
    std::printf("%12d %16.1f %22.1f %18.2f\n", after, start_ms[1], bare_ms[1], memory_mb[1]);
  }
  big.expect(0x80, "00");
  bare.exec("DROP TABLE bench_big");
}

}  // namespace

int main(int argc, char** argv) {
  // Each line as it is made, also where the output is a pipe (scripts/bench reads it through one).
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  Bare bare;
  // Commits are not flushed to disk one by one while the benchmark runs: the flush would
  // dominate and scatter every change's time alike on both sides.
  std::string flush = "1";
  if (bare.c.query(bare.db, "SELECT @@GLOBAL.innodb_flush_log_at_trx_commit") == 0) {
    if (MYSQL_RES* r = bare.c.store_result(bare.db)) {
      if (MYSQL_ROW row = bare.c.fetch_row(r)) flush = row[0];
      bare.c.free_result(r);
    }
  }
  bare.exec("SET GLOBAL innodb_flush_log_at_trx_commit = 2");
  bare.exec("DROP TABLE IF EXISTS bench");
  bare.exec("CREATE TABLE bench (id INT UNSIGNED NOT NULL PRIMARY KEY, nome CHAR(30) NOT NULL,"
            " valor DECIMAL(12,2) NOT NULL, dia DATE NOT NULL)");
  std::string fill = "INSERT INTO bench VALUES ";
  for (int i = 1; i <= kRows; ++i)
    fill += (i > 1 ? "," : "") + std::string("(") + std::to_string(i * 2) + ",'Nome numero " +
            std::to_string(i) + "'," + std::to_string(i * 37) + ".25,'2013-01-15')";
  bare.exec(fill);

  File f(test_db_file_name("bench"));
  f.expect(0x02, "00");

  std::mt19937 random(12345);
  auto any_id = [&] { return static_cast<uint32_t>(2 * (1 + random() % kRows)); };
  auto condition = [](uint32_t id, const char* op) {
    return " USE INDEX(`PRIMARY`) WHERE (`id`)" + std::string(op) + "('" + id_text(id) + "')";
  };
  const std::string order = " ORDER BY  `id` ASC";

  // The statements both sides send, checked once against what TABRELAY built.
  f.set_id(4);
  f.expect(0xF6, "00");
  if (last_command() != "SELECT * FROM bench" + condition(4, " = ") + order + " LIMIT 1")
    die("unexpected READ statement: " + last_command());

  auto insert = [](uint32_t id) {
    return "INSERT INTO `bench` (`id`,`nome`,`valor`,`dia`) VALUES ('" + id_text(id) +
           "','Nome novo','+0000000123.45','2013-01-15')";
  };
  auto update = [](uint32_t id) {
    return "UPDATE `bench` SET `id`='" + id_text(id) +
           "',`nome`='Nome mudado',`valor`='+0000000678.90',`dia`='2014-02-16' WHERE  `id` = '" +
           id_text(id) + "' LIMIT 1";
  };
  auto remove = [](uint32_t id) {
    return "DELETE FROM `bench` WHERE  `id` = '" + id_text(id) + "' LIMIT 1";
  };
  // Record images: nome, valor (signed packed, 12 digits, 2 decimals), dia (packed date).
  auto new_record = [&](uint32_t id) {
    f.set_id(id);
    const unsigned char valor[7] = {0x00, 0x00, 0x00, 0x00, 0x12, 0x34, 0x5C};  // +123.45
    const unsigned char dia[5] = {0x02, 0x01, 0x30, 0x11, 0x5C};                // 2013-01-15
    std::memcpy(f.record + 5, "Nome novo                     ", 30);
    std::memcpy(f.record + 35, valor, 7);
    std::memcpy(f.record + 42, dia, 5);
  };
  auto changed_record = [&](uint32_t id) {
    f.set_id(id);
    const unsigned char valor[7] = {0x00, 0x00, 0x00, 0x00, 0x67, 0x89, 0x0C};  // +678.90
    const unsigned char dia[5] = {0x02, 0x01, 0x40, 0x21, 0x6C};                // 2014-02-16
    std::memcpy(f.record + 5, "Nome mudado                   ", 30);
    std::memcpy(f.record + 35, valor, 7);
    std::memcpy(f.record + 42, dia, 5);
  };

  // The keys of a round, the same for every side.
  int round = 0;
  std::vector<uint32_t> keys(kRandomReads);
  // Rows written by each side in each round have ids of their own.
  auto new_id = [&](Side side, int i) {
    return static_cast<uint32_t>((side + 1) * 1000000 + round * kChanges + i + 1);
  };

  std::vector<Operation> operations;
  operations.push_back({"random READ", kRandomReads, 1, [&](Side side, int i) {
    if (side == kTabrelay) {
      f.set_id(keys[i]);
      f.expect(0xF6, "00");
    } else {
      bare.fetch("SELECT COUNT(*) FROM bench" + condition(keys[i], " = "), 1);
      bare.fetch("SELECT * FROM bench" + condition(keys[i], " = ") + order + " LIMIT 1", 1);
    }
  }});
  operations.push_back({"READ NEXT over a START", kStarts, kNextReads + 1, [&](Side side, int i) {
    const uint32_t from = keys[i] % 2000;
    if (side == kTabrelay) {
      f.set_id(from);
      f.expect(0xEB, "00");
      for (int k = 0; k < kNextReads; ++k) f.expect(0xF5, "00");
    } else {
      bare.fetch("SELECT * FROM bench" + condition(from, " >= ") + order, kNextReads);
    }
  }});
  operations.push_back({"WRITE", kChanges, 1, [&](Side side, int i) {
    if (side == kTabrelay) {
      new_record(new_id(side, i));
      f.expect(0xF3, "00");
    } else {
      bare.change(insert(new_id(side, i)));
    }
  }});
  operations.push_back({"REWRITE", kChanges, 1, [&](Side side, int i) {
    if (side == kTabrelay) {
      changed_record(new_id(side, i));
      f.expect(0xF4, "00");
    } else {
      bare.change(update(new_id(side, i)));
    }
  }});
  operations.push_back({"DELETE", kChanges, 1, [&](Side side, int i) {
    if (side == kTabrelay) {
      f.set_id(new_id(side, i));
      f.expect(0xF7, "00");
    } else {
      bare.change(remove(new_id(side, i)));
    }
  }});

  // A locked read-rewrite: READ WITH LOCK, the record changed, REWRITE.
  auto read_rewrite = [&](uint32_t id) {
    f.set_id(id);
    f.expect(0xDA, "00");
    changed_record(id);
    f.expect(0xF4, "00");
  };
  // The bare side sends what TABRELAY sent for it, key for key, taken from the general log.
  std::vector<std::string> locked_template = locked_statements_template(bare, read_rewrite);
  std::vector<std::vector<std::string>> locked(kLockedChanges);
  operations.push_back({"locked read-rewrite", kLockedChanges, 1, [&](Side side, int i) {
    if (side == kTabrelay) {
      read_rewrite(keys[i]);
    } else {
      for (const std::string& sql : locked[i]) bare.like_tabrelay(sql);
    }
  }});

  // The statements of the changes, checked once on a row of a round that is never run.
  round = rounds;
  for (int k = 2; k <= 4; ++k) {
    operations[k].run(kTabrelay, 0);
    const std::string expected = (k == 2 ? insert : k == 3 ? update : remove)(new_id(kTabrelay, 0));
    if (last_command() != expected) die("unexpected statement: " + last_command());
  }

  // READ NEXT per row with the result set held, three ways: TABRELAY's READ NEXT (side
  // kTabrelay), a bare fetch with the conversions into a record (kBare) and a bare fetch
  // alone (kBareNoPing). Each unit's START or bare SELECT is made before it, untimed.
  MYSQL_RES* held = nullptr;
  unsigned char bare_record[kRecordLength];
  auto start_from = [&](int i) { return keys[i] % 2000; };
  std::vector<Operation> per_row;
  per_row.push_back({"READ NEXT per row", kStarts, kNextReads,
                     [&](Side side, int) {
                       for (int k = 0; k < kNextReads; ++k) {
                         if (side == kTabrelay) {
                           f.expect(0xF5, "00");
                           continue;
                         }
                         MYSQL_ROW row = bare.c.fetch_row(held);
                         const unsigned long* lengths = bare.c.fetch_lengths(held);
                         if (!row) die("READ NEXT per row: the result set ended early");
                         if (side == kBare) convert_row(row, lengths, bare_record);
                       }
                     },
                     [&](Side side, int i) {
                       if (side == kTabrelay) {
                         f.set_id(start_from(i));
                         f.expect(0xEB, "00");
                         return;
                       }
                       if (held) bare.c.free_result(held);
                       held = bare.store("SELECT * FROM bench" + condition(start_from(i), " >= ") + order);
                     }});
  // The conversions give the record TABRELAY gives.
  f.set_id(start_from(0));
  f.expect(0xEB, "00");
  f.expect(0xF5, "00");
  held = bare.store("SELECT * FROM bench" + condition(start_from(0), " >= ") + order);
  MYSQL_ROW first = bare.c.fetch_row(held);
  convert_row(first, bare.c.fetch_lengths(held), bare_record);
  if (std::memcmp(bare_record, f.record, kRecordLength) != 0)
    die("the bare conversions do not give TABRELAY's record");

  // Each round runs every operation on all three sides in turn, a few operations at a time,
  // in a rotating order, so that the three meet the same load on the machine. WRITE, REWRITE and DELETE follow
  // one another on the same rows, so the table keeps its size.
  constexpr int kChunk = 10;
  for (round = 0; round < rounds; ++round) {
    for (auto& key : keys) key = any_id();
    for (int i = 0; i < kLockedChanges; ++i) locked[i] = instantiate(locked_template, keys[i]);
    for (std::vector<Operation>* list : {&operations, &per_row}) {
      for (Operation& op : *list) {
        Sample total[kSides];
        for (int start = 0; start < op.count; start += kChunk) {
          for (int turn = 0; turn < kSides; ++turn) {
            const int side = (turn + start / kChunk) % kSides;  // each side leads in turn
            bare.ping = side != kBareNoPing;
            const int end = std::min(op.count, start + kChunk);
            if (op.prepare) {
              // Unit by unit, each after its untimed preparation.
              for (int i = start; i < end; ++i) {
                op.prepare(static_cast<Side>(side), i);
                const auto wall = Clock::now();
                const double cpu = cpu_now();
                op.run(static_cast<Side>(side), i);
                total[side].cpu += cpu_now() - cpu;
                total[side].wall += std::chrono::duration<double>(Clock::now() - wall).count();
              }
              continue;
            }
            const auto wall = Clock::now();
            const double cpu = cpu_now();
            for (int i = start; i < end; ++i) op.run(static_cast<Side>(side), i);
            total[side].cpu += cpu_now() - cpu;
            total[side].wall += std::chrono::duration<double>(Clock::now() - wall).count();
          }
        }
        for (int side = 0; side < kSides; ++side) op.rounds[side].push_back(total[side]);
      }
    }
  }
  bare.ping = true;
  if (held) bare.c.free_result(held);
  f.expect(0x80, "00");
  bare.exec("DROP TABLE bench");

  std::printf("%-23s %10s %10s %10s %7s %10s %10s %8s\n", "", "TABRELAY", "bare", "bare",
              "", "TABRELAY", "bare", "own work");
  std::printf("%-23s %10s %10s %10s %7s %10s %10s %8s\n", "operation", "wall us", "wall us",
              "no-ping us", "ratio", "cpu us", "cpu us", "adds");
  for (const Operation& op : operations) {
    const double tw = median(op, kTabrelay, &Sample::wall);
    const double bw = median(op, kBare, &Sample::wall);
    const double uw = median(op, kBareNoPing, &Sample::wall);
    const double tc = median(op, kTabrelay, &Sample::cpu);
    const double bc = median(op, kBare, &Sample::cpu);
    std::printf("%-23s %10.1f %10.1f %10.1f %7.3f %10.1f %10.1f %7.1f%%\n", op.label, tw, bw, uw,
                tw / bw, tc, bc, 100.0 * (tc - bc) / bw);
  }
  std::printf(
      "median of %d rounds, per operation. ratio: TABRELAY's wall time over the same statements\n"
      "and pings through the bare client. own work adds: TABRELAY's client CPU time beyond the\n"
      "bare client's, as a share of the bare client's wall time. bare no-ping: the same\n"
      "statements through the bare client without the ping before each.\n\n",
      rounds);

  std::printf("a locked read-rewrite as TABRELAY sends it (each statement after a ping):\n");
  for (const std::string& sql : instantiate(locked_template, 1234)) std::printf("  %s\n", sql.c_str());
  std::printf("\n");

  const Operation& next = per_row[0];
  std::printf("READ NEXT per row, the result set already held      wall us     cpu us\n");
  const struct { const char* label; Side side; } ways[] = {
      {"TABRELAY READ NEXT", kTabrelay},
      {"bare mysql_fetch_row + lengths", kBareNoPing},
      {"bare fetch + the same conversions", kBare}};
  for (const auto& w : ways)
    std::printf("%-50s %10.2f %10.2f\n", w.label, median(next, w.side, &Sample::wall),
                median(next, w.side, &Sample::cpu));
  std::printf("median of %d rounds, %d rows each.\n\n", rounds, kStarts * kNextReads);

  measure_start_growth(bare);

  bare.exec("SET GLOBAL innodb_flush_log_at_trx_commit = " + flush);
  return 0;
}

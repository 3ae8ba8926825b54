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
//   tabrelay_bench [rounds]     (default 9; each round times every operation the three ways
//                                in small alternating batches; the median round is reported)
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
#include "rts.h"
#include "test_db.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRows = 2000;             // rows in the table
constexpr int kRandomReads = 1000;      // random READs per round
constexpr int kStarts = 20;             // STARTs per round, each followed by
constexpr int kNextReads = 100;         //   this many READ NEXT
constexpr int kChanges = 500;           // WRITEs, REWRITEs and DELETEs per round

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
};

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
// count); a unit may hold several operations (a START and its READ NEXTs).
struct Operation {
  Operation(const char* l, int c, int p, std::function<void(Side, int)> r)
      : label(l), count(c), per_unit(p), run(std::move(r)) {}
  const char* label;
  int count;           // units per round
  int per_unit;        // operations per unit
  std::function<void(Side, int)> run;
  std::vector<Sample> rounds[kSides];
};

// Median over the rounds, in microseconds per operation.
double median(const Operation& op, Side side, double Sample::*part) {
  std::vector<double> v;
  for (const Sample& s : op.rounds[side]) v.push_back(s.*part);
  std::sort(v.begin(), v.end());
  return v[v.size() / 2] / (op.count * op.per_unit) * 1e6;
}

}  // namespace

int main(int argc, char** argv) {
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
    return "INSERT INTO `bench`  VALUES ('" + id_text(id) +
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

  // The statements of the changes, checked once on a row of a round that is never run.
  round = rounds;
  for (int k = 2; k <= 4; ++k) {
    operations[k].run(kTabrelay, 0);
    const std::string expected = (k == 2 ? insert : k == 3 ? update : remove)(new_id(kTabrelay, 0));
    if (last_command() != expected) die("unexpected statement: " + last_command());
  }

  // Each round runs every operation on all three sides in turn, a few operations at a time,
  // in a rotating order, so that the three meet the same load on the machine. WRITE, REWRITE and DELETE follow
  // one another on the same rows, so the table keeps its size.
  constexpr int kChunk = 10;
  for (round = 0; round < rounds; ++round) {
    for (auto& key : keys) key = any_id();
    for (Operation& op : operations) {
      Sample total[kSides];
      for (int start = 0; start < op.count; start += kChunk) {
        for (int turn = 0; turn < kSides; ++turn) {
          const int side = (turn + start / kChunk) % kSides;  // each side leads in turn
          bare.ping = side != kBareNoPing;
          const auto wall = Clock::now();
          const double cpu = cpu_now();
          for (int i = start; i < std::min(op.count, start + kChunk); ++i)
            op.run(static_cast<Side>(side), i);
          total[side].cpu += cpu_now() - cpu;
          total[side].wall += std::chrono::duration<double>(Clock::now() - wall).count();
        }
      }
      for (int side = 0; side < kSides; ++side) op.rounds[side].push_back(total[side]);
    }
  }
  f.expect(0x80, "00");
  bare.exec("DROP TABLE bench");
  bare.exec("SET GLOBAL innodb_flush_log_at_trx_commit = " + flush);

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
      "bare client's, as a share of the bare client's wall time.\n",
      rounds);
  return 0;
}

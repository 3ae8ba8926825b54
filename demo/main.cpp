// The sample application: a C++ program standing in for a COBOL program that keeps its
// customer file as a MariaDB table through FOLIOBOX objects. It writes customers, reads one
// by key, lists them in key order forwards and backwards, finds one by name, rewrites one,
// commits and rolls back, shows a duplicate key and a record locked by a second process, and
// closes the file, printing every step with its file status and the SQL statement that
// TABRELAY sent.
//
//   demo SETTINGS              the transcript; SETTINGS holds host, port, user, password and
//                              database lines (key=value, each key once), as scripts/testdb
//                              writes them
//   demo --check-settings SETTINGS
//                              only checks that the settings make a MySQL file name that
//                              FOLIOBOX and TABRELAY take whole (exit 0), else says why
//                              (exit 2)
//   demo --table-sql           prints the statements that (re)create the customer table
//   demo --hold-lock SETTINGS CODE
//                              the second process: locks customer CODE, says "locked" on
//                              stdout and keeps the lock until its stdin ends
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "customer_record.h"
#include "folio_file.h"

namespace {

using demo::Customer;
using demo::FolioFile;

constexpr const char* kTable = "demo_clientes";
constexpr uint8_t kOpenInputOutput = 0x02;

// The customer table: the columns map to the record fields in order (customer_record.h).
constexpr const char* kTableSql =
    "DROP TABLE IF EXISTS demo_clientes;\n"
    "CREATE TABLE demo_clientes (\n"
    "  codigo CHAR(6)      NOT NULL,\n"
    "  nome   CHAR(30)     NOT NULL,\n"
    "  saldo  DECIMAL(9,2) NOT NULL,\n"
    "  desde  DATE         NOT NULL,\n"
    "  PRIMARY KEY (codigo),\n"
    "  KEY idx_nome (nome)\n"
    ") CHARACTER SET latin1;\n";

struct Settings {
  std::map<std::string, std::string> values;
  std::string repeated;  // the first key given on more than one line, else empty
  std::string get(const std::string& key) const {
    auto it = values.find(key);
    return it == values.end() ? "" : it->second;
  }
};

bool read_settings(const char* path, Settings& out) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    if (!out.values.insert_or_assign(key, line.substr(eq + 1)).second && out.repeated.empty())
      out.repeated = key;
  }
  return true;
}

// The MySQL file name: six fields, each introduced by "@"; `password` as given.
std::string file_name(const Settings& s, const std::string& password) {
  return "@" + s.get("host") + "@" + s.get("port") + "@" + s.get("user") + "@" + password + "@" +
         s.get("database") + "@" + kTable;
}

// What TABRELAY keeps of each field when it takes the MySQL file name apart: the connection
// uses the first 30 characters of the host, the user and the database, the first 12 of the
// password, and the last five digits of the port.
struct FieldLimit {
  const char* key;
  size_t limit;
};
constexpr FieldLimit kFieldLimits[] = {
    {"host", 30}, {"port", 5}, {"user", 30}, {"password", 12}, {"database", 30}};

// Why the settings cannot be used, or "" when they can. The MySQL file name must reach
// TABRELAY whole: ABRE takes 60 characters and a longer name would be cut (a 61-character
// name loses the last letter of the table's name, a longer one more), and an "@" inside a
// field would start another field. Either way the name would name another table, and the
// customers would be written into it. A field longer than TABRELAY keeps would connect with
// a part of it: a 31-character database name, say, to the database named by its first 30.
// A key given on more than one line leaves unclear which line counts: scripts/demo, which
// reads the file too to make the table, could take another line than this program, and the
// table would be made in one database and the customers written into another.
std::string settings_problem(const Settings& s) {
  if (!s.repeated.empty())
    return "the key " + s.repeated + " is given on more than one line; give each key once";
  for (const FieldLimit& field : kFieldLimits)
    if (s.get(field.key).find('@') != std::string::npos)
      return std::string("the ") + field.key +
             " holds an \"@\", which would start another field of the MySQL file name";
  for (const FieldLimit& field : kFieldLimits) {
    const size_t length = s.get(field.key).size();
    if (length > field.limit)
      return std::string("the ") + field.key + " has " + std::to_string(length) +
             " characters; the MySQL file name's " + field.key + " field keeps at most " +
             std::to_string(field.limit) + ", and a longer one would connect elsewhere";
  }
  size_t length = file_name(s, s.get("password")).size();
  if (length > FolioFile::kFileNameSize) {
    size_t fields = FolioFile::kFileNameSize - 6 - std::string(kTable).size();
    return "the MySQL file name " + file_name(s, "****") + " has " + std::to_string(length) +
           " characters; FOLIOBOX's file name takes at most " +
           std::to_string(FolioFile::kFileNameSize) + " (host, port, user, password and database " +
           "together at most " + std::to_string(fields) + ")";
  }
  return "";
}

// Reads and checks the settings; says why on stderr when they cannot be used.
bool usable_settings(const char* path, Settings& out) {
  if (!read_settings(path, out)) {
    std::fprintf(stderr, "demo: cannot read the settings file %s\n", path);
    return false;
  }
  std::string problem = settings_problem(out);
  if (problem.empty()) return true;
  std::fprintf(stderr, "demo: settings refused, nothing opened or written: %s\n", problem.c_str());
  return false;
}

// Opens the customer file I-O; the record length goes into the FCD first (GetFCD, SetFCD),
// as the table's first OPEN compares it with the table's row size.
std::string open_customers(FolioFile& file, const Settings& s) {
  file.set_record_length(demo::kRecordSize);
  return file.open(file_name(s, s.get("password")), '4', "000", kOpenInputOutput,
                   file_name(s, "****"));
}

void heading(const char* text) { std::printf("\n%s\n", text); }

void show(const unsigned char* record) {
  std::printf("      record: %s\n", demo::describe(demo::from_record(record)).c_str());
}

// Reads with `method` until the status is no longer "00", showing each record.
void list(FolioFile& file, const char* method, unsigned char* record) {
  for (int i = 0; i < 50 && file.run(method, record) == "00"; ++i) show(record);
}

// The second process: holds the lock of one customer until told to stop.
int hold_lock(const Settings& s, const std::string& code) {
  FolioFile file(true);
  if (open_customers(file, s) != "00") return 1;
  unsigned char record[demo::kRecordSize];
  demo::to_record(Customer{code, "", 0, 0}, record);
  std::string status = file.run_keyed("ReadRandomLock", record, 0);
  std::printf("locked %s\n", status.c_str());
  std::fflush(stdout);
  char buffer[16];
  while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
  }
  file.run("CloseFile", record);
  return 0;
}

// Starts this program again as the second process; returns its pid, with `release` the
// pipe to close to end it.
pid_t start_lock_holder(const char* self, const char* settings, const char* code, int& release) {
  int to_child[2], from_child[2];
  if (pipe(to_child) != 0 || pipe(from_child) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(to_child[0], 0);
    dup2(from_child[1], 1);
    close(to_child[1]);
    close(from_child[0]);
    execl(self, self, "--hold-lock", settings, code, static_cast<char*>(nullptr));
    // A host that cannot run this program's machine code runs it through the emulator.
    if (errno == ENOEXEC)
      execlp("qemu-i386", "qemu-i386", "-L", "/", self, "--hold-lock", settings, code,
             static_cast<char*>(nullptr));
    _exit(127);
  }
  close(to_child[0]);
  close(from_child[1]);
  release = to_child[1];
  char line[64] = {};
  ssize_t n = read(from_child[0], line, sizeof line - 1);
  close(from_child[0]);
  std::string answer = n > 0 ? std::string(line, static_cast<size_t>(n)) : "";
  while (!answer.empty() && answer.back() == '\n') answer.pop_back();
  std::printf("  second process (pid %d): ReadRandomLock of customer %s -> %s\n",
              static_cast<int>(pid), code, answer.c_str());
  return pid;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Settings settings;
  if (argc == 2 && std::string(argv[1]) == "--table-sql") {
    std::fputs(kTableSql, stdout);
    return 0;
  }
  if (argc == 3 && std::string(argv[1]) == "--check-settings")
    return usable_settings(argv[2], settings) ? 0 : 2;
  if (argc == 4 && std::string(argv[1]) == "--hold-lock") {
    if (!usable_settings(argv[2], settings)) return 2;
    return hold_lock(settings, argv[3]);
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SETTINGS (lines host=, port=, user=, password=, database=)\n",
                 argv[0]);
    return 2;
  }
  if (!usable_settings(argv[1], settings)) return 2;

  std::printf("FOLIOBOX sample application: a customer file kept as the MariaDB table %s\n",
              kTable);
  std::printf("Record (46 bytes): code X(6) prime key | name X(30) alternate key |\n"
              "                   balance S9(7)V99 packed | customer since 9(8) packed YYYYMMDD\n");
  std::printf("Every step is a method of a FOLIOBOX object; the status is the file status it\n"
              "returned, SQL the statement TABRELAY sent last (RetCmd), message its RetErro.\n");

  FolioFile file;
  if (!file.created()) {
    std::fprintf(stderr, "demo: the class FOLIOBOX cannot be loaded (libfoliobox.so)\n");
    return 1;
  }
  unsigned char record[demo::kRecordSize];

  heading("1. Open the file for input and output (GetFCD/SetFCD supply the record length 46)");
  if (open_customers(file, settings) != "00") {
    std::printf("The file did not open; see the status and message above.\n");
    return 1;
  }

  heading("2. Write four customers");
  const Customer customers[] = {
      {"000103", "CARLA MENDES", 1234567, 20150312},
      {"000101", "ANA PEREIRA", 250000, 20120105},
      {"000104", "DANIEL ALVES", 0, 20210720},
      {"000102", "BRUNO SOUZA", -4510, 20191130},
  };
  for (const Customer& c : customers) {
    demo::to_record(c, record);
    file.run("WriteRecord", record, c.code);
  }

  heading("3. Read one customer by its code (prime key, key 0), and one that does not exist");
  demo::to_record(Customer{"000102", "", 0, 0}, record);
  if (file.run_keyed("ReadRandom", record, 0, "code 000102") == "00") show(record);
  demo::to_record(Customer{"000999", "", 0, 0}, record);
  file.run_keyed("ReadRandom", record, 0, "code 000999");

  heading("4. List by name (alternate key 1): StartNLKey from the lowest name, then ReadSeq");
  demo::to_record(Customer{"", "", 0, 0}, record);
  if (file.run_keyed("StartNLKey", record, 1, "name >= spaces") == "00")
    list(file, "ReadSeq", record);

  heading("5. List by code backwards: StartNGKey from code 999999, then ReadPrevious");
  demo::to_record(Customer{"999999", "", 0, 0}, record);
  if (file.run_keyed("StartNGKey", record, 0, "code <= 999999") == "00")
    list(file, "ReadPrevious", record);

  heading("6. Find a customer by name: StartEqualKey on alternate key 1, then one ReadSeq");
  demo::to_record(Customer{"", "BRUNO SOUZA", 0, 0}, record);
  if (file.run_keyed("StartEqualKey", record, 1, "name = BRUNO SOUZA") == "00" &&
      file.run("ReadSeq", record) == "00")
    show(record);

  heading("7. Rewrite customer 000103 with a new balance, and read it back");
  demo::to_record(Customer{"000103", "", 0, 0}, record);
  if (file.run_keyed("ReadRandom", record, 0, "code 000103") == "00") {
    Customer c = demo::from_record(record);
    c.balance_cents -= 34567;
    demo::to_record(c, record);
    file.run("RewriteRecord", record, "balance 12000.00");
    demo::to_record(Customer{"000103", "", 0, 0}, record);
    if (file.run_keyed("ReadRandom", record, 0, "code 000103") == "00") show(record);
  }

  heading("8. Commitall and Rollbackall: both go on to the run-time's own file handler;\n"
          "   no SQL transaction exists, so nothing is sent and the rewrite stays. The status\n"
          "   is that handler's answer; the message is TABRELAY's, which did not carry them out");
  file.run("Commitall", record);
  file.run_keyed("Rollbackall", record, 0, "(key not read)");
  demo::to_record(Customer{"", "CARLA MENDES", 0, 0}, record);
  if (file.run_keyed("ReadRandom", record, 1, "name CARLA MENDES") == "00") show(record);

  heading("9. Write customer 000101 a second time: duplicate key");
  demo::to_record(Customer{"000101", "ANA PEREIRA (AGAIN)", 0, 20240101}, record);
  file.run("WriteRecord", record, "000101");

  heading("10. A second process holds the lock of customer 000104");
  int release = -1;
  pid_t holder = start_lock_holder(argv[0], argv[1], "000104", release);
  demo::to_record(Customer{"000104", "", 0, 0}, record);
  file.run_keyed("ReadRandomLock", record, 0, "code 000104");
  demo::to_record(Customer{"000104", "", 0, 0}, record);
  if (file.run_keyed("ReadRandomNoLock", record, 0, "code 000104 (no lock asked)") == "00")
    show(record);
  if (holder > 0) {
    close(release);
    waitpid(holder, nullptr, 0);
    std::printf("  second process closed its file and ended\n");
  }

  heading("11. Close the file");
  file.run("CloseFile", record);
  std::printf("\nDone.\n");
  return 0;
}

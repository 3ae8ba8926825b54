// One file of the sample application, handled through a FOLIOBOX object only: each method
// is invoked by name through the object run-time, and each step is printed with the file
// status it returned and the SQL statement that RetCmd gives back.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bytes.h"
#include "rts_oo.h"
#include "text.h"

namespace demo {

// "00", "23", or "9/068" for an extended status.
inline std::string status_text(const char s[2]) {
  char out[8];
  if (s[0] == '9' && (s[1] < '0' || s[1] > '9'))
    std::snprintf(out, sizeof out, "9/%03u", static_cast<unsigned char>(s[1]));
  else
    std::snprintf(out, sizeof out, "%c%c", s[0], s[1]);
  return out;
}

// What a status means, for the transcript.
inline const char* status_meaning(const std::string& status) {
  static const std::pair<const char*, const char*> meanings[] = {
      {"00", "done"},
      {"10", "no further record"},
      {"22", "duplicate key"},
      {"23", "record not found"},
      {"30", "file name too long"},
      {"39", "record length differs from the table's"},
      {"47", "file not open"},
      {"9/068", "record locked by another user"},
  };
  for (const auto& [code, meaning] : meanings)
    if (status == code) return meaning;
  return "";
}

// The system's texts are cp1252 bytes; a terminal shows UTF-8. Bytes from x"A0" up are the
// Latin-1 letters and signs, which is all the system's own messages use.
inline std::string for_terminal(const std::string& cp1252) {
  std::string out;
  for (unsigned char c : cp1252) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c >= 0xA0) {
      out.push_back(static_cast<char>(0xC0 | c >> 6));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back('?');
    }
  }
  return out;
}

class FolioFile {
 public:
  // ABRE's file name parameter: 60 characters. A longer name would be cut, and a cut MySQL
  // file name names another table.
  static constexpr size_t kFileNameSize = 60;

  // `quiet` prints nothing (the second process of the lock demonstration).
  explicit FolioFile(bool quiet = false) : quiet_(quiet), object_(rts::oo::create("FOLIOBOX")) {}
  ~FolioFile() {
    if (object_) rts::oo::send(class_handle(), "finalize", &object_);
  }
  bool created() const { return object_ != 0; }

  // GetFCD, set the maximum record length (FCD bytes 38-39), SetFCD.
  void set_record_length(uint16_t length) {
    unsigned char fcd[100];
    rts::oo::send(object_, "GetFCD", fcd);
    bytes::put_be16(fcd + 38, length);
    rts::oo::send(object_, "SetFCD", fcd);
  }

  // ABRE with access mode `access` ('4' dynamic), lock mode digits and the OPEN byte.
  std::string open(const std::string& name, char access, const char* lock_digits,
                   uint8_t open_byte, const std::string& shown_name) {
    char parameters[12];
    std::memset(parameters, '0', sizeof parameters);
    parameters[1] = access;
    std::memcpy(parameters + 2, lock_digits, 3);
    parameters[11] = static_cast<char>(open_byte);
    char file_name[kFileNameSize];
    text::put_padded(file_name, sizeof file_name, name);
    char status[2];
    rts::oo::send(object_, "ABRE", parameters, file_name, status);
    return report("ABRE \"" + shown_name + "\"", status);
  }

  // A file-operation method without a key number.
  std::string run(const char* method, unsigned char* record, const std::string& what = "") {
    char status[2];
    rts::oo::send(object_, method, record, status);
    return report(std::string(method) + (what.empty() ? "" : " " + what), status);
  }

  // A file-operation method with a key number (0 the prime key, 1 the first alternate).
  std::string run_keyed(const char* method, unsigned char* record, uint16_t key,
                        const std::string& what = "") {
    unsigned char key_number[2];
    bytes::put_be16(key_number, key);
    char status[2];
    rts::oo::send(object_, method, record, key_number, status);
    return report(std::string(method) + " key " + std::to_string(key) +
                      (what.empty() ? "" : " " + what),
                  status);
  }

  // TABRELAY's last message, without trailing blanks.
  std::string message() {
    std::vector<char> text(1024);
    rts::oo::send(object_, "RetErro", text.data());
    return std::string(text::trimmed(text.data(), text.size()));
  }

  // TABRELAY's last SQL statement.
  std::string last_command() {
    std::vector<char> text(64000);
    rts::oo::send(object_, "RetCmd", text.data());
    return std::string(text.data(), text::length_to_nul(text.data(), text.size()));
  }

 private:
  static uint32_t class_handle() { return rts_oo_class("FOLIOBOX"); }

  std::string report(const std::string& step, const char status[2]) {
    std::string s = status_text(status);
    if (quiet_) return s;
    std::printf("  %-52s status %-5s %s\n", step.c_str(), s.c_str(), status_meaning(s));
    std::string sql = last_command();
    // The command text can keep the CR LF the log writer put after a failed statement.
    while (!sql.empty() && (sql.back() == '\n' || sql.back() == '\r')) sql.pop_back();
    // An operation that sends nothing (a READ NEXT taking its row from the result set the
    // START kept) leaves the last statement as it was.
    if (sql == last_sql_)
      std::printf("      SQL: (none sent)\n");
    else if (!sql.empty())
      std::printf("      SQL: %s\n", for_terminal(sql).c_str());
    last_sql_ = sql;
    std::string msg = message();
    if (!msg.empty()) std::printf("      message: %s\n", for_terminal(msg).c_str());
    return s;
  }

  bool quiet_;
  uint32_t object_;
  std::string last_sql_;
};

}  // namespace demo

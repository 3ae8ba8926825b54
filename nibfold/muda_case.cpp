#include <cstring>

#include "bytes.h"
#include "nibfold.h"
#include "rts.h"
#include "text.h"
#include "win32_find.h"
#include "win32_paths.h"

namespace {

constexpr size_t kFolderWidth = 255;  // the folder path and its NUL
constexpr size_t kNameWidth = 260;
constexpr size_t kLineWidth = 500;

// Screen positions: line 0 is the line after the output so far; column 0 continues
// directly after the previous item.
void show_on_next_line(const char* text, size_t length) { rts_display_at(0, 1, text, length); }
void show_after(const char* text, size_t length) { rts_display_at(0, 0, text, length); }

// The report line: pieces appended left to right, cut at its width.
struct ReportLine {
  char text[kLineWidth];
  size_t used;

  void clear() {
    std::memset(text, ' ', kLineWidth);
    used = 0;
  }
  void append(const char* piece, size_t length) {
    size_t n = length < kLineWidth - used ? length : kLineWidth - used;
    std::memcpy(text + used, piece, n);
    used += n;
  }
  void append_to_nul(const char* field, size_t width) {
    append(field, text::length_to_nul(field, width));
  }
};

// The program's storage, shared by every level of the walk.
struct ProgramStorage {
  char mask[kNameWidth];
  char old_name[kNameWidth];
  char new_name[kNameWidth];
  unsigned char length[4];  // big-endian, for MNULFIM
  uint16_t renamed;         // MoveFileA's result
  char outcome[5];
  ReportLine line;
  uint8_t trace_number;  // nothing sets it
} w;

// Storage of one level of the walk.
struct Level {
  char folder[kFolderWidth];
  char measured[kFolderWidth];
  WIN32_FIND_DATAA found;
  int32_t result;
  uint32_t search;
};

void terminate_name(char* name) {
  bytes::put_be32(w.length, kNameWidth);
  rts::call("MNULFIM", w.length, name);
}

void show_trace(const Level& level) {
  char line[11 + kFolderWidth + 1];
  const char digits[3] = {static_cast<char>('0' + w.trace_number / 100),
                          static_cast<char>('0' + w.trace_number / 10 % 10),
                          static_cast<char>('0' + w.trace_number % 10)};
  std::memcpy(line, "W-TMH = ", 8);
  std::memcpy(line + 8, digits, 3);
  line[11] = ' ';
  rts_display(line, 12);
  std::memcpy(line, "W-DIRORI = ", 11);
  std::memcpy(line + 11, level.folder, kFolderWidth);
  line[11 + kFolderWidth] = ' ';
  rts_display(line, sizeof line);
}

// Renames the found file to its lower-case name and reports it; waits for the operator
// when the rename failed.
void rename_file(Level& level) {
  const char* found_name = level.found.cFileName;
  std::memcpy(w.old_name, found_name, kNameWidth);
  terminate_name(w.old_name);
  rts_lower_case(w.new_name, found_name, kNameWidth);
  w.renamed = static_cast<uint16_t>(MoveFileA(found_name, w.new_name));
  std::memcpy(w.outcome, w.renamed == 1 ? "-OK  " : "-ERRO", 5);
  terminate_name(w.new_name);

  w.line.clear();
  w.line.append_to_nul(level.folder, kFolderWidth);
  w.line.append("\\", 1);
  w.line.append_to_nul(w.old_name, kNameWidth);
  w.line.append(" - ", 3);
  w.line.append_to_nul(w.new_name, kNameWidth);
  w.line.append(". _", 3);
  w.line.append(w.outcome, 5);
  w.line.append("", 1);
  show_on_next_line(w.line.text, w.line.used);

  if (w.renamed != 1) {
    rts_display(" Aguardando seu OK.", 19);
    char answer[1];
    rts_accept(answer, sizeof answer);
  }
}

bool has_space(const char* text, size_t width) {
  return std::memchr(text, ' ', text::length_to_nul(text, width)) != nullptr;
}

// Walks the found subfolder and comes back to this level's folder. A subfolder that the
// walk could not come back from (see MUDA_CASE) is not entered.
int32_t enter_folder(Level& level, int32_t return_code) {
  const char* name = level.found.cFileName;
  if (level.folder[0] == '\0' || has_space(level.folder, kFolderWidth) ||
      has_space(name, kNameWidth))
    return return_code;
  return_code = CBL_CHANGE_DIR(name);
  if (return_code == 0) return_code = rts::call("MUDA-CASE");
  return CBL_CHANGE_DIR(level.folder);
}

}  // namespace

int32_t MUDA_CASE(void) {
  Level level;
  std::memset(level.folder, 0, kFolderWidth);
  std::memset(level.measured, 0, kFolderWidth);
  int32_t return_code = static_cast<int32_t>(GetCurrentDirectoryA(kFolderWidth, level.folder));
  if (return_code == 0) {
    rts_display("Lendo pasta atual ", 18);
    rts_stop_run(return_code);
  }
  show_trace(level);

  size_t path_length = text::length_to_nul(level.folder, kFolderWidth);
  std::memcpy(level.measured, level.folder, path_length);
  std::memcpy(level.folder, level.measured, kFolderWidth);
  show_on_next_line("Partindo de __(", 15);
  show_after(level.measured, path_length);
  show_after(").", 2);

  level.result = 0;
  level.search = 0;
  level.found.dwFileAttributes = 0;
  std::memset(w.mask, ' ', kNameWidth);
  std::memcpy(w.mask, "*.*", 4);

  for (;;) {
    std::memset(level.found.cFileName, 0, kNameWidth);
    return_code = rts::call("AchaArq", &level.found, &level.result, &level.search, w.mask);
    if (level.result == 0 || level.result == -1) break;
    // A symbolic link to a folder is not entered: it may lead back up the tree (a walk
    // without end) or out of it.
    bool link = level.found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
    level.found.dwFileAttributes &= FILE_ATTRIBUTE_DIRECTORY;
    return_code = 0;
    if (level.found.cFileName[0] == '.') continue;
    if (level.found.dwFileAttributes == 0) rename_file(level);
    else if (!link) return_code = enter_folder(level, return_code);
  }
  return return_code;
}

#include "win32_shell.h"

#include <elf.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "bytes.h"

namespace {

struct Recorder {
  bool on = false;
  bool intercept = false;
  std::vector<WinExecCall> win_exec;
  std::vector<ShellExecuteCall> shell_execute;
  std::vector<WinHelpCall> win_help;
};
Recorder recorder;

constexpr UINT kStarted = 33;
constexpr uintptr_t kShellStarted = 42;

// Splits a command line by the rules Windows programs use for their arguments.
std::vector<std::string> split_command_line(const char* line) {
  std::vector<std::string> args;
  const char* p = line;
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '\0') break;
    std::string arg;
    bool quoted = false;
    while (*p != '\0' && (quoted || (*p != ' ' && *p != '\t'))) {
      if (*p == '\\') {
        size_t slashes = 0;
        while (*p == '\\') ++slashes, ++p;
        if (*p == '"') {
          arg.append(slashes / 2, '\\');
          if (slashes % 2 == 1) arg += *p++;
        } else {
          arg.append(slashes, '\\');
        }
      } else if (*p == '"') {
        if (quoted && p[1] == '"') {
          arg += '"';
          p += 2;
        } else {
          quoted = !quoted;
          ++p;
        }
      } else {
        arg += *p++;
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

UINT error_of_spawn(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOEXEC: return ERROR_BAD_FORMAT;
    default: return 0;
  }
}

// Marks every descriptor from 3 up close-on-exec, so that a started program gets its
// starter's standard input, output and error and nothing else, as Windows gives a started
// program none of its starter's handles: a connection to the database server that it
// inherited would keep the starter's server session, and its record locks, alive for as long
// as the started program runs. The descriptors stay open until the exec, so that a failed
// exec can still be reported through them.
//
// Runs in the child between fork and exec: it makes system calls only (no allocation, no
// lock), as is safe there. The kernel marks the whole range at once where it can
// (close_range); else each descriptor that /proc lists is marked, read into a buffer on the
// stack; else each number up to the limit of open descriptors.
void keep_only_standard_descriptors_on_exec() {
  constexpr int kFirst = 3;
#if defined(SYS_close_range) && defined(CLOSE_RANGE_CLOEXEC)
  if (syscall(SYS_close_range, kFirst, ~0u, CLOSE_RANGE_CLOEXEC) == 0) return;
#endif
  auto mark = [](long fd) { fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC); };
  const int listing = open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing >= 0) {
    struct Entry {  // as getdents64 writes one
      uint64_t inode;
      int64_t offset;
      unsigned short length;
      unsigned char type;
      char name[1];
    };
    alignas(8) char buffer[4096];
    long got;
    while ((got = syscall(SYS_getdents64, listing, buffer, sizeof buffer)) > 0) {
      for (long at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const Entry*>(buffer + at);
        long fd = 0;
        const char* digit = entry->name;
        for (; *digit >= '0' && *digit <= '9'; ++digit) fd = fd * 10 + (*digit - '0');
        if (digit != entry->name && *digit == '\0' && fd >= kFirst && fd != listing) mark(fd);
        at += entry->length;
      }
    }
    close(listing);
    if (got == 0) return;
  }
  rlimit limit{};
  const rlim_t end = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                         ? limit.rlim_cur
                         : 1u << 20;
  for (rlim_t fd = kFirst; fd < end; ++fd) mark(static_cast<long>(fd));
}

// Starts the program file `program` with the arguments `args` (args[0] included) in a session
// of its own and does not wait for it: an intermediate child starts it and exits at once, so
// that no zombie is left behind. `directory`, when given, becomes the program's current
// folder. The program inherits descriptors 0, 1 and 2 only. Returns 0 when the program
// started, else the errno of the failure.
//
// The program's process reports a failed chdir or exec by writing its errno into a pipe whose
// write end closes on a successful exec; the caller therefore reads either the error or the
// end of the pipe. This holds whatever the C library's spawn does underneath, also under a
// user-mode emulator.
int spawn_detached(const std::string& program, const std::vector<std::string>& args,
                   const char* directory) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return errno;
  auto send = [&](int error) {
    ssize_t ignored = write(report[1], &error, sizeof error);
    (void)ignored;
  };
  pid_t middle = fork();
  if (middle < 0) {
    int e = errno;
    close(report[0]);
    close(report[1]);
    return e;
  }
  if (middle == 0) {
    close(report[0]);
    pid_t child = fork();
    if (child == 0) {
      setsid();
      if (directory != nullptr && chdir(directory) != 0) {
        send(errno);
        _exit(127);
      }
      keep_only_standard_descriptors_on_exec();
      execv(program.c_str(), argv.data());
      send(errno);
      _exit(127);
    }
    if (child < 0) send(errno);
    _exit(0);
  }
  close(report[1]);
  int error = 0;
  ssize_t got;
  while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  if (got == 0) error = 0;  // the pipe closed on exec: started
  else if (got != static_cast<ssize_t>(sizeof error)) error = EIO;
  close(report[0]);
  int status;
  while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  return error;
}

bool is_executable_file(const std::string& file) {
  struct stat st{};
  return stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0;
}

// The extension of the file's last name component ("pdf" for "a/b.c/x.pdf"), empty when it
// has none; a leading dot does not start an extension.
std::string extension_of(const std::string& file) {
  size_t slash = file.rfind('/');
  std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

// Reads `size` bytes at `offset` of the open file `fd` whose length is `file_size`; false
// when the range does not lie wholly within the file or cannot be read.
bool read_at(int fd, uint64_t file_size, uint64_t offset, void* out, uint64_t size) {
  if (offset > file_size || size > file_size - offset) return false;
  auto* p = static_cast<unsigned char*>(out);
  while (size > 0) {
    ssize_t got = pread(fd, p, static_cast<size_t>(size), static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    offset += static_cast<uint64_t>(got);
    size -= static_cast<uint64_t>(got);
  }
  return true;
}

// An unsigned integer of `size` bytes at `p`, big-endian when `big` else little-endian.
uint64_t elf_number(const unsigned char* p, size_t size, bool big) {
  return big ? bytes::get_be(p, size) : bytes::get_le(p, size);
}

// The program header table of an ELF file: its class and byte order, and the table read
// whole from the file.
struct ElfProgramHeaders {
  bool wide = false;  // ELFCLASS64, else ELFCLASS32
  bool big = false;   // ELFDATA2MSB, else ELFDATA2LSB
  uint64_t entry_size = 0, count = 0;
  std::vector<unsigned char> table;
  uint64_t field(uint64_t entry, size_t at, size_t size) const {
    return elf_number(&table[entry * entry_size + at], size, big);
  }
};

// Reads the program header table of the ELF file `fd` (its header in `header`, `got` bytes of
// it). The class (EI_CLASS, 32 or 64 bits) and byte order (EI_DATA) come from the header; any
// other value of either, a program header size that is not the class's, or a table that does
// not lie wholly within the file gives false.
bool read_program_headers(int fd, uint64_t file_size, const unsigned char* header, size_t got,
                          ElfProgramHeaders& out) {
  const unsigned char elf_class = header[EI_CLASS], data = header[EI_DATA];
  if ((elf_class != ELFCLASS32 && elf_class != ELFCLASS64) ||
      (data != ELFDATA2LSB && data != ELFDATA2MSB))
    return false;
  out.wide = elf_class == ELFCLASS64;
  out.big = data == ELFDATA2MSB;
  const bool wide = out.wide;
  // e_phoff, e_phentsize and e_phnum in the ELF header; the size of one program header.
  const size_t header_size = wide ? 64 : 52, table_offset_at = wide ? 32 : 28;
  const size_t entry_size_at = wide ? 54 : 42, count_at = wide ? 56 : 44;
  out.entry_size = wide ? 56 : 32;
  if (got < header_size) return false;
  const uint64_t table = elf_number(header + table_offset_at, wide ? 8 : 4, out.big);
  if (elf_number(header + entry_size_at, 2, out.big) != out.entry_size) return false;
  out.count = elf_number(header + count_at, 2, out.big);
  out.table.resize(static_cast<size_t>(out.count * out.entry_size));
  return read_at(fd, file_size, table, out.table.data(), out.table.size());
}

// Whether the dynamic section that the PT_DYNAMIC program header `entry` describes holds
// DT_FLAGS_1 with DF_1_PIE, the mark the link editor leaves on a position-independent
// executable (a static one has no program interpreter to tell it by). The section is read
// from the file at p_offset, p_filesz bytes (it need not be loaded); a section that does not
// lie wholly within the file gives false. Entries are read up to DT_NULL or the section's end.
bool dynamic_section_marks_pie(int fd, uint64_t file_size, const ElfProgramHeaders& headers,
                               uint64_t entry) {
  const bool wide = headers.wide;
  const size_t word = wide ? 8 : 4;  // d_tag and d_val, each of the class's word
  const uint64_t offset = headers.field(entry, wide ? 8 : 4, word);
  const uint64_t size = headers.field(entry, wide ? 32 : 16, word);
  if (offset > file_size || size > file_size - offset) return false;
  // Read in pieces of whole entries, so that a damaged size never makes a large buffer.
  unsigned char chunk[64 * 16];  // 64 entries of the 64-bit class, 128 of the 32-bit one
  const uint64_t per_chunk = sizeof chunk / (2 * word);
  for (uint64_t at = 0; size - at >= 2 * word;) {
    const uint64_t entries = std::min(per_chunk, (size - at) / (2 * word));
    if (!read_at(fd, file_size, offset + at, chunk, entries * 2 * word)) return false;
    for (uint64_t i = 0; i < entries; ++i) {
      const unsigned char* dyn = chunk + i * 2 * word;
      const uint64_t tag = elf_number(dyn, word, headers.big);
      if (tag == DT_NULL) return false;
      if (tag == DT_FLAGS_1) return (elf_number(dyn + word, word, headers.big) & DF_1_PIE) != 0;
    }
    at += entries * 2 * word;
  }
  return false;
}

// Whether the ELF shared object `fd` (its header in `header`) is a position-independent
// executable rather than a shared library: it names a program interpreter (a PT_INTERP
// program header), or its dynamic section (PT_DYNAMIC) marks it DF_1_PIE, as a static one
// linked position-independent is marked. A header or table that cannot be read whole gives
// false.
bool elf_is_position_independent_executable(int fd, uint64_t file_size,
                                            const unsigned char* header, size_t got) {
  ElfProgramHeaders headers;
  if (!read_program_headers(fd, file_size, header, got, headers)) return false;
  for (uint64_t i = 0; i < headers.count; ++i) {
    const uint64_t type = headers.field(i, 0, 4);  // p_type opens each header in both classes
    if (type == PT_INTERP) return true;
    if (type == PT_DYNAMIC && dynamic_section_marks_pie(fd, file_size, headers, i)) return true;
  }
  return false;
}

// A program, as Windows tells one by the file's type rather than by a permission bit: a
// regular file that the caller may execute and that is either an ELF executable (ELF header
// of type "executable", or of type "shared object" with a program interpreter or marked
// DF_1_PIE in its dynamic section: a position-independent executable, static or not) or a
// "#!" script whose name has no extension or the extension "sh". Any other file (a shared
// library, a document with the execute bit, a text file beginning with "#!" named like a
// document) is not a program.
bool is_program(const std::string& file) {
  if (!is_executable_file(file)) return false;
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st{};
  unsigned char head[64] = {};
  ssize_t got = fstat(fd, &st) == 0 ? read(fd, head, sizeof head) : -1;
  bool program = false;
  if (got >= 18 && std::memcmp(head, "\x7F" "ELF", 4) == 0) {
    // e_type at offset 16, in the byte order that EI_DATA names.
    const uint64_t type = elf_number(head + 16, 2, head[EI_DATA] == ELFDATA2MSB);
    program = type == ET_EXEC ||
              (type == ET_DYN &&
               elf_is_position_independent_executable(fd, static_cast<uint64_t>(st.st_size),
                                                      head, static_cast<size_t>(got)));
  } else if (got >= 2 && head[0] == '#' && head[1] == '!') {
    std::string extension = extension_of(file);
    program = extension.empty() || extension == "sh";
  }
  close(fd);
  return program;
}

// The folders of PATH in order; an empty entry stands for the current folder.
std::vector<std::string> path_folders() {
  std::vector<std::string> folders;
  const char* path = std::getenv("PATH");
  if (path == nullptr) return folders;
  std::string all = path;
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    std::string folder = all.substr(start, end - start);
    folders.push_back(folder.empty() ? std::string(".") : folder);
    start = end + 1;
  }
  return folders;
}

// The program's full name when `name` holds no "/" and a folder of PATH has it as a file
// that `accepts`, else empty.
std::string find_in_path(const std::string& name, bool (*accepts)(const std::string&)) {
  if (name.empty() || name.find('/') != std::string::npos) return {};
  for (const std::string& folder : path_folders()) {
    std::string candidate = folder + "/" + name;
    if (accepts(candidate)) return candidate;
  }
  return {};
}

// The folder of the running program's file, empty when it cannot be read. Read once when the
// library loads, before the program can change its current folder (under a user-mode
// emulator the link is resolved against the current folder).
std::string read_application_folder() {
  std::string link(4096, '\0');
  ssize_t n = readlink("/proc/self/exe", link.data(), link.size() - 1);
  if (n <= 0) return {};
  link.resize(static_cast<size_t>(n));
  size_t slash = link.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : link.substr(0, slash);
}
const std::string application_folder = read_application_folder();

// The file WinExec starts for the command's first word: a name with "/" as it stands; a bare
// name from the application's folder, then the current folder, then the folders of PATH
// (the first regular file there that may be executed). Sets `error` to ENOENT when no folder
// holds the name, to EACCES when one holds it but as a file that may not be executed.
std::string program_for_win_exec(const std::string& name, int& error) {
  error = 0;
  if (name.find('/') != std::string::npos) return name;
  std::vector<std::string> folders;
  if (!application_folder.empty()) folders.push_back(application_folder);
  folders.push_back(".");
  for (std::string& folder : path_folders()) folders.push_back(std::move(folder));
  bool found_unusable = false;
  for (const std::string& folder : folders) {
    std::string candidate = folder + "/" + name;
    if (is_executable_file(candidate)) return candidate;
    struct stat st{};
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) found_unusable = true;
  }
  error = found_unusable ? EACCES : ENOENT;
  return {};
}

bool file_exists(const char* file) {
  struct stat st{};
  return stat(file, &st) == 0;
}

// Hands an existing file to the desktop's opener; 0 when it started, else an errno value
// (ENOENT when there is no opener).
int open_with_desktop(const char* file) {
  std::string opener = find_in_path("xdg-open", is_executable_file);
  if (opener.empty()) return ENOENT;
  return spawn_detached(opener, {opener, file}, nullptr);
}

HINSTANCE shell_result(uintptr_t code) { return reinterpret_cast<HINSTANCE>(code); }

}  // namespace

UINT WinExec(LPCSTR command_line, UINT show) {
  if (recorder.on) {
    recorder.win_exec.push_back({command_line ? command_line : "", show});
    if (recorder.intercept) return kStarted;
  }
  if (command_line == nullptr) return ERROR_FILE_NOT_FOUND;
  std::vector<std::string> args = split_command_line(command_line);
  if (args.empty() || args[0].empty()) return ERROR_FILE_NOT_FOUND;
  int error;
  std::string program = program_for_win_exec(args[0], error);
  if (error == 0) error = spawn_detached(program, args, nullptr);
  return error == 0 ? kStarted : error_of_spawn(error);
}

HINSTANCE ShellExecuteA(HWND window, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                        LPCSTR directory, int show) {
  if (recorder.on) {
    recorder.shell_execute.push_back({window, verb ? verb : "(null)", file ? file : "",
                                      parameters == nullptr, directory == nullptr, show});
    if (recorder.intercept) return shell_result(kShellStarted);
  }
  if (verb != nullptr && strcasecmp(verb, "open") != 0) return shell_result(SE_ERR_NOASSOC);
  if (file == nullptr || *file == '\0') return shell_result(ERROR_FILE_NOT_FOUND);
  // A program (see is_program): a path to one, or a bare name in the current folder or in
  // PATH. Every other existing file is a document.
  std::string program;
  if (std::strchr(file, '/') != nullptr) {
    if (is_program(file)) program = file;
  } else {
    program = is_program(file) ? std::string("./") + file : find_in_path(file, is_program);
  }
  int error;
  if (!program.empty()) {
    std::vector<std::string> args{program};
    if (parameters != nullptr)
      for (std::string& a : split_command_line(parameters)) args.push_back(std::move(a));
    error = spawn_detached(program, args, directory);
    return shell_result(error == 0 ? kShellStarted : error_of_spawn(error));
  }
  if (!file_exists(file)) return shell_result(ERROR_FILE_NOT_FOUND);
  error = open_with_desktop(file);
  if (error == ENOENT) return shell_result(SE_ERR_NOASSOC);
  return shell_result(error == 0 ? kShellStarted : error_of_spawn(error));
}

BOOL WinHelpA(HWND window, LPCSTR help_file, UINT command, ULONG_PTR data) {
  if (recorder.on) {
    const char* keyword = command == HELP_KEY && data ? reinterpret_cast<const char*>(data) : "";
    recorder.win_help.push_back({window, help_file ? help_file : "", command, keyword, data});
    if (recorder.intercept) return TRUE_;
  }
  if (command == HELP_QUIT) return TRUE_;
  if (command != HELP_KEY || help_file == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE_;
  }
  if (!file_exists(help_file)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE_;
  }
  int error = open_with_desktop(help_file);
  if (error != 0) {
    SetLastError(error == ENOENT ? ERROR_FILE_NOT_FOUND : win32_error_from_errno(error));
    return FALSE_;
  }
  return TRUE_;
}

void win32_test_shell_record(bool intercept) {
  recorder.on = true;
  recorder.intercept = intercept;
}
void win32_test_shell_stop() { recorder = Recorder{}; }
std::vector<WinExecCall> win32_test_win_exec_calls() { return recorder.win_exec; }
std::vector<ShellExecuteCall> win32_test_shell_execute_calls() { return recorder.shell_execute; }
std::vector<WinHelpCall> win32_test_win_help_calls() { return recorder.win_help; }

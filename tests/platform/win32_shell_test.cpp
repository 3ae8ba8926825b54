// WinExec, ShellExecuteA and WinHelpA: programs start from their split command line with no
// shell in between, documents go to the desktop's opener, and the Windows error answers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "win32_shell.h"

namespace fs = std::filesystem;

namespace {

bool appears(const fs::path& p) {
  for (int i = 0; i < 100; ++i) {
    if (fs::exists(p)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

class Win32Shell : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(application_folder().empty());
    folder_ = fs::temp_directory_path() / ("win32_shell_" + std::to_string(getpid()));
    fs::create_directories(folder_);
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
    saved_folder_ = fs::current_path();
  }
  void TearDown() override {
    setenv("PATH", saved_path_.c_str(), 1);
    fs::current_path(saved_folder_);
    for (const fs::path& p : placed_) fs::remove(p);
    fs::remove_all(folder_);
  }
  // Writes a file with the given mode; files outside folder_ are removed at the end.
  void place(const fs::path& file, const std::string& text, fs::perms mode) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
    fs::permissions(file, mode);
    if (file.string().rfind(folder_.string(), 0) != 0) placed_.push_back(file);
  }
  // The folder of this test program's file, read before any test changes the current folder.
  static fs::path application_folder() {
    static const fs::path folder = [] {
      char link[4096];
      ssize_t n = readlink("/proc/self/exe", link, sizeof link - 1);
      return n > 0 ? fs::path(std::string(link, static_cast<size_t>(n))).parent_path() : fs::path();
    }();
    return folder;
  }
  // An ELF program of this host, runnable here whatever machine this test is built for.
  static fs::path host_touch() { return fs::exists("/usr/bin/touch") ? "/usr/bin/touch" : "/bin/touch"; }
  static std::string read(const fs::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Puts a fake desktop opener first in PATH: it writes its argument into "opened".
  void install_opener() {
    fs::path opener = folder_ / "bin" / "xdg-open";
    fs::create_directories(opener.parent_path());
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << (folder_ / "opened.tmp").string()
                          << "\" && mv \"" << (folder_ / "opened.tmp").string() << "\" \""
                          << (folder_ / "opened").string() << "\"\n";
    chmod(opener.c_str(), 0755);
    setenv("PATH", ((folder_ / "bin").string() + ":" + saved_path_).c_str(), 1);
  }
  void path_without_opener() { setenv("PATH", "/usr/bin:/bin", 1); }
  bool system_has_opener() const { return fs::exists("/usr/bin/xdg-open") || fs::exists("/bin/xdg-open"); }

  fs::path folder_;
  std::string saved_path_;
  fs::path saved_folder_;
  std::vector<fs::path> placed_;
};

constexpr fs::perms kExecutable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec;

TEST_F(Win32Shell, WinExecSplitsArgumentsWithoutAShell) {
  std::string command = "touch \"" + (folder_ / "a b").string() + "\" " + (folder_ / "c;touch").string() +
                        " " + (folder_ / "$HOME").string();
  EXPECT_EQ(WinExec(command.c_str(), SW_SHOW), 33u);
  EXPECT_TRUE(appears(folder_ / "$HOME"));
  EXPECT_TRUE(fs::exists(folder_ / "a b"));
  EXPECT_TRUE(fs::exists(folder_ / "c;touch"));
  EXPECT_FALSE(fs::exists(folder_ / "c"));
}

TEST_F(Win32Shell, WinExecErrors) {
  EXPECT_EQ(WinExec("", SW_SHOW), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(WinExec("   ", SW_SHOW), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(WinExec("no-such-program-here --x", SW_SHOW), ERROR_FILE_NOT_FOUND);
  fs::path plain = folder_ / "plain.txt";
  std::ofstream(plain) << "text";
  EXPECT_EQ(WinExec(plain.c_str(), SW_SHOW), ERROR_ACCESS_DENIED);
  fs::current_path(folder_);
  EXPECT_EQ(WinExec("plain.txt", SW_SHOW), ERROR_ACCESS_DENIED) << "found, but may not be executed";
  place(folder_ / "garbage", std::string(64, 'z'), kExecutable);
  EXPECT_EQ(WinExec("./garbage", SW_SHOW), ERROR_BAD_FORMAT);
}

// A bare program name is looked for as WinExec does: the application's folder, then the
// current folder, then PATH. Each copy of the program writes where it lies into its argument.
struct SearchCase {
  const char* name;
  bool in_application_folder, in_current_folder, in_path;
  const char* expected;  // which copy ran
};

TEST_F(Win32Shell, WinExecFindsABareNameWhereWindowsLooks) {
  const SearchCase cases[] = {
      {"cwd-only", false, true, false, "current"},
      {"path-only", false, false, true, "path"},
      {"cwd-and-path", false, true, true, "current"},
      {"app-cwd-path", true, true, true, "application"},
      {"app-and-path", true, false, true, "application"},
  };
  fs::path work = folder_ / "work", bin = folder_ / "bin";
  fs::create_directories(work);
  setenv("PATH", (bin.string() + ":" + saved_path_).c_str(), 1);
  fs::current_path(work);
  for (const SearchCase& c : cases) {
    std::string name = std::string("relat-") + c.name + "-" + std::to_string(getpid());
    auto script = [](const char* where) { return std::string("#!/bin/sh\necho ") + where + " > \"$1.tmp\" && mv \"$1.tmp\" \"$1\"\n"; };
    if (c.in_application_folder) place(application_folder() / name, script("application"), kExecutable);
    if (c.in_current_folder) place(work / name, script("current"), kExecutable);
    if (c.in_path) place(bin / name, script("path"), kExecutable);
    fs::path marker = folder_ / (std::string(c.name) + ".ran");
    std::string command = name + " " + marker.string();
    EXPECT_EQ(WinExec(command.c_str(), SW_SHOW), 33u) << c.name;
    ASSERT_TRUE(appears(marker)) << c.name;
    EXPECT_EQ(read(marker), std::string(c.expected) + "\n") << c.name;
  }
}

TEST_F(Win32Shell, ShellExecuteHandsDocumentsToTheOpener) {
  fs::path document = folder_ / "relat\xF3rio.pdf";
  std::ofstream(document) << "%PDF";
  install_opener();
  auto result = reinterpret_cast<uintptr_t>(ShellExecuteA(nullptr, "open", document.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  EXPECT_EQ(result, 42u);
  ASSERT_TRUE(appears(folder_ / "opened"));
  std::ifstream in(folder_ / "opened");
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, document.string());
}

TEST_F(Win32Shell, ShellExecuteAnswersLikeWindows) {
  fs::path document = folder_ / "notes.txt";
  std::ofstream(document) << "x";
  auto shell = [](const char* verb, const char* file) {
    return reinterpret_cast<uintptr_t>(ShellExecuteA(nullptr, verb, file, nullptr, nullptr, SW_SHOWNORMAL));
  };
  EXPECT_EQ(shell("open", (folder_ / "missing.txt").c_str()), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(shell("print", document.c_str()), SE_ERR_NOASSOC);
  if (!system_has_opener()) {
    path_without_opener();
    EXPECT_EQ(shell("open", document.c_str()), SE_ERR_NOASSOC);
    EXPECT_EQ(shell(nullptr, document.c_str()), SE_ERR_NOASSOC);
  }
}

// Programs are told from documents by what the file is: an ELF executable or a "#!" script
// named like a program starts (with the parameters); a document, also one with the execute
// bit or beginning with "#!", and a shared library go to the opener and are never run.
struct OpenCase {
  const char* name;
  std::string contents;  // the file's bytes, when copy_of is empty
  fs::path copy_of;      // else a copy of this file
  bool starts;
};

TEST_F(Win32Shell, ShellExecuteStartsProgramsAndOpensEverythingElse) {
  const std::string script = "#!/bin/sh\ntouch \"$1\"\n";
  // A shared library of this build: ELF type "shared object" without a program interpreter.
  const fs::path library = application_folder().parent_path() / "lib" / "libwin32.so";
  ASSERT_TRUE(fs::exists(library)) << library;
  const OpenCase cases[] = {
      {"relat\xF3rio.pdf", "%PDF-1.4\n", {}, false},
      {"notas.txt", script, {}, false},
      {"leia-me.TXT", script, {}, false},
      {"relat", script, {}, true},
      {"gera.sh", script, {}, true},
      {"toque", "", host_touch(), true},  // position-independent on current systems
      {"libwin32.so", "", library, false},
      {"biblioteca", "", library, false},
  };
  install_opener();
  for (const OpenCase& c : cases) {
    fs::path file = folder_ / c.name, marker = folder_ / "ran", opened = folder_ / "opened";
    fs::remove(marker);
    fs::remove(opened);
    if (!c.copy_of.empty()) {
      fs::copy_file(c.copy_of, file);
      fs::permissions(file, kExecutable);
    } else {
      place(file, c.contents, kExecutable);
    }
    std::string parameters = "\"" + marker.string() + "\"";
    auto result = reinterpret_cast<uintptr_t>(
        ShellExecuteA(nullptr, "open", file.c_str(), parameters.c_str(), nullptr, SW_SHOWNORMAL));
    EXPECT_EQ(result, 42u) << c.name;
    if (c.starts) {
      EXPECT_TRUE(appears(marker)) << c.name;
      EXPECT_FALSE(fs::exists(opened)) << c.name;
    } else {
      ASSERT_TRUE(appears(opened)) << c.name;
      EXPECT_EQ(read(opened), file.string()) << c.name;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      EXPECT_FALSE(fs::exists(marker)) << c.name << " was run";
    }
  }
}

// An ELF file of either class and byte order, with a program header table of a PT_LOAD and,
// when asked, a PT_INTERP after it; when DT_FLAGS_1 is given, a PT_DYNAMIC last, whose dynamic
// section (after the table) holds DT_DEBUG, DT_FLAGS_1 and DT_NULL. Its machine is "none", so
// that no system can run it: a file taken for a program is tried and answers
// ERROR_BAD_FORMAT, any other goes to the opener.
enum class ElfDamage {
  None, HeaderCut, TableCut, TableBeyondTheFile, UnknownClass, EntrySize,
  DynamicCut,                 // the file ends inside the dynamic section's DT_NULL
  DynamicBeyondTheFile,       // p_offset of PT_DYNAMIC past the file's end
  DynamicSizeBeyondTheFile,   // p_filesz of PT_DYNAMIC past the file's end
  FlagsAfterDtNull,           // DT_NULL before DT_FLAGS_1 ends the section
};
constexpr uint32_t kPie = 0x08000000;       // DF_1_PIE
constexpr uint32_t kNoDelete = 0x00000008;  // DF_1_NODELETE: as a 32-bit word in the other
                                            // byte order, DF_1_PIE

struct ElfCase {
  const char* name;
  int bits;          // 32 or 64 (EI_CLASS 1 or 2)
  bool big_endian;   // EI_DATA 2, else 1
  uint16_t type;     // e_type: 1 relocatable, 2 executable, 3 shared object
  bool interpreter;  // a PT_INTERP program header
  ElfDamage damage;
  bool program;
  std::optional<uint32_t> flags_1 = std::nullopt;  // DT_FLAGS_1's value: a dynamic section
};

std::string elf_file(const ElfCase& c) {
  const bool wide = c.bits == 64;
  const size_t header = wide ? 64 : 52, entry = wide ? 56 : 32, word = wide ? 8 : 4;
  const size_t entries = c.flags_1 ? 3 : 2, dynamic = header + entries * entry;
  std::string f(dynamic + (c.flags_1 ? 3 * 2 * word : 0), '\0');
  auto put = [&](size_t at, size_t size, uint64_t value) {
    for (size_t i = 0; i < size; ++i)
      f[at + (c.big_endian ? size - 1 - i : i)] = static_cast<char>(value >> (8 * i));
  };
  f.replace(0, 4, "\x7F" "ELF");
  f[4] = static_cast<char>(wide ? 2 : 1);
  f[5] = static_cast<char>(c.big_endian ? 2 : 1);
  f[6] = 1;
  put(16, 2, c.type);
  put(20, 4, 1);
  put(wide ? 32 : 28, wide ? 8 : 4, header);  // e_phoff: the table follows the header
  put(wide ? 52 : 40, 2, header);
  put(wide ? 54 : 42, 2, entry);
  put(wide ? 56 : 44, 2, entries);
  put(header, 4, 1);                              // PT_LOAD
  put(header + entry, 4, c.interpreter ? 3 : 4);  // PT_INTERP, else PT_NOTE
  const size_t dynamic_header = header + 2 * entry;
  if (c.flags_1) {
    put(dynamic_header, 4, 2);                                   // PT_DYNAMIC
    put(dynamic_header + (wide ? 8 : 4), word, dynamic);         // p_offset
    put(dynamic_header + (wide ? 32 : 16), word, 3 * 2 * word);  // p_filesz
    put(dynamic, word, 21);                                      // DT_DEBUG
    // DT_FLAGS_1 second, before DT_NULL; or third, after it
    const size_t flags = dynamic + 2 * word * (c.damage == ElfDamage::FlagsAfterDtNull ? 2 : 1);
    put(flags, word, 0x6ffffffb);
    put(flags + word, word, *c.flags_1);
  }
  switch (c.damage) {
    case ElfDamage::None: break;
    case ElfDamage::HeaderCut: f.resize(wide ? 40 : 30); break;
    case ElfDamage::TableCut: f.resize(header + entry + 2); break;
    case ElfDamage::TableBeyondTheFile:
      put(wide ? 32 : 28, wide ? 8 : 4, wide ? ~uint64_t{0} - 8 : 0xFFFFFFF0u);
      break;
    case ElfDamage::UnknownClass: f[4] = 3; break;
    case ElfDamage::EntrySize: put(wide ? 54 : 42, 2, entry - 4); break;
    case ElfDamage::DynamicCut: f.resize(dynamic + 2 * 2 * word + 3); break;
    case ElfDamage::DynamicBeyondTheFile:
      put(dynamic_header + (wide ? 8 : 4), word, wide ? ~uint64_t{0} - 8 : 0xFFFFFFF0u);
      break;
    case ElfDamage::DynamicSizeBeyondTheFile:
      put(dynamic_header + (wide ? 32 : 16), word, wide ? ~uint64_t{0} : 0xFFFFFFFFu);
      break;
    case ElfDamage::FlagsAfterDtNull: break;
  }
  return f;
}

// A shared object is a program when it names a program interpreter or when its dynamic
// section marks it DF_1_PIE (a static position-independent executable has no interpreter);
// other flags, or a dynamic section that cannot be read whole, leave it a library.
TEST_F(Win32Shell, ShellExecuteTellsAPositionIndependentExecutableFromASharedLibrary) {
  using D = ElfDamage;
  const ElfCase cases[] = {
      {"dyn32-lsb-interp", 32, false, 3, true, D::None, true},
      {"dyn32-msb-interp", 32, true, 3, true, D::None, true},
      {"dyn64-lsb-interp", 64, false, 3, true, D::None, true},
      {"dyn64-msb-interp", 64, true, 3, true, D::None, true},
      {"dyn32-lsb-library", 32, false, 3, false, D::None, false},
      {"dyn32-msb-library", 32, true, 3, false, D::None, false},
      {"dyn64-lsb-library", 64, false, 3, false, D::None, false},
      {"dyn64-msb-library", 64, true, 3, false, D::None, false},
      {"exec32-lsb", 32, false, 2, false, D::None, true},
      {"exec64-msb", 64, true, 2, false, D::None, true},
      {"rel64-lsb-interp", 64, false, 1, true, D::None, false},
      {"dyn64-header-cut", 64, false, 3, true, D::HeaderCut, false},
      {"dyn32-header-cut", 32, true, 3, true, D::HeaderCut, false},
      {"dyn64-table-cut", 64, true, 3, true, D::TableCut, false},
      {"dyn32-table-cut", 32, false, 3, true, D::TableCut, false},
      {"dyn64-table-beyond", 64, false, 3, true, D::TableBeyondTheFile, false},
      {"dyn32-table-beyond", 32, true, 3, true, D::TableBeyondTheFile, false},
      {"dyn-unknown-class", 64, false, 3, true, D::UnknownClass, false},
      {"dyn32-entry-size", 32, false, 3, true, D::EntrySize, false},
      {"dyn32-lsb-static-pie", 32, false, 3, false, D::None, true, kPie},
      {"dyn32-msb-static-pie", 32, true, 3, false, D::None, true, kPie},
      {"dyn64-lsb-static-pie", 64, false, 3, false, D::None, true, kPie},
      {"dyn64-msb-static-pie", 64, true, 3, false, D::None, true, kPie},
      {"dyn64-lsb-interp-nodelete", 64, false, 3, true, D::None, true, kNoDelete},
      {"dyn32-lsb-all-but-pie", 32, false, 3, false, D::None, false, ~kPie},
      {"dyn32-msb-nodelete", 32, true, 3, false, D::None, false, kNoDelete},
      {"dyn64-lsb-nodelete", 64, false, 3, false, D::None, false, kNoDelete},
      {"dyn64-msb-all-but-pie", 64, true, 3, false, D::None, false, ~kPie},
      {"dyn32-lsb-pie-after-null", 32, false, 3, false, D::FlagsAfterDtNull, false, kPie},
      {"dyn64-msb-pie-after-null", 64, true, 3, false, D::FlagsAfterDtNull, false, kPie},
      {"dyn32-msb-dynamic-cut", 32, true, 3, false, D::DynamicCut, false, kPie},
      {"dyn64-lsb-dynamic-cut", 64, false, 3, false, D::DynamicCut, false, kPie},
      {"dyn32-lsb-dynamic-beyond", 32, false, 3, false, D::DynamicBeyondTheFile, false, kPie},
      {"dyn64-msb-dynamic-beyond", 64, true, 3, false, D::DynamicBeyondTheFile, false, kPie},
      {"dyn32-msb-dynamic-size", 32, true, 3, false, D::DynamicSizeBeyondTheFile, false, kPie},
      {"dyn64-lsb-dynamic-size", 64, false, 3, false, D::DynamicSizeBeyondTheFile, false, kPie},
  };
  install_opener();
  for (const ElfCase& c : cases) {
    fs::path file = folder_ / c.name, opened = folder_ / "opened";
    fs::remove(opened);
    place(file, elf_file(c), kExecutable);
    auto result = reinterpret_cast<uintptr_t>(
        ShellExecuteA(nullptr, "open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (c.program) {
      EXPECT_EQ(result, static_cast<uintptr_t>(ERROR_BAD_FORMAT)) << c.name << ": not tried";
      EXPECT_FALSE(fs::exists(opened)) << c.name;
    } else {
      EXPECT_EQ(result, 42u) << c.name;
      ASSERT_TRUE(appears(opened)) << c.name << ": not handed to the opener";
      EXPECT_EQ(read(opened), file.string()) << c.name;
    }
  }
}

// Real programs built with the tests (tests/platform/started), by path and by a bare name found
// in PATH: for this host, one linked -static-pie (a shared object without a program
// interpreter, marked DF_1_PIE) and one linked -pie start and create their argument; the i386
// one linked -static-pie is a program too: it starts where i386 programs run natively, and
// elsewhere it is tried and answers ERROR_BAD_FORMAT. A shared library with mode 755 still goes
// to the opener.
TEST_F(Win32Shell, ShellExecuteStartsStaticPositionIndependentPrograms) {
  enum Outcome { kStarts, kTriedOnly, kOpened };
  const Outcome i386 = std::string(TEST_EMULATOR).empty() ? kStarts : kTriedOnly;
  const fs::path built = STARTED_PROGRAM_DIR;
  const fs::path library = application_folder().parent_path() / "lib" / "libwin32.so";
  struct Case {
    const char* name;
    fs::path copy_of;
    bool bare;  // called by its name alone, found in PATH
    Outcome outcome;
  } cases[] = {
      {"cria-static-pie", built / "host_static_pie", false, kStarts},
      {"cria-static-pie-path", built / "host_static_pie", true, kStarts},
      {"cria-pie", built / "host_pie", false, kStarts},
      {"cria-pie-path", built / "host_pie", true, kStarts},
      {"cria-i386-static-pie", built / "i386_static_pie", false, i386},
      {"cria-i386-static-pie-path", built / "i386_static_pie", true, i386},
      {"libwin32.so", library, false, kOpened},
  };
  install_opener();  // folder_/bin, first in PATH, holds the bare names too
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(fs::exists(c.copy_of)) << c.copy_of;
    const fs::path file = folder_ / (c.bare ? "bin" : "") / c.name;
    const fs::path marker = folder_ / "ran", opened = folder_ / "opened";
    fs::remove(marker);
    fs::remove(opened);
    fs::copy_file(c.copy_of, file);
    fs::permissions(file, kExecutable);
    const std::string parameters = "\"" + marker.string() + "\"";
    const std::string name = c.bare ? c.name : file.string();
    auto result = reinterpret_cast<uintptr_t>(
        ShellExecuteA(nullptr, "open", name.c_str(), parameters.c_str(), nullptr, SW_SHOWNORMAL));
    switch (c.outcome) {
      case kStarts:
        EXPECT_EQ(result, 42u);
        EXPECT_TRUE(appears(marker)) << "did not run";
        EXPECT_FALSE(fs::exists(opened));
        break;
      case kTriedOnly:
        EXPECT_EQ(result, static_cast<uintptr_t>(ERROR_BAD_FORMAT));
        EXPECT_FALSE(fs::exists(opened));
        break;
      case kOpened:
        EXPECT_EQ(result, 42u);
        ASSERT_TRUE(appears(opened)) << "not handed to the opener";
        EXPECT_EQ(read(opened), file.string());
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_FALSE(fs::exists(marker)) << "was run";
        break;
    }
  }
}

TEST_F(Win32Shell, ShellExecuteStartsAProgramWithItsParameters) {
  std::string parameters = "\"" + (folder_ / "made by touch").string() + "\"";
  auto result = reinterpret_cast<uintptr_t>(ShellExecuteA(nullptr, "open", "touch", parameters.c_str(), nullptr, SW_SHOWNORMAL));
  EXPECT_EQ(result, 42u);
  EXPECT_TRUE(appears(folder_ / "made by touch"));
}

TEST_F(Win32Shell, WinHelpOpensExistingFilesOnly) {
  EXPECT_EQ(WinHelpA(nullptr, (folder_ / "none.hlp").c_str(), HELP_KEY, reinterpret_cast<ULONG_PTR>("x")), FALSE_);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(WinHelpA(nullptr, "none.hlp", HELP_QUIT, 0), TRUE_);
  fs::path help = folder_ / "ajuda.hlp";
  std::ofstream(help) << "help";
  install_opener();
  EXPECT_EQ(WinHelpA(nullptr, help.c_str(), HELP_KEY, reinterpret_cast<ULONG_PTR>("CLIENTE")), TRUE_);
  EXPECT_TRUE(appears(folder_ / "opened"));
}

TEST_F(Win32Shell, RecordingInterceptsWithoutStarting) {
  win32_test_shell_record(true);
  std::string command = "touch " + (folder_ / "never").string();
  EXPECT_EQ(WinExec(command.c_str(), SW_SHOW), 33u);
  win32_test_shell_stop();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists(folder_ / "never"));
}

}  // namespace

// Call by name and locate by name.
//
// Entries are found without regard to case (and with "-" taken as "_") in the main program
// and in every library this module loaded, searching each object's exported symbol table,
// then in every other object already loaded in the process, whoever loaded it (the COBOL
// run-time's own CALL, the program's link, an application's dlopen), except the system
// libraries (searched_objects tells them): an application program called ABS, TIME or CRC32
// is never the C library's or zlib's function of that name. A name that matches nothing
// loaded makes the module load a library named after it and take the entry of that name from
// it; a library that has no entry of the name is only loaded, and calling it runs nothing.
// Resolved names are cached until an object is unloaded.

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "rts.h"
#include "rts_testing.h"

namespace {

using Sym = ElfW(Sym);

struct LoadedObject {
  void* handle;
  std::string base_name;  // the normalized name it was loaded for; empty for the program
};

// What a name resolves to: an entry to run, or a library loaded for the name that has no entry
// of that name (locating gives its handle; calling it loads it and runs nothing). `held` when
// the address lies where no one can unload it: in the program, or in a library this module
// loaded and holds open.
struct Resolution {
  void* address;
  bool library;
  bool held;
};

// What one place in a caller's code last resolved: the name's bytes as written there and what
// they gave. A call from the same place with the same bytes skips the lookup.
struct CallSite {
  std::string raw;
  Resolution resolution;
};

// The two caches of what names resolved to hold addresses in objects that anyone may unload
// (an application's dlclose, a COBOL run-time cancelling a module), after which another object
// may take the same addresses: before a resolution that is not held is used, both are emptied
// if the loader's count of unloaded objects has changed since they were filled.
struct CallState {
  std::vector<LoadedObject> objects;             // search order: program first
  std::map<std::string, Resolution> cache;       // normalized name -> what it resolved to
  std::unordered_map<const char*, CallSite> sites;  // name address -> last resolution
  std::map<std::string, std::string> overrides;  // normalized name -> library file (tests)
  std::optional<unsigned long long> unloads;     // the unload count the caches were filled at
};

CallState& state() {
  static CallState s = [] {
    CallState init;
    init.objects.push_back({dlopen(nullptr, RTLD_NOW), ""});
    return init;
  }();
  return s;
}

// The shared value of every name that cannot be resolved. Calling it ends the run as a
// call of a missing program does.
extern "C" int32_t unresolved_entry(...) {
  std::fprintf(stderr, "rts: call of an entry that was not found\n");
  std::fflush(nullptr);
  std::exit(173);
}

char fold(char c) {
  return c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// Length of a name as written: up to its first space or NUL, at most `length`.
size_t raw_length(const char* name, size_t length) {
  size_t n = 0;
  while (n < length && name[n] != '\0' && name[n] != ' ') ++n;
  return n;
}

// Upper-cases, maps "-" to "_", and ends the name at its first space or NUL.
std::string normalize(const char* name, size_t length) {
  std::string out;
  for (size_t i = 0; i < length && name[i] != '\0' && name[i] != ' '; ++i) out.push_back(fold(name[i]));
  return out;
}

// Strips a library file extension: "KITBAG.DLL" names the library KITBAG.
std::string library_base(const std::string& name) {
  for (const char* ext : {".DLL", ".SO"}) {
    size_t n = std::strlen(ext);
    if (name.size() > n && name.compare(name.size() - n, n, ext) == 0)
      return name.substr(0, name.size() - n);
  }
  return name;
}

bool same_symbol(const char* symbol, const std::string& normalized) {
  size_t i = 0;
  for (; symbol[i] != '\0'; ++i)
    if (i >= normalized.size() || fold(symbol[i]) != normalized[i]) return false;
  return i == normalized.size();
}

// Number of entries in an object's dynamic symbol table, from its hash table.
size_t symbol_count(const ElfW(Word)* sysv_hash, const uint32_t* gnu_hash) {
  if (sysv_hash) return sysv_hash[1];
  if (!gnu_hash) return 0;
  uint32_t nbuckets = gnu_hash[0], symoffset = gnu_hash[1], bloom_size = gnu_hash[2];
  const auto* bloom = reinterpret_cast<const ElfW(Addr)*>(gnu_hash + 4);
  const auto* buckets = reinterpret_cast<const uint32_t*>(bloom + bloom_size);
  const uint32_t* chains = buckets + nbuckets;
  uint32_t last = 0;
  for (uint32_t b = 0; b < nbuckets; ++b)
    if (buckets[b] > last) last = buckets[b];
  if (last < symoffset) return symoffset;
  while ((chains[last - symoffset] & 1u) == 0) ++last;
  return last + 1;
}

// The address that an address entry of the dynamic section of the object loaded at `base`
// stands for. The loader relocates these entries in place on this platform; an entry still
// below the load address (the vDSO's) is relative to it.
ElfW(Addr) dynamic_address(ElfW(Addr) base, ElfW(Addr) p) { return p < base ? p + base : p; }

// Finds a defined, exported symbol whose name equals `normalized` without regard to case,
// in the object loaded at `base` whose dynamic section is `dynamic`.
void* find_symbol_in(ElfW(Addr) base, const ElfW(Dyn)* dynamic, const std::string& normalized) {
  if (!dynamic) return nullptr;
  const Sym* symtab = nullptr;
  const char* strtab = nullptr;
  const ElfW(Word)* sysv_hash = nullptr;
  const uint32_t* gnu_hash = nullptr;
  auto address = [base](ElfW(Addr) p) { return dynamic_address(base, p); };
  for (const ElfW(Dyn)* d = dynamic; d->d_tag != DT_NULL; ++d) {
    switch (d->d_tag) {
      case DT_SYMTAB: symtab = reinterpret_cast<const Sym*>(address(d->d_un.d_ptr)); break;
      case DT_STRTAB: strtab = reinterpret_cast<const char*>(address(d->d_un.d_ptr)); break;
      case DT_HASH: sysv_hash = reinterpret_cast<const ElfW(Word)*>(address(d->d_un.d_ptr)); break;
      case DT_GNU_HASH: gnu_hash = reinterpret_cast<const uint32_t*>(address(d->d_un.d_ptr)); break;
      default: break;
    }
  }
  if (!symtab || !strtab) return nullptr;
  size_t count = symbol_count(sysv_hash, gnu_hash);
  for (size_t i = 1; i < count; ++i) {
    const Sym& s = symtab[i];
    if (s.st_shndx == SHN_UNDEF || s.st_value == 0) continue;
    unsigned type = ELF32_ST_TYPE(s.st_info), bind = ELF32_ST_BIND(s.st_info);
    if ((type != STT_FUNC && type != STT_OBJECT) || (bind != STB_GLOBAL && bind != STB_WEAK))
      continue;
    if (same_symbol(strtab + s.st_name, normalized))
      return reinterpret_cast<void*>(base + s.st_value);
  }
  return nullptr;
}

// The same in the object behind a handle from dlopen.
void* find_symbol(void* handle, const std::string& normalized) {
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) return nullptr;
  return find_symbol_in(map->l_addr, map->l_ld, normalized);
}

// One object as the loader reports it, with what its dynamic section says it is.
struct ProcessObject {
  ElfW(Addr) base;
  const ElfW(Dyn)* dynamic;           // null for an object without one
  const void* headers;                // its program headers: with `base`, which object it is
  ElfW(Addr) first_segment;           // where its first loaded segment lies; 0 if none
  std::string path;                   // the file the loader reports; empty for the program
  std::string name;                   // its SONAME, else its file name; empty for the program
  std::vector<std::string> needed;    // the names of the libraries it needs
};

// Whether a SONAME is the MySQL client's of some release: libmysqlclient.so.N for any number N.
bool is_mysql_client_soname(const std::string& name) {
  static const std::string kPrefix = "libmysqlclient.so.";
  if (name.size() <= kPrefix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0) return false;
  for (size_t i = kPrefix.size(); i < name.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// The SONAMEs of the libraries that never answer a call wherever they are installed (a COBOL
// run-time or a database client built into /usr/local or /opt): the C library's family, the
// C++ and compiler support libraries, the sanitizer run-times, the MariaDB and MySQL clients
// and the COBOL run-time. Whole names only: an application's libutil.so or libm.so is not the
// C library's libutil.so.1 or libm.so.6.
bool is_system_soname(const std::string& name) {
  static const std::set<std::string> kSystemSonames = {
      "ld-linux.so.2",    "linux-gate.so.1",  "linux-vdso.so.1",  "libc.so.6",
      "libm.so.6",        "libmvec.so.1",     "libdl.so.2",       "libpthread.so.0",
      "librt.so.1",       "libutil.so.1",     "libresolv.so.2",   "libanl.so.1",
      "libnsl.so.1",      "libnsl.so.2",      "libcrypt.so.1",    "libcrypt.so.2",
      "libstdc++.so.6",   "libgcc_s.so.1",    "libatomic.so.1",   "libasan.so.5",
      "libasan.so.6",     "libasan.so.8",     "libubsan.so.1",    "liblsan.so.0",
      "libtsan.so.0",     "libtsan.so.2",     "libmariadb.so.3",  "libcob.so.4",
      "libcob.so.5"};
  return kSystemSonames.count(name) != 0 || is_mysql_client_soname(name);
}

// The COBOL run-time's SONAME: a library that needs it was made for a COBOL run-time.
bool is_cobol_runtime_soname(const std::string& name) {
  return name == "libcob.so.4" || name == "libcob.so.5";
}

// The Windows stand-in: its entries are reached by calling or locating one of the Windows
// library names first, which loads it through this module, never by the search of the
// objects that others loaded.
constexpr const char* kWindowsSoname = "libwin32.so";

// An object that only this run-time's library holds: its address tells this library among the
// loaded objects, and its file. The address of an exported function would not do: where a
// program built without PIE takes that function's address, the loader makes the program's PLT
// slot the function's address everywhere, in this library too.
const char kOwnMarker = 0;

// Whether a file lies below one of the system's library folders (/lib, /usr/lib and their
// 32- and 64-bit forms, symbolic links resolved). `file` is whole and resolved already.
bool in_system_folder(const std::string& file) {
  static const std::vector<std::string> folders = [] {
    std::vector<std::string> resolved;
    for (const char* folder : {"/lib", "/lib32", "/lib64", "/usr/lib", "/usr/lib32", "/usr/lib64"}) {
      char real[PATH_MAX];
      resolved.push_back(std::string(realpath(folder, real) ? real : folder) + "/");
    }
    return resolved;
  }();
  for (const std::string& folder : folders)
    if (file.compare(0, folder.size(), folder) == 0) return true;
  return false;
}

// One range of the process's memory that maps a file, as the process's own map of its memory
// (/proc/self/maps) names the file: whole, with symbolic links resolved, whatever path the
// loader was given and whatever the current folder is now.
struct MappedFile {
  unsigned long start, end;
  std::string file;
};

std::vector<MappedFile> mapped_files() {
  std::vector<MappedFile> maps;
  FILE* in = std::fopen("/proc/self/maps", "re");
  if (!in) return maps;
  char* line = nullptr;
  size_t capacity = 0;
  while (getline(&line, &capacity, in) > 0) {
    unsigned long start = 0, end = 0;
    int file_at = 0;
    if (std::sscanf(line, "%lx-%lx %*s %*s %*s %*s %n", &start, &end, &file_at) < 2 || file_at == 0)
      continue;
    std::string file = line + file_at;
    while (!file.empty() && (file.back() == '\n' || file.back() == ' ')) file.pop_back();
    if (!file.empty() && file[0] == '/') maps.push_back({start, end, file});
  }
  std::free(line);
  std::fclose(in);
  return maps;
}

// The file that maps the object's first loaded segment, as the process's map of its memory
// names it; empty when the map does not show one.
std::string mapped_file(const ProcessObject& object, const std::vector<MappedFile>& maps) {
  for (const MappedFile& m : maps)
    if (object.first_segment >= m.start && object.first_segment < m.end) return m.file;
  return "";
}

// Whether the file mapped for the object lies in a system library folder. Without a map of
// the process's memory, an absolute path the loader reports is taken, its links resolved; a
// relative one leads nowhere certain, and the object counts as the application's.
bool lies_in_system_folder(const ProcessObject& object, const std::vector<MappedFile>& maps) {
  const std::string file = mapped_file(object, maps);
  if (!file.empty()) return in_system_folder(file);
  char real[PATH_MAX];
  return maps.empty() && !object.path.empty() && object.path[0] == '/' &&
         realpath(object.path.c_str(), real) && in_system_folder(real);
}

// Reads an object's file, name and the libraries it needs from its dynamic section.
ProcessObject describe(const dl_phdr_info* info) {
  ProcessObject object{info->dlpi_addr, nullptr, info->dlpi_phdr, 0,
                       info->dlpi_name ? info->dlpi_name : "", "", {}};
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type == PT_DYNAMIC)
      object.dynamic = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + segment.p_vaddr);
    if (segment.p_type == PT_LOAD && segment.p_memsz != 0 && object.first_segment == 0)
      object.first_segment = info->dlpi_addr + segment.p_vaddr;
  }
  const char* strtab = nullptr;
  if (object.dynamic)
    for (const ElfW(Dyn)* d = object.dynamic; d->d_tag != DT_NULL; ++d)
      if (d->d_tag == DT_STRTAB)
        strtab = reinterpret_cast<const char*>(dynamic_address(object.base, d->d_un.d_ptr));
  if (strtab) {
    for (const ElfW(Dyn)* d = object.dynamic; d->d_tag != DT_NULL; ++d) {
      if (d->d_tag == DT_SONAME) object.name = strtab + d->d_un.d_val;
      if (d->d_tag == DT_NEEDED) object.needed.push_back(strtab + d->d_un.d_val);
    }
  }
  if (object.name.empty()) {
    const size_t slash = object.path.rfind('/');
    object.name = slash == std::string::npos ? object.path : object.path.substr(slash + 1);
  }
  return object;
}

// The names by which another object's list of needed libraries may name this one: its SONAME
// (else its file name), the file name it was loaded from, and that path itself.
std::vector<std::string> names_of(const ProcessObject& object) {
  std::vector<std::string> names;
  for (const std::string& n : {object.name, object.path.substr(object.path.rfind('/') + 1), object.path})
    if (!n.empty()) names.push_back(n);
  return names;
}

// Whether the object was loaded at the loader's or the vDSO's address.
bool is_loader_or_vdso(const dl_phdr_info* info) {
  const unsigned long loader = getauxval(AT_BASE);
  if (loader != 0 && info->dlpi_addr == loader) return true;
  const unsigned long vdso = getauxval(AT_SYSINFO_EHDR);
  if (vdso == 0) return false;
  const auto* header = reinterpret_cast<const ElfW(Ehdr)*>(vdso);
  return reinterpret_cast<unsigned long>(info->dlpi_phdr) == vdso + header->e_phoff;
}

// Whether one of the object's loaded segments holds `address`.
bool holds_address(const dl_phdr_info* info, const void* address) {
  const auto at = reinterpret_cast<ElfW(Addr)>(address);
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    const ElfW(Addr) start = info->dlpi_addr + segment.p_vaddr;
    if (segment.p_type == PT_LOAD && at >= start && at - start < segment.p_memsz) return true;
  }
  return false;
}

// What the searches know of the loaded objects. The loader counts every object it loads and
// unloads; while both counts stay the same, the same objects are loaded and the list of those
// searched still holds. Where each object lies is found once: it changes only when an object
// is unloaded and another takes its place, so it is forgotten at every unload.
struct LoadedObjects {
  std::optional<std::pair<unsigned long long, unsigned long long>> counts;  // loaded, unloaded
  std::vector<ProcessObject> searched;
  std::map<std::pair<ElfW(Addr), const void*>, bool> in_system_folder;
  // What this module loaded for "libmysql" (the database client, whatever its SONAME), by load
  // address and dynamic section; this module never unloads it.
  std::set<std::pair<ElfW(Addr), const ElfW(Dyn)*>> clients;
};

LoadedObjects& loaded_objects() {
  static LoadedObjects objects;
  return objects;
}

// The loader's counts of objects loaded and unloaded so far; none where the C library keeps no
// such counts.
std::optional<std::pair<unsigned long long, unsigned long long>> load_counts() {
  std::optional<std::pair<unsigned long long, unsigned long long>> counts;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t size, void* data) {
        if (size >= offsetof(dl_phdr_info, dlpi_subs) + sizeof info->dlpi_subs)
          *static_cast<decltype(counts)*>(data) = std::make_pair(info->dlpi_adds, info->dlpi_subs);
        return 1;  // the first object is enough
      },
      &counts);
  return counts;
}

// The objects loaded in the process whose entries may answer a call, in the loader's order
// (the program first, then the libraries as they were loaded). An object is told first by
// what it is, then by where it lies:
// - searched wherever it lies: the program, this run-time's library, and every object that
//   needs it or the COBOL run-time (directly or through such an object), since it was made
//   for a COBOL run-time: this system's libraries, the application's programs and modules;
// - never searched: the loader, the vDSO, the libraries named in is_system_soname, the
//   Windows stand-in, the database client loaded for "libmysql" whatever its SONAME (unless it
//   was made for a COBOL run-time), and every object that lies in a system library folder;
// - never searched either: every object that a never-searched object needs, directly or
//   through others (what a database client or the COBOL run-time brings, wherever installed);
// - any other object is the application's, wherever it lies, whatever its name.
std::vector<ProcessObject> find_searched_objects(LoadedObjects& known) {
  struct Listed {
    ProcessObject object;
    enum { kUndecided, kSearched, kNever } kind;
  };
  std::vector<Listed> objects;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* objects = static_cast<std::vector<Listed>*>(data);
        Listed listed{describe(info), Listed::kUndecided};
        if (objects->empty() || holds_address(info, &kOwnMarker))
          listed.kind = Listed::kSearched;  // the program, or this run-time
        else if (is_loader_or_vdso(info) || is_system_soname(listed.object.name) ||
                 listed.object.name == kWindowsSoname)
          listed.kind = Listed::kNever;
        objects->push_back(std::move(listed));
        return 0;
      },
      &objects);
  // What was made for a COBOL run-time: this run-time's own library, grown by every object
  // that needs one of them or the COBOL run-time.
  std::set<std::string> made_for_runtime;
  for (const Listed& l : objects)
    if (l.kind == Listed::kSearched)
      for (const std::string& n : names_of(l.object)) made_for_runtime.insert(n);
  for (bool grew = true; grew;) {
    grew = false;
    for (Listed& l : objects) {
      if (l.kind != Listed::kUndecided) continue;
      for (const std::string& n : l.object.needed) {
        if (!made_for_runtime.count(n) && !is_cobol_runtime_soname(n)) continue;
        l.kind = Listed::kSearched;
        for (const std::string& own : names_of(l.object)) made_for_runtime.insert(own);
        grew = true;
        break;
      }
    }
  }
  // The database client, then the others that lie in a system library folder, each object's
  // place found once.
  std::vector<MappedFile> maps;
  bool maps_read = false;
  for (Listed& l : objects) {
    if (l.kind != Listed::kUndecided) continue;
    if (known.clients.count({l.object.base, l.object.dynamic})) {
      l.kind = Listed::kNever;
      continue;
    }
    const auto key = std::make_pair(l.object.base, l.object.headers);
    auto place = known.in_system_folder.find(key);
    if (place == known.in_system_folder.end()) {
      if (!maps_read) maps = mapped_files(), maps_read = true;
      place = known.in_system_folder.emplace(key, lies_in_system_folder(l.object, maps)).first;
    }
    if (place->second) l.kind = Listed::kNever;
  }
  // What the never-searched objects need, through every object that they need.
  std::set<std::string> needed_by_never;
  for (const Listed& l : objects)
    if (l.kind == Listed::kNever) needed_by_never.insert(l.object.needed.begin(), l.object.needed.end());
  for (bool grew = true; grew;) {
    grew = false;
    for (Listed& l : objects) {
      if (l.kind != Listed::kUndecided) continue;
      for (const std::string& n : names_of(l.object)) {
        if (!needed_by_never.count(n)) continue;
        l.kind = Listed::kNever;
        needed_by_never.insert(l.object.needed.begin(), l.object.needed.end());
        grew = true;
        break;
      }
    }
  }
  std::vector<ProcessObject> searched;
  for (Listed& l : objects)
    if (l.kind != Listed::kNever) searched.push_back(std::move(l.object));
  return searched;
}

// The searched objects, found again only when an object was loaded or unloaded since (on
// every search where the loader keeps no counts).
const std::vector<ProcessObject>& searched_objects() {
  LoadedObjects& known = loaded_objects();
  const auto counts = load_counts();
  if (!known.counts || !counts || *counts != *known.counts) {
    if (!known.counts || !counts || counts->second != known.counts->second) known.in_system_folder.clear();
    known.searched = find_searched_objects(known);
    known.counts = counts;
  }
  return known.searched;
}

// The same in every other object loaded in the process that may answer a call, in the
// loader's order; the first match. None of them is held: which of them were loaded with the
// program cannot be told soundly from their names (a library may be needed under a name that
// no loaded object bears, and a library loaded later by path may bear it), so the entries of
// each are checked like those of any library that someone else loaded and may unload.
std::optional<Resolution> find_symbol_anywhere(const std::string& normalized) {
  for (const ProcessObject& o : searched_objects())
    if (void* found = find_symbol_in(o.base, o.dynamic, normalized)) return Resolution{found, false, false};
  return std::nullopt;
}

// The folder of this run-time's library: that of the path the loader reports, as it is (links
// kept: an application may reach librts.so through a link in its own folder, beside its own
// libraries) when that path is whole. A relative one (the library found through
// LD_LIBRARY_PATH=.) would lead elsewhere once the current folder changes: then the folder of
// the file the library was mapped from, as the process's map of its memory names it (whole,
// with its links resolved), or without a map that path resolved now. Found once: the library
// does not move while it is loaded, and this value goes with it.
const std::string& own_folder() {
  static const std::string folder = [] {
    ProcessObject own{};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
          if (!holds_address(info, &kOwnMarker)) return 0;
          *static_cast<ProcessObject*>(data) = describe(info);
          return 1;
        },
        &own);
    std::string file = !own.path.empty() && own.path[0] == '/' ? own.path : mapped_file(own, mapped_files());
    char real[PATH_MAX];
    if (file.empty()) file = !own.path.empty() && realpath(own.path.c_str(), real) ? real : own.path;
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
  }();
  return folder;
}

std::vector<std::string> search_folders() {
  std::vector<std::string> folders;
  const char* env = std::getenv("RTS_LIBRARY_PATH");
  std::string list = env && *env ? env : own_folder();
  size_t start = 0;
  while (start <= list.size()) {
    size_t colon = list.find(':', start);
    if (colon == std::string::npos) colon = list.size();
    if (colon > start) folders.push_back(list.substr(start, colon - start));
    start = colon + 1;
  }
  return folders;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The library file that a name stands for by convention: the Windows system libraries are
// the Windows stand-in, and "libmysql" is the installed MySQL client library.
std::string built_in_alias(const std::string& base) {
  static const char* windows[] = {"KERNEL32", "USER32", "GDI32", "ADVAPI32", "SHELL32"};
  for (const char* w : windows)
    if (base == w) return own_folder() + "/libwin32.so";
  if (base == "LIBMYSQL") {
    const char* env = std::getenv("RTS_LIBMYSQL");
    return env && *env ? env : "libmariadb.so.3";
  }
  return "";
}

bool has_alias(const std::string& base) {
  return state().overrides.count(base) || !built_in_alias(base).empty();
}

// Loads the library that `base` names; null when there is none.
void* load_library(const std::string& base) {
  CallState& s = state();
  for (const LoadedObject& o : s.objects)
    if (!o.base_name.empty() && o.base_name == base) return o.handle;
  auto override_it = s.overrides.find(base);
  std::string file = override_it != s.overrides.end() ? override_it->second : built_in_alias(base);
  void* handle = nullptr;
  if (!file.empty()) {
    handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  } else {
    const std::string low = lower(base);
    for (const std::string& folder : search_folders()) {
      for (const std::string& candidate :
           {"lib" + low + ".so", low + ".so", base + ".so", "lib" + base + ".so"}) {
        std::string path = folder + "/" + candidate;
        if (access(path.c_str(), R_OK) == 0 && (handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)))
          break;
      }
      if (handle) break;
    }
  }
  if (handle) {
    s.objects.push_back({handle, base});
    link_map* map = nullptr;
    if (base == "LIBMYSQL" && dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map) {
      // The client may have been loaded by someone else before, which the loader's counts do
      // not show: the searched objects are found again.
      LoadedObjects& known = loaded_objects();
      known.clients.insert({map->l_addr, map->l_ld});
      known.counts.reset();
    }
  }
  return handle;
}

// Empties both caches of resolutions when an object was unloaded since they were filled, so
// that no name resolves to an address of an object that is gone, or of another that took its
// place; true when it emptied them. Where the loader keeps no counts, nothing is kept from one
// call to the next.
bool forget_resolutions_after_unload(CallState& s) {
  const auto counts = load_counts();
  if (counts && s.unloads == counts->second) return false;
  s.cache.clear();
  s.sites.clear();
  if (counts) s.unloads = counts->second;
  else s.unloads.reset();
  return true;
}

// Whether a cached resolution may be used: a held one always (and the caches stay as they are);
// any other only while no object was unloaded since the caches were filled (else they are
// emptied).
bool still_valid(CallState& s, const Resolution& resolution) {
  return resolution.held || !forget_resolutions_after_unload(s);
}

std::optional<Resolution> resolve(const std::string& name) {
  CallState& s = state();
  auto cached = s.cache.find(name);
  if (cached == s.cache.end()) forget_resolutions_after_unload(s);
  else if (still_valid(s, cached->second)) return cached->second;
  std::string base = library_base(name);
  std::optional<Resolution> found;
  if (!has_alias(base)) {
    for (const LoadedObject& o : s.objects)
      if (void* entry = find_symbol(o.handle, name)) {
        found = Resolution{entry, false, true};
        break;
      }
    // Then the objects that someone else loaded: a library that the COBOL run-time or the
    // program's link brought in must find its own entries by name as well, and an
    // application's own program comes before a library of the same name on the path.
    if (!found) found = find_symbol_anywhere(name);
  }
  if (!found) {
    if (void* library = load_library(base)) {
      void* entry = find_symbol(library, base);
      found = entry ? Resolution{entry, false, true} : Resolution{library, true, true};
    }
  }
  if (found) s.cache[name] = *found;
  return found;
}

// What a call names, through the cache of the calling place (the name's address).
std::optional<Resolution> resolve_call(const char* name, size_t length) {
  if (!name) return std::nullopt;
  CallState& s = state();
  const size_t n = raw_length(name, length);
  auto site = s.sites.find(name);
  if (site != s.sites.end() && site->second.raw.size() == n &&
      std::memcmp(site->second.raw.data(), name, n) == 0 && still_valid(s, site->second.resolution))
    return site->second.resolution;
  std::optional<Resolution> found = n == 0 ? std::nullopt : resolve(normalize(name, n));
  if (found) s.sites[name] = CallSite{std::string(name, n), *found};
  return found;
}

}  // namespace

void* rts_unresolved(void) { return reinterpret_cast<void*>(&unresolved_entry); }

void* rts_locate(const char* name, size_t length) {
  if (!name) return rts_unresolved();
  const std::optional<Resolution> found = resolve(normalize(name, length));
  return found ? found->address : rts_unresolved();
}

int32_t rts_call(const char* name, size_t length, size_t argc, const uintptr_t* argv) {
  const std::optional<Resolution> found = resolve_call(name, length);
  if (!found) {
    std::string normalized = name ? normalize(name, length) : std::string();
    std::fprintf(stderr, "rts: called program not found: %s\n", normalized.c_str());
    std::fflush(nullptr);
    std::exit(173);
  }
  // A library without an entry of the name called: loading it was the whole call, and its
  // entries are found from now on.
  if (found->library) return 0;
  constexpr size_t kSlots = 32;
  uintptr_t a[kSlots] = {};
  for (size_t i = 0; i < argc && i < kSlots; ++i) a[i] = argv[i];
  using Wide = int32_t (*)(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                           uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                           uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                           uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                           uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                           uintptr_t, uintptr_t);
  // Every entry follows the C calling convention, in which the caller removes the
  // arguments: an entry reads the slots it declares and ignores the rest.
  auto call = reinterpret_cast<Wide>(found->address);
  return call(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12],
              a[13], a[14], a[15], a[16], a[17], a[18], a[19], a[20], a[21], a[22], a[23],
              a[24], a[25], a[26], a[27], a[28], a[29], a[30], a[31]);
}

void rts_test_set_library(const char* name, const char* path) {
  CallState& s = state();
  std::string base = library_base(normalize(name, std::strlen(name)));
  if (path) s.overrides[base] = path;
  else s.overrides.erase(base);
  for (auto it = s.objects.begin(); it != s.objects.end();) {
    if (it->base_name == base) it = s.objects.erase(it);
    else ++it;
  }
  s.cache.clear();
  s.sites.clear();
}

void rts_test_clear_call_cache(void) {
  state().cache.clear();
  state().sites.clear();
}

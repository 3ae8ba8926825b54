// A program for the call-by-name tests that need a process of their own: one linked with
// TABRELAY, KITBAG, MNULFIM and an application library that has its own NAMEWARP, as an
// application is. Its arguments are steps, carried out in order, one output line each:
//   locate NAME   the file (its real path) of the object whose entry NAME resolves to,
//                 "library" for a library without an entry of its name, or "unresolved"
//   call NAME     the entry's result (a name found nowhere ends the run with 173); every call
//                 of one name comes from one place, as a program's CALL in a loop does
//   load FILE     dlopen of FILE, as another loader (the COBOL run-time) would: "loaded"
//   unload FILE   dlclose of what "load FILE" opened: "unloaded"
//   cd FOLDER     CBL_CHANGE_DIR called by name with FOLDER: its result
//   address       where the address of rts_locate, as this program takes it, lies: "program"
//                 for a slot of the program's own (a program built without PIE), else as locate
//   warp          NAMEWARP called by name with "@h@1": its result and the name it left
//   memory        CBL_ALLOC_MEM and CBL_FREE_MEM called by name: both results
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "bytes.h"
#include "rts.h"

namespace {

// The file that the process mapped at `address`, as its map of its memory names it (whole,
// whatever the current folder is); empty when none.
std::string mapped_file(const void* address) {
  const auto at = reinterpret_cast<unsigned long>(address);
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    unsigned long start = 0, end = 0;
    int file_at = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx %*s %*s %*s %*s %n", &start, &end, &file_at) >= 2 && file_at != 0 &&
        at >= start && at < end)
      return line.substr(file_at);
  }
  return "";
}

std::string where(void* entry) {
  if (entry == rts_unresolved()) return "unresolved";
  Dl_info info{};
  if (!dladdr(entry, &info) || !info.dli_fname) return "library";  // a library's handle
  const std::string mapped = mapped_file(entry);
  return mapped.empty() ? std::filesystem::weakly_canonical(info.dli_fname).string() : mapped;
}

std::string warp() {
  char name[16] = "@h@1           ";
  unsigned char length[4], flag = 0;
  bytes::put_be32(length, sizeof name - 1);
  const int32_t result = rts::call("NAMEWARP", length, name, &flag);
  return std::to_string(result) + " " + std::string(name, bytes::get_be32(length));
}

std::string memory() {
  void* block = nullptr;
  const int32_t allocated = rts::call("CBL_ALLOC_MEM", &block, uint32_t{64}, uint32_t{0});
  if (allocated != 0 || block == nullptr) return "alloc " + std::to_string(allocated);
  std::memset(block, 'x', 64);
  const int32_t freed = rts::call("cbl_free_mem", block);
  return "alloc 0 free " + std::to_string(freed);
}

// The address of rts_locate as this program's own code takes it. Built without PIE, the program
// takes it as a constant in its code, and the loader then makes the program's PLT slot the
// function's address in every object of the process.
std::string own_address() {
  static void* volatile taken;
  taken = reinterpret_cast<void*>(&rts_locate);
  Dl_info in_program{}, at{};
  if (dladdr(reinterpret_cast<void*>(&own_address), &in_program) && dladdr(taken, &at) &&
      at.dli_fbase == in_program.dli_fbase)
    return "program";
  return where(taken);
}

std::map<std::string, void*> opened;  // what each "load" step opened

// The one place from which a name is called: the same bytes at the same address each time.
const char* call_place(const std::string& name) {
  static std::map<std::string, std::string> places;  // a map's values keep their addresses
  return places.emplace(name, name).first->second.c_str();
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string step = argv[i];
    std::string line;
    if (step == "warp") {
      line = warp();
    } else if (step == "memory") {
      line = memory();
    } else if (step == "address") {
      line = own_address();
    } else if (i + 1 < argc) {
      const char* name = argv[++i];
      if (step == "locate") line = where(rts_locate(name, std::strlen(name)));
      else if (step == "call") line = std::to_string(rts::call(call_place(name)));
      else if (step == "load") line = (opened[name] = dlopen(name, RTLD_NOW | RTLD_LOCAL)) ? "loaded" : dlerror();
      else if (step == "unload") line = opened[name] && dlclose(opened[name]) == 0 ? "unloaded" : "not unloaded";
      else if (step == "cd") line = std::to_string(rts::call("CBL_CHANGE_DIR", name));
    }
    if (line.empty()) {
      std::fprintf(stderr, "call_probe: unknown step %s\n", step.c_str());
      return 2;
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  }
  return 0;
}

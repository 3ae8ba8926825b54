#include "start.h"

#include <cstring>

#include "library.h"
#include "rts.h"

int32_t KITBAG(void) {
  static const char* const kSystemLibraries[] = {"GDI32", "USER32", "ADVAPI32", "KERNEL32"};
  constexpr size_t kCount = sizeof kSystemLibraries / sizeof kSystemLibraries[0];
  // Every locate is made before any comparison, as loading a library may load others.
  void* nowhere = rts_locate("XXXYZ", 5);
  void* located[kCount];
  for (size_t i = 0; i < kCount; ++i)
    located[i] = rts_locate(kSystemLibraries[i], std::strlen(kSystemLibraries[i]));
  for (size_t i = 0; i < kCount; ++i) {
    if (located[i] == nowhere) {
      rts_display("ERRO", 4);
      rts_stop_run(kitbag::return_code);
    }
  }
  return kitbag::return_code;
}

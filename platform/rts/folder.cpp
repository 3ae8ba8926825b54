// CBL_CHANGE_DIR: makes a folder the current one.
#include <unistd.h>

#include <string>

#include "rts.h"

int32_t CBL_CHANGE_DIR(const char* name) {
  if (!name) return 1;
  std::string folder;
  for (const char* p = name; *p != '\0' && *p != ' '; ++p) folder.push_back(*p);
  return !folder.empty() && chdir(folder.c_str()) == 0 ? 0 : 1;
}

/* A program for ShellExecuteA to start: creates the file that its first argument names, so
   that a test sees it ran. Linked in several ways by tests/CMakeLists.txt. */
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  FILE* file = fopen(argv[1], "w");
  if (file == NULL) return 1;
  return fclose(file) == 0 ? 0 : 1;
}

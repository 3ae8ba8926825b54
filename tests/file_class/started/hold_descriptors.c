/* A program for Executar to start: writes its process id and then the numbers of its open
   descriptors, one a line, into the file that its first argument names (under a temporary
   name first, so that the file appears whole), closes its standard input, output and error
   (so that nobody reading its starter's output waits for it), and then runs for as many
   seconds as its second argument says. Built for the host by tests/CMakeLists.txt. */
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  char numbers[8192];
  size_t used = 0;
  DIR* listing = opendir("/proc/self/fd");
  if (listing == NULL) return 1;
  struct dirent* entry;
  while ((entry = readdir(listing)) != NULL) {
    if (entry->d_name[0] == '.' || atoi(entry->d_name) == dirfd(listing)) continue;
    int n = snprintf(numbers + used, sizeof numbers - used, "%s\n", entry->d_name);
    if (n < 0 || (size_t)n >= sizeof numbers - used) break;
    used += (size_t)n;
  }
  closedir(listing);
  char temporary[4096];
  snprintf(temporary, sizeof temporary, "%s.tmp", argv[1]);
  FILE* out = fopen(temporary, "w");
  if (out == NULL) return 1;
  fprintf(out, "%ld\n%.*s", (long)getpid(), (int)used, numbers);
  if (fclose(out) != 0 || rename(temporary, argv[1]) != 0) return 1;
  close(0);
  close(1);
  close(2);
  sleep((unsigned)atoi(argv[2]));
  return 0;
}

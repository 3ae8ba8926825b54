// An i386 program that prints its arguments, one a line, then runs until its standard input
// ends and exits with status 3: while it runs, a test sees which program the kernel started
// for it (/proc/PID/exe), and afterwards what came through of its output and exit status.
#include <stdio.h>
#include <unistd.h>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) printf("%s\n", argv[i]);
  fflush(stdout);
  char c;
  while (read(STDIN_FILENO, &c, 1) > 0) {
  }
  return 3;
}

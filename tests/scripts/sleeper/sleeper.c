// An i386 program that runs until it is ended (at most a minute), so that a test can see which
// program the kernel started for it (/proc/PID/exe).
#include <unistd.h>

int main(void) {
  sleep(60);
  return 0;
}

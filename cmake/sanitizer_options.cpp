// The options that every program of the sanitized build starts with; ASAN_OPTIONS and
// UBSAN_OPTIONS in the environment are read after these and can add to or override them.
// The sanitizer run-time looks these functions up in the program, so they are exported.
//
// halt_on_error: the first report ends the process (exit code 1), so that a test, or the
// program a test started, fails where the fault is.
// detect_leaks=0: no leak check at exit. Under qemu-i386 (hosts that cannot run i386
// programs themselves) the leak check never finishes: the process spins at its exit. The
// same options hold where i386 programs run natively, so that both kinds of host check the
// same.
#define SANITIZER_OPTIONS extern "C" __attribute__((visibility("default"), used)) const char*

SANITIZER_OPTIONS __asan_default_options() {
  return "detect_leaks=0:halt_on_error=1:print_stacktrace=1";
}

SANITIZER_OPTIONS __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

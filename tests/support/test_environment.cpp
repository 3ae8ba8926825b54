// Gives every test program the environment that the tests rely on, whoever starts it (CTest,
// a debugger, a shell): the library folder for call by name, the folder of the built
// programs and the private server's settings file. A value already set is kept.
#include <cstdlib>

namespace {

struct TestEnvironment {
  TestEnvironment() {
    setenv("RTS_LIBRARY_PATH", TEST_BUILD_DIR "/lib", 0);
    setenv("TEST_BIN_DIR", TEST_BUILD_DIR "/bin", 0);
    setenv("TEST_DB_SETTINGS", TEST_BUILD_DIR "/testdb/settings", 0);
  }
};

const TestEnvironment environment;

}  // namespace

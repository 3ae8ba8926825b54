// The built libraries installed elsewhere than the build folder, as a package or a user would
// put them: for tests that run a program against such a copy.
#pragma once
#include <string>

// Copies the build's shared libraries (librts.so, libtabrelay.so, ...) into `folder`, made
// when missing.
void copy_built_libraries(const std::string& folder);

// Only for a child process that is about to run a program. Gives this process a mount
// namespace of its own in which the system folder that holds `folder` (for example
// /usr/lib/i386-linux-gnu for /usr/lib/i386-linux-gnu/tabrelay) shows `folder` with copies of
// the built libraries. The system folder itself is never written: `folder` lies in an overlay
// kept in memory on `scratch` (an empty folder of the caller's), seen by this process and its
// children only, and gone when they end. False when this process may not make a mount
// namespace (it does not run as root) or the overlay cannot be made here.
bool install_built_libraries_privately(const std::string& folder, const std::string& scratch);

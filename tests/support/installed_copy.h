// The built libraries where a package or a user may install them rather than in the build
// folder: for tests that run a program against them.
#pragma once
#include <ostream>
#include <string>

#include "temp_tree.h"

enum class LibraryPlace {
  kBuildFolder,   // build/lib, as built
  kOwnFolder,     // a copy in a folder of its own
  kSystemFolder,  // a copy in a new folder below the system's i386 library folder
};

void PrintTo(LibraryPlace place, std::ostream* os);

// Copies the build's shared libraries (librts.so, libtabrelay.so, ...) into `folder`, made
// when missing.
void copy_built_libraries(const std::string& folder);

class LibraryPlacement {
 public:
  // Makes the copy of kOwnFolder; the copy of kSystemFolder is made by each child (enter()).
  explicit LibraryPlacement(LibraryPlace place);

  // Why the place cannot be had on this machine (no system library folder, or this process
  // may not make a mount namespace because it does not run as root); empty when it can.
  std::string unavailable() const;

  // The folder that holds the libraries.
  const std::string& folder() const { return folder_; }

  // Only in a child process that is about to run a program: puts the libraries in place for
  // it and lets it load them from there, as an installed program would: LD_LIBRARY_PATH names
  // the folder (but for the build folder), RTS_LIBRARY_PATH is unset (the run-time then looks
  // in its own folder). For kSystemFolder the child gets a mount namespace of its own in which
  // the system folder shows the new folder: the system folder itself is never written, the
  // copy lies in an overlay kept in memory and goes with the child. False when that failed.
  bool enter() const;

 private:
  LibraryPlace place_;
  std::string folder_;
  TempTree copy_;     // the copy of kOwnFolder
  TempTree scratch_;  // the mount point of kSystemFolder's overlay, in the child only
};

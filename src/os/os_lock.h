// Advisory whole-file locks (flock). A lock belongs to the open file, not to
// the process: it lasts while the descriptor is open, ends by itself when the
// holder dies (so a crashed run never leaves a file locked), and is seen by
// every other open of the same file, in this process or another.
#pragma once

#include <string>

namespace Os {

// Opens the file for reading and takes an exclusive lock without waiting:
// the descriptor (close it to release), or -1 when the file cannot be opened
// or another descriptor holds a lock.
int openLocked(const std::string& path);
// True when another open descriptor holds a lock on the file; false also
// when the file cannot be opened.
bool isLockedElsewhere(const std::string& path);
// Takes an exclusive lock on an open descriptor without waiting: 0, or the
// errno (EWOULDBLOCK when another descriptor holds one).
int lockDescriptor(int fd);

}  // namespace Os

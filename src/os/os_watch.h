// Watching folders for changes made by other programs (inotify). The watch
// has one non-blocking descriptor that becomes readable when something
// changed, for the caller's poll; reading never waits. Folders are watched,
// not files: a save that writes a new file and renames it over the old one
// would end a watch on the old file's inode, while the folder sees the
// rename. Not thread-safe: one thread owns a watch.
#pragma once

#include <string>
#include <vector>

namespace Os {

class Watch {
 public:
  struct Change {
    // The id watchFolder answered for the folder.
    int folder;
    // The entry in that folder that was written, made, deleted or renamed.
    std::string name;
  };

  Watch();
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
  ~Watch();

  // -1 when the system gave no watch (every call then fails or finds
  // nothing).
  int descriptor() const { return fd_; }
  // Watches the folder for entries closed after writing, made, deleted or
  // renamed in or out: an id (the same for the same folder), or -1.
  int watchFolder(const std::string& path);
  // Appends what is queued, in order, without waiting.
  void readChanges(std::vector<Change>* out);

 private:
  int fd_;
};

}  // namespace Os

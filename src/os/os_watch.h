// Watching folders for changes made by other programs (inotify). The watch
// has one non-blocking descriptor that becomes readable when something
// changed, for the caller's poll; reading never waits. Folders are watched,
// not files: a save that writes a new file and renames it over the old one
// would end a watch on the old file's inode, while the folder sees the
// rename. Watching a folder twice gives the same id (one kernel watch per
// folder), so several users of one Watch share a folder's watch. Not
// thread-safe: one thread owns a watch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Os {

class Watch {
 public:
  enum class Action {
    // An entry was made in the folder (a new file or folder).
    Added,
    Removed,
    // A file was closed after writing, or its attributes changed.
    Written,
    // The two halves of a rename; a move in from an unwatched folder has
    // only the second, a move out only the first.
    RenamedFrom,
    RenamedTo,
    // The watched folder itself went away (deleted, or its file system
    // unmounted): its id is no longer valid.
    FolderGone,
    // The system's queue overflowed: changes were lost (folder -1, no name).
    Overflow,
  };
  struct Change {
    // The id watchFolder answered for the folder.
    int folder;
    // The entry in that folder that was written, made, deleted or renamed;
    // empty for FolderGone and Overflow.
    std::string name;
    Action action = Action::Written;
    // The entry is a folder.
    bool isFolder = false;
    // The same non-zero number on both halves of one rename.
    uint32_t cookie = 0;
  };

  Watch();
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
  ~Watch();

  // -1 when the system gave no watch (every call then fails or finds
  // nothing).
  int descriptor() const { return fd_; }
  // Watches the folder for entries closed after writing, changed in their
  // attributes, made, deleted or renamed in or out: an id (the same for the
  // same folder), or -1. Symbolic links are not followed: a link inside a
  // watched tree must not lead the watch outside it.
  int watchFolder(const std::string& path);
  // Stops watching the folder with that id (for every user of the id).
  void unwatchFolder(int id);
  // Appends what is queued, in order, without waiting.
  void readChanges(std::vector<Change>* out);

 private:
  int fd_;
};

}  // namespace Os

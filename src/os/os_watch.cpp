// The folder watch on inotify.
#include "os/os_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include "os/os_io.h"

namespace {

// Turns the kernel's inotify queue into a list of Change records. watchFolder registers a folder
// under this one mask and answers the kernel's watch number, which later comes back as
// Change::folder; readChanges drains the descriptor and lets actionOf choose the action or drop
// the event. Since the mask is the same each time, adding a folder again changes nothing in its
// watch.
constexpr uint32_t kEvents = IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE |
                             IN_DELETE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;

// The action of an event, false for the events that report nothing of ours
// (IN_IGNORED follows IN_DELETE_SELF and unwatchFolder).
bool actionOf(uint32_t mask, Os::Watch::Action* action) {
  using Action = Os::Watch::Action;
  if (mask & IN_Q_OVERFLOW) *action = Action::Overflow;
  else if (mask & IN_CREATE) *action = Action::Added;
  else if (mask & IN_DELETE) *action = Action::Removed;
  else if (mask & IN_MOVED_FROM) *action = Action::RenamedFrom;
  else if (mask & IN_MOVED_TO) *action = Action::RenamedTo;
  else if (mask & (IN_CLOSE_WRITE | IN_ATTRIB)) *action = Action::Written;
  else if (mask & (IN_DELETE_SELF | IN_UNMOUNT)) *action = Action::FolderGone;
  else return false;
  return true;
}

}  // namespace

Os::Watch::Watch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

Os::Watch::~Watch() {
  if (fd_ >= 0) closeFd(fd_);
}

int Os::Watch::watchFolder(const std::string& path) {
  if (fd_ < 0 || path.empty()) return -1;
  int wd = ::inotify_add_watch(fd_, path.c_str(), kEvents);
  return wd < 0 ? -1 : wd;
}

void Os::Watch::unwatchFolder(int id) {
  // The kernel answers with IN_IGNORED, which actionOf drops.
  if (fd_ >= 0 && id >= 0) ::inotify_rm_watch(fd_, id);
}

void Os::Watch::readChanges(std::vector<Change>* out) {
  if (fd_ < 0) return;
  // Events are read in place through a cast, hence the alignment.
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    size_t n = 0;
    // EAGAIN: the queue is empty.
    if (readSome(fd_, buffer, sizeof buffer, &n) != 0 || n == 0) break;
    for (size_t at = 0; at + sizeof(inotify_event) <= n;) {
      const inotify_event* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // len counts the name with its zero padding: a 16-byte header with len 16 puts the next
      // event 32 bytes on. The step comes before the filters, so a skipped event cannot stall the
      // loop.
      at += sizeof(inotify_event) + event->len;
      Action action;
      if (!actionOf(event->mask, &action)) continue;
      // Events about the folder itself name no entry; entries' events always do.
      bool named = event->len > 0 && event->name[0] != 0;
      // Drops, for example, a change to the watched folder's own attributes, which would otherwise
      // be a Written without a name.
      if (!named && action != Action::Overflow && action != Action::FolderGone) continue;
      Change change{event->wd, named ? std::string(event->name) : std::string(), action, (event->mask & IN_ISDIR) != 0,
                    event->cookie};
      out->push_back(std::move(change));
    }
  }
}

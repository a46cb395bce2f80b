// The folder watch on inotify.
#include "os/os_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include "os/os_io.h"

namespace {

constexpr uint32_t kEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE;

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

void Os::Watch::readChanges(std::vector<Change>* out) {
  if (fd_ < 0) return;
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    size_t n = 0;
    // EAGAIN: the queue is empty.
    if (readSome(fd_, buffer, sizeof buffer, &n) != 0 || n == 0) break;
    for (size_t at = 0; at + sizeof(inotify_event) <= n;) {
      const inotify_event* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // Events about the folder itself (its removal, a lost queue) name no entry.
      if (event->len > 0) out->push_back(Change{event->wd, std::string(event->name)});
      at += sizeof(inotify_event) + event->len;
    }
  }
}

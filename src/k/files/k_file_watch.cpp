// The inotify watch of the folders of the files that providers read. Folders,
// not files, are watched: a save that writes a new file and renames it over
// the old one would end a watch on the old file's inode.
#include "k/files/k_file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <set>


namespace {

constexpr uint32_t kEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE;

}  // namespace

K_fileWatch::K_fileWatch(Callback callback)
    : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), callback_(std::move(callback)) {}

K_fileWatch::~K_fileWatch() {
  if (fd_ >= 0) close(fd_);
}

int K_fileWatch::watchFile(const char16_t* pathname) {
  if (fd_ < 0 || !pathname) return 1;
  U_val value = U_val::newText(pathname);
  std::string path = value.toStdString();
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash + 1 == path.size()) return 1;
  std::string folder = slash ? path.substr(0, slash) : "/";
  int wd = inotify_add_watch(fd_, folder.c_str(), kEvents);
  if (wd < 0) return 1;
  files_[wd][path.substr(slash + 1)] = value;
  return Ok;
}

int K_fileWatch::processPendingNotifications() {
  if (fd_ < 0) return 0;
  // One callback per file and batch: an editor's save brings several events.
  std::set<std::pair<int, std::string>> changed;
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
      const inotify_event* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->len > 0 && files_.count(event->wd) && files_[event->wd].count(event->name))
        changed.insert({event->wd, event->name});
      at += ssize_t(sizeof(inotify_event) + event->len);
    }
  }
  // A callback may watch further files; copies keep the walk safe.
  int calls = 0;
  for (const auto& [wd, name] : changed) {
    U_val pathname = files_[wd][name];
    callback_(pathname);
    ++calls;
  }
  return calls;
}

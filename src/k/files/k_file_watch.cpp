// The watch of the folders of the files that providers read, on the os
// layer's folder watch (which explains why folders, not files, are watched).
#include "k/files/k_file_watch.h"

#include <set>
#include <vector>

K_fileWatch::K_fileWatch(Callback callback) : callback_(std::move(callback)) {}

K_fileWatch::~K_fileWatch() = default;

int K_fileWatch::watchFile(const char16_t* pathname) {
  if (watch_.descriptor() < 0 || !pathname) return 1;
  U_val value = U_val::newText(pathname);
  std::string path = value.toStdString();
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash + 1 == path.size()) return 1;
  std::string folder = slash ? path.substr(0, slash) : "/";
  int id = watch_.watchFolder(folder);
  if (id < 0) return 1;
  files_[id][path.substr(slash + 1)] = value;
  return Ok;
}

int K_fileWatch::processPendingNotifications() {
  if (watch_.descriptor() < 0) return 0;
  std::vector<Os::Watch::Change> queued;
  watch_.readChanges(&queued);
  // One callback per file and batch: an editor's save brings several events.
  std::set<std::pair<int, std::string>> changed;
  for (const Os::Watch::Change& change : queued)
    if (files_.count(change.folder) && files_[change.folder].count(change.name))
      changed.insert({change.folder, change.name});
  // A callback may watch further files; copies keep the walk safe.
  int calls = 0;
  for (const auto& [folder, name] : changed) {
    U_val pathname = files_[folder][name];
    callback_(pathname);
    ++calls;
  }
  return calls;
}

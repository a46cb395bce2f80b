// The watch of the folders of the files that providers read and of the
// application folder's tree, on the os layer's folder watch (which explains
// why folders, not files, are watched).
#include "k/files/k_file_watch.h"

#include <algorithm>
#include <set>
#include <vector>

#include "os/os_files.h"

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
  fileFolders_[id] = folder;
  return Ok;
}

int K_fileWatch::processPendingNotifications() {
  if (watch_.descriptor() < 0) return 0;
  std::vector<Os::Watch::Change> queued;
  watch_.readChanges(&queued);
  // One callback per file and batch: an editor's save brings several events.
  std::set<std::pair<int, std::string>> changed;
  for (const Os::Watch::Change& change : queued) {
    if (change.action == Os::Watch::Action::Overflow) {
      // Changes were lost: every watched file may have changed.
      if (treeCallback_) treeCallback_(TreeError, std::string());
      for (const auto& [folder, names] : files_)
        for (const auto& entry : names) changed.insert({folder, entry.first});
      continue;
    }
    auto tree = treeIds_.find(change.folder);
    bool inTree = tree != treeIds_.end();
    // The tree's notification covers a watched file in the same folder.
    auto folder = fileFolders_.find(change.folder);
    bool coveredByTree = inTree && folder != fileFolders_.end() && folder->second == treeAbsolute(tree->second);
    if (inTree) {
      std::string parent = tree->second;
      handleTreeChange(change, parent);
    }
    if (change.action == Os::Watch::Action::FolderGone) continue;
    if (!coveredByTree && files_.count(change.folder) && files_[change.folder].count(change.name))
      changed.insert({change.folder, change.name});
  }
  // A callback may watch further files; copies keep the walk safe.
  int calls = 0;
  for (const auto& [folder, name] : changed) {
    U_val pathname = files_[folder][name];
    callback_(pathname);
    ++calls;
  }
  return calls;
}

// ---- The tree --------------------------------------------------------------------------

std::string K_fileWatch::treeAbsolute(const std::string& relative) const {
  if (relative.empty()) return treeRoot_;
  return treeRoot_ == "/" ? "/" + relative : treeRoot_ + "/" + relative;
}

int K_fileWatch::watchTree(const std::string& root, const std::vector<std::string>& subfolders, TreeCallback callback) {
  unwatchTree();
  if (watch_.descriptor() < 0 || root.empty()) return 1;
  std::string trimmed = root;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  int id = watch_.watchFolder(trimmed);
  if (id < 0) return 1;
  treeRoot_ = trimmed;
  treeSubfolders_ = subfolders;
  treeCallback_ = std::move(callback);
  treeIds_[id] = std::string();
  std::vector<std::string> names;
  Os::listFolder(treeRoot_, &names);
  for (const std::string& name : names)
    if (recursesInto(std::string(), name)) addTreeFolder(name, false);
  return Ok;
}

void K_fileWatch::unwatchTree() {
  for (const auto& [id, relative] : treeIds_)
    if (!fileFolders_.count(id)) watch_.unwatchFolder(id);
  treeIds_.clear();
  treeCallback_ = nullptr;
  treeRoot_.clear();
  treeSubfolders_.clear();
}

std::vector<std::string> K_fileWatch::treeFolders() const {
  std::vector<std::string> folders;
  for (const auto& entry : treeIds_) folders.push_back(entry.second);
  std::sort(folders.begin(), folders.end());
  return folders;
}

// Below the root, only the data folders; inside them, every folder.
bool K_fileWatch::recursesInto(const std::string& parent, const std::string& name) const {
  if (!parent.empty()) return true;
  return std::find(treeSubfolders_.begin(), treeSubfolders_.end(), name) != treeSubfolders_.end();
}

void K_fileWatch::addTreeFolder(const std::string& relative, bool report) {
  if (treeRoot_.empty()) return;
  std::string path = treeAbsolute(relative);
  Os::FileInfo info;
  // A link to a folder is not entered: it may lead out of the tree, or round
  // into it again.
  if (Os::lstat(path, &info) != 0 || !info.isFolder) return;
  int id = watch_.watchFolder(path);
  if (id < 0) return;
  treeIds_[id] = relative;
  // Entries made before the watch began were not seen: a folder made and
  // filled at once would otherwise keep its files unreported.
  std::vector<std::string> names;
  Os::listFolder(path, &names);
  for (const std::string& name : names) {
    std::string inner = relative + "/" + name;
    if (report && treeCallback_) treeCallback_(TreeAdded, inner);
    addTreeFolder(inner, report);
  }
}

void K_fileWatch::dropTreeFolders(const std::string& relative) {
  std::string prefix = relative + "/";
  for (auto it = treeIds_.begin(); it != treeIds_.end();) {
    if (it->second == relative || it->second.compare(0, prefix.size(), prefix) == 0) {
      if (!fileFolders_.count(it->first)) watch_.unwatchFolder(it->first);
      it = treeIds_.erase(it);
    } else {
      ++it;
    }
  }
}

void K_fileWatch::handleTreeChange(const Os::Watch::Change& change, const std::string& parent) {
  using Action = Os::Watch::Action;
  if (change.action == Action::FolderGone) {
    // The parent reported the removal; the id is spent.
    treeIds_.erase(change.folder);
    if (parent.empty()) unwatchTree();
    return;
  }
  std::string relative = parent.empty() ? change.name : parent + "/" + change.name;
  TreeAction action = TreeModified;
  switch (change.action) {
    case Action::Added: action = TreeAdded; break;
    case Action::Removed: action = TreeRemoved; break;
    case Action::RenamedFrom: action = TreeOldName; break;
    case Action::RenamedTo: action = TreeNewName; break;
    default: action = TreeModified; break;
  }
  if (change.isFolder && (action == TreeOldName || action == TreeRemoved)) dropTreeFolders(relative);
  // The callback may end the tree (the platform going): nothing of it is
  // used after the call.
  TreeCallback callback = treeCallback_;
  if (callback) callback(action, relative);
  if (change.isFolder && (action == TreeAdded || action == TreeNewName) && recursesInto(parent, change.name))
    addTreeFolder(relative, true);
}

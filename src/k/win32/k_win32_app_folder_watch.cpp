// The application folder's watch: the folder's own entries and its data
// folders (with every folder inside them) are watched through the platform's
// file watch, so that a style sheet, script or settings file saved while the
// program runs reaches its providers. Each change is logged "FNI <action
// number> <action> <name>", queued, and posted as change by the run loop,
// with the name relative to the application folder. A build tree inside the
// folder is not watched.
#include "k/files/k_file_val_provider.h"
#include "k/files/k_file_watch.h"
#include "k/util/k_fireworks_util.h"
#include "k/win32/k_win32_platform.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"

namespace {

// The action's name: 1 ADD, 2 DEL, 3 MOD, 4 OLD_NAME, 5 NEW_NAME, any other
// number error.
const char* actionName(int action) {
  static const char* const kNames[] = {"error", "ADD", "DEL", "MOD", "OLD_NAME", "NEW_NAME"};
  return kNames[action >= 1 && action <= 5 ? action : 0];
}

}  // namespace

const std::vector<std::string>& K_win32Platform::watchedDataFolders() {
  static const std::vector<std::string> folders = {"app", "kml", "gpu", "textures", "translations", "icons"};
  return folders;
}

void K_win32Platform::startAppFolderWatch() {
  K_fileWatch& watch = K_fileProviders::fileWatch(*this);
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> weak = token;
  std::string root = U_string::toUtf8String(appDirectory_);
  int status = watch.watchTree(root, watchedDataFolders(),
                               [this, weak](K_fileWatch::TreeAction action, const std::string& name) {
                                 if (!weak.expired()) queueFileChange(int(action), name);
                               });
  if (status != Ok) {
    K_LOG_PRINTF("ERROR: cannot watch the application folder %s; files saved while the program runs are not seen",
                 root.c_str());
    return;
  }
  appWatchToken_ = token;
}

// Unsent notifications go with the watch.
void K_win32Platform::stopAppFolderWatch() {
  if (K_fileWatch* watch = K_fileProviders::existingFileWatch(*this)) watch->unwatchTree();
  appWatchToken_.reset();
  pendingFileChanges_.clear();
}

void K_win32Platform::queueFileChange(int action, const std::string& relativeName) {
  const char* name = actionName(action);
  K_LOG_PRINTF("FNI %d %s %s", action, name, relativeName.c_str());
  std::u16string wide(name, name + std::char_traits<char>::length(name));
  pendingFileChanges_.push_back(PendingFileChange{U::internSymbol(wide.c_str()), relativeName});
}

// The action does not reach the event: listeners re-read what they watch.
int K_win32Platform::postPendingFileChanges() {
  std::vector<PendingFileChange> pending;
  pending.swap(pendingFileChanges_);
  int posted = 0;
  for (const PendingFileChange& change : pending) {
    // A lost-changes record names no file.
    if (change.name.empty()) continue;
    postFileChange(U_val::newText(U_string::fromUtf8String(change.name).c_str()));
    ++posted;
  }
  return posted;
}

int K_win32Platform::fileWatchDescriptorToPoll() const {
  K_fileWatch* watch = K_fileProviders::existingFileWatch(*this);
  return watch ? watch->descriptor() : -1;
}

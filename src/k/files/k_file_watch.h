// K_fileWatch: notices through the os layer's folder watch that files
// written by other programs (an editor saving a settings file) changed on
// disk. The descriptor joins the run loop's poll; when it is readable,
// processPendingNotifications calls back once per watched file that changed.
// It also watches one folder tree (the application folder): the root's own
// entries, the named sub-folders and every folder below those, new folders
// as they appear; each change there reaches the tree's callback with its
// action and its name relative to the root. A file watched for itself inside
// the tree is reported by the tree alone, so one save is one notification.
// UI thread only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "os/os_watch.h"
#include "u/value/u_val.h"

class K_fileWatch {
 public:
  // Receives the pathname value the file was watched under.
  using Callback = std::function<void(const U_val& pathname)>;
  // The tree's actions.
  enum TreeAction { TreeError = 0, TreeAdded = 1, TreeRemoved = 2, TreeModified = 3, TreeOldName = 4, TreeNewName = 5 };
  // The action and the name relative to the root, '/'-separated (empty for
  // TreeError: the system lost changes).
  using TreeCallback = std::function<void(TreeAction action, const std::string& relativeName)>;

  explicit K_fileWatch(Callback callback);
  K_fileWatch(const K_fileWatch&) = delete;
  K_fileWatch& operator=(const K_fileWatch&) = delete;
  ~K_fileWatch();

  // Non-blocking; -1 when the system gave no watch.
  int descriptor() const { return watch_.descriptor(); }
  // Watches the file's folder for the file being written, replaced (a safe
  // save renames over it), made or deleted; 1 when the folder cannot be
  // watched.
  int watchFile(const char16_t* pathname);
  // True while some file is watched for itself.
  bool watchesFiles() const { return !files_.empty(); }
  // Reads what is queued without waiting; answers how many callbacks it made.
  int processPendingNotifications();

  // Watches the tree (replacing an earlier one); 1 when the root cannot be
  // watched. Folders reached through symbolic links are not entered.
  int watchTree(const std::string& root, const std::vector<std::string>& subfolders, TreeCallback callback);
  // Stops the tree's watches (those a watched file shares stay).
  void unwatchTree();
  // The folders of the tree being watched, relative to the root ("" is the
  // root itself), sorted.
  std::vector<std::string> treeFolders() const;

 private:
  // Watches the folder (relative to the tree's root) and every folder in it;
  // with report, each entry found is reported as added.
  void addTreeFolder(const std::string& relative, bool report);
  void dropTreeFolders(const std::string& relative);
  bool recursesInto(const std::string& parent, const std::string& name) const;
  void handleTreeChange(const Os::Watch::Change& change, const std::string& parent);
  std::string treeAbsolute(const std::string& relative) const;

  Os::Watch watch_;
  Callback callback_;
  // Folder id → file name in that folder → pathname value.
  std::map<int, std::map<std::string, U_val>> files_;
  // Folder id → the folder's path, for the watched files' folders.
  std::map<int, std::string> fileFolders_;
  std::string treeRoot_;
  std::vector<std::string> treeSubfolders_;
  TreeCallback treeCallback_;
  // Folder id → path relative to the root.
  std::map<int, std::string> treeIds_;
};

// K_fileWatch: notices through the os layer's folder watch that files
// written by other programs (an editor saving a settings file) changed on
// disk. The descriptor joins the run loop's poll; when it is readable,
// processPendingNotifications calls back once per watched file that changed.
// UI thread only.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "os/os_watch.h"
#include "u/value/u_val.h"

class K_fileWatch {
 public:
  // Receives the pathname value the file was watched under.
  using Callback = std::function<void(const U_val& pathname)>;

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
  // Reads what is queued without waiting; answers how many callbacks it made.
  int processPendingNotifications();

 private:
  Os::Watch watch_;
  Callback callback_;
  // Folder id → file name in that folder → pathname value.
  std::map<int, std::map<std::string, U_val>> files_;
};

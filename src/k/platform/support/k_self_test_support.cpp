// The self-tests' scratch folder.
#include "k/platform/support/k_self_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "k/platform/k_folders.h"
#include "os/os_files.h"
#include "u/text/u_char.h"
#include "u/text/u_string.h"

// In the per-user folder's temp/ first; where that cannot be made (a
// read-only home), in the system's temporary folder.
K_selfTestScratch::K_selfTestScratch() {
  std::vector<std::string> roots;
  // Left out of the list when the user folders cannot be made, so the system folder is then tried
  // first.
  if (K_folders::makeUserFolders() == Ok) roots.push_back(K_folders::userFolder().toStdString() + "/temp");
  const char* tmp = std::getenv("TMPDIR");
  // A relative TMPDIR is passed over, since folder() promises an absolute path.
  roots.push_back(tmp && tmp[0] == '/' ? tmp : "/tmp");
  for (const std::string& root : roots) {
    // The result is not looked at: if the root is unusable, making the temporary folder in it
    // fails and the next root is tried. When all fail, folder_ stays empty and ok() is false.
    Os::makeFolder(root, 0700);
    std::string pattern = root + "/self_test_XXXXXX";
    if (Os::makeTemporaryFolder(&pattern) == 0) {
      folder_ = pattern;
      return;
    }
  }
}

K_selfTestScratch::~K_selfTestScratch() {
  // With no folder made there is nothing to remove, and an empty path must not reach removeTree.
  if (!folder_.empty()) Os::removeTree(folder_);
}

std::u16string K_selfTestScratch::widePath(const char* name) const { return U_string::fromUtf8String(path(name)); }

std::u16string K_selfTestScratch::wideFolder() const { return U_string::fromUtf8String(folder_); }

bool K_selfTestScratch::write(const char* name, const std::string& bytes) const {
  std::FILE* f = std::fopen(path(name).c_str(), "wb");
  if (!f) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The file is closed even after a short write, and closing must succeed too, because buffered
  // bytes may only be written then.
  return std::fclose(f) == 0 && written;
}

bool K_selfTestScratch::exists(const char* name) const {
  Os::FileInfo info;
  return Os::stat(path(name), &info) == 0;
}

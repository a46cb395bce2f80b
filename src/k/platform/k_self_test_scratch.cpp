// The self-tests' scratch folder.
#include "k/platform/k_self_test_scratch.h"

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "k/files/k_folders.h"
#include "u/text/u_char.h"
#include "u/text/u_string.h"

namespace {

int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

}  // namespace

// In the per-user folder's temp/ first; where that cannot be made (a
// read-only home), in the system's temporary folder.
K_selfTestScratch::K_selfTestScratch() {
  std::vector<std::string> roots;
  if (K_folders::makeUserFolders() == Ok) roots.push_back(K_folders::userFolder().toStdString() + "/temp");
  const char* tmp = getenv("TMPDIR");
  roots.push_back(tmp && tmp[0] == '/' ? tmp : "/tmp");
  for (const std::string& root : roots) {
    mkdir(root.c_str(), 0700);
    std::string pattern = root + "/self_test_XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (mkdtemp(buffer.data())) {
      folder_ = buffer.data();
      return;
    }
  }
}

K_selfTestScratch::~K_selfTestScratch() {
  if (!folder_.empty()) nftw(folder_.c_str(), removeEntry, 8, FTW_DEPTH | FTW_PHYS);
}

std::u16string K_selfTestScratch::widePath(const char* name) const { return U_string::fromUtf8String(path(name)); }

std::u16string K_selfTestScratch::wideFolder() const { return U_string::fromUtf8String(folder_); }

bool K_selfTestScratch::write(const char* name, const std::string& bytes) const {
  std::FILE* f = std::fopen(path(name).c_str(), "wb");
  if (!f) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
}

bool K_selfTestScratch::exists(const char* name) const {
  struct stat st;
  return stat(path(name).c_str(), &st) == 0;
}

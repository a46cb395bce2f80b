// The self-tests' scratch folder.
#include "k/k_self_test_scratch.h"

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "u/u_char.h"

namespace {

// Gives a self-test its own folder on disk: the constructor makes one with a unique name under a
// root taken from the environment, the name helpers and write work inside it, and the destructor
// hands every entry to removeEntry.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

}  // namespace

K_selfTestScratch::K_selfTestScratch() {
  const char* root = getenv("CORVEL3D_USER_DIR");
  if (!root || !*root) root = getenv("TMPDIR");
  if (!root || !*root || root[0] != '/') root = "/tmp";
  // An existing root makes this fail harmlessly; a root that cannot be used shows up when mkdtemp
  // fails, which leaves folder_ empty.
  mkdir(root, 0777);
  std::string pattern = std::string(root) + "/self_test_XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back(0);
  if (mkdtemp(buffer.data())) folder_ = buffer.data();
}

K_selfTestScratch::~K_selfTestScratch() {
  // FTW_DEPTH visits contents before their folder, which remove needs empty; FTW_PHYS keeps links
  // from being followed out of the tree.
  if (!folder_.empty()) nftw(folder_.c_str(), removeEntry, 8, FTW_DEPTH | FTW_PHYS);
}

namespace {

std::u16string wideOf(const std::string& utf8) {
  char16_t* wide = U_char::newWcsFromUtf8(utf8.c_str());
  std::u16string out = wide ? wide : u"";
  delete[] wide;
  return out;
}

}  // namespace

std::u16string K_selfTestScratch::widePath(const char* name) const { return wideOf(path(name)); }

std::u16string K_selfTestScratch::wideFolder() const { return wideOf(folder_); }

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

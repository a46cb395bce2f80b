// A scratch folder for the built-in self-tests that need real files: made
// fresh under the per-user folder's temp/ (else the system's temporary
// folder), and removed with everything in it when the scratch object goes.
#pragma once

#include <string>

class K_selfTestScratch {
 public:
  K_selfTestScratch();
  ~K_selfTestScratch();
  K_selfTestScratch(const K_selfTestScratch&) = delete;
  K_selfTestScratch& operator=(const K_selfTestScratch&) = delete;

  // False when no folder could be made.
  bool ok() const { return !folder_.empty(); }
  // The folder (UTF-8, absolute, no trailing '/').
  const std::string& folder() const { return folder_; }
  // The absolute pathname of a file name in the folder, as UTF-8 and as wide text.
  std::string path(const char* name) const { return folder_ + "/" + name; }
  std::u16string widePath(const char* name) const;
  std::u16string wideFolder() const;
  // Writes the bytes as the whole file; false on failure.
  bool write(const char* name, const std::string& bytes) const;
  bool exists(const char* name) const;

 private:
  std::string folder_;
};

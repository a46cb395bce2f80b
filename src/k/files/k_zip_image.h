// K_zipImage: a whole zip archive built in memory from a list of entries and
// written in one pass, and an archive opened once for reading its entries
// with limits counted as they inflate.
//
// Writing never touches the target until the new archive is complete: the
// bytes go to the temporary name beside it (K_safeSave::temporaryPathname),
// are flushed, and that file is renamed over the target in one step. A failure
// at any step leaves the previous file byte for byte and names the step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class K_platformApi;
struct zip;

namespace K_zipImage {

struct Entry {
  std::string name;  // UTF-8
  const uint8_t* bytes = nullptr;
  size_t length = 0;
  bool stored = false;  // without compression
};

// The archive of the entries, in their order, as bytes; 1 with *error set.
int newArchiveBytes(std::vector<uint8_t>* out, const std::vector<Entry>& entries, std::string* error);

// Builds the archive and replaces the target with it (resolved against the
// platform's current directory). On failure *failedStep names the step and
// the system's error text; the target is as it was and no temporary file
// stays.
int writeArchive(K_platformApi* platform, const char16_t* target, const std::vector<Entry>& entries,
                 std::string* failedStep);

// Test-only seams: a pause at each named step of writeArchive ("build",
// "temporary", "write", "flush", "rename", "done"), and writes that fail
// after a number of bytes (SIZE_MAX: never).
struct TestHooks {
  void (*pause)(const char* step) = nullptr;
  size_t failWritesAfterBytes = SIZE_MAX;
};
TestHooks& testHooks();

// One archive opened once (checked for consistency), read entry by entry.
class Reader {
 public:
  enum Status { Read = 0, Missing = 1, TooLarge = 2, Damaged = 3 };

  // Not an archive (or unreadable): isOpen() false.
  explicit Reader(const std::string& path);
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  bool isOpen() const { return archive_ != nullptr; }
  // The entry names in the archive's order.
  std::vector<std::string> names() const;
  // The entry's bytes, at most limit of them: an entry whose stated size is
  // past the limit is refused at once, and the bytes are counted as they
  // inflate, since a smaller stated size is never trusted. A short entry or a
  // failed CRC is Damaged.
  Status read(const std::string& name, size_t limit, std::vector<uint8_t>* out) const;

 private:
  zip* archive_ = nullptr;
};

}  // namespace K_zipImage

// The platform's file services on the os layer: UTF-16 pathnames in, the
// platform's status results and values out.
#include "k/files/k_posix_files.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "os/os_files.h"
#include "os/os_lock.h"
#include "os/os_mmap.h"
#include "u/text/u_string.h"

namespace {

// Each function turns its pathname into UTF-8, calls the os layer and translates the answer,
// mostly from 0 for success to Ok or a truth value. A null pathname becomes an empty string here,
// so functions that must refuse null test for it before converting; statOf does that for the file
// queries.
std::string utf8(const char16_t* text) { return text ? U_string::toUtf8String(text) : std::string(); }

// Owns the mapping, so the pointer from data() is good only while a shared_ptr to this object
// remains.
class OsMmap : public K_mmap {
 public:
  explicit OsMmap(std::unique_ptr<Os::Mapping> mapping) : mapping_(std::move(mapping)) {}
  void* data() override { return mapping_->data(); }

 private:
  std::unique_ptr<Os::Mapping> mapping_;
};

bool statOf(const char16_t* pathname, Os::FileInfo* info) { return pathname && Os::stat(utf8(pathname), info) == 0; }

}  // namespace

bool K_posix::isDirectory(const char16_t* pathname) {
  Os::FileInfo info;
  return statOf(pathname, &info) && info.isFolder;
}

void K_posix::listDirectory(U_val* out, const char16_t* pattern) {
  if (!out) return;
  *out = U_val();
  std::string full = utf8(pattern);
  size_t slash = full.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : full.substr(0, slash ? slash : 1);
  std::string wildcard = slash == std::string::npos ? full : full.substr(slash + 1);
  std::vector<std::string> entries;
  if (Os::listFolder(folder, &entries) != 0) return;
  U_array* list = nullptr;
  for (const std::string& name : entries) {
    if (!Os::wildcardMatches(wildcard, name)) continue;
    // Made at the first match, so that no match leaves *out undefined rather than an empty array.
    if (!list) list = new U_array();
    list->setAtIndex(list->length(), U_val::newTextFromUtf8(name.c_str()));
  }
  if (list) *out = U_val(false, list);
}

int K_posix::deleteFile(const char16_t* pathname) { return pathname && Os::removeFile(utf8(pathname)) == 0 ? Ok : 1; }

bool K_posix::fileExists(const char16_t* pathname) {
  Os::FileInfo info;
  return statOf(pathname, &info) && !info.isFolder;
}

int K_posix::moveFileNoReplace(const char16_t* from, const char16_t* to) {
  if (!from || !to) return 1;
  return Os::renameNoReplace(utf8(from), utf8(to)) == 0 ? Ok : 1;
}

int K_posix::copyFile(const char16_t* from, const char16_t* to, bool failIfExists) {
  if (!from || !to) return 1;
  // The os call takes the opposite flag, whether replacing is allowed.
  return Os::copyFile(utf8(from), utf8(to), !failIfExists) == 0 ? Ok : 1;
}

int K_posix::fileSize(int32_t* out, const char16_t* pathname) {
  if (out) *out = 0;
  Os::FileInfo info;
  // The limit keeps the cast below from overflowing: 2147483647 bytes pass, one more fails.
  if (!statOf(pathname, &info) || info.isFolder || info.size > INT32_MAX) return 1;
  if (out) *out = int32_t(info.size);
  return Ok;
}

int K_posix::modTime(uint64_t* out, const char16_t* pathname) {
  Os::FileInfo info;
  // An earlier time would fall below zero in the unsigned result.
  if (!statOf(pathname, &info) || info.modifiedSeconds < -11644473600LL) return 1;
  const uint64_t secondsFrom1601To1970 = 11644473600ULL;
  // For 0 seconds and 250 nanoseconds after 1970 this gives 116444736000000002; the remainder
  // under 100 nanoseconds is dropped.
  if (out)
    *out = (uint64_t(info.modifiedSeconds) + secondsFrom1601To1970) * 10000000ULL +
           uint64_t(info.modifiedNanoseconds) / 100;
  return Ok;
}

std::shared_ptr<K_mmap> K_posix::mmapFile(const char16_t* pathname, uint32_t length, bool readOnly) {
  // A mapping of zero bytes is not possible with mmap.
  if (!pathname || length == 0) return nullptr;
  std::unique_ptr<Os::Mapping> mapping = Os::mapFile(utf8(pathname), length, readOnly);
  if (!mapping) return nullptr;
  return std::make_shared<OsMmap>(std::move(mapping));
}

// Answers the descriptor itself, so callers compare with -1, not Ok.
int K_posix::openLocked(const char16_t* pathname) { return pathname ? Os::openLocked(utf8(pathname)) : -1; }

bool K_posix::isLockedElsewhere(const char16_t* pathname) { return pathname && Os::isLockedElsewhere(utf8(pathname)); }

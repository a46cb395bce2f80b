// The platform base's whole-file services: reading, writing and comparing
// whole files, making a directory, and the file time cache. Pathnames cross
// to the operating system as UTF-8.
#include <climits>
#include <cstdio>
#include <string>

#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "os/os_files.h"
#include "os/os_io.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"

namespace {

std::string utf8Of(const char16_t* text) {
  uint8_t* bytes = nullptr;
  size_t size = 0;
  if (!text || U_string::newUtf8EncodedTextFromInternalWcs(&bytes, &size, text, false, U_char::LineEndingsLf) != Ok)
    return std::string();
  std::string out(reinterpret_cast<const char*>(bytes), size);
  delete[] bytes;
  return out;
}

// Steps after opening; prints the two failure codes as the callers expect.
int readOpenFile(int fd, uint64_t size, uint8_t** outBytes, uint32_t* outLength) {
  if (size > UINT32_MAX) {
    std::printf("EEE4\n");
    return 1;
  }
  uint32_t length = static_cast<uint32_t>(size);
  uint8_t* bytes = new uint8_t[length ? length : 1];
  // The length the file had when opened; a file cut short since fails.
  size_t done = 0;
  while (done < length) {
    size_t got = 0;
    if (Os::readSome(fd, bytes + done, length - done, &got) != 0 || got == 0) break;
    done += got;
  }
  if (done != length) {
    std::printf("EEE5\n");
    delete[] bytes;
    return 1;
  }
  *outBytes = bytes;
  *outLength = length;
  return Ok;
}

}  // namespace

// Reading and writing resolve a relative pathname alike: against the
// platform's current directory, never the process's.
std::string K_platformApi::systemPathname(const char16_t* pathname) {
  char16_t* resolved = K_pathname::newAbsolutePathname(*this, pathname);
  std::string out = utf8Of(resolved);
  delete[] resolved;
  return out;
}

int K_platformApi::newReadBinaryFile(uint8_t** outBytes, uint32_t* outLength, const char16_t* pathname) {
  if (!outBytes || !outLength || !pathname) return 1;
  int fd = -1;
  if (Os::openRead(systemPathname(pathname), &fd) != 0) return 1;
  // A directory opens for reading on Linux but is no file to read.
  Os::FileInfo info;
  bool regular = Os::fstat(fd, &info) == 0 && info.isRegular;
  int status = regular ? readOpenFile(fd, uint64_t(info.size), outBytes, outLength) : 1;
  Os::closeFd(fd);
  return status;
}

int K_platformApi::readBinaryFile(U_val* out, const U_val& pathname) {
  const char16_t* text = pathname.getWcsPermissive();
  if (!out || !text) return 1;
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  int status = newReadBinaryFile(&bytes, &length, text);
  if (status != Ok) return status;
  *out = U_val(false, new U_array(bytes, length));
  delete[] bytes;
  return Ok;
}

int K_platformApi::writeBinaryFile(const uint8_t* bytes, uint32_t length, const char16_t* pathname) {
  if (!pathname || (!bytes && length)) return 1;
  std::FILE* f = std::fopen(systemPathname(pathname).c_str(), "wb");
  if (!f) return 1;
  size_t written = length ? std::fwrite(bytes, 1, length, f) : 0;
  bool closed = std::fclose(f) == 0;
  return written == length && closed ? Ok : 1;
}

// Lengths first (clamped to the int range), then the contents as byte texts:
// a zero byte in both ends the comparison.
int K_platformApi::compareFiles(int* outComparison, const char16_t* pathnameA, const char16_t* pathnameB) {
  uint8_t* a = nullptr;
  uint8_t* b = nullptr;
  uint32_t lengthA = 0, lengthB = 0;
  if (!outComparison || newReadBinaryFile(&a, &lengthA, pathnameA) != Ok) return 1;
  if (newReadBinaryFile(&b, &lengthB, pathnameB) != Ok) {
    delete[] a;
    return 1;
  }
  int64_t comparison = int64_t(lengthA) - int64_t(lengthB);
  for (uint32_t i = 0; comparison == 0 && i < lengthA; ++i) {
    comparison = int64_t(a[i]) - int64_t(b[i]);
    if (a[i] == 0 && b[i] == 0) break;
  }
  delete[] a;
  delete[] b;
  *outComparison = comparison > INT_MAX ? INT_MAX : comparison < INT_MIN ? INT_MIN : static_cast<int>(comparison);
  return Ok;
}

int K_platformApi::makeDirectory(const char16_t* pathname) {
  if (!pathname || !pathname[0]) return 1;
  return Os::makeFolder(utf8Of(pathname), 0777) == 0 ? Ok : 1;
}

// One entry per pathname text: [shared file time, clock seconds when asked].
int K_platformApi::fileModTime(uint64_t* out, const char16_t* pathname) {
  if (!out || !pathname) return 1;
  double now = cacheClock_ ? cacheClock_() : U::nowSeconds();
  const char16_t* key = U::internString(pathname);
  U_map* cache = fileTimeCache_.getMapZ();
  if (const U_mapSlot* slot = cache->findSlot(U_mapKey(key)); slot && slot->value.isArray()) {
    U_array* entry = slot->value.u_.array;
    std::shared_ptr<uint64_t> time;
    double asked = 0;
    if (entry->elementAsValue(0).getSharedPtr(&time) == Ok && entry->elementAsValue(1).doublePermissive(&asked) == Ok &&
        now - asked < 1.0) {
      *out = *time;
      return Ok;
    }
  }
  uint64_t time = 0;
  int status = uncachedFileModTime(&time, pathname);
  if (status != Ok) return status;
  cache->setAtKey(key, U_val(false, new U_array{U_val(std::make_shared<uint64_t>(time)), U_val(now)}));
  *out = time;
  return Ok;
}

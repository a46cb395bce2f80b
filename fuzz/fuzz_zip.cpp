// libFuzzer target for reading zip archives. Each input is written to one
// temporary file, listed, and every listed entry read by name. libzip parses;
// what is tested is the wrapper around it: the listing, the size checks
// before a block is allocated, and reading an entry in full. An entry read
// must hold exactly the size the listing gave for it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "k/files/k_zip_archive.h"
#include "os/os_files.h"
#include "os/os_io.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// One file per process, removed when it ends.
const std::string& archivePath() {
  static const std::string path = [] {
    std::string p = "/tmp/corvel_fuzz_zip_XXXXXX";
    int fd = -1;
    if (Os::makeTemporaryFile(&p, 0, &fd) != 0) fail("mkstemp");
    Os::closeFd(fd);
    std::atexit([] { Os::removeFile(archivePath()); });
    return p;
  }();
  return path;
}

void writeArchive(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(archivePath().c_str(), "wb");
  if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) fail("cannot write the archive file");
}

const U_val& valueAt(U_map* map, U_symbol* key) {
  const U_mapSlot* slot = map->findSlot(U_mapKey(key));
  if (!slot) fail("a listed entry lacks its name or a size");
  return slot->value;
}

double sizeOf(const U_val& v) { return v.isInt() ? v.u_.i : v.isDouble() ? v.u_.d : -1; }

// Names that are not UTF-8 may meet another entry's name on their way through
// UTF-16, so a name's size is known only where the name is listed once.
bool isListedOnce(U_array* entries, const std::u16string& name) {
  int count = 0;
  for (uint32_t i = 0; i < entries->length(); ++i)
    if (name == valueAt(entries->mapAtIndexZ(i), S::name.get()).getWcsPermissive()) ++count;
  return count == 1;
}

void readEntry(K_zipArchive& zip, U_array* entries, U_map* entry) {
  const char16_t* text = valueAt(entry, S::name.get()).getWcsPermissive();
  double listedSize = sizeOf(valueAt(entry, S::size_uncompressed.get()));
  sizeOf(valueAt(entry, S::size_compressed.get()));
  K_zipArchive::isSafeEntryPath(text);
  uint8_t* bytes = reinterpret_cast<uint8_t*>(0x1);
  uint32_t length = 77;
  int status = zip.newReadEntry(&bytes, &length, text);
  if (status != Ok) {
    if (bytes || length) fail("a failed read left its outputs set");
    return;
  }
  if (!bytes) fail("a read entry has no block");
  if (length > K_zipArchive::kMaxEntrySize) fail("an entry was read beyond the limit");
  if (double(length) != listedSize && isListedOnce(entries, text)) fail("an entry's size differs from the listing's");
  delete[] bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  writeArchive(data, size);
  std::u16string path(archivePath().begin(), archivePath().end());
  K_zipArchive zip(nullptr, path.c_str());
  U_array* entries = zip.listEntries();
  for (uint32_t i = 0; i < entries->length(); ++i) {
    U_map* entry = entries->mapAtIndexZ(i);
    if (!entry) fail("a listing element is not a map");
    readEntry(zip, entries, entry);
  }
  U_array::release(entries);
  return 0;
}

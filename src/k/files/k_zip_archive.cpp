// K_zipArchive on libzip: listing, reading, writing with retries, deleting
// and extracting single entries. Entry names cross to libzip as UTF-8.
#include "k/files/k_zip_archive.h"

#include <zip.h>

#include <cstdint>
#include <vector>

#include <memory>
#include <new>
#include <string>

#include "k/platform/k_platform_api.h"
#include "os/os_files.h"
#include "os/os_io.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

namespace {

// Opens the archive afresh through openZip for each list, read, delete or write attempt and closes
// or discards it before returning, so the methods share only the platform and the pathname. A read
// copies one entry into a new block after checking its stated size. Changes gather in libzip and
// reach the disk in zip_close; a failed close still leaves a handle to discard. extractEntry joins
// the name check, the subfolders, newReadEntry and the temporary-file writer, in that order.
constexpr double kWriteRetrySeconds = 10.0;
constexpr int kWriteRetrySleepMs = 50;

// Sizes fit the value library's integers as long as they can; a larger size
// stays exact as a real.
U_val sizeValue(zip_uint64_t size) {
  // 2147483647 is still an int; 2147483648, one more, becomes a real.
  if (size <= static_cast<zip_uint64_t>(INT32_MAX)) return U_val(static_cast<int>(size));
  return U_val(static_cast<double>(size));
}

// Reads what the entry holds, which must be exactly size bytes: a shorter
// entry, a longer one or a failed check of its CRC all fail.
bool readEntryFully(zip_file_t* file, uint8_t* bytes, uint64_t size) {
  uint64_t got = 0;
  while (got < size) {
    // zip_fread may return less than asked, so the loop goes on after the bytes already held; 0
    // before size is reached means the entry is shorter than stated.
    zip_int64_t n = zip_fread(file, bytes + got, size - got);
    if (n <= 0) return false;
    got += static_cast<uint64_t>(n);
  }
  // Asking for one more byte makes libzip reach the end of the data, where it compares the CRC: 0
  // is a proper end, 1 a longer entry, -1 a failed check. For an empty entry this probe is the
  // whole test.
  uint8_t probe;
  return zip_fread(file, &probe, 1) == 0;
}

// The file appears under its name only once all its bytes are on disk: they
// go to a temporary file beside it, which is then renamed over the target.
int writeWholeFileAtomically(const uint8_t* bytes, uint64_t length, const std::string& target) {
  std::string name = target + ".part~XXXXXX";
  int fd = -1;
  if (Os::makeTemporaryFile(&name, 0, &fd) != 0) return 1;
  bool ok = Os::setMode(fd, 0644) == 0;
  ok = ok && Os::writeAll(fd, bytes, size_t(length)) == 0;
  // Flushed before the rename, since otherwise a crash could leave the final name on a file whose
  // bytes never reached the disk.
  ok = ok && Os::syncFile(fd) == 0;
  // The close stands before ok so that it runs even after a failed step; its own failure also
  // stops the rename.
  ok = Os::closeFd(fd) == 0 && ok;
  ok = ok && Os::rename(name, target) == 0;
  if (!ok) Os::removeFile(name);
  return ok ? Ok : 1;
}

}  // namespace

K_zipArchive::K_zipArchive(K_platformApi* platform, const char16_t* pathname)
    : platform_(platform), pathname_(false, U_array::newStringFromWcs(pathname)) {}

// Must run before the error is finished or its archive discarded, since the message text belongs
// to them.
void K_zipArchive::logZipError(zip_error_t* error) {
  U_LOG(u"libzip_code ~p", zip_error_code_zip(error));
  U_LOG(u"system_code ~p", zip_error_code_system(error));
  U_LOG(u"errstr '~p'", U_val::newTextFromUtf8(zip_error_strerror(error)));
}

zip_t* K_zipArchive::openZip(int flags) {
  std::string path = U_string::toUtf8String(pathname_.getWcsPermissive());
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_file_create(path.c_str(), 0, 0, &error);
  if (!source) {
    U_LOG(u"zip_source_file_create() failed for ~p", pathname_);
    logZipError(&error);
    zip_error_fini(&error);
    return nullptr;
  }
  // On success the archive owns the source and frees it itself; on failure the source is still
  // ours, hence the free below.
  zip_t* archive = zip_open_from_source(source, flags, &error);
  if (!archive) {
    U_LOG(u"zip_open_from_source() failed for ~p", pathname_);
    logZipError(&error);
    zip_source_free(source);
  }
  zip_error_fini(&error);
  return archive;
}

U_array* K_zipArchive::listEntries() {
  U_array* entries = new U_array();
  zip_t* archive = openZip(ZIP_CHECKCONS);
  if (!archive) {
    U_LOG(u"listEntries(): open_zip() failed, return empty array");
    return entries;
  }
  zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    // An entry that cannot be read is logged and left out, so the array can be shorter than count.
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0) {
      U_LOG(u"listEntries(): entry ~p cannot be read", static_cast<int>(i));
      logZipError(zip_get_error(archive));
      continue;
    }
    U_map* entry = new U_map();
    entry->setAtKey(S::name.get(), U_val::newTextFromUtf8((st.valid & ZIP_STAT_NAME) ? st.name : nullptr));
    entry->setAtKey(S::size_uncompressed.get(), sizeValue((st.valid & ZIP_STAT_SIZE) ? st.size : 0));
    entry->setAtKey(S::size_compressed.get(), sizeValue((st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0));
    entries->pushMap(entry);
    U_map::release(entry);
  }
  zip_discard(archive);
  return entries;
}

int K_zipArchive::newReadEntry(uint8_t** outBytes, uint32_t* outLength, const char16_t* entryName) {
  if (!outBytes || !outLength) return 1;
  *outBytes = nullptr;
  *outLength = 0;
  if (!entryName) return 1;
  zip_t* archive = openZip(ZIP_CHECKCONS);
  if (!archive) {
    U_LOG(u"newReadEntry(): open_zip() failed, return Error");
    return 1;
  }
  std::string name = U_string::toUtf8String(entryName);
  zip_int64_t index = zip_name_locate(archive, name.c_str(), 0);
  zip_stat_t st;
  // An entry without a stated size is refused too, since the size decides both the block and what
  // counts as complete.
  if (index < 0 || zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &st) != 0 ||
      !(st.valid & ZIP_STAT_SIZE)) {
    zip_discard(archive);
    return 1;
  }
  // The limit, 1073741824 bytes, also keeps the size within the 32 bits of *outLength.
  if (st.size > kMaxEntrySize) {
    U_LOG(u"newReadEntry(): entry ~p declares ~p bytes, more than allowed", U_val(entryName),
          static_cast<double>(st.size));
    zip_discard(archive);
    return 1;
  }
  // An empty entry still gets a one-byte block, so success gives a non-null pointer to delete[].
  // When memory runs out, bytes is null, the entry is not opened and the failure path below runs.
  uint8_t* bytes = new (std::nothrow) uint8_t[st.size ? st.size : 1];
  zip_file_t* file = bytes ? zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0) : nullptr;
  bool complete = file && readEntryFully(file, bytes, st.size);
  if (file) zip_fclose(file);
  zip_discard(archive);
  if (!complete) {
    U_LOG(u"newReadEntry(): entry ~p cannot be read in full", U_val(entryName));
    delete[] bytes;
    return 1;
  }
  *outBytes = bytes;
  *outLength = static_cast<uint32_t>(st.size);
  return Ok;
}

int K_zipArchive::deleteEntry(const char16_t* entryName) {
  if (!entryName) return 1;
  zip_t* archive = openZip(ZIP_CHECKCONS);
  if (!archive) {
    U_LOG(u"deleteEntry(): open_zip() failed, return Error");
    return 1;
  }
  std::string name = U_string::toUtf8String(entryName);
  zip_int64_t index = zip_name_locate(archive, name.c_str(), 0);
  if (index < 0) {
    zip_discard(archive);
    return 1;
  }
  // zip_delete only marks the entry; zip_close rewrites the file. A successful close frees the
  // archive, so zip_discard belongs to the failure path alone.
  if (zip_delete(archive, static_cast<zip_uint64_t>(index)) != 0 || zip_close(archive) != 0) {
    U_LOG(u"deleteEntry(): libzip failed for ~p", U_val(entryName));
    logZipError(zip_get_error(archive));
    zip_discard(archive);
    return 1;
  }
  return Ok;
}

double K_zipArchive::secondsNow() {
  double now = 0;
  return platform_ && platform_->nowSeconds(&now) == Ok ? now : U::nowSeconds();
}

int K_zipArchive::writeEntry(const uint8_t* bytes, uint32_t length, const char16_t* entryName, bool uncompressed) {
  U_LOG(u"writeEntry() uncompressed: ~p buflen: ~p entry_name: ~p", uncompressed, sizeValue(length), U_val(entryName));
  // Null bytes are accepted with length 0, which writes an empty entry.
  if (!entryName || (!bytes && length)) return 1;
  double start = secondsNow();
  int failures = 0;
  // Any failure is retried, whatever its cause, with a newly opened archive. The time is checked
  // after the sleep: a failure at 9.97 s sleeps to about 10.02 s and then gives up.
  while (writeEntryInternal(bytes, length, entryName, uncompressed) != Ok) {
    ++failures;
    U_LOG(u"writeEntry_internal() failed count ~p", failures);
    if (platform_) platform_->sleep(kWriteRetrySleepMs);
    if (secondsNow() - start >= kWriteRetrySeconds) return 1;
  }
  // Recorded only when an earlier attempt failed and a later one succeeded; giving up records
  // nothing.
  if (failures > 0 && platform_) {
    U_map* data = new U_map();
    data->setAtKey(S::num_failures.get(), U_val(failures));
    platform_->recordSessionEvent(S::zip_close_succeeded_after_previous_failure.get(), U_val(false, data));
  }
  return Ok;
}

int K_zipArchive::writeEntryInternal(const uint8_t* bytes, uint32_t length, const char16_t* entryName,
                                     bool uncompressed) {
  // ZIP_CREATE lets a missing archive start out empty instead of failing.
  zip_t* archive = openZip(ZIP_CREATE | ZIP_CHECKCONS);
  if (!archive) {
    U_LOG(u"writeEntry_internal(): open_zip() failed, return Error");
    return 1;
  }
  // libzip reads the caller's bytes only when the archive is closed below,
  // and never frees them.
  static const uint8_t kNoBytes = 0;
  zip_source_t* source = zip_source_buffer(archive, length ? bytes : &kNoBytes, length, 0);
  std::string name = U_string::toUtf8String(entryName);
  // Once added, the source belongs to the archive, so the later failure paths discard the archive
  // and leave the source alone; only a failed add frees it here.
  zip_int64_t index = source ? zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
  if (index < 0) {
    U_LOG(u"writeEntry_internal(): zip_file_add() failed");
    logZipError(zip_get_error(archive));
    zip_source_free(source);
    zip_discard(archive);
    return 1;
  }
  if (uncompressed && zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0) {
    U_LOG(u"writeEntry_internal(): zip_set_file_compression() failed");
    logZipError(zip_get_error(archive));
    zip_discard(archive);
    return 1;
  }
  if (zip_close(archive) != 0) {
    U_LOG(u"writeEntry_internal(): zip_close() failed");
    logZipError(zip_get_error(archive));
    zip_discard(archive);
    return 1;
  }
  return Ok;
}

bool K_zipArchive::isSafeEntryPath(const char16_t* entryName) {
  if (!entryName || !entryName[0] || entryName[0] == u'/') return false;
  std::u16string part;
  for (const char16_t* p = entryName;; ++p) {
    char16_t c = *p;
    // The end of the text closes the last part just as a slash does: "a/b" checks "a" and "b",
    // while "a//b" and "a/" fail on an empty part. A part such as "..a" passes, since whole parts
    // are compared.
    if (c == 0 || c == u'/') {
      if (part.empty() || part == u"." || part == u"..") return false;
      if (c == 0) return true;
      part.clear();
      continue;
    }
    // A backslash or a drive colon would name another place on some system
    // that later opens the folder; control characters name nothing sensible.
    if (c == u'\\' || c == u':' || c < 0x20 || c == 0x7F) return false;
    part.push_back(c);
  }
}

int K_zipArchive::extractEntry(const char16_t* entryName, const char16_t* folder) {
  if (!folder || !folder[0] || !isSafeEntryPath(entryName)) {
    U_LOG(u"extractEntry(): refused entry name ~p", U_val(entryName));
    return 1;
  }
  std::u16string target = folder;
  if (target.back() != u'/') target.push_back(u'/');
  // Subfolders first, one level at a time.
  for (const char16_t* p = entryName; *p; ++p) {
    // For folder "out" and entry "a/b/c.txt" this makes "out/a", then "out/a/b"; the folder itself
    // is not made here.
    if (*p == u'/') {
      std::u16string sub = target + std::u16string(entryName, p - entryName);
      if (!platform_ || platform_->makeDirectory(sub.c_str()) != Ok) return 1;
    }
  }
  target += entryName;
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  // The whole entry is read and checked first, so a damaged one does not replace an existing file.
  if (newReadEntry(&bytes, &length, entryName) != Ok) return 1;
  int status = writeWholeFileAtomically(bytes, length, U_string::toUtf8String(target.c_str()));
  delete[] bytes;
  return status;
}

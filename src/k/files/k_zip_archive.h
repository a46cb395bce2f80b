// K_zipArchive: whole-entry access to a zip archive on disk (show files and
// effect collections). Every call opens the archive, does one thing and closes
// it again, so nothing stays open between calls and a successful write is on
// disk when the call returns. UI thread only.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class K_platformApi;
struct zip;
struct zip_error;

class K_zipArchive {
 public:
  // The most an entry may hold when read into memory or extracted: sizes
  // written inside an archive are not trusted beyond it.
  static constexpr uint64_t kMaxEntrySize = uint64_t(1) << 30;

  // Stores both; touches no file.
  K_zipArchive(K_platformApi* platform, const char16_t* pathname);

  // New array of {name size_uncompressed size_compressed} in the archive's
  // order; empty when the archive cannot be opened or listed.
  U_array* listEntries();
  // The entry's bytes in a new block (delete[]) of exactly its size. On
  // failure *outBytes is null and *outLength 0.
  int newReadEntry(uint8_t** outBytes, uint32_t* outLength, const char16_t* entryName);
  // Adds the entry or replaces the one of that name, retrying every 50 ms for
  // up to 10 s while the archive cannot be written.
  int writeEntry(const uint8_t* bytes, uint32_t length, const char16_t* entryName, bool uncompressed);
  // Ok when the entry was deleted and the archive rewritten; 1 when there is
  // no such entry or the archive cannot be opened or rewritten.
  int deleteEntry(const char16_t* entryName);
  // Writes the entry as the file folder/entryName (subfolders made as
  // needed). Names that would leave the folder are refused, and the file
  // appears only once it is complete.
  int extractEntry(const char16_t* entryName, const char16_t* folder);

  // True for a relative name whose parts are neither empty, "." nor "..",
  // with no drive, no backslash and no control character.
  static bool isSafeEntryPath(const char16_t* entryName);

 private:
  zip* openZip(int flags);
  int writeEntryInternal(const uint8_t* bytes, uint32_t length, const char16_t* entryName, bool uncompressed);
  static void logZipError(zip_error* error);
  double secondsNow();

  K_platformApi* platform_;
  U_val pathname_;
};

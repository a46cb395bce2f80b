// Helpers for the tests of the per-user folders, the session log and the file
// value providers: a platform with real folder listings, deletion and memory
// maps, a scope that points the per-user folder at a fresh folder, and small
// file helpers.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "k/files/k_posix_files.h"
#include "k/session/k_byte_ring.h"
#include "k_test_support.h"

// A fresh per-user folder (not yet made) for the scope's life.
class UserDirScope {
 public:
  UserDirScope() : path(newScratchFolder() + "/user"), env_("CORVEL3D_USER_DIR", path) {}
  std::string logs() const { return path + "/corvel3d-files/logs"; }
  const std::string path;

 private:
  ScopedEnv env_;
};

// A platform whose folder, deletion and map operations reach the file system,
// and which counts its whole-file reads.
class FilePlatform : public TestPlatform {
 public:
  int reads = 0;
  bool mapsWork = true;

  bool isDirectory(const char16_t* pathname) override { return K_posix::isDirectory(pathname); }
  void listDirectory(U_val* out, const char16_t* pattern) override { K_posix::listDirectory(out, pattern); }
  int deleteFile(const char16_t* pathname) override { return K_posix::deleteFile(pathname); }
  std::shared_ptr<K_mmap> mmapFile(const char16_t* pathname, uint32_t length, bool readOnly) override {
    return mapsWork ? K_posix::mmapFile(pathname, length, readOnly) : nullptr;
  }
  int newReadBinaryFile(uint8_t** outBytes, uint32_t* outLength, const char16_t* pathname) override {
    ++reads;
    return K_platformApi::newReadBinaryFile(outBytes, outLength, pathname);
  }

  uint32_t logBytesWritten() {
    const std::shared_ptr<K_byteRing>& ring = K_sessionState::of(*this).logRing;
    return ring ? ring->total() : 0;
  }
  uint32_t logPosition() {
    const std::shared_ptr<K_byteRing>& ring = K_sessionState::of(*this).logRing;
    return ring ? ring->position() : 0;
  }
  // States a second opening must refuse.
  void setLogFileNameOnly() { K_sessionState::of(*this).logFileName = new U_array(u"somewhere"); }
  void setLogRingOnly() { K_sessionState::of(*this).logRing = std::make_shared<K_byteRing>(nullptr, 0); }
};

inline std::string textOf(const U_val& v) { return v.toStdString(); }

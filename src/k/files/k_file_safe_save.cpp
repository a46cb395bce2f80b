// Saving without risk: the steps of K_safeSave, replacing a finished file
// over its target, and writing bytes safely. A save never deletes the only
// copy of the user's file: the old one stays in place until the new one is
// complete on the disk and takes its name in a single rename.
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "k/files/k_file.h"
#include "k/files/k_file_names.h"
#include "k/files/k_safe_save.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "os/os_files.h"
#include "os/os_io.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"

namespace {

// "/a/b.txt" gives "/a", "/b.txt" gives "/" and a bare "b.txt" gives ".", so there is a folder to
// flush in each case.
std::string parentFolder(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

int syncFolder(const std::string& folder) { return Os::syncFolder(folder) == 0 ? Ok : 1; }

}  // namespace

namespace K_safeSave {

std::string systemPathname(K_platformApi* platform, const char16_t* pathname) {
  char16_t* resolved = K_pathname::newAbsolutePathname(*platform, pathname);
  std::string out = U_string::toUtf8String(resolved);
  delete[] resolved;
  return out;
}

std::string temporaryPathname(K_platformApi* platform, const char16_t* destination) {
  char16_t* temporary = K_file::newTemporaryPathname(platform, destination);
  std::string out = systemPathname(platform, temporary);
  delete[] temporary;
  return out;
}

// lstat looks at the name itself, so a link whose target is gone still counts as existing.
bool exists(const std::string& path) {
  Os::FileInfo info;
  return Os::lstat(path, &info) == 0;
}

// The temporary name depends on the destination alone, so what an interrupted save left behind is
// met here under the same name. With the target missing it may be the only copy and takes the
// target's name; otherwise it is dropped. After Ok the name is free for writeNewFile.
int prepareTemporary(const std::string& temporary, const std::string& target) {
  if (!exists(temporary)) return Ok;
  if (!exists(target)) {
    if (moveNoReplace(temporary, target) != Ok) return 1;
    U_LOG(u"restored ~p from an interrupted save", U_val::newTextFromUtf8(target.c_str()));
    return Ok;
  }
  return Os::removeFile(temporary) == 0 ? Ok : 1;
}

// A failed creation returns before the cleanup, so a file already at the path is not deleted.
// Later failures remove the partial file. The close runs even after a failed write, to release the
// descriptor.
int writeNewFile(const std::string& path, const uint8_t* bytes, size_t length, unsigned mode) {
  int fd = -1;
  if (Os::createNew(path, mode, &fd) != 0) return 1;
  int status = Os::writeAll(fd, bytes, length) == 0 ? Ok : 1;
  if (status == Ok && Os::syncFile(fd) != 0) status = 1;
  if (Os::closeFd(fd) != 0) status = 1;
  if (status != Ok) Os::removeFile(path);
  return status;
}

int syncFile(const std::string& path) { return Os::syncPath(path) == 0 ? Ok : 1; }

// The new name is an entry in the folder, so the folder is flushed too; without that a crash could
// undo the rename. A 1 can also mean that the rename was done and only this flush failed.
int commit(const std::string& from, const std::string& to) {
  if (Os::rename(from, to) != 0) return 1;
  return syncFolder(parentFolder(to));
}

int moveNoReplace(const std::string& from, const std::string& to) {
  if (Os::renameNoReplace(from, to) != 0) return 1;
  return syncFolder(parentFolder(to));
}

// stat follows a link, so a linked target passes on the mode of the file behind it.
unsigned modeFor(const std::string& path) {
  Os::FileInfo info;
  return Os::stat(path, &info) == 0 ? info.mode : 0666u;
}

}  // namespace K_safeSave

char16_t* K_file::newTemporaryPathname(K_platformApi* platform, const char16_t* destination) {
  if (!platform || !destination) return nullptr;
  const char16_t* ext = K_fileNames::knownExtension(destination);
  // ext points just past the dot, so ext - 1 cuts the dot off too: "a/show.vey" becomes
  // "a/show_tmp~.vey". Staying in the destination's folder keeps the later rename within one file
  // system.
  std::u16string name = ext ? std::u16string(destination, size_t(ext - 1 - destination)) : destination;
  name += u"_tmp~";
  if (ext) name += std::u16string(u".") + ext;
  return U_string::newWcsFromWchars(name.data(), name.size());
}

int K_file::writeFileSafely(K_platformApi* platform, const uint8_t* bytes, uint32_t length,
                            const char16_t* destination) {
  FilePart part{bytes, length, destination};
  return writeFilesSafely(platform, &part, 1);
}

// Works in two passes: all parts are written and flushed under temporary names before the first
// rename. A failure in the first pass removes the temporaries written so far; in the second, parts
// already renamed stay and the rest are still tried.
int K_file::writeFilesSafely(K_platformApi* platform, const FilePart* parts, size_t count) {
  if (!platform || (!parts && count)) return 1;
  std::vector<std::pair<std::string, std::string>> written;  // temporary, target
  auto removeWritten = [&written] {
    for (const auto& [temporary, target] : written) Os::removeFile(temporary);
  };
  for (size_t i = 0; i < count; ++i) {
    const FilePart& part = parts[i];
    if (!part.destination || !part.destination[0] || (!part.bytes && part.length)) {
      removeWritten();
      return 1;
    }
    std::string target = K_safeSave::systemPathname(platform, part.destination);
    std::string temporary = K_safeSave::temporaryPathname(platform, part.destination);
    bool repeated = false;
    for (const auto& w : written) repeated = repeated || w.first == temporary;
    // The repeat is tested first: for a second part with the same destination, prepareTemporary
    // would take the first part's fresh file for a leftover.
    if (repeated || K_safeSave::prepareTemporary(temporary, target) != Ok ||
        K_safeSave::writeNewFile(temporary, part.bytes, part.length, K_safeSave::modeFor(target)) != Ok) {
      removeWritten();
      return 1;
    }
    written.emplace_back(temporary, target);
  }
  int status = Ok;
  for (const auto& [temporary, target] : written) {
    if (K_safeSave::commit(temporary, target) != Ok) {
      Os::removeFile(temporary);
      status = 1;
    }
  }
  return status;
}

// The finished file is flushed and renamed over the destination; across file
// systems it is copied to the temporary name beside the destination first.
int K_safeSave::replaceFileSafely(K_platformApi* platform, const char16_t* newPath, const char16_t* destination) {
  if (!newPath || !destination || !destination[0]) return 1;
  std::string source = K_safeSave::systemPathname(platform, newPath);
  std::string target = K_safeSave::systemPathname(platform, destination);
  std::string temporary = K_safeSave::temporaryPathname(platform, destination);
  // Flushed before the rename, so that after a crash the destination's name does not stand for
  // contents that were still unwritten.
  if (source == target || K_safeSave::syncFile(source) != Ok) return 1;
  if (K_safeSave::prepareTemporary(temporary, target) != Ok) return 1;
  int moved = Os::rename(source, target);
  if (moved == 0) return syncFolder(parentFolder(target));
  // Os::rename answers the error number. Only EXDEV, two different file systems, leads to the copy
  // below; after another error the source keeps its own name.
  if (moved != EXDEV) return 1;
  // Any size: the file was made by this program and is being kept whole.
  std::string bytes;
  if (Os::readWholeFile(source, &bytes, bytes.max_size()) != 0) return 1;
  const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
  if (K_safeSave::writeNewFile(temporary, data, bytes.size(), K_safeSave::modeFor(target)) != Ok) return 1;
  if (K_safeSave::commit(temporary, target) != Ok) {
    Os::removeFile(temporary);
    return 1;
  }
  // The destination holds the new file; a leftover source is only a copy.
  if (Os::removeFile(source) != 0)
    U_LOG(u"replaceFileSafely: could not remove ~p", U_val::newTextFromUtf8(source.c_str()));
  return Ok;
}

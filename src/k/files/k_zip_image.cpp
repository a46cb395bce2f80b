// K_zipImage on libzip: the archive is made in a memory source, so the entries
// are compressed once and the file is written in one pass (see k_zip_image.h).
#include "k/files/k_zip_image.h"

#include <zip.h>

#include <cstring>

#include "k/files/k_safe_save.h"
#include "os/os_files.h"
#include "os/os_io.h"

namespace K_zipImage {

namespace {

// Builds a zip archive from a list of entries and puts it in place of a file, or reads an existing
// archive under a size limit. writeArchive gets the bytes from newArchiveBytes before it touches
// the disk, then writes, flushes, closes and renames a temporary file in that order. The test
// hooks are one shared object and act in the write path only. Reader stands apart and keeps its
// own archive handle from construction to destruction.
std::string zipErrorText(zip_error_t* error) { return zip_error_strerror(error); }

void pauseAt(const char* step) {
  if (testHooks().pause) testHooks().pause(step);
}

// Writes in pieces so that the test hook can fail a write part way.
int writeBytes(int fd, const uint8_t* bytes, size_t length) {
  constexpr size_t kPiece = size_t(1) << 20;
  size_t written = 0;
  while (written < length) {
    size_t n = std::min(kPiece, length - written);
    const size_t limit = testHooks().failWritesAfterBytes;
    // With a limit of 1500000 the first piece writes 1048576 bytes, the second only the 451424
    // that remain, and then the call fails; a total equal to the limit succeeds.
    if (limit != SIZE_MAX && written + n > limit) {
      if (limit > written) Os::writeAll(fd, bytes + written, limit - written);
      return 28;  // ENOSPC: what a full disk answers
    }
    int error = Os::writeAll(fd, bytes + written, n);
    if (error != 0) return error;
    written += n;
    pauseAt("writing");
  }
  return 0;
}

}  // namespace

TestHooks& testHooks() {
  static TestHooks hooks;
  return hooks;
}

int newArchiveBytes(std::vector<uint8_t>* out, const std::vector<Entry>& entries, std::string* error) {
  out->clear();
  zip_error_t zipError;
  zip_error_init(&zipError);
  zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &zipError);
  zip_t* archive = memory ? zip_open_from_source(memory, ZIP_TRUNCATE, &zipError) : nullptr;
  if (!archive) {
    *error = "creating the archive: " + zipErrorText(&zipError);
    if (memory) zip_source_free(memory);
    zip_error_fini(&zipError);
    return 1;
  }
  zip_error_fini(&zipError);
  // The memory source outlives the archive: closing writes into it.
  zip_source_keep(memory);
  static const uint8_t kNoBytes = 0;
  for (const Entry& entry : entries) {
    // The entry's bytes are not copied here and must stay valid until zip_close reads them.
    zip_source_t* source = zip_source_buffer(archive, entry.length ? entry.bytes : &kNoBytes, entry.length, 0);
    // Without an overwrite flag a second entry of the same name is refused, which fails the whole
    // build.
    zip_int64_t index = source ? zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      if (source) zip_source_free(source);
      *error = "adding " + entry.name + ": " + zip_strerror(archive);
      zip_discard(archive);
      zip_source_free(memory);
      return 1;
    }
    zip_set_file_compression(archive, zip_uint64_t(index), entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
  }
  // Closing gives up the archive's hold on memory; the one taken by zip_source_keep is what allows
  // the reading below, and each path from here frees it once.
  if (zip_close(archive) != 0) {
    *error = std::string("compressing the entries: ") + zip_strerror(archive);
    zip_discard(archive);
    zip_source_free(memory);
    return 1;
  }
  zip_stat_t st;
  bool ok = zip_source_stat(memory, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && zip_source_open(memory) == 0;
  if (ok) {
    out->resize(size_t(st.size));
    zip_int64_t got = zip_source_read(memory, out->data(), st.size);
    ok = got >= 0 && zip_uint64_t(got) == st.size;
    zip_source_close(memory);
  }
  zip_source_free(memory);
  if (!ok) {
    out->clear();
    *error = "reading the archive back";
    return 1;
  }
  return 0;
}

int writeArchive(K_platformApi* platform, const char16_t* target, const std::vector<Entry>& entries,
                 std::string* failedStep) {
  pauseAt("build");
  std::vector<uint8_t> bytes;
  std::string error;
  if (newArchiveBytes(&bytes, entries, &error) != 0) {
    *failedStep = error;
    return 1;
  }
  const std::string targetPath = K_safeSave::systemPathname(platform, target);
  const std::string temporary = K_safeSave::temporaryPathname(platform, target);
  pauseAt("temporary");
  if (K_safeSave::prepareTemporary(temporary, targetPath) != 0) {
    *failedStep = "clearing the temporary file " + temporary;
    return 1;
  }
  int fd = -1;
  int code = Os::createNew(temporary, K_safeSave::modeFor(targetPath), &fd);
  if (code != 0) {
    *failedStep = "creating " + temporary + ": " + std::strerror(code);
    return 1;
  }
  pauseAt("write");
  code = writeBytes(fd, bytes.data(), bytes.size());
  std::string step = "writing " + temporary;
  if (code == 0) {
    pauseAt("flush");
    code = Os::syncFile(fd);
    step = "flushing " + temporary;
  }
  // Closed whatever happened before, but an earlier error is kept: a write that failed with 28 is
  // still reported as 28 if the close fails too.
  int closed = Os::closeFd(fd);
  if (code == 0 && closed != 0) code = closed;
  if (code == 0) {
    pauseAt("rename");
    step = "renaming " + temporary + " over " + targetPath;
    // The result of commit is not passed on as a system error number: its failure becomes -1, and
    // the message then names the step without an error text.
    code = K_safeSave::commit(temporary, targetPath) == 0 ? 0 : -1;
  }
  if (code != 0) {
    Os::removeFile(temporary);
    *failedStep = step + (code > 0 ? std::string(": ") + std::strerror(code) : std::string());
    return 1;
  }
  pauseAt("done");
  return 0;
}

Reader::Reader(const std::string& path) {
  int error = 0;
  // The error code is not kept: a failed open leaves archive_ null, and then names() is empty and
  // read() answers Missing.
  archive_ = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
}

Reader::~Reader() {
  if (archive_) zip_discard(archive_);
}

std::vector<std::string> Reader::names() const {
  std::vector<std::string> out;
  if (!archive_) return out;
  zip_int64_t count = zip_get_num_entries(archive_, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive_, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
    // A name that cannot be had stays as an empty text, so positions still match the archive's
    // indexes.
    out.push_back(name ? name : "");
  }
  return out;
}

Reader::Status Reader::read(const std::string& name, size_t limit, std::vector<uint8_t>* out) const {
  out->clear();
  if (!archive_) return Missing;
  zip_int64_t index = zip_name_locate(archive_, name.c_str(), ZIP_FL_ENC_GUESS);
  if (index < 0) return Missing;
  // A stated size past the limit is refused before anything inflates; a
  // smaller one is still not trusted (below).
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive_, zip_uint64_t(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && st.size > limit)
    return TooLarge;
  zip_file_t* file = zip_fopen_index(archive_, zip_uint64_t(index), 0);
  if (!file) return Damaged;
  // Grown as the bytes arrive, never from the stated size.
  uint8_t piece[64 * 1024];
  Status status = Read;
  for (;;) {
    zip_int64_t n = zip_fread(file, piece, sizeof piece);
    // libzip checks the CRC at the end of the data, so damage can show after all the bytes have
    // arrived; hence the clearing below.
    if (n < 0) {
      status = Damaged;
      break;
    }
    if (n == 0) break;
    // With a limit of 100000, a first piece of 65536 fits and a second of 40000 would make 105536,
    // so it is refused before being added; exactly 100000 is allowed.
    if (out->size() + size_t(n) > limit) {
      status = TooLarge;
      break;
    }
    out->insert(out->end(), piece, piece + n);
  }
  zip_fclose(file);
  if (status != Read) {
    out->clear();
    out->shrink_to_fit();
  }
  return status;
}

}  // namespace K_zipImage

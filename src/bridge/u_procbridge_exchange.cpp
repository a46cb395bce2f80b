// Reading the request and writing the answer. The answer path comes from the
// request, so it is held to the request's own folder and must be a new file:
// the bridge never replaces or follows anything there.
#include "bridge/u_procbridge_exchange.h"

#include <cerrno>

#include "bridge/u_procbridge_mainfunc.h"
#include "os/os_files.h"
#include "os/os_io.h"
#include "u/base/u_log.h"
#include "u/script/u_procbridge_support.h"
#include "u/text/u_reader.h"
#include "u/text/u_writer.h"

namespace {

// The folder part of a path, its last '/' included ("" for a bare name).
std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int refuseAnswer(const char16_t* line) {
  U_LOG(line);
  return U_procbridge::ExitAnswerFile;
}

}  // namespace

int U_procbridge::readRequest(const std::string& path, U_val* out) {
  // A folder, a pipe or a device is no request: opening a pipe would wait
  // for a writer, so the kind is checked first.
  Os::FileInfo info;
  int fd = -1;
  if (Os::stat(path, &info) != 0 || !info.isRegular || Os::openRead(path, &fd) != 0) {
    U_LOG(u"input_filename open failed, return 101");
    return ExitRequestFile;
  }
  std::string bytes;
  int error = Os::readToEnd(fd, &bytes, kMaxRequestBytes);
  Os::closeFd(fd);
  if (error != 0) {
    if (error == EFBIG) U_LOG(u"input file is larger than ~p bytes", U_val(int(kMaxRequestBytes)));
    U_LOG(u"fread failed, return 101");
    return ExitRequestFile;
  }
  // The units up to the first 0 unit, with a 0 unit after them whether or not
  // the file ended in one.
  std::u16string units = U_procbridge::unitsFromUtf16le(bytes);
  *out = U::read(units.c_str());
  return 0;
}

int U_procbridge::checkAnswerPath(const std::string& answerPath, const std::string& requestPath) {
  std::string folder = folderOf(answerPath);
  std::string name = answerPath.substr(folder.size());
  if (folder != folderOf(requestPath) || name.empty() || name == "." || name == "..")
    return refuseAnswer(u"output file is not in the input file's folder, return 106");
  Os::FileInfo info;
  if (Os::lstat(answerPath, &info) != ENOENT) return refuseAnswer(u"output file already exists, return 106");
  return 0;
}

int U_procbridge::writeAnswer(const std::string& path, const U_val& result) {
  int fd = -1;
  if (int error = Os::createNew(path, 0600, &fd)) {
    return refuseAnswer(error == EEXIST ? u"output file already exists, return 106"
                                        : u"output file open failed, return 106");
  }
  U_array* text = U::newStringifiedText(result);
  bool written = U_procbridge::writeUtf16(fd, text->stringBuffer(), text->stringLength() + 1) == 0;
  U_array::release(text);
  written = Os::closeFd(fd) == 0 && written;
  if (!written) {
    Os::removeFile(path);
    return refuseAnswer(u"output file write failed, return 106");
  }
  return 0;
}

// The caller's side of the Access bridge: one bridge process per request,
// exchanging one value each way through files in the per-user temp folder.
#include "u/script/u_procbridge.h"

#include <cstdlib>
#include <cstring>

#include "os/os_files.h"
#include "os/os_ids.h"
#include "os/os_io.h"
#include "os/os_process.h"
#include "u/base/u_log.h"
#include "u/base/u_user_folder.h"
#include "u/script/u_procbridge_support.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"

namespace {

bool isSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// Whether one of the folder path's components is exactly one of the names.
bool hasComponent(const std::u16string& path, const char16_t* a, const char16_t* b) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !isSeparator(path[end])) ++end;
    std::u16string part = path.substr(start, end - start);
    if (part == a || part == b) return true;
    start = end + 1;
  }
  return false;
}

std::string ownExecutableFolder() {
  std::string path = Os::executablePath();
  if (path.empty()) return std::string("./");
  return path.substr(0, path.rfind('/') + 1);
}

std::string bridgeProgram(const U_procbridgeOptions& options) {
  if (!options.bridgePath.empty()) return options.bridgePath;
  const char* own = getenv("CORVEL3D_PROCBRIDGE");
  if (own && *own) return own;
  return U::procbridgeExePath().toStdString();
}

// The two exchange files of one request: unique names, the request file
// created (and open), the answer file absent.
struct Exchange {
  std::string request;
  std::string answer;
  int fd = -1;

  ~Exchange() {
    if (fd >= 0) Os::closeFd(fd);
    if (!request.empty()) Os::removeFile(request);
    if (!answer.empty()) Os::removeFile(answer);
  }

  bool open(const std::string& folder) {
    std::string pattern = folder + "/procbridge-input-XXXXXX.txt";
    if (Os::makeTemporaryFile(&pattern, 4, &fd) != 0) return false;
    request = pattern;
    std::string unique = pattern.substr(pattern.size() - 10, 6);
    answer = folder + "/procbridge-output-" + unique + ".txt";
    Os::removeFile(answer);
    return true;
  }

  bool write(const U_val& value) {
    U_array* text = U::newStringifiedText(value);
    const char16_t* units = text->stringBuffer();
    bool written = U_procbridge::writeUtf16(fd, units, text->stringLength() + 1) == 0;
    U_array::release(text);
    written = Os::closeFd(fd) == 0 && written;
    fd = -1;
    return written;
  }
};

U_val textValue(const std::string& utf8) { return U_val::newTextFromUtf8(utf8.c_str(), int(utf8.size())); }

void logSystemError(const char16_t* what, int error) { U_LOG(what, U_val(error), textValue(strerror(error))); }

// What the answer file holds, or undefined (logged).
U_val readAnswer(const std::string& path) {
  std::string bytes;
  if (U_procbridge::readWholeFile(path, &bytes) != 0) {
    U_LOG(u"could not read procbridge output file contents");
    return U_val();
  }
  U_LOG(u"procbridge buflen ~p", U_val(int(bytes.size())));
  std::u16string units = U_procbridge::unitsFromUtf16le(bytes);
  U_val answer = U::read(units.c_str());
  if (answer.isUndefined()) U_LOG(u"could not parse procbridge output");
  return answer;
}

}  // namespace

U_val U::newProcbridgeRequest(const U_val& answerPath, U_symbol* function, const U_val& argument) {
  return U_val::newArray({answerPath, function ? U_val(function) : U_val(), argument});
}

U_val U::procbridgeExePathFor(const char16_t* exeFolder) {
  std::u16string folder(exeFolder ? exeFolder : u"");
  if (!folder.empty() && !isSeparator(folder.back())) folder += u'/';
  const char16_t* relative = u"../x86/procbridge";
  if (hasComponent(folder, u"Debug", u"debug")) {
    relative = u"../../x86/Debug/procbridge";
  } else if (hasComponent(folder, u"Release", u"release")) {
    relative = u"../../x86/Release/procbridge";
  }
  return U_val::newText((folder + relative).c_str());
}

U_val U::procbridgeExePath() {
  // The build puts the bridge beside the programs.
  std::string folder = ownExecutableFolder();
  Os::FileInfo beside;
  if (Os::stat(folder + "procbridge", &beside) == 0 && beside.isRegular) return textValue(folder + "procbridge");
  U_val folderText = textValue(folder);
  return procbridgeExePathFor(folderText.getWcsPermissive());
}

U_val U::runProcbridge(U_symbol* function, const U_val& argument, const U_procbridgeOptions& options) {
  std::string folder = options.tempFolder.empty() ? U::userTempFolderPath() : options.tempFolder;
  Exchange files;
  if (folder.empty() || !files.open(folder)) return U_val();
  std::u16string answerPath = U_string::fromUtf8String(files.answer);
  if (!files.write(newProcbridgeRequest(U_val(answerPath.c_str()), function, argument))) return U_val();

  std::string program = bridgeProgram(options);
  std::u16string programText = U_string::fromUtf8String(program);
  std::u16string commandLine = U_string::fromUtf8String("bogus_argv_0 \"" + files.request + "\"");
  U_LOG(u"procbridge func_to_run ~p func_args ~p", U_val(function), argument);
  U_LOG(u"procbridge_path: ~s", U_val(programText.c_str()));
  U_LOG(u"lpCommandLine: ~s", U_val(commandLine.c_str()));

  int pid = 0;
  if (int error = Os::spawn(program, {"bogus_argv_0", files.request}, false, &pid)) {
    logSystemError(u"posix_spawn failed: ~p ~p", error);
    return U_val();
  }
  int exitCode = 0, error = 0;
  switch (Os::waitFor(pid, options.timeoutSeconds, &exitCode, &error)) {
    case Os::Ended::Exited: break;
    case Os::Ended::TimedOut:
      U_LOG(u"procbridge did not finish within ~p s and was stopped", U_val(options.timeoutSeconds));
      return U_val();
    case Os::Ended::Failed: logSystemError(u"waitpid failed: ~p ~p", error); return U_val();
  }

  U_val answer = readAnswer(files.answer);
  if (answer.isUndefined()) return U_val();
  if (exitCode != 0) {
    U_LOG(u"procbridge bad exit code: ~p", U_val(exitCode));
    return U_val();
  }
  return answer;
}

// The zenity file dialogs.
#include "k/win32/k_win32_file_dialogs.h"

#include <cstdlib>
#include <memory>

#include "k/platform/k_platform_services.h"
#include "k/win32/linux/k_linux_display.h"
#include "os/os_files.h"
#include "os/os_ids.h"
#include "os/os_process.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"

namespace {

// zenity prints the chosen pathname and a line feed; longer is no pathname.
constexpr size_t kMaxAnswerBytes = 65536;

std::string utf8(const std::u16string& text) { return U_string::toUtf8String(text.c_str()); }

// Works byte by byte on UTF-8 and touches A to Z alone. The bytes of a multi-byte character are
// all 128 or above, so they pass unchanged, and a letter such as É keeps its case when names are
// compared.
std::string lowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

// Empty parts are kept and the result has at least one part: "a;b;" gives "a", "b" and "", and an
// empty text gives one empty part.
std::vector<std::u16string> split(const std::u16string& text, char16_t separator) {
  std::vector<std::u16string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
    if (end == std::u16string::npos) return parts;
    start = end + 1;
  }
}

// The name's last part, after the last '/'.
std::u16string lastPart(const std::u16string& name) {
  size_t slash = name.rfind(u'/');
  return slash == std::u16string::npos ? name : name.substr(slash + 1);
}

// Where a dialog opens when its caller names no folder: the user's
// documents, else the home folder; never the folder the program was
// started from, which is rarely where a person keeps shows.
std::u16string documentsFolder() {
  const char* home = std::getenv("HOME");
  // A HOME that is set but empty counts as unset.
  std::string folder = home && home[0] ? home : Os::homeFolder();
  if (folder.empty()) return std::u16string();
  Os::FileInfo info;
  if (Os::stat(folder + "/Documents", &info) == 0 && info.isFolder) folder += "/Documents";
  return U_string::fromUtf8String(folder);
}

}  // namespace

std::vector<K_zenityFileDialogs::FilterEntry> K_zenityFileDialogs::filterEntries(const std::u16string& filter) {
  std::vector<FilterEntry> entries;
  std::vector<std::u16string> parts = split(filter, u'\\');
  // Steps over whole pairs, so an unpaired last part is dropped. A text that ends in the
  // separator, such as "PDF files\*.pdf\", splits into three parts and gives one entry.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty() || parts[i + 1].empty()) break;
    FilterEntry entry{parts[i], {}};
    // An entry whose pattern text is only ";" stays in the list with no patterns, which keeps the
    // numbers of the entries after it in step with the caller's.
    for (const std::u16string& pattern : split(parts[i + 1], u';'))
      if (!pattern.empty()) entry.patterns.push_back(pattern);
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<std::string> K_zenityFileDialogs::arguments(const K_fileDialogRequest& request) {
  std::vector<std::string> argv = {"zenity", "--file-selection"};
  if (request.save) {
    argv.push_back("--save");
    argv.push_back("--confirm-overwrite");
  }
  if (!request.title.empty()) argv.push_back("--title=" + utf8(request.title));
  // The starting folder (with a trailing '/' so that it is entered), and the
  // suggested name in it.
  std::u16string start = request.initialFolder;
  // A suggested name with a '/' in it brings its own folder, so the documents folder must not be
  // put before it: "/tmp/a.pdf" is passed as it stands, while "a.pdf" lands in the documents
  // folder.
  if (start.empty() && !(request.save && request.suggestedName.find(u'/') != std::u16string::npos))
    start = documentsFolder();
  if (!start.empty() && start.back() != u'/') start += u'/';
  if (request.save) start += request.suggestedName;
  if (!start.empty()) argv.push_back("--filename=" + utf8(start));
  // The caller's entry first: zenity preselects the first filter it is given.
  std::vector<FilterEntry> entries = filterEntries(request.filter);
  // Holds indices into entries. With three entries, filterIndex 2 gives 2, 0, 1; an index of 0 or
  // out of range leaves the order 0, 1, 2.
  std::vector<size_t> order;
  if (request.filterIndex > 0 && size_t(request.filterIndex) < entries.size())
    order.push_back(size_t(request.filterIndex));
  for (size_t i = 0; i < entries.size(); ++i)
    if (order.empty() || i != order[0]) order.push_back(i);
  for (size_t i : order) {
    // Builds zenity's form of a description, a bar and patterns parted by spaces: "PDF files |
    // *.pdf".
    std::string filter = "--file-filter=" + utf8(entries[i].description) + " |";
    for (const std::u16string& pattern : entries[i].patterns) filter += " " + utf8(pattern);
    argv.push_back(filter);
  }
  return argv;
}

int K_zenityFileDialogs::filterIndexOfName(const std::vector<FilterEntry>& entries, const std::u16string& name) {
  std::string part = lowerAscii(utf8(lastPart(name)));
  size_t dot = part.rfind('.');
  std::string extension = dot == std::string::npos ? std::string() : part.substr(dot + 1);
  int catchAll = -1;
  int named = -1;
  for (size_t i = 0; i < entries.size(); ++i)
    for (const std::u16string& pattern : entries[i].patterns) {
      std::string lowered = lowerAscii(utf8(pattern));
      if (!Os::wildcardMatches(lowered, part)) continue;
      // A pattern of the entry's own ends the search at once. A catch-all is only noted, so a
      // later "*.csv" still wins over an earlier "*.*".
      if (lowered != "*.*" && lowered != "*") return int(i);
      if (catchAll < 0) catchAll = int(i);
      std::string description = lowerAscii(utf8(entries[i].description));
      // The extension has to be a whole word at the start of the description: "csv" fits "csv
      // (utf8)" but not "csvx files".
      if (named < 0 && !extension.empty() && description.compare(0, extension.size(), extension) == 0 &&
          (description.size() == extension.size() || description[extension.size()] == ' '))
        named = int(i);
    }
  return named >= 0 ? named : catchAll;
}

std::u16string K_zenityFileDialogs::withDefaultExtension(const std::u16string& name, const std::u16string& extension) {
  // The dot is sought in the last part only, so a dot in a folder name does not count: "/a.b/show"
  // with "pdf" becomes "/a.b/show.pdf".
  if (extension.empty() || lastPart(name).find(u'.') != std::u16string::npos) return name;
  return name + u"." + extension;
}

// Cancel and failure both answer 1, and the two outputs are written only on the way to Ok, so a
// caller must not read them otherwise.
int K_zenityFileDialogs::chooseFile(const K_fileDialogRequest& request, std::u16string* pathname, int* filterIndex) {
  auto unavailable = [&](const char16_t* why) {
    if (!loggedUnavailable_) U_LOG(u"file dialogs answer cancelled: ~p", why);
    loggedUnavailable_ = true;
    return 1;
  };
  if (!K_linuxDisplay::shared()) return unavailable(u"no display");
  std::string answer;
  int exitCode = 0;
  int error = Os::runCollectingOutput(arguments(request), kMaxAnswerBytes, &answer, &exitCode);
  if (error != 0) return unavailable(u"zenity cannot be started");
  // 1 is cancel; anything else but 0 a failure of the dialog.
  if (exitCode != 0) {
    if (exitCode != 1) U_LOG(u"file dialog: zenity ended with ~p", exitCode);
    return 1;
  }
  while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
  // Trailing line ends are gone by now, so a line feed still inside means the answer is not a
  // single pathname, and it counts as cancelled.
  if (answer.empty() || answer.find('\n') != std::string::npos) return 1;
  std::u16string chosen = U_string::fromUtf8String(answer);
  std::vector<FilterEntry> entries = filterEntries(request.filter);
  // Comes before the filter lookup because the added extension can decide the entry: "b" with
  // default "csv" is looked up as "b.csv".
  if (request.save) chosen = withDefaultExtension(chosen, request.defaultExtension);
  int index = filterIndexOfName(entries, chosen);
  *pathname = chosen;
  *filterIndex = index >= 0 ? index : request.filterIndex;
  return Ok;
}

void K_zenityFileDialogs::installService(K_platformServices& services) {
  services.fileDialogs = std::make_shared<K_zenityFileDialogs>();
}

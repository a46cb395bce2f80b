// The table edit session's files: saving the shown table as tab- or
// comma-separated text in one of six encodings and three line endings
// (through a temporary file renamed over the target, so a failed save keeps
// the old file), and opening such a file, from this program or another, in
// a new session.
#include <cerrno>
#include <string>

#include "k/dialog/k_ui_context.h"
#include "k/edit/k_table_edit_session.h"
#include "k/files/k_file.h"
#include "k/files/k_file_dialogs.h"
#include "k/files/k_file_names.h"
#include "k/files/k_safe_save.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "k/table/k_table.h"
#include "k/text/k_translate.h"
#include "k/window/k_window_api.h"
#include "os/os_files.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_string.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Turns the shown table into a file and a chosen file into a new session. A save gathers format,
// encoding, line ending and path from the session's remembered form and the script's arguments,
// shows the dialog only when these do not settle the matter, and leaves the writing to writeCsv,
// which records a successful save in the session. Opening goes from dialog to size check, decoding
// and CSV parsing, then stores the form it found, so the next save starts from it. This filter set
// must be the same wherever a filter index is made or decoded.
constexpr int kTableFilterSet = 3;
constexpr char16_t kDialogTitle[] = u"||Select File (And File Type)";

U_map* translationsOf(U_array* handle) { return handle ? handle->mapAtIndexZ(0) : nullptr; }

}  // namespace

// The name built from pathname and fileType, not pathname itself, is written and then remembered.
// Session state changes only after writeFileSafely reports Ok, so after a failure the path, form
// and change count still describe the last good file.
int K_tableEditSession::writeCsv(U_array* csv, const char16_t* pathname, U_symbol* fileType, int kind, bool bom,
                                 int lineEnding) {
  uint8_t* bytes = nullptr;
  size_t length = 0;
  if (K_file::newCsvBytes(&bytes, &length, csv, fileType, kind, bom, lineEnding, false, u'?') != Ok) return 1;
  char16_t* target = K_file::newPathnameFromParts(platform_, pathname, fileType);
  // The writer takes a 32-bit length, so a longer text must fail here: 4294967297 bytes would be
  // cast to 1.
  int status = target && length <= UINT32_MAX && target[0]
                   ? K_file::writeFileSafely(platform_, bytes, uint32_t(length), target)
                   : 1;
  delete[] bytes;
  if (status == Ok) {
    U_symbol* encoding = nullptr;
    U_symbol* ending = nullptr;
    K_file::writeEncodingSymbol(kind, bom, &encoding);
    K_file::lineEndingSymbol(lineEnding, &ending);
    setPathname(target);
    setFileForm(fileType, encoding, ending);
    // Path, form and change count are all set before updateTitle, so that the title is made from
    // the saved state.
    savedChangeCount_ = table_->rowsDataChangeCount();
    updateTitle();
    playUiSound(S::fileOperation.get());
  } else {
    U_LOG(u"tableEdit: could not save ~p", U_val(target ? target : pathname));
  }
  delete[] target;
  return status;
}

// A cancelled dialog gives error just as a failed write does; closeOrQuit relies on that to keep
// the window open.
U_val K_tableEditSession::saveForScript(K_platformApi* platform, U_evaluator*, U_array* rest) {
  if (platform && !platform_) platform_ = platform;
  if (!platform_) return U_val(S::error.get());
  U_symbol* encoding = encoding_;
  U_symbol* fileType = fileType_;
  int lineEnding = 2;
  K_file::lineEndingKind(lineEnding_, &lineEnding);
  U_val path = pathname() ? U_val::newText(pathname()) : U_val();
  bool dontAsk = false, explicitPath = false;
  // Arguments may come in any order: a later one replaces an earlier one of its kind, and unknown
  // symbols are passed over. With lf and then crLf, lineEnding ends as 2.
  for (uint32_t i = 0; rest && i < rest->length(); ++i) {
    U_val v = rest->valAtIndex(i);
    if (v.isSymbol()) {
      U_symbol* s = v.getSymbolZ();
      if (s == S::crLf.get()) lineEnding = 2;
      else if (s == S::cr.get()) lineEnding = 1;
      else if (s == S::lf.get()) lineEnding = 3;
      else if (s == S::kw_dontAskPathname.get()) dontAsk = true;
      else if (K_file::isKnownFileFormat(s)) fileType = s;
      else if (K_file::isWriteEncoding(s)) encoding = s;
    }
    if (v.isWcs() || (v.isArray() && v.getArrayZ()->isString())) {
      char16_t* resolved = K_pathname::newAppRelativePathname(*platform_, v.getWcsPermissive());
      // A text that gives no pathname is ignored, which leaves the session's own path in force.
      if (resolved) {
        path = U_val::newText(resolved);
        explicitPath = true;
      }
      delete[] resolved;
    }
  }
  U_val csv(false, table_->newCsvFromFormattedAssembledRows(false));
  if (!csv.isArray()) return U_val(S::error.get());
  const bool tableType = fileType == S::txt.get() || fileType == S::csv.get();
  const bool writable = K_file::csvWritableAs(csv.getArrayZ(), fileType, encoding, false);
  const char16_t* pathText = path.isDefined() ? path.getWcsPermissive() : nullptr;
  // The dialog is skipped only with a path and a form that can hold this table. So
  // kw_dontAskPathname can still lead to the dialog, when the session has no path yet or its
  // encoding does not fit the text, and so can an explicit path.
  if ((explicitPath || (dontAsk && pathText)) && writable) {
    int kind = 3;
    bool bom = false;
    K_file::encodingKindAndBom(encoding, &kind, &bom);
    return writeCsv(csv.getArrayZ(), pathText, fileType, kind, bom, lineEnding) == Ok ? U_val(S::ok.get())
                                                                                      : U_val(S::error.get());
  }
  // Only the dialog's starting choice changes here; the user may still pick another encoding.
  if (!writable && tableType) encoding = S::utf8Bom.get();
  int kind = 3;
  bool bom = false;
  K_file::encodingKindAndBom(encoding, &kind, &bom);
  const int start = K_file::saveFilterIndex(kTableFilterSet, fileType, kind, bom, lineEnding);
  char16_t* filter = K_file::newSaveFilterText(kTableFilterSet, translationsOf(translationTableHandle_));
  const char16_t* title = K_translate::translate(kDialogTitle, translationsOf(translationTableHandle_));
  char16_t* chosenPath = nullptr;
  int chosen = start;
  int asked = K_fileDialogs::newFilenameToSave(*platform_, &chosenPath, filter, nullptr, title, nullptr, pathText,
                                               start, &chosen, window_);
  delete[] filter;
  if (asked != Ok || !chosenPath) {
    delete[] chosenPath;
    return U_val(S::error.get());
  }
  // The filter picked in the dialog decides format, encoding, byte order mark and line ending
  // together, over whatever the arguments asked for. An index that does not decode writes nothing
  // and leaves the answer at error.
  K_file::SaveChoice choice;
  U_val answer(S::error.get());
  if (K_file::decodeSaveFilterIndex(kTableFilterSet, chosen, &choice) == Ok &&
      writeCsv(csv.getArrayZ(), chosenPath, choice.format, choice.encodingKind, choice.byteOrderMark,
               choice.lineEnding) == Ok)
    answer = U_val(S::ok.get());
  delete[] chosenPath;
  return answer;
}

// ---- Opening a file -------------------------------------------------------------------------------------

namespace {

// Failures after a file has been chosen end here with a logged reason, while a cancelled dialog
// returns error silently.
U_val refuse(const char16_t* pathname, const char16_t* reason) {
  U_LOG(u"tableEditOpen: ~p: ~p", U_val(pathname), U_val(reason));
  return U_val(S::error.get());
}

}  // namespace

U_val K_tableEdit::openTableEditSessionFromFile(K_platformApi* platform, U_evaluator* ev, U_array* args) {
  if (!platform) return U_val(S::error.get());
  const bool preserveQuotes = args && args->indexOf(U_val(S::kw_preserveQuotes.get())) >= 0;
  U_map* translations = ev ? K_dialog::currentTranslationTable(ev) : nullptr;
  const char16_t* title = K_translate::translate(kDialogTitle, translations);
  char16_t* filter = K_file::newOpenCsvFilterText(translations);
  char16_t* chosen = nullptr;
  int filterIndex = 0;
  int asked =
      K_fileDialogs::newFilenameToOpen(*platform, &chosen, filter, nullptr, title, nullptr, 0, &filterIndex, nullptr);
  delete[] filter;
  if (asked != Ok || !chosen) {
    delete[] chosen;
    return U_val(S::error.get());
  }
  // Takes a copy so that the dialog's buffer can be freed; path points into pathname, which has to
  // outlive its uses below.
  U_val pathname = U_val::newText(chosen);
  delete[] chosen;
  const char16_t* path = pathname.getWcsPermissive();
  const std::string system = K_safeSave::systemPathname(platform, path);
  Os::FileInfo info;
  if (Os::stat(system, &info) != 0 || !info.isRegular) return refuse(path, u"not a readable file");
  // Exactly 67108864 bytes still pass. The limit goes to readWholeFile as well, because the file
  // can grow between the two calls.
  if (info.size > int64_t(K_tableEditSession::kMaxFileBytes)) return refuse(path, u"larger than 64 MiB");
  std::string bytes;
  if (Os::readWholeFile(system, &bytes, K_tableEditSession::kMaxFileBytes) != 0)
    return refuse(path, u"could not be read");
  const int hint = K_file::isValidEncodingKind(filterIndex);
  // A name without a known extension is read as txt; a known one other than txt or csv is refused.
  U_symbol* fileType = S::txt.get();
  if (const char16_t* ext = K_fileNames::knownExtension(path)) K_file::extensionSymbolFromText(ext, &fileType);
  if (fileType != S::txt.get() && fileType != S::csv.get()) return refuse(path, u"not a txt or csv file");
  int kindFound = 0, endingsFound = 0;
  bool bomFound = false;
  char16_t* text = U_string::newInternalWcsFromEncodedText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                                           hint, &kindFound, &bomFound, &endingsFound);
  // The swap gives back the memory of the raw bytes before parsing, which clear() need not do;
  // near the limit that is about 64 MiB.
  std::string().swap(bytes);
  if (!text) return refuse(path, u"not a text in a known encoding");
  U_val csv(false, K_file::newCsvFromText(text, fileType == S::csv.get() ? K_file::CsvDetect : K_file::CsvTab,
                                          !preserveQuotes));
  delete[] text;
  if (!csv.isArray()) return refuse(path, u"too large a table");
  // The window stays hidden until path, form and title are set, so it first appears under its
  // file's name.
  U_val openArgs = U_val::newArray({csv, U_val(S::kw_doNotSetVisible.get())});
  U_val result = openTableEditSession(platform, ev, openArgs.getArrayZ());
  K_tableEditSession* session = sessionOfMap(result);
  if (!session) return refuse(path, u"not a table");
  U_symbol* encoding = nullptr;
  U_symbol* ending = S::crLf.get();
  // Kind 0, when the decoder names none, is recorded as kind 1.
  K_file::writeEncodingSymbol(kindFound ? kindFound : 1, bomFound, &encoding);
  K_file::lineEndingSymbol(endingsFound, &ending);
  session->setPathname(path);
  session->setFileForm(fileType, encoding, ending);
  session->updateTitle();
  if (session->window()) session->window()->setVisible(true);
  return result;
}

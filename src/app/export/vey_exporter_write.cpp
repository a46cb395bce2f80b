// The manager's write step: running one export group, that is the exporter's
// call, the encoding of its text and the writing of its file, its part files
// or its Access database. The user's
// previous files are never deleted first: new files are written beside them
// and take their names only when complete.
#include <string>
#include <vector>

#include "app/export/vey_export_helpers.h"
#include "app/export/vey_export_stages.h"
#include "app/export/vey_exporter.h"
#include "k/files/k_file.h"
#include "k/files/k_file_names.h"
#include "k/files/k_safe_save.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "u/array/u_array.h"
#include "u/text/u_char.h"
#include "u/text/u_format.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

namespace {

constexpr const char16_t* kWriteError =
    u"||Error writing file.  Most likely cause is virus protection, or file is open in another application.";
constexpr const char16_t* kAccessUnavailable =
    u"||Access database files (fir, sem, mdb) cannot be written on this system.";
constexpr const char16_t* kMultiPartRefused = u"||Invalid file section marker in the script.";

// Longest name of a part file.
constexpr size_t kPartNameLimit = 32;

bool isPartNameUnit(uint8_t b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '_' || b == '-';
}

// Every "#{" of the bytes must open a marker at the start of the text or of a
// line, named by 1 to 32 letters, digits, '_' or '-' and closed by "}#":
// then no part name can leave the target's folder or begin inside a line of
// data. 0 when there is no "#{" at all, 1 when all are such markers, -1 when
// one is not.
int checkPartMarkers(const uint8_t* bytes, size_t count) {
  int found = 0;
  for (size_t i = 0; i + 1 < count; ++i) {
    if (bytes[i] != '#' || bytes[i + 1] != '{') continue;
    if (i > 0 && bytes[i - 1] != '\n') return -1;
    size_t k = i + 2;
    while (k < count && isPartNameUnit(bytes[k])) ++k;
    size_t length = k - (i + 2);
    if (length == 0 || length > kPartNameLimit || k + 1 >= count || bytes[k] != '}' || bytes[k + 1] != '#') return -1;
    found = 1;
    i = k + 1;
  }
  return found;
}

std::u16string parentOf(const char16_t* pathname) {
  char16_t* parent = K_file::newParentDirectoryFromPathname(pathname);
  std::u16string out = parent ? parent : u"";
  delete[] parent;
  return out;
}

// The pathname ends in "." and the extension (ASCII letters in any case).
// The save dialog suggests the catalogue's extensions, and some of them
// ("ptx2" ...) are none the platform knows: such a name keeps its extension
// instead of gaining it a second time.
bool endsWithExtension(const char16_t* pathname, const char16_t* extension) {
  const std::u16string_view path(pathname), ext(extension);
  if (ext.empty() || path.size() <= ext.size()) return false;
  const size_t dot = path.size() - ext.size() - 1;
  return path[dot] == u'.' && U_char::wcsCaseCompareAscii(pathname + dot + 1, extension) == 0;
}

void handOut(U_val* to, const U_val& value) { *to = value.isDefined() ? value : U_val::newArray(); }

}  // namespace

int Vey_exporter::writeExport(Vey_simpleExporterApi* exporter, Vey_exportRun& run, int encodingKind,
                              const char16_t* basePath, const char16_t* extension) {
  if (!exporter) return 1;
  if (!extension) extension = u"";
  run.path.clear();
  if (basePath && basePath[0] && endsWithExtension(basePath, extension)) {
    run.path = basePath;
  } else if (basePath && basePath[0]) {
    char16_t* withExtension = K_fileNames::newPathnameWithExtension(basePath, extension);
    run.path = withExtension ? withExtension : u"";
    delete[] withExtension;
  }

  if (!run.madeBefore) {
    run.result = Vey_exportResult();
    if (exporter->exportUniverse(run) != 0) return 1;
  }
  const bool messagesOnly = !run.textWanted;
  const int32_t mode = run.mode;
  const std::u16string& pathname = run.path;
  const U_val exporterProblems = run.result.problems, exporterSummary = run.result.summary;
  const U_val fileText = run.result.fileText;
  const int32_t exporterStatus = run.result.status;

  auto finish = [&](const U_val& messages, const U_val& lines, int32_t result) {
    handOut(&run.result.problems, messages);
    handOut(&run.result.summary, lines);
    run.result.status = result;
    return Ok;
  };
  auto fail = [&](const char16_t* message) {
    return finish(U_val::newArray({U_val::newText(message)}), U_val::newArray(), ExportStatusFailed);
  };

  // A check run reports what the exporter found: problems make status 2
  // whatever status the exporter set.
  const bool hasProblems = exporterProblems.isArray() && exporterProblems.length() > 0;
  if (messagesOnly || mode == ExportModeEventTimeConflicts || mode == ExportModeEffectTimeConflicts) {
    int32_t result = exporterStatus;
    if (result != ExportStatusFailed) result = hasProblems ? ExportStatusDoneWithMessages : ExportStatusDone;
    return finish(exporterProblems, exporterSummary, result);
  }
  // An exporter that failed (an address it refuses, ...) gets nothing
  // written: the previous file stays.
  if (exporterStatus == ExportStatusFailed) return finish(exporterProblems, exporterSummary, ExportStatusFailed);
  // Rows left out with a warning make a written script "done with
  // warnings": the user must learn that the script lacks them.
  const int32_t doneStatus = run.result.rowsLeftOut ? ExportStatusDoneWithMessages : ExportStatusDone;
  if (!fileText.isArray() || !fileText.getArrayZ()->isString() || pathname.empty() || !run.writeFile)
    return finish(exporterProblems, exporterSummary, doneStatus);
  const char16_t* text = fileText.getArrayZ()->stringBuffer();
  const size_t textLength = fileText.getArrayZ()->stringLength();

  std::u16string_view ext(extension);
  if (encodingKind == 5 || ext == u"fir" || ext == u"sem" || ext == u"mdb") {
    if (!platform_->canWriteAccessDatabases()) return fail(kAccessUnavailable);
    int written = writeAccessDatabase(pathname.c_str(), extension, text);
    if (written == 2) {
      U_val message(false, U::format(u"||Template database not found: {{~p}}",
                                     U_val(ext == u"mdb" ? u"template_pyroseeking.mdb" : u"template_fireone.fir")));
      return finish(U_val::newArray({message}), U_val::newArray(), ExportStatusFailed);
    }
    if (written != Ok) return fail(kWriteError);
    return finish(exporterProblems, exporterSummary, doneStatus);
  }

  std::vector<uint8_t> owned;
  const char16_t* encoderMessage = nullptr;
  if (encodeScriptText(&owned, &encoderMessage, text, textLength, encodingKind) != Ok) return fail(encoderMessage);

  int writeStatus = 1;
  if (exporter->writesSeveralFiles() && encodingKind >= 1 && encodingKind <= 3) {
    int markers = checkPartMarkers(owned.data(), owned.size());
    if (markers < 0) return fail(kMultiPartRefused);
    if (markers > 0) {
      char16_t* stem = K_fileNames::newPathnameWithoutExtension(pathname.c_str());
      U_val texts = U_val::newArray(), names = U_val::newArray();
      int split = extractMultiPartFiles(texts.getArrayZ(), names.getArrayZ(), owned.data(), uint32_t(owned.size()),
                                        stem, extension, encodingKind);
      delete[] stem;
      if (split != Ok) return fail(kMultiPartRefused);
      const std::u16string folder = parentOf(pathname.c_str());
      std::vector<K_file::FilePart> parts;
      for (uint32_t i = 0; i < names.length(); ++i) {
        U_array* part = texts.getArrayZ()->arrayAtIndexZ(i);
        const char16_t* name = names.getArrayZ()->wcsAtIndexZ(i);
        if (parentOf(name) != folder) return fail(kMultiPartRefused);
        parts.push_back({part->length() ? part->byteSlots() : nullptr, part->length(), name});
      }
      writeStatus = K_file::writeFilesSafely(platform_, parts.data(), parts.size());
      if (writeStatus != Ok) return fail(kWriteError);
      return finish(exporterProblems, exporterSummary, doneStatus);
    }
  }
  writeStatus = K_file::writeFileSafely(platform_, owned.data(), uint32_t(owned.size()), pathname.c_str());
  if (writeStatus != Ok) return fail(kWriteError);
  return finish(exporterProblems, exporterSummary, doneStatus);
}

int Vey_exporter::encodeScriptText(std::vector<uint8_t>* out, const char16_t** outMessage, const char16_t* text,
                                   size_t length, int encodingKind) {
  uint8_t* bytes = nullptr;
  size_t byteCount = 0;
  int encoded = 1;
  const char16_t* message = u"||Non-Unicode characters in event data.";
  if (encodingKind == 1) {
    encoded = U_string::newAsciiEncodedTextFromInternalWchars(&bytes, &byteCount, text, length, U_char::LineEndingsCrLf,
                                                              u'?');
    message = u"||Non-ASCII characters in event data.";
  } else if (encodingKind == 2 || encodingKind == 3) {
    encoded = U_string::newCodePage1252EncodedTextFromInternalWchars(
        &bytes, &byteCount, text, length, encodingKind == 2 ? U_char::LineEndingsCrLf : U_char::LineEndingsLf, u'?');
    message = u"||Non-CodePage1252 characters in event data.";
  } else if (encodingKind == 4) {
    encoded = U_string::newUtf8EncodedTextFromInternalWchars(&bytes, &byteCount, text, length, false,
                                                             U_char::LineEndingsCrLf);
  }
  if (encoded == Ok) out->assign(bytes, bytes + byteCount);
  delete[] bytes;
  if (outMessage) *outMessage = encoded == Ok ? nullptr : message;
  return encoded == Ok ? Ok : 1;
}

// A copy of the template database, beside the target under its temporary
// name, receives the rows; it replaces the target only when every insert
// succeeded. 0 done, 2 the template is missing, 1 any other failure (the
// target untouched, the copy removed).
int Vey_exporter::writeAccessDatabase(const char16_t* pathname, const char16_t* extension, const char16_t* rowsText) {
  const bool fireOne = std::u16string_view(extension) != u"mdb";
  char16_t* templatePath = K_pathname::newAppRelativePathname(
      *platform_, fireOne ? u"translations/template_fireone.fir" : u"translations/template_pyroseeking.mdb");
  const bool templateFound = templatePath && platform_->fileExists(templatePath);
  // Not the safe save's own temporary name: replacing the target clears
  // that one.
  char16_t* stem = K_fileNames::newPathnameWithoutExtension(pathname);
  std::u16string copyName = std::u16string(stem ? stem : u"") + u"_new~." + extension;
  delete[] stem;
  char16_t* temporary = U_string::newWcsFromWchars(copyName.data(), copyName.size());
  int status = templateFound ? Ok : 2;
  if (status == Ok && (!temporary || platform_->copyFile(templatePath, temporary, false, true) != Ok)) status = 1;
  if (status == Ok && fireOne) {
    char16_t* fileName = K_file::newFilenameFromPathname(pathname);
    U_val showName = Vey_exportHelpers::newMdbSafeString(fileName, 50);
    delete[] fileName;
    U_val smpteRow(false, U::format(u"('HH:MM:SS.XX', ~p, 32, 'hh:mm:ss.x')", showName));
    if (platform_->mdbInsertRows(temporary,
                                 u"INSERT INTO SMPTE (TimeBase, ShowName, CuesPerSlat, ReportTimeBase) VALUES %ls",
                                 smpteRow.stringOrArrayStringBuffer()) != Ok ||
        platform_->mdbInsertRows(temporary,
                                 u"INSERT INTO FireData (Position, Qty, Priority, LaunchTimeMS, LaunchTimeText, Slat, "
                                 u"Cue, Description, Comment, ProductNumber, Size, ScriptTimeMS, DelayTimeMS, "
                                 u"DelayTimeText, Event, ScriptTimeText, Effects) VALUES %ls",
                                 rowsText) != Ok)
      status = 1;
  } else if (status == Ok) {
    if (platform_->mdbInsertRows(
            temporary,
            u"INSERT INTO tb_Layout (FlowID, HostName, HostIndex, BlastTime, Addr, Channel, CDCode, Sector) VALUES %ls",
            rowsText) != Ok)
      status = 1;
  }
  if (status == Ok && K_safeSave::replaceFileSafely(platform_, temporary, pathname) != Ok) status = 1;
  if (status != Ok && temporary && platform_->fileExists(temporary)) platform_->deleteFile(temporary);
  delete[] templatePath;
  delete[] temporary;
  return status;
}

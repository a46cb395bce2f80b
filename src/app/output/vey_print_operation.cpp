// The print operation: the output file of a report, labels, a diagram or a
// table export asked for (its answer has the form of the :save array, so a
// script passes it back unchanged), and the print to a file through the edit
// session that owns the table; the print's save dialog.
#include <string>

#include "app/output/vey_file_outputs.h"
#include "app/output/vey_output_values.h"
#include "app/session/printing/vey_session_printing.h"
#include "app/session/vey_session_face.h"
#include "app/show/vey_show.h"
#include "k/dialog/k_dialog_form.h"
#include "k/files/k_file.h"
#include "k/files/k_file_dialogs.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "k/text/k_translate.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

using Vey_outputValues::isText;
using Vey_outputValues::sym;
using Vey_outputValues::takeText;
using Vey_outputValues::typedFormat;

bool hasKeyword(U_array* args, U_symbol* keyword) {
  for (uint32_t i = 0; args && i < args->length(); ++i)
    if (args->symbolAtIndexZ(i) == keyword) return true;
  return false;
}

// The value that follows the keyword; undefined when it is missing or last.
U_val valueAfter(U_array* args, U_symbol* keyword) {
  for (uint32_t i = 0; args && i + 1 < args->length(); ++i)
    if (args->symbolAtIndexZ(i) == keyword) return args->valAtIndex(i + 1);
  return U_val();
}

// [path lineEnding encoding format], every element readable.
struct SaveRequest {
  std::u16string path;
  int lineEnding = 0;
  U_symbol* encoding = nullptr;
  U_symbol* format = nullptr;
};

bool readSaveArray(const U_val& value, SaveRequest* out) {
  U_array* a = value.isArray() && !value.getArrayZ()->isString() ? value.getArrayZ() : nullptr;
  if (!a || a->length() != 4) return false;
  U_val path = a->valAtIndex(0), ending = a->valAtIndex(1), encoding = a->valAtIndex(2), format = a->valAtIndex(3);
  if (!isText(path) || !ending.isInt() || !encoding.isSymbol() || !format.isSymbol()) return false;
  out->path = path.getWcsPermissive();
  out->lineEnding = ending.getIntZ();
  out->encoding = encoding.getSymbolZ();
  out->format = format.getSymbolZ();
  return true;
}

// The export form's file types, the common ones first; the encoding and
// the line end of CSV and text files are fields of their own. Each type's
// save dialog lists that type's files (either letter case).
struct ExportType {
  const U_symbolConstant& format;
  const char16_t* label;
  const char16_t* patterns;
};
const ExportType kExportTypes[] = {
    {S::xlsx, u"||Excel workbook (.xlsx)", u"*.xlsx;*.XLSX"},
    {S::csv, u"||CSV, comma-separated (.csv)", u"*.csv;*.CSV"},
    {S::txt, u"||Text, tab-separated (.txt)", u"*.txt;*.TXT"},
    {S::pdf, u"||PDF pages (.pdf)", u"*.pdf;*.PDF"},
};

struct ExportOption {
  const U_symbolConstant& value;
  const char16_t* label;
};
const ExportOption kExportEncodings[] = {
    {S::utf8Bom, u"||UTF-8 with byte-order mark"},
    {S::utf8NoBom, u"||UTF-8"},
    {S::utf16Bom, u"||UTF-16 with byte-order mark (Excel)"},
    {S::utf16NoBom, u"||UTF-16"},
    {S::ascii, u"||ASCII"},
    {S::codePage1252, u"||Code page 1252 (Western Europe)"},
};
const ExportOption kExportLineEnds[] = {
    {S::crLf, u"||CR LF (Windows)"},
    {S::lf, u"||LF (Linux, macOS)"},
    {S::cr, u"||CR"},
};

U_symbol* keyword(const char16_t* name) { return U::internSymbol(name); }

const ExportType* exportTypeOf(const U_val& value) {
  if (!value.isSymbol()) return nullptr;
  for (const ExportType& type : kExportTypes)
    if (type.format.get() == value.getSymbolZ()) return &type;
  return nullptr;
}

template <size_t N>
U_val optionValues(const ExportOption (&options)[N]) {
  U_val values = U_val::newArray();
  for (const ExportOption& option : options)
    values.push(U_val::newArray({U_val(option.value.get()), U_val::newText(option.label)}));
  return values;
}

}  // namespace

U_val Vey_fileOutputs::exportFormFields() {
  U_val types = U_val::newArray();
  for (const ExportType& type : kExportTypes)
    types.push(U_val::newArray({U_val(type.format.get()), U_val::newText(type.label)}));
  // The encoding and line end start where the last export left them.
  const Vey_textExportSettings& remembered = host_->textExportSettings();
  U_symbol* encoding = K_file::isWriteEncoding(remembered.encoding) ? remembered.encoding : S::ascii.get();
  int ending = 0;
  U_symbol* lineEnding =
      K_file::lineEndingKind(remembered.lineEnding, &ending) == Ok ? remembered.lineEnding : S::crLf.get();
  U_val fields = U_val::newArray();
  U_array* form = fields.getArrayZ();
  K_dialog::appendSelectorFormField(form, keyword(u"fileType"), u"||File type", types, S::xlsx.get(), 30, false);
  K_dialog::appendSelectorFormField(form, keyword(u"encoding"), u"||Encoding (CSV and text)",
                                    optionValues(kExportEncodings), encoding, 30, false);
  K_dialog::appendSelectorFormField(form, keyword(u"lineEnding"), u"||Line end (CSV and text)",
                                    optionValues(kExportLineEnds), lineEnding, 30, false);
  return fields;
}

std::u16string Vey_fileOutputs::showFolder() {
  Vey_show* show = host_->activeShow();
  U_val path = show ? show->filePath() : U_val();
  return path.isDefined() && path.stringOrArrayStringBuffer()
             ? Vey_outputValues::folderOf(path.stringOrArrayStringBuffer())
             : std::u16string();
}

int Vey_fileOutputs::choosePrintPathname(bool startOnXlsx, bool pdfOnly, bool layoutCanvas, bool* outCancelled,
                                         U_val* outPath, int* outLineEnding, U_symbol** outEncoding,
                                         U_symbol** outFormat, const ExportChoice* chosenType) {
  (void)layoutCanvas;
  *outCancelled = false;
  *outPath = U_val();
  *outLineEnding = 0;
  *outEncoding = nullptr;
  *outFormat = nullptr;
  K_platformApi* platform = host_->platform();
  if (!platform) return 1;
  U_map* translation = host_->translationTable();
  const char16_t* title = pdfOnly ? u"||Print to PDF file" : startOnXlsx ? u"||Export table as" : u"||Print table as";
  if (translation) title = K_translate::translate(title, translation);
  const Vey_textExportSettings& remembered = host_->textExportSettings();
  int lineEnding = 2;
  if (K_file::lineEndingKind(remembered.lineEnding, &lineEnding) != Ok) lineEnding = 2;
  int kind = U_string::EncodingAscii;
  bool mark = false;
  if (!K_file::isWriteEncoding(remembered.encoding) ||
      K_file::encodingKindAndBom(remembered.encoding, &kind, &mark) != Ok) {
    kind = U_string::EncodingAscii;
    mark = false;
  }
  const ExportType* formType = pdfOnly || !chosenType ? nullptr : exportTypeOf(U_val(chosenType->format));
  if (formType) {
    // The form chose the type, encoding and line end: the dialog asks only
    // for the name, since the desktop's dialog never says which entry of its
    // list was picked.
    int formKind = kind;
    bool formMark = mark;
    if (K_file::isWriteEncoding(chosenType->encoding) &&
        K_file::encodingKindAndBom(chosenType->encoding, &formKind, &formMark) == Ok) {
      kind = formKind;
      mark = formMark;
    }
    if (chosenType->lineEnding >= 1 && chosenType->lineEnding <= 3) lineEnding = chosenType->lineEnding;
  }
  U_symbol* format = formType ? formType->format.get() : startOnXlsx ? S::xlsx.get() : S::pdf.get();
  const int filterSet = pdfOnly ? 4 : 6;
  const int preselected = pdfOnly || formType ? 0 : K_file::saveFilterIndex(6, format, kind, mark, lineEnding);
  char16_t* filter = formType ? K_file::newOneTypeSaveFilterText(formType->label, formType->patterns, translation)
                              : K_file::newSaveFilterText(filterSet, translation);
  char16_t* answer = nullptr;
  int chosen = preselected;
  // The dialog opens beside the show's file (the platform's dialog falls
  // back to the user's documents), and a name typed without extension gets
  // the preselected entry's, so the written name says what the file is.
  const std::u16string folder = showFolder();
  const char16_t* extension = pdfOnly ? u"pdf" : format->name_;
  const int cancelled =
      K_fileDialogs::newFilenameToSave(*platform, &answer, filter, folder.empty() ? nullptr : folder.c_str(), title,
                                       extension, nullptr, preselected, &chosen, host_->dialogOwner());
  delete[] filter;
  if (cancelled != 0 || !answer) {
    delete[] answer;
    *outCancelled = true;
    return Ok;
  }
  const std::u16string path = takeText(answer);
  K_file::SaveChoice choice;
  if (pdfOnly) choice.format = S::pdf.get();
  else if (formType) choice = K_file::SaveChoice{format, kind, mark, lineEnding};
  else if (K_file::decodeSaveFilterIndex(6, chosen, &choice) != Ok) return 1;
  if (U_symbol* typed =
          pdfOnly ? nullptr : typedFormat(path, {S::pdf.get(), S::xlsx.get(), S::csv.get(), S::txt.get()});
      typed && typed != choice.format) {
    // The entry the dialog answered is not the typed type: a text format
    // keeps the encoding and line ending the dialog started from.
    if (!K_file::isTableFileFormat(choice.format)) {
      choice.encodingKind = kind;
      choice.byteOrderMark = mark;
      choice.lineEnding = lineEnding;
    }
    choice.format = typed;
  }
  U_symbol* encoding = nullptr;
  if (K_file::isTableFileFormat(choice.format) &&
      K_file::writeEncodingSymbol(choice.encodingKind, choice.byteOrderMark, &encoding) != Ok)
    return 1;
  *outPath = U_val::newText(path.c_str(), int(path.size()));
  *outLineEnding = choice.lineEnding;
  *outEncoding = encoding;
  *outFormat = choice.format;
  return Ok;
}

U_val Vey_fileOutputs::printOperation(U_array* args) {
  if (hasKeyword(args, keyword(u":exportFormFields"))) return exportFormFields();
  U_symbol* kind = args && args->length() > 0 ? args->symbolAtIndexZ(0) : nullptr;
  Vey_sessionFace* session = kind ? host_->editSessionOfKind(kind) : nullptr;
  if (!session) return sym(S::error);
  session->printing().syncLanguage();
  // A layout print's canvas flag is handed on; no printer acts on it.
  const bool layoutCanvas = kind == S::layout.get() && valueAfter(args, S::kw_isLayoutCanvas.get()).isTruthy();
  host_->pausePlayback();

  SaveRequest save;
  const bool haveSave = readSaveArray(valueAfter(args, S::kw_save.get()), &save);
  const bool exportFlag = hasKeyword(args, S::kw_export.get());
  const bool labels = hasKeyword(args, S::kw_labels.get());
  const bool diagram = hasKeyword(args, S::kw_diagram.get());

  if (hasKeyword(args, S::kw_getPathname.get())) {
    bool cancelled = false;
    U_val path;
    int lineEnding = 0;
    U_symbol* encoding = nullptr;
    U_symbol* format = nullptr;
    // The export form's choice, when it made one.
    ExportChoice choice;
    const U_val type = valueAfter(args, keyword(u":fileType"));
    const U_val chosenEncoding = valueAfter(args, keyword(u":encoding"));
    const U_val chosenEnding = valueAfter(args, keyword(u":lineEnding"));
    choice.format = type.isSymbol() ? type.getSymbolZ() : nullptr;
    choice.encoding = chosenEncoding.isSymbol() ? chosenEncoding.getSymbolZ() : nullptr;
    if (chosenEnding.isSymbol()) K_file::lineEndingKind(chosenEnding.getSymbolZ(), &choice.lineEnding);
    if (choosePrintPathname(exportFlag, labels || diagram, layoutCanvas, &cancelled, &path, &lineEnding, &encoding,
                            &format, choice.format ? &choice : nullptr) != Ok)
      return sym(S::error);
    if (cancelled) return sym(S::cancel);
    return U_val::newArray({path, U_val(lineEnding), U_val(encoding ? encoding : S::banana.get()), U_val(format)});
  }
  // What the last label print of the table has to tell; undefined when
  // nothing.
  if (hasKeyword(args, S::kw_lastMessage.get())) {
    const std::u16string& note = session->printing().labelSheetNote();
    return note.empty() ? U_val() : U_val::newText(note.c_str(), int(note.size()));
  }
  if (!haveSave) return sym(S::error);

  K_platformApi* platform = host_->platform();
  std::u16string resolved = platform ? takeText(K_pathname::newAppRelativePathname(*platform, save.path.c_str())) : u"";
  std::u16string path =
      platform ? takeText(K_file::newPathnameFromParts(platform, resolved.c_str(), save.format)) : u"";
  U_val blueprintValue = valueAfter(args, S::kw_reportOrLabelsOrDiagramBlueprint.get());
  U_map* blueprint = blueprintValue.isMap() ? blueprintValue.getMapZ() : nullptr;
  int status = 1;
  if (labels) status = session->printing().printLabelPages(path.c_str(), blueprint);
  else if (diagram) status = session->printing().printSiteLayoutPages(path.c_str(), blueprint);
  else status = session->printing().printTable(path.c_str(), save.lineEnding, save.encoding, save.format, blueprint);
  host_->playUiSound(status == Ok ? S::fileOperation.get() : S::cancel.get());
  if (exportFlag) {
    Vey_textExportSettings& remembered = host_->textExportSettings();
    remembered.format = save.format;
    remembered.encoding = save.encoding;
    U_symbol* lineEnding = nullptr;
    if (save.lineEnding >= 1 && save.lineEnding <= 3 && K_file::lineEndingSymbol(save.lineEnding, &lineEnding) == Ok)
      remembered.lineEnding = lineEnding;
  }
  if (status != Ok) U_LOG(u"printOperation: the print to ~s failed", U_val::newText(path.c_str()));
  return sym(status == Ok ? S::ok : S::error);
}

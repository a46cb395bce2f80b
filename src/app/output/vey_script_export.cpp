// The firing-script export handler: check runs that select the offending
// rows of the active show's script table and describe them, message requests
// that run the whole export without writing, the export itself, and the
// request for the output file name. The export manager does the work; this
// file decides what is asked and turns the manager's report into a script
// value.
#include <memory>
#include <string>

#include "app/export/vey_export_show_source.h"
#include "app/export/vey_exporter.h"
#include "app/export/vey_simple_exporter_api.h"
#include "app/output/vey_file_outputs.h"
#include "app/output/vey_output_values.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "k/files/k_file_dialogs.h"
#include "k/files/k_file_names.h"
#include "k/table/k_table.h"
#include "k/text/k_translate.h"
#include "u/array/u_array.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

using Vey_outputValues::isText;
using Vey_outputValues::sym;

// Looks at every position, so a keyword counts wherever it stands in the request; a null list
// holds none.
bool hasKeyword(U_array* args, U_symbol* keyword) {
  for (uint32_t i = 0; args && i < args->length(); ++i)
    if (args->symbolAtIndexZ(i) == keyword) return true;
  return false;
}

// The check keywords with their export modes and all-clear lines, in the
// order that picks the mode.
struct CheckKind {
  const U_symbolConstant* keyword;
  int32_t mode;
  const char16_t* allClear;
};
const CheckKind kChecks[] = {
    {&S::kw_eventTimeConflicts, ExportModeEventTimeConflicts, u"||No pins have multiple event times."},
    {&S::kw_effectTimeConflicts, ExportModeEffectTimeConflicts, u"||No pins have multiple effect times."},
    {&S::kw_missingPartNumbers, ExportModeMissingPartNumbers, u"||No pins have missing effects."},
    {&S::kw_invalidAddresses, ExportModeInvalidAddresses, u"||No pins have invalid addresses."},
    {&S::kw_unalignedTimes, ExportModeUnalignedTimes, u"||All times aligned to firing system time units."},
    {&S::kw_invalidModuleTypes, ExportModeInvalidModuleTypes, u"||No pins have invalid module types."},
};

// True as soon as one of the table's keywords is present; exportScript then answers the request as
// a check, whatever else was asked with it.
bool isCheckRun(U_array* args) {
  for (const CheckKind& c : kChecks)
    if (hasKeyword(args, c.keyword->get())) return true;
  return false;
}

// One run has one mode, so with several check keywords the earliest row of kChecks wins: event
// times asked together with invalid addresses runs the event-time mode. Invalid module types is
// left out of the loop because it is the fallback, which a check run reaches only when that is the
// one keyword it has.
int32_t checkMode(U_array* args) {
  for (const CheckKind& c : kChecks)
    if (c.mode != ExportModeInvalidModuleTypes && hasKeyword(args, c.keyword->get())) return c.mode;
  return ExportModeInvalidModuleTypes;
}

// The line of a check that found nothing; effect-time conflicts when none
// of the others was asked.
const char16_t* allClearLine(U_array* args) {
  // The table row is found by comparing addresses of the symbol constants, so a keyword added here
  // must be the same S constant that its kChecks row points to.
  for (const U_symbolConstant* k : {&S::kw_eventTimeConflicts, &S::kw_missingPartNumbers, &S::kw_invalidAddresses,
                                    &S::kw_invalidModuleTypes, &S::kw_unalignedTimes})
    if (hasKeyword(args, k->get()))
      for (const CheckKind& c : kChecks)
        if (c.keyword == k) return c.allClear;
  return u"||No pins have multiple effect times.";
}

U_array* arrayOf(const U_val& v) { return v.isArray() ? v.getArrayZ() : nullptr; }

// The lines with an optional first and last line, translated and joined
// with line feeds.
U_val joinedText(const U_val& lines, const char16_t* first, const char16_t* last, U_map* table) {
  // Heading, lines and closing line are gathered into one array first, so all of them pass through
  // the same translation. A heading with two messages gives three lines and two line feeds; with
  // no messages the heading stands alone, without a trailing line feed.
  U_val all = U_val::newArray();
  if (first) all.push(U_val::newText(first));
  if (U_array* a = arrayOf(lines))
    for (uint32_t i = 0; i < a->length(); ++i) all.push(a->valAtIndex(i));
  if (last) all.push(U_val::newText(last));
  // Entries that are not texts are dropped here, so the loop below joins texts only and leaves no
  // gap for the others.
  U_val translated = Vey_fileOutputs::newTranslatedTexts(all.getArrayZ(), table);
  std::u16string text;
  U_array* t = translated.getArrayZ();
  for (uint32_t i = 0; i < t->length(); ++i) {
    if (i > 0) text += u'\n';
    text += t->valAtIndex(i).getWcsPermissive();
  }
  return U_val::newText(text.c_str(), int(text.size()));
}

// The answer form of an export: the result symbol first, then the text for the user.
U_val pair(const U_symbolConstant& result, const U_val& text) { return U_val::newArray({sym(result), text}); }

}  // namespace

// The answer is a new array even for null lines, and the lines keep their order. It can be shorter
// than the input, so its indexes must not be matched with those of the source.
U_val Vey_fileOutputs::newTranslatedTexts(U_array* lines, U_map* table) {
  U_val out = U_val::newArray();
  for (uint32_t i = 0; lines && i < lines->length(); ++i) {
    U_val line = lines->valAtIndex(i);
    if (!isText(line)) continue;
    if (!table) {
      out.push(U_val::newText(line.getWcsPermissive()));
      continue;
    }
    // The translation is looked up by symbol, so the text is interned first.
    U_symbol* symbol = U::internSymbol(line.getWcsPermissive());
    out.push(U_val::newText(K_translate::translateSymbol(symbol, table, true)));
  }
  return out;
}

// The request groups are tried in a fixed order: checks, then export and messages, then the file
// name. The first group with a keyword present answers.
U_val Vey_fileOutputs::exportScript(U_array* args) {
  Vey_show* show = host_->activeShow();
  Vey_exporter* exporter = host_->exporter();
  U_map* table = host_->translationTable();

  if (isCheckRun(args)) {
    if (!show || !exporter) return sym(S::error);
    // The script table may have no edit session; the old selection is then cleared through the
    // show's tables and no change scope is opened.
    Vey_editSessionApi* script = show->tables().editSessionOfTable(S::script.get());
    K_table* view = script ? script->table() : nullptr;
    if (view) view->unselectAll();
    else show->tables().unselectAllScriptRows();
    // The selection the check makes is announced once, when the scope ends.
    std::unique_ptr<K_tableChangeScope> scope(view ? new K_tableChangeScope(view) : nullptr);
    // Declared after the scope and so destroyed before it: the scope ends last, when the answer is
    // already built.
    Vey_showExportSource source(show);
    U_val messages, summary;
    int32_t status = 0;
    if (exporter->exportScript(&source, u"c:\\banana", &messages, &summary, &status, true, checkMode(args)) != 0)
      return sym(S::error);
    // The messages decide the answer: one or more are listed under the summary heading, none gives
    // the all-clear line of the check asked for.
    U_array* lines = arrayOf(messages);
    if (lines && lines->length() > 0) return joinedText(messages, u"||Summary", nullptr, table);
    return joinedText(U_val::newArray(), allClearLine(args), nullptr, table);
  }

  const bool exportFiles = hasKeyword(args, S::kw_exportFiles.get());
  if (exportFiles || hasKeyword(args, S::kw_getErrorMessage.get()) || hasKeyword(args, S::kw_getWarningMessage.get()) ||
      hasKeyword(args, S::kw_getSummaryMessage.get())) {
    // An early failure must have the form the caller expects: an export gets [error text], a
    // message request the bare text.
    auto fixed = [&](const char16_t* text) {
      U_val v = U_val::newText(text);
      return exportFiles ? pair(S::error, v) : v;
    };
    if (!show) return fixed(u"||Please create a show and try again.");
    std::u16string path;
    if (exportFiles) {
      // The path is the text at index 0; a keyword may stand before it.
      const char16_t* given = nullptr;
      // The arguments cannot be null here, since the export keyword was found in them. The first
      // text ends the search; later ones are ignored.
      for (uint32_t i = 0; !given && i < args->length(); ++i)
        if (isText(args->valAtIndex(i))) given = args->valAtIndex(i).getWcsPermissive();
      if (!given) return pair(S::error, U_val::newText(u"||Missing filename"));
      path = given;
    }
    if (!exporter) return fixed(u"||Export error");
    Vey_showExportSource source(show);
    U_val messages, summary;
    // Two results come back: a non-zero return means the run itself broke down and gives the fixed
    // error text, while the status tells how a completed run ended.
    int32_t status = 0;
    if (exporter->exportScript(&source, path.c_str(), &messages, &summary, &status, !exportFiles, ExportModeExport) !=
        0)
      return fixed(u"||Export error");
    switch (status) {
      case ExportStatusDone:
        // A summary request gets the files framed as a question to the user, an export gets them
        // as a pair. An error or warning request gets undefined, as there is nothing to report.
        if (hasKeyword(args, S::kw_getSummaryMessage.get()))
          return joinedText(summary, u"||No errors or warnings.  Ready to export script files.", u"||Continue?", table);
        if (exportFiles) return pair(S::ok, joinedText(summary, u"||Summary of exported files", nullptr, table));
        return U_val();
      case ExportStatusDoneWithMessages:
        if (hasKeyword(args, S::kw_getWarningMessage.get()))
          return joinedText(messages, u"||Warnings:", nullptr, table);
        return U_val();
      // Errors go to whichever request ran, so a summary or warning request learns of them too.
      case ExportStatusFailed: {
        U_val text = joinedText(messages, u"||Errors:", nullptr, table);
        return exportFiles ? pair(S::error, text) : text;
      }
      default: return U_val();
    }
  }

  if (hasKeyword(args, S::kw_getFilenameToSave.get())) {
    K_platformApi* platform = host_->platform();
    // Without a show, exporter or platform the answer is the same as for a dialog the user closed,
    // so the caller handles one case.
    if (!show || !exporter || !platform) return sym(S::cancel);
    Vey_showExportSource source(show);
    U_val filter, extension;
    exporter->exportFileFilter(&source, &filter, &extension);
    std::u16string suggested;
    U_val filePath = show->filePath();
    if (filePath.isDefined()) {
      const char16_t* path = filePath.stringOrArrayStringBuffer();
      suggested = path;
      // The result points into the path itself, so the difference is the length to keep: a match
      // at index 8 keeps the first 8 characters, and the exporter's extension follows. A name
      // without a known extension is suggested whole.
      if (const char16_t* known = K_fileNames::knownExtension(path)) {
        suggested.resize(size_t(known - path));
        suggested += extension.getWcsPermissive() ? extension.getWcsPermissive() : u"";
      }
    }
    const char16_t* title = u"||Select filename for exported firing system script";
    if (table) title = K_translate::translate(title, table);
    char16_t* answer = nullptr;
    int chosenFilter = 0;
    const int cancelled = K_fileDialogs::newFilenameToSave(
        *platform, &answer, filter.getWcsPermissive(), nullptr, title, extension.getWcsPermissive(),
        suggested.empty() ? nullptr : suggested.c_str(), 0, &chosenFilter, host_->dialogOwner());
    if (cancelled != 0 || !answer) {
      delete[] answer;
      return sym(S::cancel);
    }
    // The text is taken into a value before the dialog's buffer, which is owned here, is released.
    U_val chosen = U_val::newText(answer);
    delete[] answer;
    return chosen;
  }
  return U_val();
}

// Printing a table to files: the entry that picks the format, the cell grid
// written as comma- or tab-separated text or as an XLSX workbook, and what
// every print shares: the blueprint held only for the call, the file name of
// the format, and the safe write that opens the file only when it is whole.
//
// A print never shows the user an older or a truncated file as the new one:
// the bytes go to a temporary file beside the target and take its name in one
// rename once they are on the disk, and the platform is asked to open the
// file only after that worked.
#include "app/session/printing/vey_session_printing.h"

#include <cstdint>
#include <string>

#include "app/session/printing/vey_session_print_scopes.h"
#include "app/session/vey_edit_session.h"
#include "app/show/vey_app_api.h"
#include "k/dialog/k_ui_context.h"
#include "k/dom/k_dom_api.h"
#include "k/files/k_file.h"
#include "k/files/k_xlsx_writer.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "k/table/k_table.h"
#include "k/window/k_printer_api.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/value/u_symbols.h"

// ---- What a print changes and puts back --------------------------------------------------

namespace {

// A wide text or a text array (not a symbol).
bool isTextValue(const U_val& v) { return v.isWcs() || (v.isArray() && v.getArrayZ()->isString()); }

U_val shallowCopy(const U_val& v) { return v.isArray() ? U_val(false, v.getArrayZ()->newClone()) : v; }

}  // namespace

Vey_sessionPrinting::TableViewState Vey_sessionPrinting::saveTableViewState() {
  TableViewState state;
  if (const char16_t* phrase = s_.tableEditor().tablePhraseText()) state.phrase = U_val::newText(phrase);
  state.consolidation = s_.tableFormatSlot() ? U_val(false, s_.tableFormatSlot()->newClone()) : U_val();
  const Vey_sessionColumns& columns = s_.columns();
  state.columnWidths = shallowCopy(columns.widthOverrides());
  state.columnOrder = shallowCopy(columns.orderOverrides());
  state.columnShown = shallowCopy(columns.shownOverrides());
  state.blueprintLabel = columns.appliedBlueprintLabel();
  state.blueprintName = columns.appliedBlueprintName();
  state.blueprintGroup = columns.appliedBlueprintGroup();
  state.columnsNeedFit = columns.columnsNeedFit();
  state.fittedWidth = columns.fittedWidth();
  state.fittedEm = columns.fittedEm();
  if (s_.table()) {
    state.firstVisibleRow = s_.table()->firstVisibleRow();
    U_val rows = s_.table()->interfaces().tableRectYForScript();
    state.numVisibleRows = rows.isInt() ? rows.getIntZ() : 1;
  }
  return state;
}

void Vey_sessionPrinting::restoreTableViewState(const TableViewState& state) {
  if (!s_.table()) return;
  // The consolidation slot is shared by identity with the scripts that read
  // it: its elements go back in place.
  if (s_.tableFormatSlot() && state.consolidation.isArray()) {
    U_array* slot = s_.tableFormatSlot();
    U_array* saved = state.consolidation.getArrayZ();
    slot->setLength(0);
    for (uint32_t i = 0; i < saved->length(); ++i) slot->push(saved->valAtIndex(i));
  }
  Vey_sessionColumns& columns = s_.columns();
  columns.setOverrides(shallowCopy(state.columnWidths), shallowCopy(state.columnOrder), shallowCopy(state.columnShown));
  const char16_t* now = s_.tableEditor().tablePhraseText();
  const char16_t* before = isTextValue(state.phrase) ? state.phrase.getWcsPermissive() : u"";
  if (!now || std::u16string(now) != before) s_.tableEditor().setTablePhrase(before, false);
  columns.setAppliedBlueprint(state.blueprintLabel, state.blueprintName, state.blueprintGroup);
  // The columns as the window had them: fitted again to its width from the
  // restored overrides, or left for the window's next fit.
  if (!state.columnsNeedFit && state.fittedWidth > 0) s_.columns().fitColumnWidths(state.fittedWidth, state.fittedEm);
  else columns.markNeedsFit();
  s_.table()->invalidate(1, true, false);
  s_.table()->setNumVisibleRows(state.numVisibleRows);
  s_.table()->setFirstVisibleRow(state.firstVisibleRow);
}

// ---- Language ------------------------------------------------------------------------

int Vey_sessionPrinting::syncLanguage() {
  U_symbol* language = s_.evaluator() ? K_dialog::currentLanguage(s_.evaluator()) : nullptr;
  if (!language || language == s_.languageSeen()) return Ok;
  if (s_.dom()) s_.dom()->invalidate();
  s_.noteLanguageChange(language);
  return Ok;
}

// ---- Files -------------------------------------------------------------------------------

char16_t* Vey_sessionPrinting::newPrintPathname(const char16_t* path, U_symbol* format) {
  if (!path || !format || !s_.platform()) return nullptr;
  return K_file::newPathnameFromParts(s_.platform(), path, format);
}

int Vey_sessionPrinting::renderPrintPage(K_domApi* document, K_printerApi* printer, U_map* root, U_array* rules,
                                         const U_val& sheets) {
  document->clearStyleRules(false);
  document->setDocument(root, true);
  if (sheets.isArray()) K_domApi::applyHotReloadStyles(document, sheets);
  document->addStyleRules(rules, true);
  const int rendered = printer->layOut();
  document->setDocument(nullptr, true);
  K_domApi::releaseNode(&root);
  if (rendered != Ok) U_LOG(u"error from renderDom()");
  return rendered;
}

int Vey_sessionPrinting::writePdfPrint(const char16_t* path, int status, uint8_t* bytes, uint32_t length) {
  if (status == Ok && bytes) {
    char16_t* resolved = K_pathname::newAppRelativePathname(*s_.platform(), path);
    U_LOG(u"pathname = ~s", U_val::newText(resolved ? resolved : path));
    U_LOG(u"buflen = ~p", int32_t(length));
    status = writePrintFile(resolved ? resolved : path, bytes, length);
    delete[] resolved;
  } else if (status == Ok) {
    status = 1;
  }
  delete[] bytes;
  return status;
}

int Vey_sessionPrinting::writePrintFile(const char16_t* path, const uint8_t* bytes, uint32_t length) {
  if (!s_.platform() || !path) return 1;
  int status = K_file::writeFileSafely(s_.platform(), bytes, length, path);
  if (status != Ok) {
    U_LOG(u"print: the file ~s could not be written; nothing is opened", U_val::newText(path));
    return status;
  }
  U_val answer;
  s_.platform()->openFileWithDefaultApp(&answer, path);
  return Ok;
}

namespace {

// The session's columns shown as the session says before a grid is taken:
// the table learns which columns are hidden when they are fitted.
constexpr double kGridFitWidth = 100000;

bool isBlankText(const U_val& v) {
  const char16_t* text = isTextValue(v) ? v.getWcsPermissive() : nullptr;
  for (; text && *text; ++text)
    if (*text != u' ') return false;
  return true;
}

// The grid without its columns that have no title: those show a picture
// (the effect's icon) and their cells hold only a key repeated from another
// column, which a spreadsheet would show as data under no heading.
void dropUntitledColumns(U_array* grid) {
  U_array* header = grid && grid->length() > 0 ? grid->arrayAtIndexZ(0) : nullptr;
  if (!header) return;
  for (uint32_t c = header->length(); c-- > 0;) {
    if (!isBlankText(header->valAtIndex(c))) continue;
    for (uint32_t r = 0; r < grid->length(); ++r) {
      U_array* row = grid->arrayAtIndexZ(r);
      if (row && c < row->length()) row->removeAtIndex(c);
    }
  }
}

}  // namespace

int Vey_sessionPrinting::printTable(const char16_t* path, int lineEnding, U_symbol* encoding, U_symbol* format,
                                    U_map* blueprint) {
  // Pages print in the application's language even when no window of the
  // session rendered since it changed.
  syncLanguage();
  if (format == S::pdf.get()) return printTablePages(path, blueprint);
  if (format == S::csv.get() || format == S::txt.get())
    return printTableCsv(path, lineEnding, encoding, format, blueprint);
  if (format == S::xlsx.get()) return printTableXlsx(path, blueprint);
  return 1;
}

int Vey_sessionPrinting::printTableCsv(const char16_t* path, int lineEnding, U_symbol* encoding, U_symbol* format,
                                       U_map* blueprint) {
  if (!s_.table() || !path || (format != S::csv.get() && format != S::txt.get())) return 1;
  Vey_scopedBlueprint scope(&s_, blueprint);
  if (s_.columns().columnsNeedFit()) s_.columns().fitColumnWidths(kGridFitWidth, s_.emToPoints());
  U_val grid(false, s_.table()->newCsvFromFormattedAssembledRows(false));
  if (!grid.isArray()) return 1;
  dropUntitledColumns(grid.getArrayZ());
  int kind = 3;
  bool mark = false;
  K_file::encodingKindAndBom(encoding, &kind, &mark);
  if (lineEnding < 1 || lineEnding > 3) lineEnding = 3;
  uint8_t* bytes = nullptr;
  size_t length = 0;
  if (K_file::newCsvBytes(&bytes, &length, grid.getArrayZ(), format, kind, mark, lineEnding, false, u'?') != Ok)
    return 1;
  char16_t* file = newPrintPathname(path, format);
  int status = file && length <= UINT32_MAX ? writePrintFile(file, bytes, uint32_t(length)) : 1;
  delete[] file;
  delete[] bytes;
  return status;
}

int Vey_sessionPrinting::printTableXlsx(const char16_t* path, U_map* blueprint) {
  if (!s_.table() || !path || !s_.platform()) return 1;
  Vey_scopedBlueprint scope(&s_, blueprint);
  if (s_.columns().columnsNeedFit()) s_.columns().fitColumnWidths(kGridFitWidth, s_.emToPoints());
  U_val grid(false, s_.table()->newCsvFromFormattedAssembledRows(false));
  if (!grid.isArray()) return 1;
  dropUntitledColumns(grid.getArrayZ());
  char16_t* file = newPrintPathname(path, S::xlsx.get());
  if (!file) return 1;
  // The writer saves under a temporary name and renames over the target
  // only when the workbook is complete. Times, sizes and counts go in as
  // numbers shown as the table shows them, so the sheet can sum and sort
  // them; the title row stays text.
  int status = K_xlsx::writeXlsxFile(s_.platform(), file, grid.getArrayZ(), nullptr, true);
  if (status == Ok) {
    U_val answer;
    s_.platform()->openFileWithDefaultApp(&answer, file);
  } else {
    U_LOG(u"print: the workbook ~s could not be written; nothing is opened", U_val::newText(file));
  }
  delete[] file;
  return status;
}

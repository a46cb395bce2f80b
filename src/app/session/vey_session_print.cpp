// Printing a table to files: the entry that picks the format, the cell grid
// written as comma- or tab-separated text or as an XLSX workbook, and what
// every print shares: the blueprint held only for the call, the file name of
// the format, and the safe write that opens the file only when it is whole.
//
// A print never shows the user an older or a truncated file as the new one:
// the bytes go to a temporary file beside the target and take its name in one
// rename once they are on the disk, and the platform is asked to open the
// file only after that worked.
#include <cstdint>
#include <string>

#include "app/session/vey_edit_session.h"
#include "app/session/vey_session_print_scopes.h"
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

Vey_editSession::TableViewState Vey_editSession::saveTableViewState() {
  TableViewState state;
  if (const char16_t* phrase = tablePhraseText()) state.phrase = U_val::newText(phrase);
  state.consolidation = shallowCopy(tableFormat_);
  state.columnWidths = shallowCopy(columnWidths_);
  state.columnOrder = shallowCopy(columnOrder_);
  state.columnShown = shallowCopy(columnShown_);
  state.blueprintLabel = appliedBlueprintLabel_;
  state.blueprintName = appliedBlueprintName_;
  state.blueprintGroup = appliedBlueprintGroup_;
  state.columnsNeedFit = columnsNeedFit_;
  state.fittedWidth = fittedWidth_;
  state.fittedEm = fittedEmToPoints_;
  if (tableView_) {
    state.firstVisibleRow = tableView_->firstVisibleRow();
    U_val rows = tableView_->tableRectYForScript();
    state.numVisibleRows = rows.isInt() ? rows.getIntZ() : 1;
  }
  return state;
}

void Vey_editSession::restoreTableViewState(const TableViewState& state) {
  if (!tableView_) return;
  // The consolidation slot is shared by identity with the scripts that read
  // it: its elements go back in place.
  if (tableFormat_.isArray() && state.consolidation.isArray()) {
    U_array* slot = tableFormat_.getArrayZ();
    U_array* saved = state.consolidation.getArrayZ();
    slot->setLength(0);
    for (uint32_t i = 0; i < saved->length(); ++i) slot->push(saved->valAtIndex(i));
  }
  columnWidths_ = shallowCopy(state.columnWidths);
  columnOrder_ = shallowCopy(state.columnOrder);
  columnShown_ = shallowCopy(state.columnShown);
  const char16_t* now = tablePhraseText();
  const char16_t* before = isTextValue(state.phrase) ? state.phrase.getWcsPermissive() : u"";
  if (!now || std::u16string(now) != before) setTablePhrase(before, false);
  appliedBlueprintLabel_ = state.blueprintLabel;
  appliedBlueprintName_ = state.blueprintName;
  appliedBlueprintGroup_ = state.blueprintGroup;
  // The columns as the window had them: fitted again to its width from the
  // restored overrides, or left for the window's next fit.
  if (!state.columnsNeedFit && state.fittedWidth > 0) fitColumnWidths(state.fittedWidth, state.fittedEm);
  else columnsNeedFit_ = true;
  tableView_->invalidate(1, true, false);
  tableView_->setNumVisibleRows(state.numVisibleRows);
  tableView_->setFirstVisibleRow(state.firstVisibleRow);
}

// ---- Language ------------------------------------------------------------------------

int Vey_editSession::syncLanguage() {
  U_symbol* language = evaluator_ ? K_dialog::currentLanguage(evaluator_) : nullptr;
  if (!language || language == languageSeen_) return Ok;
  if (dom_) dom_->invalidate();
  languageSeen_ = language;
  languageChanged_ = true;
  return Ok;
}

// ---- Files -------------------------------------------------------------------------------

char16_t* Vey_editSession::newPrintPathname(const char16_t* path, U_symbol* format) {
  if (!path || !format || !platform_) return nullptr;
  return K_file::newPathnameFromParts(platform_, path, format);
}

int Vey_editSession::renderPrintPage(K_domApi* document, K_printerApi* printer, U_map* root, U_array* rules,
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

int Vey_editSession::writePdfPrint(const char16_t* path, int status, uint8_t* bytes, uint32_t length) {
  if (status == Ok && bytes) {
    char16_t* resolved = K_pathname::newAppRelativePathname(*platform_, path);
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

int Vey_editSession::writePrintFile(const char16_t* path, const uint8_t* bytes, uint32_t length) {
  if (!platform_ || !path) return 1;
  int status = K_file::writeFileSafely(platform_, bytes, length, path);
  if (status != Ok) {
    U_LOG(u"print: the file ~s could not be written; nothing is opened", U_val::newText(path));
    return status;
  }
  U_val answer;
  platform_->openFileWithDefaultApp(&answer, path);
  return Ok;
}

namespace {

// The session's columns shown as the session says before a grid is taken:
// the table learns which columns are hidden when they are fitted.
constexpr double kGridFitWidth = 100000;

}  // namespace

int Vey_editSession::printTable(const char16_t* path, int lineEnding, U_symbol* encoding, U_symbol* format,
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

int Vey_editSession::printTableCsv(const char16_t* path, int lineEnding, U_symbol* encoding, U_symbol* format,
                                   U_map* blueprint) {
  if (!tableView_ || !path || (format != S::csv.get() && format != S::txt.get())) return 1;
  Vey_scopedBlueprint scope(this, blueprint);
  if (columnsNeedFit_) fitColumnWidths(kGridFitWidth, emToPoints_);
  U_val grid(false, tableView_->newCsvFromFormattedAssembledRows(false));
  if (!grid.isArray()) return 1;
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

int Vey_editSession::printTableXlsx(const char16_t* path, U_map* blueprint) {
  if (!tableView_ || !path || !platform_) return 1;
  Vey_scopedBlueprint scope(this, blueprint);
  if (columnsNeedFit_) fitColumnWidths(kGridFitWidth, emToPoints_);
  U_val grid(false, tableView_->newCsvFromFormattedAssembledRows(false));
  if (!grid.isArray()) return 1;
  char16_t* file = newPrintPathname(path, S::xlsx.get());
  if (!file) return 1;
  // The writer saves under a temporary name and renames over the target
  // only when the workbook is complete.
  int status = K_xlsx::writeXlsxFile(platform_, file, grid.getArrayZ(), nullptr);
  if (status == Ok) {
    U_val answer;
    platform_->openFileWithDefaultApp(&answer, file);
  } else {
    U_LOG(u"print: the workbook ~s could not be written; nothing is opened", U_val::newText(file));
  }
  delete[] file;
  return status;
}

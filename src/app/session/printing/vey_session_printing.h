// Vey_sessionPrinting: printing an edit session's table: files of CSV, text and XLSX, and PDF pages of the table,
// of labels and of the site layout. It reaches its session through the session's own accessors (row store, table,
// window, show, undo steps) and is reached through the session, which forwards the members outside callers name.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "u/value/u_val.h"

class K_domApi;
class K_printerApi;
class Vey_layoutGui;
class Vey_layoutViewState;
class Vey_editSession;

class Vey_sessionPrinting {
 public:
  explicit Vey_sessionPrinting(Vey_editSession& session) : s_(session) {}
  Vey_sessionPrinting(const Vey_sessionPrinting&) = delete;
  Vey_sessionPrinting& operator=(const Vey_sessionPrinting&) = delete;

  // ---- Printing tables to files (vey_session_printing.cpp) -------------------------------
  // Each print writes one file through a temporary beside it, renamed over
  // the target only when complete, and asks the platform to open it only
  // then; a failed print answers 1 and leaves a previous file as it was.
  // The blueprint (null: the table as it is) holds only for the call.
  // When the application's language is not the one last seen, the document
  // renders again and the language becomes the last seen. Always 0.
  int syncLanguage();
  // format pdf, csv, txt or xlsx; anything else is 1. lineEnding (1 CR, 2
  // CR LF, 3 LF) and encoding (a write-encoding symbol; any other writes
  // ASCII without a mark) matter for csv and txt only.
  int printTable(const char16_t* path, int lineEnding, U_symbol* encoding, U_symbol* format, U_map* blueprint);
  int printTableCsv(const char16_t* path, int lineEnding, U_symbol* encoding, U_symbol* format, U_map* blueprint);
  int printTableXlsx(const char16_t* path, U_map* blueprint);
  // The file a print of the format writes: the path's known extension
  // replaced by the format's name, or the name appended. A new text.
  char16_t* newPrintPathname(const char16_t* path, U_symbol* format);
  // Writes the bytes safely and, when that worked, asks the platform to
  // open the file; the write's status.
  int writePrintFile(const char16_t* path, const uint8_t* bytes, uint32_t length);
  // The end of a PDF print: when the pages went well (status 0) and gave
  // bytes, they are written to the path (relative to the application
  // folder) and opened; the bytes are released either way. The status.
  int writePdfPrint(const char16_t* path, int status, uint8_t* bytes, uint32_t length);
  // One printed page: the page's root (released here) laid out with the
  // style sheets (an array of names, or none) and the rules; the layout's
  // status, logged when it failed.
  int renderPrintPage(K_domApi* document, K_printerApi* printer, U_map* root, U_array* rules, const U_val& sheets);
  // What a print changes of the table and puts back: the phrase, the
  // consolidation, the column overrides, the blueprint caption and the
  // first visible row.
  struct TableViewState {
    U_val phrase, consolidation, columnWidths, columnOrder, columnShown;
    U_symbol *blueprintLabel = nullptr, *blueprintName = nullptr, *blueprintGroup = nullptr;
    bool columnsNeedFit = true;
    double fittedWidth = 0, fittedEm = 0;
    int32_t firstVisibleRow = 0, numVisibleRows = 1;
  };
  TableViewState saveTableViewState();
  void restoreTableViewState(const TableViewState& state);
  // ---- Table pages (vey_session_printing_tables.cpp) -------------------------------------
  // Pages of the table's assembled rows: page settings from the per-user
  // settings, overridden by the blueprint's; lengths in points rounded to
  // whole pixels of 300 dots per inch.
  struct TablePagePlan {
    int32_t pageCount = 0;
    double pageWidth = 0, pageHeight = 0, resolution = 300, em = 10, contentWidth = 0;
    double bottomSpace = 0;
    int32_t rowsThatFit = 1;
    std::vector<int32_t> rowCounts, firstRows;
    std::vector<std::u16string> sectionTitles;
  };
  int printTablePages(const char16_t* path, U_map* blueprint);
  // The page settings of a print: orientation 1 portrait or 2 landscape
  // (the default), size kind 1 Letter (the default) or 2 A4, the em size
  // (default 10, within 2 to 72), the cell padding in ems (default 0.3,
  // within 0 to 2), the page-break array and the title symbol (or null).
  struct TablePageSettings {
    int32_t orientation = 2, sizeKind = 1;
    double em = 10, padding = 0.3;
    U_val pageBreak = U_val::newArray();
    U_symbol* title = nullptr;
  };
  TablePageSettings tablePageSettings(U_map* blueprint);
  // Orientation 1 portrait, 2 landscape; size kind 1 Letter, 2 A4; the em
  // size is the printer's.
  int planTablePages(K_printerApi* printer, int32_t orientation, int32_t sizeKind, U_array* pageBreak, double padding,
                     TablePagePlan* out);
  // Element 0 of the page-break array lists the break keys; keys that name
  // no column are skipped.
  bool rowsDifferInBreakColumns(U_array* pageBreak, U_map* previous, U_map* row);
  // Element 1 lists the section-title keys: ", "-joined "Title: value" of
  // the keys whose column has a title and whose value is not blank.
  std::u16string pageSectionTitle(U_array* pageBreak, U_map* row);
  // The KML root of one page (a new node of the document): the top panel
  // with the page values and the table element of the page's rows.
  U_map* tablePageFrame(K_domApi* document, const TablePagePlan& plan, U_map* values, int32_t pageIndex, bool hasShow);
  // The rules of a page in their order, for em size E and padding p, with
  // the plan's bottom space; a new array.
  static U_array* newTablePageStyleRules(double bottomSpace, double padding);
  // Points rounded to whole pixels of 300 dots per inch, a tie to the even
  // pixel.
  static double printPixels(double points);
  // The effect icons of the rows whose files are missing rendered now,
  // when the application can render them; 1 when it could not (no renderer,
  // a table without parts). The flag tells whether an icon of the rows is
  // still missing (it then prints blank).
  int prepareEffectIconsForRows(bool* outIconMissing = nullptr);
  // ---- Label pages (vey_session_printing_labels.cpp, vey_session_printing_label_sheet.cpp) ------
  // Labels of the assembled rows, one a row, on sheets of a label stock or
  // one a page of the label's own size. Lengths in points.
  struct LabelSheetPlan {
    std::array<double, 22> measurements{};
    std::array<U_symbol*, 8> fields{}, styles{};
    bool acrossRows = false, labelSize = false;
    int32_t columns = 1, rows = 1, pageCount = 0;
    double resolution = 300, em = 10, labelWidth = 0, labelHeight = 0, pageWidth = 0, pageHeight = 0;
    double gapX = 0, gapY = 0, side = 0, top = 0, bottom = 0;
    std::vector<int32_t> labelCounts, firstRows;
    // The header panel: above the sheet (else below), its height.
    bool headerAbove = true;
    double headerHeight = 0;
  };
  // Without a blueprint 1 and nothing done.
  int printLabelPages(const char16_t* path, U_map* blueprint);
  // What the last label print tells the designer: when its template's page
  // breaks started sheets that the labels alone would not have needed, the
  // break columns and the sheets printed with and without them; empty
  // otherwise.
  const std::u16string& labelSheetNote() const { return labelSheetNote_; }
  // Orientation 1 portrait, 2 landscape; size kind 1 Letter, 2 A4, 3 the
  // label's size (rotated or not is the print's).
  int planLabelPages(int32_t orientation, int32_t sizeKind, U_array* pageBreak, U_map* blueprint, LabelSheetPlan* out);
  // The blueprint's labelMeasurements (its defaults for a missing array)
  // and labelDesign read as the print reads them.
  std::array<double, 22> labelMeasurements(U_map* blueprint);
  void labelDesign(U_map* blueprint, std::array<U_symbol*, 8>* fields, std::array<U_symbol*, 8>* styles);
  U_map* labelPageFrame(K_domApi* document, const LabelSheetPlan& plan, int32_t pageIndex, int32_t firstRow,
                        int32_t labelCount, U_map* values);
  // The sheet's table, read from its KML text into the document.
  U_map* labelSheetMarkup(K_domApi* document, const LabelSheetPlan& plan, int32_t pageIndex, int32_t firstRow,
                          int32_t labelCount);
  // The sheet's table as KML text.
  std::u16string labelSheetText(const LabelSheetPlan& plan, int32_t firstRow, int32_t labelCount);
  // Full address text to the number of rows on it, a chain counting once.
  static void countRowsPerAddress(std::map<std::u16string, int32_t>* out, U_array* rows);
  static void adjustLabelFieldText(U_val* text, U_symbol* field);
  U_symbol* labelStyleClass(U_symbol* style, U_map* row, const std::map<std::u16string, int32_t>& counts);
  // The header rules and the label style rules of a page; a new array.
  U_array* newLabelPageStyleRules(const LabelSheetPlan& plan);
  // The show's label colour (3 or 6 hex digits) or its default.
  std::u16string labelColor(U_symbol* setting, const char16_t* fallback);
  // The outline width of the label classes.
  double labelOutlineWidth(double labelHeight);
  std::u16string printTitleText();
  // The title a printed page starts with: the show's showName setting when
  // it holds text, else printTitleText.
  std::u16string printBaseTitle();
  // The translated user-interface text ("||" and all), the text itself
  // without "||" when it has no translation.
  std::u16string printLocalized(const char16_t* text);
  // A page setting of a print: the per-user setting, replaced by the
  // blueprint's symbol when it has one (null for neither).
  U_symbol* printPageSetting(U_map* blueprint, U_symbol* key);
  // ---- Site layout pages (vey_session_printing_layouts.cpp) -------------------------------
  // Layout diagrams: one page with the map of the whole site, or one page a
  // launch position with its racks, each a top panel above a picture the
  // site layout view draws for the page. Lengths in points.
  struct SiteLayoutPagePlan {
    int32_t pageCount = 0;
    // The position of each page, or vey_allPositions for the site.
    std::vector<U_symbol*> positions;
    double pageWidth = 0, pageHeight = 0, resolution = 300;
    // The side margin M, the top panel's height P and its text's padding,
    // size and rest, the layout panel's size.
    double margin = 0, topPanel = 0, pad = 0, font = 0, rest = 0, panelWidth = 0, panelHeight = 0;
  };
  // Without a blueprint 1 and nothing done. A label page size prints on
  // Letter in landscape.
  int printSiteLayoutPages(const char16_t* path, U_map* blueprint);
  // Orientation 1 portrait, 2 landscape; size kind 1 Letter, 2 A4. A
  // rackLayout plans the positions whose lower-cased name holds the
  // blueprint's filter and that have placed equipment, sorted (no page when
  // none does); any other format one page for vey_allPositions.
  int planSiteLayoutPages(int32_t orientation, int32_t sizeKind, U_map* blueprint, SiteLayoutPagePlan* out);
  // The rows of the session's store whose position is the symbol.
  int32_t numRowsAtPosition(U_symbol* position);
  // The KML root of one page (a new node of the document): the top panel
  // and the layout panel with the picture the layout view draws for the
  // view state (fitted here to the picture; none when the drawing failed).
  U_map* siteLayoutPageFrame(K_domApi* document, const SiteLayoutPagePlan& plan, U_map* values, int32_t pageIndex,
                             Vey_layoutGui* gui, Vey_layoutViewState* state);
  // The page's three rules in their order; a new array.
  static U_array* newSiteLayoutPageStyleRules(const SiteLayoutPagePlan& plan);

 private:
  Vey_editSession& s_;
  // The table rows of the page a print builds (in the printer's document).
  U_val printDomRows_;
  std::u16string labelSheetNote_;
};

// Labels printed as PDF pages: the measurements and the design a blueprint
// gives, the sheet plan (how many labels a sheet holds, the gaps between
// them, the free space around the sheet and where a changing break key
// starts a new sheet), the page frame with its header panel, and the print
// that renders each sheet through the platform's printer.
//
// A label printer on a roll gets one page of the label's own size for each
// row instead of sheets. The print borrows the table as the table pages do
// (vey_session_print_scopes.h) and writes the finished document through the
// safe save; a document that failed half way is ended unwritten.
#include "app/session/printing/vey_session_printing.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/session/printing/vey_session_print_scopes.h"
#include "app/session/vey_edit_session.h"
#include "app/show/parts/vey_aux_parts.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_form_fields.h"
#include "app/show/vey_label_layout.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_pdf_creator_api.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "k/table/k_table.h"
#include "k/window/k_printer_api.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/text/u_format.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

using Vey_printNodes::appendOwned;
using Vey_printNodes::isBlank;
using Vey_printNodes::textElement;

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
// In points: a computed gap below this becomes 0, so labels that nearly fill the page are laid
// edge to edge.
constexpr double kMinimumGap = 4;

// The label record a blueprint without measurements prints with.
constexpr std::array<double, 22> kDefaultMeasurements = {3,   10,  50,   25,  10,   10,  10,  0,   0,   0, 0.5,
                                                         0.5, 0.5, 0.25, 0.5, 0.25, 0.1, 0.1, 0.1, 0.5, 0, 0};

// Text comes either as a wide string or as an array flagged as a string, so both forms are tested.
// The isArray() test must stay ahead of getArrayZ().
bool isTextValue(const U_val& v) { return v.isWcs() || (v.isArray() && v.getArrayZ()->isString()); }

// Both separators count, whichever comes last. A path ending in one gives an empty name, and a
// path without one comes back whole.
std::u16string lastPathComponent(const std::u16string& path) {
  size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

}  // namespace

// ---- Measurements and design ------------------------------------------------------------

std::array<double, 22> Vey_sessionPrinting::labelMeasurements(U_map* blueprint) {
  // A string is an array too, so the isString() test below keeps text stored under this key from
  // being read as numbers. Without a blueprint or a proper list the defaults apply.
  U_array* array = blueprint ? blueprint->arrayAtKey(S::labelMeasurements.get()) : nullptr;
  if (!array || array->isString()) return kDefaultMeasurements;
  std::array<double, 22> out{};
  // The copy does not check bounds: readLabelMeasurements() must not give more than the 22 values
  // that out holds. Slots it does not fill stay 0.
  const Vey_labelMeasurements read = readLabelMeasurements(array);
  std::copy(read.values.begin(), read.values.end(), out.begin());
  return out;
}

void Vey_sessionPrinting::labelDesign(U_map* blueprint, std::array<U_symbol*, 8>* fields,
                                      std::array<U_symbol*, 8>* styles) {
  // Unlike the measurements, a missing or textual design has no default here. It goes to
  // readLabelDesign() as null, and that function decides what the fields and styles become.
  U_array* array = blueprint ? blueprint->arrayAtKey(S::labelDesign.get()) : nullptr;
  if (array && array->isString()) array = nullptr;
  const Vey_labelDesign design = readLabelDesign(&s_, array);
  for (int i = 0; i < kNumLabelFields; ++i) {
    (*fields)[size_t(i)] = design.properties[size_t(i)];
    (*styles)[size_t(i)] = design.styles[size_t(i)];
  }
}

// ---- The sheet plan -------------------------------------------------------------------------

int Vey_sessionPrinting::planLabelPages(int32_t orientation, int32_t sizeKind, U_array* pageBreak, U_map* blueprint,
                                        LabelSheetPlan* out) {
  // The plan is built in a local and moved to out at the end, so a refused call leaves the
  // caller's plan as it was. A null blueprint is accepted and plans with the default measurements.
  if (!out || !s_.table()) return 1;
  LabelSheetPlan plan;
  plan.measurements = labelMeasurements(blueprint);
  labelDesign(blueprint, &plan.fields, &plan.styles);
  plan.acrossRows = blueprint && blueprint->symbolAtKey(S::format.get()) == S::sortByRows.get();
  // As used below: m[0] columns, m[1] rows, m[2] and m[3] label width and height, m[4] left, m[5]
  // top and m[6] bottom margin. The lengths are in millimetres and become points before any sum
  // with the page size.
  const std::array<double, 22>& m = plan.measurements;
  plan.labelWidth = m[2] * kPointsPerMm;
  plan.labelHeight = m[3] * kPointsPerMm;
  U_array* rows = s_.table()->assembledRows();
  const uint32_t count = rows ? rows->length() : 0;

  // Kind 3 is a page of the label's own size. Each row of the table becomes a page with one label,
  // and margins, gaps and break keys play no part.
  if (sizeKind == 3) {
    plan.labelSize = true;
    plan.pageWidth = plan.labelWidth;
    plan.pageHeight = plan.labelHeight;
    for (uint32_t i = 0; i < count; ++i) {
      plan.labelCounts.push_back(1);
      plan.firstRows.push_back(int32_t(i));
    }
  } else {
    // The measurements are doubles, so a fractional count is cut down to a whole number.
    plan.columns = int32_t(m[0]);
    plan.rows = int32_t(m[1]);
    plan.pageWidth = pagePointsWidth(sizeKind, orientation, -1, -1);
    plan.pageHeight = pagePointsHeight(sizeKind, orientation, -1, -1);
    const double left = m[4] * kPointsPerMm, top = m[5] * kPointsPerMm, bottom = m[6] * kPointsPerMm;
    const int32_t c = plan.columns, r = plan.rows;
    if (c >= 2) {
      // The width left after labels and both side margins is shared between the columns. With the
      // defaults on a 612 point page: (612 - 425.2 - 56.7) / 2, about 65 points. The test for two
      // columns keeps the divisor from being zero.
      const double gap = (plan.pageWidth - c * plan.labelWidth - 2 * left) / (c - 1);
      plan.gapX = gap >= kMinimumGap ? gap : 0;
    }
    if (r >= 2) {
      // The same sum downwards, with separate top and bottom margins. With the defaults on a 792
      // point page it gives (792 - 708.7 - 56.7) / 9, about 2.96, which is under the minimum, so
      // gapY becomes 0.
      const double gap = (plan.pageHeight - r * plan.labelHeight - (top + bottom)) / (r - 1);
      plan.gapY = gap >= kMinimumGap ? gap : 0;
    }
    // The free space kept outside the labels is the margin less one gap, and not below zero. In
    // the default example the side is max(0, 28.3 - 65), so 0, while top and bottom keep their
    // full 28.3 points.
    plan.side = std::max(0.0, left - plan.gapX);
    plan.top = std::max(0.0, top - plan.gapY);
    plan.bottom = std::max(0.0, bottom - plan.gapY);
    const int32_t capacity = c * r;
    int32_t first = 0, onPage = 0;
    // Walks the rows in table order and closes a sheet before the row that no longer belongs on
    // it. With room for 30 and no key change, 35 rows give counts 30 and 5 with first rows 0 and
    // 30. Only neighbouring rows are compared, so a key that returns later starts a sheet again.
    for (uint32_t i = 0; i < count; ++i) {
      if (i > 0 &&
          (onPage >= capacity || rowsDifferInBreakColumns(pageBreak, rows->mapAtIndexZ(i - 1), rows->mapAtIndexZ(i)))) {
        plan.labelCounts.push_back(onPage);
        plan.firstRows.push_back(first);
        first = int32_t(i);
        onPage = 0;
      }
      ++onPage;
    }
    // The loop closes a sheet only when a later row arrives, so the last one is still open here.
    if (count > 0) {
      plan.labelCounts.push_back(onPage);
      plan.firstRows.push_back(first);
    }
    // The header goes into the larger of the two free strips, and a tie goes to the top. With no
    // free space at either end its height is 0.
    plan.headerAbove = plan.top >= plan.bottom && plan.top > 0;
    plan.headerHeight = plan.headerAbove ? plan.top : plan.bottom;
  }
  // A table without rows still plans one page with no labels. The two lists therefore have equal
  // length and at least one entry, which the page loop of the print relies on.
  if (plan.labelCounts.empty()) {
    plan.labelCounts.push_back(0);
    plan.firstRows.push_back(0);
  }
  if (plan.labelSize) plan.headerAbove = false;
  plan.pageCount = int32_t(plan.labelCounts.size());
  *out = std::move(plan);
  return Ok;
}

// ---- The page frame -------------------------------------------------------------------------

U_map* Vey_sessionPrinting::labelPageFrame(K_domApi* document, const LabelSheetPlan& plan, int32_t pageIndex,
                                           int32_t firstRow, int32_t labelCount, U_map* values) {
  if (!document || !s_.table()) return nullptr;
  // The root class follows the kind of table: parts get one view class, any other kind the script
  // view's.
  U_symbol* kmlClass = s_.kind() == Vey_tables::KindParts ? S::partButtonView.get() : S::scriptView.get();
  U_map* root = document->newElementWithClass(S::kml.get(), kmlClass);
  U_map* body = document->newElement(S::body.get());
  U_map* panel = document->newElementWithClass(S::n_div.get(), S::topPanel.get());
  // The heading is read from the shared values map, where printLabelPages() puts a new text before
  // each page. Without a map or a text the span is printed empty.
  U_val name = values ? values->valAtKey(S::showNameOrAugmentedFilename.get()) : U_val();
  appendOwned(document, panel,
              textElement(document, S::span.get(), sym(u"name"), isTextValue(name) ? name.getWcsPermissive() : u""));
  // The index counts from 0 but the reader's number from 1: index 0 of 3 pages prints as "1 / 3".
  U_val number(false, U::format(u"~p / ~p", pageIndex + 1, plan.pageCount));
  appendOwned(document, panel,
              textElement(document, S::span.get(), S::pageNumber.get(), number.getArrayZ()->stringBuffer()));
  U_map* sheet = labelSheetMarkup(document, plan, pageIndex, firstRow, labelCount);
  // The order of the children places the header, so it must agree with the strip planLabelPages()
  // chose.
  if (plan.headerAbove) {
    appendOwned(document, body, panel);
    appendOwned(document, body, sheet);
  } else {
    appendOwned(document, body, sheet);
    appendOwned(document, body, panel);
  }
  appendOwned(document, root, body);
  return root;
}

// Tries the collection's title first, then the file name of the show without its folders, then the
// localized name for an unnamed show, and at last the English words.
std::u16string Vey_sessionPrinting::printTitleText() {
  if (s_.collection()) {
    // Zeroed beforehand, so the text is empty if title() writes nothing; a title is limited to the
    // 256 units of the buffer.
    char16_t buffer[256] = {0};
    s_.collection()->title(buffer, 256, false);
    return buffer;
  }
  std::u16string name;
  if (s_.show()) {
    U_val file = s_.show()->filePath();
    if (isTextValue(file)) name = lastPathComponent(file.getWcsPermissive());
  }
  if (isBlank(name)) {
    U_val unnamed(false, s_.app() ? s_.app()->newLocalized(u"||Unnamed show") : nullptr);
    name = isTextValue(unnamed) ? unnamed.getWcsPermissive() : u"Unnamed show";
  }
  return name;
}

std::u16string Vey_sessionPrinting::printBaseTitle() {
  std::u16string base;
  if (s_.show()) {
    // A show name set by the user wins over the file name. A failed lookup, a value that is not
    // text or a blank name falls back to printTitleText().
    U_val v;
    if (s_.show()->settings().perShowSettingValue(S::showName.get(), &v) == Ok && isTextValue(v))
      base = v.getWcsPermissive();
  }
  return isBlank(base) ? printTitleText() : base;
}

std::u16string Vey_sessionPrinting::printLocalized(const char16_t* text) {
  // Without an application or a translation the key itself is shown, less its leading bars:
  // "||Sorted by:" becomes "Sorted by:". The second character is read only when the first is a
  // bar, so an empty text is not read past its end.
  U_val t(false, s_.app() ? s_.app()->newLocalized(text) : nullptr);
  if (isTextValue(t)) return t.getWcsPermissive();
  return text[0] == u'|' && text[1] == u'|' ? text + 2 : text;
}

U_symbol* Vey_sessionPrinting::printPageSetting(U_map* blueprint, U_symbol* key) {
  // The user's setting is the default, and a symbol in the blueprint replaces it. Null means
  // neither holds a symbol, and the callers then take their own fallback.
  U_val chosen = s_.app() ? s_.app()->perUserSettingValue(key) : U_val();
  if (blueprint && blueprint->valAtKey(key).isSymbol()) chosen = blueprint->valAtKey(key);
  return chosen.isSymbol() ? chosen.getSymbolZ() : nullptr;
}

// ---- The print ----------------------------------------------------------------------------------

namespace {

// The sheets the labels of the plan fill without page breaks.
int32_t sheetsWithoutBreaks(const Vey_sessionPrinting::LabelSheetPlan& plan) {
  int32_t labels = 0;
  for (int32_t count : plan.labelCounts) labels += count;
  // At least 1, since it is a divisor. A plan without columns or rows also puts one label on a
  // sheet, as its page loop closes the sheet at each new row.
  const int32_t capacity = std::max<int32_t>(1, plan.columns * plan.rows);
  // Rounds up: 65 labels at 30 a sheet give (65 + 29) / 30 = 3. No labels still count as one
  // sheet, as in the plan.
  return std::max<int32_t>(1, (labels + capacity - 1) / capacity);
}

}  // namespace

int Vey_sessionPrinting::printLabelPages(const char16_t* path, U_map* blueprint) {
  // Cleared before any refusal, so a note from an earlier print does not outlive it.
  labelSheetNote_.clear();
  if (!blueprint || !s_.table() || !s_.platform() || !path) return 1;
  syncLanguage();
  {
    // An open cell edit and the selection are ended while the table still belongs to the session.
    // The block closes the change scope before the printer is made and the table detached.
    K_tableChangeScope scope(s_.table());
    s_.table()->leaveBox();
    s_.table()->unselectAll();
  }
  Vey_pdfPrint print(s_.platform()->createPrinter(), s_.languageSeen());
  if (!print.begun()) return 1;
  K_printerApi* printer = print.printer;
  K_domPdfCreatorApi* pdf = print.pdf;
  K_domApi* document = print.document;
  U_symbol* orientationSetting = printPageSetting(blueprint, S::pageOrientation.get());
  U_symbol* sizeSetting = printPageSetting(blueprint, S::pageSize.get());
  const int32_t orientation = orientationSetting == S::landscape.get() ? 2 : 1;
  const bool rotated = sizeSetting == S::useLabelSizeRotated90DegreesClockwise.get();
  const bool labelSize = rotated || sizeSetting == S::useLabelSize.get();
  // Letter is the fallback for a missing or unknown size, as portrait is for the orientation.
  const int32_t sizeKind = labelSize ? 3 : sizeSetting == S::a4.get() ? 2 : 1;
  U_val pageBreak = blueprint->valAtKey(S::pageBreak.get());
  // Anything but a real list becomes an empty one, so the getArrayZ() calls below have an array to
  // work on.
  if (!pageBreak.isArray() || pageBreak.getArrayZ()->isString()) pageBreak = U_val::newArray();

  int status = Ok;
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  {
    // Both scopes end with this block in reverse order, the blueprint first and then the table.
    // The file is written after that, when the session has its table again.
    Vey_detachedTableScope detached(s_.table(), s_.dom(), &s_);
    Vey_scopedBlueprint scoped(&s_, blueprint);
    printer->setEmToPoints(10);
    LabelSheetPlan plan;
    planLabelPages(labelSize ? 2 : orientation, sizeKind, pageBreak.getArrayZ(), blueprint, &plan);
    // A template that starts a sheet at each change of a column (a rail,
    // a position) can print many part-filled sheets: said, with the columns.
    const int32_t unbrokenSheets = sheetsWithoutBreaks(plan);
    // Speaks up only if the break keys cost sheets: three sheets of 10 labels where one holds 30
    // are 3 against 1. Label sized pages are left out, since each label has its own page anyway.
    if (!plan.labelSize && plan.pageCount > unbrokenSheets) {
      U_array* keys = pageBreak.getArrayZ()->length() > 0 ? pageBreak.getArrayZ()->arrayAtIndexZ(0) : nullptr;
      U_val columns = s_.columnChoices(false);
      std::u16string titles;
      for (uint32_t i = 0; keys && i < keys->length(); ++i) {
        U_symbol* key = keys->symbolAtIndexZ(i);
        const char16_t* label = key && key != S::blank.get() ? Vey_form::choiceLabel(columns, key) : nullptr;
        // Blank keys and keys without a column title are skipped. If none remains, no note is
        // made.
        if (!label) continue;
        titles += (titles.empty() ? u"" : u", ") + printLocalized(label);
      }
      if (!titles.empty()) {
        auto number = [](int32_t n) { return U_string::fromUtf8String(std::to_string(n)); };
        labelSheetNote_ = printLocalized(u"||This template starts a new sheet of labels at each change of:") + u" " +
                          titles + u". " + printLocalized(u"||Sheets printed:") + u" " + number(plan.pageCount) +
                          u"; " + printLocalized(u"||without those page breaks:") + u" " + number(unbrokenSheets) +
                          u".";
      }
    }

    const std::u16string base = printBaseTitle();
    const std::u16string sortText = s_.show() ? s_.show()->sortDescription(blueprint, &s_) : u"";
    U_val values = U_val::newMap();
    U_val rules(false, newLabelPageStyleRules(plan));
    U_array* rows = s_.table()->assembledRows();

    bool allPages = true;
    for (int32_t page = 0; page < plan.pageCount; ++page) {
      const int32_t first = plan.firstRows[size_t(page)], labels = plan.labelCounts[size_t(page)];
      std::u16string description;
      // The heading describes the break values of the sheet's first row, which is why the plan
      // records first rows. An empty sheet has no such row and gets no heading.
      if (s_.show() && labels > 0 && rows)
        description = s_.show()->pageBreakHeading(blueprint, &s_, rows->mapAtIndexZ(uint32_t(first)), uint32_t(first));
      std::u16string title = base;
      // The brackets appear only when there is something to put in them, for example "Name (On
      // this page: Rail 2; Sorted by: Unit)", and the semicolon only when both parts do.
      if (!description.empty() || !sortText.empty()) {
        title += u" (";
        if (!description.empty()) title += printLocalized(u"||On this page:") + u" " + description;
        if (!sortText.empty()) {
          if (!description.empty()) title += u"; ";
          title += printLocalized(u"||Sorted by:") + u" " + sortText;
        }
        title += u")";
      }
      values.getMapZ()->setAtKey(S::showNameOrAugmentedFilename.get(), U_val::newText(title.c_str()));
      // The page must be begun before its frame is rendered into it. A label page passes its width
      // and height in millimetres, as measured in the blueprint, and a sheet passes -1 for both.
      const int begun = plan.labelSize
                            ? pdf->beginPdfPage(2, 3, rotated ? 270 : 0, plan.measurements[2], plan.measurements[3])
                            : pdf->beginPdfPage(orientation, sizeKind, 0, -1, -1);
      if (begun != Ok) {
        U_LOG(u"error from beginPdfPage()");
        allPages = false;
        break;
      }
      U_map* root = labelPageFrame(document, plan, page, first, labels, values.getMapZ());
      if (renderPrintPage(document, printer, root, rules.getArrayZ(), U_val()) != Ok) {
        allPages = false;
        break;
      }
    }
    // Also called after a failed page, with allPages false, so that the document is ended either
    // way. Its status then decides in writePdfPrint() what happens to the bytes.
    status = print.finish(allPages, &bytes, &length);
    // Drops the rows kept for printing while the scopes are still in place, so they do not stay
    // behind after the print.
    printDomRows_ = U_val();
  }
  return writePdfPrint(path, status, bytes, length);
}

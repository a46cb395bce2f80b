// The rack creation form and its dialog: the form's fields from a rack
// description (the user's last one for a new rack, the selected rack's for
// an edit), and the dialog events that keep the number of rows, the row
// check boxes and the size fields in step while the dialog is open. The
// dialog's state lives in its document's nodes; the session keeps only its
// interaction counter.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/addressing/racks/vey_rack_description.h"
#include "app/addressing/racks/vey_rack_layout.h"
#include "app/session/core/vey_session_core.h"
#include "app/session/parts/vey_session_parts.h"
#include "app/session/racks/vey_rack_form_descriptions.h"
#include "app/session/racks/vey_rack_form_values.h"
#include "app/session/racks/vey_session_racks.h"
#include "app/show/parts/vey_part_row_maps.h"
#include "app/show/vey_app_api.h"
#include "k/dialog/k_dialog_form.h"
#include "k/dialog/k_dialog_window.h"
#include "k/dialog/k_form_description.h"
#include "k/dom/k_dom_api.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "k/text/k_number_text.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/text/u_format.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_intern_shortcuts.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

using namespace Vey_rackForm;

U_val keyword(const U_symbolConstant& k) { return U_val(k.get()); }

// An empty text stands in when the formatted value has no buffer, because building a
// std::u16string from a null pointer is undefined.
std::u16string numberText(int32_t n) {
  U_val text(false, U::format(u"~p", U_val(n)));
  return text.stringOrArrayStringBuffer() ? text.stringOrArrayStringBuffer() : u"";
}

// [[1 "1"] ... [n "n"]].
U_val countChoices(int32_t n) {
  U_val choices = U_val::newArray();
  for (int32_t i = 1; i <= n; ++i)
    choices.getArrayZ()->push(U_val::newArray({U_val(i), U_val::newText(numberText(i).c_str())}));
  return choices;
}

U_val choice(const U_symbolConstant& value, const char16_t* label) {
  return U_val::newArray({U_val(value.get()), U_val::newText(label)});
}

// The structure selector's choices, in the order the form offers them.
U_val structureChoices() {
  // The code, not the place in this list, identifies a structure: 10, 8 and 9 stand before 4.
  // rackCreationFormFields passes the code found by descriptionWords as the selected value.
  static const struct {
    int32_t code;
    const char16_t* label;
  } kChoices[] = {
      {0, u"||Mortar rack"},
      {1, u"||Single-shot rack, fixed tube angles"},
      {2, u"||Single-shot rack, fully adjustable tube angles"},
      {3, u"||Single-shot rack, tilt adjustable row angles"},
      {10, u"||Single-shot rack, pitch adjustable tube angles"},
      {8, u"||Single-shot rack, fully adjustable posts for two tubes"},
      {9, u"||Single-shot rack, fully adjustable posts for four tubes"},
      {4, u"||Cake rack"},
      {5, u"||Cake rack, fully adjustable cake angles"},
      {6, u"||Candle rack"},
      {7, u"||Candle rack, fully adjustable tube angles"},
  };
  U_val choices = U_val::newArray();
  for (const auto& c : kChoices) choices.getArrayZ()->push(U_val::newArray({U_val(c.code), U_val::newText(c.label)}));
  return choices;
}

U_val rowLengthChoices() {
  U_val choices = U_val::newArray({choice(S::rowLengthNull, u"||No limit")});
  // Both ends are included: 200, 225 and so on to 600, so 17 lengths follow the No limit entry.
  // The value for 200 is the symbol row_mm200 and its label reads 200 mm.
  for (int32_t mm = 200; mm <= 600; mm += 25)
    choices.getArrayZ()->push(U_val::newArray(
        {U_val(U::internSymbolFormat(u"row_mm~p", U_val(mm))), U_val(false, U::format(u"~p mm", U_val(mm)))}));
  return choices;
}

// [:width w :menuItemHeightRemp 2.5 :selectorValues choices :selectorValue
// selected :class cls layout].
U_val selectorOptions(double width, const U_val& choices, const U_val& selected, U_symbol* cls,
                      const U_symbolConstant& layout) {
  return U_val::newArray({keyword(S::kw_width), U_val(width), keyword(S::kw_menuItemHeightRemp), U_val(2.5),
                          keyword(S::kw_selectorValues), choices, keyword(S::kw_selectorValue), selected,
                          keyword(S::kw_class), U_val(cls), keyword(layout)});
}

U_val checkboxOptions(U_symbol* cls, const U_symbolConstant& layout) {
  return U_val::newArray({keyword(S::kw_isCheckbox), keyword(S::kw_class), U_val(cls), keyword(layout)});
}

U_val textOptions(double width, U_symbol* cls, const U_symbolConstant& layout) {
  return U_val::newArray({keyword(S::kw_width), U_val(width), keyword(S::kw_class), U_val(cls), keyword(layout)});
}

// The words of a description, found anywhere in it: the structure code (a
// single-shot rack ignores the cake and candle words), fixed angles, pin
// order and row length.
struct DescriptionWords {
  uint32_t structure = 0;
  bool fixedAngle = false;
  U_symbol* pinOrder = nullptr;
  U_symbol* rowLength = nullptr;
};

DescriptionWords descriptionWords(const char16_t* rest) {
  auto holds = [&](const char16_t* word) { return U_string::findCaseless(rest, word) != nullptr; };
  Vey_rackDescriptions::RackStructureFlags flags;
  flags.singleShot = holds(u"single_shot");
  // singleShot has to be settled before this line and the next, since both read it: a text holding
  // single_shot and candle counts as single-shot only.
  flags.cakeOrGround = !flags.singleShot && holds(u"cake_or_ground");
  flags.candle = !flags.singleShot && holds(u"candle");
  flags.adjustableTubeAngle = holds(u"adjustable_tube_angle");
  flags.adjustableRowAngle = holds(u"adjustable_row_angle");
  flags.adjustablePostsOfTwo = holds(u"adjustable_posts_of_two");
  flags.adjustablePostsOfFour = holds(u"adjustable_posts_of_four");
  flags.pitchablePosts = holds(u"pitchable_posts");
  DescriptionWords words;
  words.structure = Vey_rackDescriptions::rackStructureIndexFromFlags(flags);
  words.fixedAngle = holds(u"fixed_angle");
  words.pinOrder = Vey_rackDescriptions::rackPinOrderFromDescription(rest);
  words.rowLength = Vey_rackDescriptions::rowLengthFromDescription(rest);
  return words;
}

// What the form shows of one row.
struct RowFields {
  std::u16string size, tilt, angles;
  int32_t numTubes = 1;
  bool fitsAnySize = false;
};

// Starts from the size given for the whole rack and lets the row's own group in the description
// override it. A row past the layout and the first row then have rules of their own.
RowFields rowFields(const char16_t* rest, uint32_t i, uint32_t layoutRows, double overallSize, int32_t rackTubes) {
  RowFields row;
  if (overallSize >= 0) row.size = typedText(overallSize);
  Vey_rackDescriptions::RowGroupInfo info;
  double angles[kMaxRowTubes];
  uint32_t readCount = 0;
  int sizeKind = 0;
  // When the row cannot be read, readCount and sizeKind stay 0, so the row falls back on the
  // overall size, and row 0 on the rack's tube count.
  if (Vey_rackDescriptions::rowInfoAt(i, rest, &info, angles, kMaxRowTubes) == Ok) {
    readCount = info.count;
    sizeKind = info.sizeKind;
    // Three limits apply: the tubes in the row, the angles given and the room in the angles array.
    // With 5 tubes and 3 angles, 3 are shown.
    const uint32_t shown = std::min({info.count, info.angleCount, uint32_t(kMaxRowTubes)});
    for (uint32_t k = 0; k < shown; ++k) row.angles += (k ? u", " : u"") + numberText(roundedHalfUp(angles[k]));
    if (info.rowAngle != 0) row.tilt = numberText(roundedHalfUp(info.rowAngle));
    // Kind 1 drops the overall size, since the row takes any; kind 2 puts the row's own size in
    // its place, but only for units 1 and 2. Otherwise the overall size set above stays.
    if (sizeKind == 1) row.size.clear();
    else if (sizeKind == 2 && (info.unit == 1 || info.unit == 2))
      row.size = typedText(K_string::typedMicronsFromMeters(info.size, info.unit));
  }
  // A row past the layout shows no size and leaves fitsAnySize false, but keeps a tilt and angles
  // the description had for it. It returns here so that it does not receive the fallbacks meant
  // for rows in use.
  if (i >= layoutRows) {
    row.size.clear();
    row.numTubes = int32_t(clampedTubeCount(readCount));
    return row;
  }
  int64_t count = readCount;
  if (i == 0 && count == 0) count = rackTubes > 0 ? rackTubes : 0;
  // With neither a row count nor a rack count, row 0 starts at 5 tubes; other rows take whatever
  // clampedTubeCount makes of 0.
  row.numTubes = i == 0 && count == 0 ? 5 : int32_t(clampedTubeCount(uint32_t(std::min<int64_t>(count, UINT32_MAX))));
  // True when the row says so (kind 1), or when neither the row nor the rack gives a size. The
  // size text is empty in both cases, so the form never opens a row with the box ticked and a size
  // filled in.
  row.fitsAnySize = sizeKind == 1 || (sizeKind == 0 && overallSize < 0);
  return row;
}

// The integer of a node's value attribute (a real truncated), else 0.
int32_t nodeCount(U_map* node) {
  U_val v;
  if (!node || nodeAttribute(node, S::value.get(), &v) != Ok) return 0;
  if (v.isInt()) return v.getIntZ();
  // The range is clamped before the cast because converting a double outside int32_t is undefined:
  // 3.7 gives 3, 1e12 gives 2147483647. A NaN or infinity gives 0.
  if (v.isDouble() && std::isfinite(v.getDoubleZ()))
    return int32_t(std::clamp(std::trunc(v.getDoubleZ()), -2147483648.0, 2147483647.0));
  return 0;
}

void setChecked(K_domApi* dom, U_map* node, bool checked) {
  if (!node) return;
  dom->addClass(node, checked ? S::checked.get() : S::unchecked.get());
  dom->removeClass(node, checked ? S::unchecked.get() : S::checked.get());
}

void clearText(K_domApi* dom, U_map* node) {
  if (!node) return;
  dom->setAttribute(node, S::backupValue.get(), U_val::newText(u""));
  dom->setAttribute(node, S::value.get(), U_val::newText(u""));
}

}  // namespace

// Both branches only produce a description text and a part number; from there on a new rack and an
// edited one go the same way. The text is split into count, size and rest, and the rest is read
// for the layout and the words before the fields are appended.
int Vey_sessionRacks::rackCreationFormFields(U_val* out, bool edit, const Vey_effectFormSources& sources) {
  std::u16string description;
  U_symbol* number = nullptr;
  if (!edit) {
    U_val saved = core_.app() ? core_.app()->perUserSettingValue(S::defaultCreateRackFormDescription.get()) : U_val();
    const char16_t* text = saved.isSymbol() ? saved.getSymbolZ()->name_ : saved.stringOrArrayStringBuffer();
    if (text) description = text;
    number = core_.parts().newUniquePartNumber(sources.partNumbersInUse);
  } else {
    K_rowStoreApi* store = sources.partsTable ? sources.partsTable->rowStore() : nullptr;
    U_val selected(false, store ? store->newSelectedRows() : nullptr);
    U_map* rack =
        selected.isArray() && selected.getArrayZ()->length() == 1 ? selected.getArrayZ()->mapAtIndexZ(0) : nullptr;
    // A selection of none, of several or of a part that is not a rack ends here with Ok all the
    // same, so a caller has to look at *out for the error symbol before using it as a field list.
    if (!rack || rack->symbolAtKey(S::partType.get()) != S::rack.get()) {
      *out = U_val(S::error.get());
      return Ok;
    }
    U_val size = rack->valAtKey(S::size.get());
    // The size goes in front of the vdl text with a space between, to be read back as the overall
    // size further down. Negative, infinite and NaN sizes are left out; NaN fails the >= 0 test.
    if (size.isNumber() && numberValue(size) >= 0 && std::isfinite(numberValue(size)))
      description = typedText(numberValue(size)) + u" ";
    U_val vdl = rack->valAtKey(S::vdl.get());
    const char16_t* vdlText = vdl.isSymbol() ? vdl.getSymbolZ()->name_ : vdl.stringOrArrayStringBuffer();
    description += vdlText ? vdlText : u"";
    U_val normalised(false, Vey_rackFormDescriptions::newMinimallyAugmentedRackDescription(description.c_str(), rack));
    description = normalised.stringOrArrayStringBuffer() ? normalised.stringOrArrayStringBuffer() : u"";
    number = rack->symbolAtKey(S::partNumber.get());
    if (!number || !number->name_[0]) number = core_.parts().newUniquePartNumber(sources.partNumbersInUse);
  }

  U_symbol* restSymbol = nullptr;
  U_val count, size;
  Vey_rackFormDescriptions::numTubesAndSizeFromRackDescription(description.c_str(), &restSymbol, &count, &size);
  const char16_t* rest = restSymbol ? restSymbol->name_ : u"";
  int32_t rackTubes = 0;
  if (count.isInt()) rackTubes = count.getIntZ();
  // -1 marks a rack without an overall size; rowFields tests the sign, so 0 still counts as a
  // given size.
  const double overallSize = size.isNumber() ? numberValue(size) : -1.0;
  Vey_racks::RackLayout layout;
  Vey_racks::rackLayoutFromDescription(&layout, rackTubes, rest, defaultTubeSize());
  // The row selector offers 1 to kMaxRows and the form has kMaxRows rows, so a layout of 0 rows is
  // shown as 1 and a larger one is cut to kMaxRows.
  const uint32_t numRows = std::clamp(layout.rows, uint32_t(1), uint32_t(kMaxRows));
  const DescriptionWords words = descriptionWords(rest);

  U_val fields = U_val::newArray();
  U_array* f = fields.getArrayZ();
  K_dialog::appendSubtitleFormField(f, u"||Basic specifications");
  K_dialog::appendFormOption(
      f, S::rackStructure.get(), u"||Rack structure", U_val(words.structure != 0),
      selectorOptions(35, structureChoices(), U_val(int32_t(words.structure)), S::rackStructure.get(), S::kw_indent));
  K_dialog::appendFormOption(
      f, S::numRows.get(), u"||Number of rows", U_val(true),
      selectorOptions(7, countChoices(kMaxRows), U_val(int32_t(numRows)), S::numRows.get(), S::kw_sameLine));
  K_dialog::appendFormOption(f, S::canBeRotated.get(), u"||Can be rotated", U_val(!words.fixedAngle),
                             checkboxOptions(S::canBeRotated.get(), S::kw_sameLine));
  U_val pinChoices =
      U_val::newArray({choice(S::anyOrder, u"||None"), choice(S::sequentialByRows, u"||Sequential by rows"),
                       choice(S::sequentialAcrossRows, u"||Sequential across rows"),
                       choice(S::sequentialForEachRow, u"||Sequential for each row")});
  K_dialog::appendFormOption(
      f, S::rackPinOrder.get(), u"||Pre-wired pins", U_val(words.pinOrder),
      selectorOptions(23, pinChoices, U_val(words.pinOrder), S::rackPinOrder.get(), S::kw_indent));
  K_dialog::appendFormOption(
      f, S::rackRowLength.get(), u"||Max. usable length per row", U_val(words.rowLength),
      selectorOptions(13, rowLengthChoices(), U_val(words.rowLength), S::rackRowLength.get(), S::kw_sameLine));
  K_dialog::appendFormOption(f, S::partNumber.get(), u"||Part Number", U_val::newText(number->name_),
                             U_val::newArray({keyword(S::kw_width), U_val(20), keyword(S::kw_indent)}));
  // Only a new rack has this field, so in an edit each row field stands one place earlier; find
  // them by key, not by a fixed index.
  if (!edit)
    K_dialog::appendFormOption(
        f, S::collection.get(), u"||Add to this collection", U_val(true),
        selectorOptions(20, sources.collectionOptions, U_val(3), S::collection.get(), S::kw_sameLine));
  K_dialog::appendSubtitleFormField(f, u"||Row specifications");
  // All kMaxRows rows are built whatever the count is, because the dialog events only check, reset
  // and clear nodes that already exist; they never add one.
  for (uint32_t i = 0; i < uint32_t(kMaxRows); ++i) {
    const RowFields row = rowFields(rest, i, numRows, overallSize, rackTubes);
    // Each row key serves as the field's name and as the class in its options.
    // rackDialogFieldOfNode finds row and kind by that class, so the two must stay the same
    // symbol.
    K_dialog::appendFormOption(f, Vey_rackFormDescriptions::rackRowKey(i),
                               Vey_rackFormDescriptions::rackRowLabel(i)->name_, U_val(i < numRows),
                               checkboxOptions(Vey_rackFormDescriptions::rackRowKey(i), S::kw_indent));
    K_dialog::appendFormOption(f, Vey_rackFormDescriptions::numTubesKey(i), u"||Number of tubes", U_val(true),
                               selectorOptions(7, countChoices(kMaxRowTubes), U_val(row.numTubes),
                                               Vey_rackFormDescriptions::numTubesKey(i), S::kw_sameLine));
    K_dialog::appendFormOption(f, Vey_rackFormDescriptions::fitsAnySizeKey(i), u"||Fits any size",
                               U_val(row.fitsAnySize),
                               checkboxOptions(Vey_rackFormDescriptions::fitsAnySizeKey(i), S::kw_sameLine));
    K_dialog::appendFormOption(f, Vey_rackFormDescriptions::tubeSizeKey(i), u"||Fits this size",
                               U_val::newText(row.size.c_str()),
                               textOptions(7, Vey_rackFormDescriptions::tubeSizeKey(i), S::kw_sameLine));
    K_dialog::appendFormOption(f, Vey_rackFormDescriptions::rowTiltKey(i), u"||Row tilt",
                               U_val::newText(row.tilt.c_str()),
                               textOptions(7, Vey_rackFormDescriptions::rowTiltKey(i), S::kw_sameLine));
    K_dialog::appendFormOption(f, Vey_rackFormDescriptions::tubeFanAnglesKey(i), u"||Tube fan angles",
                               U_val::newText(row.angles.c_str()),
                               textOptions(20, Vey_rackFormDescriptions::tubeFanAnglesKey(i), S::kw_sameLine));
  }
  *out = fields;
  return Ok;
}

// Compares the node's classes with the six keys of each row in turn and stops at the first match.
// outRow and outKind are written only on a match, so a caller must not read them after a 1.
int Vey_sessionRacks::rackDialogFieldOfNode(U_map* node, uint32_t* outRow, int* outKind) {
  if (!node) return 1;
  for (uint32_t i = 0; i < uint32_t(kMaxRows); ++i) {
    // The kind is the number written beside the key, not its place: tilt is 6 and fan angles 5
    // although tilt is listed first. handleRackDialogEvent relies on 1, 3 and 4.
    const struct {
      U_symbol* cls;
      int kind;
    } kinds[] = {{Vey_rackFormDescriptions::rackRowKey(i), 1},     {Vey_rackFormDescriptions::numTubesKey(i), 2},
                 {Vey_rackFormDescriptions::fitsAnySizeKey(i), 3}, {Vey_rackFormDescriptions::tubeSizeKey(i), 4},
                 {Vey_rackFormDescriptions::rowTiltKey(i), 6},     {Vey_rackFormDescriptions::tubeFanAnglesKey(i), 5}};
    for (const auto& k : kinds)
      if (nodeHasClass(node, k.cls)) {
        *outRow = i;
        *outKind = k.kind;
        return Ok;
      }
  }
  return 1;
}

// Rows within the count only have their box checked and keep their fields; rows beyond it are
// reset at each call. With a count of 3, rows 0 to 2 are checked and the rest go back to one tube,
// no size, no tilt and no angles.
int Vey_sessionRacks::setRackDialogNumRows(K_domApi* dom, int32_t count) {
  U_LOG(u"setRackDialogNumRows");
  if (!dom) return Ok;
  if (U_map* selector = dom->findNodeWithClass(nullptr, S::numRows.get())) {
    dom->setAttribute(selector, S::value.get(), U_val(count));
    K_dialog::setSpanTextTranslated(core_.evaluator(), dom, selector, U_val::newText(numberText(count).c_str()));
  }
  for (uint32_t i = 0; i < uint32_t(kMaxRows); ++i) {
    // Compared as int64_t so that a negative count puts no row within; converted to unsigned, -1
    // would take in all of them.
    const bool within = int64_t(i) < int64_t(count);
    setChecked(dom, dom->findNodeWithClass(nullptr, Vey_rackFormDescriptions::rackRowKey(i)), within);
    if (within) continue;
    if (U_map* tubes = dom->findNodeWithClass(nullptr, Vey_rackFormDescriptions::numTubesKey(i)))
      dom->setAttribute(tubes, S::value.get(), U_val(1));
    setChecked(dom, dom->findNodeWithClass(nullptr, Vey_rackFormDescriptions::fitsAnySizeKey(i)), false);
    clearText(dom, dom->findNodeWithClass(nullptr, Vey_rackFormDescriptions::tubeSizeKey(i)));
    clearText(dom, dom->findNodeWithClass(nullptr, Vey_rackFormDescriptions::rowTiltKey(i)));
    clearText(dom, dom->findNodeWithClass(nullptr, Vey_rackFormDescriptions::tubeFanAnglesKey(i)));
  }
  return Ok;
}

int Vey_sessionRacks::handleRackDialogEvent(K_domApi* dom, U_map* event) {
  // Counted before the early returns, so an event without a target or on an unrelated node counts
  // as well.
  core_.setDialogInteractionCount(core_.dialogInteractionCount() + 1);
  U_map* target = event ? event->mapAtKey(S::deepestHandlerNode.get()) : nullptr;
  if (!dom || !target) return Ok;
  const int32_t current = nodeCount(dom->findNodeWithClass(nullptr, S::numRows.get()));
  // For the selector itself, its value attribute is taken as the new count and passed back to
  // bring the rows into line.
  if (nodeHasClass(target, S::numRows.get())) return setRackDialogNumRows(dom, current);
  uint32_t row = 0;
  int kind = 0;
  if (rackDialogFieldOfNode(target, &row, &kind) != Ok) return Ok;
  const int32_t r = int32_t(row) + 1;
  // A row's box sets the count to that row, whether it was being ticked or unticked: the box of
  // row 2 gives 3 rows. Clicking the box of the last row in use therefore leaves the count
  // unchanged.
  if (kind == 1) return setRackDialogNumRows(dom, r);
  // Touching a field beyond the count takes in its row and those before it: with 2 rows counted,
  // typing in row 3 makes it 4. The touched row lies within the new count, so what was just
  // entered is not reset.
  if (current < r) setRackDialogNumRows(dom, r);
  // Fits any size and a given size exclude each other, and the last one touched wins. The class is
  // read from the node as it stands, so it must already show the state after the click.
  if (kind == 3 && nodeHasClass(target, S::checked.get()))
    clearText(dom, dom->findNodeWithClass(nullptr, Vey_rackFormDescriptions::tubeSizeKey(row)));
  if (kind == 4) setChecked(dom, dom->findNodeWithClass(nullptr, Vey_rackFormDescriptions::fitsAnySizeKey(row)), false);
  return Ok;
}

// Adding racks: the events that need racks, the summary and the explanation
// of mismatches.
#include "app/addressing/racks/vey_add_racks.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/addressing/racks/vey_rack_description.h"
#include "app/addressing/racks/vey_rack_layout.h"
#include "app/addressing/vey_table_cells.h"
#include "k/text/k_number_text.h"
#include "u/text/u_format.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace Vey_racks {

namespace {

// clang-format off
// The texts of the summary and the explanations, in the translatable form.
enum Text {
  // The enumerators are the indexes into kTexts, so a new one must go at the same place in both
  // lists, and TextCount must stay last because it sizes the array.
  SummarySelected, SummaryAll, SummaryNone, Leftover, Alternatively, DevicesAtPositions,
  MissingType, NoCompatibleSize, SingleShotQuestion, NeedMortar, NeedCandle, NeedSingleShot, NeedCake,
  DifferentRackType, BlankRackType, RacksOnlyRackType, AngledFixed, SomeEventsRackType, SomeRacksRackType,
  AngledMaybe, OneAndAnother, NoneMatch, TextCount
};
// NoneMatch is the one text here with a ~p to fill in, so it has to pass through formatted()
// before localized(). The others are looked up as they stand.
constexpr const char16_t* kTexts[TextCount] = {
  u"||Choosing from only the selected racks in the Effects window, this operation will add:\n",
  u"||Choosing from all racks in the Effects window, this operation will add:\n",
  u"||None of the racks in the Effects window match the devices.  No racks will be added.\n",
  u"||) Leftover devices without racks\n",
  u"||Alternatively, you can cancel and create different racks to choose from, or try 'Racks > Add racks, limited to selected racks...'",
  u"|| devices at positions: ",
  u"||- Some events are missing the Type field.\n- Look at the Type column in the Effects window or unhide the Type column in the Script window.\n",
  u"||- No racks compatible with this size.\n",
  u"||- Are these single-shots?  Can't match single-shot racks because Type is not 'single_shot'.\n- Change the Type in the Effects window to 'single_shot' or add a mortar rack for this size.\n",
  u"||- Some events require mortar racks based on their Type (shell, comet, etc.).\n- Add a mortar rack for this size.\n",
  u"||- Some events require candle racks based on their Type (candle).\n- Add a candle rack for this size.\n",
  u"||- Some events require single-shot racks based on their Type (single_shot).\n- Add a single-shot rack for this size.\n",
  u"||- Some events require cake racks based on their Type (cake or ground).\n- Add a cake rack for this size.\n",
  u"||- The events specify one Rack Type, but the racks specify a different Rack Type.\n- Unhide the Rack Type column in the Script window and Effects window to compare.\n",
  u"||- The events specify a Rack Type, but the racks have a blank Rack Type.\n- Unhide the Rack Type column in the Script window and Effects window to compare.\n",
  u"||- The events don't specify a Rack Type, but all the racks do.\n- Unhide the Rack Type column in the Script window and Effects window to compare.\n",
  u"||- Some events are angled, and may not match the fixed angle racks (possible explanation).\n",
  u"||- Some events specify a Rack Type, and some racks don't (possible explanation).\n- Unhide the Rack Type column in the Script window and Effects window to compare.\n",
  u"||- Some events don't specify a Rack Type, and some racks do (possible explanation).\n- Unhide the Rack Type column in the Script window and Effects window to compare.\n",
  u"||- Some events are angled, so tube angles may not match (possible explanation).\n",
  u"||- Some events specify one Rack Type, and racks specify another (possible explanation).\n- Unhide the Rack Type column in the Script window and Effects window to compare.\n",
  u"||- None of the {{~p}} racks compatible with size match the angle, Rack Type, and Type.\n",
};
// Words of rack descriptions that make a rack other than a mortar rack.
constexpr const char16_t* kNonMortarWords[] = {
  u"single_shot", u"candle", u"cake_or_ground", u"cake", u"ground", u"other_effect", u"flame", u"rocket"};
// clang-format on

// Below this size shells that found only single-shot racks may be single shots.
constexpr double kSingleShotQuestionSize = 0.071;

std::u16string localized(Vey_tableCellHost* app, const char16_t* phrase) {
  // The array is this function's to release. Its text is copied into the string first, because the
  // buffer belongs to the array.
  U_array* text = Vey_functions::localizeForApp(app, phrase);
  std::u16string s = text->stringBuffer();
  U_array::release(text);
  return s;
}
std::u16string localized(Vey_tableCellHost* app, Text text) { return localized(app, kTexts[text]); }

std::u16string formatted(const char16_t* format, std::initializer_list<U_val> args) {
  // The value is kept in a local so that its text is still there while the returned string is
  // built from it.
  U_val text = U_val::newFormatted(format, args);
  return text.getWcsPermissive();
}

bool isSelectedPosition(U_map* row, U_map* positionsByName) {
  // A row counts as selected only when its position names an existing position row with the
  // selected flag set. A missing table, an undefined position or one that cannot be a key all mean
  // not selected, and the key test comes before the lookup.
  U_val position = row->valAtKey(S::position.get());
  U_map* positionRow = positionsByName && position.isDefined() && U_map::isValidKey(position)
                           ? positionsByName->mapAtKey(position)
                           : nullptr;
  return positionRow && positionRow->boolAtKey(S::k_localSelected.get());
}

// The text the keyword checks and tube sizes read: the description, else the
// rack description text (vdl).
const char16_t* rackText(U_map* part) {
  U_val d = part ? part->valAtKey(S::description.get()) : U_val();
  // Only a text-like description is used. Anything else falls back to descriptionOfPart, which
  // answers an empty text in place of null, so callers need no null test.
  if (const char16_t* t = d.isWcs() || d.isArray() || d.isSymbol() ? d.getWcsPermissive() : nullptr) return t;
  return Vey_rackDescriptions::descriptionOfPart(part);
}

U_symbol* rackTypeOf(U_map* row) {
  U_val v = row ? row->valAtKey(S::rackType.get()) : U_val();
  // Symbols and plain text both end as interned symbols, so rack types can be compared by pointer.
  // Empty text becomes null, the same as having no rack type.
  if (v.isSymbol()) return v.getSymbolZ();
  const char16_t* text = v.isWcs() || v.isArray() ? v.getWcsPermissive() : nullptr;
  return text && *text ? U::internSymbol(text) : nullptr;
}

// The common value of a sequence: the first one's, kept while every later one
// is the same.
struct Common {
  bool started = false;
  U_symbol* value = nullptr;
  void add(U_symbol* v) {
    // The flag is needed because null is also a real input, a row without a rack type. Once two
    // values differ the result stays null: A, A, B gives null, and a later A does not bring it
    // back. A null result therefore means either mixed types or none at all.
    if (!started) value = v;
    else if (v != value) value = nullptr;
    started = true;
  }
};

struct SizeGroup {
  // The formatted size is the group's identity. It is empty for rows without a size, and meters is
  // then 0.
  std::u16string sizeText;
  double meters = 0;
  // Borrowed pointers: the array of unmatched rows must outlive the groups.
  std::vector<U_map*> rows;
};

void explainGroup(std::u16string* out, Vey_tableCellHost* app, const SizeGroup& group, U_array* candidates) {
  // The work goes in three steps: gather what the events ask for, gather what the racks of this
  // size offer, then compare the two. The certain explanations return at once, and the merely
  // possible ones are collected at the end.
  std::vector<U_val> positions;
  bool missingType = false, needMortar = false, needCandle = false, needCake = false, needSingleShot = false;
  bool angled = false, someRowType = false, someRowWithoutType = false;
  Common rowType;
  for (U_map* row : group.rows) {
    U_val position = row->valAtKey(S::position.get());
    // Several events can share a position, and each position is listed once. The heading's count
    // is the number of rows, so it can be larger than the number of positions shown.
    if (position.isDefined() && std::none_of(positions.begin(), positions.end(),
                                             [&](const U_val& p) { return U_val::compare(p, position) == 0; }))
      positions.push_back(position);
    U_symbol* type = row->symbolAtKey(S::partType.get());
    // The hint symbol stands in the Type field without being a type, so it counts as missing.
    if (!type || type == S::kw_hint.get()) missingType = true;
    needMortar = needMortar || type == S::shell.get() || type == S::comet.get() || type == S::mine.get();
    needCandle = needCandle || type == S::candle.get();
    needCake = needCake || type == S::cake.get() || type == S::ground.get();
    needSingleShot = needSingleShot || type == S::single_shot.get();
    double tilt = 0;
    row->doubleAtKeyPermissive(S::tilt.get(), &tilt);
    angled = angled || tilt != 0;
    // Each row sets exactly one of the two flags, so both end up true when the group mixes rows
    // with and without a rack type.
    U_symbol* rackType = rackTypeOf(row);
    (rackType ? someRowType : someRowWithoutType) = true;
    rowType.add(rackType);
  }
  // Sorting makes the three positions that get printed the first in order, whatever the order of
  // the rows.
  std::sort(positions.begin(), positions.end(),
            [](const U_val& a, const U_val& b) { return U_val::compare(a, b) < 0; });

  int32_t fitting = 0, mortar = 0, singleShot = 0, cake = 0, candle = 0, adjustable = 0, notFixed = 0;
  bool someRackType = false, someRackWithoutType = false;
  Common rackType;
  // Null candidates skip the loop and leave every count at zero, which reads below as no rack of
  // this size.
  for (uint32_t i = 0; candidates && i < candidates->length(); ++i) {
    U_map* part = mapOrNull(candidates->valAtIndex(i));
    // Racks of other sizes are left out before anything is counted, so all the counts and rack
    // types below speak only of racks that fit the size.
    if (!part || !rackFitsSize(part, group.meters)) continue;
    const char16_t* text = rackText(part);
    ++fitting;
    // Each test adds 0 or 1, and one rack may raise several counts. The three cake words are
    // joined into one test so that a cake_or_ground rack, which also contains the other two words,
    // is counted once.
    mortar += isMortarRackDescription(part);
    singleShot += descriptionHolds(text, u"single_shot");
    cake += descriptionHolds(text, u"cake_or_ground") || descriptionHolds(text, u"cake") ||
            descriptionHolds(text, u"ground");
    candle += descriptionHolds(text, u"candle");
    adjustable += descriptionHolds(text, u"adjustable_tube_angle");
    // This counts the racks lacking the fixed_angle word, so zero means that every fitting rack is
    // fixed.
    notFixed += !descriptionHolds(text, u"fixed_angle");
    U_symbol* type = rackTypeOf(part);
    (type ? someRackType : someRackWithoutType) = true;
    rackType.add(type);
  }

  *out += formatted(u"~p (~p", {U_val::newText(group.sizeText.c_str()), U_val(int32_t(group.rows.size()))});
  *out += localized(app, DevicesAtPositions);
  // At most three positions are written, and a fourth turn of the loop writes the dots. Five
  // positions 1 to 5 give "1, 2, 3, ...", while three give "1, 2, 3".
  for (size_t i = 0; i < positions.size() && i < 4; ++i) {
    if (i) *out += u", ";
    *out += i < 3 ? formatted(u"~p", {positions[i]}) : u"...";
  }
  *out += u")\n";

  // From here the order decides which explanation is shown. A missing type comes first because the
  // tests by type below would say nothing about such rows.
  if (missingType) return void(*out += localized(app, MissingType));
  // This must precede the tests by type: with no fitting rack all the counts are zero, and they
  // would blame the type when the size is the cause.
  if (fitting == 0) return void(*out += localized(app, NoCompatibleSize));
  // When single-shot racks of the size exist and the size is small, the text asks whether the
  // types are wrong. At 0.05 m it asks that question, and at 0.075 m it asks for a mortar rack.
  if (needMortar && mortar == 0)
    return void(*out += localized(
                    app, singleShot > 0 && group.meters < kSingleShotQuestionSize ? SingleShotQuestion : NeedMortar));
  if (needCandle && candle == 0) return void(*out += localized(app, NeedCandle));
  if (needSingleShot && singleShot == 0) return void(*out += localized(app, NeedSingleShot));
  if (needCake && cake == 0) return void(*out += localized(app, NeedCake));
  // Both values are set only when all rows share one rack type and all fitting racks share
  // another, so the mismatch is certain.
  if (rowType.value && rackType.value && rackType.value != rowType.value)
    return void(*out += localized(app, DifferentRackType));
  if (rowType.value && !someRackType) return void(*out += localized(app, BlankRackType));
  // This needs one rack type common to all fitting racks. If the racks carry several types the
  // common value is null, and the case is left to the possible explanations.
  if (!someRowType && rackType.value) return void(*out += localized(app, RacksOnlyRackType));
  // The angle is blamed on fixed racks only when every fitting rack is fixed and none has
  // adjustable tubes. Otherwise an angled event gets the weaker AngledMaybe text, so the two never
  // appear together.
  const bool angledFixed = angled && adjustable == 0 && notFixed == 0;
  // Nothing below is certain, so all the explanations that apply are joined instead of stopping at
  // the first.
  std::u16string possible;
  if (angledFixed) possible += localized(app, AngledFixed);
  if (someRowType && someRackWithoutType) possible += localized(app, SomeEventsRackType);
  if (someRowWithoutType && someRackType) possible += localized(app, SomeRacksRackType);
  if (angled && !angledFixed) possible += localized(app, AngledMaybe);
  if (someRowType && someRackType && someRackWithoutType) possible += localized(app, OneAndAnother);
  // Used when no guess applies. The count is put into the phrase before the translation, so the
  // translation receives the text with the number already in it.
  if (possible.empty()) possible = localized(app, formatted(kTexts[NoneMatch], {U_val(fitting)}).c_str());
  *out += possible;
}

}  // namespace

void markRacksInUse(U_array* rows, bool onlySelectedPositions, U_map* positionsByName, U_map* out) {
  for (uint32_t i = 0; rows && out && i < rows->length(); ++i) {
    U_map* row = mapOrNull(rows->valAtIndex(i));
    int32_t rack = 0;
    // A row without a whole rack number marks nothing. Several rows with the same number set the
    // same key again, so duplicates do no harm.
    if (!row || row->valAtKey(S::rack.get()).intStrict(&rack) != Ok) continue;
    if (!onlySelectedPositions || isSelectedPosition(row, positionsByName)) out->setAtKey(rack, U_val(true));
  }
}

void rowsNeedingRacks(bool allEvents, bool onlySelectedPositions, U_array* eventRows, U_map* positionsByName,
                      U_array* layoutRows, U_array* out) {
  if (!eventRows || !out) return;
  U_val inUse = U_val::newMap();
  // The limit applies to the layout rows too. If rack 7 stands only at an unselected position, it
  // is not marked, and an event at a selected position that names rack 7 still counts as needing a
  // rack.
  markRacksInUse(layoutRows, onlySelectedPositions, positionsByName, inUse.getMapZ());
  for (uint32_t i = 0; i < eventRows->length(); ++i) {
    U_map* row = mapOrNull(eventRows->valAtIndex(i));
    if (!row) continue;
    int32_t rack = 0;
    const bool hasRack = row->valAtKey(S::rack.get()).intStrict(&rack) == Ok;
    // The map is asked only when a number was read. A rack number that no marked layout row
    // carries counts as having no rack.
    if (!allEvents && hasRack && inUse.getMapZ()->boolAtKey(rack)) continue;
    if (onlySelectedPositions && !isSelectedPosition(row, positionsByName)) continue;
    out->push(U_val(row));
  }
}

void collectRacksToRemove(bool all, bool onlySelectedPositions, U_array* layoutRows, U_map* positionsByName,
                          U_array* eventRows, U_array* out) {
  if (!layoutRows || !out) return;
  U_val inUse = U_val::newMap();
  // The events are never limited to the selection here. A rack used by an event at an unselected
  // position is still in use and must not be listed for removal.
  if (!all) markRacksInUse(eventRows, false, positionsByName, inUse.getMapZ());
  for (uint32_t i = 0; i < layoutRows->length(); ++i) {
    U_map* row = mapOrNull(layoutRows->valAtIndex(i));
    if (!row) continue;
    int32_t rack = 0;
    // A layout row without a readable rack number is never looked up and so counts as unused.
    const bool used = row->valAtKey(S::rack.get()).intStrict(&rack) == Ok && inUse.getMapZ()->boolAtKey(rack);
    if (!all && used) continue;
    // The selection is tested even when all racks are asked for, so "all" means all within the
    // selection.
    if (onlySelectedPositions && !isSelectedPosition(row, positionsByName)) continue;
    out->push(U_val(row));
  }
}

U_array* addRacksSummary(Vey_tableCellHost* app, U_array* newRackRows, int32_t unmatchedCount, bool limitedToSelection,
                         U_map* rackPartsByNumber) {
  const uint32_t n = newRackRows ? newRackRows->length() : 0;
  // The opening line depends first on whether there is anything to add, and only then on the
  // selection.
  std::u16string out = localized(app, n == 0 ? SummaryNone : limitedToSelection ? SummarySelected : SummaryAll);
  // A vector with a linear search keeps the parts in the order in which they first appear. Part
  // numbers A, B, A give A with 2, then B with 1.
  std::vector<std::pair<U_val, int32_t>> groups;
  for (uint32_t i = 0; i < n; ++i) {
    U_map* row = mapOrNull(newRackRows->valAtIndex(i));
    if (!row) continue;
    U_val number = row->valAtKey(S::partNumber.get());
    auto found =
        std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return U_val::compare(g.first, number) == 0; });
    if (found == groups.end()) groups.emplace_back(number, 1);
    else ++found->second;
  }
  for (const auto& [number, count] : groups) {
    // The number is checked before it is used as a key. A number without a part still gets its
    // line, without a size or a description.
    U_map* part = rackPartsByNumber && number.isDefined() && U_map::isValidKey(number)
                      ? rackPartsByNumber->mapAtKey(number)
                      : nullptr;
    U_val description = part ? part->valAtKey(S::description.get()) : U_val();
    // An undefined description becomes empty text, so the format always has a text to print.
    if (description.isUndefined()) description = U_val(u"");
    double size = 0;
    // The size column is printed only when it can be read, and the shorter format leaves it out
    // altogether.
    if (part && part->doubleAtKeyPermissive(S::size.get(), &size) == Ok)
      out += formatted(u"   (~p) ~p ~p ~p\n",
                       {U_val(count), number, U_val(false, K_string::newFormatTypedMicrons(size)), description});
    else out += formatted(u"   (~p) ~p ~p\n", {U_val(count), number, description});
  }
  // The parenthesis opened here is closed by the Leftover phrase, so 3 unmatched devices begin the
  // line with "(3)".
  out += formatted(u"   (~p", {U_val(unmatchedCount)});
  out += localized(app, Leftover);
  out += localized(app, Alternatively);
  return U_array::newStringFromWcs(out.c_str());
}

U_array* explainRackMismatches(Vey_tableCellHost* app, U_map* rackPartsByNumber, U_array* unmatchedRows,
                               U_array* candidateRackParts) {
  (void)rackPartsByNumber;  // the candidates carry what the explanation reads
  std::vector<SizeGroup> groups;
  for (uint32_t i = 0; unmatchedRows && i < unmatchedRows->length(); ++i) {
    U_map* row = mapOrNull(unmatchedRows->valAtIndex(i));
    if (!row) continue;
    double size = 0;
    const bool sized = row->doubleAtKeyPermissive(S::size.get(), &size) == Ok;
    std::u16string key;
    if (sized) {
      // Grouping goes by the printed size, not the number, so sizes that look the same to the
      // reader share one explanation. The first row's size then stands for the whole group.
      U_array* text = K_string::newFormatTypedMicrons(size);
      key = text->stringBuffer();
      U_array::release(text);
    }
    // Rows without a size have the empty key: no size text is empty.
    auto found = std::find_if(groups.begin(), groups.end(), [&](const SizeGroup& g) { return g.sizeText == key; });
    if (found == groups.end()) {
      groups.push_back({key, sized ? K_string::metersFromMicrons(size) : 0, {}});
      // Adding to the vector can move its elements, so the iterator must be set again before it is
      // used.
      found = groups.end() - 1;
    }
    found->rows.push_back(row);
  }
  std::u16string out;
  for (const SizeGroup& group : groups) explainGroup(&out, app, group, candidateRackParts);
  return U_array::newStringFromWcs(out.c_str());
}

bool isMortarRackDescription(U_map* rackPart) {
  const char16_t* text = rackText(rackPart);
  // A mortar rack is recognised by elimination: a description with none of these words counts as
  // one.
  return std::none_of(std::begin(kNonMortarWords), std::end(kNonMortarWords),
                      [&](const char16_t* word) { return descriptionHolds(text, word); });
}

bool rackFitsSize(U_map* rackPart, double sizeMeters) {
  if (!rackPart) return false;
  const double a = sizeMetersOfPart(rackPart);
  // The part's own size is checked first. A part with a size turns away an event without one, and
  // also an event of another size, before any tube is looked at.
  if (a != 0 && (sizeMeters == 0 || !Vey_rackDescriptions::sizesCompatible(sizeMeters, a))) return false;
  const int32_t tubes = numTubesOfPart(rackPart);
  const char16_t* text = rackText(rackPart);
  if (tubes <= 0 || !hasUsableTubeCounts(tubes, text)) return false;
  for (int32_t t = 0; t < tubes; ++t) {
    // Each tube starts from the part's size. tubeSize leaves the value alone when the description
    // gives none for that tube, so the part's size then applies.
    double size = a;
    Vey_rackDescriptions::tubeSize(uint32_t(t), text, &size);
    // Zero means that the tube takes any size, even an event whose own size is unknown. A sized
    // tube needs a sized event, as tested next.
    if (size == 0) return true;
    if (sizeMeters != 0 && Vey_rackDescriptions::sizesCompatible(sizeMeters, size)) return true;
  }
  return false;
}

}  // namespace Vey_racks

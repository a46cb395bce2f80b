// The hbs value tree into script rows. Rows of the tree are lists led by a
// symbol; a row is found as the first sub-list led by its name. Items are
// counted across all groups in file order: parents refer to items by that
// count, and only an earlier item can be a parent, so a forged index never
// reaches past what was read nor makes a loop.
#include "app/showimport/hbs/vey_hbs_rows.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "app/addressing/vey_part_templates.h"
#include "app/showimport/numbers/vey_printed_numbers.h"
#include "k/text/k_number_text.h"
#include "u/array/u_array.h"
#include "u/value/u_symbols.h"

namespace Vey_showImport {

namespace {

// Flattens a nested script tree into a table of texts with one header row. The work runs in two
// passes: the first walks the timed groups, counts the items, numbers the chains and collects a
// Row for each item that is kept, the second prints those rows. The split is needed because a
// later item can still move a chain's earliest time. Positions are read beforehand into a map by
// id, and items look their coordinates up there. The row lookups pass undefined values through, so
// a missing branch ends as an empty cell or a default.
constexpr double kTicksPerSecond = 1800.0;
constexpr double kInchesPerMeter = 39.3700787;
constexpr double kDefaultCaliberMeters = 0.0762;
constexpr double kPositionLift = 80.0;
constexpr size_t kMaxCaliberTextLength = 48;

// Shell prefires in seconds by caliber in inches.
struct PrefirePoint {
  double inches;
  double seconds;
};
// Sorted by rising inches. defaultShellPrefire takes the first point at or above the caliber and
// divides by the gap to the one before, so two points must not share a caliber.
constexpr PrefirePoint kShellPrefires[] = {
    {0.25, 1.8},  {0.50, 1.85}, {0.75, 1.95}, {1.00, 2.05}, {1.25, 2.15}, {1.50, 2.20},
    {1.75, 2.30}, {2.0, 2.40},  {2.5, 2.60},  {3, 2.8},     {4, 3.2},     {5, 3.55},
    {6, 3.95},    {8, 4.70},    {10, 5.45},   {12, 6.25},   {16, 7.75},
};

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }
char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

// The first sub-list of list led by the symbol, or undefined.
U_val rowNamed(const U_val& list, U_symbol* name) {
  // An undefined list gives undefined again, which lets lookups be nested without a check between
  // them, as readPositions does.
  if (!list.isArray()) return U_val();
  const uint32_t n = list.length();
  for (uint32_t i = 0; i < n; ++i) {
    U_val row = list[int(i)];
    if (row.isArray() && row.length() > 0 && row[0].isSymbol() && row[0].getSymbolZ() == name) return row;
  }
  return U_val();
}

// The value of a row [name value]; undefined when missing.
U_val rowValue(const U_val& list, U_symbol* name) {
  U_val row = rowNamed(list, name);
  return row.isArray() && row.length() > 1 ? row[1] : U_val();
}

// The elements after the tag of a row given as [name a b] or [name [a b]].
U_val rowElements(const U_val& list, U_symbol* name) {
  U_val row = rowNamed(list, name);
  if (!row.isArray() || row.length() < 2) return U_val();
  // Both spellings come out as the same list: [name [3 4]] gives [3 4] directly, [name 3 4] is
  // copied without its tag.
  if (row.length() == 2 && row[1].isArray()) return row[1];
  U_val rest = U_val::newArray();
  for (uint32_t i = 1; i < row.length(); ++i) rest.push(row[int(i)]);
  return rest;
}

bool wholeNumber(const U_val& v, int64_t* out) {
  if (v.isInt()) return *out = v.getIntZ(), true;
  if (!v.isDouble()) return false;
  double d = v.getDoubleZ();
  // The bound lies below 2^53 (about 9.007e15), so each accepted double is an exact whole number
  // and the cast to int64_t cannot overflow. 2.0 passes as 2; 2.5 does not.
  if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9.0e15) return false;
  *out = int64_t(d);
  return true;
}

bool truthful(const U_val& v) {
  if (v.isBool()) return v.getBoolZ();
  if (v.isNumber()) return v.doublePermissiveZ() != 0;
  if (v.isSymbol()) return std::u16string_view(v.getSymbolZ()->name_) == u"true";
  return false;
}

std::u16string textOf(const U_val& v) {
  if (v.isSymbol()) return v.getSymbolZ()->name_;
  const char16_t* t = v.isArray() || v.isWcs() ? v.stringOrArrayStringBuffer() : nullptr;
  return t ? t : u"";
}

U_val text(const std::u16string& s) { return U_val::newText(s.c_str(), int(s.size())); }
// Degrees of a vector [a b ...] (0 for [0 0]); false when it is no vector.
bool vectorTilt(const U_val& v, double* degrees) {
  if (!v.isArray() || v.length() < 2 || !v[0].isNumber() || !v[1].isNumber()) return false;
  // The angle is measured from the second axis towards the first: [0 1] gives 0, [1 1] gives 45
  // and [1 0] gives 90.
  double a = v[0].doublePermissiveZ(), b = v[1].doublePermissiveZ();
  *degrees = (a == 0 && b == 0) ? 0.0 : std::atan2(a, b) * 180.0 / M_PI;
  return true;
}

// The name with everything up to and including "(chained)" and the blanks
// after it removed.
std::u16string unchainedName(std::u16string name) {
  size_t at = name.find(u"(chained)");
  if (at == std::u16string::npos) return name;
  size_t end = at + 9;
  while (end < name.size() && isBlank(name[end])) ++end;
  return name.substr(end);
}

// The display size of a caliber: the text after its first blank (the whole
// text without one), or the millimetres of a number of metres.
std::u16string sizeText(const U_val& caliber) {
  if (caliber.isNumber()) {
    double mm = std::floor(caliber.doublePermissiveZ() * 1000.0 + 0.5);
    // The range is checked before the cast because converting a double outside int's range is
    // undefined; a larger value, or NaN, is printed as a double.
    return textOf(U_val::newFormatted(u"~pmm", {U_val(mm >= INT32_MIN && mm <= INT32_MAX ? U_val(int(mm)) : mm)}));
  }
  std::u16string t = textOf(caliber);
  size_t blank = t.find(u' ');
  return blank == std::u16string::npos ? t : t.substr(blank + 1);
}

struct Position {
  U_val name;
  U_val coordinates;  // "x y z", printed once and shared by all its items' rows
};

// One kept item between the two passes. ticks is the item's own time, not yet split into chain
// start and delay; chain is 0 outside a chain. position and coordinates stay undefined when the
// item's position id is not known.
struct Row {
  int64_t ticks = 0;
  int chain = 0;
  double prefire = 0;
  double tilt = 0;
  U_val name, size, category, vdl, part, vendorPart, position, coordinates;
};

// What the members of a chain share. earliest is final only once all items have been read.
// hasPrefire is set by a chain item without a parent; without one, each row keeps its own prefire.
struct Chain {
  int64_t earliest = 0;
  bool hasPrefire = false;
  double prefire = 0;
};

std::unordered_map<int64_t, Position> readPositions(const U_val& script) {
  std::unordered_map<int64_t, Position> positions;
  U_val list = rowNamed(rowNamed(script, S::appData), S::launchPositions);
  if (!list.isArray()) return positions;
  for (uint32_t i = 1; i < list.length(); ++i) {
    U_val p = list[int(i)];
    int64_t id = 0;
    if (!p.isArray() || p.length() < 3 || !wholeNumber(p[1], &id)) continue;
    U_val xyz = p[2];
    if (!xyz.isArray() || xyz.length() != 3 || !xyz[0].isNumber() || !xyz[1].isNumber() || !xyz[2].isNumber()) continue;
    // The first entry with an id wins; later duplicates are ignored.
    if (positions.count(id)) continue;
    U_val coordinates =
        U_val::newFormatted(u"~p ~p ~p", {U_val(xyz[0].doublePermissiveZ()), U_val(xyz[1].doublePermissiveZ()),
                                          U_val(xyz[2].doublePermissiveZ() + kPositionLift)});
    positions[id] = {text(textOf(p[0])), coordinates};
  }
  return positions;
}

U_val headerRow() {
  // The order must match the cells pushed at the end of newShowRowsFromScriptCsv, which fills the
  // columns by place.
  static const char16_t* const kHeader[] = {u"Ignition Event Time",
                                            u"Device Delay",
                                            u"Prefire Delay",
                                            u"Effect Name",
                                            u"Caliber",
                                            u"Chain Identifier",
                                            u"Category",
                                            u"Angles",
                                            u"Position Name",
                                            u"Animation Description",
                                            u"Product ID",
                                            u"Manufacturer Product ID",
                                            u"Coordinates"};
  U_val header = U_val::newArray();
  for (const char16_t* name : kHeader) header.push(U_val::newText(name));
  return header;
}

}  // namespace

int removePftNote(std::u16string* text) {
  if (!text) return 1;
  std::u16string& t = *text;
  size_t pft = std::u16string::npos;
  for (size_t i = 0; i + 3 <= t.size(); ++i)
    if (lower(t[i]) == u'p' && lower(t[i + 1]) == u'f' && lower(t[i + 2]) == u't') {
      pft = i;
      break;
    }
  if (pft == std::u16string::npos) return 1;
  // Back over blanks and one "s" to the number.
  size_t i = pft;
  bool seconds = false;
  // Accepts one s with blanks on either side of it: in "Mine, 3.4s PFT" this stops just after the
  // 4. A second s ends the loop, so no number is found and the text stays.
  while (i > 0 && (isBlank(t[i - 1]) || (!seconds && (t[i - 1] == u's' || t[i - 1] == u'S')))) {
    if (!isBlank(t[i - 1])) seconds = true;
    --i;
  }
  size_t numberEnd = i;
  bool digit = false;
  while (i > 0 && ((t[i - 1] >= u'0' && t[i - 1] <= u'9') || t[i - 1] == u'.' || t[i - 1] == u',')) {
    digit = digit || (t[i - 1] >= u'0' && t[i - 1] <= u'9');
    --i;
  }
  // A comma right before the digits separates rather than belongs.
  while (i < numberEnd && t[i] == u',') ++i;
  // Besides a missing number this refuses one at the very start of the text, which also keeps the
  // read of t[i - 1] below in bounds.
  if (!digit || i == numberEnd || i == 0) return 1;
  const char16_t before = t[i - 1];
  if (!isBlank(before) && before != u',' && before != u'(') return 1;
  size_t j = i;
  while (j > 0 && isBlank(t[j - 1])) --j;
  // The blanks before the number go with the note, and so does one comma or bracket in front of
  // them: "Mine, 3.4s PFT" is cut from the comma and leaves "Mine".
  size_t start = j;
  if (j > 0 && (t[j - 1] == u',' || t[j - 1] == u'(')) start = j - 1;
  size_t end = pft + 3;
  if (t[start] == u'(') {
    size_t k = end;
    while (k < t.size() && isBlank(t[k])) ++k;
    // The closing bracket is taken only when the opening one is: "Comet (2.3 pft)" loses the whole
    // bracket, and the trailing blank is dropped below.
    if (k < t.size() && t[k] == u')') end = k + 1;
  }
  t.erase(start, end - start);
  while (!t.empty() && isBlank(t.back())) t.pop_back();
  return 0;
}

void defaultShellPrefire(double* outSeconds, const U_val& caliber, U_symbol* partType) {
  if (!outSeconds) return;
  if (partType != S::shell.get()) {
    *outSeconds = 0;
    return;
  }
  double meters = 0;
  if (caliber.isNumber()) {
    meters = caliber.doublePermissiveZ();
  } else {
    std::u16string t = textOf(caliber);
    t = t.substr(0, t.find(u' '));
    if (t.size() > kMaxCaliberTextLength || K_string::readDoubleStrict(&meters, t.c_str()) != 0) meters = 0;
  }
  // A caliber that is missing, unreadable, overlong, zero or not finite ends up here as 3 inches.
  if (!std::isfinite(meters) || meters == 0) meters = kDefaultCaliberMeters;
  const double inches = meters * kInchesPerMeter;
  const size_t n = sizeof(kShellPrefires) / sizeof(kShellPrefires[0]);
  double seconds = kShellPrefires[n - 1].seconds;
  if (inches <= kShellPrefires[0].inches) {
    seconds = kShellPrefires[0].seconds;
  } else {
    for (size_t k = 1; k < n; ++k) {
      if (inches <= kShellPrefires[k].inches) {
        const PrefirePoint &a = kShellPrefires[k - 1], &b = kShellPrefires[k];
        // 0.1 m is 3.937 inches, between 3 (2.8 s) and 4 (3.2 s): 2.8 + 0.937 * 0.4 = 3.1748,
        // which the rounding below takes to 3.15.
        seconds = a.seconds + (inches - a.inches) / (b.inches - a.inches) * (b.seconds - a.seconds);
        break;
      }
    }
  }
  *outSeconds = std::floor(seconds * 20.0 + 0.5) / 20.0;
}

U_val newShowRowsFromScriptCsv(const U_val& script) {
  if (!script.isArray()) return U_val();
  U_val table = U_val::newArray({headerRow()});
  U_val body = script;
  if (!(script.length() > 0 && script[0].isSymbol() && script[0].getSymbolZ() == S::script.get()))
    body = rowNamed(script, S::script);
  if (!body.isArray()) return table;
  const std::unordered_map<int64_t, Position> positions = readPositions(body);
  U_val launches = rowNamed(body, S::launches);
  if (!launches.isArray()) return table;

  std::unordered_map<int64_t, int> chainOfHead;
  std::vector<Chain> chains;  // by chain number - 1
  std::vector<Row> rows;
  int64_t sobIndex = -1;
  for (uint32_t g = 1; g < launches.length(); ++g) {
    U_val group = launches[int(g)];
    int64_t ticks = 0;
    if (!group.isArray() || group.length() == 0 || !wholeNumber(group[0], &ticks)) continue;
    for (uint32_t s = 1; s < group.length(); ++s) {
      U_val sob = group[int(s)];
      if (!(sob.isArray() && sob.length() > 0 && sob[0].isSymbol() && sob[0].getSymbolZ() == S::sobInstance.get()))
        continue;
      // Counted before any of the skips below, because parent references count the items that get
      // no row as well.
      ++sobIndex;
      U_val variation = rowNamed(sob, S::variation);
      U_val categoryValue = rowValue(variation, S::kw_category);
      std::u16string categoryName = textOf(categoryValue);
      U_val readType;
      Vey_functions::partTypeFromDescription(&readType, categoryName.c_str());
      U_symbol* partType =
          readType.isSymbol() && readType.getSymbolZ() != S::kw_hint.get() ? readType.getSymbolZ() : S::shell.get();
      const bool cakeOrCandle = partType == S::cake.get() || partType == S::candle.get();
      std::u16string name = textOf(rowValue(variation, S::kw_name));
      std::u16string vdl = textOf(rowValue(variation, S::kw_vdl));
      if (cakeOrCandle) {
        removePftNote(&name);
        removePftNote(&vdl);
      }
      U_val caliber = rowValue(variation, S::kw_caliber);
      U_val filePrefire = rowValue(variation, S::kw_prefire);
      double prefire = 0;
      // A prefire from the file counts only for types other than cake and candle; those two get 0
      // from defaultShellPrefire, as does anything else that is no shell and brings no number.
      if (!cakeOrCandle && filePrefire.isNumber() && std::isfinite(filePrefire.doublePermissiveZ()))
        prefire = filePrefire.doublePermissiveZ();
      else defaultShellPrefire(&prefire, caliber, partType);

      int64_t parent = -1;
      // Item 3 can name 0, 1 or 2; its own count, a later one or a negative one leaves it without
      // a parent.
      if (!wholeNumber(rowValue(sob, S::parentSobInstanceRef), &parent) || parent < 0 || parent >= sobIndex)
        parent = -1;
      const bool fieldChain = truthful(rowValue(sob, S::isFieldChain));
      U_val children = rowNamed(sob, S::childSobInstanceRefList);
      const bool listsChildren =
          children.isArray() && children.length() > 1 && !(children[1].isArray() && children[1].length() == 0);

      int chain = 0;
      if (fieldChain) {
        // With item 4 as head, item 4 itself and a chain item that names 4 as its parent both use
        // key 4 and get the same chain number.
        const int64_t head = parent >= 0 ? parent : sobIndex;
        auto found = chainOfHead.find(head);
        if (found == chainOfHead.end()) {
          chains.push_back({ticks, false, 0});
          // The size after the push, so numbers start at 1 and 0 stays free for rows outside a
          // chain.
          chain = int(chains.size());
          chainOfHead[head] = chain;
        } else {
          chain = found->second;
          if (ticks < chains[chain - 1].earliest) chains[chain - 1].earliest = ticks;
        }
        if (parent < 0) chains[chain - 1].hasPrefire = true, chains[chain - 1].prefire = prefire;
      }
      if (parent >= 0 && !fieldChain) continue;
      // A chain item that lists children gets no row of its own. The skip has to come after the
      // chain bookkeeping, since the item's time and prefire must still reach the chain.
      if (fieldChain && listsChildren) continue;

      Row row;
      row.ticks = ticks;
      row.chain = chain;
      row.prefire = prefire;
      row.name = text(unchainedName(name));
      row.size = text(sizeText(caliber));
      row.category = text(categoryName);
      row.vdl = text(vdl);
      row.part = text(textOf(rowValue(variation, S::kw_productIdentifier)));
      row.vendorPart = text(textOf(rowValue(variation, S::kw_vendorIdentifier)));
      double tilt = 0, velocityTilt = 0;
      vectorTilt(rowElements(sob, S::kw_fountainAngle), &tilt);
      // The launch velocity decides the tilt unless it is missing or gives 0; then the fountain
      // angle stays.
      if (vectorTilt(rowElements(sob, S::kw_launchVelocity), &velocityTilt) && velocityTilt != 0) tilt = velocityTilt;
      row.tilt = tilt;
      int64_t positionId = 0;
      if (wholeNumber(rowValue(sob, S::launchPosId), &positionId)) {
        auto found = positions.find(positionId);
        if (found != positions.end()) {
          row.position = found->second.name;
          row.coordinates = found->second.coordinates;
        }
      }
      rows.push_back(std::move(row));
    }
  }

  for (const Row& row : rows) {
    int64_t ticks = row.ticks, delayTicks = 0;
    double prefire = row.prefire;
    // A chain that starts at ticks 3600 with a member at 3690 prints the event time 3600 / 1800 =
    // 2 s for both and a delay of 90 / 1800 = 0.05 s for the later one.
    if (row.chain > 0) {
      const Chain& chain = chains[row.chain - 1];
      delayTicks = ticks - chain.earliest;
      ticks = chain.earliest;
      if (chain.hasPrefire) prefire = chain.prefire;
    }
    U_val empty = U_val::newText(u"");
    table.push(U_val::newArray(
        {text(printedReal(double(ticks) / kTicksPerSecond)), text(printedReal(double(delayTicks) / kTicksPerSecond)),
         text(printedReal(prefire)), row.name, row.size,
         row.chain > 0 ? U_val::newFormatted(u"~p", {U_val(row.chain)}) : empty, row.category,
         row.tilt != 0 ? text(printedReal(row.tilt)) : empty, row.position.isDefined() ? row.position : empty, row.vdl,
         row.part, row.vendorPart, row.coordinates.isDefined() ? row.coordinates : empty}));
  }
  return table;
}

U_val Vey_hbsImportSources::newShowRowsFromScriptCsv(const U_val& script) {
  // The namespace is spelled out because the bare name would find this method and call itself
  // without end.
  return Vey_showImport::newShowRowsFromScriptCsv(script);
}

}  // namespace Vey_showImport

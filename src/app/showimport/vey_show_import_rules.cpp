// The show import's small rules: defaults by file kind, part numbers of
// merged parts and the layout of positions without coordinates.
#include "app/showimport/vey_show_import_rules.h"

#include <algorithm>
#include <cmath>

#include "app/showimport/numbers/vey_printed_numbers.h"
#include "k/text/k_names.h"
#include "k/text/k_number_text.h"
#include "u/value/u_intern.h"

namespace Vey_showImport {

namespace {

// Fills the gaps a foreign table leaves in a show. Vey_importPartNumbers carries state from row to
// row, so the order of calls decides which part gets which free number. The layout is one pass
// over all positions and needs the largest size at each beforehand: groupDistance turns sizes into
// rows, sort names order each row, and the coordinates are written back into the caller's vector.
constexpr int32_t kFileKindHbs = 3;
constexpr int32_t kFileKindScx = 7;
constexpr int32_t kFirstPartVariation = 10000;
constexpr int32_t kFirstVariationAfterDigit = 1;
constexpr double kInchesPerMeter = 39.370078740157474;
constexpr double kNearestRowMeters = -8.0;
constexpr double kMetersPerInchFarther = 30.48;

double groupDistance(double sizeMeters) {
  const double inches = std::floor(sizeMeters * kInchesPerMeter + 0.6);
  const double distance = inches <= 2 ? kNearestRowMeters : kNearestRowMeters - (inches - 2) * kMetersPerInchFarther;
  return std::floor(distance + 0.5);
}

}  // namespace

int32_t defaultAngleConvention(int32_t fileKind) {
  return fileKind == kFileKindScx ? Up90Left0Right180 : Up0LeftMinus90Right90;
}

bool isHbsFileKind(int32_t fileKind) { return fileKind == kFileKindHbs; }

Vey_importPartNumbers::Vey_importPartNumbers() : used_(U_val::newMap()) {}

U_symbol* Vey_importPartNumbers::partNumber(const std::u16string& identity, const char16_t* partNumberCell,
                                            bool* isNew) {
  // Looked up before the cell is read, so a repeated row gets its first number back and not a new
  // variation of it.
  auto found = seen_.find(identity);
  if (found != seen_.end()) {
    if (isNew) *isNew = false;
    return found->second;
  }
  U_symbol* name = nullptr;
  U_symbol* number = nullptr;
  if (K_string::readStandardNameSymbol(partNumberCell ? partNumberCell : u"", &name) != Ok || !name) {
    if (K_string::newUniqueStandardNameSymbolVariation(U::internSymbol(u"P"), used_.getMapZ(), kFirstPartVariation,
                                                       kFirstPartVariation, true, &number) != Ok)
      return nullptr;
  } else if (K_string::newUniqueStandardNameSymbolVariation(name, used_.getMapZ(), kFirstPartVariation,
                                                            kFirstVariationAfterDigit, false, &number) != Ok) {
    return nullptr;
  }
  // Reached only with a number in hand: a null return changes neither record and leaves *isNew
  // unwritten. Without the entry in used_, a later different part could be given the same number.
  used_.setAtKey(U_val(number), U_val(true));
  seen_[identity] = number;
  if (isNew) *isNew = true;
  return number;
}

// The padded number makes plain text comparison follow numeric order, so "L2" sorts before "L10".
std::u16string positionSortName(const std::u16string& name) {
  const char16_t first = name.empty() ? u'\0' : name[0];
  const char16_t* side = (first == u'l' || first == u'L') ? u"0-" : (first == u'r' || first == u'R') ? u"2-" : u"1-";
  double number = 0;
  size_t digit = name.find_first_of(u"0123456789");
  if (digit != std::u16string::npos) {
    // A point right before the digit belongs to the number: "L.5" reads as 0.5 and rounds to 1.
    size_t from = digit > 0 && name[digit - 1] == u'.' ? digit - 1 : digit;
    if (K_string::readDoubleLeading(&number, name.c_str() + from, true) != Ok || !std::isfinite(number)) number = 0;
  }
  // The cap keeps the cast to int32_t in range for names with huge numbers.
  const double rounded = std::min(std::floor(std::fabs(number) + 0.5), 2.0e9);
  U_val text = U_val::newFormatted(u"~p~0000d-~p", {U_val(side), U_val(int32_t(rounded)), U_val(name.c_str())});
  const char16_t* t = text.stringOrArrayStringBuffer();
  return t ? t : u"";
}

void layOutPositions(std::vector<ImportedPosition>* positions) {
  if (!positions) return;
  struct Group {
    double distance;
    // Points into the caller's vector, which must not grow or shrink during the layout.
    std::vector<std::pair<std::u16string, ImportedPosition*>> members;  // sort name, position
  };
  std::vector<Group> groups;
  for (ImportedPosition& p : *positions) {
    if (!p.coordinates.empty()) continue;
    const double distance = groupDistance(p.sizeMeters);
    auto group = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.distance == distance; });
    if (group == groups.end()) group = groups.insert(groups.end(), Group{distance, {}});
    group->members.emplace_back(positionSortName(p.name), &p);
  }
  for (Group& g : groups) {
    std::stable_sort(g.members.begin(), g.members.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const double n = double(g.members.size());
    const double width = 5 * n + 95;
    for (size_t k = 0; k < g.members.size(); ++k) {
      // Three members give a width of 110 and x of -55, 0 and 55; a lone member skips the division
      // by n - 1 = 0.
      const double x = n > 1 ? double(k) * width / (n - 1) - width / 2 : 0.0;
      g.members[k].second->coordinates =
          Vey_showImport::printedReal(x) + u" 0.0 " + Vey_showImport::printedReal(g.distance);
    }
  }
}

}  // namespace Vey_showImport

// Small rules of the show import from other programs' tables: the angle
// convention a file kind defaults to, the part numbers merged parts get, and
// the layout of positions the file gave no coordinates.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "u/value/u_val.h"

namespace Vey_showImport {

// Angle conventions of imported tilts: 1 up 90, left -0, right 0; 2 up 0,
// left 90, right -90; 3 up 0, left -90, right 90 (the show's own); 4 up 90,
// left 0, right 180.
enum AngleConvention : int32_t {
  Up90LeftMinus0Right0 = 1,
  Up0Left90RightMinus90 = 2,
  Up0LeftMinus90Right90 = 3,
  Up90Left0Right180 = 4
};

// 4 for scx files (kind 7), the show's own convention 3 for all others.
int32_t defaultAngleConvention(int32_t fileKind);
// True for hbs files (kind 3).
bool isHbsFileKind(int32_t fileKind);

// The part numbers of the parts an import makes: identical part rows share
// one, a new part keeps its own number when it is a valid name not yet
// taken, a missing or invalid one becomes the first free "P10000", "P10001"
// ..., and one taken by a different part the first free variation of it
// ("X10000", or "A1-1" after a digit).
class Vey_importPartNumbers {
 public:
  Vey_importPartNumbers();
  // The number of the part whose row's cells joined make identity;
  // *isNew is set when the part was not met before. Null only when no
  // variation of the name fits a name's length.
  U_symbol* partNumber(const std::u16string& identity, const char16_t* partNumberCell, bool* isNew);

 private:
  U_val used_;  // part number -> true
  std::unordered_map<std::u16string, U_symbol*> seen_;
};

// A position of the import: its name, the largest size in metres of the
// effects there, and its coordinates text (empty when the file gave none).
struct ImportedPosition {
  std::u16string name;
  double sizeMeters = 0;
  std::u16string coordinates;
};

// The sort name of a position in its row: "0-" for names beginning with l,
// "2-" with r, "1-" otherwise, the first number of the name (absolute, half
// up, 0 when none) in four digits, "-" and the name ("L3" gives "0-0003-L3").
std::u16string positionSortName(const std::u16string& name);

// Gives every position without coordinates a place: positions are grouped
// by their distance from the audience line (by their size: 8 m for 2 inches
// and less, 30.48 m more per inch above), and each group, sorted by sort
// name, is spread over 5 n + 95 m across, centred on x = 0.
void layOutPositions(std::vector<ImportedPosition>* positions);

}  // namespace Vey_showImport

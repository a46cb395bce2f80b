// The rail panel's model: rails and their pins, the layout that fits them
// into the panel's space, and the cells and centres of pins (see
// vey_layout_rails.h).
#include "app/layout/vey_layout_rails.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "app/addressing/vey_firing_catalogue.h"
#include "app/layout/vey_layout_commands.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Copies at most n units of the text, never ending inside a surrogate pair.
template <size_t N>
void copyCut(char16_t (&out)[N], const char16_t* text) {
  // One unit of the N is kept back for the terminator written last; a null text reads as empty.
  const std::u16string cut = Vey_layoutCommands::cutAtWholeCharacter(text ? std::u16string(text) : u"", N - 1);
  std::copy(cut.begin(), cut.end(), out);
  out[cut.size()] = 0;
}

uint32_t saturatingAdd(uint32_t a, uint32_t b) {
  // The room left is compared before the addition, since a sum that had already wrapped would look
  // small: with b = 3, any a above 0xFFFFFFFC gives 0xFFFFFFFF.
  return a > std::numeric_limits<uint32_t>::max() - b ? std::numeric_limits<uint32_t>::max() : a + b;
}

}  // namespace

int Vey_railReading::read(U_symbol* moduleType, const char16_t* railText, const char16_t* pinText, int32_t* outRail,
                          int32_t* outPin) const {
  if (!catalogue || !moduleType) return 1;
  uint32_t rail = 0;
  int32_t pin = 0;
  if (catalogue->readRailAndPinAddress(customTemplate, defaultModuleType, moduleType, railText, pinText, &rail, &pin,
                                       nullptr) != Ok)
    return 1;
  // The unsigned rail is tested before its cast, so a large number cannot turn negative; the
  // outputs are written only after every check.
  if (rail > uint32_t(std::numeric_limits<int32_t>::max()) || pin < 0) return 1;
  *outRail = int32_t(rail);
  *outPin = pin;
  return Ok;
}

// ---- One rail ----------------------------------------------------------------------------

int Vey_layoutRail::init(int32_t columns, int32_t rows, uint32_t pinCount, U_symbol* numbering, int32_t railNumber,
                         const char16_t* railText, U_symbol* moduleType) {
  // The product is taken in 64 bits because 65536 x 65536 would wrap to 0 in 32 and pass. All
  // tests come before the first write, so a refused call leaves the rail as it was.
  if (pinCount > uint32_t(kMostPins) || columns <= 0 || rows <= 0 || int64_t(columns) * rows > kMostCells) return 1;
  x_ = y_ = width_ = height_ = pitch_ = 0;
  copyCut(label_, railText);
  columns_ = columns;
  rows_ = rows;
  pinCount_ = pinCount;
  cellCount_ = columns * rows;
  numbering_ = numbering;
  railNumber_ = railNumber;
  moduleType_ = moduleType;
  // The index follows the pin numbering, not row-major order; drawPins places it through pinCell.
  // With 18 pins in a 4 x 5 grid, entries 18 and 19 get the "x". Entries past the grid are emptied
  // too, as a slot may hold an earlier rail.
  for (int i = 0; i < kMostCells; ++i) {
    pinLabels_[i][0] = 0;
    if (i >= int(pinCount) && i < cellCount_) copyCut(pinLabels_[i], u"x");
  }
  // Both counters start equal, so a pin that no row uses does not read as unracked.
  std::fill(std::begin(rackedRows_), std::end(rackedRows_), 0u);
  std::fill(std::begin(devices_), std::end(devices_), 0u);
  return Ok;
}

int Vey_layoutRail::addPinUse(int32_t pin, const char16_t* pinText, int32_t devices, int32_t rack, U_map* racks) {
  if (pin < 0 || uint32_t(pin) >= pinCount_) return 1;
  // A negative count (a damaged row) counts as one device, as a row without
  // a count does: the pin must not read as racked for it.
  const uint32_t count = devices >= 0 ? uint32_t(devices) : 1;
  // A row with no devices changes neither counter. One device in a known rack raises both by 1;
  // one device with rack 0 raises only devices_, and the pin then reads as unracked.
  if (rack != 0 && count != 0 && (!racks || racks->containsKey(U_val(rack))))
    rackedRows_[pin] = saturatingAdd(rackedRows_[pin], 1);
  devices_[pin] = saturatingAdd(devices_[pin], count);
  copyCut(pinLabels_[pin], pinText);
  return Ok;
}

int Vey_layoutRail::pinCell(int32_t p, double* outX, double* outY, int32_t* outIndex) const {
  const int32_t C = columns_, R = rows_;
  // Besides bounding the pin, this keeps the divisions below from a zero divisor on a rail that
  // was never initialised.
  if (p < 0 || C <= 0 || R <= 0 || p >= C * R) return 1;
  int32_t column = 0, row = 0;
  // Pin 4 in 3 columns by 2 rows: lrtb gives column 1, row 1, index 4; lrbt column 1, row 0, index
  // 1; tblr column 2, row 0, index 2; btlr column 2, row 1, index 5.
  if (numbering_ == S::lrtb.get()) {
    column = p % C;
    row = p / C;
  } else if (numbering_ == S::lrbt.get()) {
    column = p % C;
    row = R - 1 - p / C;
  } else if (numbering_ == S::tblr.get()) {
    column = p / R;
    row = p % R;
  } else if (numbering_ == S::btlr.get()) {
    column = p / R;
    row = R - 1 - p % R;
  } else {
    return 1;
  }
  *outX = x_ + column * pitch_;
  *outY = y_ + row * pitch_;
  *outIndex = row * C + column;
  return Ok;
}

bool Vey_layoutRail::pinUnracked(int32_t pin) const {
  // The bound is the array's size, not pinCount_: drawPins also asks about the "x" cells, whose
  // counters both stay 0.
  return pin >= 0 && pin < kMostPins && rackedRows_[pin] != devices_[pin];
}

// ---- The panel -------------------------------------------------------------------------------

void Vey_railMetrics::clear() {
  width_ = height_ = 0;
  // The slots keep their old contents; lookups stop at count_, and init resets a slot before it is
  // used again.
  count_ = 0;
}

const Vey_layoutRail* Vey_railMetrics::railOfNumber(int32_t railNumber) const {
  for (int32_t i = 0; i < count_; ++i)
    if (rails_[i].railNumber_ == railNumber) return &rails_[i];
  return nullptr;
}

void Vey_railMetrics::sortByLabel(int32_t n) {
  // An insertion sort of the slots' indices (stable), then the slots moved
  // along the permutation's cycles: no storage beyond one rail.
  int32_t order[kMostRails];
  for (int32_t i = 0; i < n; ++i) order[i] = i;
  auto label = [&](int32_t i) { return std::u16string_view(rails_[i].label_); };
  // The strict comparison is what keeps equal labels in order. Labels compare as text, so "10"
  // comes before "2".
  for (int32_t i = 1; i < n; ++i)
    for (int32_t j = i; j > 0 && label(order[j]) < label(order[j - 1]); --j) std::swap(order[j], order[j - 1]);
  bool placed[kMostRails] = {};
  for (int32_t i = 0; i < n; ++i) {
    if (placed[i] || order[i] == i) continue;
    const Vey_layoutRail first = rails_[i];
    int32_t j = i;
    // Labels C, A, B give order 1, 2, 0: C is set aside, A moves to slot 0, B to slot 1, and C
    // lands in slot 2, where the cycle closes.
    while (order[j] != i) {
      rails_[j] = rails_[order[j]];
      placed[j] = true;
      j = order[j];
    }
    rails_[j] = first;
    placed[j] = true;
  }
}

void Vey_railMetrics::layOut(double W, double H, double a, double b) {
  width_ = height_ = 0;
  const int32_t n = std::clamp(count_, 0, kMostRails);
  // 2. By label, in code-unit order; equal labels keep their order.
  if (n == 0) return;
  // Sorting moves whole rails between slots, so a slot index or rail pointer taken before this
  // call may denote another rail afterwards.
  sortByLabel(n);
  // 1. Widths and heights in units.
  auto bodyWidth = [&](int32_t i) { return (rails_[i].columns_ + 0.4) * b; };
  // The 0.4 in the width is the drop shadow drawRailPanelOf draws; the 1.6 here holds that shadow
  // and the address text below it.
  auto fullHeight = [&](int32_t i) { return (rails_[i].rows_ + 1.6) * b; };
  double f = 0, g = 0;
  for (int32_t i = 0; i < n; ++i) {
    // Each rail brings a gap of b after it, so the width of a single row is f - b.
    f += bodyWidth(i) + b;
    g = std::max(g, fullHeight(i));
  }
  // 3. The largest row height, then the height available.
  double k = g > a ? a / g : 1;
  if (H < k * g) k *= H / (k * g);
  // 4. The factor that fits the rails into the fewest rows the height allows.
  double e = 1;
  if (W < k * (f - b)) {
    e = W * k / (f - b);
    // Four rails 44 wide and 66 high, with b = 10, W = 100, H = 400 and k = 1: one row gives
    // 0.485, two 0.971, three 1. Four rows gain nothing, so the search stops there.
    for (int32_t rowsTried = 2; rowsTried <= n; ++rowsTried) {
      const double Wn = k * (f - b) / rowsTried;
      double d = W < Wn ? W / Wn : 1;
      const double Bn = ((rowsTried - 1) * b + rowsTried * g) * k * d;
      if (H < Bn) d *= H / Bn;
      if (!(d > e)) break;
      e = d;
    }
  }
  // 5. Rows close where the next rail would not fit; the widest row shrinks
  // them all.
  double l = 1, r = 0;
  for (int32_t i = 0; i < n; ++i) {
    r += bodyWidth(i) + b;
    // The rail that reaches the limit stays in the row it closes, and l shrinks that row to W. In
    // the example above three rails make 152, so l = 100 / 152. The small term lets an exactly
    // full row close despite rounding.
    if ((r - b) * k * e + 0.000001 > W) {
      l = std::min(l, W / ((r - b) * k * e));
      r = 0;
    }
  }
  // 6. and 7. Placement.
  const double A = e * k * l, rowPitch = g + b;
  double m = 0, s = 0;
  for (int32_t i = 0; i < n; ++i) {
    Vey_layoutRail& rail = rails_[i];
    const double w = bodyWidth(i);
    // Drawing takes the cell size from width_ / columns_ while pinCell uses pitch_; both come to A
    // * b and must stay equal.
    rail.pitch_ = A * b;
    rail.x_ = A * m;
    rail.y_ = A * s;
    rail.width_ = A * rail.columns_ * b;
    rail.height_ = A * rail.rows_ * b;
    const double F = m + w + b;
    // This must remain the same test as in step 5, without l, or rows would break at other places
    // than those l was computed for. The last rail closes its row whatever its width.
    if ((F - b) * k * e + 0.000001 > W || i == n - 1) {
      width_ = std::max(width_, A * (w + m));
      height_ = std::max(height_, A * fullHeight(i) + A * s);
      s += rowPitch;
      m = 0;
    } else {
      m = F;
    }
  }
}

int Vey_railMetrics::pinCentre(int32_t railNumber, int32_t pin, double originX, double originY, double* outX,
                               double* outY) const {
  const Vey_layoutRail* rail = railOfNumber(railNumber);
  double x = 0, y = 0;
  int32_t index = 0;
  if (!rail || rail->pinCell(pin, &x, &y, &index) != Ok) return 1;
  *outX = originX + x + rail->pitch_ / 2;
  *outY = originY + y + rail->pitch_ / 2;
  return Ok;
}

int Vey_railMetrics::railAndPinOf(const Vey_railReading& reading, const char16_t* railText, const char16_t* pinText,
                                  int32_t* outRail, int32_t* outPin, const Vey_layoutRail** outLayoutRail) const {
  for (int32_t i = 0; i < count_; ++i) {
    const Vey_layoutRail& rail = rails_[i];
    int32_t number = 0, pin = 0;
    // Each rail reads the texts with its own module type, so the same texts may give different
    // numbers from rail to rail; the first match in slot order wins.
    if (reading.read(rail.moduleType_, railText, pinText, &number, &pin) != Ok) continue;
    // read refuses negative pins, so the cast does not change the value.
    if (number != rail.railNumber_ || uint32_t(pin) >= rail.pinCount_) continue;
    *outRail = number;
    *outPin = pin;
    if (outLayoutRail) *outLayoutRail = &rail;
    return Ok;
  }
  return 1;
}

int Vey_railMetrics::pinCentreForRow(double viewHeight, const Vey_railReading& reading, const char16_t* railText,
                                     const char16_t* pinText, double* outX, double* outY) const {
  int32_t number = 0, pin = 0;
  const Vey_layoutRail* rail = nullptr;
  if (railAndPinOf(reading, railText, pinText, &number, &pin, &rail) != Ok) return 1;
  double x = 0, y = 0;
  int32_t index = 0;
  // The 10 and 16 below repeat the origin drawRailPanel uses and must change with it. height_
  // comes from layOut, which has to run first.
  if (rail->pinCell(pin, &x, &y, &index) != Ok) return 1;
  *outX = x + 10 + rail->pitch_ / 2;
  *outY = viewHeight - 16 - height_ + y + rail->pitch_ / 2;
  return Ok;
}

// The rail panel's drawing at the bottom of the single-position map: each
// rail a shadowed box with its address label and its grid of pin cells, the
// pin texts written in the cells, red cells for pins whose rows are not all
// racked, the highlight of the pin under the cursor or under a pin drag, and
// the line of a pin dragged onto a tube.
#include <string>

#include "app/addressing/vey_caliber_colors.h"
#include "app/layout/vey_layout_commands.h"
#include "app/layout/vey_layout_gui.h"
#include "app/layout/vey_layout_rails.h"
#include "u/base/u_base.h"
#include "u/value/u_symbols.h"

using namespace Vey_layoutCommands;

namespace {

constexpr uint32_t kRailBody = 0xFFE0E0E0, kUnracked = 0xFFFF0000, kHighlight = 0xFF0000;

bool blank(const char16_t* t) {
  for (; t && *t; ++t)
    if (*t != u' ' && *t != u'\t' && *t != u'\r' && *t != u'\n') return false;
  return true;
}

// Labels of one colour and size gathered into one line-form text command.
struct PendingPinLabels {
  std::u16string lines;
  U_val points = U_val::newArray();
  bool open = false;
  uint32_t colour = 0;

  void close(const U_val& list) {
    if (!open) return;
    U_val command = U_val::newArray({U_val(S::text.get()), text(lines)});
    for (uint32_t i = 0; i < points.length(); ++i) command.push(points[U_val(int(i))]);
    list.push(command);
    lines.clear();
    points = U_val::newArray();
    open = false;
  }
};

}  // namespace

void Vey_layoutRail::drawPins(double ox, double oy, const U_val& pinLabels, int32_t* cellColours,
                              int32_t highlightedPin, const U_val& highlight, bool highlightNeedsLabel,
                              int32_t hiddenPin, double* fontSize) const {
  add(pinLabels, S::textAlign.get(), {U_val(S::center.get())});
  add(pinLabels, S::verticalAlign.get(), {U_val(S::middle.get())});
  double size = roundHalfUp(pitch_ * 0.7);
  if (!(size > 0)) size = 1;
  PendingPinLabels pending;
  for (int32_t i = 0; i < cellCount_; ++i) {
    double cx = 0, cy = 0;
    int32_t cell = 0;
    if (pinCell(i, &cx, &cy, &cell) != Ok) continue;
    const bool labelled = pinLabels_[i][0] != 0;
    // 1. The highlight, a red frame on the cell.
    if (i == highlightedPin && uint32_t(i) < pinCount_ && (!highlightNeedsLabel || labelled)) {
      const double step = width_ / columns_;
      add(highlight, S::strokeWidth.get(), {U_val(0.1)});
      add(highlight, S::fillColor.get(), {U_val(S::transparent.get())});
      add(highlight, S::strokeColor.get(), {colour(kHighlight)});
      add(highlight, S::gridCell.get(),
          {U_val(ox + x_), U_val(oy + y_), U_val(step), U_val(step), U_val(cell % columns_), U_val(cell / columns_),
           U_val(0)});
      U_LOG(u"Adding box at ~p, ~p", U_val(ox + cx), U_val(oy + cy));
    }
    // 2. The label: black while every row on the pin is racked, else white
    // on a red cell.
    const bool unracked = pinUnracked(i);
    if (unracked) cellColours[cell] = int32_t(kUnracked);
    if (!labelled || i == hiddenPin) continue;
    const uint32_t textColour = unracked ? 0xFFFFFF : 0;
    if (size != *fontSize || (pending.open && pending.colour != textColour)) pending.close(pinLabels);
    if (size != *fontSize) {
      add(pinLabels, S::fontSize.get(), {U_val(size)});
      *fontSize = size;
    }
    if (!pending.open) {
      add(pinLabels, S::textColor.get(), {colour(textColour)});
      pending.open = true;
      pending.colour = textColour;
    }
    pending.lines += pinLabels_[i];
    pending.lines += u"\n";
    pending.points.push(U_val(ox + cx + pitch_ / 2));
    pending.points.push(U_val(oy + cy + pitch_ / 2));
  }
  pending.close(pinLabels);
  add(pinLabels, S::textAlign.get(), {U_val(S::left.get())});
  add(pinLabels, S::verticalAlign.get(), {U_val(S::top.get())});
}

void Vey_siteLayoutGui::drawRailPanel(const Vey_layoutFrame& frame, const U_val& list) {
  if (!railPanel_ || !rails_ || rails_->count_ <= 0) return;
  drawRailPanelOf(*rails_, {10, frame.viewHeight - 16 - rails_->height_}, list, viewState_, frame, dragLabel_.c_str());
}

void Vey_siteLayoutGui::drawRailPanelOf(const Vey_railMetrics& m, Point origin, const U_val& list,
                                        const Vey_siteLayoutViewState& s, const Vey_layoutFrame& frame,
                                        const char16_t* dragLabel) {
  const double ox = origin.x, oy = origin.y;
  // What the panel highlights and hides: the hovered pin while editing pins
  // (only a pin in use), the target of a pin-to-pin drag (any pin), whose
  // carried pin leaves its rail.
  int32_t highlightRail = -1, highlightPin = -1, hiddenRail = -1, hiddenPin = -1;
  bool needsLabel = false;
  if (s.editPinsMode_ && s.dragKind_ == 0) {
    highlightRail = s.hoveredRail_;
    highlightPin = s.hoveredPin_;
    needsLabel = true;
  } else if (s.editPinsMode_ && s.dragKind_ == 7) {
    highlightRail = s.targetRail_;
    highlightPin = s.targetPin_;
    hiddenRail = s.dragRail_;
    hiddenPin = s.dragPin_;
  }
  U_val pinLabels = U_val::newArray();
  double pinFont = -1;
  for (int32_t r = 0; r < m.count_; ++r) {
    const Vey_layoutRail& rail = m.rails_[r];
    // 1.
    const double q = rail.width_ / rail.columns_, shadow = q * 0.4, fs = q * 0.96;
    uint32_t railColour = 0;
    Vey_functions::colorForText(&railColour, rail.label_);
    // 2. and 3. The rail's address under its box.
    if (r == 0) {
      add(list, S::textAlign.get(), {U_val(S::center.get())});
      add(list, S::fontSize.get(), {U_val(fs)});
    }
    const double L = ox + rail.x_, T = oy + rail.y_, R = L + rail.width_, B = T + rail.height_;
    if (!blank(rail.label_)) {
      add(list, S::textColor.get(), {colour(railColour)});
      add(list, S::text.get(),
          {U_val(L + rail.width_ / 2), U_val(B + shadow + fs * 0.25), U_val::newText(rail.label_)});
    }
    // 4. The pins.
    U_val highlight = U_val::newArray();
    int32_t cells[Vey_layoutRail::kMostCells] = {};
    rail.drawPins(ox, oy, pinLabels, cells, rail.railNumber_ == highlightRail ? highlightPin : -1, highlight,
                  needsLabel, rail.railNumber_ == hiddenRail ? hiddenPin : -1, &pinFont);
    // 5. The box with its drop shadow, the cells, the highlight.
    add(list, S::strokeColor.get(), {colour(railColour)});
    add(list, S::strokeWidth.get(), {U_val(0.1)});
    add(list, S::fillColor.get(), {colour(kRailBody)});
    add(list, S::polygon.get(),
        {U_val(R), U_val(T), U_val(L), U_val(B), U_val(L + shadow), U_val(B + shadow), U_val(R + shadow),
         U_val(B + shadow), U_val(R + shadow), U_val(T + shadow)});
    add(list, S::lines.get(), {U_val(R), U_val(B), U_val(R + shadow), U_val(B + shadow)});
    add(list, S::rect.get(), {U_val(L), U_val(T), U_val(rail.width_), U_val(rail.height_)});
    add(list, S::fillColor.get(), {colour(kUnracked)});
    U_val grid = U_val::newArray({U_val(S::grid.get()), U_val(L), U_val(T), U_val(q), U_val(q),
                                  U_val(rail.columns_ + 1), U_val(rail.rows_ + 1), U_val(false)});
    for (int32_t c = 0; c < rail.cellCount_; ++c) grid.push(U_val(cells[c]));
    list.push(grid);
    for (uint32_t i = 0; i < highlight.length(); ++i) list.push(highlight[U_val(int(i))]);
  }
  add(list, S::textAlign.get(), {U_val(S::left.get())});
  for (uint32_t i = 0; i < pinLabels.length(); ++i) list.push(pinLabels[U_val(int(i))]);
  // A rail pin dragged onto a tube: a line from its cell to the cursor.
  if (s.dragKind_ == 6) {
    double px = 0, py = 0;
    if (m.pinCentre(s.dragRail_, s.dragPin_, ox, oy, &px, &py) != Ok) return;
    const double dx = (s.dragPoint_.x - frame.left) * frame.ppm, dy = (s.dragPoint_.y - frame.top) * frame.ppm;
    add(list, S::strokeColor.get(), {colour(0xFF0000)});
    add(list, S::strokeWidth.get(), {U_val(1)});
    add(list, S::lines.get(), {U_val(px), U_val(py), U_val(dx), U_val(dy)});
    if (!blank(dragLabel)) drawCursorLabel(dx, dy, list, dragLabel);
  }
}

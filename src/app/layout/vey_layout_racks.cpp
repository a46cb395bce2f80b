// The rack drawer of the layout map and the placed items it draws (see
// vey_layout_racks.h).
#include "app/layout/vey_layout_racks.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/addressing/vey_caliber_colors.h"
#include "app/layout/vey_layout_commands.h"
#include "app/layout/vey_layout_gui.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show.h"
#include "k/text/k_number_text.h"
#include "u/text/u_time_text.h"
#include "u/value/u_symbols.h"

using namespace Vey_layoutCommands;

namespace Vey_layoutRacks {

namespace {

// A longer part makes parseTubeAddressItem refuse the item; unlike the lines below, it is not cut.
constexpr size_t kMostPartUnits = 9;
// The longest size or angle line drawn; longer texts are cut at a whole
// character.
constexpr size_t kMostLineUnits = 31;
// In metres, since they are multiplied by pixels per metre. The first stands in for the tube size
// in a cake rack's labels, the second is added to the size for the font, and the third makes the
// red misfit square 0.0125 wider than the tube on either side.
constexpr double kCakeTubeLabel = 0.07625, kLabelClearance = 0.015, kMisfitGrowth = 0.025;

// The colour depends on the rail text alone, so a pin label and its legend entry come out the
// same.
uint32_t labelColour(const std::u16string& rail) {
  uint32_t c = 0;
  Vey_functions::colorForText(&c, rail.c_str());
  return c;
}

// Gathers pin texts into one line-form text command.
struct PendingLabels {
  // Every pin text ends in a line break and adds one x, y pair to points, so the two must grow
  // together.
  std::u16string lines;
  std::vector<double> points;
  bool open = false;
  bool white = false;
  // The rail whose colour the open batch was started with; a pin of another rail needs a new
  // batch.
  std::u16string rail;

  // Emits the batch as one command: the text, then x and y per line. Commands take effect in list
  // order, so the batch must be closed before a colour or font change that is not meant for it.
  // With nothing open it does nothing.
  void close(const U_val& list) {
    if (!open) return;
    U_val command = U_val::newArray({U_val(S::text.get()), text(lines)});
    for (double p : points) command.push(U_val(p));
    list.push(command);
    lines.clear();
    points.clear();
    open = false;
  }
};

std::u16string integerText(int32_t n) {
  U_val v = U_val::newFormatted(u"~p", {U_val(n)});
  const char16_t* t = v.getWcsPermissive();
  return t ? std::u16string(t) : std::u16string();
}

// Non-finite input gives 0, and the clamp comes before the cast because converting an out-of-range
// double to int32_t is undefined.
int32_t rounded(double v) {
  if (!std::isfinite(v)) return 0;
  return int32_t(std::clamp(roundHalfUp(v), -2147483648.0, 2147483647.0));
}

// A line-form text command: each line at x, from y one step apart.
void addLines(const U_val& list, const std::vector<std::u16string>& lines, double x, double y, double step) {
  std::u16string all;
  U_val command = U_val::newArray({U_val(S::text.get())});
  for (const std::u16string& line : lines) all += cutAtWholeCharacter(line, kMostLineUnits) + u"\n";
  command.push(text(all));
  for (size_t i = 0; i < lines.size(); ++i) {
    command.push(U_val(x));
    command.push(U_val(y + double(i) * step));
  }
  list.push(command);
}

}  // namespace

// The cursor moves on before the item is checked, so a refused item does not shift the tubes after
// it. From "3:12,^" the first call gives rail "3" and pin "12" and leaves the cursor at "^". At
// the end of the text it stays put and further calls give two empty texts with 0.
int parseTubeAddressItem(const char16_t** cursor, std::u16string* rail, std::u16string* pin) {
  rail->clear();
  pin->clear();
  const char16_t* p = *cursor;
  if (!p) return 1;
  const char16_t* end = p;
  while (*end && *end != u',') ++end;
  *cursor = *end ? end + 1 : end;
  const std::u16string item(p, end);
  if (item == u"*") return 0;
  if (item == u"^" || item == u"+") {
    *pin = item == u"^" ? u"?" : u"+";
    return 0;
  }
  const size_t colon = item.rfind(u':');
  std::u16string r = colon == std::u16string::npos ? std::u16string() : item.substr(0, colon);
  std::u16string n = colon == std::u16string::npos ? item : item.substr(colon + 1);
  // The outputs were cleared at the top and are filled only after this check, so a refused item
  // leaves both empty.
  if (r.size() > kMostPartUnits || n.size() > kMostPartUnits) return 1;
  *rail = std::move(r);
  *pin = std::move(n);
  return 0;
}

uint32_t scaledByBrightness(uint32_t argb, double brightness) {
  // A non-finite brightness counts as 1. With 0.5 the factor is floor(127.5) = 127, so a channel
  // of 200 becomes floor(200 x 127 / 255) = 99.
  const double b = std::isfinite(brightness) ? std::floor(std::clamp(brightness, -1.0, 1e6) * 255) : 255;
  auto channel = [&](int shift) {
    const double v = double((argb >> shift) & 0xFF) * b / 255;
    return uint32_t(std::clamp(std::floor(v), 0.0, 255.0)) << shift;
  };
  return (argb & 0xFF000000u) | channel(16) | channel(8) | channel(0);
}

// Works in two stages: the body and the rows of tubes with marks and pin labels, then, when
// details are asked for, the legend, size and angles. The first stage collects the rails and sets
// the label size that the second builds on.
void drawRack(const RackDrawing& r, const U_val& outer) {
  const Vey_racks::RackLayout& layout = r.layout;
  uint32_t outline = r.outline, fill = r.fill, light = r.light;
  // At exactly 1 the colours pass through untouched; otherwise the outline also loses its alpha
  // byte. The fixed outline of a selected rack is not scaled.
  if (r.brightness != 1) {
    outline = scaledByBrightness(outline, r.brightness) & 0xFFFFFF;
    fill = scaledByBrightness(fill, r.brightness);
    light = scaledByBrightness(light, r.brightness);
  }
  const double ppm = r.ppm;
  U_val list = outer;
  // Given the address of list, so everything below goes to whatever list it leaves there, not to
  // outer. The point it returns is in metres, and the rack is then laid out upright around it.
  const Vey_siteLayoutGui::Point at =
      Vey_siteLayoutGui::beginRotatedList({r.centreX, r.centreY}, r.heading, {r.originX, r.originY}, ppm, &list);
  const double cx = at.x * ppm, cy = at.y * ppm;
  const double w = layout.width * ppm, d = layout.length * ppm;
  const double left = cx - w / 2, top = cy - d / 2;

  // The body, then the tubes' fill.
  add(list, S::strokeColor.get(), {colour(r.selected ? 0x2040C0 : outline)});
  add(list, S::fillColor.get(), {colour(r.selected ? light : fill)});
  add(list, S::rect.get(), {U_val(left), U_val(top), U_val(w), U_val(d)});
  add(list, S::strokeColor.get(), {U_val(S::transparent.get())});
  // Kept in a variable because a misfit mark changes the fill colour and has to put this one back
  // for the rows that follow.
  const uint32_t tubeFill = r.selected ? 0xFFFFFFFF : light;
  add(list, S::fillColor.get(), {colour(tubeFill)});

  // The font size in pixels: a 0.075 tube at 100 pixels per metre gives (0.075 + 0.015) x 100 = 9.
  auto labelSizeOf = [&](const Vey_racks::RackRowLayout& row) {
    return ((layout.cake ? kCakeTubeLabel : row.tubeSize) + kLabelClearance) * ppm;
  };
  const double firstLabel = layout.rows > 0 ? labelSizeOf(layout.row[0]) : 0;
  // Below 2 pixels no pin labels, misfit marks or highlight are drawn. The first row decides for
  // the whole rack, and a rack without rows gets 0 and so none.
  const bool perTube = firstLabel >= 2;
  const char16_t* cursor = r.tubeAddresses;
  PendingLabels pending;
  bool anyLabel = false;
  double lastFont = -1;
  // Distinct rails in the order they are first met, which is the order of the legend.
  std::vector<std::u16string> rails;
  // Carried from tube to tube and across rows: a pin without rail text belongs to the last rail
  // named, so "3:1,2,3" puts three pins on rail 3.
  std::u16string currentRail;
  bool haveHighlight = false;
  double hx = 0, hy = 0, hs = 0;
  int32_t tube = 0;

  for (uint32_t ri = 0; ri < layout.rows; ++ri) {
    const Vey_racks::RackRowLayout& row = layout.row[ri];
    const double x0 = left + row.centreAcross * ppm, y0 = top + row.firstTubeAlong * ppm;
    // One command draws the whole row: start point, size, count and the step to the next tube.
    // Squares take the full tube size, circles half of it.
    add(list, layout.cake ? S::squares.get() : S::circles.get(),
        {U_val(x0), U_val(y0), U_val((layout.cake ? row.tubeSize : row.tubeSize / 2) * ppm), U_val(int32_t(row.count)),
         U_val(0.0), U_val(row.pitch * ppm)});
    const int32_t rowStart = tube;
    tube += int32_t(row.count);
    // Tube numbers run on from row to row. A row can be skipped here only if there are no
    // addresses and the highlighted tube lies before it; with addresses, its tubes must still
    // consume their items.
    if (!perTube || !(r.tubeAddresses || r.highlightedTube >= rowStart)) continue;
    const double label = labelSizeOf(row);
    for (uint32_t k = 0; k < row.count; ++k) {
      const int32_t t = rowStart + int32_t(k);
      const double tx = x0, ty = y0 + double(k) * row.pitch * ppm;
      std::u16string rail, pin;
      // Parsed before any of the skips below, which keeps the cursor in step with the tube number.
      const bool parsed = cursor && parseTubeAddressItem(&cursor, &rail, &pin) == Ok;
      // Kind 2 highlights a tube only when it has a pin; other kinds take an empty one too. The
      // square is only remembered here and drawn after all the tubes, so that later shapes do not
      // cover it.
      if (t == r.highlightedTube && (r.highlightKind != 2 || (parsed && !pin.empty()))) {
        haveHighlight = true;
        hx = tx;
        hy = ty;
        hs = row.pitch * ppm;
      }
      if (!r.tubeAddresses) continue;
      // The tube a drag started from gets no mark, and tubes past the end of the array count as
      // fitting.
      const bool misfit = r.misfits && t != r.sourceTube && uint32_t(t) < r.misfits->length() &&
                          r.misfits->valAtIndex(uint32_t(t)).isTruthy();
      if (misfit) {
        // Earlier labels go out first, in their own colour; this tube's label is added after the
        // red square and so lies on top of it.
        pending.close(list);
        const double s = (row.tubeSize + kMisfitGrowth) * ppm;
        add(list, S::fillColor.get(), {colour(0xFFFF0000)});
        add(list, S::strokeColor.get(), {U_val(S::transparent.get())});
        add(list, S::rect.get(), {U_val(tx - s / 2), U_val(ty - s / 2), U_val(s), U_val(s)});
        add(list, S::fillColor.get(), {colour(tubeFill)});
      }
      if (!parsed || pin.empty()) continue;
      if (!rail.empty()) currentRail = rail;
      // Alignment is set at the first label only; anyLabel later tells whether it must be reset
      // and whether the details still need to set it.
      if (!anyLabel) {
        add(list, S::textAlign.get(), {U_val(S::center.get())});
        add(list, S::verticalAlign.get(), {U_val(S::middle.get())});
        anyLabel = true;
      }
      if (label != lastFont) {
        pending.close(list);
        add(list, S::fontSize.get(), {U_val(label)});
        lastFont = label;
      }
      // A misfit label is white and gets a batch to itself; other labels share one while the rail
      // and font stay the same.
      if (pending.open && (pending.white || misfit || pending.rail != currentRail)) pending.close(list);
      if (std::find(rails.begin(), rails.end(), currentRail) == rails.end()) rails.push_back(currentRail);
      // The dragged pin's label is left out of its source tube, but its rail has already been
      // entered in the legend.
      if (t == r.sourceTube) continue;
      if (!pending.open) {
        add(list, S::textColor.get(), {colour(misfit ? 0xFFFFFF : labelColour(currentRail))});
        pending.open = true;
        pending.white = misfit;
        pending.rail = currentRail;
      }
      pending.lines += pin + u"\n";
      pending.points.push_back(tx);
      pending.points.push_back(ty);
    }
  }
  pending.close(list);
  if (haveHighlight) {
    add(list, S::strokeColor.get(), {colour(0xFF0000)});
    add(list, S::strokeWidth.get(), {U_val(0.0001)});
    add(list, S::fillColor.get(), {U_val(S::transparent.get())});
    add(list, S::rect.get(), {U_val(hx - hs / 2), U_val(hy - hs / 2), U_val(hs), U_val(hs)});
  }
  // The text below is placed by its top edge, so the middle alignment of the pin labels must end
  // here.
  if (anyLabel) add(list, S::verticalAlign.get(), {U_val(S::top.get())});

  if (r.details) {
    // The legend of rails below the rack.
    double y = top + d + 0.3 * firstLabel;
    size_t longest = 0;
    for (const std::u16string& rail : rails) longest = std::max(longest, rail.size());
    const bool smaller = longest >= 3;
    // Rail names of three or more units shrink the legend to fit: with a label size of 9 and four
    // units the font is 2 x 9 / 4 = 4.5.
    const double legendFont = smaller ? 2 * firstLabel / double(longest) : firstLabel;
    if (!rails.empty()) {
      add(list, S::fontSize.get(), {U_val(legendFont)});
      for (const std::u16string& rail : rails) {
        add(list, S::textColor.get(), {colour(labelColour(rail))});
        addLines(list, {rail}, cx, y, legendFont);
        y += legendFont;
      }
    }
    add(list, S::textColor.get(), {colour(r.selected ? 0xFF000000 : 0xA0A0A0)});
    // Otherwise the labels have set the alignment and the legend has left the font at firstLabel.
    if (!anyLabel || smaller) {
      add(list, S::fontSize.get(), {U_val(firstLabel)});
      add(list, S::textAlign.get(), {U_val(S::center.get())});
    }
    // The size, with "mm" on a line of its own.
    if (r.size != 0 && std::isfinite(r.size)) {
      U_val sizeText(false, K_string::newFormatTypedMicrons(r.size));
      const char16_t* t = sizeText.getWcsPermissive();
      std::u16string s = cutAtWholeCharacter(t ? std::u16string(t) : std::u16string(), kMostLineUnits);
      double font = firstLabel;
      std::vector<std::u16string> lines{s};
      if (s.size() >= 2 && s.compare(s.size() - 2, 2, u"mm") == 0) {
        const std::u16string number = s.substr(0, s.size() - 2);
        lines = {number, u"mm"};
        // "100mm" becomes "100" above "mm", and at a label size of 9 its font drops to 2 x 9 / 3 =
        // 6; "75mm" keeps 9.
        if (number.size() >= 3) {
          font = 2 * firstLabel / double(number.size());
          add(list, S::fontSize.get(), {U_val(font)});
        }
      }
      addLines(list, lines, cx, y, font);
      if (font != firstLabel) add(list, S::fontSize.get(), {U_val(firstLabel)});
    }
    // Pitch and roll above the rack.
    const int32_t pitch = rounded(r.pitch), roll = rounded(r.roll);
    // The rounded values decide, so a pitch of 0.4 draws nothing.
    if (pitch != 0 || roll != 0) {
      std::vector<std::u16string> lines;
      if (pitch != 0)
        lines.push_back((pitch < 0 ? u"B" : u"F") +
                        integerText(rounded(U_string::convertAngleFromFormat(pitch, r.angleFormat))));
      if (roll != 0)
        lines.push_back((roll < 0 ? u"/" : u"\\") +
                        integerText(rounded(U_string::convertAngleFromFormat(roll, r.angleFormat))));
      size_t longestLine = 0;
      for (const std::u16string& line : lines) longestLine = std::max(longestLine, line.size());
      // The leading sign character is not counted. At a label size of 9, "F45" has two digits and
      // gets 9 x 2 / 3 = 6. At least one line exists here and none is empty, so the subtraction
      // cannot wrap.
      const double font = longestLine - 1 > 2 ? 2 * firstLabel / double(longestLine - 1) : firstLabel * 2 / 3;
      add(list, S::fontSize.get(), {U_val(font)});
      // Starts one font height per line above the body, so the last line ends at its top edge.
      addLines(list, lines, cx, top - double(lines.size()) * font, font);
    }
  }
  // Sent even when no label was drawn, so that text added to this list afterwards starts from left
  // alignment.
  add(list, S::textAlign.get(), {U_val(S::left.get())});
}

}  // namespace Vey_layoutRacks

// Turns a placed item and the current drag or hover state into a RackDrawing and hands it to
// drawRack. An item outside the visible area adds nothing to the list.
void Vey_siteLayoutGui::drawPlacedItem(const Vey_layoutFrame& frame, const Vey_representedPlacedEquipment& item,
                                       const U_val& list, double brightness) {
  // Only items whose square meets the visible area.
  if (!(item.boundsX <= frame.left + frame.visibleWidth && item.boundsX + item.boundsExtent >= frame.left &&
        item.boundsZ <= frame.top + frame.visibleHeight && item.boundsZ + item.boundsExtent >= frame.top))
    return;
  Vey_layoutRacks::RackDrawing r;
  r.originX = frame.left;
  r.originY = frame.top;
  r.ppm = frame.ppm;
  Vey_racks::rackLayoutFromDescription(&r.layout, item.numTubes,
                                       item.effectDescription ? item.effectDescription->name_ : u"", item.size);
  r.centreX = item.groundX;
  r.centreY = item.groundZ;
  r.heading = item.rackAngles[0];
  r.pitch = item.rackAngles[1];
  r.roll = item.rackAngles[2];
  r.selected = item.selected;
  r.outline = item.outlineColor;
  r.fill = item.fillColor;
  r.light = item.lightColor;
  // Borrowed from the item's value, as r is used only within this call; null means no pin labels.
  r.tubeAddresses = item.tubeAddresses.isDefined() ? item.tubeAddresses.getWcsPermissive() : nullptr;
  r.size = item.size;
  r.details = true;
  r.angleFormat = buildShow_ ? buildShow_->settings().angleFormat() : 3;
  r.brightness = brightness;
  const Vey_siteLayoutViewState& s = viewState_;
  // Both drag kinds highlight the target tube, but only kind 5 has a source tube whose label is
  // hidden. Without a drag, the hovered tube is highlighted in pin editing, and only if it has a
  // pin.
  if (s.dragKind_ == 5 || s.dragKind_ == 6) {
    if (s.dragKind_ == 5 && item.sid == s.dragSid_) r.sourceTube = s.dragTube_;
    if (item.sid == s.targetSid_) r.highlightedTube = s.targetTube_;
  } else if (s.dragKind_ == 0 && s.editPinsMode_ && item.sid == s.hoveredSid_) {
    r.highlightedTube = s.hoveredTube_;
    r.highlightKind = 2;
  }
  // Looked up by rack number, not by the item's sid; a null result means no red marks.
  U_array* marks = misfitTubes_ ? misfitTubes_->arrayAtKey(U_val(item.rack)) : nullptr;
  r.misfits = marks;
  Vey_layoutRacks::drawRack(r, list);
}

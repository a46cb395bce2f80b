// The rack-types palette's layout and drawing (see vey_layout_palette.h).
#include "app/layout/vey_layout_palette.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "app/addressing/vey_caliber_colors.h"
#include "app/layout/vey_layout_commands.h"
#include "app/layout/vey_layout_gui.h"
#include "app/layout/vey_layout_racks.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show.h"
#include "k/text/k_number_text.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

using namespace Vey_layoutCommands;

namespace {

// Counted in UTF-16 units; cutAtWholeCharacter applies it to the tooltip's text.
constexpr size_t kMostTooltipUnits = 255;

// An undefined value or one without text gives an empty string, so callers can compare and join
// without checks.
std::u16string textOf(const U_val& v) {
  const char16_t* t = v.isDefined() ? v.getWcsPermissive() : nullptr;
  return t ? std::u16string(t) : std::u16string();
}

bool blank(const std::u16string& t) { return t.find_first_not_of(u" \t\r\n") == std::u16string::npos; }

// A missing, unreadable or infinite number becomes 0, which keeps NaN out of the layout's sums and
// the sort key.
double numberAt(U_map* part, U_symbol* key) {
  double v = 0;
  if (part->valAtKey(key).doublePermissive(&v) != Ok || !std::isfinite(v)) return 0;
  return v;
}

}  // namespace

namespace Vey_layoutPalette {

// Falls back to 1 when there is no show, no setting or no finite number. A finite value is passed
// on without limits.
double rackBrightnessOf(Vey_show* show) {
  U_val v;
  double b = 1;
  if (!show || show->settings().perShowSettingValue(S::rackBrightness.get(), &v) != Ok ||
      v.doublePermissive(&b) != Ok || !std::isfinite(b))
    return 1;
  return b;
}

// Collects the entries, sorts them, sets them in a row at full size and then shrinks the whole if
// needed. Drawing and hit testing both call it and must pass the same inputs, or the boxes and
// indices will not agree.
void layOutRackTypesPanel(Vey_rackTypesPanel* panel, double viewWidth, double viewHeight, U_array* genericRacks,
                          U_array* otherRacks, bool genericRacksHidden, const std::vector<U_val>& layoutRows,
                          U_symbol* position) {
  *panel = Vey_rackTypesPanel();
  // Written as a negation so that NaN is refused as well; the panel then keeps its default values.
  if (!(viewWidth >= 50) || !(viewHeight >= 50)) return;
  // Counts of the parts at the position.
  std::map<std::u16string, int32_t> counts;
  for (const U_val& row : layoutRows) {
    // Rows of other positions are left out, so the number under a miniature counts the racks at
    // the shown position.
    if (!row.isMap() || row.getMapZ()->valAtKey(S::position.get()).toSymbol() != position) continue;
    const U_val number = row.getMapZ()->valAtKey(S::partNumber.get());
    if (number.isDefined()) ++counts[textOf(number)];
  }
  // The entries, at most 50.
  for (U_array* list : {genericRacksHidden ? nullptr : genericRacks, otherRacks}) {
    for (uint32_t i = 0; list && i < list->length(); ++i) {
      // The limit covers both lists together and applies before the sort. With 45 generic racks
      // the first 5 of the other list still fit; hiding the generic ones frees their places.
      if (panel->entries.size() >= size_t(Vey_rackTypesPanel::kMostEntries)) break;
      U_val partValue = list->valAtIndex(i);
      U_map* part = partValue.isMap() ? partValue.getMapZ() : nullptr;
      if (!part) continue;
      const U_val number = part->valAtKey(S::partNumber.get());
      if (!number.isDefined()) continue;
      Vey_rackTypesPanel::Entry e;
      int32_t tubes = 0;
      // A missing or negative count is laid out as a rack with 0 tubes.
      if (part->valAtKey(S::numTubes.get()).intPermissive(&tubes) != Ok || tubes < 0) tubes = 0;
      e.size = numberAt(part, S::size.get());
      const U_val vdl = part->valAtKey(S::vdl.get());
      const std::u16string description = textOf(vdl);
      Vey_racks::rackLayoutFromDescription(&e.layout, tubes, description.c_str(), e.size);
      e.partNumber = number;
      e.description = part->valAtKey(S::description.get());
      auto found = counts.find(textOf(number));
      e.count = found == counts.end() ? 0 : found->second;
      panel->entries.push_back(e);
    }
  }
  // By part number, then by tube diameter, width and depth.
  auto& entries = panel->entries;
  // This first sort settles ties: the second one is stable, so parts of equal measures stay in
  // order of their numbers.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return textOf(a.partNumber) < textOf(b.partNumber); });
  auto key = [](const Vey_rackTypesPanel::Entry& e) {
    // The weights rank tube size far above width, and width above length. Tube 0.05, width 0.3 and
    // length 1.5 give 50000 + 300 + 1.5 = 50301.5; a tube 0.001 larger adds 1000, as much as a
    // whole metre of width.
    return e.layout.largestTubeSize * 1000000 + e.layout.width * 1000 + e.layout.length;
  };
  std::stable_sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
  // Boxes in one row.
  double f = std::min(viewHeight * 0.125, 28.0);
  double label = f * 0.25;
  const double least = f * 0.5;
  double right = 0, tallest = 0;
  double x = 4;
  for (auto& e : entries) {
    // The 8 leaves 4 on each side of the rack. At f = 28 a rack 0.5 wide gets 14 + 8 = 22; a very
    // narrow one still gets 14, so it can be clicked.
    e.width = std::max(f * e.layout.width + 8, least);
    // Room for the rack, the count below it and margins: at f = 28 a length of 1 gives 28 + 7 + 10
    // = 45, with the rack's centre at 14 + 4 = 18.
    e.height = std::max(f * e.layout.length + label + 10, least);
    e.rackCentreY = f * e.layout.length / 2 + 4;
    e.x = x;
    e.y = 4;
    x += e.width + 4;
    right = e.x + e.width;
    tallest = std::max(tallest, e.height);
  }
  // The least size keeps room for both links when there are no entries. The 18 below the tallest
  // box takes in the 14 units where hitTestPalette looks for them.
  double width = std::max(right + 4, 140.0), height = std::max(tallest + 18, 20.0);
  // The panel shrinks to three quarters of the view's width, and also of its
  // height: a deep rack (a long single row) would otherwise run the panel
  // over the whole map and its links below the view's edge, where the
  // palette could not even be hidden.
  double s = 1;
  if (0.75 * viewWidth < width) s = 0.75 * viewWidth / width;
  // Compares the height already shrunk for the width. In a view of 800 by 300, a panel of 1000 by
  // 500 first gets s = 0.6; 500 * 0.6 = 300 exceeds 225, so s becomes 225 / 500 = 0.45. The second
  // step can only make s smaller, so both limits hold.
  if (0.75 * viewHeight < height * s) s = 0.75 * viewHeight / height;
  if (s < 1) {
    for (auto& e : entries) {
      e.x *= s;
      e.y *= s;
      e.width *= s;
      e.height *= s;
      e.rackCentreY *= s;
    }
    label *= s;
    // The racks' own layouts keep their metres; shrinking f shrinks their miniatures along with
    // the boxes.
    f *= s;
    width *= s;
    height *= s;
    panel->scaleFactor = s;
  }
  panel->labelSize = label;
  panel->miniatureScale = f;
  panel->width = width;
  panel->height = height;
  // Placed after the shrinking, so that the right margin stays 14 at any scale.
  panel->x = viewWidth - width - 14;
  panel->y = 14;
}

}  // namespace Vey_layoutPalette

void Vey_siteLayoutGui::drawRackTypesPanel(const Vey_layoutFrame& frame, const U_val& list,
                                           const Vey_layoutBuildInputs& in) {
  const Vey_siteLayoutViewState& s = viewState_;
  if (s.paletteHidden_) return;
  std::vector<U_val> rows;
  if (in.items)
    for (const Vey_representedPlacedEquipment* item : *in.items)
      if (item) rows.push_back(item->row);
  Vey_rackTypesPanel panel;
  // The same routine that hitTestPalette relies on, so the hovered and pressed indices in the
  // state point at the entries drawn here.
  Vey_layoutPalette::layOutRackTypesPanel(&panel, frame.viewWidth, frame.viewHeight, in.paletteLists[0],
                                          in.paletteLists[1], s.genericRacksHidden_, rows, s.positionFilter_);
  const double brightness = Vey_layoutPalette::rackBrightnessOf(in.show);
  const double px = panel.x, py = panel.y;
  // Colours, font and alignment are commands in the list too and hold for those after them, so the
  // order of these calls matters.
  add(list, S::strokeColor.get(), {colour(0xC0D0E0)});
  add(list, S::strokeWidth.get(), {U_val(0.1)});
  add(list, S::fillColor.get(), {colour(0xFFF4F6FA)});
  add(list, S::rect.get(), {U_val(px), U_val(py), U_val(panel.width), U_val(panel.height)});
  add(list, S::fillColor.get(), {colour(0xFFFFFFFF)});
  add(list, S::textColor.get(), {colour(0x606060)});
  add(list, S::textAlign.get(), {U_val(S::center.get())});
  add(list, S::verticalAlign.get(), {U_val(S::top.get())});
  add(list, S::fontSize.get(), {U_val(panel.labelSize)});
  const int32_t n = int32_t(panel.entries.size());
  // The index was stored at the press and the lists may have changed since, so one out of range is
  // treated as nothing pressed.
  const int32_t pressed = s.pressedPaletteItem_ >= 0 && s.pressedPaletteItem_ < n ? s.pressedPaletteItem_ : -1;
  // The pressed box moves by one pixel right and down; its count and its miniature get the same
  // offset.
  auto box = [&](int32_t i) {
    const Vey_rackTypesPanel::Entry& e = panel.entries[size_t(i)];
    const double o = i == pressed ? 1 : 0;
    add(list, S::rect.get(), {U_val(px + e.x + o), U_val(py + e.y + o), U_val(e.width), U_val(e.height)});
    if (e.count > 0)
      add(list, S::text.get(),
          {U_val(px + e.x + e.width / 2 + o), U_val(py + e.y + e.height - panel.labelSize + o - 1),
           U_val::newFormatted(u"~p", {U_val(e.count)})});
  };
  for (int32_t i = 0; i < n; ++i)
    if (i != pressed) box(i);
  // The pressed box comes last because it changes the text and fill colours, which would otherwise
  // spill over to the remaining boxes.
  if (pressed >= 0) {
    add(list, S::textColor.get(), {colour(0xFFFFFF)});
    add(list, S::fillColor.get(), {colour(0xFF2040C0)});
    box(pressed);
  }
  add(list, S::textAlign.get(), {U_val(S::left.get())});
  // The miniatures, the pressed one last.
  auto miniature = [&](int32_t i) {
    const Vey_rackTypesPanel::Entry& e = panel.entries[size_t(i)];
    const double o = i == pressed ? 1 : 0;
    const double f = panel.miniatureScale;
    // Guards the divisions by f just below.
    if (!(f > 0)) return;
    Vey_layoutRacks::RackDrawing r;
    r.ppm = f;
    r.layout = e.layout;
    // The centre is given in metres at the scale f, not in pixels: at f = 28, pixel 280 becomes
    // 10.
    r.centreX = (px + e.x + e.width / 2 + o) / f;
    r.centreY = (py + e.y + e.rackCentreY + o) / f;
    // Starting colours, handed over by address so that the lookup by calibre can replace them.
    // e.size is in microns and is converted for it.
    r.fill = 0xFFFF0000;
    r.outline = 0x0000FF;
    r.light = 0xFF00FF00;
    Vey_functions::caliberClassColors(K_string::metersFromMicrons(e.size), &r.fill, &r.outline, &r.light);
    r.brightness = brightness;
    Vey_layoutRacks::drawRack(r, list);
  };
  for (int32_t i = 0; i < n; ++i)
    if (i != pressed) miniature(i);
  if (pressed >= 0) miniature(pressed);
  // The tooltip of the hovered entry.
  if (s.hoveredPaletteItem_ >= 0 && s.hoveredPaletteItem_ < n) {
    const Vey_rackTypesPanel::Entry& e = panel.entries[size_t(s.hoveredPaletteItem_)];
    std::u16string shown;
    // A part without a usable size has 0 here, and its tooltip starts with the part number.
    if (e.size > 0) shown = textOf(U_val(false, K_string::newFormatTypedMicrons(e.size))) + u" ";
    shown += textOf(e.partNumber);
    const std::u16string description = textOf(e.description);
    if (!blank(description)) shown += u" " + description;
    add(list, S::textColor.get(), {colour(0)});
    add(list, S::fillColor.get(), {colour(0xFFF0D060)});
    add(list, S::fontSize.get(), {U_val(10)});
    add(list, S::strokeColor.get(), {U_val(S::transparent.get())});
    add(list, S::textWithBackground.get(),
        {U_val(px + e.x + e.width + 1), U_val(py + e.y + 1), text(cutAtWholeCharacter(shown, kMostTooltipUnits))});
  }
  drawPanelLinks(list, panel);
}

void Vey_siteLayoutGui::drawPanelLinks(const U_val& list, const Vey_rackTypesPanel& panel) {
  // Without an edit session the links would do nothing, since hitTestPalette and
  // releasePaletteButton refuse it too.
  if (!editSession_) return;
  const Vey_siteLayoutViewState& st = viewState_;
  const double s = panel.scaleFactor, px = panel.x, py = panel.y;
  add(list, S::strokeColor.get(), {U_val(S::transparent.get())});
  add(list, S::fontSize.get(), {U_val(8 * s)});
  add(list, S::textAlign.get(), {U_val(S::right.get())});
  auto link = [&](double x, double y, const U_val& label, bool hover, bool pressed) {
    // The pressed look needs the hover as well: a link whose press was dragged away is drawn as
    // plain text.
    if (!hover) {
      add(list, S::textColor.get(), {colour(0x4070C0)});
      add(list, S::text.get(), {U_val(x), U_val(y), label});
      return;
    }
    add(list, S::textColor.get(), {colour(pressed ? 0xFFFFFF : 0x4070C0)});
    add(list, S::fillColor.get(), {colour(pressed ? 0xFF4070C0 : 0xFFB0B8C0)});
    add(list, S::textWithBackground.get(), {U_val(x), U_val(y), label});
  };
  // Ten units above the panel's lower edge, within the 14 that hitTestPalette takes for the links.
  // Both are scaled, so they stay matched on a shrunken panel.
  const double y = py + panel.height - 10 * s;
  link(px + panel.width - 4 * s, y,
       localized(st.genericRacksHidden_ ? u"||Show generic racks" : u"||Hide generic racks"),
       st.hoverGenericRacksButton_, st.pressedGenericRacksButton_);
  add(list, S::textAlign.get(), {U_val(S::left.get())});
  // Drawn after the switch to left alignment, so this x is the text's left end, whereas the link
  // above ends at its x.
  link(px + 4 * s, y, localized(u"Hide palette"), st.hoverPaletteHideButton_, st.pressedPaletteHideButton_);
}

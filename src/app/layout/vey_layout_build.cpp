// The layout map's build: change detection, the order in which the drawers
// write into the drawing list, and the drawers that belong to the build (the
// palette toggles, the section boxes, the selection band and the rotated
// sub-list). The rail panel's metrics, the racks and the wires of pin
// editing are drawn in that order; the wires go over the racks and the
// panel.
#include <cmath>
#include <map>
#include <vector>

#include "app/layout/vey_layout_commands.h"
#include "app/layout/vey_layout_gui.h"
#include "app/layout/vey_layout_palette.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_represented_views.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "u/value/u_symbols.h"

using namespace Vey_layoutCommands;

namespace {

constexpr uint32_t kToggleBlue = 0x4070C0, kTogglePale = 0xFFD0D8E0, kToggleStrong = 0xFF4070C0, kWhite = 0xFFFFFF,
                   kOpaqueWhite = 0xFFFFFFFF;

bool isBlank(const char16_t* t) {
  if (!t) return true;
  for (; *t; ++t)
    if (*t != u' ' && *t != u'\t' && *t != u'\n' && *t != u'\r') return false;
  return true;
}

// The script rows in table order: the script table's, else (records made
// without a show) the events' own rows.
U_val scriptRowsOf(Vey_show* show, const std::vector<Vey_representedEvent*>* events) {
  Vey_editSessionApi* session = show ? show->tables().session(Vey_tables::KindScript) : nullptr;
  K_rowStoreApi* store = session && session->table() ? session->rowStore() : nullptr;
  if (store && store->rows()) return U_val(store->rows());
  U_val rows = U_val::newArray();
  for (const Vey_representedEvent* e : events ? *events : std::vector<Vey_representedEvent*>())
    if (e && e->row.isMap()) rows.push(e->row);
  return rows;
}

}  // namespace

int Vey_siteLayoutGui::buildDomForShow(U_val* outSize, U_val* outDrawing, int32_t* outGeneration, Vey_show* show,
                                       const Vey_siteLayoutViewState& state, bool metric) {
  Vey_layoutBuildInputs in;
  in.metric = metric;
  in.viewState = &state;
  in.show = show;
  if (!show) return buildDom(outSize, outDrawing, outGeneration, in);
  // The map edits the show it draws.
  show_ = show;
  // Events first: asking for them may rebuild the positions.
  const std::vector<Vey_representedEvent*>* events = nullptr;
  const std::vector<Vey_representedPosition*>* positions = nullptr;
  const std::vector<Vey_representedPlacedEquipment*>* items = nullptr;
  Vey_show::EventsView eventsView(show, &events, &in.eventsChangeCount);
  Vey_show::PositionsView positionsView(show, &positions, &in.positionsChangeCount);
  Vey_show::PlacedEquipmentView itemsView(show, &items, &in.itemsChangeCount);
  in.events = events;
  in.positions = positions;
  in.items = items;
  // The palette offers the rack parts of the collections and of the show.
  if (app_)
    app_->rackParts(show->instanceNumber(), &in.paletteLists[0], &in.paletteChangeCounts[0], &in.paletteLists[1],
                    &in.paletteChangeCounts[1]);
  return buildDom(outSize, outDrawing, outGeneration, in);
}

int Vey_siteLayoutGui::buildDomForShow(U_val* outSize, U_val* outDrawing, int32_t* outGeneration, Vey_show* show,
                                       Vey_layoutViewState* state, bool metric) {
  auto* record = dynamic_cast<Vey_siteLayoutViewState*>(state);
  if (!record) return 1;
  return buildDomForShow(outSize, outDrawing, outGeneration, show, *record, metric);
}

int Vey_siteLayoutGui::buildDom(U_val* outSize, U_val* outDrawing, int32_t* outGeneration,
                                const Vey_layoutBuildInputs& in) {
  static const Vey_siteLayoutViewState kFresh;
  const Vey_siteLayoutViewState& state = in.viewState ? *in.viewState : kFresh;
  // 1. The five change counts; a map that never built counts as changed.
  const int32_t counts[5] = {in.itemsChangeCount, in.positionsChangeCount, in.eventsChangeCount,
                             in.paletteChangeCounts[0], in.paletteChangeCounts[1]};
  bool changed = generation_ < 0;
  for (int i = 0; i < 5; ++i) changed = changed || counts[i] != builtCounts_[i];
  // 2. The tube mismatch marks, left as they are during a drag.
  if (state.dragKind_ == 0 && (in.itemsChangeCount != misfitItemsCount_ || in.eventsChangeCount != misfitEventsCount_ ||
                               state.positionFilter_ != misfitPosition_ || !misfitTubes_)) {
    rebuildMisfitTubes(state.positionFilter_, in.items, in.events, in.show);
    misfitItemsCount_ = in.itemsChangeCount;
    misfitEventsCount_ = in.eventsChangeCount;
  }
  // 3. The angle format, for the tooltips.
  const int32_t angleFormat = in.show ? in.show->settings().angleFormat() : 3;

  // 4. and 5. A new drawing map only when something changed.
  if (changed || !state.equals(viewState_)) {
    viewState_ = state;
    buildShow_ = in.show;
    buildItems_ = in.items;
    buildEvents_ = in.events;
    paletteHidden_ = state.paletteHidden_;
    railsHidden_ = state.railsHidden_;
    editPinsMode_ = state.editPinsMode_;
    genericRacksHidden_ = state.genericRacksHidden_;
    U_val drawing = newDrawingMap();
    if (canvas_) U_map::release(canvas_);
    canvas_ = drawing.getMapZ();
    ++canvas_->refCount_;
    canvasValue_ = drawing;
    for (int i = 0; i < 5; ++i) builtCounts_[i] = counts[i];
    ++generation_;

    // 6. The size.
    const double w = state.viewWidth_, h = state.viewHeight_;
    sizeArray_->setLength(0);
    sizeArray_->push(U_val(w));
    sizeArray_->push(U_val(h));
    drawing.setAtKey(S::width.get(), U_val(w));
    drawing.setAtKey(S::height.get(), U_val(h));
    drawing.setAtKey(S::generation.get(), U_val(generation_));

    // 7. The list, and the wires that go over the racks and the rail panel.
    U_val list = U_val::newArray(), wiring = U_val::newArray();
    const Vey_layoutFrame frame = Vey_layoutFrame::of(state, in.metric);
    const Point origin{frame.left, frame.top};
    U_symbol* filter = state.positionFilter_;
    const bool onePosition = filter != S::vey_allPositions.get();

    // 8. and 9. Grid, sections and positions.
    drawGrid(frame, list);
    if (!onePosition) drawSectionBoxes(origin, frame.ppm, in.positions, list);
    drawPositions(frame, in.positions, in.events, filter, list);

    // 10. The rail panel's metrics from the script rows, and its setting of
    // the racks' brightness.
    buildScriptRows_ = scriptRowsOf(in.show, in.events);
    computeRailPanel(state, in.show, in.items);
    rackBrightness_ = railPanel_ ? Vey_layoutPalette::rackBrightnessOf(in.show) : 1;

    // 12. The items of the position: unselected, selected, then their
    // overlays (no overlay pass while they are moved).
    const int passes = state.dragKind_ == 1 ? 2 : 3;
    for (int pass = 0; pass < passes; ++pass) {
      add(list, S::strokeWidth.get(), {U_val(pass == 0 ? 0.0001 : pass == 1 ? 0.1 : 0.0)});
      if (pass == 2) add(list, S::fillColor.get(), {colour(0xFF2040C0)});
      if (!in.items) continue;
      for (const Vey_representedPlacedEquipment* item : *in.items) {
        if (!item || item->positionName != filter) continue;
        if (pass == 2) drawItemHandles(frame, *item, list, wiring);
        else if (item->selected == (pass == 1)) drawPlacedItem(frame, *item, list, rackBrightness_);
      }
    }

    // 13. and 14. The band and the drag marks.
    if (state.bandActive_) drawBandBox(origin, frame.ppm, in.metric, state.bandStart_, state.bandEnd_, list);
    drawDragMarks(state, in.items, frame, list);

    // 15. The rack-types palette and the tooltips of one position.
    if (onePosition) {
      if (state.railsHidden_ || (!state.editPinsMode_ && !(printFlags_ & 1))) drawRackTypesPanel(frame, list, in);
      // The rail panel, the wires over it and the racks, and its tooltip.
      if (railPanel_) {
        if (!state.railsHidden_ && editSession_ && rails_->count_ > 0) drawRailPanel(frame, list);
        for (uint32_t i = 0; i < wiring.length(); ++i) list.push(wiring[U_val(int(i))]);
        drawPinTooltip(frame, list, angleFormat);
      }
      drawTubeTooltip(frame, list, angleFormat);
    }
    // 16. The toggles.
    if (!(printFlags_ & 2)) drawPaletteToggles(w, h, list, state, filter);
    drawing.setAtKey(S::kvg.get(), list);
    // The records are the show's own and live only as long as this build.
    buildShow_ = nullptr;
    buildItems_ = nullptr;
    buildEvents_ = nullptr;
    buildScriptRows_ = U_val();
  }
  // 17.
  if (outSize) *outSize = canvasSizeValue_;
  if (outDrawing) *outDrawing = canvasValue_;
  if (outGeneration) *outGeneration = generation_;
  return 0;
}

void Vey_siteLayoutGui::drawPaletteToggles(double width, double height, const U_val& list,
                                           const Vey_siteLayoutViewState& state, U_symbol* filter) {
  (void)filter;
  // Colours of a toggle: plain, hovered, or pressed.
  auto colours = [](bool hover, bool pressed, uint32_t plainFill, uint32_t* text, uint32_t* fill) {
    *text = kToggleBlue;
    *fill = plainFill;
    if (hover) {
      *fill = pressed ? kToggleStrong : kTogglePale;
      *text = pressed ? kWhite : kToggleBlue;
    }
  };
  if (state.paletteHidden_ && !(!state.railsHidden_ && state.editPinsMode_)) {
    add(list, S::strokeColor.get(), {U_val(S::transparent.get())});
    add(list, S::fontSize.get(), {U_val(8)});
    add(list, S::textAlign.get(), {U_val(S::right.get())});
    U_val label = localized(u"Show palette");
    if (!state.hoverShowPaletteToggle_) {
      add(list, S::textColor.get(), {colour(kToggleBlue)});
      add(list, S::text.get(), {U_val(width - 4), U_val(4.0), label});
    } else {
      uint32_t text = 0, fill = 0;
      colours(true, state.pressedShowPaletteToggle_, kTogglePale, &text, &fill);
      add(list, S::textColor.get(), {colour(text)});
      add(list, S::fillColor.get(), {colour(fill)});
      add(list, S::textWithBackground.get(), {U_val(width - 4), U_val(4.0), label});
    }
    add(list, S::textAlign.get(), {U_val(S::left.get())});
  }
  add(list, S::strokeColor.get(), {U_val(S::transparent.get())});
  add(list, S::fontSize.get(), {U_val(8)});
  uint32_t text = 0, fill = 0;
  colours(state.hoverRailsToggle_, state.pressedRailsToggle_, kOpaqueWhite, &text, &fill);
  add(list, S::textColor.get(), {colour(text)});
  add(list, S::fillColor.get(), {colour(fill)});
  add(list, S::textWithBackground.get(),
      {U_val(10.0), U_val(height - 12), localized(state.railsHidden_ ? u"||Show rails" : u"||Hide rails")});
  if (!state.railsHidden_) {
    colours(state.hoverEditToggle_, state.pressedEditToggle_, kOpaqueWhite, &text, &fill);
    add(list, S::textColor.get(), {colour(text)});
    add(list, S::fillColor.get(), {colour(fill)});
    add(list, S::textWithBackground.get(),
        {U_val(60.0), U_val(height - 12), localized(state.editPinsMode_ ? u"||Edit racks" : u"||Edit pins")});
  }
}

void Vey_siteLayoutGui::drawSectionBoxes(Point origin, double ppm,
                                         const std::vector<Vey_representedPosition*>* positions, const U_val& list) {
  if (!positions) return;
  const double f = ppm >= 3.825 ? 1 : ppm / 3.825;
  struct Group {
    U_symbol* name;
    double x0, y0, x1, y1;
  };
  std::vector<Group> groups;
  std::map<U_symbol*, size_t> index;
  for (const Vey_representedPosition* p : *positions) {
    if (!p || !p->row.isMap()) continue;
    U_val section = p->row.getMapZ()->valAtKey(S::section.get());
    const char16_t* name =
        section.isSymbol() || section.isArray() || section.isWcs() ? section.getWcsPermissive() : nullptr;
    // A blank section, or a point that is no number (a damaged file), draws
    // no box.
    if (isBlank(name) || !std::isfinite(p->point.x) || !std::isfinite(p->point.z) || !std::isfinite(p->size)) continue;
    U_symbol* key = section.toSymbol();
    const double h = p->size / 2;
    auto found = index.find(key);
    if (found == index.end()) {
      index[key] = groups.size();
      groups.push_back({key, p->point.x - h, p->point.z - h, p->point.x + h, p->point.z + h});
      continue;
    }
    Group& g = groups[found->second];
    g.x0 = std::min(g.x0, p->point.x - h);
    g.y0 = std::min(g.y0, p->point.z - h);
    g.x1 = std::max(g.x1, p->point.x + h);
    g.y1 = std::max(g.y1, p->point.z + h);
  }
  if (groups.empty()) return;
  add(list, S::textColor.get(), {colour(0x9CBDE4)});
  add(list, S::textAlign.get(), {U_val(S::left.get())});
  add(list, S::fontSize.get(), {U_val(9 * f)});
  const double F = 12 * f;
  for (const Group& g : groups) {
    const double X = (g.x0 - origin.x) * ppm - F, Y = (g.y0 - origin.y) * ppm - F;
    add(list, S::text.get(), {U_val(X + 2 * f), U_val(Y + 2 * f), U_val::newText(g.name->name_)});
    add(list, S::strokeColor.get(), {colour(0x9CBDE4)});
    add(list, S::fillColor.get(), {U_val(S::transparent.get())});
    add(list, S::strokeWidth.get(), {U_val(1.2)});
    add(list, S::rect.get(),
        {U_val(X), U_val(Y), U_val((g.x1 - g.x0) * ppm + 2 * F), U_val((g.y1 - g.y0) * ppm + 2 * F)});
  }
}

void Vey_siteLayoutGui::drawBandBox(Point origin, double ppm, bool metric, Point s, Point e, const U_val& list) {
  // Corners that are no numbers would put NaN into the commands.
  if (!std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(e.x) || !std::isfinite(e.y)) return;
  const double x = (std::min(s.x, e.x) - origin.x) * ppm, y = (std::min(s.y, e.y) - origin.y) * ppm;
  const double bw = (std::max(s.x, e.x) - std::min(s.x, e.x)) * ppm;
  const double bh = (std::max(s.y, e.y) - std::min(s.y, e.y)) * ppm;
  add(list, S::strokeColor.get(), {colour(0x2040C0)});
  add(list, S::strokeWidth.get(), {U_val(1)});
  add(list, S::fillColor.get(), {U_val(S::transparent.get())});
  add(list, S::rect.get(), {U_val(x), U_val(y), U_val(bw), U_val(bh)});
  if (!(bw >= 3 || bh >= 3)) return;
  add(list, S::textColor.get(), {colour(0xA0A0A0)});
  add(list, S::textAlign.get(), {U_val(s.x > e.x ? S::right.get() : S::left.get())});
  add(list, S::verticalAlign.get(), {U_val(s.y > e.y ? S::bottom.get() : S::top.get())});
  add(list, S::fontSize.get(), {U_val(9)});
  const double unit = metric ? 1 : 0.3048;
  const double width = roundHalfUp(bw / ppm / unit * 10) / 10, height = roundHalfUp(bh / ppm / unit * 10) / 10;
  const U_val unitText = U_val::newText(metric ? u" m" : u" ft");
  U_val label = U_val::newFormatted(u" ~p~p, ~p~p ", {U_val(width), unitText, U_val(height), unitText});
  // A label of a band across the whole world is still short; the cut only
  // guards the one text command.
  const char16_t* t = label.getWcsPermissive();
  U_val shown = text(cutAtWholeCharacter(t ? std::u16string(t) : std::u16string(), 64));
  add(list, S::text.get(), {U_val((e.x - origin.x) * ppm), U_val((e.y - origin.y) * ppm), shown});
  add(list, S::textAlign.get(), {U_val(S::left.get())});
  add(list, S::verticalAlign.get(), {U_val(S::top.get())});
}

Vey_siteLayoutGui::Point Vey_siteLayoutGui::beginRotatedList(Point p, double angle, Point origin, double ppm,
                                                             U_val* list) {
  if (!(std::fabs(angle) > 1)) return Point{p.x - origin.x, p.y - origin.y};
  U_val inner = U_val::newArray();
  add(*list, S::transform.get(), {U_val((p.x - origin.x) * ppm), U_val((p.y - origin.y) * ppm), U_val(angle), inner});
  *list = inner;
  return Point{0, 0};
}

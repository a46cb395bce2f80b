// The 3D view's text labels as they follow the show: each list rebuilt
// only when its inputs changed (the statistics box from the timeline's
// counts, the captions under the preset and group buttons, the position
// labels, the hover label), flash labels, and the label textures drawn on
// one 256 x 32 canvas of the application's main window. A label's texture
// is made once; a changed text makes a new label.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>

#include "app/design/vey_design_overlays.h"
#include "app/design/vey_design_view.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_design_window.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show.h"
#include "app/views/vey_text_hud.h"
#include "k/pixmap/k_pixmap.h"
#include "k/platform/k_canvas_api.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "k/window/k_window_api.h"
#include "render/proxy/k_render_proxy.h"
#include "u/array/u_array.h"
#include "u/text/u_format.h"
#include "u/text/u_time_text.h"
#include "u/value/u_map.h"
#include "u/value/u_symbol.h"
#include "u/value/u_symbols.h"

// Label lists are brought up to date first and drawn to textures second. The refresh methods
// compare a key of their inputs with that of the last build and replace the labels when it
// differs; the new labels start without a texture. renderLabelTextures then fills in what is
// missing through one shared canvas, so it has to run after the refreshes and before the frame is
// drawn or hit-tested. setText leaves an existing texture alone, which is why changed text needs a
// new label. Flash labels carry a creation time and are dropped by age.
void Vey_designOverlays::ToolTip::setText(const char16_t* value) {
  text = Vey_textHud::cutText(value ? value : u"", kTextCapacity - 1);
  textHash = int32_t(std::hash<std::u16string_view>()(text));
}

// By the brightness rule, black with 128 added comes out about half transparent, 255 makes the
// whole label opaque, and 0 leaves the brightness alone as alpha. An unknown style must leave out
// untouched, because renderLabelTextures passes in the last colours as its fallback.
bool Vey_designOverlays::labelStyle(int32_t style, LabelStyle* out) {
  // clang-format off
  static const LabelStyle kStyles[8] = {
      {0xFF000000u, 0xFFFFFFFFu, 128},
      {0xFF000000u, 0xFFF0D060u, 128},  // (240, 208, 96) on black
      {0xFF000000u, 0xFF60F090u, 128},  // (96, 240, 144)
      {0xFF000000u, 0xFF60D0F0u, 128},  // (96, 208, 240)
      {0xFFF0D060u, 0xFF000000u, 255},
      {0xFFFFFFFFu, 0xFF000000u, 255},
      {0xFF5591BDu, 0xFFF5FFEBu, 0},    // (85, 145, 189) with (245, 255, 235)
      {0xFF55BB77u, 0xFFFFFFFFu, 0},    // (85, 187, 119) with white
  };
  // clang-format on
  if (style < 1 || style > 8) return false;
  *out = kStyles[style - 1];
  return true;
}

void Vey_designOverlays::renderLabelTextures() {
  bool canvasChecked = false;
  for (LabelList* list : {&positionLabels_, &overlayLabels_, &hoverLabels_, &flashLabels_, &statisticsLabels_,
                          &presetLabels_, &groupLabels_})
    for (const std::unique_ptr<ToolTip>& label : *list) {
      if (label->renderTexture_) continue;
      // 1. The canvas, made again for a new language.
      if (!canvasChecked) {
        // The window and its language are looked at once per call, and not at all when no label
        // lacks a texture.
        canvasChecked = true;
        K_windowApi* window = app_ ? app_->appWindow() : nullptr;
        U_symbol* language = window ? window->language() : nullptr;
        // Languages are compared as symbol pointers. Without a window the present canvas stays in
        // use, and a canvas that could not be made leaves the pointer null, so a later call tries
        // again.
        if (window && (!labelCanvas_ || language != labelCanvasLanguage_)) {
          if (labelCanvas_) labelCanvas_->release();
          labelCanvas_ = window->newCanvas(U_val::newArray({double(kLabelCanvasWidth), double(kLabelCanvasHeight)}));
          if (labelCanvas_) {
            ++labelCanvasesMade_;
            labelCanvas_->selectFont(S::Helvetica.get(), S::normal.get(), 18);
            labelCanvas_->setFillColor(0xFF000000u);
            labelCanvas_->setTextColor(0xFFFFFFFFu);
            // The remembered colours must match the new canvas, since a label of unknown style is
            // drawn with them.
            labelColours_ = {0xFF000000u, 0xFFFFFFFFu, 0};
          }
          labelCanvasLanguage_ = language;
        }
      }
      K_canvasApi* c = labelCanvas_;
      // No later label could be drawn either, so the whole pass ends here.
      if (!c) return;
      // 2. The style's colours (another style keeps the last colours and
      // adds no alpha), the background and the text.
      LabelStyle colours = labelColours_;
      colours.alpha = 0;
      if (labelStyle(label->style, &colours)) labelColours_ = colours;
      c->setFillColor(colours.background);
      // The canvas is shared, so filling all of it also wipes the previous label's text.
      c->fillRect(0, 0, kLabelCanvasWidth, kLabelCanvasHeight);
      c->setTextColor(colours.text);
      c->drawText(4, 1, label->text.c_str());
      int32_t first = 0, width = 0;
      double exact = 0;
      // A failed measurement counts as width 0, which still gives a label 8 pixels wide.
      if (c->measureText(&first, &width, &exact, label->text.c_str(), int32_t(label->text.size())) != Ok) width = 0;
      // 3. The text's rectangle and the alpha from the brightness.
      K_pixmap pixels;
      // The label keeps no texture here, so the next call draws it again.
      if (c->lockPixels(&pixels) != Ok) continue;
      // The text starts at x = 4, so 8 more pixels leave a margin of 4 on both sides: 100 measured
      // pixels give 108.
      label->textureWidth = width + 8;
      label->textureHeight = 24;
      // This width grows but is not lowered here, so going from a count of 1000 to 9 does not
      // narrow it.
      if (label->kind == 3) widestStatisticsWidth_ = std::max(widestStatisticsWidth_, label->textureWidth);
      // Only the text's rectangle shows: the canvas's drawing leaves an
      // opaque alpha everywhere, so the rest is made transparent.
      for (int32_t y = 0; y < pixels.height_; ++y)
        for (int32_t x = 0; x < pixels.width_; ++x)
          pixels.pixels_[size_t(y) * size_t(pixels.stride_) + x] &= 0x00FFFFFFu;
      // This has to follow the clearing loop, which would otherwise wipe the alpha set here. The
      // min keeps the view inside the canvas when the text is wider than 256 pixels.
      K_pixmap::setAlphaFromBrightness(
          K_pixmap::clippedView(pixels, 0, 0, std::min(label->textureWidth, kLabelCanvasWidth), 24), colours.alpha);
      // 4. The whole canvas becomes the texture.
      label->renderTexture_ = newRenderTexture2dProxy(u"Vey_designView::ToolTip::renderTexture_");
      // The pixels belong to the locked canvas, so they are handed over before the unlock.
      label->renderTexture_->setImageBgra8(pixels);
      // Mipmaps keep the text smooth when a label is drawn smaller than its texture; clamping
      // stops the filter from mixing in the opposite edge.
      label->renderTexture_->minFilter_ = GL_LINEAR_MIPMAP_LINEAR;
      label->renderTexture_->wrapS_ = GL_CLAMP_TO_EDGE;
      label->renderTexture_->wrapT_ = GL_CLAMP_TO_EDGE;
      c->unlockPixels(&pixels);
    }
}

// ---- The statistics box ----------------------------------------------------------

namespace {

// "~p: ~d" of the translated phrase and the number, or "~p: ~p" with a text,
// cut at a whole character to fit the line's buffer.
std::u16string statisticsLine(Vey_appApi* app, const char16_t* phrase, const U_val& value, bool asText) {
  // The phrase's text stays inside word, so word may be released only after the line has been
  // formatted.
  U_array* word = app ? app->newLocalized(phrase) : nullptr;
  const char16_t* name = word ? word->stringBuffer() : phrase;
  // Without an application the raw phrase is used: "||Count" with 12 gives "Count: 12".
  if (name[0] == u'|' && name[1] == u'|') name += 2;
  U_array* line = U::format(asText ? u"~p: ~p" : u"~p: ~d", U_val(name), value);
  // The text is copied out before line is released; a failed format gives an empty string, which
  // setStatisticsLine takes as a removal.
  std::u16string out =
      Vey_textHud::cutText(line ? line->stringBuffer() : u"", Vey_designOverlays::kStatisticsCapacity - 1);
  U_array::release(line);
  U_array::release(word);
  return out;
}

}  // namespace

// The list holds at most one label per line number. Changed text replaces the whole label in its
// old place, so the order holds and the new one gets its own texture.
void Vey_designOverlays::setStatisticsLine(int32_t line, const char16_t* text) {
  auto at = std::find_if(statisticsLabels_.begin(), statisticsLabels_.end(),
                         [line](const std::unique_ptr<ToolTip>& l) { return l->line == line; });
  if (!text || !text[0]) {
    if (at != statisticsLabels_.end()) statisticsLabels_.erase(at);
    return;
  }
  auto label = std::make_unique<ToolTip>();
  label->kind = 3;
  label->style = 2;
  label->line = line;
  label->notPickable = true;
  label->created = view_.nowSeconds();
  label->setText(text);
  if (at != statisticsLabels_.end()) {
    *at = std::move(label);
    return;
  }
  // Kept in line order: the drawing stacks them by their place.
  auto after = std::find_if(statisticsLabels_.begin(), statisticsLabels_.end(),
                            [line](const std::unique_ptr<ToolTip>& l) { return l->line > line; });
  statisticsLabels_.insert(after, std::move(label));
}

// Without a timeline the counts stay 0. Count and Selected are then still shown as 0, while the
// Hidden and Price lines disappear. The language is part of the key because the words are
// translated as the lines are built.
void Vey_designOverlays::refreshStatistics() {
  int events = 0, unplaced = 0, selected = 0;
  double price = 0;
  if (Vey_timelineApi* timeline = view_.timelineFace()) timeline->eventCounts(&events, &unplaced, &selected, &price);
  const bool noPrice = app_ && app_->disablePriceIndicatorInDesignView();
  U_symbol* language = view_.windowLanguage();
  const std::vector<double> key = {double(events), double(unplaced),    double(selected),
                                   price,          noPrice ? 1.0 : 0.0, double(reinterpret_cast<uintptr_t>(language))};
  if (key == statisticsKey_) return;
  statisticsKey_ = key;
  setStatisticsLine(0, statisticsLine(app_, u"||Count", U_val(events), false).c_str());
  setStatisticsLine(1, statisticsLine(app_, u"||Selected", U_val(selected), false).c_str());
  setStatisticsLine(3, unplaced ? statisticsLine(app_, u"||Hidden", U_val(unplaced), false).c_str() : u"");
  std::u16string priceLine;
  if (price != 0 && !noPrice) {
    U_array* money = U_string::newFormatMoney(price);
    // The line copies the money text, so money can be released right after it.
    priceLine = statisticsLine(app_, u"||Price", U_val(money ? money->stringBuffer() : u""), true);
    U_array::release(money);
  }
  setStatisticsLine(2, priceLine.c_str());
}

// ---- Captions under the column buttons ---------------------------------------------

namespace {

// A caption key uses this count to notice edits to the table. A missing show, session, table or
// row store counts as 0, the same as a count of 0 in a real store.
int32_t tableChangeCount(Vey_show* show, int kind) {
  Vey_editSessionApi* session = show ? show->tables().session(kind) : nullptr;
  K_table* table = session ? session->table() : nullptr;
  return table && table->rowStore() ? table->rowStore()->changeCount() : 0;
}

// The caption of a column button: under its icon, scaled with it.
std::unique_ptr<Vey_designOverlays::ToolTip> captionOf(const Vey_overlayButton& b, int32_t kind, int32_t anchor,
                                                       int32_t style) {
  // The caption is placed from the button's current geometry, so the buttons must be laid out
  // before captions are built. With y 100, offset 0, height 80 and inset 0.25, its top is at 100 +
  // 0.75 * 80 = 160.
  auto label = std::make_unique<Vey_designOverlays::ToolTip>();
  label->kind = kind;
  label->anchor = anchor;
  label->style = style;
  label->selected = 1;
  label->created = 0;
  label->name = b.label;
  label->setText(b.label && b.label->name_ ? b.label->name_ : u"");
  label->scale = Vey_overlayButtons::captionScale(b.height, b.inset);
  label->scaleRelative = true;
  label->screenX = b.x + b.offsetX + b.width / 2;
  label->screenY = b.y + b.offsetY + (1 - b.inset) * b.height;
  return label;
}

}  // namespace

// Width and height serve only to notice a new layout; the places themselves come from the buttons.
// The hovered preset is in the key because it changes a caption's colours, which means a new
// texture.
void Vey_designOverlays::refreshPresetCaptions(int32_t width, int32_t height) {
  const Vey_buttonBar& buttons = view_.buttons().presetButtons();
  const std::vector<double> key = {double(tableChangeCount(show_, Vey_tables::KindCamera)), double(width),
                                   double(height), double(hoveredCaptionPreset_), double(buttons.size())};
  if (key == presetCaptionKey_) return;
  presetCaptionKey_ = key;
  presetLabels_.clear();
  // The last button is the add button and gets no caption. Writing i + 1 < size also holds for an
  // empty bar, where size - 1 would wrap round.
  for (size_t i = 0; i + 1 < buttons.size(); ++i) {
    const Vey_overlayButton& b = *buttons[i];
    // The caption under the pointer turns white (style 1). The test for -1 keeps buttons without a
    // preset from lighting up when nothing is hovered.
    auto label = captionOf(b, 4, 2, b.presetSid == hoveredCaptionPreset_ && b.presetSid != -1 ? 1 : 2);
    label->presetSid = b.presetSid;
    presetLabels_.push_back(std::move(label));
  }
  view_.requestRedraw();
}

void Vey_designOverlays::refreshGroupCaptions(int32_t width, int32_t height) {
  const Vey_buttonBar& buttons = view_.buttons().groupButtons();
  const std::vector<double> key = {double(tableChangeCount(show_, Vey_tables::KindPositions)), double(width),
                                   double(height), double(reinterpret_cast<uintptr_t>(hoveredCaptionGroup_)),
                                   double(buttons.size())};
  if (key == groupCaptionKey_) return;
  groupCaptionKey_ = key;
  groupLabels_.clear();
  for (size_t i = 0; i + 1 < buttons.size(); ++i) {
    const Vey_overlayButton& b = *buttons[i];
    // Anchor 3 keeps a long group name from running off the left edge. A button without a label
    // must not match the null that means no hovered group.
    auto label = captionOf(b, 5, 3, b.label && b.label == hoveredCaptionGroup_ ? 1 : 2);
    label->notPickable = i == 0;  // All positions is no group to rename
    groupLabels_.push_back(std::move(label));
  }
  view_.requestRedraw();
}

// ---- Position labels, the hover label and flash labels ------------------------------

void Vey_designOverlays::refreshPositionLabels() {
  const std::vector<Vey_representedPosition*>* positions = nullptr;
  int generation = 0;
  if (show_) show_->representedPositions(&positions, &generation);
  const bool all = app_ && app_->showAllPositionTooltips();
  const size_t count = positions ? positions->size() : 0;
  // Both callers clear the list first, so a match here means the same position came twice in one
  // build; it refreshes the time instead of adding a second label. The comparison uses the cut
  // text because that is what a label stores.
  auto labelFor = [&](const Vey_representedPosition& p, bool highlighted) {
    U_symbol* name = p.name.isSymbol() ? p.name.getSymbolZ() : nullptr;
    std::u16string text = name && name->name_ ? name->name_ : u"";
    for (const std::unique_ptr<ToolTip>& l : positionLabels_)
      if (l->sid == p.sid && l->text == Vey_textHud::cutText(text.c_str(), ToolTip::kTextCapacity - 1)) {
        l->created = view_.nowSeconds();
        return;
      }
    auto label = std::make_unique<ToolTip>();
    label->kind = 1;
    label->anchor = 2;
    label->selected = p.selected ? 1 : 0;
    // Hovered labels are dark on light: 6 when selected, else 5. The others are light on black: 1
    // when selected, else 2.
    label->style = highlighted ? (p.selected ? 6 : 5) : (p.selected ? 1 : 2);
    label->world[0] = p.point.x, label->world[1] = p.point.y, label->world[2] = p.point.z;
    label->created = view_.nowSeconds();
    label->offsetY -= 0.25;
    label->fixedSize = true;
    label->sid = p.sid;
    label->setText(text.c_str());
    positionLabels_.push_back(std::move(label));
  };
  if (all) {
    const std::vector<double> key = {1, double(view_.hover().hoveredPosition()), double(count), double(generation),
                                     double(view_.dragState())};
    // An equal key spares the rebuild only with two or more labels; a list of one or none is built
    // again at each call.
    if (positionLabels_.size() > 1 && key == positionLabelKey_) return;
    positionLabelKey_ = key;
    positionLabels_.clear();
    for (size_t i = 0; i < count; ++i) {
      const Vey_representedPosition& p = *(*positions)[i];
      // The position an effect drag has just made is not labelled yet.
      if (view_.dragState() == 4 && p.sid == view_.drags().positionSid()) continue;
      labelFor(p, p.sid == view_.hover().hoveredPosition());
    }
    return;
  }
  // Forgetting the key makes the full list build afresh when the option is turned on again.
  positionLabelKey_.clear();
  positionLabels_.clear();
  // This mode keeps no key: the hovered label is made anew at each call, and -1 leaves the list
  // empty.
  for (size_t i = 0; view_.hover().hoveredPosition() != -1 && i < count; ++i)
    if ((*positions)[i]->sid == view_.hover().hoveredPosition()) {
      labelFor(*(*positions)[i], true);
      break;
    }
}

void Vey_designOverlays::refreshHoverLabel() {
  const std::vector<Vey_representedEvent*>* events = nullptr;
  int generation = 0;
  if (show_) show_->representedEvents(&events, &generation);
  const bool playing = app_ && app_->isPlaying();
  const size_t count = events ? events->size() : 0;
  // The hovered index may lie beyond the present list, so its range is checked before the event is
  // read, and again before the maker is called.
  const bool hoveredSelected = view_.hover().hoveredEvent() >= 0 && size_t(view_.hover().hoveredEvent()) < count &&
                               (*events)[size_t(view_.hover().hoveredEvent())]->selected;
  const std::vector<double> key = {double(view_.hover().hoveredEvent()), playing ? 1.0 : 0.0, double(count),
                                   double(view_.dragState()), hoveredSelected ? 1.0 : 0.0};
  if (key == hoverLabelKey_) return;
  hoverLabelKey_ = key;
  hoverLabels_.clear();
  // In other drag states the list stays empty; leaving such a state changes the key and brings the
  // label back.
  const bool dragAllows = view_.dragState() == 0 || view_.dragState() == 4 || view_.dragState() == 5;
  if (view_.hover().hoveredEvent() >= 0 && size_t(view_.hover().hoveredEvent()) < count && dragAllows &&
      hoverLabelMaker_)
    hoverLabelMaker_(&view_, view_.hover().hoveredEvent(), hoverLabelContext_);
}

Vey_designOverlays::ToolTip* Vey_designOverlays::flashLabel(const char16_t* text, double x, double y) {
  const double point[2] = {x, y};
  return placeFlashLabel(point, text, 1, 2, 5);
}

Vey_designOverlays::ToolTip* Vey_designOverlays::placeFlashLabel(const double* screenPoint, const char16_t* text,
                                                                 double scale, int32_t anchor, int32_t style) {
  // Cutting before the search lets a long text find its own label; two texts that agree up to the
  // cut share one.
  const std::u16string cut = Vey_textHud::cutText(text ? text : u"", ToolTip::kTextCapacity - 1);
  for (const std::unique_ptr<ToolTip>& l : flashLabels_)
    if (l->text == cut) {
      // Only the time restarts: the label keeps its first place, scale, anchor and style, whatever
      // this call passed.
      l->created = view_.nowSeconds();
      return l.get();
    }
  auto label = std::make_unique<ToolTip>();
  label->kind = 2;
  label->screenX = screenPoint ? screenPoint[0] : 0;
  label->screenY = screenPoint ? screenPoint[1] : 0;
  label->scale = scale;
  label->notPickable = true;
  label->created = view_.nowSeconds();
  // An anchor of 0 keeps the default, the left edge.
  if (anchor != 0) label->anchor = anchor;
  label->style = style;
  label->setText(cut.c_str());
  flashLabels_.push_back(std::move(label));
  view_.requestRedraw();
  // The list holds pointers, so this address survives later additions, but it dangles once the
  // label expires.
  return flashLabels_.back().get();
}

bool Vey_designOverlays::expireFlashLabels() {
  const double now = view_.nowSeconds();
  const size_t before = flashLabels_.size();
  // A label created at 10.0 s is still there at 10.7 s and goes at 10.75 s.
  std::erase_if(flashLabels_, [now](const std::unique_ptr<ToolTip>& l) { return now - l->created >= kFlashSeconds; });
  if (flashLabels_.size() == before) return false;
  view_.requestRedraw();
  return true;
}

// The hover of the 3D view: as the pointer moves without a drag, what lies
// under it chooses the cursor, plays the hover sounds, lights markers and
// labels and becomes the show's hovered item. Also the hover label of an
// effect.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/design/vey_design_hover.h"
#include "app/design/vey_design_view.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_design_window.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show.h"
#include "app/show/vey_show_text.h"
#include "app/views/vey_text_hud.h"
#include "k/dom/k_dom_api.h"
#include "k/platform/k_platform_api.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/base/u_log.h"
#include "u/text/u_format.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The platform's cursor kinds the hover uses.
constexpr int32_t kArrow = 1;
constexpr int32_t kOther = 2;
constexpr int32_t kHand = 3;
constexpr int32_t kBackOfHand = 9;
constexpr int32_t kRotate = 10;
constexpr int32_t kTranslate = 11;
constexpr int32_t kSelectionBox = 13;
constexpr int32_t kBurstPoint = 15;
constexpr int32_t kPartDrag = 16;
constexpr int32_t kDropTarget = 17;

// The status text's capacity, with its terminator.
constexpr size_t kStatusCapacity = 128;

// The text goes through a fixed buffer and comes back as a new string, so at most 127 UTF-16 units
// survive beside the terminator. The buffer starts uninitialised, so the return relies on
// copyCutWhole having terminated it.
std::u16string cutStatus(const std::u16string& text) {
  char16_t buffer[kStatusCapacity];
  Vey_showText::copyCutWhole(buffer, kStatusCapacity, text.c_str());
  return buffer;
}

}  // namespace

Vey_designHover::Vey_designHover(Vey_designView& view, Vey_appApi* app, Vey_show* show)
    : view_(view), app_(app), show_(show) {}

int32_t Vey_designHover::cursorKindForTool(int32_t tool) {
  switch (tool) {
    case -1: return kArrow;
    case 0: return kSelectionBox;
    case 1: return kTranslate;
    case 2: return kRotate;
    default: return kOther;
  }
}

// Refreshes labels and redraws only when something was hovered or labelled, so repeated calls over
// an empty view cost little. The status text, group and chain keep their old values;
// hoveredItemForShow hides them while statusEvent_ is -1.
void Vey_designHover::clearHover() {
  // Labels count as left over from a hover only while the app does not show all position tooltips.
  // With that setting on they are expected to stay, and their presence alone must not cause a
  // redraw.
  const bool labelled = !view_.overlays().positionLabels().empty() && !(app_ && app_->showAllPositionTooltips());
  if (statusEvent_ != -1 || hoveredEvent_ != -1 || hoveredPosition_ != -1 || hoveredModel_ != -1 || dropOnGround_ ||
      originFigureHovered_ || labelled) {
    statusEvent_ = hoveredEvent_ = hoveredPosition_ = hoveredModel_ = -1;
    dropOnGround_ = originFigureHovered_ = 0;
    view_.overlays().refreshPositionLabels();
    view_.requestRedraw();
  }
  // The cursor is reset even when nothing was hovered, so a caller that wants another cursor has
  // to set it after this call.
  cursorKind_ = kArrow;
}

// The bars are tried in the order control, presets, groups, and the first hit wins. The index
// counts within its own bar, so index 2 can mean three different buttons; pass outBar to tell them
// apart.
int32_t Vey_designHover::buttonUnderPointer(const double* point, int* outBar) {
  for (int kind : {Vey_designButtons::BarControl, Vey_designButtons::BarPresets, Vey_designButtons::BarGroups}) {
    const Vey_buttonBar& buttons = view_.buttons().bar(kind);
    for (size_t i = 0; i < buttons.size(); ++i)
      if (view_.buttons().buttonHit(point, buttons, int32_t(i))) {
        if (outBar) *outBar = kind;
        return int32_t(i);
      }
  }
  if (outBar) *outBar = -1;
  return -1;
}

// A failed lookup and a point over no caption both give -1.
int32_t Vey_designHover::presetCaptionUnderPointer(const double* point) {
  Vey_designOverlays::ToolTip* label = nullptr;
  if (view_.overlays().labelAt(point, view_.overlays().presetLabels(), &label) != Ok || !label) return -1;
  return label->presetSid;
}

U_symbol* Vey_designHover::groupCaptionUnderPointer(const double* point) {
  Vey_designOverlays::ToolTip* label = nullptr;
  if (view_.overlays().labelAt(point, view_.overlays().groupLabels(), &label) != Ok || !label) return nullptr;
  return label->name;
}

// Exactly one of five branches runs: outside, another tool, a running drag, a caption, or a pick
// into the scene. The last alone publishes new hovered items. A null point or size counts as
// outside, and the far edges are exclusive: on a canvas 800 wide, x = 799.5 is inside and x = 800
// is not.
void Vey_designHover::updateHover(const double* point, const double* canvasSize, bool shift) {
  // 1. Where the pointer is and what is carried over the view.
  const bool inside =
      point && canvasSize && point[0] >= 0 && point[1] >= 0 && point[0] < canvasSize[0] && point[1] < canvasSize[1];
  K_platformApi* platform = app_ ? app_->platform() : nullptr;
  U_symbol* payloadType = nullptr;
  U_val payloadData;
  const bool payload = platform && platform->dragPayload(&payloadType, &payloadData) == Ok && payloadType;
  const bool partDrag = payload && payloadType == S::corvelPart.get();
  const bool playing = app_ && app_->isPlaying();
  // 2. The captions are found afresh.
  previousPresetCaption_ = clickedPresetCaption_;
  previousGroupCaption_ = clickedGroupCaption_;
  // Both captions are reset before the branches run, so a branch that never looks for one ends
  // with none and step 9 turns the old caption's light off.
  clickedPresetCaption_ = -1;
  clickedGroupCaption_ = nullptr;
  uint8_t e = 0;
  // Writes the members as it searches. The group caption is looked up only when no preset caption
  // was hit, so at most one of the two is set.
  auto captionUnder = [&]() {
    clickedPresetCaption_ = presetCaptionUnderPointer(point);
    if (clickedPresetCaption_ != -1) return true;
    clickedGroupCaption_ = groupCaptionUnderPointer(point);
    return clickedGroupCaption_ != nullptr;
  };
  bool publish = false;
  // Stays as constructed when a button covers the scene or when something other than a part is
  // carried; then no item is hovered.
  Vey_viewPick pick;
  int32_t button = -1;
  if (!inside) {
    // 3. Outside the canvas.
    clearHover();
  } else if (view_.buttons().tool() != -1) {
    // 4. Another tool than the pointer.
    clearHover();
    // Has to follow clearHover, which sets the arrow. While nothing plays, a button or caption
    // under the pointer still overrides the tool's cursor with the hand.
    cursorKind_ = cursorKindForTool(view_.buttons().tool());
    if (!playing && (buttonUnderPointer(point, nullptr) != -1 || captionUnder())) cursorKind_ = kHand;
  } else if (view_.dragState() != 0) {
    // 5. A drag shows its own cursor.
    if (view_.dragState() == 1 && view_.drags().viewDragKind() == 3) cursorKind_ = kBackOfHand;
    // Any other drag leaves the cursor as it was, and the hovered items stay untouched here too,
    // since the drag handling sets those itself.
    if (view_.dragState() == 1 && view_.drags().viewDragKind() == 1) cursorKind_ = kRotate;
  } else if (!playing && !payload && captionUnder()) {
    // 6. Idle: a caption is all there is.
    cursorKind_ = kHand;
  } else {
    // Provisional: step 7 tests for kPartDrag to turn it into the drop target over an effect or a
    // position.
    cursorKind_ = partDrag ? kPartDrag : kArrow;
    if (!playing && !payload) button = buttonUnderPointer(point, nullptr);
    // Without a payload the pick runs in full, with a part it leaves out the origin figure, and
    // with any other payload it is skipped.
    if (button == -1 && !(payload && !partDrag))
      pick = view_.picking().pickAt(point, canvasSize, partDrag ? Vey_viewPick::kNoFigure : 0, true);
    // The handle also counts as hovering its position below, so both the handle's light and the
    // position's label follow from one pick.
    if (pick.kind == Vey_viewPick::RotationHandle) e = 1;
    publish = true;
  }
  if (publish) {
    // 7. Publishing.
    const int32_t oldPosition = hoveredPosition_, oldModel = hoveredModel_;
    // The old values must be taken before the members are overwritten, because step 8 decides on
    // sounds and redraws by comparing the two.
    const uint8_t oldFigure = originFigureHovered_, oldDrop = dropOnGround_, oldShift = hoverShift_;
    const bool onPosition = pick.kind == Vey_viewPick::Position || pick.kind == Vey_viewPick::RotationHandle;
    int32_t model = pick.kind == Vey_viewPick::Model ? pick.sid : -1;
    // A locked model, or any model while something is carried, is treated as empty space: no hand,
    // no sound, no status.
    if (model != -1 && ((show_ && show_->modelsLockedInPlace()) || payload)) model = -1;
    // hoveredEvent_ is an index into the represented events, while statusEvent_ below is a sid.
    // The index is found by comparing addresses; if the item is not in the list it stays -1 and
    // the effect counts as not hovered.
    int32_t eventIndex = -1;
    if (pick.kind == Vey_viewPick::Effect && show_) {
      const std::vector<Vey_representedEvent*>* events = nullptr;
      int generation = 0;
      show_->representedEvents(&events, &generation);
      for (size_t i = 0; events && i < events->size(); ++i)
        if ((*events)[i] == pick.effectItem) eventIndex = int32_t(i);
    }
    hoveredPosition_ = onPosition ? pick.sid : -1;
    // A part held over a model also gives 1, because the model was set to -1 above whenever there
    // is a payload.
    dropOnGround_ = partDrag && hoveredPosition_ == -1 && eventIndex == -1 && inside ? 1 : 0;
    hoveredModel_ = model;
    originFigureHovered_ = pick.kind == Vey_viewPick::Figure ? 1 : 0;
    hoveredEvent_ = eventIndex;
    hoveredEventPart_ = eventIndex != -1 ? pick.effectPart : 0;
    hoverShift_ = shift ? 1 : 0;
    statusEvent_ = -1;
    statusGroup_ = nullptr;
    statusChain_ = 0;
    if (eventIndex != -1) {
      // The show keeps events by sid, as the timeline reports them.
      statusEvent_ = pick.sid;
      statusGroup_ = pick.effectGroup;
      statusChain_ = pick.effectChain;
      statusText_ = cutStatus(pick.effectDescription && pick.effectDescription->name_
                                  ? std::u16string(pick.effectDescription->name_)
                                  : std::u16string(view_.translatedSymbol(u"||Empty event")->name_));
      cursorKind_ = cursorKind_ == kPartDrag ? kDropTarget : pick.effectPart == 1 ? kBurstPoint : kHand;
    } else if (hoveredPosition_ != -1) {
      // For a position, and for a model below, statusEvent_ holds that item's sid and not an
      // effect's. Its being other than -1 is what makes the show receive a status.
      statusEvent_ = hoveredPosition_;
      statusText_.clear();
      cursorKind_ = cursorKind_ == kPartDrag ? kDropTarget : kHand;
    } else if (hoveredModel_ != -1) {
      statusEvent_ = hoveredModel_;
      // The translated word is followed by the part number, so part 3 ends in "#3".
      statusText_ = cutStatus(std::u16string(view_.translatedSymbol(u"||Model")->name_) + u" #" +
                              U_val(false, U::format(u"~p", pick.modelPart)).getWcsPermissive());
      cursorKind_ = kHand;
    } else if (originFigureHovered_ || button != -1) {
      cursorKind_ = kHand;
    }
    // 8. Sounds, labels and a redraw when the hover changed.
    lastHoverPick_ = button;
    lastTool_ = view_.buttons().tool();
    // A change of the hovered effect alone does not pass this test. Moving straight from one
    // position to another does, and plays the hover-on sound again.
    if (hoveredPosition_ != oldPosition || hoveredModel_ != oldModel || originFigureHovered_ != oldFigure) {
      const bool now = hoveredPosition_ != -1 || hoveredModel_ != -1 || originFigureHovered_;
      view_.playSound(now ? S::hoverOn.get() : S::hoverOff.get());
      logHover();
      view_.overlays().refreshPositionLabels();
      view_.requestRedraw();
    } else if (dropOnGround_ != oldDrop || hoverShift_ != oldShift) {
      // A change of the drop mark or of shift refreshes the labels silently, without a sound or a
      // log line.
      view_.overlays().refreshPositionLabels();
      view_.requestRedraw();
    }
  }
  // 9. Captions and the handle's light.
  if (clickedPresetCaption_ != previousPresetCaption_ || clickedGroupCaption_ != previousGroupCaption_) {
    view_.overlays().setHoveredCaptions(clickedPresetCaption_, clickedGroupCaption_);
    view_.requestRedraw();
  }
  // During a position drag, state 2, the light follows whether that drag rotates, since no pick
  // runs then. Other drags switch it off, and without a drag it follows the pick.
  const uint8_t highlight = view_.dragState() == 2 ? uint8_t(view_.drags().rotates()) : view_.dragState() != 0 ? 0 : e;
  if (highlight != handleHighlighted_) {
    handleHighlighted_ = highlight;
    view_.requestRedraw();
  }
  // 10. The show takes the hovered item.
  if (show_) show_->updateHoveredItem();
}

void Vey_designHover::logHover() {
  // One line per change of the hovered thing: what a person pointed at, for
  // the log of a session and for the display tests.
  if (hoveredPosition_ != -1) {
    Vey_representedPosition* position = nullptr;
    int generation = 0;
    U_val name;
    if (show_ && show_->representedPositionBySid(hoveredPosition_, &position, &generation) == Ok && position)
      name = position->name;
    U_LOG(u"3D view hover: position ~p (sid ~p)", name, U_val(hoveredPosition_));
  } else if (hoveredModel_ != -1) {
    U_LOG(u"3D view hover: model (sid ~p)", U_val(hoveredModel_));
  } else if (originFigureHovered_) {
    U_LOG(u"3D view hover: origin figure");
  } else {
    U_LOG(u"3D view hover: nothing");
  }
}

// Shift is passed as not held, whatever the keyboard says. Before the first frame the hover is
// left unchanged.
int Vey_designHover::updateHoverAtLastPosition(const double* point) {
  if (!view_.canvasSizePointsValid()) return 1;
  updateHover(point, view_.canvasSizePoints(), false);
  return Ok;
}

void Vey_designHover::pointerLeft() {
  // Captions need no test of their own, because hovering one sets the hand cursor and so fails the
  // first condition.
  if (cursorKind_ == kArrow && statusEvent_ == -1 && hoveredPosition_ == -1 && hoveredModel_ == -1 &&
      hoveredEvent_ == -1 && !originFigureHovered_ && !dropOnGround_)
    return;
  // Negative coordinates fail the inside test, which sends updateHover down its clearing branch.
  const double outside[2] = {-1, -1};
  updateHover(outside, view_.canvasSizePoints(), false);
}

int Vey_designHover::hoveredItemForShow(int32_t* outEvent, U_symbol** outGroup, int32_t* outChain, char16_t* text,
                                        size_t capacity, int32_t* outCursorKind) {
  // On 1 the outputs are left unwritten. Over an overlay button alone the call still succeeds,
  // with event -1, no group, chain 0, empty text and the hand cursor.
  if (statusEvent_ == -1 && cursorKind_ == kArrow) return 1;
  std::u16string shown;
  // A named group takes precedence over the effect's own status text.
  if (statusEvent_ != -1 && statusGroup_ && statusGroup_->name_)
    shown = std::u16string(view_.translatedSymbol(u"||Group:")->name_) + u" " + statusGroup_->name_;
  else if (statusEvent_ != -1) shown = statusText_;
  if (outEvent) *outEvent = statusEvent_;
  if (outGroup) *outGroup = statusEvent_ != -1 ? statusGroup_ : nullptr;
  if (outChain) *outChain = statusEvent_ != -1 ? statusChain_ : 0;
  if (text && capacity > 0) Vey_showText::copyCutWhole(text, capacity, shown.c_str());
  if (outCursorKind) *outCursorKind = cursorKind_;
  return Ok;
}

void Vey_designHover::addHoverLabel(int32_t eventIndex, bool selected,
                                    const std::vector<Vey_representedEvent*>* events) {
  if (!show_ || !events || eventIndex < 0 || size_t(eventIndex) >= events->size()) return;
  Vey_representedEvent* event = nullptr;
  int generation = 0;
  // The list only supplies the sid; the event used from here on is the one the show returns for
  // it.
  if (show_->representedEventBySid((*events)[size_t(eventIndex)]->sid, &event, &generation) != Ok || !event) return;
  // The burst point: the aim from pan and tilt, as high as the burst, turned
  // with the position.
  double pan = 0, tilt = 0;
  if (event->row.isMap()) {
    event->row.getMapZ()->doubleAtKeyPermissive(S::pan.get(), &pan);
    event->row.getMapZ()->doubleAtKeyPermissive(S::tilt.get(), &tilt);
  }
  U_dvec3 aim;
  U_math::directionFromPanTiltDegrees(aim, pan, tilt);
  aim = aim * view_.trajectories().burstHeight(*event);
  // Rotate before adding the launch point: the turn is about that point, and rotating the sum
  // would swing the label around the world's origin.
  U_math::rotateByQuaternion(aim, event->positionRotation, aim);
  const U_dvec3 burst = event->positionPoint + aim;
  auto label = std::make_unique<Vey_designOverlays::ToolTip>();
  label->kind = 1;
  label->anchor = 2;
  label->world[0] = burst.x, label->world[1] = burst.y, label->world[2] = burst.z;
  std::u16string text;
  if (view_.dragState() == 5) {
    // While an effect's angle is dragged the label shows the angle being turned.
    // loadEffectDragRecord stores 0 for ring choice 1, which shows pan here; other choices store 1
    // and show tilt.
    const double angle = show_->settings().angleInShowFormat(view_.drags().angleDragAxis() == 1 ? tilt : pan);
    U_val formatted(false, U::format(u"~p", angle));
    text = formatted.getWcsPermissive() ? formatted.getWcsPermissive() : u"";
    label->style = 5;
  } else {
    // Zeroed, so a row that is not a map gives an empty label.
    char16_t buffer[17] = {};
    if (event->row.isMap()) show_->hoverTextOfRow(buffer, 17, event->row.getMapZ(), false);
    text = buffer;
    label->style = selected ? 6 : 1;
  }
  // Both kinds of text are held to 16 units plus the terminator, which matters for an angle with
  // many decimals.
  char16_t cut[17];
  Vey_showText::copyCutWhole(cut, 17, text.c_str());
  label->setText(cut);
  label->selected = 0;
  label->offsetY -= 0.2;
  label->scaleRelative = false;
  label->created = view_.nowSeconds();
  // The overlay list takes ownership, and label is null afterwards, so its fields must be set
  // before this line.
  view_.overlays().hoverLabels().push_back(std::move(label));
}

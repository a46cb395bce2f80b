// The 3D view's button bars under the pointer: which button shows down,
// the lit index of each bar with its interface sounds as the pointer
// moves, the toggled state of the play and one-shot buttons, and what a
// release on a button does.
#include "app/design/vey_design_buttons.h"
#include "app/design/vey_design_view.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_show.h"
#include "u/value/u_symbols.h"

namespace {

using Button = Vey_overlayButton;

// The bar's lit index by its kind's priorities, a button counting when
// shown says so.
template <typename Shown>
int32_t litIndexOf(int kind, const Vey_buttonBar& bar, Shown shown) {
  // An index outside the bar never counts, so an empty bar gives -1 and shown is called only with
  // valid indices.
  const int32_t n = int32_t(bar.size());
  auto is = [&](int32_t i) { return i >= 0 && i < n && shown(i); };
  // The order decides when several buttons show down: with 0 and 2 both down the answer is 2.
  // Control buttons from 3 on are never the lit index.
  if (kind == Vey_designButtons::BarControl) {
    if (is(1)) return 1;
    if (is(2)) return 2;
    return is(0) ? 0 : -1;
  }
  // The last button of a column, the add button, is left out of the search. In a preset column of
  // six, 3 and 4 are tried first, then 2, 1 and 0; 5 is never lit.
  const int32_t first = kind == Vey_designButtons::BarPresets ? 3 : 1;
  for (int32_t i = first; i < n - 1; ++i)
    if (is(i)) return i;
  for (int32_t i = first - 1; i >= 0; --i)
    if (is(i)) return i;
  return -1;
}

}  // namespace

Vey_designButtons::ButtonBar& Vey_designButtons::bar(int kind) {
  return kind == BarControl ? controlButtons_ : kind == BarPresets ? presetButtons_ : groupButtons_;
}

// Returns a reference, so callers store through it; releaseBar clears the press this way.
int32_t& Vey_designButtons::pressedIndex(int kind) {
  return kind == BarControl ? pressedControl_ : kind == BarPresets ? pressedPreset_ : pressedGroup_;
}

int32_t& Vey_designButtons::litIndex(int kind) {
  return kind == BarControl ? litControl_ : kind == BarPresets ? litPreset_ : litGroup_;
}

// The selections are button indices within their bar. The -1 for other actions matches no button,
// so a one-shot button is never lit by selection.
int32_t Vey_designButtons::selectionOfAction(int32_t action) const {
  return action == Button::SelectTool     ? tool_
         : action == Button::SelectPreset ? selectedPreset_
         : action == Button::SelectGroup  ? selectedGroup_
                                          : -1;
}

bool Vey_designButtons::buttonShownDown(const ButtonBar& buttons, int32_t a, int32_t hovered, int32_t pressed) {
  if (a < 0 || size_t(a) >= buttons.size()) return false;
  const Button& b = *buttons[size_t(a)];
  // A pressed button shows down only while the pointer is still on it.
  const bool pressedHere = a == pressed && a == hovered;
  switch (b.action) {
    case Button::SelectTool:
    case Button::SelectPreset:
    case Button::SelectGroup: {
      if (pressedHere) return true;
      if (a != selectionOfAction(b.action)) return false;
      // The selected button gives up its light while another button of the same action is held
      // under the pointer. With preset 0 selected and 2 held, 2 shows down and 0 does not;
      // dragging off 2 makes hovered -1, and 0 shows down again.
      const bool otherTaken = pressed != -1 && pressed == hovered && size_t(pressed) < buttons.size() &&
                              buttons[size_t(pressed)]->action == b.action;
      return !otherTaken;
    }
    case Button::Toggle: return pressedHere || b.active;
    default: return pressedHere;
  }
}

void Vey_designButtons::hoverButtons(const double* cursorPoints) {
  for (int kind : {BarControl, BarPresets, BarGroups}) hoverBar(kind, cursorPoints);
}

void Vey_designButtons::hoverBar(int kind, const double* cursorPoints) {
  ButtonBar& buttons = bar(kind);
  const int32_t pressed = pressedIndex(kind);
  // The first button hit wins, and -1 stays when the pointer is off the bar.
  int32_t hovered = -1;
  for (size_t i = 0; i < buttons.size() && hovered < 0; ++i)
    if (buttonHit(cursorPoints, buttons, int32_t(i))) hovered = int32_t(i);
  const int32_t lit =
      litIndexOf(kind, buttons, [&](int32_t i) { return buttonShownDown(buttons, i, hovered, pressed); });
  int32_t& stored = litIndex(kind);
  // Sound and redraw come only with a change, so moving within one button stays silent.
  if (lit != stored) {
    view_.playSound(stored == pressed ? S::hoverOn.get() : S::hoverOff.get());
    stored = lit;
    view_.requestRedraw();
    view_.redrawIfStatisticsHoverChanged();
  }
  for (size_t i = 0; i < buttons.size(); ++i) {
    Button& b = *buttons[i];
    if (b.action != Button::Toggle && b.action != Button::OneShot) continue;
    const bool pressedHere = int32_t(i) == pressed && int32_t(i) == hovered;
    // Play counts as active only while this show is the application's active one and is playing.
    // It is read before down is worked out, so the button follows playback started elsewhere too.
    if (kind == BarControl && b.id == Vey_overlayButtons::Play)
      b.active = app_ && show_ && app_->activeShow() == show_ && app_->isPlaying();
    const bool down = b.action == Button::Toggle ? (b.active || pressedHere) : pressedHere;
    // toggled keeps the state last shown, which limits the sound and redraw to the moment it
    // flips.
    if (down != b.toggled) {
      b.toggled = down;
      view_.playSound(down ? S::hoverOn.get() : S::hoverOff.get());
      view_.requestRedraw();
      view_.redrawIfStatisticsHoverChanged();
    }
  }
}

void Vey_designButtons::updateButtonHighlights() {
  for (int kind : {BarControl, BarPresets, BarGroups}) {
    // During a press the light depends on the pointer, which is unknown here, so that bar is left
    // to hoverBar.
    if (pressedIndex(kind) != -1) continue;
    ButtonBar& buttons = bar(kind);
    const int32_t lit = litIndexOf(kind, buttons, [&](int32_t i) {
      const Button& b = *buttons[size_t(i)];
      return b.action == Button::Toggle ? b.active : i == selectionOfAction(b.action);
    });
    if (lit != litIndex(kind)) {
      litIndex(kind) = lit;
      view_.requestRedraw();
      view_.redrawIfStatisticsHoverChanged();
    }
  }
}

void Vey_designButtons::releaseButtonBars(const double* cursorPoints) {
  for (int kind : {BarControl, BarPresets, BarGroups}) releaseBar(kind, cursorPoints);
}

void Vey_designButtons::releaseBar(int kind, const double* cursorPoints) {
  ButtonBar& buttons = bar(kind);
  const int32_t r = pressedIndex(kind);
  if (r == -1) return;
  // Cleared before the hit test, so a release away from the button cancels the press instead of
  // leaving it held.
  pressedIndex(kind) = -1;
  if (!buttonHit(cursorPoints, buttons, r)) return;
  const Button& b = *buttons[size_t(r)];
  const bool last = size_t(r) + 1 == buttons.size();
  switch (b.action) {
    // The selections take the index alone; the lit index follows in hoverBar or
    // updateButtonHighlights.
    case Button::SelectTool: tool_ = r; break;
    case Button::SelectPreset: selectedPreset_ = r; break;
    case Button::SelectGroup: selectedGroup_ = r; break;
    case Button::Toggle:
      // active is not flipped here; hoverBar reads it back from the application.
      if (buttonCommands_) buttonCommands_->playOrPause();
      break;
    default:
      // The add buttons are known by their place at the end of the column, the control buttons by
      // id.
      if (kind == BarPresets && last) {
        if (buttonCommands_) buttonCommands_->addCameraPreset();
      } else if (kind == BarGroups && last) {
        addGroupOfSelectedPositions();
      } else if (kind == BarControl && b.id == Vey_overlayButtons::PositionsLock) {
        togglePositionsLock();
      } else if (kind == BarControl && b.id == Vey_overlayButtons::Rewind) {
        if (buttonCommands_) buttonCommands_->gotoBeginning();
      }
      break;
  }
}

void Vey_designButtons::togglePositionsLock() {
  if (!show_) return;
  U_val value;
  // A show without the setting counts as locked.
  const bool locked = show_->settings().perShowSettingValue(S::positionsLockedInPlace.get(), &value) != Ok ||
                      !value.isDefined() || value.isTruthy();
  // Writes the opposite of the effective state: a show without the setting counts as locked, so
  // its first toggle stores false.
  show_->settings().setPerShowSetting(S::positionsLockedInPlace.get(), U_val(!locked));
  if (app_) app_->invalidateMenus();
}

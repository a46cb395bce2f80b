// Vey_designButtons: the round icon buttons over the 3D site view. Three
// bars: the control bar (tools, play, rewind, the positions lock), the
// preset column on the right (Front, Top, Side, the show's camera presets,
// the add button) and the group column on the left (All positions, the
// show's position groups, the add button). It owns the bars, their pressed
// and lit indices and the selections they stand for (the pointer tool, the
// preset, the group), lays them out for the canvas, lights them as the
// pointer moves and does what a release on one asks; the canvas size, the
// sounds and the redraws it reaches through the view that owns it. The bars
// are built and laid out in vey_design_buttons.cpp, followed by the pointer
// in _input.cpp, and the group column's changes to the show's position
// groups are in _groups.cpp. UI thread only.
#pragma once

#include <cstdint>

#include "app/design/vey_overlay_button.h"

class U_symbol;
class Vey_appApi;
class Vey_designView;
class Vey_show;

class Vey_designButtons {
 public:
  using ButtonBar = Vey_buttonBar;
  // What the play, rewind and add-preset buttons ask of the application.
  struct ButtonCommands {
    virtual void playOrPause() = 0;
    virtual void gotoBeginning() = 0;
    virtual void addCameraPreset() = 0;
    virtual ~ButtonCommands() = default;
  };

  Vey_designButtons(Vey_designView& view, Vey_appApi* app, Vey_show* show);
  Vey_designButtons(const Vey_designButtons&) = delete;
  Vey_designButtons& operator=(const Vey_designButtons&) = delete;

  // ---- The bars (vey_design_buttons.cpp) ------------------------------------
  // The control bar, and the two columns built from the show (the view's
  // construction does it).
  void build();
  // Every button let go (the view's destruction does it first).
  void release();
  // Lays out one bar for the canvas's pixel size; playing is not used.
  void layoutButtons(bool playing, ButtonBar& bar);
  // The cursor (points of the canvas) hits button index of the bar.
  bool buttonHit(const double* cursorPoints, const ButtonBar& bar, int32_t index);
  // The lock's icons from the show's positionsLockedInPlace.
  void updateLockIcon();
  // The three bars by kind, with their pressed and lit indices.
  enum BarKind { BarControl = 0, BarPresets = 1, BarGroups = 2 };
  ButtonBar& bar(int kind);
  int32_t& pressedIndex(int kind);
  int32_t& litIndex(int kind);
  ButtonBar& controlButtons() { return controlButtons_; }
  ButtonBar& presetButtons() { return presetButtons_; }
  ButtonBar& groupButtons() { return groupButtons_; }
  // The preset column built again from the show: Front, Top, Side, the
  // presets in list order, the add button; refreshPresetButtons only when
  // the camera table changed since or the column is empty.
  void rebuildPresetButtons();
  void refreshPresetButtons();
  // The group column: All positions, the show's groups, the add button;
  // refreshGroupButtons only when the positions changed or it is empty.
  void rebuildGroupButtons();
  void refreshGroupButtons();
  // selectedGroup_ from the positions' selection: -1 without positions, 0
  // with all selected, else the button of the group of exactly the
  // selected positions (-1 for none). Only when the selection changed.
  void syncSelectedGroup();

  // ---- The pointer over the bars (vey_design_buttons_input.cpp) ---------------
  // Button a of the bar shows down with that hovered and pressed index.
  bool buttonShownDown(const ButtonBar& buttons, int32_t a, int32_t hovered, int32_t pressed);
  // The pointer moved (points of the canvas): each bar's lit index, with
  // hoverOn or hoverOff, and the toggled state of its play and one-shot
  // buttons.
  void hoverButtons(const double* cursorPoints);
  void hoverBar(int kind, const double* cursorPoints);
  // The lit index of each bar without a pressed button, from the
  // selections alone; silent.
  void updateButtonHighlights();
  // The mouse went up: the pressed button's action when the cursor still
  // hits it; the pressed index cleared in any case.
  void releaseButtonBars(const double* cursorPoints);
  void releaseBar(int kind, const double* cursorPoints);
  // The per-show positionsLockedInPlace flipped (missing counts as true);
  // the menus rebuilt.
  void togglePositionsLock();
  void setButtonCommands(ButtonCommands* commands) { buttonCommands_ = commands; }

  // ---- The selections the bars stand for ----------------------------------------
  // The pointer tool (-1 none), the selected preset and group buttons.
  int32_t tool() const { return tool_; }
  void setTool(int32_t tool) { tool_ = tool; }
  int32_t selectedPreset() const { return selectedPreset_; }
  void setSelectedPreset(int32_t index) { selectedPreset_ = litPreset_ = index; }
  // The selected preset cleared (and its light) with a redraw.
  void clearSelectedPreset();
  int32_t selectedGroup() const { return selectedGroup_; }
  int32_t litControl() const { return litControl_; }
  int32_t litPreset() const { return litPreset_; }
  int32_t litGroup() const { return litGroup_; }
  int32_t pressedControl() const { return pressedControl_; }
  void setPressedControl(int32_t index) { pressedControl_ = index; }

  // ---- Position groups (vey_design_buttons_groups.cpp) ------------------------
  // Deletes the group of button a, else the selected group, else the last
  // one; the selection follows the buttons that moved. 1 when the show has
  // no group.
  int deleteGroup(int32_t a);
  // The group column's selection went from button a to b: All positions
  // selects every represented position, a group button the positions of
  // its group (added to the selection with Shift); the add button and -1
  // change nothing.
  void applyGroupChoice(int32_t a, int32_t b);
  void selectAllRepresentedPositions();
  // The add-group button: a group of the selected positions, with
  // pickupBright, or cancel when the show refuses (status 1).
  int addGroupOfSelectedPositions();

 private:
  // tool_, selectedPreset_ or selectedGroup_ by a button's action; -1 for
  // the others.
  int32_t selectionOfAction(int32_t action) const;

  Vey_designView& view_;
  Vey_appApi* app_;
  Vey_show* show_;
  ButtonBar controlButtons_, presetButtons_, groupButtons_;
  int32_t pressedControl_ = -1, pressedPreset_ = -1, pressedGroup_ = -1;
  int32_t litControl_ = -1, litPreset_ = 0, litGroup_ = -1;
  int32_t tool_ = -1;
  int32_t selectedPreset_ = 0;
  int32_t selectedGroup_ = -1;
  int32_t presetsChangeCount_ = 0;
  int32_t groupsChangeCount_ = 0;
  int32_t groupSelectionChangeCount_ = -1;
  ButtonCommands* buttonCommands_ = nullptr;
};

// The refresh steps of the session menus, one per menu: check marks and
// greyed items from the application's state, and the generated sub-menus
// (see vey_session_menus.h). A step whose menu or anchor item is missing
// answers 1 and leaves what it has not reached as it was.
#include <initializer_list>
#include <utility>

#include "app/menus/vey_menu_host_api.h"
#include "app/menus/vey_menu_symbols.h"
#include "app/menus/vey_session_menus.h"
#include "u/base/u_base.h"

namespace {

using Pair = std::pair<U_symbol*, bool>;

// The child list of a sub-menu item, or null.
U_array* childList(U_array* item) {
  // A sub-menu carries [children ...] in slot 4 where a plain item carries its command, so the
  // leading symbol tells them apart. A null item answers null, which lets callers pass a lookup
  // result unchecked.
  U_array* action = item && item->length() > 4 ? item->arrayAtIndexZ(4) : nullptr;
  return action && action->length() > 0 && action->symbolAtIndexZ(0) == MENU_SYM(children) ? action : nullptr;
}

// The index after the n-th separator (1 for the first) of a child list, or 0.
uint32_t indexAfterSeparator(U_array* children, int n) {
  // Starts at 1 because slot 0 holds the children symbol. In [children A [separator] B [separator]
  // C] the first separator gives 3 and the second 5. No real result is below 2, so 0 can mean not
  // found. If the separator comes last, the result equals the length and items are appended there.
  for (uint32_t i = 1; i < children->length(); ++i) {
    U_array* element = children->arrayAtIndexZ(i);
    if (element && element->length() == 1 && element->symbolAtIndexZ(0) == MENU_SYM(separator) && --n == 0)
      return i + 1;
  }
  return 0;
}

// The pairs are evaluated in the caller's braces, so every state has been read before the first
// mark is set.
void checkAll(U_array* menu, std::initializer_list<Pair> marks) {
  for (const Pair& mark : marks) Vey_sessionMenus::setChecked(menu, mark.first, mark.second);
}

bool truthy(const U_val& value) { return value.isTruthy(); }

}  // namespace

// Rebuilds the three print sub-menus, sets the marks of the per-user settings and refreshes the
// import sub-menu, in that order.
int Vey_sessionMenus::updateFileMenu(U_array* list) {
  U_array* menu = findMenuItemById(list, MENU_SYM(menuItemFileMenu));
  // Looked up before menu is tested, so findMenuItemInItem has to accept a null item. The other
  // steps lean on the same rule.
  U_array* print = findMenuItemInItem(menu, MENU_SYM(menuItemPrintSubmenu));
  // These anchors are tested before anything is changed. The labels and diagram sub-menus are
  // tested only inside the loop, so if one is missing, the print lists before it are already
  // rebuilt and the check marks are not yet touched.
  if (!menu || !findMenuItemInItem(menu, MENU_SYM(menuItemAdminSubmenu)) ||
      !findMenuItemInItem(menu, MENU_SYM(menuItemPerUserSettingsSubmenu)) || !print ||
      !findMenuItemInItem(print, MENU_SYM(menuItemPrintReportSubmenu)))
    return 1;
  // Indexed by kind - 2 and in the order of blueprintItems' kinds 2, 3 and 4; the subtype picks
  // the rows that go into each list.
  const std::pair<U_symbol*, U_symbol*> prints[] = {{MENU_SYM(menuItemPrintReportSubmenu), MENU_SYM(report)},
                                                    {MENU_SYM(menuItemPrintLabelsSubmenu), MENU_SYM(labels)},
                                                    {MENU_SYM(menuItemPrintDiagramSubmenu), MENU_SYM(diagram)}};
  for (int kind = 2; kind <= 4; ++kind) {
    U_array* item = findMenuItemInItem(print, prints[kind - 2].first);
    if (!item) return 1;
    U_val children = U_val::newArray();
    // The result can be ignored: the kind is in range and the array exists, which is all that
    // blueprintItems refuses.
    blueprintItems(kind, children.getArrayZ(), prints[kind - 2].second);
    attachChildList(item, children.getArrayZ());
  }
  // The two chain items state the opposite of their settings.
  checkAll(menu, {{MENU_SYM(menuItemInterpretChainPricesAsPerShell),
                   !app_->perUserSettingValue(MENU_SYM(interpretChainPricesAsPerShell))},
                  {MENU_SYM(menuItemInterpretChainQuantitiesAsPerShell),
                   !app_->perUserSettingValue(MENU_SYM(interpretChainQuantitiesAsPerShell))},
                  {MENU_SYM(menuItemUseMultipleMonitors),
                   app_->perUserSettingValue(MENU_SYM(useMultipleMonitorsForWindowLayout))},
                  {MENU_SYM(menuItemSwapMainAndSecondaryMonitors),
                   app_->perUserSettingValue(MENU_SYM(swapMainAndSecondaryMonitorsForWindowLayout))},
                  {MENU_SYM(menuItemSwapInsertAndPlayKeys), app_->perUserSettingValue(MENU_SYM(swapInsertAndPlayKeys))},
                  {MENU_SYM(menuItemUseImperialDistancesByDefault),
                   app_->perUserSettingValue(MENU_SYM(useImperialDistancesByDefault))}});
  // Optional, unlike the anchors above: a menu without this item still counts as refreshed.
  if (U_array* import = findMenuItemInItem(menu, MENU_SYM(menuItemImportPartsSubmenu))) {
    U_array* children = importEffectsFileItems();
    // With the symbol in front and the list in slot 4 the item has the form childList recognises.
    // The list arrives already retained, and the first argument of U_val, false, goes with that.
    children->pushFrontSymbol(MENU_SYM(children));
    import->setAtIndex(4, U_val(false, children));
  }
  return 0;
}

// Both marks come from session switches, so this step needs no active show.
int Vey_sessionMenus::updateCameraMenu(U_array* list) {
  U_array* menu = findMenuItemById(list, MENU_SYM(menuItemCameraMenu));
  if (!menu) return 1;
  checkAll(menu,
           {{MENU_SYM(menuItemTurnOnCameraTracking), app_->sessionSwitch(MENU_SYM(cameraTracking))},
            {MENU_SYM(menuItemSetCameraKeyFramesVisibleOn), app_->sessionSwitch(MENU_SYM(cameraKeyFramesVisible))}});
  return 0;
}

int Vey_sessionMenus::updateSceneMenu(U_array* list) {
  U_array* menu = findMenuItemById(list, MENU_SYM(menuItemSceneMenu));
  if (!menu) return 1;
  Vey_menuShowSettings settings;
  // The answer is not looked at: without a show the lock mark follows the default in settings.
  app_->activeShowSettings(&settings);
  U_symbol* main = app_->mainWindowType();
  // A window counts as open when its table fills the main window or has a window of its own.
  checkAll(menu,
           {{MENU_SYM(menuItemLockModels), settings.modelsLockedInPlace},
            {MENU_SYM(menuItemOpenModelsWindow), main == MENU_SYM(models) || app_->hasOwnWindow(MENU_SYM(models))}});
  return 0;
}

int Vey_sessionMenus::updateSongsMenu(U_array* list) {
  U_array* menu = findMenuItemById(list, MENU_SYM(menuItemSongsMenu));
  // The options sub-menu only has to exist; the marks are set through the whole menu, not through
  // it.
  if (!menu || !findMenuItemInItem(menu, MENU_SYM(menuItemSongsOptionsSubmenu))) return 1;
  Vey_menuShowSettings settings;
  app_->activeShowSettings(&settings);
  U_symbol* main = app_->mainWindowType();
  // The window mark follows the same main-or-own rule as in the scene menu; the other two come
  // from the show, or from the defaults without one.
  checkAll(menu, {{MENU_SYM(menuItemOpenAudioWindow), main == MENU_SYM(songs) || app_->hasOwnWindow(MENU_SYM(songs))},
                  {MENU_SYM(menuItemLockSongs), settings.songsLockedInPlace},
                  {MENU_SYM(menuItemSongsDragAlongEventsWhenMoved), settings.songsDragAlongEventsWhenMoved}});
  return 0;
}

// Sets marks in several sub-menus, each looked up from the top of the list by its own id. Script,
// options and time snap are required; the time and angle formats are refreshed only where they
// exist.
int Vey_sessionMenus::updateScriptMenu(U_array* list) {
  U_array* script = findMenuItemById(list, MENU_SYM(menuItemScriptMenu));
  U_array* options = findMenuItemById(list, MENU_SYM(menuItemScriptOptionsSubmenu));
  U_array* snap = findMenuItemById(list, MENU_SYM(menuItemTimelineSnapToSubmenu));
  if (!script || !options || !snap) return 1;
  Vey_menuShowSettings settings;
  app_->activeShowSettings(&settings);  // without a show: 1000, 5 and 3
  U_symbol* main = app_->mainWindowType();
  setChecked(script, MENU_SYM(menuItemOpenScriptWindow),
             main == MENU_SYM(script) || app_->hasOwnWindow(MENU_SYM(script)));
  // Compared exactly, so at most one mark is set and a rate outside the list sets none. The
  // setting has to hold 29.97 itself: 30000/1001 would leave every item unchecked. The default of
  // 1000 checks menuItemSnapToMillis.
  const double r = settings.timelineSnapToFps;
  checkAll(snap, {{MENU_SYM(menuItemSnapToMillis), r == 1000},
                  {MENU_SYM(menuItemSnapToHunds), r == 100},
                  {MENU_SYM(menuItemSnapTo10fps), r == 10},
                  {MENU_SYM(menuItemSnapTo30Fps), r == 30},
                  {MENU_SYM(menuItemSnapTo25Fps), r == 25},
                  {MENU_SYM(menuItemSnapTo24Fps), r == 24},
                  {MENU_SYM(menuItemSnapTo2997Fps), r == 29.97}});
  // Reads a per-show setting of whatever value type as a plain yes or no.
  auto setting = [this](U_symbol* name) { return truthy(app_->perShowSettingValue(name)); };
  // Marks in this list have four sources: the show's settings, per-show settings, session switches
  // and the sound state. Three items state the opposite of their setting: dash, cue snapping and
  // automatic position groups. A truthy disableSnapCuesAndEvents therefore clears the mark of
  // menuItemSnapCuesAndEvents. Keep the negation when adding an item of that kind.
  checkAll(
      options,
      {{MENU_SYM(menuItemHideTrajectoryDots), settings.hideTrajectoryDots},
       {MENU_SYM(menuItemHideClock), setting(MENU_SYM(hideClock))},
       {MENU_SYM(menuItemDisplayDash), !setting(MENU_SYM(displayFullAddressesWithoutDash))},
       {MENU_SYM(menuItemDrawEventsOnTimelineAsDots), setting(MENU_SYM(drawEventsOnTimelineAsDots))},
       {MENU_SYM(menuItemDrawChainsOnTimelineAsMultipleRows), setting(MENU_SYM(drawChainsOnTimelineAsMultipleRows))},
       {MENU_SYM(menuItemDrawLetterboxBars), setting(MENU_SYM(drawLetterbox))},
       {MENU_SYM(menuItemSnapCuesAndEvents), !setting(MENU_SYM(disableSnapCuesAndEvents))},
       {MENU_SYM(menuItemAutomaticallyCreatePositionGroups), !setting(MENU_SYM(createPositionGroupsManually))},
       {MENU_SYM(menuItemDisableSpeedOfSoundDelay), setting(MENU_SYM(disableSpeedOfSoundDelay))},
       {MENU_SYM(menuItemHideAllPositionRulers), setting(MENU_SYM(hideAllPositionRulers))},
       {MENU_SYM(menuItemDrawTrajectoriesInsteadOfEffects),
        app_->sessionSwitch(MENU_SYM(drawTrajectoriesInsteadOfEffects))},
       {MENU_SYM(menuItemLoop), app_->sessionSwitch(MENU_SYM(loopWhenPlayReachesEnd))},
       {MENU_SYM(menuItemDisablePriceIndicatorInDesignView),
        app_->sessionSwitch(MENU_SYM(disablePriceIndicatorInDesignView))},
       {MENU_SYM(menuItemDisableUISounds), app_->uiSoundsOff()}});
  if (U_array* times = findMenuItemById(list, MENU_SYM(menuItemTimeFormatSubmenu))) {
    // The stored code is matched item by item: 13 checks menuItemTimeFormat2997FpsSmpteDf, the
    // default 5 checks seconds, and a code without an item clears all five marks.
    const int32_t t = settings.timeFormat;
    checkAll(times, {{MENU_SYM(menuItemTimeFormatSeconds), t == 5},
                     {MENU_SYM(menuItemTimeFormat30Fps), t == 12},
                     {MENU_SYM(menuItemTimeFormat2997FpsSmpteDf), t == 13},
                     {MENU_SYM(menuItemTimeFormat25Fps), t == 14},
                     {MENU_SYM(menuItemTimeFormat24Fps), t == 15}});
  }
  if (U_array* angles = findMenuItemById(list, MENU_SYM(menuItemAngleFormatSubmenu))) {
    // The codes do not follow the order of the items, so take them from this table and not from
    // the position in the menu; the default 3 belongs to the first item.
    const int32_t a = settings.angleFormat;
    checkAll(angles, {{MENU_SYM(menuItemAngleFormatLeftMinus90Up0Right90), a == 3},
                      {MENU_SYM(menuItemAngleFormatLeft90Up0RightMinus90), a == 2},
                      {MENU_SYM(menuItemAngleFormatLeft0Up90Right180), a == 4},
                      {MENU_SYM(menuItemAngleFormatLeftMinus0Up90Right0), a == 1}});
  }
  return 0;
}

// Treats the resolutions as one choice: at most one of the eleven items gets the mark.
int Vey_sessionMenus::updateShowMenu(U_array* list) {
  U_array* menu = findMenuItemById(list, MENU_SYM(menuItemShowMenu));
  U_array* snap = findMenuItemInItem(menu, MENU_SYM(menuItemPositionSnapToSubmenu));
  if (!menu || !snap) return 1;
  U_val value = app_->perShowSettingValue(MENU_SYM(positionSnapToResolution));
  // An unset value, or one that is no symbol, counts as none, so menuItemPositionSnapToNone is
  // checked. A symbol outside the list below leaves all items unchecked.
  U_symbol* setting = value.isSymbol() ? value.getSymbolZ() : MENU_SYM(none);
  checkAll(snap, {{MENU_SYM(menuItemPositionSnapToRulerDistanceUnit), setting == MENU_SYM(rulerDistanceUnit)},
                  {MENU_SYM(menuItemPositionSnapToMeters), setting == MENU_SYM(meters)},
                  {MENU_SYM(menuItemPositionSnapToFiveMeters), setting == MENU_SYM(fiveMeters)},
                  {MENU_SYM(menuItemPositionSnapToTenMeters), setting == MENU_SYM(tenMeters)},
                  {MENU_SYM(menuItemPositionSnapToFeet), setting == MENU_SYM(feet)},
                  {MENU_SYM(menuItemPositionSnapToFiveFeet), setting == MENU_SYM(fiveFeet)},
                  {MENU_SYM(menuItemPositionSnapToTenFeet), setting == MENU_SYM(tenFeet)},
                  {MENU_SYM(menuItemPositionSnapToYards), setting == MENU_SYM(yards)},
                  {MENU_SYM(menuItemPositionSnapToFiveYards), setting == MENU_SYM(fiveYards)},
                  {MENU_SYM(menuItemPositionSnapToTenYards), setting == MENU_SYM(tenYards)},
                  {MENU_SYM(menuItemPositionSnapToNone), setting == MENU_SYM(none)}});
  return 0;
}

// Sets the marks, then refreshes three lists from one fetch of the group names: the groups to
// select, and the sub-menus for deleting and updating them.
int Vey_sessionMenus::updatePositionsMenu(U_array* list) {
  U_array* menu = findMenuItemById(list, MENU_SYM(menuItemPositionsMenu));
  U_array* groups = findMenuItemInItem(menu, MENU_SYM(menuItemPositionGroupSubmenu));
  U_array* deleteItem = findMenuItemInItem(menu, MENU_SYM(menuItemDeletePositionGroupSubmenu));
  U_array* updateItem = findMenuItemInItem(menu, MENU_SYM(menuItemUpdatePositionGroupSubmenu));
  // All anchors are tested first, so a missing one leaves the whole menu as it was.
  if (!menu || !findMenuItemInItem(menu, MENU_SYM(menuItemPositionsOptionsSubmenu)) || !groups || !deleteItem ||
      !updateItem)
    return 1;
  Vey_menuShowSettings settings;
  // Kept, unlike in the other steps, because without a show none of the three movement items may
  // be checked, not even the one for moving on the ground.
  const bool show = app_->activeShowSettings(&settings);
  const bool vertical = show && settings.positionsMoveVertically;
  const bool onModels = show && settings.positionsMoveOnModels;
  U_symbol* main = app_->mainWindowType();
  // The three movement items exclude one another and vertical wins: with both flags set only the
  // vertical item is checked, and with neither set it is the ground item, provided a show is open.
  checkAll(menu, {{MENU_SYM(menuItemSetPositionsMoveVertically), vertical},
                  {MENU_SYM(menuItemSetPositionsMoveOnGroundOrModels), !vertical && onModels},
                  {MENU_SYM(menuItemSetPositionsMoveOnGround), show && !vertical && !onModels},
                  {MENU_SYM(menuItemShowAllPositionToolTips), app_->sessionSwitch(MENU_SYM(showAllPositionTooltips))},
                  {MENU_SYM(menuItemLockPositions), show && settings.positionsLockedInPlace},
                  {MENU_SYM(menuItemOpenPositionsWindow),
                   main == MENU_SYM(positions) || app_->hasOwnWindow(MENU_SYM(positions))}});
  U_array* children = childList(groups);
  const uint32_t first = children ? indexAfterSeparator(children, 1) : 0;
  // By now the check marks are already set; without a separator only the three group lists stay as
  // they were.
  if (first == 0) return 1;
  // Filled by positionGroupNames with the selected group. If it stays undefined no item is
  // checked.
  U_val current;
  const std::vector<U_val> names = app_->positionGroupNames(&current);
  // The pointer is used through the whole loop, which makes no further call to localize; copy the
  // text first if one is added.
  const char16_t* select = app_->localize(u"||Select");
  for (uint32_t j = 0; j < names.size(); ++j) {
    // The group's name is data: it goes into the label by concatenation and
    // into the command as a quoted value.
    const char16_t* name = names[j].getWcsPermissive();
    // A group called Front reads Select 'Front' in English; a name without readable text leaves
    // the quotes empty.
    std::u16string label = std::u16string(select) + u" '" + (name ? name : u"") + u"'";
    // Compares by value, so two separate texts with the same characters count as the same group.
    const bool checked = current.isDefined() && U_val::compare(current, names[j]) == 0;
    U_val command =
        U_val::newArray({U_val(MENU_SYM(appCommand)), U_val(MENU_SYM(thisChoreographySession)),
                         MENU_KEYWORD(selectPositionGroup), U_val::newArray({U_val(MENU_SYM(quote)), names[j]})});
    const uint32_t index = first + j;
    U_array* existing = index < children->length() ? children->arrayAtIndexZ(index) : nullptr;
    // A usable item is updated in place and keeps its id, which depends on the position only. The
    // command is replaced as well, because it holds the name and another group may have moved to
    // this position.
    if (existing && existing->length() >= 5) {
      existing->setAtIndex(0, U_val::newText(label.c_str()));
      existing->setAtIndex(2, U_val(checked));
      existing->setAtIndex(4, command);
    } else {
      // Reached when the list is too short or the slot holds something shorter than an item; the
      // id then comes from the cache for this position.
      children->setAtIndex(
          index, U_val::newArray({U_val::newText(label.c_str()), U_val(false), U_val(checked),
                                  U_val(cachedId(&positionGroupItemIds_, u"menuItemSelectPositionGroup", j)), command,
                                  U_val()}));
    }
  }
  // Cuts items of groups that are gone: with first at 3 and two names the length becomes 5.
  // Anything fixed placed after the separator would be overwritten or cut, so fixed items belong
  // before it.
  children->setLength(first + static_cast<uint32_t>(names.size()));
  for (int kind = 1; kind <= 2; ++kind) {
    U_val items = U_val::newArray();
    positionGroupItems(kind, items.getArrayZ(), names);
    // Without a show positionGroupItems adds nothing, and the empty list then takes the place of
    // the old one.
    attachChildList(kind == 1 ? deleteItem : updateItem, items.getArrayZ());
  }
  return 0;
}

// Sets three families of marks, for the table in the main window, the window arrangement and the
// detached windows, and then refreshes the list of open shows behind the second separator.
int Vey_sessionMenus::updateWindowMenu(U_array* list) {
  U_array* menu = findMenuItemById(list, MENU_SYM(menuItemWindow));
  if (!menu) return 1;
  U_symbol* main = app_->mainWindowType();
  auto own = [this](U_symbol* table) { return app_->hasOwnWindow(table); };
  // True when the table fills the main window and has no window of its own besides.
  auto mainIs = [main, &own](U_symbol* table) { return main == table && !own(table); };
  checkAll(menu, {{MENU_SYM(menuItemDesign), mainIs(MENU_SYM(design))},
                  {MENU_SYM(menuItemScript), mainIs(MENU_SYM(script))},
                  {MENU_SYM(menuItemLayout), mainIs(MENU_SYM(layout))},
                  {MENU_SYM(menuItemPositions), mainIs(MENU_SYM(positions))},
                  {MENU_SYM(menuItemModels), mainIs(MENU_SYM(models))},
                  {MENU_SYM(menuItemSongs), mainIs(MENU_SYM(songs))},
                  {MENU_SYM(menuItemBlueprints), mainIs(MENU_SYM(blueprints))},
                  {MENU_SYM(menuItemPerShowSettings), mainIs(MENU_SYM(perShowSettings))},
                  {MENU_SYM(menuItemCamera), mainIs(MENU_SYM(camera))},
                  {MENU_SYM(menuItemParts), mainIs(MENU_SYM(parts))}});
  const bool d = mainIs(MENU_SYM(design));
  // True when none of the five tables that take part in no arrangement has a window of its own;
  // one such window clears every arrangement mark.
  const bool x = !own(MENU_SYM(models)) && !own(MENU_SYM(songs)) && !own(MENU_SYM(blueprints)) &&
                 !own(MENU_SYM(perShowSettings)) && !own(MENU_SYM(camera));
  const bool s = own(MENU_SYM(script)), p = own(MENU_SYM(parts)), l = own(MENU_SYM(layout)),
             q = own(MENU_SYM(positions)), ownDesign = own(MENU_SYM(design));
  // Says nothing about an own layout window, so the rows that use it also ask for !l.
  const bool mainLayout = main == MENU_SYM(layout);
  // An arrangement is checked only if the open windows match it exactly, so at most one is. With
  // design in the main window and only script and parts in their own,
  // menuItemArrangeDesignScriptParts is checked; opening positions too clears it. The design rows
  // need no test of ownDesign because mainIs already includes it.
  checkAll(menu,
           {{MENU_SYM(menuItemArrangeDesign), d && !s && !p && !l && !q && x},
            {MENU_SYM(menuItemArrangeDesignScriptParts), d && s && p && !q && !l && x},
            {MENU_SYM(menuItemArrangeLayoutScriptParts), mainLayout && !l && s && p && !q && !ownDesign && x},
            {MENU_SYM(menuItemArrangeDesignScript), d && s && !p && !q && !l && x},
            {MENU_SYM(menuItemArrangeDesignPositions), d && !s && !p && q && !l && x},
            {MENU_SYM(menuItemArrangeScript), main == MENU_SYM(script) && !s && !l && !p && !q && !ownDesign && x},
            {MENU_SYM(menuItemArrangeParts), main == MENU_SYM(parts) && !p && !l && !s && !q && !ownDesign && x},
            {MENU_SYM(menuItemArrangeLayout), mainLayout && !l && !p && !s && !q && !ownDesign && x}});
  // Looser than mainIs: the table in the main window counts even if it has its own window too,
  // while a table elsewhere counts only if its window is not minimised.
  auto detached = [this, main](U_symbol* table) {
    return main == table || (app_->hasOwnWindow(table) && !app_->ownWindowMinimised(table));
  };
  checkAll(menu, {{MENU_SYM(menuItemDetachDesign), detached(MENU_SYM(design))},
                  {MENU_SYM(menuItemDetachScript), detached(MENU_SYM(script))},
                  {MENU_SYM(menuItemDetachLayout), detached(MENU_SYM(layout))},
                  {MENU_SYM(menuItemDetachPositions), detached(MENU_SYM(positions))},
                  {MENU_SYM(menuItemDetachModels), detached(MENU_SYM(models))},
                  {MENU_SYM(menuItemDetachSongs), detached(MENU_SYM(songs))},
                  {MENU_SYM(menuItemDetachBlueprints), detached(MENU_SYM(blueprints))},
                  {MENU_SYM(menuItemDetachPerShowSettings), detached(MENU_SYM(perShowSettings))},
                  {MENU_SYM(menuItemDetachCamera), detached(MENU_SYM(camera))},
                  {MENU_SYM(menuItemDetachParts), detached(MENU_SYM(parts))}});
  U_array* children = childList(menu);
  const uint32_t first = children ? indexAfterSeparator(children, 2) : 0;
  // The marks above have been set by this point; only the list of shows is skipped.
  if (first == 0) return 1;
  const std::vector<std::u16string> titles = app_->openShowTitles();
  const int32_t active = app_->activeShowIndex();
  for (uint32_t j = 0; j < titles.size(); ++j) {
    // Compared as signed numbers, so a negative active index matches no show and leaves all
    // unchecked.
    const bool checked = static_cast<int32_t>(j) == active;
    const uint32_t index = first + j;
    U_array* existing = index < children->length() ? children->arrayAtIndexZ(index) : nullptr;
    if (existing && existing->length() >= 5) {
      // Only title and mark change. The command holds nothing but the index, which is the same for
      // every show that comes to this slot, so it can stay, unlike the command of a position
      // group.
      existing->setAtIndex(0, U_val::newText(titles[j].c_str()));
      existing->setAtIndex(2, U_val(checked));
    } else {
      U_val command = U_val::newArray(
          {U_val(MENU_SYM(activateShowAtIndex)), U_val(MENU_SYM(thisChoreographySession)), U_val(static_cast<int>(j))});
      children->setAtIndex(
          index, U_val::newArray({U_val::newText(titles[j].c_str()), U_val(false), U_val(checked),
                                  U_val(cachedId(&showItemIds_, u"menuItemSelectShow", j)), command, U_val()}));
    }
  }
  // Removes the items of closed shows: with first at 5 and three shows the length becomes 8. The
  // shows have to be the last items of the menu.
  children->setLength(first + static_cast<uint32_t>(titles.size()));
  return 0;
}

// Fills two sub-menus from the same blueprints: one opens a blueprint for editing, the other
// addresses the show with it.
int Vey_sessionMenus::updateAddressingMenu(U_array* list) {
  U_array* menu = findMenuItemById(list, MENU_SYM(menuItemAddressingMenu));
  U_array* edit = findMenuItemInItem(menu, MENU_SYM(menuItemEditAddressingBlueprintSubmenu));
  U_array* single = findMenuItemInItem(menu, MENU_SYM(menuItemAddressUsingSingleBlueprintSubmenu));
  if (!menu || !edit || !single) return 1;
  // Kinds 1 and 5 of blueprintItems are the addressing ones. Both pick the rows whose whole type
  // is addressing, since that type has no window part to split off.
  for (int kind : {1, 5}) {
    U_val items = U_val::newArray();
    blueprintItems(kind, items.getArrayZ(), MENU_SYM(addressing));
    attachChildList(kind == 1 ? edit : single, items.getArrayZ());
  }
  return 0;
}

// Refreshes the collections behind the second separator, then the import and location sub-menus
// where they exist. Only a missing menu or separator answers 1.
int Vey_sessionMenus::updatePartsMenu(U_array* list) {
  U_array* menu = findMenuItemById(list, MENU_SYM(menuItemPartsMenu));
  U_array* children = childList(menu);
  const uint32_t start = children ? indexAfterSeparator(children, 2) : 0;
  if (start == 0) return 1;
  // Plain form, so a command reads [selectParts thisChoreographySession id] and the active
  // collection gets the mark. The list is cut after the last collection. The extras flag adds
  // nothing here, as extras are made for the context form only.
  updatePartsCollectionItems(children, start, false, true, MENU_SYM(selectParts), true,
                             app_->activePartsCollectionId());
  if (U_array* import = findMenuItemInItem(menu, MENU_SYM(menuItemImportEffectsListSubmenu))) {
    U_array* items = importEffectsFileItems();
    items->pushFrontSymbol(MENU_SYM(children));
    import->setAtIndex(4, U_val(false, items));
  }
  U_array* inventory = findMenuItemInItem(menu, MENU_SYM(menuItemEffectsCorvelInventorySubmenu));
  // The inventory item may be null; the lookup then has to answer null and the locations are
  // skipped.
  if (U_array* locations = findMenuItemInItem(inventory, MENU_SYM(menuItemSelectedLocationsSubmenu))) {
    U_array* items = locationItems();
    // locationItems answers bare items, so the symbol goes in front before the list can serve as a
    // sub-menu.
    items->pushFrontSymbol(MENU_SYM(children));
    locations->setAtIndex(4, U_val(false, items));
  }
  return 0;
}

// Sets slot 1, the greyed flag, and does not clear it anywhere. Items that a menu lacks are
// skipped and the answer is 0 either way.
int Vey_sessionMenus::greyUndefinedCommandItems(U_array* list) {
  // Their commands name functions that nothing defines, so choosing one
  // could only end in an evaluation error.
  for (U_symbol* id :
       {MENU_SYM(menuItemAddEventsForSelectedPartsByQuota), MENU_SYM(menuItemReplacePartNumbersWithSelectedParts),
        MENU_SYM(menuItemReplacePartNumbersWithSelectedPartsByQuota)})
    if (U_array* item = findMenuItemById(list, id)) item->setAtIndex(1, U_val(true));
  return 0;
}

// Outside admin mode it takes items out of the lists for good: nothing here puts them back, so
// switching admin mode on later needs a list that still has them. In admin mode it changes
// nothing.
int Vey_sessionMenus::updateAdminMenu(U_array* list) {
  const bool admin = U::isAdminMode();
  if (!admin) {
    // The deliberate crash belongs to admin mode only.
    U_array* children = childList(findMenuItemById(list, MENU_SYM(menuItemAdminSubmenu)));
    // Runs backwards so that a removal shifts only items already looked at. The test comes before
    // the decrement: a length of 4 visits 3, 2 and 1, and slot 0 with the children symbol is left
    // alone. Without a list it starts at 0 and ends at once.
    for (uint32_t i = children ? children->length() : 0; i-- > 1;) {
      U_array* item = children->arrayAtIndexZ(i);
      if (item && item->length() > 3 && item->symbolAtIndexZ(3) == MENU_SYM(menuItemCrashOnPurpose))
        children->removeAtIndex(i);
    }
  }
  // Looked up after the loop, so the crash item is removed even from a list that has no admin
  // menu, where the answer is 1.
  U_array* menu = findMenuItemById(list, MENU_SYM(menuItemAdminMenu));
  if (!menu) return 1;
  // A length of 1 keeps just the children symbol, so the item stays a valid sub-menu with nothing
  // in it.
  if (!admin)
    if (U_array* children = childList(menu)) children->setLength(1);
  return 0;
}

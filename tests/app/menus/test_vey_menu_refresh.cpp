// The refresh steps on a recording application: one table of cases, each
// setting the application's state, refreshing, and reading check marks,
// greyed items and generated items back by id; then the repaired items.
#include <catch.hpp>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "menus_test_support.h"

using namespace menusTest;

namespace {

using Ids = std::vector<std::string>;

// Reads the items' labels in menu order, so a test can compare a whole sub-menu with one list. An
// empty vector gives an empty list. The items are used unchecked and must not be null.
std::vector<std::string> labels(const std::vector<U_array*>& items) {
  std::vector<std::string> out;
  for (U_array* item : items) out.push_back(label(item));
  return out;
}

// The same walk for the ids. The cases read ids where the number in them matters, because two
// items can share a label but lead to different commands.
std::vector<std::string> ids(const std::vector<U_array*>& items) {
  std::vector<std::string> out;
  for (U_array* item : items) out.push_back(idOf(item));
  return out;
}

// The show items of the Window menu: those after its second separator.
std::vector<U_array*> showItems(Menus& m) {
  // Slot 4 of an item holds its action. For a sub-menu that is a list whose slot 0 is a head and
  // whose items start at slot 1, which is why the loop below starts at 1.
  U_array* list = m.item(u"menuItemWindow")->arrayAtIndexZ(4);
  std::vector<U_array*> out;
  int separators = 0;
  for (uint32_t i = 1; i < list->length(); ++i) {
    U_array* element = list->arrayAtIndexZ(i);
    // A separator is an entry with a single element. Items count only while exactly two separators
    // have been passed, so a third one would end the show items instead of letting later items in.
    if (element->length() == 1) ++separators;
    else if (separators == 2) out.push_back(element);
  }
  return out;
}

// Slot 2 of an item is its check mark. Going through showItems keeps check marks elsewhere in the
// Window menu out of the result.
std::vector<std::string> checkedShows(Menus& m) {
  std::vector<std::string> out;
  for (U_array* item : showItems(m))
    if (item->valAtIndex(2).isTruthy()) out.push_back(idOf(item));
  return out;
}

// One row of the table. setUp writes to the host before the refresh and check reads the menus
// after it, so a row must put everything it depends on into setUp. The name is there only to
// identify the row when a check fails.
struct Case {
  const char* name;
  std::function<void(MenuHostDouble&)> setUp;
  std::function<void(Menus&)> check;
};

}  // namespace

// The rows share nothing, as the loop at the end builds new menus for each. A setting a row does
// not mention has the host double's starting value, and several rows rely on that to test the
// defaults.
TEST_CASE("Vey_sessionMenus refresh steps") {
  const std::vector<Case> cases = {
      {"report and addressing blueprints",
       [](MenuHostDouble& h) {
         h.hasShow = true;
         // The order given here is deliberately not the order of the numbers in the ids. b comes
         // first and is expected as number 1, while a comes second and is expected as number 0.
         // The number is not counted within a sub-menu either, since b is the only report and
         // still gets 1.
         h.blueprints = {blueprint(u"b", u"script_report"), blueprint(u"a", u"addressing")};
       },
       [](Menus& m) {
         std::vector<U_array*> reports = m.children(u"menuItemPrintReportSubmenu");
         CHECK(labels(reports) == Ids{"b"});
         CHECK(ids(reports) == Ids{"menuItemPrintReport1"});
         // The blueprint's name goes into the command under quote, so evaluating the command hands
         // over the name itself and does not look it up as a variable.
         CHECK(printed(U_val(reports[0]->arrayAtIndexZ(4))) ==
               "[safePrintReport thisChoreographySession [quote script] [quote b]]");
         CHECK(m.children(u"menuItemPrintLabelsSubmenu").empty());
         // There is no blueprint of type script_labels here, so the labels sub-menu is both empty
         // and greyed, while the report sub-menu next to it stays usable.
         CHECK(m.greyed(u"menuItemPrintLabelsSubmenu"));
         CHECK_FALSE(m.greyed(u"menuItemPrintReportSubmenu"));
         CHECK(labels(m.children(u"menuItemEditAddressingBlueprintSubmenu")) == Ids{"a"});
         CHECK(ids(m.children(u"menuItemEditAddressingBlueprintSubmenu")) == Ids{"menuItemAddressingBlueprint0"});
         // The one addressing blueprint fills two sub-menus. Both use number 0, but with a
         // different id prefix and a different command, so an id is still found only once.
         CHECK(ids(m.children(u"menuItemAddressUsingSingleBlueprintSubmenu")) == Ids{"menuItemAddressingUsingSingle0"});
         CHECK(printed(U_val(m.children(u"menuItemAddressUsingSingleBlueprintSubmenu")[0]->arrayAtIndexZ(4))) ==
               "[safeReaddress thisChoreographySession :show [quote a]]");
         CHECK_FALSE(m.greyed(u"menuItemEditAddressingBlueprintSubmenu"));
       }},
      {"print items read as the page titles of the program's own blueprints",
       [](MenuHostDouble& h) {
         h.hasShow = true;
         auto titled = [](const char16_t* name, const char16_t* type, const char16_t* title) {
           U_val row = blueprint(name, type);
           // The title is added to the map the row already holds, so the returned value carries it
           // along with the name and type.
           row.getMapZ()->setAtKey(sym(u"pageTitle"), U_val::newText(title));
           return row;
         };
         U_val mine = titled(u"", u"script_report", u"Cues");
         // The name is replaced with a text here. The label expected below is that text, Cue
         // sheet, and not the page title Cues, so for this row the name wins over the title.
         mine.getMapZ()->setAtKey(sym(u"blueprint"), U_val::newText(u"Cue sheet"));
         h.blueprints = {titled(u"cue_list", u"script_report", u"||Cue List"), mine,
                         blueprint(u"setup_by_module", u"script_report"),
                         titled(u"avery_a4_l7158_27mm_x_64mm", u"script_labels", u"||Avery L7158 A4 26.7mm x 64mm"),
                         titled(u"a", u"addressing", u"||Not shown")};
       },
       [](Menus& m) {
         // The designer's own template keeps its name; one without a title
         // keeps its identifier.
         Ids reports = labels(m.children(u"menuItemPrintReportSubmenu"));
         // Sorting makes the comparison independent of the menu's own order. The sort goes by
         // character code: capital C comes before small s, and the bar comes after both, which
         // gives the order in the expected list.
         std::sort(reports.begin(), reports.end());
         const Ids expected{"Cue sheet", "setup_by_module", "||Cue List"};
         CHECK(reports == expected);
         CHECK(labels(m.children(u"menuItemPrintLabelsSubmenu")) == Ids{"||Avery L7158 A4 26.7mm x 64mm"});
         // The addressing row has a page title too, but its label stays the identifier a. Titles
         // replace names only in the two print sub-menus.
         CHECK(labels(m.children(u"menuItemEditAddressingBlueprintSubmenu")) == Ids{"a"});
       }},
      {"no addressing blueprint",
       [](MenuHostDouble& h) {
         h.hasShow = true;
         h.blueprints = {blueprint(u"b", u"script_report")};
       },
       [](Menus& m) {
         // A report alone must not fill either of the two lists made from addressing blueprints.
         // Both are expected to be empty and greyed together.
         for (const char16_t* id :
              {u"menuItemEditAddressingBlueprintSubmenu", u"menuItemAddressUsingSingleBlueprintSubmenu"}) {
           CHECK(m.children(id).empty());
           CHECK(m.greyed(id));
         }
       }},
      {"snap rate 29.97",
       [](MenuHostDouble& h) {
         h.hasShow = true;
         // The rate is a fraction, while the id it has to lead to is written without the point, as
         // 2997.
         h.settings.timelineSnapToFps = 29.97;
       },
       [](Menus& m) { CHECK(m.checkedChildren(u"menuItemTimelineSnapToSubmenu") == Ids{"menuItemSnapTo2997Fps"}); }},
      {"snap rate 50",
       [](MenuHostDouble& h) {
         h.hasShow = true;
         // No item of the sub-menu stands for 50. The expected result is no check mark at all, not
         // a fall back to the milliseconds item that is checked when there is no show.
         h.settings.timelineSnapToFps = 50;
       },
       [](Menus& m) { CHECK(m.checkedChildren(u"menuItemTimelineSnapToSubmenu").empty()); }},
      {"time and angle formats of a show",
       [](MenuHostDouble& h) {
         h.hasShow = true;
         // Both formats are plain numbers in the settings, and the refresh has to find the
         // matching item. 13 leads to the 2997FpsSmpteDf item and 1 to LeftMinus0Up90Right0, both
         // different from the items checked without a show.
         h.settings.timeFormat = 13;
         h.settings.angleFormat = 1;
       },
       [](Menus& m) {
         CHECK(m.checkedChildren(u"menuItemTimeFormatSubmenu") == Ids{"menuItemTimeFormat2997FpsSmpteDf"});
         CHECK(m.checkedChildren(u"menuItemAngleFormatSubmenu") == Ids{"menuItemAngleFormatLeftMinus0Up90Right0"});
       }},
      {"without a show",
       [](MenuHostDouble& h) {
         h.settings.timelineSnapToFps = 24;  // a record without a show counts for nothing
       },
       [](Menus& m) {
         CHECK(m.checkedChildren(u"menuItemTimelineSnapToSubmenu") == Ids{"menuItemSnapToMillis"});
         CHECK(m.checkedChildren(u"menuItemTimeFormatSubmenu") == Ids{"menuItemTimeFormatSeconds"});
         CHECK(m.checkedChildren(u"menuItemAngleFormatSubmenu") == Ids{"menuItemAngleFormatLeftMinus90Up0Right90"});
         // These three options are on when nothing has been set. The extra parentheses keep the
         // commas inside the braces from splitting the macro's argument. Catch then sees a single
         // bool, so a failure does not print the two lists.
         CHECK((m.checkedChildren(u"menuItemScriptOptionsSubmenu") ==
                Ids{"menuItemSnapCuesAndEvents", "menuItemDisplayDash", "menuItemAutomaticallyCreatePositionGroups"}));
         CHECK(m.checkedChildren(u"menuItemPositionSnapToSubmenu") == Ids{"menuItemPositionSnapToNone"});
         CHECK(m.children(u"menuItemPrintReportSubmenu").empty());
         CHECK(m.greyed(u"menuItemPrintReportSubmenu"));
         CHECK(m.greyed(u"menuItemDeletePositionGroupSubmenu"));
         CHECK_FALSE(m.checked(u"menuItemSetPositionsMoveOnGround"));
       }},
      {"show settings and switches",
       [](MenuHostDouble& h) {
         h.hasShow = true;
         h.perShow.setAtKey(U_val(sym(u"hideClock")), U_val(true));
         // This setting is stored the other way round from its menu item. Turning it on removes
         // the check mark from menuItemDisplayDash, which is checked by default and is therefore
         // absent from the list below.
         h.perShow.setAtKey(U_val(sym(u"displayFullAddressesWithoutDash")), U_val(true));
         h.switches = {sym(u"loopWhenPlayReachesEnd")};
         h.soundsOff = true;
       },
       [](Menus& m) {
         // The list draws on three sources: the per-show map gives the clock and the dash, the
         // switches give the loop, and soundsOff gives the sounds item. Snapping and automatic
         // position groups are not set here and keep their default check marks.
         CHECK((m.checkedChildren(u"menuItemScriptOptionsSubmenu") ==
                Ids{"menuItemHideClock", "menuItemSnapCuesAndEvents", "menuItemDisableUISounds", "menuItemLoop",
                    "menuItemAutomaticallyCreatePositionGroups"}));
       }},
      {"position snap missing", [](MenuHostDouble& h) { h.hasShow = true; },
       [](Menus& m) {
         CHECK(m.checkedChildren(u"menuItemPositionSnapToSubmenu") == Ids{"menuItemPositionSnapToNone"});
       }},
      {"position snap none or not a symbol",
       [](MenuHostDouble& h) {
         h.hasShow = true;
         // The value is a text where a symbol is expected. It must count as no snapping even
         // though its letters spell a resolution, whereas the next case gives a symbol and gets
         // its own item.
         h.perShow.setAtKey(U_val(sym(u"positionSnapToResolution")), U_val::newText(u"meters"));
       },
       [](Menus& m) {
         CHECK(m.checkedChildren(u"menuItemPositionSnapToSubmenu") == Ids{"menuItemPositionSnapToNone"});
       }},
      {"position snap feet",
       [](MenuHostDouble& h) {
         h.hasShow = true;
         h.perShow.setAtKey(U_val(sym(u"positionSnapToResolution")), U_val(sym(u"feet")));
       },
       [](Menus& m) {
         CHECK(m.checkedChildren(u"menuItemPositionSnapToSubmenu") == Ids{"menuItemPositionSnapToFeet"});
       }},
      {"my effects with unsaved changes",
       [](MenuHostDouble& h) {
         h.myUnsaved = true;
         // Collections are known by number, and 3 is the user's own effects, as the check marks
         // below show. The star in the label comes from myUnsaved and not from being the active
         // collection.
         h.activeCollection = 3;
       },
       [](Menus& m) {
         CHECK(label(m.item(u"menuItemSelectMyParts")) == "[My effects] *");
         CHECK(m.checked(u"menuItemSelectMyParts"));
         CHECK_FALSE(m.checked(u"menuItemSelectBasicParts"));
       }},
      {"the effects collections replace the two placeholders",
       [](MenuHostDouble& h) {
         // A file is given as its collection number, its name and whether it has unsaved changes.
         // The true here is what puts the star after Cakes.fdb below.
         h.files = {{4, u"Cakes.fdb", true}};
         h.inventories = {{1000004, u"Warehouse", false}};
       },
       [](Menus& m) {
         // The data's placeholder items must be gone altogether, not greyed or hidden, so looking
         // them up by id gives null.
         CHECK(m.item(u"menuItemBasicParts") == nullptr);
         CHECK(m.item(u"menuItemPerShowParts2") == nullptr);
         std::vector<U_array*> items = m.children(u"menuItemPartsMenu");
         std::vector<std::string> last = ids(items);
         // Keeps only the last five ids, since the collections stand at the end of this menu. The
         // menu must have at least five items for the subtraction to be valid.
         last.erase(last.begin(), last.end() - 5);
         CHECK((last == Ids{"menuItemSelectBasicParts", "menuItemSelectPerShowParts", "menuItemSelectMyParts",
                            "menuItemSelectPartsFileAtIndex0", "menuItemSelectPartsNetworkInventoryAtIndex0"}));
         // The ids of files and inventories count from 0 within their group, but the commands
         // carry the collection number. The inventory at index 0 is therefore selected with
         // 1000004, and the per-show effects with 2.
         CHECK(printed(U_val(m.item(u"menuItemSelectPerShowParts")->arrayAtIndexZ(4))) ==
               "[selectParts thisChoreographySession 2]");
         CHECK(label(m.item(u"menuItemSelectPartsFileAtIndex0")) == "Cakes.fdb *");
         CHECK(printed(U_val(m.item(u"menuItemSelectPartsNetworkInventoryAtIndex0")->arrayAtIndexZ(4))) ==
               "[selectParts thisChoreographySession 1000004]");
         // Here the file's id is built from its collection number, 4, and not from its index 0 as
         // in the parts menu. The network inventory is not offered as a place to import into.
         CHECK((ids(m.children(u"menuItemImportEffectsListSubmenu")) ==
                Ids{"menuItemAddingToMyParts", "menuItemAddingToPerShowParts", "menuItemAddingToPartsFile4",
                    "menuItemAddingToNewPartsFile"}));
         // The star for unsaved changes belongs to the selection items only. The import label for
         // the same file leaves it out.
         CHECK(label(m.item(u"menuItemAddingToPartsFile4")) == "[Import into] Cakes.fdb...");
       }},
      {"every location selected",
       [](MenuHostDouble& h) {
         h.hasLocations = true;
         h.locations = {{sym(u"north"), true}, {sym(u"south"), true}};
       },
       [](Menus& m) {
         // With every location selected only the All item is checked. The single locations are
         // listed but carry no check mark, although each is selected.
         CHECK(m.checkedChildren(u"menuItemSelectedLocationsSubmenu") == Ids{"menuItemSelectLocationAll"});
         CHECK((labels(m.children(u"menuItemSelectedLocationsSubmenu")) ==
                Ids{"||All (shift = multi-select)", "north", "south"}));
       }},
      {"one location not selected",
       [](MenuHostDouble& h) {
         h.hasLocations = true;
         h.locations = {{sym(u"north"), true}, {sym(u"south"), false}, {sym(u"east"), true}};
       },
       [](Menus& m) {
         // Once one location is not selected, the check marks move from All to the locations that
         // are. North and east are at 0 and 2, so south at 1 stays unchecked but keeps its number
         // and its command.
         CHECK((m.checkedChildren(u"menuItemSelectedLocationsSubmenu") ==
                Ids{"menuItemSelectLocation0", "menuItemSelectLocation2"}));
         CHECK(printed(U_val(m.item(u"menuItemSelectLocation1")->arrayAtIndexZ(4))) ==
               "[safeSelectLocation thisChoreographySession [quote south]]");
       }},
      {"no inventory with locations", [](MenuHostDouble&) {},
       [](Menus& m) {
         CHECK(m.checkedChildren(u"menuItemSelectedLocationsSubmenu") == Ids{"menuItemSelectLocationAll"});
       }},
      {"position groups",
       [](MenuHostDouble& h) {
         h.hasShow = true;
         h.groups = {U_val::newText(u"North"), U_val::newText(u"South")};
         h.currentGroup = U_val::newText(u"South");
       },
       [](Menus& m) {
         std::vector<U_array*> items = m.children(u"menuItemPositionGroupSubmenu");
         // Stops here if the count is wrong, since items 3 and 4 are read by index below. Three
         // other items come first, then the two groups.
         REQUIRE(items.size() == 5);
         CHECK(labels(items)[3] == "[Select] 'North'");
         CHECK(m.checkedChildren(u"menuItemPositionGroupSubmenu") == Ids{"menuItemSelectPositionGroup1"});
         CHECK(printed(U_val(items[4]->arrayAtIndexZ(4))) ==
               "[appCommand thisChoreographySession :selectPositionGroup [quote #[\"South\"]]]");
         // The delete and update sub-menus hold the groups alone, without the three leading items,
         // so South is at index 1 there and at index 4 in the select sub-menu.
         CHECK((ids(m.children(u"menuItemDeletePositionGroupSubmenu")) ==
                Ids{"menuItemDeletePositionGroup0", "menuItemDeletePositionGroup1"}));
         CHECK(printed(U_val(m.children(u"menuItemUpdatePositionGroupSubmenu")[1]->arrayAtIndexZ(4))) ==
               "[safeUpdatePositionGroup thisChoreographySession [quote #[\"South\"]]]");
         CHECK_FALSE(m.greyed(u"menuItemUpdatePositionGroupSubmenu"));
       }},
      {"position drag and locks",
       [](MenuHostDouble& h) {
         h.hasShow = true;
         h.settings.positionsMoveOnModels = true;
         h.settings.positionsLockedInPlace = true;
         h.settings.modelsLockedInPlace = true;
         h.settings.songsDragAlongEventsWhenMoved = true;
       },
       [](Menus& m) {
         // Moving on models checks the combined ground-or-models item, and the ground-only item is
         // not in the list. The locks for positions, models and songs are separate settings, so
         // the song lock stays off while the other two are on.
         CHECK((m.checkedChildren(u"menuItemPositionsOptionsSubmenu") ==
                Ids{"menuItemLockPositions", "menuItemSetPositionsMoveOnGroundOrModels"}));
         CHECK(m.checked(u"menuItemLockModels"));
         CHECK(m.checked(u"menuItemSongsDragAlongEventsWhenMoved"));
         CHECK_FALSE(m.checked(u"menuItemLockSongs"));
       }},
      {"the main window and its arrangement",
       [](MenuHostDouble& h) {
         h.main = sym(u"script");
         h.ownWindows = {sym(u"parts"), sym(u"songs")};
         h.minimised = {sym(u"songs")};
       },
       [](Menus& m) {
         CHECK(m.checkedChildren(u"menuItemSetMainWindowType") == Ids{"menuItemScript"});
         // The script is the main window and is not among the own windows, yet its detach item is
         // checked. Songs is among them but minimised, and that takes its check mark away.
         CHECK(m.checked(u"menuItemDetachScript"));
         CHECK(m.checked(u"menuItemDetachParts"));
         CHECK_FALSE(m.checked(u"menuItemDetachSongs"));
         CHECK_FALSE(m.checked(u"menuItemArrangeScript"));  // the parts window is open
         CHECK(m.checked(u"menuItemOpenAudioWindow"));
       }},
      {"the design arrangement",
       [](MenuHostDouble& h) {
         h.ownWindows = {sym(u"script"), sym(u"parts")};
       },
       [](Menus& m) {
         CHECK(m.checked(u"menuItemArrangeDesignScriptParts"));
         // An arrangement is checked only if the open windows fit it as a whole. With the script
         // and parts windows open the plain design arrangement no longer applies, although it
         // shares the design window.
         CHECK_FALSE(m.checked(u"menuItemArrangeDesign"));
         CHECK(m.checked(u"menuItemOpenScriptWindow"));
       }},
      {"per-user settings",
       [](MenuHostDouble& h) {
         // The setting's key speaks of prices and the item's id of quantities. They belong
         // together, so searching for one of the names will not find the other.
         h.perUser.setAtKey(U_val(sym(u"interpretChainPricesAsPerShell")), U_val(true));
         h.perUser.setAtKey(U_val(sym(u"swapInsertAndPlayKeys")), U_val(true));
       },
       [](Menus& m) {
         CHECK((m.checkedChildren(u"menuItemPerUserSettingsSubmenu") ==
                Ids{"menuItemInterpretChainQuantitiesAsPerShell", "menuItemSwapInsertAndPlayKeys"}));
       }},
      {"camera switches", [](MenuHostDouble& h) { h.switches = {sym(u"cameraTracking")}; },
       [](Menus& m) {
         CHECK(m.checked(u"menuItemTurnOnCameraTracking"));
         CHECK_FALSE(m.checked(u"menuItemSetCameraKeyFramesVisibleOn"));
       }},
  };
  for (const Case& c : cases) {
    INFO(c.name);
    Menus m;
    // The order matters: refresh reads the host's state, so the set-up has to be complete before
    // it. A failed REQUIRE in one row ends the test case, and the rows after it do not run.
    c.setUp(m.host);
    m.menus.refresh();
    c.check(m);
  }
}

TEST_CASE("Vey_sessionMenus refresh follows the open shows") {
  Menus m;
  m.host.shows = {u"One.vey", u"Two.vey", u"Three.vey"};
  // The index counts from 0, so this is Three.vey. The same number appears in the item's id and in
  // the command that activates the show.
  m.host.activeShow = 2;
  m.menus.refresh();
  std::vector<U_array*> shows = showItems(m);
  CHECK((labels(shows) == Ids{"One.vey", "Two.vey", "Three.vey"}));
  CHECK((ids(shows) == Ids{"menuItemSelectShow0", "menuItemSelectShow1", "menuItemSelectShow2"}));
  CHECK(checkedShows(m) == Ids{"menuItemSelectShow2"});
  CHECK(printed(U_val(shows[1]->arrayAtIndexZ(4))) == "[activateShowAtIndex thisChoreographySession 1]");
  m.host.shows = {u"One.vey", u"Three.vey"};
  m.host.activeShow = 0;
  // The second update goes through the stale mark instead of a direct refresh. It has to drop the
  // third item and move Three.vey from number 2 to number 1.
  m.menus.markStale();
  m.menus.refreshIfStale();
  shows = showItems(m);
  CHECK((labels(shows) == Ids{"One.vey", "Three.vey"}));
  CHECK(checkedShows(m) == Ids{"menuItemSelectShow0"});
  // The items stay the ones made before, updated in place.
  U_array* first = shows[0];
  m.menus.refresh();
  // This compares addresses, not contents. A refresh that built an equal but new item would fail
  // here.
  CHECK(showItems(m)[0] == first);
}

TEST_CASE("Vey_sessionMenus refresh keeps outside names as data") {
  Menus m;
  m.host.hasShow = true;
  // If this name were pasted into a command's text and read back, it would end the string and the
  // list and open a second form. It is put in as blueprint, group, file and location, so each way
  // of building an item meets it.
  const char16_t* hostile = u"a\"] [crash";
  m.host.blueprints = {blueprint(hostile, u"script_report"), blueprint(hostile, u"addressing")};
  m.host.groups = {U_val::newText(hostile)};
  m.host.files = {{4, hostile, false}};
  m.host.hasLocations = true;
  m.host.locations = {{sym(hostile), false}};
  m.menus.refresh();
  std::vector<U_array*> reports = m.children(u"menuItemPrintReportSubmenu");
  REQUIRE(reports.size() == 1);
  CHECK(label(reports[0]) == narrow(hostile));
  U_array* command = reports[0]->arrayAtIndexZ(4);
  // The command must still have four parts: the head, the session, the quoted script and the
  // quoted name. A name that broke out of its place would change the count.
  REQUIRE(command->length() == 4);
  U_array* quotedName = command->arrayAtIndexZ(3);
  REQUIRE(quotedName);
  // The whole name, brackets and quotation mark included, must be the one symbol under quote.
  CHECK(quotedName->valAtIndex(1).getSymbolZ() == sym(hostile));
  REQUIRE(m.children(u"menuItemEditAddressingBlueprintSubmenu").size() == 1);
  std::vector<U_array*> deletes = m.children(u"menuItemDeletePositionGroupSubmenu");
  REQUIRE(deletes.size() == 1);
  CHECK(label(deletes[0]) == narrow(hostile));
  // Follows the item to its command in slot 4, the quoted group in slot 2 of that, and the name in
  // slot 1 of the quote. A group's name is read as text here, where a blueprint's is a symbol.
  CHECK(narrow(deletes[0]->arrayAtIndexZ(4)->arrayAtIndexZ(2)->valAtIndex(1).getWcsPermissive()) == narrow(hostile));
  CHECK(label(m.item(u"menuItemAddingToPartsFile4")) == "[Import into] " + narrow(hostile) + "...");
  std::vector<U_array*> locations = m.children(u"menuItemSelectedLocationsSubmenu");
  REQUIRE(locations.size() == 2);
  CHECK(label(locations[1]) == narrow(hostile));
}

TEST_CASE("Vey_sessionMenus refresh greys the items nothing can run") {
  Menus m;
  m.menus.refresh();
  for (const char16_t* id :
       {u"menuItemAddEventsForSelectedPartsByQuota", u"menuItemReplacePartNumbersWithSelectedParts",
        u"menuItemReplacePartNumbersWithSelectedPartsByQuota"})
    CHECK(m.greyed(id));
  // The neighbouring items stay usable in the very same state, so the three above are not greyed
  // merely because nothing has been set on the host.
  CHECK_FALSE(m.greyed(u"menuItemAddEventsForSelectedParts"));
  CHECK_FALSE(m.greyed(u"menuItemReplacePartNumber"));
}

TEST_CASE("Vey_sessionMenus keeps the deliberate crash for admin mode") {
  SECTION("without admin mode") {
    Menus m;
    m.menus.refresh();
    // Outside admin mode the item is taken out of the menus, not just greyed, so no id leads to
    // it.
    CHECK(m.item(u"menuItemCrashOnPurpose") == nullptr);
    CHECK((ids(m.children(u"menuItemAdminSubmenu")) ==
           Ids{"menuItemRegeneratePartIcons", "menuItemSaveAsShowTemplate", "menuItemSaveAsDefaultConfiguration",
               "menuItemInstallLanguageTranslationFile", "menuItemUpdateLanguageTranslationFile"}));
    CHECK(m.menus.updateAdminMenu(m.menus.menuItems()) == 1);
  }
  SECTION("in admin mode") {
    // The argument is what puts these menus in admin mode. The section above builds them without
    // it and gets the shorter menu.
    Menus m("1");
    m.menus.refresh();
    CHECK(m.item(u"menuItemCrashOnPurpose"));
    CHECK((ids(m.children(u"menuItemAdminMenu")) == Ids{"menuItemCrashOnMainThread", "menuItemCrashOnNewThread"}));
    CHECK(printed(U_val(m.item(u"menuItemHang_mainThread")->arrayAtIndexZ(4))) ==
          "[crash thisChoreographySession :hang]");
    CHECK(m.children(u"menuItemCrashOnNewThread").size() == 5);
  }
}

TEST_CASE("Vey_sessionMenus collection items in the context form") {
  Menus m;
  m.host.files = {{4, u"Cakes.fdb", false}, {5, u"Shells.fdb", false}};
  U_val list = U_val::newArray();
  // The symbol becomes the head of each item's command, in place of the menu bar's selectParts.
  // The last argument is the collection to check: 5 is Shells.fdb, the item at index 4.
  REQUIRE(m.menus.updatePartsCollectionItems(list.getArrayZ(), 0, true, true, sym(u"chooseCollection"), true, 5) == 0);
  std::vector<U_array*> items;
  for (uint32_t i = 0; i < list.getArrayZ()->length(); ++i) items.push_back(list.getArrayZ()->arrayAtIndexZ(i));
  CHECK((ids(items) == Ids{"menuItemSelectBasicParts", "menuItemSelectPerShowParts", "menuItemSelectMyParts",
                           "menuItemSelectPartsFileAtIndex0", "menuItemSelectPartsFileAtIndex1",
                           "contextMenuItemSyncWithNetwork", "partsFilesSubmenu"}));
  CHECK(items[4]->valAtIndex(2).isTruthy());
  CHECK_FALSE(items[3]->valAtIndex(2).isTruthy());
  // In the context form the selecting command is itself quoted data inside contextMenuItemAction,
  // which receives it together with the context. The 4 is the collection number of Cakes.fdb,
  // though its item has index 0 in its id.
  CHECK(printed(U_val(items[3]->arrayAtIndexZ(4))) ==
        "[contextMenuItemAction thisChoreographySession thisContext [quote [chooseCollection thisChoreographySession "
        "4]] [quote enter]]");
  U_array* files = items[6]->arrayAtIndexZ(4);
  REQUIRE(files);
  CHECK(files->length() == 3 + 6);  // children, :widthPoints 140, six items
  CHECK(files->intAtIndex(2) == 140);
  // A second pass over fewer files updates the items in place and cuts the
  // list after the collections (the extras follow again).
  m.host.files = {{5, u"Shells.fdb", false}};
  U_val again = U_val::newArray();
  // Takes over the three fixed collections and the item that stood for Cakes.fdb, leaving out the
  // second file and the extras. The entries are the same arrays as in the first list, which the
  // address check below depends on.
  for (uint32_t i = 0; i < 4; ++i) again.push(list.getArrayZ()->valAtIndex(i));
  // Until now this item was Cakes.fdb with number 4. The pass has to turn the same array into
  // Shells.fdb, with a new label, no check mark and a command that carries 5.
  U_array* kept = again.getArrayZ()->arrayAtIndexZ(3);
  REQUIRE(m.menus.updatePartsCollectionItems(again.getArrayZ(), 0, true, false, sym(u"chooseCollection"), false, 5) ==
          0);
  REQUIRE(again.getArrayZ()->length() == 4);
  CHECK(again.getArrayZ()->arrayAtIndexZ(3) == kept);
  CHECK(label(kept) == "Shells.fdb");
  CHECK_FALSE(kept->valAtIndex(2).isTruthy());  // check marks off
  CHECK(printed(U_val(kept->arrayAtIndexZ(4))) ==
        "[contextMenuItemAction thisChoreographySession thisContext [quote [chooseCollection thisChoreographySession "
        "5]] [quote enter]]");
  CHECK(narrow(m.menus.collectionTitle(4).getWcsPermissive()) == "Shells.fdb");
  CHECK(narrow(m.menus.collectionTitle(2).getWcsPermissive()) == "[Per-show effects]");
  // A number that belongs to no collection still gives a title that can be shown.
  CHECK(narrow(m.menus.collectionTitle(9).getWcsPermissive()) == "Unknown");
}

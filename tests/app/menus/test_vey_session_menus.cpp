// The session menus on a recording application: the templates' shape, the
// search by id, when the menu bar is rebuilt, the shortcut fallbacks, the
// refresh steps' check marks and generated items, and the blueprint types.
#include <catch.hpp>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/menus/vey_session_menus.h"
#include "k/dom/k_null_window.h"
#include "k/platform/k_null_platform.h"
#include "k/window/k_window_api.h"
#include "menus_test_support.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"

using namespace menusTest;

namespace {

// Walks every item of a list depth-first.
void walk(U_array* list, uint32_t from, const std::function<void(U_array*)>& visit) {
  for (uint32_t i = from; i < list->length(); ++i) {
    U_array* element = list->arrayAtIndexZ(i);
    REQUIRE(element);
    visit(element);
    U_array* action = element->length() > 4 ? element->arrayAtIndexZ(4) : nullptr;
    if (action && action->symbolAtIndexZ(0) == sym(u"children")) walk(action, 1, visit);
  }
}

}  // namespace

TEST_CASE("Vey_sessionMenus templates give every item its shape") {
  Menus m;
  U_array* list = m.menus.menuItems();
  REQUIRE(list);
  int items = 0;
  walk(list, 0, [&](U_array* element) {
    if (element->length() == 1) {
      CHECK(element->symbolAtIndexZ(0) == sym(u"separator"));
      return;
    }
    ++items;
    INFO(printed(U_val(element)));
    REQUIRE((element->length() == 5 || element->length() == 6));
    CHECK((element->valAtIndex(0).isWcs() || element->valAtIndex(0).isArray()));
    CHECK(element->valAtIndex(0).getWcsPermissive());
    CHECK(element->valAtIndex(1).isBool());
    CHECK_FALSE(element->valAtIndex(1).isTruthy());
    CHECK(element->valAtIndex(2).isBool());
    CHECK_FALSE(element->valAtIndex(2).isTruthy());
    CHECK(element->symbolAtIndexZ(3));
    U_array* action = element->arrayAtIndexZ(4);
    REQUIRE(action);
    REQUIRE(action->length() > 0);
    CHECK(action->symbolAtIndexZ(0));
    if (element->length() == 6) {
      // A bare symbol, undefined, or a quoted symbol that plays nothing.
      U_val sound = element->valAtIndex(5);
      U_array* quoted = sound.isArray() ? sound.getArrayZ() : nullptr;
      CHECK((sound.isSymbol() || sound.isUndefined() ||
             (quoted && quoted->length() == 2 && quoted->symbolAtIndexZ(0) && quoted->symbolAtIndexZ(1))));
    }
  });
  CHECK(items > 400);
}

TEST_CASE("Vey_sessionMenus has the Admin menu only when admin mode is exactly 1") {
  const std::vector<std::string> bar = {
      "menuItemFileMenu",      "menuItemEdit",           "menuItemShowMenu",  "menuItemScriptMenu", "menuItemPartsMenu",
      "menuItemPositionsMenu", "menuItemAddressingMenu", "menuItemRacksMenu", "menuItemSceneMenu",  "menuItemSongsMenu",
      "menuItemCameraMenu",    "menuItemWindow",         "menuItemHelp"};
  struct Case {
    const char* value;
    bool admin;
  };
  for (const Case& c : std::vector<Case>{{nullptr, false}, {"0", false}, {"true", false}, {"11", false}, {"1", true}}) {
    INFO((c.value ? c.value : "unset"));
    Menus m(c.value);
    std::vector<std::string> ids;
    for (uint32_t i = 0; i < m.menus.menuItems()->length(); ++i)
      ids.push_back(idOf(m.menus.menuItems()->arrayAtIndexZ(i)));
    std::vector<std::string> expected = bar;
    if (c.admin) expected.push_back("menuItemAdminMenu");
    CHECK(ids == expected);
  }
}

TEST_CASE("Vey_sessionMenus finds items depth-first") {
  Menus m;
  // menuItemDuplicate is in Edit and in Script: Edit's names the active window.
  U_array* duplicate = m.item(u"menuItemDuplicate");
  REQUIRE(duplicate);
  CHECK(printed(duplicate->valAtIndex(4)) == "[duplicate thisChoreographySession thisActiveWindow]");
  CHECK(m.item(u"menuItemNoSuchItem") == nullptr);
  U_array* edit = m.item(u"menuItemEdit");
  CHECK(Vey_sessionMenus::findMenuItemInItem(edit, sym(u"menuItemCopy")) == m.item(u"menuItemCopy"));
  CHECK(Vey_sessionMenus::findMenuItemInItem(edit, sym(u"menuItemSave")) == nullptr);
}

TEST_CASE("Vey_sessionMenus puts the host's items in before the items they name") {
  MenuHostDouble host;
  auto item = [](const char16_t* id) {
    return U::read((u"[\"||New\" false false " + std::u16string(id) +
                    u" [safeEditorCommand thisChoreographySession :x "
                    u"pleaseSelectEvents_] operation]")
                       .c_str());
  };
  // In a sub-menu, at the top of a menu's children, in the bar itself, and
  // one that names no item.
  host.inserted = {{sym(u"menuItemAlignAtLatest"), item(u"menuItemInsertedA")},
                   {sym(u"menuItemNew"), item(u"menuItemInsertedB")},
                   {sym(u"menuItemHelp"), item(u"menuItemInsertedC")},
                   {sym(u"menuItemNoSuchItem"), item(u"menuItemInsertedD")}};
  Vey_sessionMenus menus(&host);
  U_array* bar = menus.menuItems();
  // The list that holds an item and the item's index in it.
  std::function<bool(U_array*, uint32_t, const char16_t*, U_array**, uint32_t*)> where =
      [&](U_array* list, uint32_t from, const char16_t* id, U_array** outList, uint32_t* outIndex) {
        for (uint32_t i = from; i < list->length(); ++i) {
          U_array* element = list->arrayAtIndexZ(i);
          if (!element || element->length() < 4) continue;
          if (element->symbolAtIndexZ(3) == sym(id)) {
            *outList = list;
            *outIndex = i;
            return true;
          }
          U_array* action = element->length() > 4 ? element->arrayAtIndexZ(4) : nullptr;
          if (action && action->symbolAtIndexZ(0) == sym(u"children") && where(action, 1, id, outList, outIndex))
            return true;
        }
        return false;
      };
  struct Case {
    const char16_t* inserted;
    const char16_t* before;
  };
  for (const Case& c : {Case{u"menuItemInsertedA", u"menuItemAlignAtLatest"},
                        Case{u"menuItemInsertedB", u"menuItemNew"}, Case{u"menuItemInsertedC", u"menuItemHelp"}}) {
    INFO(narrow(c.inserted));
    U_array* list = nullptr;
    U_array* anchorList = nullptr;
    uint32_t index = 0, anchor = 0;
    REQUIRE(where(bar, 0, c.inserted, &list, &index));
    REQUIRE(where(bar, 0, c.before, &anchorList, &anchor));
    CHECK(list == anchorList);
    CHECK(index + 1 == anchor);
  }
  CHECK(Vey_sessionMenus::findMenuItemById(bar, sym(u"menuItemInsertedD")) == nullptr);
  // The bar gained one menu; the templates themselves stay as written.
  CHECK(bar->length() == 14);
  Menus plain;
  CHECK(plain.menus.menuItems()->length() == 13);
  CHECK(plain.item(u"menuItemInsertedA") == nullptr);
}

TEST_CASE("Vey_sessionMenus rebuilds the window's bar once per stale tick") {
  K_platformHolder<K_nullPlatform> platform(K_nullPlatform::create());
  SECTION("two invalidations before one tick give one rebuild") {
    Menus m;
    K_nullWindow window(platform.get(), false);
    m.host.shownWindow = &window;
    m.menus.refresh();
    CHECK(m.menus.menuBarBuilt());
    CHECK(window.renderOpCount(u"setRootMenu") == 1);
    m.menus.markStale();
    m.menus.markStale();
    m.menus.refreshIfStale();
    m.menus.refreshIfStale();
    CHECK(window.renderOpCount(u"setRootMenu") == 2);
    CHECK(m.host.languageCalls == 2);
  }
  SECTION("without a window the list is refreshed but no bar is built") {
    Menus m;
    m.menus.refresh();
    CHECK(m.menus.menusFresh());
    CHECK_FALSE(m.menus.menuBarBuilt());
    CHECK(m.item(u"menuItemSelectBasicParts"));
  }
}

TEST_CASE("Vey_sessionMenus shortcut fallbacks") {
  struct Case {
    const char16_t* id;
    int status;
    std::string command;
  };
  const std::vector<Case> cases = {
      {u"menuItemFillDownAddressesJustIncrementing", 0,
       "[safeReaddress thisChoreographySession :fillDownJustIncrementing]"},
      {u"menuItemReaddressShow", 0, "[safeReaddress thisChoreographySession :show]"},
      {u"menuItemSave", 1, "untouched"},
  };
  for (const Case& c : cases) {
    U_val out = U_val::newText(u"untouched");
    CHECK(Vey_sessionMenus::fallbackShortcutAction(&out, sym(c.id)) == c.status);
    if (c.status == 0) CHECK(printed(out) == c.command);
    else CHECK(narrow(out.getWcsPermissive()) == c.command);
  }
}

TEST_CASE("Vey_sessionMenus blueprint types") {
  Menus m;
  SECTION("the 28 types split and compose back") {
    std::vector<std::u16string> types = {u"script_layout", u"layout_diagram", u"script_report", u"script_labels"};
    for (const char16_t* window :
         {u"parts", u"positions", u"layout", u"models", u"songs", u"blueprints", u"perShowSettings", u"camera"})
      for (const char16_t* subtype : {u"layout", u"report", u"labels"})
        types.push_back(std::u16string(window) + u"_" + subtype);
    REQUIRE(types.size() == 28);
    for (const std::u16string& type : types) {
      INFO(narrow(type.c_str()));
      U_symbol* window = nullptr;
      U_symbol* subtype = nullptr;
      REQUIRE(Vey_sessionMenus::splitBlueprintType(&window, &subtype, sym(type.c_str())) == 0);
      U_symbol* composed = nullptr;
      REQUIRE(Vey_sessionMenus::composeBlueprintType(&composed, window, subtype) == 0);
      CHECK(composed == sym(type.c_str()));
    }
    U_symbol* window = sym(u"preset");
    U_symbol* subtype = nullptr;
    for (const char16_t* other : {u"addressing", u"book", u"script", u"script_diagram", u"parts_book"})
      CHECK(Vey_sessionMenus::splitBlueprintType(&window, &subtype, sym(other)) == 1);
    CHECK(window == sym(u"preset"));
    CHECK(subtype == nullptr);
  }
  SECTION("addressing and book compose to themselves; others fail") {
    U_symbol* out = nullptr;
    CHECK(Vey_sessionMenus::composeBlueprintType(&out, nullptr, sym(u"addressing")) == 0);
    CHECK(out == sym(u"addressing"));
    CHECK(Vey_sessionMenus::composeBlueprintType(&out, sym(u"script"), sym(u"book")) == 0);
    CHECK(out == sym(u"book"));
    out = nullptr;
    CHECK(Vey_sessionMenus::composeBlueprintType(&out, sym(u"script"), sym(u"poster")) == 1);
    CHECK(out == nullptr);
  }
  SECTION("subtype labels are translated symbols") {
    struct Case {
      const char16_t* subtype;
      int status;
      const char16_t* label;
    };
    for (const Case& c : std::vector<Case>{{u"layout", 0, u"[Layout]"},
                                           {u"report", 0, u"[Report]"},
                                           {u"labels", 0, u"[Labels]"},
                                           {u"diagram", 0, u"[Diagram]"},
                                           {u"addressing", 1, u"kept"}}) {
      U_symbol* out = sym(u"kept");
      CHECK(m.menus.blueprintTypeLabel(&out, sym(c.subtype)) == c.status);
      CHECK(out == sym(c.label));
    }
  }
  SECTION("a pair of symbols, a missing one undefined") {
    U_val out;
    CHECK(Vey_sessionMenus::newSymbolPairValue(&out, sym(u"successResult"), sym(u"ok")) == &out);
    CHECK(printed(out) == "[successResult ok]");
    Vey_sessionMenus::newSymbolPairValue(&out, sym(u"successResult"), nullptr);
    CHECK(printed(out) == "[successResult undefined]");
  }
}

TEST_CASE("Vey_sessionMenus context menus get hot keys on their top items only") {
  Menus m;
  m.host.shortcuts = U::read(u"{[menuItemCut [\"control\" \"x\"]] [menuItemCopy [\"control\" \"c\"]]}");
  const char16_t* kTemplate =
      u"[[\"||Cut\" false false menuItemCut [contextMenuItemAction thisChoreographySession thisContext"
      u" '[cut thisChoreographySession thisSid] 'operation]]"
      u" [\"||Paste\" false false menuItemPaste [contextMenuItemAction thisChoreographySession thisContext"
      u" '[paste thisChoreographySession] undefined]]"
      u" [\"||More\" false false more [children [\"||Copy\" false false menuItemCopy [copy] undefined]]]]";
  U_val context = U_val::newMap();
  U_array* menu = m.menus.newMenuFromTemplate(kTemplate, context.getMapZ());
  REQUIRE(menu);
  U_val held(false, menu);
  U_symbol* cutKey =
      K_windowApi::shortcutTextForMenu(m.host.shortcuts.getMapZ()->valAtKey(sym(u"menuItemCut")).getArrayZ(), nullptr);
  REQUIRE(cutKey);
  U_array* cut = menu->arrayAtIndexZ(0);
  REQUIRE(cut->length() == 6);
  CHECK(narrow(cut->valAtIndex(5).getWcsPermissive()) == narrow(cutKey->name_));
  CHECK(menu->arrayAtIndexZ(1)->length() == 5);  // no shortcut: nothing written
  U_array* copy = Vey_sessionMenus::findMenuItemById(menu, sym(u"menuItemCopy"));
  REQUIRE(copy);
  CHECK(copy->valAtIndex(5).isUndefined());
  CHECK(m.menus.newMenuFromTemplate(u"[\"not a list\"", context.getMapZ()) == nullptr);
}

// A context menu bound by the application: the session and the context at
// the top of each action are filled in when the menu is built, while the
// placeholders inside the quoted command wait until the item is chosen.
#include <catch.hpp>

#include "app/application/vey_app.h"
#include "app_windows_fixture.h"
#include "menus_test_support.h"
#include "u/value/u_map.h"

using namespace appWindowsTest;
using namespace menusTest;

namespace {

// The menus over the recording double, with the application's own binding.
class AppBindingHost : public MenuHostDouble {
 public:
  Vey_app* app = nullptr;
  int bindCommand(U_val* out, const U_val& prototype, U_map* context, U_symbol* stop) override {
    return app->enqueueCommandFromPrototype(out, prototype, context, stop);
  }
};

bool holds(const U_val& value, U_symbol* symbol) {
  if (value.isSymbol()) return value.getSymbolZ() == symbol;
  if (!value.isArray()) return false;
  for (uint32_t i = 0; i < value.getArrayZ()->length(); ++i)
    if (holds(value.getArrayZ()->valAtIndex(i), symbol)) return true;
  return false;
}

}  // namespace

TEST_CASE("A context menu's actions get the session and context when built, the rest when chosen") {
  AppFixture f(true);
  REQUIRE(f.app);
  AppBindingHost host;
  host.app = f.app;
  AdminMode admin(nullptr);
  Vey_sessionMenus menus(&host);
  U_val context = U::read(u"{[contextType position] [sid 42] [windowType design] [coordinates [1 2 3]]}");
  struct Case {
    const char16_t* type;
    const char16_t* id;
    const char16_t* waiting;  // a placeholder the quoted command keeps
  };
  const Case cases[] = {
      {u"position", u"menuItemCut", u"thisSid"},
      {u"terrain", u"contextMenuItemAddPositionsAtThisPoint", u"thisCoordinates"},
      {u"timeline", u"contextMenuItemTimelinePasteEvents", u"thisTimeMs"},
      {u"tableHeaderCellScript", u"contextMenuItemTableHeaderCellSortByThisColumn", u"thisCellCoordinates"},
      {u"tableDataCell", u"menuItemCut", u"thisWindowType"},
      {u"event", u"menuItemCut", u"thisActiveScript"}};
  for (const Case& c : cases) {
    INFO(narrow(c.type));
    context.getMapZ()->setAtKey(sym(u"contextType"), U_val(sym(c.type)));
    U_array* built = menus.newContextMenu(context.getMapZ(), nullptr);
    REQUIRE(built);
    U_val menu(false, built);
    U_array* item = Vey_sessionMenus::findMenuItemById(built, sym(c.id));
    REQUIRE(item);
    U_array* action = item->arrayAtIndexZ(4);
    REQUIRE(action);
    CHECK(action->symbolAtIndexZ(0) == sym(u"contextMenuItemAction"));
    INFO(printed(U_val(true, action)));
    REQUIRE(action->valAtIndex(1).isMap());
    CHECK(action->valAtIndex(1).getMapZ() == f.app->scriptObjectMap());
    REQUIRE(action->valAtIndex(2).isMap());
    CHECK(action->valAtIndex(2).getMapZ()->valAtKey(sym(u"sid")) == U_val(42));
    CHECK_FALSE(holds(action->valAtIndex(1), sym(u"thisChoreographySession")));
    // The quoted command is as the template wrote it.
    CHECK(holds(action->valAtIndex(3), sym(c.waiting)));
    CHECK(holds(action->valAtIndex(3), sym(u"thisChoreographySession")));
  }
}

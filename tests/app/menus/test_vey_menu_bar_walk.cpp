// Every item of the menu bar chosen once, on a new show with its nine launch
// positions and one event, with every dialog, question and file dialog
// answered Cancel: no command may call a function that nothing defines.
#include <catch.hpp>

#include <cctype>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "menus/scripted_app.h"
#include "u/text/u_reader.h"

using menuScripts::ScriptedApp;
using namespace editTest;
using Vey_tables::KindPositions;
using Vey_tables::KindScript;

namespace {

std::string treeFileText(const std::string& relative) {
  const std::string path = sourceTreeFile(relative);
  REQUIRE(!path.empty());
  return fileText(path);
}

struct Item {
  std::string label;
  U_val command;
};

// The items of a list that run a command, sub-menus walked into.
void collectItems(const U_array* items, uint32_t from, std::vector<Item>* out) {
  for (uint32_t i = from; items && i < items->length(); ++i) {
    const U_array* item = items->arrayAtIndexZ(i);
    if (!item || item->length() < 5) continue;
    const U_val action = item->valAtIndex(4);
    if (!action.isArray() || action.getArrayZ()->length() == 0) continue;
    if (action.getArrayZ()->symbolAtIndexZ(0) == S::children.get()) collectItems(action.getArrayZ(), 1, out);
    else out->push_back({stringified(item->valAtIndex(0)), action});
  }
}

// Whether the command's head (or a call inside it) is one of the names.
}  // namespace

TEST_CASE("Every item of the menu bar runs with its dialogs cancelled and calls only what is defined",
          "[app][menus][menuWalk]") {
  // A port on this machine that takes no connection, should a request go.
  setenv("CORVEL3D_API_BASE", "http://127.0.0.1:9", 1);
  const U_val bar = U::read(wide(treeFileText("src/app/menus/data/menu_bar_templates.txt")).c_str());
  REQUIRE(bar.isArray());
  std::vector<Item> items;
  for (uint32_t t = 0; t < bar.getArrayZ()->length(); ++t) collectItems(bar.getArrayZ()->arrayAtIndexZ(t), 0, &items);
  REQUIRE(items.size() > 100);

  for (const Item& item : items) {
    const std::string command = stringified(item.command);
    INFO(item.label << ": " << command);
    ScriptedApp s;
    REQUIRE(s.run(u"[newShow corvel_ :addInitialBlueprints :applyDefaultBlueprints :addInitialLaunchPosition]") !=
            "error");
    REQUIRE(s.rows(KindPositions)->length() == 9);
    addRows(s.f.app, KindScript, u"[{[actionTime 1000]}]", {});
    // The menus' name for the application's script object, let go before
    // the application is.
    s.run(u"[setq thisChoreographySession corvel_]");
    struct Unbind {
      U_evaluator& ev;
      ~Unbind() { ev.setVariable(S::thisChoreographySession.get(), U_val(), false); }
    } unbind{s.f.ev};
    U_val out;
    s.f.ev.evaluateText(&out, wide(command).c_str());
    const std::string error =
        s.f.ev.hasError() && s.f.ev.errorText() ? u8(s.f.ev.errorText()) : std::string(s.f.ev.hasError() ? "?" : "");
    INFO(error);
    CHECK(error.find("non-function") == std::string::npos);
  }
}

TEST_CASE("No item of the menu bar reads as a copy of another", "[app][menus][menuWalk]") {
  const U_val bar = U::read(wide(treeFileText("src/app/menus/data/menu_bar_templates.txt")).c_str());
  REQUIRE(bar.isArray());
  std::vector<Item> items;
  for (uint32_t t = 0; t < bar.getArrayZ()->length(); ++t) collectItems(bar.getArrayZ()->arrayAtIndexZ(t), 0, &items);
  REQUIRE(items.size() > 100);
  // A copy number after the words ("View help 2") tells a designer of a
  // second item like it, which no menu holds; numbers that are values
  // ("Right = 90", "throw 0") are none.
  for (const Item& item : items) {
    INFO(item.label);
    std::string label = item.label;
    // The label as printed: quoted, maybe in a text array's brackets.
    while (!label.empty() && (label.back() == '"' || label.back() == ']')) label.pop_back();
    const size_t n = label.size();
    const bool numbered = n > 3 && label[n - 1] >= '2' && label[n - 1] <= '9' && label[n - 2] == ' ' &&
                          std::isalpha(static_cast<unsigned char>(label[n - 3]));
    CHECK_FALSE(numbered);
  }
}

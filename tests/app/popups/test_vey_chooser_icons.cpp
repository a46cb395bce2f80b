// A newly rendered effect icon redraws the open effect chooser when one of
// its rows shows it, and nothing else.
#include <catch.hpp>

#include "k/dialog/k_dialog_options.h"
#include "k/dom/k_dom_api.h"
#include "k/window/k_window_api.h"
#include "popups_fixture.h"
#include "u/value/u_intern.h"

using namespace popupsTest;

namespace {

// The chooser window's document: a header row, then rows whose first cell
// holds the icon two spans deep, as the effect rows do; the second row
// shows another icon in its second cell.
void fillChooserDocument(const U_val& chooser) {
  K_windowApi* window = K_dialogOptions::windowOfValue(chooser);
  REQUIRE(window);
  K_domApi* dom = window->dom();
  REQUIRE(dom);
  U_map* table = dom->newElement(U::internSymbol(u"table"));
  U_map* tbody = dom->newElement(S::tbody.get());
  REQUIRE(table);
  REQUIRE(tbody);
  auto cellWithIcon = [dom](const char16_t* icon) {
    U_map* td = dom->newElement(S::td.get());
    U_map* outer = dom->newElement(S::span.get());
    U_map* inner = dom->newElement(S::span.get());
    if (icon)
      REQUIRE(dom->setStyleProperty(inner, S::backgroundImageData.get(), U_val(U::internSymbol(icon)), false) == Ok);
    dom->appendChild(outer, inner);
    dom->appendChild(td, outer);
    K_domApi::releaseNode(&inner);
    K_domApi::releaseNode(&outer);
    return td;
  };
  const char16_t* rows[][2] = {{nullptr, nullptr}, {u"peony_icon", u"later_icon"}, {u"willow_icon", nullptr}};
  for (const auto& row : rows) {
    U_map* tr = dom->newElement(S::tr.get());
    for (const char16_t* icon : row) {
      U_map* td = cellWithIcon(icon);
      dom->appendChild(tr, td);
      K_domApi::releaseNode(&td);
    }
    dom->appendChild(tbody, tr);
    K_domApi::releaseNode(&tr);
  }
  dom->appendChild(table, tbody);
  K_domApi::releaseNode(&tbody);
  dom->setDocument(table, false);
  K_domApi::releaseNode(&table);
}

}  // namespace

TEST_CASE("An icon arriving redraws the effect chooser row that shows it", "[app][icons][popups]") {
  PopupsFixture f;
  REQUIRE(f.app);
  Vey_transientWindows* t = f.transients();
  const U_val peony(U::internSymbol(u"peony_icon"));
  const U_val willow(U::internSymbol(u"willow_icon"));
  // No chooser open.
  CHECK(t->invalidateChooserRowWithIcon(peony) == 1);
  REQUIRE(f.newShow() != 0);
  SECTION("the effect chooser: the first cell of each row is looked at") {
    REQUIRE(t->openChooser(S::chooseEffectForEvent.get(), U_val::newText(u"")) == Ok);
    fillChooserDocument(t->chooser());
    CHECK(t->invalidateChooserRowWithIcon(peony) == Ok);
    CHECK(t->invalidateChooserRowWithIcon(willow) == Ok);
    // An icon in another cell, an icon no row shows, or no icon at all.
    CHECK(t->invalidateChooserRowWithIcon(U_val(U::internSymbol(u"later_icon"))) == 1);
    CHECK(t->invalidateChooserRowWithIcon(U_val(U::internSymbol(u"other_icon"))) == 1);
    CHECK(t->invalidateChooserRowWithIcon(U_val()) == 1);
  }
  SECTION("the order chooser shows no icons") {
    REQUIRE(t->openChooser(S::chooseOrderForQuotas.get(), U_val::newText(u"")) == Ok);
    fillChooserDocument(t->chooser());
    CHECK(t->invalidateChooserRowWithIcon(peony) == 1);
  }
}

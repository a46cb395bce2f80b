// The effect chooser's custom selectors: what the application answers the
// chooser's customSelectorInfo from the active show's parts facets, the
// selector whose menu is open, a value chosen in a selector's menu (through
// filterBarOperation, as the menu's items queue it), and a real chooser
// showing one selector per facet, whose press opens that facet's menu.
#include <catch.hpp>

#include <initializer_list>
#include <string>
#include <vector>

#include "app/collections/vey_collections_install.h"
#include "app/core/vey_app_factories.h"
#include "app/show/vey_parts_facet_filter.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "app/tableops/vey_table_operations.h"
#include "k/dialog/k_chooser.h"
#include "k/dialog/k_custom_selector_bar.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_null_window.h"
#include "k/table/k_filter.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "popups_fixture.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"

using namespace popupsTest;

namespace {

U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// The customSelectorInfo command of the collection id, with the context
// types (symbols named by the texts) when given; the answer, and the map as
// the application filled it.
struct Asked {
  U_val answer, data;
  U_map* map() const { return data.getMapZ(); }
};
Asked ask(PopupsFixture& f, int32_t collectionId, std::initializer_list<const char16_t*> types = {}) {
  Asked a;
  a.data = U::read(u"{[command customSelectorInfo]}");
  a.map()->setAtKey(S::customSelectorCollectionId.get(), U_val(collectionId));
  if (types.size() > 0) {
    U_val array = U_val::newArray();
    for (const char16_t* type : types) array.push(U_val(sym(type)));
    a.map()->setAtKey(S::contextMenuTypes.get(), array);
  }
  REQUIRE(f.app->handleCallback(&a.answer, 0, S::chooser.get(), a.data) == Ok);
  return a;
}

// The facet keys of the first clause of the row filter, in order (a term
// may name its column by its index among the keys).
std::vector<std::string> facetKeys(U_array* rowFilter, U_array* keys) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < K_filter::numFirstClauseTerms(rowFilter); ++i) {
    U_symbol* key = K_filter::columnSymbolOfFirstClauseTerm(i, rowFilter, keys);
    out.push_back(key ? U_val(key->name_).toStdString() : "-");
  }
  return out;
}

// The text answered for the key (parallel to the ordered keys), "<none>"
// when there is none.
std::string textOf(const Asked& a, const char16_t* key) {
  U_array* keys = a.map()->arrayAtKey(S::orderedReferenceablePropertyKeys.get());
  U_array* texts = a.map()->arrayAtKey(S::orderedReferenceablePropertyCustomSelectorTexts.get());
  REQUIRE(keys);
  REQUIRE(texts);
  REQUIRE(texts->length() == keys->length());
  for (uint32_t i = 0; i < keys->length(); ++i)
    if (keys->symbolAtIndexZ(i) == sym(key)) {
      const char16_t* t = texts->valAtIndex(i).getWcsPermissive();
      return t ? U_val(t).toStdString() : "<none>";
    }
  return "<no key>";
}

// The labels of the last menu's items, each followed by "*" when checked.
std::string lastMenuLabels(PopupsFixture& f) {
  REQUIRE_FALSE(f.opened.empty());
  const U_array* items = f.opened.back().options.getArrayZ()->valAtIndex(0).getArrayZ();
  std::string out;
  for (uint32_t i = 0; items && i < items->length(); ++i) {
    const U_array* item = items->valAtIndex(i).isArray() ? items->arrayAtIndexZ(i) : nullptr;
    const char16_t* label = item ? item->valAtIndex(0).getWcsPermissive() : nullptr;
    if (!label) continue;
    if (!out.empty()) out += " | ";
    out += U_val(label).toStdString();
    if (item->valAtIndex(2).isTruthy()) out += "*";
  }
  return out;
}

// filterBarOperation as a selector menu's item queues it, for the chooser.
U_val filterBar(PopupsFixture& f, const char16_t* rest) {
  U_val args = U::read(rest);
  REQUIRE(args.isArray());
  return f.app->tableOperations()->filterBarOperationForScript(args.getArrayZ());
}

}  // namespace

TEST_CASE("The effect chooser's custom selectors are the show's parts facets") {
  PopupsFixture f;
  REQUIRE(f.app);
  Vey_transientWindows* t = f.transients();
  // Without a show there is nothing to answer.
  CHECK(ask(f, 2000004).answer.isUndefined());
  REQUIRE(f.newShow() != 0);
  Vey_show* show = f.app->activeShow();
  Vey_editSessionApi* parts = show->tables().session(Vey_tables::KindParts);
  REQUIRE(parts);
  K_table* table = parts->table();
  U_val rows = U::read(
      u"[{[partNumber A] [description \"red peony\"] [color red]}"
      u" {[partNumber B] [description \"green peony\"] [color green]}"
      u" {[partNumber C] [description \"red willow\"] [color red]}]");
  REQUIRE(parts->insertRowMaps(rows.getArrayZ()) == Ok);
  const std::string sizeName = U_val(table->translatedColumnName(S::size.get())).toStdString();
  const std::string colorName = U_val(table->translatedColumnName(S::color.get())).toStdString();
  uint32_t colorColumn = 0, descriptionColumn = 0;
  REQUIRE(table->columnIndexOfKey(S::color.get(), &colorColumn) == Ok);
  REQUIRE(table->columnIndexOfKey(S::description.get(), &descriptionColumn) == Ok);

  SECTION("the facets' value lists, the parts table's keys and each facet's text") {
    const Asked a = ask(f, 2000004);
    CHECK(a.answer == U_val(S::ok.get()));
    U_array* filter = a.map()->arrayAtKey(S::extractablesRowFilter.get());
    U_array* keys = a.map()->arrayAtKey(S::orderedReferenceablePropertyKeys.get());
    REQUIRE(filter);
    REQUIRE(keys);
    CHECK(facetKeys(filter, keys) ==
          (std::vector<std::string>{"size", "color", "subtype", "manufacturer", "category"}));
    REQUIRE(keys->length() == table->numColumns());
    for (uint32_t i = 0; i < keys->length(); ++i) {
      U_symbol* key = nullptr;
      REQUIRE(table->columnKeyAt(i, &key) == Ok);
      CHECK(keys->symbolAtIndexZ(i) == key);
    }
    // A facet taking every value shows its column's name; a column that is
    // no facet has no text.
    CHECK(textOf(a, u"size") == sizeName);
    CHECK(textOf(a, u"color") == colorName);
    CHECK(textOf(a, u"description") == "<none>");
    CHECK(a.map()->valAtKey(S::beingChangedContextMenuType.get()).isUndefined());
  }
  SECTION("another collection id is refused and answered nothing") {
    const Asked a = ask(f, 2000005);
    CHECK(a.answer.isUndefined());
    CHECK_FALSE(a.map()->containsKey(S::extractablesRowFilter.get()));
    CHECK_FALSE(a.map()->containsKey(S::orderedReferenceablePropertyKeys.get()));
  }
  SECTION("the selector whose menu is open is the one being changed, until asked again with it closed") {
    REQUIRE(t->openChooser(S::chooseEffectForEvent.get(), U_val::newText(u"")) == Ok);
    REQUIRE(f.openTyped(u"color##2000004", S::chooser.get()) == Ok);
    CHECK(
        ask(f, 2000004, {u"size##2000004", u"color##2000004"}).map()->valAtKey(S::beingChangedContextMenuType.get()) ==
        U_val(sym(u"color##2000004")));
    // Asked without the types, the last answer stands.
    CHECK(ask(f, 2000004).map()->valAtKey(S::beingChangedContextMenuType.get()) == U_val(sym(u"color##2000004")));
    // A type the bar does not show is not being changed.
    CHECK(ask(f, 2000004, {u"size##2000004"}).map()->valAtKey(S::beingChangedContextMenuType.get()).isUndefined());
    REQUIRE(t->closePopupSilently() == Ok);
    CHECK(ask(f, 2000004, {u"size##2000004", u"color##2000004"})
              .map()
              ->valAtKey(S::beingChangedContextMenuType.get())
              .isUndefined());
  }
  SECTION("a value chosen in a selector's menu narrows the facet; all of them widen it again") {
    const char16_t* red = u"[chooser :addOrRemoveCustomSelectorValue color \"red\" true]";
    // Without an open effect chooser no selector takes it.
    CHECK(filterBar(f, red) == U_val(S::error.get()));
    REQUIRE(t->openChooser(S::chooseEffectForEvent.get(), U_val::newText(u"")) == Ok);
    const int generation = show->partsFacetFilter().generation;
    CHECK(filterBar(f, red) == U_val(S::ok.get()));
    CHECK(show->partsFacetFilter().generation != generation);
    CHECK(textOf(ask(f, 2000004), u"color") == "red");
    // The selector's menu marks it, and lists each colour with its count.
    REQUIRE(f.openTyped(u"color##2000004", S::chooser.get()) == Ok);
    CHECK(lastMenuLabels(f) == "||All (shift = multi-select) | green (1) | red (2)*");
    REQUIRE(t->closePopupSilently() == Ok);
    // Taken out again, the facet has no value left: every one.
    CHECK(filterBar(f, u"[chooser :addOrRemoveCustomSelectorValue color \"red\" false]") == U_val(S::ok.get()));
    CHECK(textOf(ask(f, 2000004), u"color") == colorName);
    CHECK(filterBar(f, red) == U_val(S::ok.get()));
    CHECK(filterBar(f, u"[chooser :setCustomSelectorValuesToAll color]") == U_val(S::ok.get()));
    CHECK(textOf(ask(f, 2000004), u"color") == colorName);
    REQUIRE(f.openTyped(u"color##2000004", S::chooser.get()) == Ok);
    CHECK(lastMenuLabels(f) == "||All (shift = multi-select)* | green (1) | red (2)");
    REQUIRE(t->closePopupSilently() == Ok);
    // A column that is no facet, or no column, takes nothing.
    CHECK(f.app->setChooserCustomSelectorValue(int32_t(descriptionColumn), U_val::newText(u"red peony"), true, false) ==
          1);
    CHECK(f.app->setChooserCustomSelectorValue(-1, U_val(), true, false) == 1);
    CHECK(filterBar(f, u"[chooser :addOrRemoveCustomSelectorValue nosuchcolumn \"red\" true]") ==
          U_val(S::error.get()));
    CHECK(f.app->setChooserCustomSelectorValue(int32_t(colorColumn), U_val(), true, false) == Ok);
  }
}

TEST_CASE("A real effect chooser shows a selector per facet, and a press on one opens its menu") {
  PopupsFixture f;
  REQUIRE(f.app);
  Vey_transientWindows* t = f.transients();
  REQUIRE(f.newShow() != 0);
  Vey_editSessionApi* parts = f.app->activeShow()->tables().session(Vey_tables::KindParts);
  U_val rows = U::read(u"[{[partNumber A] [description \"red peony\"] [color red]}]");
  REQUIRE(parts->insertRowMaps(rows.getArrayZ()) == Ok);
  // The dialog layer's chooser, the recording menus.
  struct RealChooser : RecordingOpeners {
    using RecordingOpeners::RecordingOpeners;
    U_val openChooser(K_platformApi* platform, U_evaluator* ev, const U_array* options) override {
      return Vey_transientOpenerApi::openChooser(platform, ev, options);
    }
  };
  t->setOpeners(std::make_unique<RealChooser>(&f.opened));
  REQUIRE(t->openChooser(S::chooseEffectForEvent.get(), U_val::newText(u"")) == Ok);
  K_chooserObject* chooser = K_dialog::chooserObjectOfWindow(t->chooser());
  REQUIRE(chooser);
  auto* shown = dynamic_cast<K_nullWindow*>(K_dialogOptions::windowOfValue(t->chooser()));
  REQUIRE(shown);
  REQUIRE(K_nullWindow::testAndUpdateContent(shown) == Ok);
  K_customSelectorBar* bar = chooser->customSelectorBar();
  REQUIRE(bar);
  REQUIRE(bar->numSelectors() == 5);
  const char16_t* keys[] = {u"size", u"color", u"subtype", u"manufacturer", u"category"};
  for (uint32_t i = 0; i < 5; ++i) {
    INFO(U_val(keys[i]).toStdString());
    CHECK(bar->indexOfKey(sym(keys[i])) == int32_t(i));
    const std::u16string type = std::u16string(keys[i]) + u"##2000004";
    CHECK(bar->contextTypes()->symbolAtIndexZ(i) == sym(type.c_str()));
  }
  // A press on the colour selector opens the colour menu; the selector
  // then shows it is being changed.
  U_map* color = nullptr;
  REQUIRE(bar->selectorNodeAt(1, &color) == Ok);
  U_val press = U::read(u"{[eventType buttonDown] [modifiers 0]}");
  press.getMapZ()->setAtKey(S::deepestHandlerNode.get(), U_val(true, color));
  CHECK(t->handleDomEvent(press.getMapZ()));
  CHECK(t->isContextMenuOpenFor(sym(u"color##2000004")));
  CHECK(f.opened.back().kind == "menu");
  CHECK(lastMenuLabels(f) == "||All (shift = multi-select)* | red (1)");
  chooser->refreshDocument(700, 437, 10);
  CHECK(nodeHasClass(color, S::beingChanged.get()));
  U_map* size = nullptr;
  REQUIRE(bar->selectorNodeAt(0, &size) == Ok);
  CHECK_FALSE(nodeHasClass(size, S::beingChanged.get()));
  // The next press closes it, and the mark goes.
  CHECK(t->handleDomEvent(press.getMapZ()));
  CHECK_FALSE(t->popupOpen());
  chooser->refreshDocument(700, 437, 10);
  CHECK_FALSE(nodeHasClass(color, S::beingChanged.get()));
}

namespace {

// The texts of the choice list the show's parts facets hold for the key.
std::vector<std::string> facetChoices(Vey_show* show, U_symbol* key) {
  const Vey_partsFacetFilter& facets = show->partsFacetFilter();
  U_array* keys = facets.columnKeys.getArrayZ();
  U_array* lists = facets.choiceLists.getArrayZ();
  REQUIRE(keys);
  REQUIRE(lists);
  REQUIRE(lists->length() == keys->length());
  std::vector<std::string> out;
  for (uint32_t i = 0; i < keys->length(); ++i) {
    if (keys->symbolAtIndexZ(i) != key) continue;
    U_array* choices = lists->valAtIndex(i).isArray() ? lists->arrayAtIndexZ(i) : nullptr;
    for (uint32_t c = 0; choices && c < choices->length(); ++c) {
      U_array* choice = choices->valAtIndex(c).isArray() ? choices->arrayAtIndexZ(c) : nullptr;
      const char16_t* text = choice ? choice->valAtIndex(0).getWcsPermissive() : nullptr;
      out.push_back(text ? U_val(text).toStdString() : "?");
    }
  }
  return out;
}

// The show's part of the number.
U_map* showPart(Vey_show* show, const char16_t* number) {
  K_rowStoreApi* store = show->tables().session(Vey_tables::KindParts)->table()->rowStore();
  U_map* row = nullptr;
  REQUIRE(store->findRowByKey(U_val(sym(number)), &row) == Ok);
  REQUIRE(row);
  return row;
}

}  // namespace

TEST_CASE("The effect chooser's selector menus and facets follow the parts as they change") {
  // The real effect collections: My effects among them.
  Vey_effectCollections::install(Vey_appFactories::installed());
  PopupsFixture f;
  REQUIRE(f.app);
  Vey_transientWindows* t = f.transients();
  REQUIRE(f.newShow() != 0);
  Vey_show* show = f.app->activeShow();
  Vey_editSessionApi* parts = show->tables().session(Vey_tables::KindParts);
  REQUIRE(parts);
  U_val rows = U::read(
      u"[{[partNumber A] [description \"red peony\"] [color red]}"
      u" {[partNumber B] [description \"green peony\"] [color green]}]");
  REQUIRE(parts->insertRowMaps(rows.getArrayZ()) == Ok);
  // My effects hold a blue one; the chooser lists them after the show's.
  REQUIRE(f.app->collections()->myEffects());
  Vey_editSessionApi* mine = f.app->collections()->myEffects()->editSession();
  REQUIRE(mine);
  U_val mineRows = U::read(u"[{[partNumber M1] [description \"blue willow\"] [color blue]}]");
  REQUIRE(mine->insertRowMaps(mineRows.getArrayZ()) == Ok);
  REQUIRE(t->openChooser(S::chooseEffectForEvent.get(), U_val::newText(u"")) == Ok);
  t->setChooserCollectionId(3);
  auto colorMenu = [&] {
    REQUIRE(f.openTyped(u"color##2000004", S::chooser.get()) == Ok);
    const std::string labels = lastMenuLabels(f);
    REQUIRE(t->closePopupSilently() == Ok);
    return labels;
  };

  SECTION("the menu holds the show's parts and the collection's") {
    CHECK(colorMenu() == "||All (shift = multi-select)* | blue (1) | green (1) | red (1)");
    // For the show's own effects (id 2) only the show's are listed.
    t->setChooserCollectionId(2);
    CHECK(colorMenu() == "||All (shift = multi-select)* | green (1) | red (1)");
  }
  SECTION("a part added to the show or edited shows the next time the menu opens") {
    CHECK(colorMenu() == "||All (shift = multi-select)* | blue (1) | green (1) | red (1)");
    U_val added = U::read(u"[{[partNumber C] [description \"teal comet\"] [color teal]}]");
    REQUIRE(parts->insertRowMaps(added.getArrayZ()) == Ok);
    CHECK(colorMenu() == "||All (shift = multi-select)* | blue (1) | green (1) | red (1) | teal (1)");
    K_rowStoreApi* store = parts->table()->rowStore();
    U_val props = U::read(u"{[color red]}");
    REQUIRE(store->setRowProps(showPart(show, u"C"), props.getMapZ(), false) == 1);
    CHECK(colorMenu() == "||All (shift = multi-select)* | blue (1) | green (1) | red (2)");
  }
  SECTION("the facets' choice lists follow the show's parts table") {
    // As the show was made: no parts yet.
    CHECK(facetChoices(show, S::color.get()).empty());
    CHECK(ask(f, 2000004).answer == U_val(S::ok.get()));
    CHECK(facetChoices(show, S::color.get()) == (std::vector<std::string>{"green", "red"}));
    U_val added = U::read(u"[{[partNumber C] [description \"teal comet\"] [color teal]}]");
    REQUIRE(parts->insertRowMaps(added.getArrayZ()) == Ok);
    K_rowStoreApi* store = parts->table()->rowStore();
    U_val props = U::read(u"{[color olive]}");
    REQUIRE(store->setRowProps(showPart(show, u"B"), props.getMapZ(), false) == 1);
    CHECK(ask(f, 2000004).answer == U_val(S::ok.get()));
    CHECK(facetChoices(show, S::color.get()) == (std::vector<std::string>{"olive", "red", "teal"}));
    // A facet narrowed to red: every column's choices are those of the red
    // parts.
    CHECK(filterBar(f, u"[chooser :addOrRemoveCustomSelectorValue color \"red\" true]") == U_val(S::ok.get()));
    CHECK(ask(f, 2000004).answer == U_val(S::ok.get()));
    CHECK(facetChoices(show, S::color.get()) == (std::vector<std::string>{"red"}));
    CHECK(facetChoices(show, S::description.get()) == (std::vector<std::string>{"red peony"}));
    // Nothing changed: they are not computed again.
    CHECK_FALSE(show->partsFacetFilter().refreshChoiceLists(parts));
    REQUIRE(store->removeRows(U_val::newArray({U_val(showPart(show, u"A"))}).getArrayZ()) == 1);
    CHECK(show->partsFacetFilter().refreshChoiceLists(parts));
    CHECK(facetChoices(show, S::color.get()).empty());
  }
}

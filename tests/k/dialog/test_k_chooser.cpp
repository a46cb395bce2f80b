// Choosers over an owner double on the headless platform: the window's size
// and place, the document and its rows, the owner commands, the keys, the
// pointer, the filter field and the scroll bar; the rows that fit a height;
// the selectors of the top panel and the hover preview on a hand-set clock;
// and the chooser going with its window.
#include <catch.hpp>

#include <map>
#include <string>

#include "chooser_owner_double.h"
#include "dialog_test_support.h"
#include "k/dialog/k_chooser.h"
#include "k/dialog/k_custom_selector_bar.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_null_window.h"
#include "k/platform/k_ui_sound_player_api.h"
#include "k/window/k_window_api.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_object_api.h"

namespace {

// Timers ticked by hand at a clock the test sets, a pointer and buttons the
// test sets.
class ChooserTestPlatform : public TimerTestPlatform {
 public:
  glm::dvec2 pointer{0, 0};
  uint32_t buttons = 0;
  // The style sheets come from the source tree's application folder.
  std::u16string appFolder;

  // sourceTreeFile gives a path that ends in "/k_sig", six characters, so cutting six leaves the
  // folder itself. The size test matters because the subtraction is unsigned: a path of six
  // characters or fewer would otherwise wrap around to a huge length, and it yields an empty
  // folder instead.
  ChooserTestPlatform() {
    std::string folder = sourceTreeFile("k_sig");
    folder.resize(folder.size() > 6 ? folder.size() - 6 : 0);  // without "/k_sig"
    appFolder = std::u16string(folder.begin(), folder.end());
  }
  const char16_t* appDirectoryPath() override { return appFolder.c_str(); }
  // The qualified call runs K_platformApi's own implementation and passes by whatever the headless
  // platform in between does, so a path under appFolder is read through the base class.
  int newReadBinaryFile(uint8_t** outBytes, uint32_t* outLength, const char16_t* pathname) override {
    return K_platformApi::newReadBinaryFile(outBytes, outLength, pathname);
  }
  // The hover tests change the pointer without sending an event, so what they check then depends
  // on the chooser asking for the position and the buttons itself when its timer ticks.
  glm::dvec2 cursorPosition() override { return pointer; }
  uint32_t mouseButtons() override { return buttons; }
};

struct SoundPlayer : U_objectApi, K_uiSoundPlayerApi {
  std::vector<std::string> played;
  // The cast to K_uiSoundPlayerApi is needed because the object has two bases: a void* carries no
  // type, so the pointer must already address the right base when it leaves here. Any other
  // interface name gets null.
  void* queryInterface(U_symbol* name, U_map*, void*) override {
    return name == S::uiSoundPlayerApi.get() ? static_cast<K_uiSoundPlayerApi*>(this) : nullptr;
  }
  int playUiSound(U_symbol* sound, const U_val&) override {
    played.push_back(stringified(U_val(sound)));
    return 0;
  }
  bool uiSoundsDisabled() override { return false; }
  int setUiSoundsDisabled(bool) override { return 0; }
  int count(const char* sound) const { return int(std::count(played.begin(), played.end(), sound)); }
};

// The text of a text value; "<none>" for another value.
std::string text(const U_val& v) {
  const char16_t* t = v.isWcs() || (v.isArray() && v.getArrayZ()->isString()) ? v.getWcsPermissive() : nullptr;
  return t ? U_val(t).toStdString() : std::string("<none>");
}

// A value that is no map gives null. open() requires a result before it goes on; the other callers
// use the pointer unchecked, so they may run only while the window value is set.
K_windowApi* windowOf(const U_val& value) {
  return value.isMap() ? static_cast<K_windowApi*>(U::apiFromObjectMap(value.getMapZ(), S::windowApi.get())) : nullptr;
}

// An evaluator over the test platform, a sound player and an owner; the
// chooser goes before the owner.
struct Choosers {
  // Members are destroyed in reverse order, so the platform, declared first, outlasts the player,
  // the owner and the window value.
  K_platformHolder<ChooserTestPlatform> platform{new ChooserTestPlatform()};
  U_evaluator* ev = new U_evaluator();
  SoundPlayer player;
  // The map keeps bare pointers to player, so it is declared after it and goes before it.
  U_val playerMap = U_val::newObjectMap(S::uiSoundPlayerApi, &player, &player);
  ChooserOwnerDouble owner;
  U_val window;
  // Borrowed from the window and set by open(). Dropping the window value destroys the chooser,
  // and this pointer must not be used after that.
  K_chooserObject* chooser = nullptr;

  explicit Choosers(int rows = 200) : owner(rows) {
    platform->monitors = {{0, 0, 1280, 1024}};
    platform->setScreenDpi(96);
    ev->setVariable(S::platform_, U_val(static_cast<void*>(platform.get())), false);
    ev->setVariable(S::uiSoundPlayer_, playerMap, false);
    ev->definePlatformFunctions();
    K_dialog::installOperations();
  }
  // The body runs before the members' destructors. Clearing the window and releasing the evaluator
  // here means both go while the owner, the player and the platform they were given still exist.
  ~Choosers() {
    window = U_val();
    ev->release();
  }
  Choosers(const Choosers&) = delete;
  Choosers& operator=(const Choosers&) = delete;

  // Opens a chooser over the owner with the options of the text after
  // :rowSource and :rowSourceCallbackId 7.
  void open(const char16_t* options = u"[]", const U_val& extra = U_val()) {
    U_val args =
        U_val::newArray({U_val(S::kw_rowSource.get()), owner.map, U_val(S::kw_rowSourceCallbackId.get()), U_val(7)});
    // Options that can be written as text come in through the first parameter. The second carries
    // live values, such as a parent window or a handler map whose identity a test compares later.
    // A value that is no array, like the default undefined one, adds nothing.
    U_val more = U::read(options);
    for (uint32_t i = 0; more.isArray() && i < more.getArrayZ()->length(); ++i)
      args.getArrayZ()->push(more.getArrayZ()->valAtIndex(i));
    for (uint32_t i = 0; extra.isArray() && i < extra.getArrayZ()->length(); ++i)
      args.getArrayZ()->push(extra.getArrayZ()->valAtIndex(i));
    window = K_dialog::openChooser(platform.get(), ev, args.getArrayZ());
    // Both results are required, so a chooser that fails to open ends the case here and not at a
    // null pointer in a later helper.
    REQUIRE(windowOf(window));
    chooser = K_dialog::chooserObjectOfWindow(window);
    REQUIRE(chooser);
  }
  K_nullWindow* nullWindow() { return dynamic_cast<K_nullWindow*>(windowOf(window)); }
  K_domApi* dom() { return windowOf(window)->dom(); }
  // The client height in points (the headless window has 72 dots per inch).
  void setHeightPoints(double height) { nullWindow()->setClientSize({400, height}); }
  // Runs one content pass. Events change the cursor row and the scroll position at once, but the
  // rows in the document follow only after this call, so tests render before they read cells, and
  // call invalidate() first when just the owner's answers have changed.
  void render() { REQUIRE(K_nullWindow::testAndUpdateContent(nullWindow()) == 0); }

  // Hands the event straight to the chooser, without any hit testing by the window, so the caller
  // picks the node. The data depends on the type: [x y n] for the pointer, a code for keys and
  // characters, undefined for a lost focus. Modifiers are set each time because the chooser
  // ignores an event that lacks them.
  U_val send(U_map* node, U_symbol* type, const U_val& data) {
    U_val event = U_val::newMap();
    U_map* e = event.getMapZ();
    e->setAtKey(S::modifiers.get(), U_val(0));
    e->setAtKey(S::eventType.get(), U_val(type));
    e->setAtKey(S::eventData.get(), data);
    if (node) e->setAtKey(S::deepestHandlerNode.get(), U_val(node));
    U_val args = U_val::newArray({event});
    return chooser->handleDomEventOptionalArgs(args.getArrayZ());
  }
  // The release of the button pressed on a row: the captured row hears of
  // it, over the nodes of the path (none: outside the window).
  U_val release(U_map* pressed, std::initializer_list<U_map*> path) {
    // Two nodes say different things here: deepestHandlerNode stays the pressed row, while
    // fullNodePath, outermost node first, tells where the pointer is now. release(row(2), {root,
    // topPanel}) is thus a press on the second row let go over the top panel. The coordinates are
    // fixed, so the path alone tells the cases apart.
    U_val event = U_val::newMap();
    U_map* e = event.getMapZ();
    e->setAtKey(S::modifiers.get(), U_val(0));
    e->setAtKey(S::eventType.get(), U_val(S::buttonStateUp.get()));
    e->setAtKey(S::eventData.get(), U::read(u"[20 60 0]"));
    e->setAtKey(S::deepestHandlerNode.get(), U_val(pressed));
    U_val nodes = U_val::newArray();
    for (U_map* node : path) nodes.push(U_val(node));
    e->setAtKey(S::fullNodePath.get(), nodes);
    U_val args = U_val::newArray({event});
    return chooser->handleDomEventOptionalArgs(args.getArrayZ());
  }
  // A press and its release over the same row.
  void click(uint32_t index, bool doubleClick = false) {
    // A double click takes two calls, click(2) and then click(2, true): the flag changes just the
    // third number of the press from 0 to 1, and the release is the same for both.
    U_map* tr = row(index);
    send(tr, S::buttonDown.get(), U::read(doubleClick ? u"[20 60 1]" : u"[20 60 0]"));
    release(tr, {chooser->root(), tr, nodeChildAt(tr, 1)});
  }
  // Keys go to the filter field even when they move the cursor row, since that field holds the
  // focus once the chooser has rendered.
  U_val key(int code) { return send(chooser->filterInput(), S::specialKeyDown.get(), U_val(code)); }
  void type(const std::u16string& text) {
    // Sends one event per char16_t, so "red" reaches the field as three separate changes.
    for (char16_t c : text) {
      K_nullWindow::RenderScope scope(nullWindow());
      send(chooser->filterInput(), S::character.get(), U_val(int(c)));
    }
  }
  // The data row of the tbody at the index (1 the first shown).
  U_map* row(uint32_t index) { return nodeChildAt(chooser->tbody(), index); }
  std::string cellText(uint32_t rowIndex, uint32_t cell) {
    U_map* td = nodeChildAt(row(rowIndex), cell);
    return text(nodeFirstChild(td) ? nodeFirstChild(td)->valAtKey(S::data.get()) : U_val());
  }
  // Takes off the header row, which is a child of the tbody like the data rows.
  int shownRows() { return int(nodeNumChildren(chooser->tbody())) - 1; }
};

}  // namespace

TEST_CASE("The rows that fit a chooser's height", "[dialog][chooser]") {
  // Header 18 points, rows of 25.5, 264.25 points available.
  CHECK(K_dialog::chooserRowsThatFit(96, 10, 300) == 11);
  // At 72 dots per inch: header 19, rows of 27, 36.5 points taken off.
  struct Case {
    double height;
    int32_t rows;
  };
  // The header counts as one row and a partly visible row counts as a whole one. For 100: 100 -
  // 36.5 - 19 = 44.5, over 27 is 1.65, rounded up to 2, plus the header makes 3. For 109.5 exactly
  // 54 are left, two full rows, so still 3, and half a point more starts a third. For 10 the rest
  // is negative and the answer stays at 1, the header alone.
  for (Case c : {Case{100, 3}, Case{109.5, 3}, Case{110, 4}, Case{55.5, 1}, Case{10, 1}}) {
    CAPTURE(c.height);
    CHECK(K_dialog::chooserRowsThatFit(72, 10, c.height) == c.rows);
  }
}

TEST_CASE("A chooser's window: size, place, properties and document", "[dialog][chooser]") {
  // Catch runs the case afresh for each section, so every section starts with its own fixture and
  // no window open.
  Choosers c;
  SECTION("without a parent the screen's resolution sizes the 300-point defaults") {
    c.open();
    glm::dvec2 size = windowOf(c.window)->clientRect();
    // A point is 1/72 inch, so 300 points at 96 dots per inch come to 300 * 96 / 72 = 400 pixels.
    CHECK(size.x == 400);
    CHECK(size.y == 400);
    CHECK(stringified(windowOf(c.window)->property(S::provenance.get())) == "chooser");
    CHECK(windowOf(c.window)->property(S::disableClickToActivate.get()).isTruthy());
    CHECK(c.player.count("contextMenuOpen") == 1);
  }
  SECTION("without a parent or a screen resolution, 96 dots per inch") {
    // A resolution of 0 counts as unknown. With 96 in its place, 150 points become 200 pixels and
    // 60 become 80.
    c.platform->setScreenDpi(0);
    c.open(u"[:widthPoints 150 :heightPoints 60]");
    glm::dvec2 size = windowOf(c.window)->clientRect();
    CHECK(size.x == 200);
    CHECK(size.y == 80);
  }
  SECTION("a parent's resolution") {
    K_windowApi* parent = c.platform->createWindow(false, 0, nullptr);
    REQUIRE(parent);
    // The parent's 144 must win over the screen's 96: the default width of 300 points doubles to
    // 600 and the given 100 points to 200, where the screen's resolution would have made the width
    // 400.
    dynamic_cast<K_nullWindow*>(parent)->pixelsPerInch_ = 144;
    U_val parentValue = U_val::newObjectMap(S::window.get(), parent, parent);
    parent->release();  // the value holds the window now
    c.open(u"[:heightPoints 100]", U_val::newArray({U_val(S::kw_parent.get()), parentValue}));
    CHECK(windowOf(c.window)->clientRect() == glm::dvec2(600, 200));
    // Drops the chooser's window while parentValue still holds the parent, so the child goes
    // first.
    c.window = U_val();
  }
  SECTION(":clientPos on a monitor places the client, off every monitor it is ignored") {
    // Both options are in pixels: 250 by 180 comes back unscaled, unlike the sizes given in
    // points.
    c.open(u"[:clientPos 100 120 :clientRect 250 180]");
    CHECK(windowOf(c.window)->framePos() == glm::dvec2(100, 120));
    CHECK(windowOf(c.window)->clientRect() == glm::dvec2(250, 180));
    Choosers d;
    d.open(u"[]");
    // The place a chooser gets without :clientPos serves as the reference, so the two rejected
    // positions below are compared with real behaviour and not with a computed number.
    const glm::dvec2 centred = windowOf(d.window)->framePos();
    Choosers e;
    e.open(u"[:clientPos 5000 5000]");
    CHECK(windowOf(e.window)->framePos() == centred);
    Choosers f;
    f.open(u"[:clientPos 1280 10]");  // the right edge is off the monitor
    CHECK(windowOf(f.window)->framePos() == centred);
  }
  SECTION("the document after the first content test") {
    c.open(u"[:initialFilterPhrase \"gold\" :kmlElementClasses [effectChooser compact]]");
    c.setHeightPoints(300);
    c.render();
    U_map* root = c.dom()->root();
    REQUIRE(root == c.chooser->root());
    CHECK(nodeHasClass(root, S::chooser.get()));
    CHECK(nodeHasClass(root, U::internSymbol(u"effectChooser")));
    CHECK(nodeHasClass(root, U::internSymbol(u"compact")));
    CHECK(K_dialog::chooserObjectOfDocument(c.dom()) == c.chooser);
    U_map* input = c.chooser->filterInput();
    REQUIRE(input);
    CHECK(c.dom()->focusedNode() == input);
    CHECK(text(input->valAtKey(S::value.get())) == "gold");
    CHECK(nodeHasClass(nodeParent(input), S::filterGroup.get()));
    CHECK(nodeHasClass(nodeParent(nodeParent(input)), S::topPanel.get()));
    CHECK(c.dom()->findNodeWithClass(nullptr, S::bottomCover.get()));
    CHECK(c.dom()->findNodeWithClass(nullptr, S::vertScrollBar.get()));
    // 40 gold rows, 11 rows fit at 72 dots per inch: the header and 10.
    CHECK(c.chooser->rowsThatFit() == 11);
    CHECK(c.chooser->numAssembledRows() == 40);
    CHECK(c.shownRows() == 10);
    CHECK(c.cellText(1, 1) == "gold");
    CHECK(nodeHasClass(c.row(1), S::selected.get()));
    // Striping counts from zero: the first shown row has index 0 and is even, the second is odd.
    CHECK_FALSE(nodeHasClass(c.row(1), S::odd.get()));
    CHECK(nodeHasClass(c.row(2), S::odd.get()));
    U_map* sent = c.owner.last(S::testAndUpdateFormattedRows.get());
    REQUIRE(sent);
    CHECK(text(sent->valAtKey(S::customFilterString.get())) == "gold");
    // The height is sent as a number of rows with the header counted in, so an owner that gets 11
    // formats 10 data rows, which is what the owner double's loop up to position + fit - 1 does.
    CHECK(stringified(sent->valAtKey(S::rectY.get())) == "11");
    CHECK(stringified(sent->valAtKey(S::scrollPosY.get())) == "0");
  }
}

TEST_CASE("Header widths are fractions of the columns' widths", "[dialog][chooser]") {
  struct Case {
    const char16_t* options;
    double fractions[3];
  };
  const Case cases[] = {
      {u"[:formattedColumnWidths [2 1 1]]", {0.5, 0.25, 0.25}},
      {u"[]", {0.333333, 0.333333, 0.333333}},
      // A missing width counts as the sum of those given over the number of
      // cells.
      {u"[:formattedColumnWidths [3 3]]", {0.5, 0.5, 0.333333}},
      {u"[:formattedColumnWidths [0 0 0]]", {0, 0, 0}},
  };
  for (const Case& k : cases) {
    CAPTURE(stringified(U::read(k.options)));
    Choosers c(3);
    c.open(k.options);
    c.render();
    U_map* header = c.row(0);
    REQUIRE(nodeNumChildren(header) == 3);
    for (uint32_t i = 0; i < 3; ++i) {
      U_map* th = nodeChildAt(header, i);
      CHECK(nodeTag(th) == S::th.get());
      // For [3 3] over three cells the sum is 6, the missing width counts as 6 / 3 = 2, and the
      // fractions are 3/6, 3/6 and 2/6. They may add up to more than 1. Widths that are all zero
      // must give 0 and not the result of a division by zero.
      CHECK(nodeStyleProperty(th, S::widthFraction.get()).doublePermissiveZ() == Approx(k.fractions[i]));
    }
  }
}

TEST_CASE("Header cells carry the columns' keys the owner names", "[dialog][chooser]") {
  const U_val handler = U::read(u"{[selectorHandler true]}");
  const struct {
    const char* name;
    const char16_t* keys;  // null: the owner names no columns
    bool withHandler;
    const char* expected[3];  // each cell's key, "" for none
  } cases[] = {
      {"two of three named, with a handler", u"[name colour]", true, {"name", "colour", ""}},
      {"named, without a handler", u"[name colour size]", false, {"name", "colour", "size"}},
      {"an entry that is no symbol names nothing", u"[3 colour \"size\"]", true, {"", "colour", ""}},
      {"none named", nullptr, true, {"", "", ""}},
  };
  for (const auto& k : cases) {
    INFO(k.name);
    Choosers c(3);
    // Without keys the field stays undefined and the owner double leaves the answer out of the
    // map, which is a different case from an array with unusable entries.
    if (k.keys) c.owner.columnKeys = U::read(k.keys);
    const U_val options =
        k.withHandler ? U_val::newArray({U_val(S::kw_customSelectorDomEventHandlerNonReferencingObject.get()), handler})
                      : U_val();
    c.open(u"[]", options);
    c.render();
    U_map* header = c.row(0);
    REQUIRE(nodeNumChildren(header) == 3);
    for (uint32_t i = 0; i < 3; ++i) {
      INFO("cell " << i);
      U_map* th = nodeChildAt(header, i);
      U_symbol* key = K_dialog::chooserHeaderColumnKey(th);
      CHECK((key ? U_val(key).toStdString() : std::string()) == k.expected[i]);
      // A named cell sends its presses to the handler, where the owner opens
      // the column's menu.
      U_val action;
      // The attribute counts as a handler only if the lookup succeeds and the value is defined.
      const bool handled = nodeAttribute(th, S::buttonDown.get(), &action) == Ok && action.isDefined();
      // Both conditions are needed: a cell without a key gets no press handler even when one was
      // passed, and a key without a handler still names its column.
      CHECK(handled == (key && k.withHandler));
      if (handled) {
        CHECK(stringified(action).rfind("[handleDomEvent {", 0) == 0);
        // Compares the maps by address: the cell must carry the very handler that was passed in,
        // not an equal copy.
        CHECK(action.getArrayZ()->valAtIndex(1).getMapZ() == handler.getMapZ());
      }
    }
    // Data cells name no column.
    CHECK_FALSE(K_dialog::chooserHeaderColumnKey(nodeChildAt(c.row(1), 0)));
  }
}

TEST_CASE("The keys move the cursor row", "[dialog][chooser][keys]") {
  Choosers c(10);
  c.open();
  c.setHeightPoints(100);
  c.render();
  // Three rows fit with the header, so a page is two data rows: Page Down goes from 0 to 2, and
  // Page Up from 9 to 7.
  REQUIRE(c.chooser->rowsThatFit() == 3);
  REQUIRE(c.chooser->numAssembledRows() == 10);
  struct Step {
    int key;
    int32_t row;
    bool sound;
  };
  // Page Down, End, Page Up, Down at the last row, Up, Home, Home again.
  const Step steps[] = {{34, 2, true}, {35, 9, true}, {33, 7, true},  {35, 9, true},  {40, 9, false},
                        {38, 8, true}, {36, 0, true}, {36, 0, false}, {38, 0, false}, {40, 1, true}};
  // The steps build on one another, each starting where the last one ended. The final Down leaves
  // the cursor on row 1, and the sections below start from there.
  for (const Step& s : steps) {
    CAPTURE(s.key);
    // Counting before and after each key isolates its own sound. A key that leaves the cursor
    // where it is, such as Down on the last row or Home on the first, must stay silent.
    const int before = c.player.count("cursorMovement");
    c.key(s.key);
    CHECK(c.chooser->cursorRow() == s.row);
    CHECK(c.player.count("cursorMovement") - before == (s.sound ? 1 : 0));
  }
  SECTION("the cursor row stays in view, and the rows follow the scroll position") {
    c.key(35);
    // Row 9 must be visible and two data rows fit, so the list scrolls to 10 - 2 = 8. After
    // rendering, the first shown row is "Shell 009" and the cursor row is the second.
    CHECK(c.chooser->scrollPosY() == 8);
    c.render();
    CHECK(c.shownRows() == 2);
    CHECK(c.cellText(1, 0) == "Shell 009");
    CHECK(nodeHasClass(c.row(2), S::selected.get()));
    c.key(36);
    CHECK(c.chooser->scrollPosY() == 0);
  }
  SECTION("Enter in the filter field chooses the cursor row's id") {
    c.key(13);
    REQUIRE(c.owner.chosen.size() == 1);
    CHECK(U_val::equalShallow(c.owner.chosen[0], c.owner.rowIds().getArrayZ()->valAtIndex(1)));
  }
}

TEST_CASE("Typing into the filter field filters the owner's rows", "[dialog][chooser][filter]") {
  Choosers c;
  c.open();
  c.setHeightPoints(300);
  c.render();
  c.key(40);
  c.key(40);
  // The cursor is moved away from the first row beforehand, otherwise its return to 0 after typing
  // would prove nothing.
  REQUIRE(c.chooser->cursorRow() == 2);
  c.type(u"red");
  CHECK(text(c.chooser->filterText()) == "red");
  CHECK(c.chooser->cursorRow() == 0);
  c.render();
  U_map* sent = c.owner.last(S::testAndUpdateFormattedRows.get());
  REQUIRE(sent);
  CHECK(text(sent->valAtKey(S::customFilterString.get())) == "red");
  // The 200 rows take five colours in turn, so 40 of them are red.
  CHECK(c.chooser->numAssembledRows() == 40);
  for (int i = 1; i <= c.shownRows(); ++i) CHECK(c.cellText(uint32_t(i), 1) == "red");
  SECTION("Escape with text in the field goes to the field; with none it closes the window") {
    c.key(27);
    CHECK_FALSE(windowOf(c.window)->closed());
    Choosers d;
    d.open();
    d.render();
    REQUIRE(text(d.chooser->filterText()).empty());
    d.key(27);
    CHECK(windowOf(d.window)->closed());
  }
  SECTION("losing the focus takes the text and clears the focus") {
    U_val answer = c.send(c.chooser->filterInput(), S::losingFocus.get(), U_val());
    // The type is checked first, since an undefined answer would pass the test for a false one as
    // well.
    CHECK(answer.isBool());
    CHECK_FALSE(answer.isTruthy());
    CHECK_FALSE(c.dom()->focusedNode());
  }
}

TEST_CASE("Hovering a data cell moves the cursor; a click chooses that row", "[dialog][chooser][pointer]") {
  Choosers c;
  c.open();
  c.setHeightPoints(300);
  c.render();
  U_map* td = nodeChildAt(c.row(4), 1);
  REQUIRE(nodeTag(td) == S::td.get());
  c.send(td, S::cursorPosition.get(), U::read(u"[20 100 0]"));
  CHECK(c.chooser->cursorRow() == 3);
  CHECK(c.owner.chosen.empty());
  c.send(c.row(4), S::buttonDown.get(), U::read(u"[20 100 0]"));
  // The press offers the row for a drag and chooses nothing yet.
  CHECK(c.owner.chosen.empty());
  REQUIRE(c.owner.sent(S::buttonDragAndDropBegin.get()).size() == 1);
  CHECK(U_val::equalShallow(c.owner.last(S::buttonDragAndDropBegin.get())->valAtKey(S::assembledRowId.get()),
                            c.owner.rowIds().getArrayZ()->valAtIndex(3)));
  // The choice is made at the release and takes the row's id, here index 3 in the owner's list for
  // the fourth shown row.
  c.release(c.row(4), {c.chooser->root(), c.row(4), nodeChildAt(c.row(4), 1)});
  REQUIRE(c.owner.chosen.size() == 1);
  CHECK(U_val::equalShallow(c.owner.chosen[0], c.owner.rowIds().getArrayZ()->valAtIndex(3)));
  CHECK(c.chooser->pressedRow() == -1);
  SECTION("a double click chooses once: its second press chooses nothing") {
    c.click(2);
    c.click(2, true);
    // One choice came from the click before this section and one from click(2); the press marked
    // as a double click adds none.
    REQUIRE(c.owner.chosen.size() == 2);
    // A single click after it chooses again.
    c.click(2);
    CHECK(c.owner.chosen.size() == 3);
  }
  SECTION("a press dragged out and released over another window chooses nothing") {
    const size_t offered = c.owner.sent(S::buttonDragAndDropBegin.get()).size();
    c.send(c.row(2), S::buttonDown.get(), U::read(u"[20 60 0]"));
    CHECK(c.owner.sent(S::buttonDragAndDropBegin.get()).size() == offered + 1);
    // The empty path stands for a release outside the window. The press still offered the row for
    // a drag, so a drop elsewhere is left to the owner and the chooser chooses nothing.
    c.release(c.row(2), {});
    CHECK(c.owner.chosen.size() == 1);
    // Nor over the top panel: only a release over the rows chooses.
    c.send(c.row(2), S::buttonDown.get(), U::read(u"[20 60 0]"));
    c.release(c.row(2), {c.chooser->root(), c.chooser->topPanel()});
    CHECK(c.owner.chosen.size() == 1);
    // A release without a press before it chooses nothing either.
    c.release(c.row(2), {c.chooser->root(), c.row(2)});
    CHECK(c.owner.chosen.size() == 1);
  }
  SECTION("events without modifiers are ignored") {
    // Built by hand because send() sets the modifiers itself. The cursor must stay on 3, although
    // the same event with modifiers would move it to 1.
    U_val event = U::read(u"{[eventType cursorPosition]}");
    event.getMapZ()->setAtKey(S::deepestHandlerNode.get(), U_val(nodeChildAt(c.row(2), 1)));
    U_val args = U_val::newArray({event});
    CHECK(c.chooser->handleDomEventOptionalArgs(args.getArrayZ()).isTruthy());
    CHECK(c.chooser->cursorRow() == 3);
  }
}

TEST_CASE("Cells, answers and choices the chooser is robust to", "[dialog][chooser]") {
  SECTION("a KML cell becomes that element; hovering it moves no cursor") {
    Choosers c;
    c.owner.colourAsKml = true;
    c.open();
    c.setHeightPoints(300);
    c.render();
    U_map* cell = nodeChildAt(c.row(3), 1);
    REQUIRE(nodeTag(cell) == S::td.get());
    CHECK(nodeHasClass(cell, U::internSymbol(u"swatch")));
    U_val handler;
    CHECK(nodeAttribute(cell, S::cursorPosition.get(), &handler) == 0);
    U_map* textNode = nodeFirstChild(cell);
    REQUIRE(textNode);
    CHECK(text(textNode->valAtKey(S::data.get())) == "blue");
    c.send(cell, S::cursorPosition.get(), U::read(u"[20 100 0]"));
    CHECK(c.chooser->cursorRow() == 0);
    // The plain text cell beside it, in the same row, does move the cursor, so it is the kind of
    // cell that decides and not the row.
    c.send(nodeChildAt(c.row(3), 0), S::cursorPosition.get(), U::read(u"[20 100 0]"));
    CHECK(c.chooser->cursorRow() == 2);
  }
  SECTION("answers that are no arrays leave the rows delivered before") {
    Choosers c;
    c.open();
    c.setHeightPoints(300);
    c.render();
    REQUIRE(c.shownRows() == 10);
    // The owner now answers a number for the rows and a text for the ids. The chooser must keep
    // both earlier arrays together: Enter below can choose only if the ids survived along with the
    // rows.
    c.owner.answerNoArrays = true;
    c.chooser->invalidate();
    c.render();
    CHECK(c.shownRows() == 10);
    CHECK(c.cellText(1, 0) == "Shell 001");
    c.key(13);
    REQUIRE(c.owner.chosen.size() == 1);
  }
  SECTION("no rows: Enter and a click choose nothing") {
    Choosers c(0);
    c.open();
    c.render();
    c.key(13);
    // With an empty list the cursor row stays at 0 although no such row exists, so choosing has to
    // check the number of rows and not just the cursor. The owner gets no chooseRow command at
    // all, not one with an undefined id.
    c.key(40);
    CHECK(c.chooser->cursorRow() == 0);
    CHECK(c.owner.chosen.empty());
    CHECK(c.owner.sent(S::chooseRow.get()).empty());
  }
  SECTION("an initial filter phrase that is no text is none") {
    Choosers c;
    c.open(u"[:initialFilterPhrase [1 2]]");
    c.render();
    CHECK(text(c.chooser->filterText()).empty());
    CHECK(c.chooser->numAssembledRows() == 200);
  }
  SECTION("a press on the window's frame closes the owner's selector menu") {
    Choosers c;
    c.open();
    K_platformEvent event;
    event.type = K_platformEvent::TypeFrameButtonDown;
    bool handled = false;
    c.chooser->handleEvent(event, &handled);
    CHECK(handled);
    CHECK(c.owner.sent(S::closeSelectorMenu.get()).size() == 1);
    event.type = K_platformEvent::TypeCharacter;
    c.chooser->handleEvent(event, &handled);
    // The flag is still true from the frame press, so this passes only if handleEvent writes false
    // itself for an event it does not take.
    CHECK_FALSE(handled);
  }
}

TEST_CASE("The scroll bar moves the rows and never before the first", "[dialog][chooser][scroll]") {
  struct Case {
    int rows;
    int wheel;
    int32_t position;
  };
  // 11 rows fit; a wheel step away from the user shows the rows above.
  const Case cases[] = {{30, -3, 3}, {30, -100, 21}, {30, 2, 0}, {1, -3, 0}, {5, -1, 0}};
  for (const Case& k : cases) {
    CAPTURE(k.rows);
    CAPTURE(k.wheel);
    Choosers c(k.rows);
    c.open();
    c.setHeightPoints(300);
    c.render();
    U_map* bar = c.dom()->findNodeWithClass(nullptr, S::vertScrollBar.get());
    REQUIRE(bar);
    // The wheel delta is the third number, one row per step, negative towards the end of the list.
    // From 0, -3 leads to 3, while -100 over 30 rows stops at 21, with rows 21 to 29 left to show.
    // Lists that fit entirely stay at 0.
    c.send(bar, S::scrollWheelDelta.get(), U_val::newArray({U_val(0), U_val(0), U_val(k.wheel)}));
    CHECK(c.chooser->scrollPosY() == k.position);
    c.render();
    U_map* sent = c.owner.last(S::testAndUpdateFormattedRows.get());
    // The owner must be sent the limited position too: a negative one would make its loop format
    // no rows.
    CHECK(stringified(sent->valAtKey(S::scrollPosY.get())) == std::to_string(k.position));
  }
}

TEST_CASE("The collection selector and the custom selectors", "[dialog][chooser][selectors]") {
  Choosers c;
  U_val handler = U::read(u"{[selectorHandler true]}");
  const U_val options =
      U_val::newArray({U_val(S::kw_customSelectorDomEventHandlerNonReferencingObject.get()), handler});
  // The filter lists colour first, but the keys list size first, and the selectors are expected in
  // the keys' order. The texts pair with the keys by position, so "Size: 3" belongs to size.
  c.owner.selectorInfo = U::read(
      u"{[extractablesRowFilter [[[colour = [\"red\" red]] [0 ( [\"3\" 3])]]]] [orderedReferenceablePropertyKeys"
      u" [size colour]] [orderedReferenceablePropertyCustomSelectorTexts [\"Size: 3\" \"Colour: red\"]]}");
  c.open(u"[:collectionSelectorId 4 :customSelectorCollectionId 9]", options);
  c.render();
  K_customSelectorBar* bar = c.chooser->customSelectorBar();
  REQUIRE(bar);
  U_map* group = c.chooser->filterGroup();
  SECTION("two extractables: two selectors after the input, in the keys' order, a third of the width each") {
    REQUIRE(nodeNumChildren(group) == 3);
    CHECK(nodeChildAt(group, 0) == c.chooser->filterInput());
    CHECK(bar->indexOfKey(U::internSymbol(u"size")) == 0);
    CHECK(bar->indexOfKey(U::internSymbol(u"colour")) == 1);
    CHECK(bar->indexOfKey(U::internSymbol(u"name")) == -1);
    U_map* first = nullptr;
    REQUIRE(bar->selectorNodeAt(0, &first) == 0);
    CHECK(nodeChildAt(group, 1) == first);
    // An index past the last selector returns 1, an error, where a valid one returns 0.
    CHECK(bar->selectorNodeAt(2, &first) == 1);
    REQUIRE(bar->contextTypes()->length() == 2);
    // The context type joins the key and the collection id with "##", so one key gets different
    // types in different collections.
    CHECK(bar->contextTypes()->symbolAtIndexZ(0) == U::internSymbol(u"size##9"));
    CHECK(bar->contextTypes()->symbolAtIndexZ(1) == U::internSymbol(u"colour##9"));
    CHECK(stringified(K_domApi::newKmlFromNode(nodeChildAt(group, 1))).find("\"Size: 3\"") != std::string::npos);
    for (uint32_t i = 0; i < 3; ++i)
      CHECK(nodeStyleProperty(nodeChildAt(group, i), S::widthFraction.get()).doublePermissiveZ() == Approx(1.0 / 3));
    U_map* sent = c.owner.last(S::customSelectorInfo.get());
    REQUIRE(sent);
    CHECK(stringified(sent->valAtKey(S::customSelectorCollectionId.get())) == "9");
  }
  SECTION("removing one gives the input two thirds; the being-changed selector is marked") {
    // The keys still name size and colour, but the filter now has just the colour entry, so one
    // selector remains and moves up to index 0. Each selector takes a third of the width and the
    // input the rest: 1 - 1/3 = 2/3.
    c.owner.selectorInfo.getMapZ()->setAtKey(S::extractablesRowFilter.get(), U::read(u"[[[colour = [\"red\" red]]]]"));
    // The selector is marked by its full context type, collection id included, not by its key
    // alone.
    c.owner.selectorInfo.getMapZ()->setAtKey(S::beingChangedContextMenuType.get(),
                                             U_val(U::internSymbol(u"colour##9")));
    c.chooser->invalidate();
    c.render();
    REQUIRE(nodeNumChildren(group) == 2);
    CHECK(bar->indexOfKey(U::internSymbol(u"colour")) == 0);
    CHECK(nodeStyleProperty(c.chooser->filterInput(), S::widthFraction.get()).doublePermissiveZ() == Approx(2.0 / 3));
    CHECK(nodeStyleProperty(nodeChildAt(group, 1), S::widthFraction.get()).doublePermissiveZ() == Approx(1.0 / 3));
    CHECK(nodeHasClass(nodeChildAt(group, 1), S::beingChanged.get()));
  }
  SECTION("an owner that gives no arrays leaves the selectors as they are") {
    c.owner.selectorInfo = U::read(u"{[extractablesRowFilter 5]}");
    c.chooser->invalidate();
    c.render();
    CHECK(nodeNumChildren(group) == 3);
  }
  SECTION("the collection selector shows the empty text until the owner answers") {
    U_map* collection = c.chooser->collectionNode();
    REQUIRE(collection);
    CHECK(nodeParent(collection) == c.chooser->topPanel());
    CHECK(nodeHasClass(group, S::sharedWidthFilters.get()));
    // This node is looked up once and read again after the second render, so the chooser has to
    // update the text inside it and not replace the selector.
    U_map* text = c.dom()->findNodeWithClass(collection, S::text.get());
    CHECK(stringified(K_domApi::newKmlFromNode(nodeFirstChild(text))) == "\"\"");
    CHECK(stringified(c.owner.last(S::collectionSelectorInfo.get())->valAtKey(S::collectionSelectorId.get())) == "4");
    c.owner.collectionText = U_val(u"Main collection");
    c.chooser->invalidate();
    c.render();
    CHECK(stringified(K_domApi::newKmlFromNode(nodeFirstChild(text))) == "\"Main collection\"");
    U_val pressed;
    nodeAttribute(collection, S::buttonDown.get(), &pressed);
    CHECK(stringified(pressed) == "[handleDomEvent {[selectorHandler true]} event_]");
  }
}

TEST_CASE("Without a custom selector handler there are no selectors", "[dialog][chooser][selectors]") {
  Choosers c;
  c.owner.selectorInfo = U::read(
      u"{[extractablesRowFilter [[[colour = [\"red\" red]]]]] [orderedReferenceablePropertyKeys [colour]]"
      u" [orderedReferenceablePropertyCustomSelectorTexts [\"Colour: red\"]]}");
  c.open(u"[:collectionSelectorId 4 :customSelectorCollectionId 9]");
  c.render();
  // The owner has answers ready and both ids are given, so the missing handler alone keeps the
  // selectors away. The checks at the end go further: the owner is not even asked.
  CHECK_FALSE(c.chooser->customSelectorBar());
  CHECK_FALSE(c.chooser->collectionNode());
  CHECK_FALSE(c.dom()->findNodeWithClass(nullptr, S::customSelector.get()));
  CHECK_FALSE(c.dom()->findNodeWithClass(nullptr, S::collection.get()));
  CHECK(nodeNumChildren(c.chooser->filterGroup()) == 1);
  CHECK(c.owner.sent(S::customSelectorInfo.get()).empty());
  CHECK(c.owner.sent(S::collectionSelectorInfo.get()).empty());
}

namespace {

// A chooser with hover column 1 whose pointer rests on the colour cell of a
// shown row.
struct Hovering : Choosers {
  // With colourAsKml the hover column's cells are the owner's elements.
  explicit Hovering(bool colourAsKml = false) {
    // Must be set before render(), because the owner formats the cells during that pass.
    owner.colourAsKml = colourAsKml;
    open(u"[:hoverColumnIndex 1]");
    setHeightPoints(300);
    render();
  }
  // The pointer on the cell of the data row (1 the first shown) and column.
  void restOn(uint32_t rowIndex, uint32_t column = 1) {
    U_map* td = nodeChildAt(row(rowIndex), column);
    glm::dvec2 at, size;
    REQUIRE(nodeContentBoxRect(td, &at, &size, 1) == 0);
    // The pointer is put at the cell's middle and the event is sent with the same point. Both are
    // needed: the event tells the chooser of the move, and later ticks look at the platform's
    // pointer.
    platform->pointer = at + size / 2.0;
    send(td, S::cursorPosition.get(),
         U_val::newArray({U_val(platform->pointer.x), U_val(platform->pointer.y), U_val(0)}));
  }
  // Ticks every 0.05 s from the clock's time up to the time given.
  void tickUntil(double until) {
    // Each tick moves the platform's clock, so a second call carries on from where the first
    // ended. The small margin keeps the last tick from being lost when the added steps of 0.05
    // come out slightly above the limit.
    for (double t = platform->now + 0.05; t <= until + 1e-9; t += 0.05) platform->tick(t);
  }
  // Takes a zero-based row while restOn counts from 1, so restOn(3) goes with idOfRow(2).
  U_val idOfRow(int32_t row) { return owner.rowIds().getArrayZ()->valAtIndex(uint32_t(row)); }
};

}  // namespace

TEST_CASE("Resting on a cell of the hover column opens the owner's preview", "[dialog][chooser][hover]") {
  Hovering h;
  // The clock is set before the pointer rests, so that the waiting time counts from 10: at 10.9
  // nothing has opened, at 11.2 the preview has.
  h.platform->now = 10;
  h.restOn(3);
  REQUIRE(h.platform->timers.size() == 1);
  SECTION("after more than a second with no button held") {
    h.tickUntil(10.9);
    CHECK(h.owner.triggered.empty());
    h.tickUntil(11.2);
    REQUIRE(h.owner.triggered.size() == 1);
    CHECK(U_val::equalShallow(h.owner.triggered[0], h.idOfRow(2)));
    CHECK(h.chooser->openHoverRow() == 2);
    U_map* sent = h.owner.last(S::triggerHoverWindow.get());
    U_map* td = nodeChildAt(h.row(3), 1);
    glm::dvec2 at, size;
    nodeContentBoxRect(td, &at, &size, 1);
    // The preview is anchored at the cell's lower left corner: the cell's own x, and its y plus
    // its height.
    CHECK(sent->valAtKey(S::x.get()).doublePermissiveZ() == Approx(at.x));
    CHECK(sent->valAtKey(S::y.get()).doublePermissiveZ() == Approx(at.y + size.y));
    SECTION("moving to another row's hover cell closes it and opens the new row's at once") {
      const int closes = h.owner.closes;
      h.restOn(5);
      // A single tick is enough here. The wait of a second applies to the first preview, and an
      // open one moves on to the next row without it.
      h.platform->tick(11.25);
      CHECK(h.owner.closes == closes + 1);
      REQUIRE(h.owner.triggered.size() == 2);
      CHECK(U_val::equalShallow(h.owner.triggered[1], h.idOfRow(4)));
    }
    SECTION("with the pointer over the preview it stays open") {
      const int closes = h.owner.closes;
      h.owner.pointerOverPreview = true;
      // The pointer is far outside the chooser, so the owner's answer that it is over the preview
      // is what keeps the preview open.
      h.platform->pointer = glm::dvec2(2000, 2000);
      h.tickUntil(12);
      CHECK(h.owner.closes == closes);
      CHECK(h.owner.hoverWindowOpen);
    }
    SECTION("leaving the rows closes it") {
      h.platform->pointer = glm::dvec2(2000, 2000);
      h.platform->tick(11.25);
      CHECK_FALSE(h.owner.hoverWindowOpen);
      CHECK(h.chooser->openHoverRow() == -1);
    }
  }
  SECTION("never while a button is held") {
    h.platform->buttons = 1;
    h.tickUntil(14);
    CHECK(h.owner.triggered.empty());
  }
  SECTION("a cell of another column opens nothing") {
    // The constructor of the case rested on the hover column first, so this also shows that moving
    // to another column calls off a preview still waiting to open.
    h.restOn(3, 0);
    h.tickUntil(13);
    CHECK(h.owner.triggered.empty());
  }
  SECTION("the timer stops 5 s after the last move") {
    h.tickUntil(14.9);
    CHECK(h.platform->timers.size() == 1);
    // The last move was at 10, so the timer still runs at 14.9 and is gone by 15.05. Ticks do not
    // count as moves, and an id of 0 means that no timer is set.
    h.tickUntil(15.05);
    CHECK(h.platform->timers.empty());
    CHECK(h.chooser->hoverTimerId() == 0);
  }
}

TEST_CASE("Cells of the hover column given as elements open the preview", "[dialog][chooser][hover]") {
  // The effect chooser's icons are such cells: they move no cursor, but the
  // pointer resting on one opens that row's preview.
  Hovering h(true);
  REQUIRE(nodeHasClass(nodeChildAt(h.row(3), 1), U::internSymbol(u"swatch")));
  h.platform->now = 10;
  h.restOn(3);
  CHECK(h.chooser->cursorRow() == 0);
  h.tickUntil(11.2);
  REQUIRE(h.owner.triggered.size() == 1);
  CHECK(U_val::equalShallow(h.owner.triggered[0], h.idOfRow(2)));
  CHECK(h.chooser->cursorRow() == 0);
  SECTION("a text cell of another column still moves the cursor and opens nothing more") {
    h.restOn(5, 0);
    CHECK(h.chooser->cursorRow() == 4);
    h.tickUntil(13);
    CHECK(h.owner.triggered.size() == 1);
    // Leaving the hover column closes the preview that was open, even though the pointer is still
    // over the rows.
    CHECK_FALSE(h.owner.hoverWindowOpen);
  }
}

TEST_CASE("A chooser goes with its window", "[dialog][chooser]") {
  // Taken before any chooser opens, so the checks compare with this count and do not rely on it
  // being zero.
  const int32_t before = K_chooserObject::liveCount();
  {
    Hovering h;
    CHECK(K_chooserObject::liveCount() == before + 1);
    h.restOn(2);
    REQUIRE(h.platform->timers.size() == 1);
    REQUIRE(h.chooser->customSelectorBar() == nullptr);
    h.window = U_val();
    CHECK(K_chooserObject::liveCount() == before);
    // The platform's table holds bare handler pointers, so a timer that outlived its chooser would
    // call a destroyed object at the next tick.
    CHECK(h.platform->timers.empty());
  }
  SECTION("and with a selector bar") {
    Choosers c;
    c.owner.selectorInfo = U::read(
        u"{[extractablesRowFilter [[[colour = [\"red\" red]]]]] [orderedReferenceablePropertyKeys [colour]]"
        u" [orderedReferenceablePropertyCustomSelectorTexts [\"Colour: red\"]]}");
    c.open(u"[]", U_val::newArray(
                      {U_val(S::kw_customSelectorDomEventHandlerNonReferencingObject.get()), U::read(u"{[h 1]}")}));
    c.render();
    REQUIRE(c.chooser->customSelectorBar());
    c.window = U_val();
    CHECK(K_chooserObject::liveCount() == before);
  }
  SECTION("a window that is not a chooser's has none") {
    Choosers c;
    CHECK_FALSE(K_dialog::chooserObjectOfWindow(U_val(5)));
    c.open();
    // The window value is still held, so the object exists, but a closed window must no longer
    // give out its chooser.
    windowOf(c.window)->setClosed(true);
    CHECK_FALSE(K_dialog::chooserObjectOfWindow(c.window));
  }
}

TEST_CASE("The rem adjustment", "[dialog][chooser]") {
  Choosers c;
  c.open(u"[:emToPoints 10 :remAdjustment 1.5]");
  // The adjustment multiplies the given size: 10 * 1.5 = 15. Setting the window's size later works
  // backwards, 30 / 10 = 3, so the adjustment is derived from the current size and the base.
  CHECK(windowOf(c.window)->emToPoints() == Approx(15));
  CHECK(c.chooser->currentRemAdjustment() == Approx(1.5));
  windowOf(c.window)->setEmToPoints(30);
  CHECK(c.chooser->currentRemAdjustment() == Approx(3));
}

TEST_CASE("Context types of custom selectors", "[dialog][chooser][selectors]") {
  CHECK(customSelectorContextMenuType(U::internSymbol(u"colour"), 9) == U::internSymbol(u"colour##9"));
  CHECK(customSelectorContextMenuType(U::internSymbol(u"size"), -1) == U::internSymbol(u"size##-1"));
  std::u16string longKey(300, u'k');
  U_symbol* type = customSelectorContextMenuType(U::internSymbol(longKey.c_str()), 1);
  // The key of 300 letters with "##1" would make 303 characters; the name is cut to 199.
  CHECK(stringified(U_val(type)).size() == 199);
}

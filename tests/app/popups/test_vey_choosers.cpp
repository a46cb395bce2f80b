// The effect previewer and the two choosers as the application opens them:
// the previewer's size and parameters, the choosers' options and saved
// geometry, their commands, and what the choice of a row queues.
#include <catch.hpp>

#include <mutex>
#include <string>

#include "app/popups/vey_transient_host_api.h"
#include "app/preview/vey_vdl_previewer.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/dialog/k_chooser.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_null_window.h"
#include "k/script/k_operation_slots.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "popups_fixture.h"
#include "u/base/u_log.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"

using namespace popupsTest;

namespace {

// The log lines written while it lives.
struct LogCapture {
  // Text accumulates across calls to the sink, so a search may match a phrase whether it was
  // logged in one piece or several.
  std::string text;
  LogCapture() {
    // The sink captures this object's address, so the capture must stay where it was built. Bytes
    // are appended by count, and no terminating zero is relied on.
    U::setLogSink([this](const char* bytes, int count) { text.append(bytes, size_t(count)); });
  }
  // An empty sink is installed so that no later log line calls into the dead object. A sink set
  // before the capture is not brought back.
  ~LogCapture() { U::setLogSink(U_logSink()); }
};

// Sends one chooser command the way a chooser window would. The type is the rowSourceCallbackId
// from the chooser's options: 0 for effects, 1 for orders. The callback must return Ok even for a
// command that does nothing; such a command shows itself by an undefined answer. The parsed map is
// local, so tests that read what the callback writes into it call handleCallback themselves.
U_val chooserCommand(PopupsFixture& f, int32_t type, const char16_t* map) {
  U_val data = U::read(map);
  U_val answer;
  REQUIRE(f.app->handleCallback(&answer, type, S::chooser.get(), data) == Ok);
  return answer;
}

U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

}  // namespace

TEST_CASE("The previewer: a square of twice the parent's font, and the effect's parameters") {
  PopupsFixture f;
  REQUIRE(f.app);
  Vey_transientWindows* t = f.transients();
  OwnerWindow* parent = f.appWindow();
  REQUIRE(parent);

  // The vdl here is two spaces, which counts as blank, so the text shown comes from the
  // description.
  SECTION("a parts row's description, size, duration and delay") {
    // 13.5 points at 96 dots per inch: a font of 18 pixels.
    U_val row =
        U::read(u"{[vdl \"  \"] [description \"3\\\" red peony\"] [size 76200] [duration 2500] [internalDelay 500]}");
    REQUIRE(t->openVdlPreviewer(row.getMapZ(), {300, 400}, parent) == Ok);
    REQUIRE(f.opened.size() == 1);
    const U_val& options = f.opened[0].options;
    CHECK(f.opened[0].kind == "previewer");
    CHECK(options.getArrayZ()->valAtIndex(0).toStdString() == "3\" red peony");
    U_map* parameters = options.getArrayZ()->valAtIndex(1).getMapZ();
    REQUIRE(parameters);
    // Size is divided by a million on its way to caliber: 76200 becomes 0.0762. The comparison is
    // approximate because the quotient need not be an exact double.
    CHECK(parameters->valAtKey(sym(u"caliber")).doublePermissiveZ() == Approx(0.0762));
    // Duration and internalDelay are divided by 1000: 2500 becomes 2.5, and 500 becomes a prefire
    // of 0.5.
    CHECK(parameters->valAtKey(S::duration.get()) == U_val(2.5));
    CHECK(parameters->valAtKey(sym(u"prefire")) == U_val(0.5));
    // The row has no height, and the parameter is left out instead of being passed as zero.
    CHECK(parameters->valAtKey(S::height.get()).isUndefined());
    CHECK(option(options, u"widthPixels") == U_val(38));
    CHECK(option(options, u"heightPixels") == U_val(38));
    CHECK(option(options, u"xPixels") == U_val(300.0));
    CHECK(option(options, u"yPixels") == U_val(400.0));
    // The pointer travels as void*, which loses its type, so it must be made from the Vey_appApi
    // base. A void* made from another class of the same object could hold a different address, and
    // reading it back as Vey_appApi* would then be wrong.
    CHECK(option(options, u"appPointer") == U_val(static_cast<void*>(static_cast<Vey_appApi*>(&f.app->face()))));
    CHECK(K_dialogOptions::windowOfValue(option(options, u"parent")) == parent);
    CHECK(t->isPopupOpenFor(S::vdlPreviewer.get()));
    CHECK_FALSE(f.app->face().openContextMenuType(nullptr) == Ok);
    // One previewer at a time.
    CHECK(t->openVdlPreviewer(row.getMapZ(), {0, 0}, parent) == 1);
  }
  SECTION("the size follows the font") {
    struct Case {
      double fontPixels;
      int32_t size;
    };
    // Plain doubling would fail this table: 12 gives 24, but 18 gives 38 and 20 gives 42. A font
    // of 0 gives a size of 0 and no minimum.
    for (const Case& c : {Case{18, 38}, Case{12, 24}, Case{0, 0}, Case{20, 42}}) {
      INFO(c.fontPixels);
      CHECK(Vey_transientWindows::previewerSizePixels(c.fontPixels) == c.size);
    }
  }
  SECTION("the vdl text is the description when it holds more than white space") {
    U_val row = U::read(u"{[vdl \"peony red\"] [description \"other\"] [height 120.5] [partType shell]}");
    REQUIRE(t->openVdlPreviewer(row.getMapZ(), {0, 0}, parent) == Ok);
    CHECK(f.opened[0].options.getArrayZ()->valAtIndex(0).toStdString() == "peony red");
    // Height is handed over unscaled, 120.5 in and 120.5 out, unlike size and duration. The part
    // type shell is accepted here, while rack is refused below.
    CHECK(f.opened[0].options.getArrayZ()->valAtIndex(1).getMapZ()->valAtKey(S::height.get()) == U_val(120.5));
  }
  SECTION("refused: no description, a part type that is none, no previewer window") {
    // In turn: both texts blank, a symbol that is not an accepted part type, a part type that is
    // not a symbol, and a row with no keys at all. Each must be refused with 1.
    const char16_t* refused[] = {u"{[vdl \" \"] [description \"\"]}", u"{[description \"peony\"] [partType rack]}",
                                 u"{[description \"peony\"] [partType 7]}", u"{}"};
    for (const char16_t* text : refused) {
      INFO(U_val(text).toStdString());
      U_val row = U::read(text);
      CHECK(t->openVdlPreviewer(row.getMapZ(), {0, 0}, parent) == 1);
    }
    // Nothing was recorded, so the refusals came before any window was asked for.
    CHECK(f.opened.empty());
    // Now the row is good but the opener yields no window. The call must still answer 1 and leave
    // no popup marked as open.
    f.openers->previewerExists = false;
    U_val row = U::read(u"{[description \"peony\"]}");
    CHECK(t->openVdlPreviewer(row.getMapZ(), {0, 0}, parent) == 1);
    CHECK_FALSE(t->popupOpen());
  }
}

TEST_CASE("The previewer's window comes from the installed previewer built-in") {
  PopupsFixture f;
  REQUIRE(f.app);
  U_evaluator* ev = f.app->evaluator();
  REQUIRE(ev);
  Vey_transientOpenerApi openers;
  // The same two leading elements the previewer is opened with, text and parameters, which is why
  // the built-in below must see a length of 2.
  U_val options = U_val::newArray({U_val::newText(u"red peony"), U_val::newMap()});
  // None installed: no window, and the evaluator's value is left alone.
  K_operationSlots::fill(K_operationSlots::Slot::vdlPreviewer, nullptr);
  // The 7 is a marker. The built-in returns its window through the evaluator's value, so the
  // opener has to put the earlier value back after reading the result.
  ev->setValue(U_val(7));
  CHECK(openers.newVdlPreviewerWindow(f.app->platform(), ev, options.getArrayZ()).isUndefined());
  // Stays at -1 if the built-in is never called or is called without an array, so neither can pass
  // for an empty argument list.
  int32_t seen = -1;
  K_operationSlots::fill(K_operationSlots::Slot::vdlPreviewer, [&seen](K_platformApi*, U_evaluator* e, U_array* args) {
    seen = args ? args->length() : -1;
    e->setValue(U_val(S::vdlPreviewer.get()));
  });
  CHECK(openers.newVdlPreviewerWindow(f.app->platform(), ev, options.getArrayZ()) == U_val(S::vdlPreviewer.get()));
  CHECK(seen == 2);
  // Although the built-in set the value to its own symbol, the 7 must be there again.
  U_val after;
  ev->getValue(&after);
  CHECK(after == U_val(7));
  // The slot outlives this test and the lambda in it refers to the local variable seen, so it must
  // be emptied before the test returns.
  K_operationSlots::fill(K_operationSlots::Slot::vdlPreviewer, nullptr);
}

// Quitting with the previewer open: the application goes while the
// previewer's map may live on (a script's value, its own page's actions).
// It closes first, so that no frame of it draws for an application that
// is gone.
TEST_CASE("The previewer closes before the application goes") {
  PopupsFixture f;
  REQUIRE(f.app);
  Vey_vdlPreviewers::install();
  Vey_transientWindows* t = f.transients();
  // Without the fixture's recording openers, the call below reaches the installed previewer and
  // makes a real one with a window and a timer.
  t->setOpeners(nullptr);
  REQUIRE(t->openVdlPreviewerWindow(U_val::newText(u"red peony"), U_val::newMap(), {0, 0}, 38, f.appWindow()) == Ok);
  // This reference keeps the previewer's map alive through the close. Without it the previewer
  // pointer could dangle in the checks after closeForQuit.
  U_val held = t->popup();
  Vey_vdlPreviewer* previewer = Vey_vdlPreviewers::ofMap(held);
  REQUIRE(previewer);
  REQUIRE(previewer->window());
  // What the application's quit (and its destructor) does first.
  t->closeForQuit();
  // Closing has to drop the window, the timer and the playing state together; one left over could
  // lead to another frame.
  CHECK(previewer->window() == nullptr);
  CHECK(previewer->timerId() == 0);
  CHECK_FALSE(previewer->playing());
  // Its timer's late tick draws nothing.
  previewer->tick();
  CHECK(previewer->window() == nullptr);
  // The map is let go only after the last use of the previewer pointer, and then the shared slot
  // is emptied for later tests.
  held = U_val();
  K_operationSlots::fill(K_operationSlots::Slot::vdlPreviewer, nullptr);
}

TEST_CASE("The choosers' options, in their order") {
  U_val source = U_val::newMap();
  // The whole array is compared as printed text, so a moved option or a changed number format
  // fails as well as a wrong value. The five column widths add up to 1: twice 0.29 and three times
  // 0.14.
  CHECK(
      printed(Vey_transientWindows::newChooserOptions(S::chooseOrderForQuotas.get(), U_val::newText(u"abc"),
                                                      source.getMapZ())) ==
      "[:widthPoints 680 :heightPoints 425 :rowSourceCallbackId 1 :rowSource {} :emToPoints 12 :remAdjustment 1.0 "
      ":formattedColumnWidths [0.29 0.29 0.14 0.14 0.14] :initialFilterPhrase #[\"abc\"] :title #[\"||Choose order\"] "
      ":kmlElementClasses [partButtonView]]");
  // The effect chooser adds the selector and hover options, which the order chooser lacks. Its
  // fifteen widths also add up to 1: fourteen of 0.065 make 0.91, plus one of 0.09. The 2000004
  // returns in the types of the column menus.
  CHECK(printed(Vey_transientWindows::newChooserOptions(S::chooseEffectForEvent.get(), U_val::newText(u""),
                                                        source.getMapZ())) ==
        "[:widthPoints 700 :heightPoints 437 :rowSourceCallbackId 0 :rowSource {} :emToPoints 12 :remAdjustment 0.8 "
        ":customSelectorCollectionId 2000004 :customSelectorDomEventHandlerNonReferencingObject #<@1> "
        ":collectionSelectorId 2000005 :hoverColumnIndex 0 :formattedColumnWidths [0.065 0.09 0.065 0.065 0.065 "
        "0.065 0.065 0.065 0.065 0.065 0.065 0.065 0.065 0.065 0.065] :initialFilterPhrase #[\"\"] :title #[\"||Choose "
        "effect\"] :kmlElementClasses [partButtonView]]");
  // Several contexts share one kind, and the kind is the prefix of the saved geometry's setting
  // names. Both effect contexts therefore read and write the same chooseEffect settings.
  struct Kind {
    const char16_t* context;
    const char16_t* kind;
  };
  for (const Kind& k :
       {Kind{u"chooseOrderForQuotas", u"chooseOrder"}, Kind{u"chooseOrderToUpdate", u"chooseOrder"},
        Kind{u"chooseEffectForEvent", u"chooseEffect"}, Kind{u"chooseEffectAndInsertEvent", u"chooseEffect"}})
    CHECK(Vey_transientWindows::chooserKind(sym(k.context)) == sym(k.kind));
  // An unknown context has no kind and gives null, not a default kind.
  CHECK(Vey_transientWindows::chooserKind(sym(u"chooseNothing")) == nullptr);
}

TEST_CASE("Opening a chooser: refusals, the parent and the saved geometry") {
  PopupsFixture f;
  REQUIRE(f.app);
  Vey_transientWindows* t = f.transients();
  SECTION("refused without a show, for another context, over an open chooser or popup") {
    // The context is valid, so the missing show alone causes this refusal. The next one has a show
    // but a context that belongs to a menu.
    CHECK(t->openChooser(S::chooseEffectForEvent.get(), U_val::newText(u"")) == 1);
    REQUIRE(f.newShow() != 0);
    CHECK(t->openChooser(S::terrain.get(), U_val::newText(u"")) == 1);
    REQUIRE(f.openMenu(u"{[contextType terrain]}") == Ok);
    CHECK(t->openChooser(S::chooseEffectForEvent.get(), U_val::newText(u"")) == 1);
    // The menu has to be closed before the order chooser can open; an open popup blocks a chooser
    // just as another chooser does.
    CHECK(t->closePopup(false) == Ok);
    REQUIRE(t->openChooser(S::chooseOrderForQuotas.get(), U_val::newText(u"")) == Ok);
    CHECK(t->openChooser(S::chooseEffectForEvent.get(), U_val::newText(u"")) == 1);
    // The two entries are the menu and the order chooser. None of the refused calls reached an
    // opener, and the context below is still that of the first chooser.
    CHECK(f.opened.size() == 2);
    CHECK(t->chooserContext() == S::chooseOrderForQuotas.get());
  }
  SECTION("without saved geometry: the default size and the app window as parent") {
    REQUIRE(f.newShow() != 0);
    REQUIRE(t->openChooser(S::chooseOrderToUpdate.get(), U_val::newText(u"x")) == Ok);
    const U_val& options = f.opened.back().options;
    CHECK(option(options, u"widthPoints") == U_val(680));
    CHECK(option(options, u"heightPoints") == U_val(425));
    CHECK(K_dialogOptions::windowOfValue(option(options, u"parent")) == f.app->appWindow());
    // With nothing saved the geometry options are absent altogether, so no zero position or size
    // can be taken for a real one.
    CHECK_FALSE(hasOption(options, u"clientPos"));
    CHECK_FALSE(hasOption(options, u"clientRect"));
  }
  SECTION("the saved position, size and rem adjustment of the kind") {
    REQUIRE(f.newShow() != 0);
    struct Saved {
      const char16_t* name;
      double value;
    };
    // The settings are saved under the kind, not the context, so chooseEffectAndInsertEvent below
    // must pick them up.
    for (const Saved& s : {Saved{u"chooseEffect-clientPosX", 10}, Saved{u"chooseEffect-clientPosY", 20},
                           Saved{u"chooseEffect-clientRectX", 300}, Saved{u"chooseEffect-clientRectY", 200},
                           Saved{u"chooseEffect-remAdjustment", 1.25}})
      f.app->settings()->setPerUserSetting(sym(s.name), U_val(s.value));
    // The order chooser's are its own.
    f.app->settings()->setPerUserSetting(sym(u"chooseOrder-clientPosX"), U_val(99.0));
    REQUIRE(t->openChooser(S::chooseEffectAndInsertEvent.get(), U_val::newText(u"")) == Ok);
    const U_val& options = f.opened.back().options;
    // The option clientPos is followed by two values, x and then y; clientRect has the same shape.
    // The order chooser's 99 must not appear here.
    CHECK(option(options, u"clientPos", 1) == U_val(10.0));
    CHECK(option(options, u"clientPos", 2) == U_val(20.0));
    CHECK(option(options, u"clientRect", 1) == U_val(300.0));
    CHECK(option(options, u"clientRect", 2) == U_val(200.0));
    CHECK(option(options, u"remAdjustment") == U_val(1.25));
    // The default options already hold a remAdjustment. The saved 1.25 must take its place, so the
    // key is counted to show that it was not added a second time.
    int rems = 0;
    for (uint32_t i = 0; i < options.getArrayZ()->length(); ++i)
      if (printed(options.getArrayZ()->valAtIndex(i)) == ":remAdjustment") ++rems;
    CHECK(rems == 1);
    CHECK(t->closePopupAndChooser(false) == Ok);
    // Half a position is no position.
    REQUIRE(t->openChooser(S::chooseOrderForQuotas.get(), U_val::newText(u"")) == Ok);
    // The order chooser has only the X setting, 99, and no Y. Both are needed for the option to be
    // written.
    CHECK_FALSE(hasOption(f.opened.back().options, u"clientPos"));
  }
}

TEST_CASE("The chooser's commands and the choice of a row") {
  PopupsFixture f;
  REQUIRE(f.app);
  Vey_transientWindows* t = f.transients();
  REQUIRE(f.newShow() != 0);
  Vey_editSessionApi* parts = f.app->activeShow()->tables().session(Vey_tables::KindParts);
  REQUIRE(parts);
  U_val rows = U::read(u"[{[partNumber P1] [description \"red peony\"]}]");
  REQUIRE(parts->insertRowMaps(rows.getArrayZ()) == Ok);
  U_array* stored = parts->rowStore()->rows();
  REQUIRE(stored->length() == 1);
  // The session gives the row its sid on insertion. The chooser names rows by that number in
  // assembledRowId, so the test reads it back instead of assuming one.
  const int32_t sid = stored->mapAtIndexZ(0)->valAtKey(S::sid.get()).intStrictZ();
  // Printed from the stored row, because insertion adds fields such as sid that the queued
  // commands will carry too.
  const std::string row = printed(U_val(true, stored->mapAtIndexZ(0)));
  const std::string digits = std::to_string(sid);
  // The digits are plain ASCII, so copying them one by one into 16-bit characters is enough. The
  // number stands in the command without quotes, as an integer.
  const std::u16string choose =
      u"{[command chooseRow] [assembledRowId " + std::u16string(digits.begin(), digits.end()) + u"]}";

  SECTION("an effect inserted as events: the count only above 1") {
    REQUIRE(t->openChooser(S::chooseEffectAndInsertEvent.get(), U_val::newText(u"")) == Ok);
    // Collection 2 is the active show's own parts, where the row was inserted. With another
    // collection the same id finds nothing, as a later section shows.
    t->setChooserCollectionId(2);
    t->setInsertCount(3);
    CHECK(chooserCommand(f, 0, choose.c_str()).isUndefined());
    // A count of 3 is appended as a last argument. With a count of 1 the argument is left out, not
    // written as 1.
    CHECK(f.lastQueued() == "[addEvent <application> " + row + " 3]");
    t->setInsertCount(1);
    chooserCommand(f, 0, choose.c_str());
    CHECK(f.lastQueued() == "[addEvent <application> " + row + "]");
    // One sound for each accepted choice. The second choice works without opening the chooser
    // again.
    CHECK(f.sounds.played == (std::vector<std::string>{"operation", "operation"}));
  }
  SECTION("an effect for the event replaces its part") {
    REQUIRE(t->openChooser(S::chooseEffectForEvent.get(), U_val::newText(u"")) == Ok);
    t->setChooserCollectionId(2);
    chooserCommand(f, 0, choose.c_str());
    CHECK(f.lastQueued() == "[replacePart <application> " + row + " :selectPart]");
  }
  SECTION("a press on an effect row starts a drag of its part between windows") {
    REQUIRE(t->openChooser(S::chooseEffectAndInsertEvent.get(), U_val::newText(u"")) == Ok);
    t->setChooserCollectionId(2);
    const std::u16string drag =
        u"{[command buttonDragAndDropBegin] [assembledRowId " + std::u16string(digits.begin(), digits.end()) + u"]}";
    // The answer true says that a drag began; a refused press leaves it undefined.
    CHECK(chooserCommand(f, 0, drag.c_str()) == U_val(true));
    U_symbol* type = nullptr;
    U_val data;
    REQUIRE(f.app->platform()->dragPayload(&type, &data) == Ok);
    CHECK(type == S::corvelPart.get());
    CHECK(printed(data) == row);
    // The press queues nothing: the drop (or the release over the rows)
    // decides.
    CHECK(f.queue->length() == 0);
    // The first payload must be cleared, or the check below would find it and could not tell
    // whether the unknown row had started a drag.
    f.app->platform()->clearDragPayload();
    // A row the collection does not hold starts none.
    CHECK(chooserCommand(f, 0, u"{[command buttonDragAndDropBegin] [assembledRowId 99999]}").isUndefined());
    CHECK(f.app->platform()->dragPayload(&type, &data) == 1);
  }
  SECTION("an order chooser drags nothing") {
    REQUIRE(t->openChooser(S::chooseOrderForQuotas.get(), U_val::newText(u"")) == Ok);
    // The row exists and its id matches, so only the kind of chooser can be what refuses the drag.
    t->setOrderRows(U::read(u"[{[assembledRowId 5] [csvData \"P1\\t3\"]}]"));
    CHECK(chooserCommand(f, 1, u"{[command buttonDragAndDropBegin] [assembledRowId 5]}").isUndefined());
    CHECK(f.app->platform()->dragPayload(nullptr, nullptr) == 1);
  }
  SECTION("a row the chooser's collection does not hold queues nothing") {
    REQUIRE(t->openChooser(S::chooseEffectForEvent.get(), U_val::newText(u"")) == Ok);
    // The generic effects (no collection here) do not hold the show's row.
    t->setChooserCollectionId(1);
    // This row is real but belongs to another collection than the one chosen; the next id belongs
    // to none. Both end the same way, with neither a command nor a sound.
    chooserCommand(f, 0, choose.c_str());
    chooserCommand(f, 0, u"{[command chooseRow] [assembledRowId 99999]}");
    CHECK(f.queue->length() == 0);
    CHECK(f.sounds.played.empty());
  }
  SECTION("an order for quotas: its rows queued and logged") {
    REQUIRE(t->openChooser(S::chooseOrderForQuotas.get(), U_val::newText(u"")) == Ok);
    // The wanted order stands second, so taking the first row without comparing ids would fail.
    t->setOrderRows(
        U::read(u"[{[assembledRowId 4] [csvData \"x\"]} {[assembledRowId 5] [csvData \"P1\\t3\\nP2\\t4\"]}]"));
    LogCapture log;
    chooserCommand(f, 1, u"{[command chooseRow] [assembledRowId 5]}");
    // Newlines split csvData into rows and tabs into cells: P1, tab, 3, newline, P2, tab, 4
    // becomes two rows of two cells. The cells stay text, so 3 is not turned into a number. The
    // quote keeps the evaluator from running the list as a call.
    CHECK(f.lastQueued() == "[safeApplyOrderQuotas <application> [quote [[#[\"P1\"] #[\"3\"]] [#[\"P2\"] #[\"4\"]]]]]");
    CHECK(log.text.find("CHOOSE ORDER FOR QUOTAS = {") != std::string::npos);
    CHECK(log.text.find("ORDER IS: {") != std::string::npos);
    CHECK(f.sounds.played == std::vector<std::string>{"operation"});
  }
  SECTION("an order as the web service sent it: found by its orderId") {
    REQUIRE(t->openChooser(S::chooseOrderForQuotas.get(), U_val::newText(u"")) == Ok);
    t->setOrderRows(U::read(u"[{[orderId SO_4] [csvData \"x\"]} {[orderId SO_5] [csvData \"P1\\t3\"]}]"));
    // The rows carry no assembledRowId here, and the id sent is a symbol instead of a number. It
    // is matched against orderId.
    chooserCommand(f, 1, u"{[command chooseRow] [assembledRowId SO_5]}");
    CHECK(f.lastQueued() == "[safeApplyOrderQuotas <application> [quote [[#[\"P1\"] #[\"3\"]]]]]");
  }
  SECTION("an order to update: sent with the show's usage") {
    Vey_editSessionApi* script = f.app->activeShow()->tables().session(Vey_tables::KindScript);
    REQUIRE(script);
    // Two events use the same part, so the show has some usage to send. The orders below need no
    // csvData, since an update sends data out instead of reading it.
    U_val events = U::read(u"[{[partNumber P1] [actionTime 1000]} {[partNumber P1] [actionTime 2000]}]");
    REQUIRE(script->insertRowMaps(events.getArrayZ()) == Ok);
    REQUIRE(t->openChooser(S::chooseOrderToUpdate.get(), U_val::newText(u"")) == Ok);
    t->setOrderRows(U::read(u"[{[orderId SO_4]} {[orderId SO_5]}]"));
    chooserCommand(f, 1, u"{[command chooseRow] [assembledRowId SO_5]}");
    const std::string queued = f.lastQueued();
    // Searching backwards from position 0 makes this a test of the beginning only. The usage that
    // follows is checked just for naming the part.
    CHECK(queued.rfind("[safeUpdateOrder <application> [quote SO_5] [quote [", 0) == 0);
    CHECK(queued.find("P1") != std::string::npos);
    CHECK(f.sounds.played == std::vector<std::string>{"operation"});
  }
  SECTION("an order whose csvData is no table: an error message, nothing applied") {
    REQUIRE(t->openChooser(S::chooseOrderForQuotas.get(), U_val::newText(u"")) == Ok);
    // One csvData is empty text and the other is not text at all. Both must lead to the same
    // message.
    t->setOrderRows(U::read(u"[{[assembledRowId 5] [csvData \"\"]} {[assembledRowId 6] [csvData 17]}]"));
    for (const char16_t* id :
         {u"{[command chooseRow] [assembledRowId 5]}", u"{[command chooseRow] [assembledRowId 6]}"}) {
      while (f.queue->length() > 0) f.queue->removeAtIndex(0);
      chooserCommand(f, 1, id);
      CHECK(f.lastQueued() == "[veyMessageDialog <application> #[\"||Error reading order.\"] :error]");
    }
    // An id no order has: nothing at all.
    while (f.queue->length() > 0) f.queue->removeAtIndex(0);
    chooserCommand(f, 1, u"{[command chooseRow] [assembledRowId 7]}");
    // An unknown id is silent, unlike a known order with unreadable data, which reports an error.
    CHECK(f.queue->length() == 0);
  }
  SECTION("the hover, selector and row-source commands") {
    REQUIRE(t->openChooser(S::chooseEffectForEvent.get(), U_val::newText(u"")) == Ok);
    // The callback answers ok and writes its findings into this map, so the test keeps the map and
    // calls handleCallback directly.
    U_val info = U::read(u"{[command testHoverWindow] [x 5.0] [y 5.0]}");
    U_val answer;
    REQUIRE(f.app->handleCallback(&answer, 0, S::chooser.get(), info) == Ok);
    CHECK(answer == U_val(S::ok.get()));
    CHECK(info.getMapZ()->valAtKey(S::hoverWindowOpen.get()) == U_val(false));
    CHECK(info.getMapZ()->valAtKey(S::screenPosOverHoverWindow.get()) == U_val(false));
    REQUIRE(t->openVdlPreviewerWindow(U_val::newText(u"peony"), U_val::newMap(), {0, 0}, 38, nullptr) == Ok);
    // The same map is used again, so the earlier false must be overwritten, not kept because the
    // key is already there.
    REQUIRE(f.app->handleCallback(&answer, 0, S::chooser.get(), info) == Ok);
    CHECK(info.getMapZ()->valAtKey(S::hoverWindowOpen.get()) == U_val(true));
    // Closing the hover window takes the previewer away but must leave the chooser beneath it
    // open.
    CHECK(chooserCommand(f, 0, u"{[command closeHoverWindow]}") == U_val(S::ok.get()));
    CHECK_FALSE(t->popupOpen());
    CHECK(t->chooserOpen());
    U_val selector = U::read(u"{[command collectionSelectorInfo]}");
    t->setChooserCollectionId(3);
    REQUIRE(f.app->handleCallback(&answer, 0, S::chooser.get(), selector) == Ok);
    CHECK(selector.getMapZ()->valAtKey(S::beingChanged.get()) == U_val(false));
    CHECK(printed(selector.getMapZ()->valAtKey(S::collectionSelectorText.get())) == "#[\"||My effects\"]");
    CHECK(chooserCommand(f, 1, u"{[command testAndUpdateFormattedRows]}") == U_val(S::ok.get()));
    // An unknown command is not a failure: the helper still requires Ok, and only the answer is
    // undefined.
    CHECK(chooserCommand(f, 0, u"{[command noSuchCommand]}").isUndefined());
  }
}

TEST_CASE("Commands from prototypes fill the context's values in nested arrays") {
  PopupsFixture f;
  REQUIRE(f.app);
  U_val context = U::read(u"{[sid 7] [timeMs 1500] [cellCoordinates {[row 2]}] [windowType script]}");
  U_val command;
  // Names beginning with this are replaced at every depth, and the nesting is kept. The sid 7 and
  // time 1500 land at their own levels, and thisCellCoordinates, alone in its array, becomes an
  // array holding the map. The session's name becomes the application itself. Other symbols, such
  // as f, stay.
  REQUIRE(f.app->enqueueCommandFromPrototype(
              &command,
              U::read(u"[f thisChoreographySession [thisSid [thisTimeMs [thisCellCoordinates]]] thisWindowType]"),
              context.getMapZ(), nullptr) == Ok);
  f.queue->push(command);
  CHECK(f.lastQueued() == "[f <application> [7 [1500 [{[row 2]}]]] script]");
}

TEST_CASE("The tables of a collection: the show's own effects first") {
  // These pointers do not own the collections; the application does. The vector is declared before
  // the fixture, so it outlives the application built from the factory that refers to it.
  std::vector<appWindowsTest::CollectionDouble*> collections;
  // The factory has to be replaced before the fixture is built, because the application makes its
  // collections while it is being constructed.
  Vey_appFactories::installed().effectCollection = [&collections](Vey_appApi*, int, bool, int32_t, U_array*) {
    auto collection = std::make_unique<appWindowsTest::CollectionDouble>();
    collections.push_back(collection.get());
    return std::unique_ptr<Vey_auxParts>(std::move(collection));
  };
  PopupsFixture f;
  REQUIRE(f.app);
  REQUIRE(collections.size() == 2);
  const int32_t first = f.newShow();
  const int32_t second = f.newShow();
  // The newest show is the active one. The first show's session is therefore a different table and
  // can play the part of another collection.
  REQUIRE(f.app->activeShow() == f.app->shows()->showById(second));
  // My effects stand in with the first show's parts session.
  Vey_editSessionApi* mine = f.app->shows()->showById(first)->tables().session(Vey_tables::KindParts);
  collections[1]->session = mine;
  K_table* tables[4] = {};
  int count = 0;
  REQUIRE(f.app->tablesOfCollection(tables, 4, &count, 3) == Ok);
  // The order matters as much as the count: the active show's table comes first, then that of
  // collection 3.
  REQUIRE(count == 2);
  CHECK(tables[0] == f.app->activeShow()->tables().session(Vey_tables::KindParts)->table());
  CHECK(tables[1] == mine->table());
  // The capacity holds: only the show's own.
  REQUIRE(f.app->tablesOfCollection(tables, 1, &count, 3) == Ok);
  // With room for one table, the call still succeeds and reports what it wrote, not what it could
  // have found.
  CHECK(count == 1);
  // An effects file that is not open adds nothing.
  REQUIRE(f.app->tablesOfCollection(tables, 4, &count, 4) == Ok);
  CHECK(count == 1);
  // The session belongs to a show of the application, so the double lets go of it before the
  // fixture is torn down.
  collections[1]->session = nullptr;
}

TEST_CASE("A real chooser: the geometry saved with every choice, the hover previewer over a row") {
  PopupsFixture f;
  REQUIRE(f.app);
  Vey_transientWindows* t = f.transients();
  REQUIRE(f.newShow() != 0);
  Vey_editSessionApi* parts = f.app->activeShow()->tables().session(Vey_tables::KindParts);
  U_val rows = U::read(u"[{[partNumber P1] [description \"red peony\"] [duration 2000]}]");
  REQUIRE(parts->insertRowMaps(rows.getArrayZ()) == Ok);
  const int32_t sid = parts->rowStore()->rows()->mapAtIndexZ(0)->valAtKey(S::sid.get()).intStrictZ();
  // The dialog layer's chooser, the recording previewer.
  struct RealChooser : RecordingOpeners {
    using RecordingOpeners::RecordingOpeners;
    // Goes past the recording version to the base class, so a real chooser window is made and no
    // chooser entry is recorded. Previewers and menus are still recorded in the same list.
    U_val openChooser(K_platformApi* platform, U_evaluator* ev, const U_array* options) override {
      return Vey_transientOpenerApi::openChooser(platform, ev, options);
    }
  };
  t->setOpeners(std::make_unique<RealChooser>(&f.opened));
  REQUIRE(t->openChooser(S::chooseEffectForEvent.get(), U_val::newText(u"")) == Ok);
  K_chooserObject* chooser = K_dialog::chooserObjectOfWindow(t->chooser());
  REQUIRE(chooser);
  // Read before the choice, to be compared with the value that the choice saves.
  const double rem = chooser->currentRemAdjustment();
  t->setChooserCollectionId(2);
  const std::string digits = std::to_string(sid);
  const std::u16string id(digits.begin(), digits.end());
  chooserCommand(f, 0, (u"{[command chooseRow] [assembledRowId " + id + u"]}").c_str());
  CHECK(f.lastQueued().rfind("[replacePart <application> {", 0) == 0);
  for (const char16_t* name : {u"chooseEffect-clientPosX", u"chooseEffect-clientPosY", u"chooseEffect-clientRectX",
                               u"chooseEffect-clientRectY", u"chooseEffect-remAdjustment"}) {
    INFO(U_val(name).toStdString());
    CHECK(f.app->face().perUserSettingValue(sym(name)).isNumber());
  }
  CHECK(f.app->face().perUserSettingValue(sym(u"chooseEffect-remAdjustment")).doublePermissiveZ() == Approx(rem));
  // The pointer over the row: its previewer, over the chooser's window.
  chooserCommand(f, 0, (u"{[command triggerHoverWindow] [x 40.0] [y 50.0] [assembledRowId " + id + u"]}").c_str());
  // The hover command has found the row by its id in the chosen collection and opened a previewer
  // as the popup, while the chooser stays open.
  REQUIRE(t->popupKind() == S::vdlPreviewer.get());
  REQUIRE_FALSE(f.opened.empty());
  CHECK(f.opened.back().kind == "previewer");
  // The previewer's parent is the chooser's window here, not the application's, since the pointer
  // is over the chooser.
  CHECK(K_dialogOptions::windowOfValue(option(f.opened.back().options, u"parent")) ==
        K_dialogOptions::windowOfValue(t->chooser()));
  CHECK(f.opened.back().options.getArrayZ()->valAtIndex(0).toStdString() == "red peony");

  // A press on the chooser's collection selector opens its menu there.
  REQUIRE(t->closePopupSilently() == Ok);
  // The selector's node exists only once the document has been built, so it is built here if that
  // has not happened yet. The size is the effect chooser's default, 700 by 437.
  if (!chooser->collectionNode()) chooser->refreshDocument(700, 437, 10);
  REQUIRE(chooser->collectionNode());
  U_val press = U::read(u"{[eventType buttonDown] [modifiers 0]}");
  // The handler decides by the node in this key. The same press map serves the rest of the test,
  // with only the node exchanged.
  press.getMapZ()->setAtKey(S::deepestHandlerNode.get(), U_val(true, chooser->collectionNode()));
  CHECK(f.transients()->handleDomEvent(press.getMapZ()));
  CHECK(t->isContextMenuOpenFor(S::effectChooserCollectionSelector.get()));
  CHECK(f.opened.back().kind == "menu");
  // Another press there closes it, with the sound.
  CHECK(f.transients()->handleDomEvent(press.getMapZ()));
  CHECK_FALSE(t->popupOpen());
  CHECK(f.sounds.played.back() == "contextMenuClose");

  // The header cells carry their columns' keys and send their presses here:
  // a press on one opens that column's menu.
  auto* shown = dynamic_cast<K_nullWindow*>(K_dialogOptions::windowOfValue(t->chooser()));
  REQUIRE(shown);
  // The content must be brought up to date first; the header row is then read as the first child
  // of the table body.
  REQUIRE(K_nullWindow::testAndUpdateContent(shown) == Ok);
  U_map* header = nodeChildAt(chooser->tbody(), 0);
  REQUIRE(header);
  // Samples of the header: the cell's position from zero and the column key it must carry.
  const struct {
    uint32_t cell;
    const char16_t* key;
  } cells[] = {{1, u"partNumber"}, {6, u"description"}, {8, u"color"}};
  for (const auto& c : cells) {
    INFO(U_val(c.key).toStdString());
    U_map* th = nodeChildAt(header, c.cell);
    REQUIRE(th);
    CHECK(K_dialog::chooserHeaderColumnKey(th) == sym(c.key));
    U_val action;
    REQUIRE(nodeAttribute(th, S::buttonDown.get(), &action) == Ok);
    REQUIRE(action.isArray());
    // The cell's press action is an array that starts with the handler's name, which is how a
    // press on a header comes to handleDomEvent.
    CHECK(action.getArrayZ()->valAtIndex(0) == U_val(S::handleDomEvent.get()));
    press.getMapZ()->setAtKey(S::deepestHandlerNode.get(), U_val(true, th));
    CHECK(f.transients()->handleDomEvent(press.getMapZ()));
    // The menu's type joins the column key and the chooser's customSelectorCollectionId:
    // partNumber gives partNumber##2000004.
    const std::u16string type = std::u16string(c.key) + u"##2000004";
    CHECK(t->isContextMenuOpenFor(sym(type.c_str())));
    CHECK(f.opened.back().kind == "menu");
    // The next press closes it.
    CHECK(f.transients()->handleDomEvent(press.getMapZ()));
    // Each round must end with the menu closed, or the next column's press would close it instead
    // of opening its own.
    CHECK_FALSE(t->popupOpen());
  }
  // Another node names no column: a press there opens nothing.
  REQUIRE(chooser->filterInput());
  CHECK_FALSE(K_dialog::chooserHeaderColumnKey(chooser->filterInput()));
  press.getMapZ()->setAtKey(S::deepestHandlerNode.get(), U_val(true, chooser->filterInput()));
  // The list still holds the earlier windows, so the check compares its length before and after.
  const size_t opened = f.opened.size();
  // The press counts as handled even though it opens nothing.
  CHECK(f.transients()->handleDomEvent(press.getMapZ()));
  CHECK_FALSE(t->popupOpen());
  CHECK(f.opened.size() == opened);
}

TEST_CASE("The open popup's type among a list: the context menu's or the chooser's") {
  PopupsFixture f;
  REQUIRE(f.app);
  Vey_transientWindows* t = f.transients();
  REQUIRE(f.newShow() != 0);
  U_val types = U::read(u"[chooseOrderForQuotas terrain]");
  // The undefined element stands before terrain on purpose: the search must reach it first.
  U_val withNull = U::read(u"[positions undefined terrain]");
  // Nothing open: nothing, even with a null element.
  CHECK(f.app->openPopupTypeAmong(types.getArrayZ()).isUndefined());
  CHECK(f.app->openPopupTypeAmong(withNull.getArrayZ()).isUndefined());

  SECTION("a context menu") {
    REQUIRE(f.openMenu(u"{[contextType terrain]}") == Ok);
    CHECK(f.app->openPopupTypeAmong(types.getArrayZ()) == U_val(S::terrain.get()));
    U_val others = U::read(u"[positions chooseOrderForQuotas]");
    // A menu is open, but its type is not in this list, so the answer is undefined and not the
    // open type.
    CHECK(f.app->openPopupTypeAmong(others.getArrayZ()).isUndefined());
  }
  SECTION("a chooser without a menu") {
    REQUIRE(t->openChooser(S::chooseOrderForQuotas.get(), U_val::newText(u"")) == Ok);
    // The chooser's context is compared, not its kind: chooseOrderForQuotas matches, where
    // chooseOrder would not be the name.
    CHECK(f.app->openPopupTypeAmong(types.getArrayZ()) == U_val(S::chooseOrderForQuotas.get()));
    U_val others = U::read(u"[terrain positions]");
    CHECK(f.app->openPopupTypeAmong(others.getArrayZ()).isUndefined());
  }
  SECTION("a null element before the match answers null") {
    REQUIRE(f.openMenu(u"{[contextType terrain]}") == Ok);
    // The list does hold terrain, and that menu is open, yet the undefined element before it ends
    // the search. With the other list the same menu is found.
    U_val answer = f.app->openPopupTypeAmong(withNull.getArrayZ());
    CHECK(answer.isUndefined());
  }
}

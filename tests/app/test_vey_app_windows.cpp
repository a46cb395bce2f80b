// The application's windows on a headless platform: the app window and the
// ten joist windows, what each shows with and without a show, their titles
// and visibility, the close request of a joist window, the placeholder
// page and the translation of interface texts.
#include <catch.hpp>

#include <memory>
#include <string>
#include <vector>

#include "app/application/vey_app.h"
#include "app_windows_fixture.h"
#include "k/api/k_capability_apis.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_null_window.h"
#include "k/platform/k_null_platform.h"
#include "k/text/k_translate.h"
#include "k/window/k_window_api.h"
#include "show/show_doubles.h"
#include "test_support.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

using namespace appWindowsTest;

TEST_CASE("Vey_app windows: the app window and the ten joist windows") {
  // The arguments are windowless or not, the phrase table and the text size. The size of 20 comes
  // back below as the em size of the windows.
  AppFixture f(false, nullptr, 20);
  REQUIRE(f.app);
  K_windowApi* appWindow = f.app->appWindow();
  REQUIRE(appWindow);
  CHECK(debugName(appWindow) == "appWindow");
  CHECK(appWindow->visible());
  // The cast gives the address of the handler base, which is what the window holds; the
  // application's own address may differ from it.
  CHECK(appWindow->callbackHandler() == static_cast<K_callbackHandlerApi*>(f.app));
  CHECK(titleOf(appWindow) == "Corvel");
  CHECK(appWindow->emToPoints() == 20);

  // The order matters: position i must match joistType(i). The window name does not always follow
  // from the type, as songs has audioJoist.
  const std::vector<std::pair<const char16_t*, std::string>> joists = {
      {u"layout", "layoutJoist"}, {u"positions", "positionsJoist"},   {u"models", "modelsJoist"},
      {u"songs", "audioJoist"},   {u"blueprints", "blueprintsJoist"}, {u"perShowSettings", "perShowSettingsJoist"},
      {u"camera", "cameraJoist"}, {u"parts", "partsJoist"},           {u"script", "scriptJoist"},
      {u"design", "designJoist"}};
  for (size_t i = 0; i < joists.size(); ++i) {
    U_symbol* type = U::internSymbol(joists[i].first);
    INFO(joists[i].second);
    CHECK(Vey_appWindows::joistType(static_cast<int>(i)) == type);
    Vey_windowJoist* joist = f.app->windowJoistOfType(type);
    REQUIRE(joist);
    CHECK(joist->type() == type);
    REQUIRE(joist->window());
    CHECK(debugName(joist->window()) == joists[i].second);
    // The windows are made along with the application but stay hidden until their type is detached
    // and the views are refreshed.
    CHECK_FALSE(joist->window()->visible());
    CHECK_FALSE(f.app->isWindowTypeDetached(type));
    CHECK(joist->window()->callbackHandler() == static_cast<K_callbackHandlerApi*>(joist));
    // The layout window's text is three quarters of the others'.
    CHECK(joist->window()->emToPoints() == (type == S::layout.get() ? 15 : 20));
  }
  // The empty page is something the app window can show, but it has no joist. It answers null like
  // a null type, and an unknown type counts as not detached.
  CHECK(f.app->windowJoistOfType(U::internSymbol(u"emptyPage")) == nullptr);
  CHECK(f.app->windowJoistOfType(nullptr) == nullptr);
  CHECK_FALSE(f.app->isWindowTypeDetached(U::internSymbol(u"fooType")));

  SECTION("a second app window is refused, by the operation and by its command") {
    // The operation reports the refusal as 1, the script command as the symbol error. In both
    // cases the first window stays in place.
    CHECK(f.app->windows()->addAppWindow() == 1);
    auto* add = f.api<K_addAppWindowApi>(u"addAppWindowApi");
    REQUIRE(add);
    CHECK(add->addAppWindowForScript() == U_val(S::error.get()));
    CHECK(f.app->appWindow() == appWindow);
  }
  SECTION("appWindowApi answers the app window as a window object") {
    auto* get = f.api<K_appWindowApi>(u"appWindowApi");
    REQUIRE(get);
    U_val window = get->appWindowForScript(nullptr);
    void* object = nullptr;
    REQUIRE(window.isMap());
    // The object map is unpacked by its type key; the pointer inside must be that of the app
    // window itself, not of a copy or wrapper.
    REQUIRE(U_map::getObjectPointerOfType(window.getMapZ(), S::window.get(), &object) == Ok);
    CHECK(object == static_cast<void*>(appWindow));
  }
}

TEST_CASE("Vey_app windows: a small text size keeps the layout window readable") {
  AppFixture f(false, nullptr, 4);
  REQUIRE(f.app);
  // Three quarters of 4 would be 3, so the lower limit of 5 applies. The other windows have no
  // such limit and keep 4, which makes the layout text the larger one here.
  CHECK(f.app->windowJoistOfType(S::layout.get())->window()->emToPoints() == 5);
  CHECK(f.app->windowJoistOfType(S::script.get())->window()->emToPoints() == 4);
}

TEST_CASE("Vey_app windows: windowless, the window commands") {
  AppFixture f(true);
  REQUIRE(f.app);
  auto* get = f.api<K_appWindowApi>(u"appWindowApi");
  auto* add = f.api<K_addAppWindowApi>(u"addAppWindowApi");
  REQUIRE(get);
  REQUIRE(add);
  CHECK(get->appWindowForScript(nullptr) == U_val(S::error.get()));
  // Without an app window the refresh operations return 1 and do nothing harmful to the
  // application.
  CHECK(f.app->windows()->refreshAppWindowContent() == 1);
  CHECK(f.app->windows()->refreshWindows() == 1);
  // The joist object exists even when it has no window, so callers must check window() before
  // using it.
  CHECK(f.app->windowJoistOfType(S::script.get())->window() == nullptr);
  // The command makes the window later.
  CHECK(add->addAppWindowForScript() == U_val(S::ok.get()));
  REQUIRE(f.app->appWindow());
  // Adding the app window makes the joist windows as well, not just the one asked for.
  CHECK(f.app->windowJoistOfType(S::script.get())->window() != nullptr);
  CHECK(get->appWindowForScript(nullptr).isMap());
}

TEST_CASE("Vey_app windows: without windows from the platform") {
  AppFixture f(true);
  REQUIRE(f.app);
  // Set after the fixture is built, which works because a windowless fixture asks for no window
  // until the command below.
  f.platform->refuseWindows = true;
  auto* add = f.api<K_addAppWindowApi>(u"addAppWindowApi");
  CHECK(add->addAppWindowForScript() == U_val(S::error.get()));
  CHECK(f.app->appWindow() == nullptr);
  // A joist without a window does nothing.
  Vey_windowJoist* joist = f.app->windowJoistOfType(S::script.get());
  // Detaching is accepted without a window, and the refresh that follows has to cope with a
  // detached joist that has nothing to show.
  joist->setDetached(true);
  f.app->refreshAllViews();
  CHECK(joist->visibleDetachedWindow() == nullptr);
  // Both calls report 1: there is no content to refresh, and the platform refuses the new window
  // again.
  CHECK(joist->refreshContent() == 1);
  CHECK(joist->createWindow(u"again") == 1);
}

TEST_CASE("Vey_app windows: a joist window's close request reattaches its type and queues nothing") {
  AppFixture f(false);
  REQUIRE(f.app);
  Vey_windowJoist* script = f.app->windowJoistOfType(S::script.get());
  script->setDetached(true);
  // Detaching sets the state; this refresh is what brings the window onto the screen and gives it
  // its title.
  f.app->refreshAllViews();
  REQUIRE(script->window()->visible());
  CHECK(script->visibleDetachedWindow() == script->window());
  // No phrase table is loaded, so the text keeps its leading bars. A joist's title is its type
  // title and needs no show.
  CHECK(titleOf(script->window()) == "||Script");

  bool handled = false;
  // The event carries the id of the joist's own window, which marks the request as meant for this
  // window.
  script->handleEvent(eventOfType(8, static_cast<int32_t>(script->window()->id())), &handled);
  CHECK(handled);
  // The queue receives the application's request to quit, as the end of this test shows. Closing a
  // joist window must not put one there.
  CHECK(f.queue->length() == 0);
  CHECK_FALSE(script->detached());
  // Only hidden: the window stays for the next detach.
  REQUIRE(script->window());
  CHECK_FALSE(script->window()->visible());
  CHECK(script->visibleDetachedWindow() == nullptr);
  // Reattaching the script does not bring it into the app window, which keeps the type it had.
  CHECK(f.app->face().appWindowType() == S::design.get());

  // Every other event goes on to the application: a tick is handled, a
  // pointer move is not.
  handled = false;
  script->handleEvent(eventOfType(K_platformEvent::TypeTimer), &handled);
  CHECK(handled);
  // The flag is still true from the tick, so the false below shows that the handler writes it even
  // when it does not take the event.
  script->handleEvent(eventOfType(K_platformEvent::TypePointerMove), &handled);
  CHECK_FALSE(handled);
  // The app window's own close request still asks to quit.
  f.app->handleEvent(eventOfType(8, static_cast<int32_t>(f.app->appWindow()->id())), &handled);
  CHECK(f.queue->length() == 1);
}

TEST_CASE("Vey_app windows: window type titles through the translation table") {
  // One title to look up: the type name, whether the capitalised form is wanted, and the text
  // expected with the German table.
  struct Case {
    const char16_t* type;
    bool capitalised;
    const char* title;
  };
  // The two forms are separate phrases: perShowSettings has a translation only for the capitalised
  // one. With a table loaded, a phrase that is not in it comes back in English without its bars,
  // as "Racks" does. The empty page and an unknown type both give "Error".
  const Case cases[] = {
      {u"script", false, "Skript"},
      {u"script", true, "Skript"},
      {u"layout", false, "Racks"},
      {u"songs", true, "Songs"},
      {u"perShowSettings", false, "Per-show settings"},
      {u"perShowSettings", true, "Einstellungen je Show"},
      {u"parts", false, "Per-show effects"},
      {u"parts", true, "Per-Show Effects"},
      {u"emptyPage", false, "Error"},
      {u"fooType", true, "Error"},
  };
  AppFixture f(true, kGermanPhrases);
  REQUIRE(f.app);
  for (const Case& c : cases) {
    INFO(U_val(c.type).toStdString() << (c.capitalised ? " capitalised" : ""));
    CHECK(text(f.app->face().windowTypeTitle(U::internSymbol(c.type), c.capitalised)) == c.title);
  }
  // A second application without a table, to show that the bars then stay in the title.
  AppFixture plain(true);
  REQUIRE(plain.app);
  CHECK(text(plain.app->face().windowTypeTitle(S::camera.get(), true)) == "||Camera");
}

TEST_CASE("Vey_app windows: the localisation operations") {
  AppFixture german(true, kGermanPhrases);
  AppFixture plain(true);
  REQUIRE(german.app);
  REQUIRE(plain.app);
  CHECK(U_val(german.app->localize(u"||Name")).toStdString() == "Bezeichnung");
  CHECK(U_val(german.app->windows()->nameLabel()).toStdString() == "Bezeichnung");
  // Without a table the text comes back interned and unchanged.
  CHECK(plain.app->localize(u"||Name") == U::internString(u"||Name"));
  // The static form accepts a null application and then behaves as if there were no table.
  CHECK(Vey_app::localizeForApp(nullptr, u"||Name") == U::internString(u"||Name"));
  CHECK(U_val(Vey_app::localizeForApp(german.app, u"||Script")).toStdString() == "Skript");
  // Takes a text and answers a symbol, named by the translation. Code that compares symbols must
  // therefore expect a different symbol in each language.
  CHECK(german.app->windows()->localizedSymbol(u"||Script") == U::internSymbol(u"Skript"));
  CHECK(plain.app->windows()->localizedSymbol(u"||Script") == U::internSymbol(u"||Script"));
  // Goes the other way round: it takes a symbol and answers the translation of its name as text.
  CHECK(U_val(german.app->windows()->localizedSymbolName(U::internSymbol(u"||Script"))).toStdString() == "Skript");
  CHECK(U_val(plain.app->windows()->localizedSymbolName(U::internSymbol(u"||Script"))).toStdString() == "||Script");
  CHECK(german.app->currentLanguage() == S::de.get());
}

TEST_CASE("Vey_app windows: titles of the show") {
  AppFixture f(true, kGermanPhrases);
  REQUIRE(f.app);
  // Without a show the title is the application's name, and the type and the three flags have no
  // effect.
  CHECK(text(f.app->windowTitle(nullptr, S::script.get(), true, true, true)) == "Corvel");
  ShowFixture show;
  Vey_show* s = show.show.get();
  // The flags ask for the type, for its capitalised form and for the mark of unsaved changes. Here
  // there is no type to add and the show is unchanged, so the name stands alone.
  CHECK(text(f.app->windowTitle(s, nullptr, true, true, true)) == "Unbenannte Show");
  CHECK(text(f.app->windowTitle(s, S::script.get(), true, true, false)) == "Unbenannte Show (Skript)");
  CHECK(text(f.app->windowTitle(s, S::script.get(), false, true, false)) == "Unbenannte Show");
  // The empty page adds no brackets even when the type is asked for.
  CHECK(text(f.app->windowTitle(s, S::emptyPage.get(), true, true, false)) == "Unbenannte Show");
  // From here on the title uses the last part of the path, "New Year.vey", in place of the text
  // for an unnamed show.
  REQUIRE(s->setFilePath(u"/tmp/shows/New Year.vey") == Ok);
  CHECK(text(f.app->windowTitle(s, S::perShowSettings.get(), true, true, false)) ==
        "New Year.vey (Einstellungen je Show)");
  // Changes the show's state without changing its name, so the star below comes from the flag and
  // this mark together.
  s->tables().markModified();
  CHECK(text(f.app->windowTitle(s, S::perShowSettings.get(), true, false, true)) ==
        "New Year.vey (Per-show settings) *");
  // The show is still modified; with the last flag false the star is left out.
  CHECK(text(f.app->windowTitle(s, nullptr, false, false, false)) == "New Year.vey");
}

TEST_CASE("Vey_app windows: what the app window and the joists show") {
  AppFixture f(false);
  REQUIRE(f.app);
  K_domApi* appDocument = f.app->appWindow()->dom();
  REQUIRE(appDocument);
  // Filled by each content call below: the session of a table, or null for the design window and
  // the placeholder, and the node shown.
  Vey_editSessionApi* session = nullptr;
  U_map* node = nullptr;

  SECTION("no show: the placeholder page, built when the window asks for content") {
    CHECK(appDocument->root() == nullptr);
    CHECK_FALSE(f.app->windows()->appWindowShowsShowContent());
    // Starts as ok so that the undefined value below shows that the callback wrote its answer.
    U_val answer(S::ok.get());
    CHECK(f.app->handleCallback(&answer, 0, S::window.get(), U_val(S::testAndUpdateWindowContent.get())) == Ok);
    CHECK(answer.isUndefined());
    U_map* root = appDocument->root();
    REQUIRE(root);
    U_map* textNode = appDocument->findTextNode(root);
    REQUIRE(textNode);
    // Asked again, the page stays as it is.
    f.app->handleCallback(&answer, 0, S::window.get(), U_val(S::testAndUpdateWindowContent.get()));
    // The same root pointer means that the page was kept and not built anew, so pointers into it
    // stay usable.
    CHECK(appDocument->root() == root);
    f.app->windows()->appWindowContent(&session, &node);
    CHECK(session == nullptr);
    CHECK(node == root);
    // The window's id does not matter (ids count from 1); other subjects
    // are not the window's.
    CHECK(f.app->handleCallback(&answer, 1, S::window.get(), U_val(S::testAndUpdateWindowContent.get())) == Ok);
    CHECK(appDocument->root() == root);
    // The effect chooser's event filter without a popup takes nothing.
    CHECK(f.app->handleCallback(&answer, 0, S::eventFilter.get(), U_val()) == Ok);
    CHECK(answer == U_val(false));
    // An unknown subject, and below it an unknown request to the window, are both refused with 1.
    CHECK(f.app->handleCallback(&answer, 0, S::copy.get(), U_val()) == 1);
    CHECK(f.app->handleCallback(&answer, 0, S::window.get(), U_val(S::copy.get())) == 1);

    Vey_windowJoist* models = f.app->windowJoistOfType(S::models.get());
    // The models type is attached, so its hidden window has no content of a show.
    CHECK_FALSE(models->showsShowContent());
    REQUIRE(models->document());
    // Each joist has a document of its own and builds its own placeholder there when asked.
    models->handleCallback(&answer, 0, S::window.get(), U_val(S::testAndUpdateWindowContent.get()));
    REQUIRE(models->document()->root());
    models->content(&session, &node);
    CHECK(session == nullptr);
    CHECK(node == models->document()->root());
  }

  SECTION("the placeholder's text is translated") {
    AppFixture german(false, kGermanPhrases);
    REQUIRE(german.app);
    // Builds the page directly, without waiting for the window to ask for its content.
    REQUIRE(german.app->windows()->refreshAppWindowContent() == Ok);
    K_domApi* document = german.app->appWindow()->dom();
    U_map* textNode = document->findTextNode(document->root());
    REQUIRE(textNode);
    CHECK(text(textNode->valAtKey(S::data.get())) == "(einen Moment...)");
  }

  SECTION("an active show: the design window, the tables, and the empty page") {
    ShowFixture show;
    // Two new maps serve as recognisable nodes: comparing map pointers tells which content was
    // answered.
    U_val designNode = U_val::newMap();
    U_val scriptNode = U_val::newMap();
    show.app.designWindow()->node = designNode.getMapZ();
    show.app.session(Vey_tables::KindScript)->node = scriptNode.getMapZ();
    f.app->shows()->setActiveShow(show.show.get());

    CHECK(f.app->windows()->appWindowShowsShowContent());
    f.app->windows()->appWindowContent(&session, &node);
    // The design window is not a table, so the node comes without a session.
    CHECK(session == nullptr);
    CHECK(node == designNode.getMapZ());
    U_val answer;
    // Clears what activating the show logged, so the count of one belongs to the callback.
    show.app.log.clear();
    f.app->handleCallback(&answer, 0, S::window.get(), U_val(S::testAndUpdateWindowContent.get()));
    CHECK(show.app.log.count("designWindow layoutViews") == 1);

    // The script window detached shows the script table; the app window
    // still shows the design window.
    Vey_windowJoist* script = f.app->windowJoistOfType(S::script.get());
    // An active show is not enough: while the type is attached, the joist does not count as
    // showing it.
    CHECK_FALSE(script->showsShowContent());
    script->setDetached(true);
    CHECK(script->showsShowContent());
    script->content(&session, &node);
    CHECK(session == show.app.session(Vey_tables::KindScript));
    CHECK(node == scriptNode.getMapZ());
    // Before its window renders, the detached table checks its page as the
    // app window's does (the racks table redraws its map there).
    script->handleCallback(&answer, 0, S::window.get(), U_val(S::testAndUpdateWindowContent.get()));
    CHECK(show.app.log.count("testAndUpdateWindowContent script") == 1);

    // The design type detached: the app window shows the empty page.
    f.app->windowJoistOfType(S::design.get())->setDetached(true);
    CHECK(f.app->effectiveAppWindowType() == S::emptyPage.get());
    CHECK_FALSE(f.app->windows()->appWindowShowsShowContent());
    f.app->windows()->appWindowContent(&session, &node);
    CHECK(session == nullptr);
    // The node comes from the app window's own document again, not from the design window.
    CHECK(node == appDocument->root());
    f.app->shows()->setActiveShow(nullptr);
  }

  SECTION("a parts collection of its own in the parts window and its title") {
    ShowFixture show;
    U_val collectionNode = U_val::newMap();
    CollectionDouble collection;
    // The collection uses the parts session of the show, so the session alone does not tell the
    // two apart. The calls on showsShowContent and the titles do.
    collection.session = show.app.session(Vey_tables::KindParts);
    show.app.session(Vey_tables::KindParts)->node = collectionNode.getMapZ();
    f.app->shows()->setActiveShow(show.show.get());
    f.app->collections()->setActivePartsCollection(&collection, 4);
    REQUIRE(f.app->setAppWindowType(S::parts.get()) == Ok);

    // A show is active and the parts type is shown, but the content belongs to the collection, so
    // this is false.
    CHECK_FALSE(f.app->windows()->appWindowShowsShowContent());
    f.app->windows()->appWindowContent(&session, &node);
    CHECK(session == show.app.session(Vey_tables::KindParts));
    CHECK(node == collectionNode.getMapZ());
    // Brings the title up to date after the change of type; the collection's title takes the place
    // of the show's.
    f.app->windows()->refreshWindows();
    CHECK(titleOf(f.app->appWindow()) == "Generic effects (C)");
    // The star follows the collection's own unsaved state, since the show was not modified here.
    collection.unsaved = true;
    f.app->windows()->refreshWindows();
    CHECK(titleOf(f.app->appWindow()) == "Generic effects (C) *");

    // Detached, the parts window shows the collection and the app window the
    // empty page.
    Vey_windowJoist* parts = f.app->windowJoistOfType(S::parts.get());
    parts->setDetached(true);
    f.app->refreshAllViews();
    CHECK(titleOf(parts->window()) == "Generic effects (C) *");
    U_val answer;
    parts->handleCallback(&answer, 0, S::window.get(), U_val(S::testAndUpdateWindowContent.get()));
    // Exactly one fill means that neither showing the app window's parts nor the refreshes above
    // filled the collection; the window's request did.
    CHECK(collection.windowFills == 1);
    CHECK(f.app->effectiveAppWindowType() == S::emptyPage.get());
    // The effective type is the empty page, so no type is added although it is asked for. The show
    // has no file, and without a phrase table its name keeps the bars.
    CHECK(text(f.app->windows()->windowTitleForEffectiveType(show.show.get(), true, true, false)) == "||Unnamed show");

    // The show's own effects (collection 2): the parts window shows the
    // show's parts table under its type title.
    f.app->collections()->setActivePartsCollection(nullptr, 2);
    // The parts window is still detached and now has the show's table, so both conditions hold.
    CHECK(parts->showsShowContent());
    CHECK(text(parts->title(true, true)) == "||Per-Show Effects");
    f.app->shows()->setActiveShow(nullptr);
  }
}

TEST_CASE("Vey_app windows: setAppWindowType") {
  AppFixture f(false);
  REQUIRE(f.app);
  auto* set = f.api<K_setAppWindowTypeApi>(u"setAppWindowTypeApi");
  REQUIRE(set);
  // An unknown type is answered with error, and the type set before must survive the attempt.
  CHECK(set->setAppWindowTypeForScript(U::internSymbol(u"fooType")) == U_val(S::error.get()));
  CHECK(f.app->face().appWindowType() == S::design.get());
  CHECK(set->setAppWindowTypeForScript(S::songs.get()) == U_val(S::ok.get()));
  CHECK(f.app->face().appWindowType() == S::songs.get());
  // A detached type comes back into the app window.
  f.app->windowJoistOfType(S::script.get())->setDetached(true);
  // Setting a detached type has to reattach it. If it stayed detached, the effective type would be
  // the empty page and not the script.
  CHECK(set->setAppWindowTypeForScript(S::script.get()) == U_val(S::ok.get()));
  CHECK(f.app->face().appWindowType() == S::script.get());
  CHECK_FALSE(f.app->isWindowTypeDetached(S::script.get()));
  CHECK(f.app->effectiveAppWindowType() == S::script.get());
}

TEST_CASE("Vey_app windows: placing windows and the bounds of the visible ones") {
  AppFixture f(false);
  REQUIRE(f.app);
  // The arguments are left, top, width and height, as the position and size read back below show.
  f.app->windows()->setAppWindowRect(10, 20, 300, 200);
  CHECK(f.app->appWindow()->sizingState() == S::normal.get());
  CHECK(f.app->appWindow()->framePos() == glm::dvec2(10, 20));
  CHECK(f.app->appWindow()->frameRect() == glm::dvec2(300, 200));
  Vey_windowJoist* models = f.app->windowJoistOfType(S::models.get());
  // Places the window while it is hidden. The place has to last until the window is shown, as the
  // bounds after the refresh depend on it.
  models->placeWindow(400, 0, 100, 500);
  // A hidden window does not count.
  U_val bounds = f.app->windows()->visibleWindowsBounds();
  // The bounds are a list of left, top, width and height, turned into text for the comparison.
  // With one visible window they equal its own rectangle.
  CHECK(text(U_val(false, U::newPrintifiedText(bounds))) == "[10.0 20.0 300.0 200.0]");
  models->setDetached(true);
  f.app->refreshAllViews();
  bounds = f.app->windows()->visibleWindowsBounds();
  // Left is the smaller of 10 and 400, top the smaller of 20 and 0. The right edge is the larger
  // of 310 and 500, so the width is 500 - 10 = 490. The bottom is the larger of 220 and 500, so
  // the height is 500.
  CHECK(text(U_val(false, U::newPrintifiedText(bounds))) == "[10.0 0.0 490.0 500.0]");
  U_symbol* state = nullptr;
  // The state comes back through the pointer and the return value reports success, so it is
  // checked before the state is read.
  REQUIRE(models->showState(&state) == Ok);
  CHECK(state == S::normal.get());
}

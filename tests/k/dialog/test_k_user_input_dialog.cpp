// Waiting dialogs: getUserInput and messageDialog run as a command that the
// test steps like the command loop does, applying the dialog's elements
// between the steps; the answers of buttons, inputs and forms, the sounds,
// the window active again afterwards, and the selector menus of forms.
#include <catch.hpp>

#include <functional>
#include <string>
#include <vector>

#include "dialog_test_support.h"
#include "k/dialog/k_dialog_selector_menu.h"
#include "k/dialog/k_user_input_dialog.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_null_window.h"
#include "k/platform/k_platform_services.h"
#include "k/platform/k_repl.h"
#include "k/platform/k_ui_sound_player_api.h"
#include "k/platform/k_user_input_provider.h"
#include "k/window/k_window_api.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_object_api.h"

namespace {

struct SoundPlayer : U_objectApi, K_uiSoundPlayerApi {
  std::vector<std::string> played;
  void* queryInterface(U_symbol* name, U_map*, void*) override {
    return name == S::uiSoundPlayerApi.get() ? static_cast<K_uiSoundPlayerApi*>(this) : nullptr;
  }
  int playUiSound(U_symbol* sound, const U_val&) override {
    played.push_back(stringified(U_val(sound)));
    return 0;
  }
  bool uiSoundsDisabled() override { return false; }
  int setUiSoundsDisabled(bool) override { return 0; }
  bool heard(const std::string& sound) const {
    for (const auto& s : played)
      if (s == sound) return true;
    return false;
  }
};

// Keeps the active window as the desktop would.
class WaitPlatform : public DialogTestPlatform {
 public:
  K_windowApi* active = nullptr;
  // What the user does while a dialog waits in its own steps.
  std::function<void()> user;
  int waits = 0;
  void waitForMessages(int) override {
    ++waits;
    if (user) user();
  }
  K_windowApi* activeWindow() override { return active; }
  int activateWindow(K_windowApi* window) override {
    active = window;
    return 0;
  }
};

K_windowApi* windowOf(const U_val& value) {
  return value.isMap() ? static_cast<K_windowApi*>(U::apiFromObjectMap(value.getMapZ(), S::windowApi.get())) : nullptr;
}

struct Waiting {
  K_platformHolder<WaitPlatform> platform{new WaitPlatform()};
  U_evaluator* ev = new U_evaluator();
  SoundPlayer player;
  U_val playerMap = U_val::newObjectMap(S::uiSoundPlayerApi, &player, &player);
  U_val previous;  // the window active before the dialog
  U_val dialogValue;

  Waiting() {
    ev->setVariable(S::platform_, U_val(static_cast<void*>(platform.get())), false);
    ev->definePlatformFunctions();
    ev->setMode(U_evaluator::ModeMacroExpandAndEval);
    K_dialog::installOperations();
    ev->setVariable(S::uiSoundPlayer_, playerMap, false);
    ev->evaluateText(&previous, u"[display \"Main window\"]");
    platform->active = windowOf(previous);
  }
  ~Waiting() {
    dialogValue = U_val();
    ev->setVariable(S::uiSoundPlayer_, U_val(), false);
    ev->release();
  }
  Waiting(const Waiting&) = delete;
  Waiting& operator=(const Waiting&) = delete;

  // Starts the command and steps it until it waits for the user.
  void start(const char16_t* command) {
    ev->start(U::read(command));
    for (int i = 0; i < 100000 && !ev->isDone() && !U::isWaitingStep(ev); ++i) ev->step();
    U_val early;
    ev->getValue(&early);
    INFO(stringified(early) << " " << (ev->hasError() ? u8(ev->errorText()) : std::string()));
    REQUIRE(U::isWaitingStep(ev));
    U_val datum;
    ev->topFrameDatum(&datum);
    REQUIRE(datum.isArray());
    dialogValue = datum.getArrayZ()->valAtIndex(0);
    REQUIRE(window());
    // The dialog takes the activation meanwhile.
    platform->active = window();
  }
  K_windowApi* window() const { return windowOf(dialogValue); }
  K_domApi* dom() const { return K_windowApi::innermostDom(window()); }
  // A few more steps: the call keeps waiting while nothing is applied.
  bool stillWaiting() {
    for (int i = 0; i < 3; ++i) ev->step();
    return !ev->isDone() && U::isWaitingStep(ev);
  }
  // Steps to the end; the command's value printed.
  std::string answer() {
    for (int i = 0; i < 100000 && !ev->isDone(); ++i) ev->step();
    REQUIRE(ev->isDone());
    REQUIRE_FALSE(ev->hasError());
    U_val value;
    ev->getValue(&value);
    return stringified(value);
  }
  U_map* button(U_symbol* cls) {
    U_map* node = dom()->findNodeWithTagAndClass(nullptr, S::button.get(), cls);
    REQUIRE(node);
    return node;
  }
  void apply(U_map* node) { dom()->addClass(node, S::applied.get()); }
  U_map* input() { return dom()->findNodeWithTag(nullptr, S::input.get()); }
  bool previousIsActive() const { return platform->active == windowOf(previous); }
};

}  // namespace

TEST_CASE("A dialog's buttons, inputs and closing give its answer", "[dialog][input]") {
  struct Case {
    const char16_t* command;
    U_symbol* button;  // applied; null: the window is closed
    const char* answer;
  };
  const Case cases[] = {
      {u"[messageDialog \"Saved.\"]", S::k_cancel.get(), "cancel"},
      {u"[messageDialog \"Saved.\"]", nullptr, "cancel"},
      {u"[messageDialog \"Sure?\" :buttons '[\"Yes\" \"No\"]]", S::k_ok.get(), "ok"},
      {u"[getUserInput \"Sure?\" :noInput :buttons '[\"Yes\" \"No\" \"Cancel\"]]", S::k_yes.get(), "yes"},
      {u"[getUserInput \"Sure?\" :noInput :buttons '[\"Yes\" \"No\" \"Cancel\"]]", S::k_no.get(), "no"},
      {u"[getUserInput \"Sure?\" :noInput :buttons '[\"Yes\" \"No\" \"Cancel\"]]", S::k_cancel.get(), "cancel"},
      {u"[getUserInput \"Name?\" :value \"Ada\"]", S::k_enter.get(), "#[\"Ada\"]"},
      {u"[getUserInput \"Name?\"]", S::k_enter.get(), "#[\"\"]"},
      {u"[getUserInput \"Name?\"]", nullptr, "cancel"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.command));
    Waiting w;
    w.start(c.command);
    CHECK(w.stillWaiting());
    if (c.button) {
      w.apply(w.button(c.button));
    } else {
      w.window()->setClosed(true);
    }
    CHECK(w.answer() == c.answer);
    CHECK(w.previousIsActive());
    // Stepped by its caller, the call leaves the waiting to it.
    CHECK(w.platform->waits == 0);
    // The call gave up its hold on the window.
    CHECK_FALSE(w.window());
  }
}

TEST_CASE("A dialog called where the script runs to its end waits for input in its own steps", "[dialog][input]") {
  Waiting w;
  // The user cancels once the dialog has waited a few times.
  w.platform->user = [&w] {
    if (w.platform->waits < 3) return;
    for (int32_t id = 0; id < 1000; ++id) {
      K_windowApi* window = w.platform->windowById(id);
      if (!window || stringified(window->property(S::provenance.get())) != "getUserInputDialog") continue;
      K_domApi* dom = K_windowApi::innermostDom(window);
      if (U_map* cancel = dom->findNodeWithTagAndClass(nullptr, S::button.get(), S::k_cancel.get()))
        dom->addClass(cancel, S::applied.get());
    }
  };
  U_val out;
  w.ev->evaluateText(&out, u"[array [messageDialog \"Saved.\"] 1]");
  CHECK(stringified(out) == "[cancel 1]");
  CHECK(w.platform->waits == 3);
  CHECK(w.previousIsActive());
}

TEST_CASE("A message box is as large as its text, a sized dialog keeps its size", "[dialog][input]") {
  const double px = 96.0 / 72;
  // Forms of text fields: six fit the default box, twenty-two do not.
  auto form = [](int fields) {
    std::u16string command = u"[getUserInput \"Fields\" :formFields [quote [";
    for (int i = 1; i <= fields; ++i) {
      const std::u16string n(1, char16_t(u'a' + i - 1));
      command += u"[field" + n + u" \"Field " + n + u"\" \"\"] ";
    }
    return command + u"]]]";
  };
  const std::u16string six = form(6), many = form(22);
  struct Case {
    const char16_t* command;
    double minWidth, maxWidth, minHeight, maxHeight;  // client pixels
  };
  const Case cases[] = {
      // One short line: a small box, still wide enough for its button.
      {u"[messageDialog \"Saved.\"]", 260 * px, 261 * px, 90 * px, 120 * px},
      // Three short paragraphs: taller, as narrow.
      {u"[messageDialog \"One.\\nTwo.\\nThree.\"]", 260 * px, 261 * px, 130 * px, 160 * px},
      // A line longer than the default box wraps in the default width.
      {u"[messageDialog \"This line goes on "
       u"and on and on and on and on and on and on and on and on and on and on and on and on and on and on and on "
       u"and on and on and on and on and on and on and on and on and on and on and on and on and on and on and on "
       u"and on and on and on and on and on and on and on and on and on and on and on and on and on\"]",
       525 * px, 526 * px, 130 * px, 200 * px},
      // A form, a progress box and a box of a given size keep theirs.
      {u"[getUserInput \"Name?\"]", 525 * px, 526 * px, 326 * px, 327 * px},
      {u"[getUserInput \"Working\" :noInput :progress 0.5]", 525 * px, 526 * px, 326 * px, 327 * px},
      {u"[messageDialog \"Saved.\" :width 400 :height 300]", 400, 400, 300, 300},
      {six.c_str(), 525 * px, 526 * px, 326 * px, 327 * px},
      // A long form grows to 0.95 of the headless monitor's 900 pixels; the
      // window scrolls the rest.
      {many.c_str(), 525 * px, 526 * px, 854, 856},
  };
  for (const Case& c : cases) {
    INFO(u8(c.command));
    Waiting w;
    w.start(c.command);
    const glm::dvec2 size = w.window()->clientRect();
    CHECK(size.x >= c.minWidth);
    CHECK(size.x <= c.maxWidth);
    CHECK(size.y >= c.minHeight);
    CHECK(size.y <= c.maxHeight);
    w.window()->setClosed(true);
    w.answer();
  }
}

TEST_CASE("A message box has one OK button and a title by default; a script sees the answer", "[dialog][input]") {
  Waiting w;
  w.start(u"[array [messageDialog \"Oops\" :error] 2]");
  CHECK(U_val(false, w.window()->title()).toStdString() == "Error");
  U_val buttons(false, w.dom()->findAllNodesWithTagIn(nullptr, U::read(u"[button]").getArrayZ()));
  REQUIRE(buttons.getArrayZ()->length() == 1);
  // An error's one button says OK too, never Error.
  const std::string label = stringified(U_val(w.dom()->findTextNode(buttons.getArrayZ()->mapAtIndexZ(0))));
  CHECK(label.find("OK") != std::string::npos);
  CHECK(label.find("Error") == std::string::npos);
  w.apply(w.button(S::k_cancel.get()));
  CHECK(w.answer() == "[cancel 2]");

  Waiting plain;
  plain.start(u"[messageDialog \"Saved.\" :title \"Done\"]");
  CHECK(U_val(false, plain.window()->title()).toStdString() == "Done");
  CHECK(stringified(plain.window()->property(S::provenance.get())) == "getUserInputDialog");
}

TEST_CASE("Scripted answers answer dialogs and message boxes at once, without a window", "[dialog][input]") {
  Waiting w;
  auto answers = std::make_shared<K_scriptedUserInputs>();
  w.platform->services().userInputs = answers;
  K_windowApi* before = w.platform->active;
  answers->queueAnswer(U::read(u"[[name \"Shell\"]]"));
  answers->queueAnswer(U_val(S::ok.get()));
  U_val out;
  w.ev->evaluateText(&out,
                     u"[array [getUserInput \"Name?\" :formFields [quote [[name \"Name\" \"\"]]]] "
                     u"[messageDialog \"Saved.\"] [getUserInput \"Again?\"] 2]");
  REQUIRE_FALSE(w.ev->hasError());
  // The queue in order; once it is empty the dialog answers cancel.
  CHECK(stringified(out) == "[[[name \"Shell\"]] ok cancel 2]");
  CHECK(answers->pendingAnswers() == 0);
  const std::vector<std::string> asked = {"Name?", "Saved.", "Again?"};
  CHECK(answers->messages() == asked);
  // The message box is asked with its defaults, as a window would show it.
  CHECK(answers->anyRequestHas(S::kw_noInput.get()));
  CHECK(stringified(answers->requests()[0].getArrayZ()->valAtIndex(1)) == ":formFields");
  CHECK(w.platform->active == before);
}

TEST_CASE("An applied input answers its text; other applied elements and lost windows answer error",
          "[dialog][input]") {
  SECTION("the input itself, as Return in it applies it") {
    Waiting w;
    w.start(u"[getUserInput \"Name?\" :value \"x\"]");
    w.dom()->setAttribute(w.input(), S::value.get(), U_val(u"Dora"));
    w.apply(w.input());
    CHECK(w.answer() == "\"Dora\"");
  }
  SECTION("an applied element that is neither button nor input; the window stays") {
    Waiting w;
    w.start(u"[getUserInput \"Name?\"]");
    w.apply(w.dom()->findNodeWithTag(nullptr, S::body.get()));
    CHECK(w.answer() == "error");
    CHECK(w.previousIsActive());
    REQUIRE(w.window());
    CHECK_FALSE(w.window()->closed());
  }
  SECTION("the window value gave up its window elsewhere") {
    Waiting w;
    w.start(u"[getUserInput \"Name?\"]");
    w.dialogValue.getMapZ()->releaseObject();
    CHECK(w.answer() == "error");
    CHECK(w.previousIsActive());
  }
  SECTION("a button of no known kind") {
    Waiting w;
    w.start(u"[getUserInput \"Name?\"]");
    w.dom()->removeClass(w.button(S::k_enter.get()), S::k_enter.get());
    w.apply(w.dom()->findNodeWithTag(nullptr, S::button.get()));
    CHECK(w.answer() == "error");
  }
  SECTION("no dialog without a message") {
    Waiting w;
    U_val out;
    w.ev->evaluateText(&out, u"[getUserInput 5]");
    CHECK(stringified(out) == "error");
  }
}

TEST_CASE("A form answers the pairs of its fields, by key", "[dialog][input][form]") {
  const char16_t* const form =
      u"[getUserInput \"Form\" :formFields [quote [[ro \"Read\" \"only\" :readOnly] [sub \"Sub\" \"\" :subtitle]"
      u" [para \"Words\" \"\" :paragraph] [name \"Name\" \"Ada\"] [keep \"Keep\" false :isCheckbox]"
      u" [fruit \"Fruit\" banana :selectorValues [[apple \"Apple\"] [pear \"Pear\"]] :selectorValue pear]"
      u" [agree \"Agree\" true :isCheckbox :footnoteRow]]] :buttons '[\"Go\" \"No\" \"Cancel\"]]";
  SECTION("Enter collects every element's pair") {
    Waiting w;
    w.start(form);
    CHECK(w.stillWaiting());
    w.apply(w.button(S::k_enter.get()));
    CHECK(w.answer() == "[[name #[\"Ada\"]] [keep false] [fruit pear] [agree true]]");
    CHECK(w.player.heard("yesNoEnterOkay"));
    CHECK(w.previousIsActive());
  }
  SECTION("an applied input collects them too") {
    Waiting w;
    w.start(form);
    w.dom()->setAttribute(w.input(), S::value.get(), U_val(u"Bea"));
    w.apply(w.input());
    CHECK(w.answer() == "[[name \"Bea\"] [keep false] [fruit pear] [agree true]]");
  }
  SECTION("No and Cancel answer by their symbols") {
    Waiting no;
    no.start(form);
    no.apply(no.button(S::k_no.get()));
    CHECK(no.answer() == "no");
    Waiting cancel;
    cancel.start(form);
    cancel.apply(cancel.button(S::k_cancel.get()));
    CHECK(cancel.answer() == "cancel");
  }
  SECTION("a footnote-row field listed first still pairs with its own key") {
    Waiting w;
    w.start(
        u"[getUserInput \"Form\" :formFields [quote [[agree \"Agree\" false :isCheckbox :footnoteRow]"
        u" [name \"Name\" \"Ada\"] [keep \"Keep\" true :isCheckbox]]]]");
    w.apply(w.button(S::k_enter.get()));
    CHECK(w.answer() == "[[name #[\"Ada\"]] [keep true] [agree false]]");
  }
  SECTION("an element whose key names no field gives no pairs") {
    Waiting w;
    w.start(form);
    w.dom()->setAttribute(w.input(), S::tx_data_dash_formKey.get(), U_val(U::internSymbol(u"stranger")));
    w.apply(w.button(S::k_enter.get()));
    U_val pairs;
    CHECK(K_dialog::collectDialogFormValues(w.ev, w.dialogValue, U::read(u"[[name \"Name\" \"\"]]").getArrayZ(),
                                            &pairs) == 1);
    CHECK(pairs.isUndefined());
    // The step then reads the Enter button: the first input's text.
    CHECK(w.answer() == "#[\"Ada\"]");
  }
}

TEST_CASE("Button sounds follow :noAppliedButtonSounds; closing always sounds cancel", "[dialog][input]") {
  struct Case {
    const char16_t* command;
    U_symbol* button;
    bool heard;
    const char* sound;
  };
  const Case cases[] = {
      {u"[messageDialog \"Saved.\"]", S::k_cancel.get(), true, "cancel"},
      {u"[messageDialog \"Saved.\" :noAppliedButtonSounds]", S::k_cancel.get(), false, "cancel"},
      {u"[getUserInput \"Name?\"]", S::k_enter.get(), true, "yesNoEnterOkay"},
      {u"[getUserInput \"Name?\" :noAppliedButtonSounds]", S::k_enter.get(), false, "yesNoEnterOkay"},
      {u"[getUserInput \"F\" :noAppliedButtonSounds :formFields [quote [[a \"A\" \"1\"]]]]", S::k_enter.get(), false,
       "yesNoEnterOkay"},
      {u"[getUserInput \"Name?\" :noAppliedButtonSounds]", nullptr, true, "cancel"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.command));
    Waiting w;
    w.start(c.command);
    w.player.played.clear();
    if (c.button) {
      w.apply(w.button(c.button));
    } else {
      w.window()->setClosed(true);
    }
    w.answer();
    CHECK(w.player.heard(c.sound) == c.heard);
  }
}

TEST_CASE("Which fields are plain", "[dialog][input][form]") {
  struct Case {
    const char16_t* field;
    bool plain;
  };
  const Case cases[] = {
      {u"[a \"A\" \"x\"]", true},
      {u"[a \"A\" \"x\" :readOnly]", true},
      {u"[a \"A\" true :isCheckbox]", false},
      {u"[a \"A\" b :selectorValues [[b \"B\"]]]", false},
      {u"[a \"A\" b :selectorValues 3]", true},
  };
  for (const Case& c : cases) {
    INFO(u8(c.field));
    CHECK(K_dialog::formFieldIsPlain(U::read(c.field).getArrayZ()) == c.plain);
  }
}

// ---- Selector menus -------------------------------------------------------------------------

namespace {

const char16_t* const kSelectorForm =
    u"[getUserInput \"Form\" :formFields [quote [[fruit \"Fruit\" banana :selectorValues [[apple \"Apple\"]"
    u" [pear \"Pear\"] [plum \"Plum\"]] :selectorValue ~p]]] :eventNotificationHandler [quote [progn [if [= "
    u"[valueAt event_ [quote eventType]] [quote changeNotification]] [setq changes_ [+ changes_ 1]]]]]]";

struct Selector : Waiting {
  explicit Selector(const char16_t* value = u"pear") {
    ev->setVariable(U::internSymbol(u"changes_"), U_val(0), false);
    std::u16string command = kSelectorForm;
    command.replace(command.find(u"~p"), 2, value);
    start(command.c_str());
  }
  U_map* state() {
    U_val datum;
    ev->topFrameDatum(&datum);
    return K_dialog::stateMapOfHandler(datum.getArrayZ()->valAtIndex(2));
  }
  U_map* selector() {
    U_map* node = dom()->findNodeWithTag(nullptr, S::focusbox.get());
    REQUIRE(node);
    return node;
  }
  std::string value() {
    U_val v;
    nodeAttribute(selector(), S::value.get(), &v);
    return stringified(v);
  }
  std::string label() { return u8(dom()->findTextNode(selector())->valAtKey(U_val(S::data.get())).getWcsPermissive()); }
  int changes() {
    U_val v;
    ev->lookup(&v, U::internSymbol(u"changes_"));
    int n = -1;
    v.intPermissive(&n);
    return n;
  }
  int notify(U_symbol* type, int32_t key = 0) {
    U_val event = U_val::newMap({U_val(S::eventType.get()), U_val(type), U_val(S::eventData.get()), U_val(key),
                                 U_val(S::deepestHandlerNode.get()), U_val(selector())});
    return K_dialog::handleGetUserInputEventNotification(platform.get(), ev, event.getMapZ(), state());
  }
  U_val menu() { return state()->valAtKey(U_val(S::selectorContextMenu.get())); }
  K_nullWindow* headless() { return static_cast<K_nullWindow*>(window()); }
  bool filtered(const K_platformEvent& event) {
    U_val answer;
    K_dialogObject* object = K_dialogObject::ofStateMap(state());
    REQUIRE(object);
    object->handleCallback(&answer, 1, S::eventFilter.get(),
                           U_val::newArray({U_val(static_cast<void*>(const_cast<K_platformEvent*>(&event))),
                                            U_val(static_cast<void*>(window()))}));
    return answer.isTruthy();
  }
};

K_platformEvent eventOf(int32_t type, int32_t x = 0, uint32_t buttons = 0) {
  K_platformEvent e;
  e.type = type;
  e.x = x;
  e.buttons = buttons;
  return e;
}

}  // namespace

TEST_CASE("Up and Down step a selector's value without a change notification", "[dialog][selector]") {
  struct Case {
    const char16_t* start;
    int32_t key;
    const char* value;
    const char* label;
  };
  const Case cases[] = {
      {u"cherry", 40, "apple", "Apple"},  // a value in no row selects the first
      {u"cherry", 38, "apple", "Apple"}, {u"pear", 40, "plum", "Plum"},
      {u"pear", 38, "apple", "Apple"},   {u"plum", 40, "plum", "Plum"},  // the ends stop
      {u"apple", 38, "apple", "Apple"},  {u"pear", 13, "pear", "Pear"},  // Enter does nothing
  };
  for (const Case& c : cases) {
    INFO(u8(c.start) << " key " << c.key);
    Selector s(c.start);
    CHECK(s.notify(S::specialKeyDownNotification.get(), c.key) == 0);
    CHECK(s.value() == c.value);
    if (std::u16string(c.start) != u"cherry") CHECK(s.label() == c.label);
    CHECK(s.changes() == 0);
  }
}

TEST_CASE("A selector's menu lists its choices; a choice runs the change notification", "[dialog][selector]") {
  Selector s;
  REQUIRE(s.notify(S::buttonDownNotification.get()) == 0);
  K_windowApi* menu = windowOf(s.menu());
  REQUIRE(menu);
  CHECK(nodeHasClass(s.selector(), S::expanded.get()));
  // The menu's buttons: the current value's is checked, every one enabled.
  K_domApi* menuDom = K_windowApi::innermostDom(menu);
  U_val buttons(false, menuDom->findAllNodesWithTagIn(nullptr, U::read(u"[button]").getArrayZ()));
  REQUIRE(buttons.getArrayZ()->length() == 3);
  U_val checks(false, menuDom->findAllNodesWithClass(nullptr, U::internSymbol(u"k_checked")));
  CHECK(checks.getArrayZ()->length() == 1);
  CHECK(menuDom->findNodeWithClass(nullptr, U::internSymbol(u"k_disabled")) == nullptr);
  // No parent window: the menu has none either.
  CHECK(menu->parent() == nullptr);

  // Choosing plum runs the item's action, as a click does.
  U_val action;
  REQUIRE(nodeAttribute(buttons.getArrayZ()->mapAtIndexZ(2), S::inputAction.get(), &action) == Ok);
  CHECK(stringified(action).find("banana") == std::string::npos);
  U_val result;
  s.ev->evaluate(&result, action);
  CHECK(s.value() == "plum");
  CHECK(s.label() == "Plum");
  CHECK(s.changes() == 1);
  // The next step ends the menu and gives the selector the focus.
  CHECK(s.stillWaiting());
  CHECK(s.menu().isUndefined());
  CHECK(s.dom()->focusedNode() == s.selector());
  CHECK_FALSE(nodeHasClass(s.selector(), S::expanded.get()));
  s.apply(s.button(S::k_enter.get()));
  CHECK(s.answer() == "[[fruit plum]]");

  // The same choice after the dialog closed answers error, and its action
  // runs no change notification.
  const U_val choice = action.getArrayZ()->arrayAtIndexZ(1)->valAtIndex(1);
  s.ev->evaluate(&result, choice);
  CHECK(stringified(result) == "error");
  s.ev->evaluate(&result, action);
  CHECK(s.changes() == 1);
}

TEST_CASE("Choices and change events with made-up or stale arguments answer error", "[dialog][selector]") {
  Selector s;
  U_val place = K_dialog::nodePlace(s.dom(), s.selector());
  REQUIRE(place.isArray());
  U_val out;
  const char16_t* const bad[] = {
      u"[applySelectorChoice {[selectorContextMenuState {}]} [quote [0 0]] [quote apple] \"Apple\"]",
      u"[applySelectorChoice 123456 [quote [0 0]] [quote apple] \"Apple\"]",
      u"[applySelectorChoice 5 6 7 8]",
      u"[applySelectorChoice]",
      u"[changeNotificationEventFromParts {} [quote [0]]]",
      u"[changeNotificationEventFromParts 123456 [quote [0]]]",
      u"[changeNotificationEventFromParts]",
  };
  for (const char16_t* text : bad) {
    INFO(u8(text));
    s.ev->evaluateText(&out, text);
    CHECK(stringified(out) == "error");
  }
  CHECK(s.value() == "pear");
  // The real state map with a place that holds no selector.
  const U_val id(int32_t(s.window()->id()));
  U_val args = U_val::newArray({id, U_val::newArray({U_val(0)}), U_val(U::internSymbol(u"plum")), U_val(u"P")});
  CHECK(stringified(K_dialog::applySelectorChoice(s.ev, args.getArrayZ())) == "error");
  // Another window's id, with the selector's place.
  U_val other = U_val::newArray({U_val(int32_t(windowOf(s.previous)->id())), place, U_val(u"x"), U_val(u"X")});
  CHECK(stringified(K_dialog::applySelectorChoice(s.ev, other.getArrayZ())) == "error");
  U_val good = U_val::newArray({id, place, U_val(U::internSymbol(u"plum")), U_val(u"Plum")});
  CHECK(stringified(K_dialog::applySelectorChoice(s.ev, good.getArrayZ())) == "ok");
  CHECK(s.value() == "plum");
  U_val event = K_dialog::newChangeNotificationEvent(good.getArrayZ());
  REQUIRE(event.isMap());
  CHECK(event.getMapZ()->valAtKey(U_val(S::deepestHandlerNode.get())).getMapZ() == s.selector());
  CHECK(stringified(event.getMapZ()->valAtKey(U_val(S::eventType.get()))) == "changeNotification");
  s.window()->setClosed(true);
  CHECK(s.answer() == "cancel");
  // The dialog is gone: its own state map and place name nothing now.
  CHECK(stringified(K_dialog::applySelectorChoice(s.ev, good.getArrayZ())) == "error");
  CHECK(stringified(K_dialog::newChangeNotificationEvent(good.getArrayZ())) == "error");
}

TEST_CASE("With a menu open the dialog drops presses and keys", "[dialog][selector]") {
  SECTION("a right press is dropped and the menu stays") {
    Selector s;
    REQUIRE(s.notify(S::buttonDownNotification.get()) == 0);
    CHECK(s.filtered(eventOf(K_platformEvent::TypeButtonDown, 0, 2)));
    CHECK(s.menu().isDefined());
    CHECK(s.filtered(eventOf(K_platformEvent::TypeSpecialKey, 40)));
    CHECK(s.filtered(eventOf(K_platformEvent::TypeCharacter, 65)));
    CHECK_FALSE(s.filtered(eventOf(K_platformEvent::TypePointerMove)));
    CHECK(s.menu().isDefined());
  }
  SECTION("a left press ends it without the focus") {
    Selector s;
    REQUIRE(s.notify(S::buttonDownNotification.get()) == 0);
    CHECK(s.filtered(eventOf(K_platformEvent::TypeButtonDown, 0, 1)));
    CHECK(s.menu().isUndefined());
    CHECK_FALSE(nodeHasClass(s.selector(), S::expanded.get()));
    CHECK(s.dom()->focusedNode() != s.selector());
  }
  SECTION("Escape ends it") {
    Selector s;
    REQUIRE(s.notify(S::buttonDownNotification.get()) == 0);
    CHECK(s.filtered(eventOf(K_platformEvent::TypeSpecialKey, 27)));
    CHECK(s.menu().isUndefined());
  }
  SECTION("a press on the frame ends it") {
    Selector s;
    REQUIRE(s.notify(S::buttonDownNotification.get()) == 0);
    K_dialogObject* object = K_dialogObject::ofStateMap(s.state());
    bool handled = false;
    object->handleEvent(eventOf(K_platformEvent::TypeFrameButtonDown), &handled);
    CHECK(handled);
    CHECK(s.menu().isUndefined());
  }
  SECTION("a menu closed on its own ends at the next step") {
    Selector s;
    REQUIRE(s.notify(S::buttonDownNotification.get()) == 0);
    // Escape in the notification closes the menu's window.
    CHECK(s.notify(S::specialKeyDownNotification.get(), 27) == 0);
    CHECK(s.stillWaiting());
    CHECK(s.menu().isUndefined());
  }
  SECTION("without a menu nothing is dropped") {
    Selector s;
    CHECK_FALSE(s.filtered(eventOf(K_platformEvent::TypeButtonDown, 0, 1)));
    CHECK_FALSE(s.filtered(eventOf(K_platformEvent::TypeSpecialKey, 27)));
  }
}

TEST_CASE("Escape without a menu takes the focus off a focused selector only", "[dialog][selector]") {
  Selector s;
  s.dom()->setFocus(s.selector(), false);
  REQUIRE(s.dom()->focusedNode() == s.selector());
  CHECK(s.notify(S::specialKeyDownNotification.get(), 27) == 0);
  CHECK(s.dom()->focusedNode() == nullptr);
  U_map* enter = s.button(S::k_enter.get());
  s.dom()->setFocus(enter, false);
  CHECK(s.notify(S::specialKeyDownNotification.get(), 27) == 0);
  CHECK(s.dom()->focusedNode() == enter);
}

TEST_CASE("Notifications of other elements or made-up state change nothing", "[dialog][selector]") {
  Selector s;
  U_val event = U_val::newMap({U_val(S::eventType.get()), U_val(S::buttonDownNotification.get()),
                               U_val(S::deepestHandlerNode.get()), U_val(s.button(S::k_enter.get()))});
  CHECK(K_dialog::handleGetUserInputEventNotification(s.platform.get(), s.ev, event.getMapZ(), s.state()) == 1);
  U_val forged = U::read(u"{[selectorContextMenuState {}] [dialogWindowId 1]}");
  U_val onSelector = U_val::newMap({U_val(S::eventType.get()), U_val(S::buttonDownNotification.get()),
                                    U_val(S::deepestHandlerNode.get()), U_val(s.selector())});
  CHECK(K_dialog::handleGetUserInputEventNotification(s.platform.get(), s.ev, onSelector.getMapZ(), forged.getMapZ()) ==
        1);
  CHECK(s.menu().isUndefined());
  U_val out;
  s.ev->evaluateText(&out, u"[getUserInputHandleEventNotification 1 2]");
  CHECK(stringified(out) == "error");
}

TEST_CASE("A pop-up needs a renderer to find its place", "[dialog][selector]") {
  Selector s;
  s.dom()->setAttribute(s.selector(), S::lastInteractionPosRectPoints.get(),
                        U::read(u"{[x 36] [y 72] [width 144] [height 18]}"));
  glm::dvec2 screen(-1, -1);
  double width = -1;
  // The headless dialog is rendered only while it paints.
  REQUIRE_FALSE(s.dom()->renderer());
  for (int kind : {1, 2, 3}) {
    CHECK(K_dialog::popupPositionFromNode(&screen, &width, s.dom(), s.selector(), kind, 0) == 1);
    CHECK(width == -1);
    CHECK(screen.x == -1);
  }
  // The menu opens all the same, at its fallback place.
  REQUIRE(s.notify(S::buttonDownNotification.get()) == 0);
  CHECK(windowOf(s.menu()));
}

TEST_CASE("An answer given while a selector's menu is open closes the menu with the dialog", "[dialog][selector]") {
  Selector s;
  const int32_t before = s.platform->windowCount();
  REQUIRE(s.notify(S::buttonDownNotification.get()) == 0);
  CHECK(s.platform->windowCount() == before + 1);
  s.apply(s.button(S::k_enter.get()));
  CHECK(s.answer() == "[[fruit pear]]");
  // Only the window that was there before the dialog is left.
  CHECK(s.platform->windowCount() == 1);
  CHECK(s.previousIsActive());
}

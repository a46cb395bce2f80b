// Dialog windows: the document built from the options (paragraphs, kinds,
// the single input, buttons, footnotes and links, progress), the window's
// size and place on the layout monitor, the opening sound, and the changes
// made to an open dialog.
#include <catch.hpp>

#include <string>
#include <vector>

#include "dialog_test_support.h"
#include "k/dialog/k_dialog_window.h"
#include "k/dom/k_dom_api.h"
#include "k/platform/k_ui_sound_player_api.h"
#include "k/window/k_window_api.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_object_api.h"

namespace {

// Stands in for the sound service. It keeps the printed name of each sound it is asked for, in
// call order, so a test can check which sounds a dialog wanted. The disabled flag is just stored:
// playUiSound records a sound whatever the flag says.
struct SoundPlayer : U_objectApi, K_uiSoundPlayerApi {
  std::vector<std::string> played;
  bool disabled = false;
  void* queryInterface(U_symbol* name, U_map*, void*) override {
    // The cast is needed because the caller gets a void pointer. The struct has two bases, and the
    // interface's part need not start where the whole object does, so a plain this could point at
    // the wrong part. Other names answer null.
    return name == S::uiSoundPlayerApi.get() ? static_cast<K_uiSoundPlayerApi*>(this) : nullptr;
  }
  int playUiSound(U_symbol* sound, const U_val&) override {
    played.push_back(stringified(U_val(sound)));
    return 0;
  }
  bool uiSoundsDisabled() override { return disabled; }
  int setUiSoundsDisabled(bool flag) override {
    disabled = flag;
    return 0;
  }
};

// The fixture for dialogs with a sound player. The constructor puts the player into the
// evaluator's uiSoundPlayer_ variable and the destructor body takes it out again. That body runs
// before the members are destroyed, so the evaluator, which goes last, is not left with a map
// pointing at a player that is gone.
struct Dialogs {
  DialogScript s;
  SoundPlayer player;
  U_val playerMap = U_val::newObjectMap(S::uiSoundPlayerApi, &player, &player);

  Dialogs() { s.ev->setVariable(S::uiSoundPlayer_, playerMap, false); }
  ~Dialogs() { s.ev->setVariable(S::uiSoundPlayer_, U_val(), false); }

  // Builds just the document, without a window, so the layout can be compared as text. The local
  // list holds the parsed options while the call works on the bare array pointer taken from it.
  std::string kml(const char16_t* options) {
    U_val list = U::read(options);
    return stringified(K_dialog::newDialogKml(s.ev, list.getArrayZ()));
  }
  // Goes the whole way to a window and hands back the value the opening answered. Options that
  // give no dialog come back as the printed word error, which windowOf turns into null.
  U_val open(const char16_t* options) {
    U_val list = U::read(options);
    return K_dialog::newDialog(s.platform.get(), s.ev, list.getArrayZ());
  }
};

// Null for a value that is no map, so REQUIRE(windowOf(value)) doubles as the check that a dialog
// opened at all.
K_windowApi* windowOf(const U_val& value) {
  return value.isMap() ? static_cast<K_windowApi*>(U::apiFromObjectMap(value.getMapZ(), S::windowApi.get())) : nullptr;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST_CASE("A text alone opens an input dialog with Enter and Cancel", "[dialog][window]") {
  Dialogs d;
  // The whole document is spelled out once here; the later tests look for fragments. With no value
  // given the input is empty and its selection runs from 0 to 0. The input has the focus, so Enter
  // carries focus false, and the missing footnote still leaves a row holding one space.
  CHECK(d.kml(u"[\"Name?\"]") ==
        "[kml [body [class {[k_dialog true] [k_userInput true]}] [div [class {[k_content true]}] [p #[\"Name?\"]] "
        "[div [input [class {[k_userInput true] [focus true]}] [textSelectionExtendFrom 0] [textSelectionExtendTo 0] "
        "[tabGroup 1] [type text] [value #[\"\"]] [backupValue #[\"\"]]]]] [div [class {[k_footnote true]}] #[\" \"]] "
        "[div [class {[k_buttonRow true]}] [button [class {[focus false] [k_enter true]}] [tabGroup 1] #[\"Enter\"]] "
        "[button [class {[k_cancel true]}] [tabGroup 1] #[\"Cancel\"]]]]]");
  U_val window = d.open(u"[\"Name?\"]");
  REQUIRE(windowOf(window));
  // Comparing the whole list also shows that opening plays one sound and not several.
  CHECK((d.player.played == std::vector<std::string>{"nonErrorDialogOpen"}));
  CHECK(stringified(windowOf(window)->property(S::provenance.get())) == "applicationDialog");
  CHECK(windowOf(window)->visible());
}

TEST_CASE("Lines, kinds, values, hints and buttons", "[dialog][window]") {
  Dialogs d;
  // A trailing newline: an empty last paragraph.
  CHECK(contains(d.kml(u"[\"One\\nTwo\\n\" :noInput]"), "[p #[\"One\"]] [p #[\"Two\"]] [p #[\"\"]]]"));
  // When both kinds are given, k_success comes straight after k_dialog, so :success wins the class
  // although :error is written first.
  CHECK(contains(d.kml(u"[\"x\" :error :success]"), "[k_dialog true] [k_success true]"));
  CHECK(contains(d.kml(u"[\"x\" :warning]"), "[k_warning true]"));
  CHECK(contains(d.kml(u"[\"x\" :smallTopMargin]"), "[k_contentSmallTopMargin true]"));
  // The selection covers the whole value, from 0 to 3 for the three letters of abc, so typing
  // replaces it. The kind's class takes the place k_userInput has in a plain input dialog. The
  // hint loses its leading bars.
  std::string value = d.kml(u"[\"x\" :notification :value \"abc\" :hint \"||Three letters\"]");
  CHECK(contains(value,
                 "[input [class {[k_notification true] [focus true]}] [textSelectionExtendFrom 0] "
                 "[textSelectionExtendTo 3]"));
  CHECK(contains(value, "[div [class {[k_hint true]}] #[\"Three letters\"]]"));
  // The 5 is no text and is skipped without using up a place, so Yes, No and Cancel are the three
  // buttons taken and More is left out. Each button's class comes from its text, after the leading
  // bars are dropped.
  std::string three = d.kml(u"[\"x\" :noInput :buttons [\"||Yes\" 5 \"No\" \"Cancel\" \"More\"]]");
  CHECK(contains(three,
                 "[button [class {[focus true] [k_yes true]}] [tabGroup 1] #[\"Yes\"]] "
                 "[button [class {[k_no true]}] [tabGroup 1] #[\"No\"]] "
                 "[button [class {[k_cancel true]}] [tabGroup 1] #[\"Cancel\"]]"));
  CHECK_FALSE(contains(three, "More"));
  // A lone OK gets the class k_cancel. With a second button beside it, as in the next check, the
  // same text gets k_ok.
  CHECK(contains(d.kml(u"[\"x\" :noInput :buttons [\"OK\"]]"),
                 "[div [class {[k_buttonRow true]}] [button [class {[focus true] [k_cancel true]}] [tabGroup 1] "
                 "#[\"OK\"]]]"));
  CHECK(contains(d.kml(u"[\"x\" :noInput :buttons [\"OK\" \"No\"]]"), "[focus true] [k_ok true]"));
  // Without this option the first button of an input dialog has focus false, as the first test
  // shows.
  CHECK(contains(d.kml(u"[\"x\" :focusFirstButtonRowButton]"), "[focus true] [k_enter true]"));
  // Buttons that do not begin with a text keep the defaults.
  CHECK(contains(d.kml(u"[\"x\" :buttons [3 \"A\"]]"), "#[\"Enter\"]"));
  // The first argument must be a text. Otherwise there is no document, and opening answers error
  // instead of a window.
  CHECK(d.kml(u"[5]") == "undefined");
  CHECK(stringified(d.open(u"[5]")) == "error");
}

TEST_CASE("Progress dialogs carry a bar and two empty lines", "[dialog][window]") {
  Dialogs d;
  // The two message rows are there from the start, though empty, so that setProgressDialogMessages
  // has nodes to write into later.
  CHECK(contains(d.kml(u"[\"Working\" :noInput :progress 0.25]"),
                 "[div [class {[k_progress true]}] [span [style {[widthFraction 0.25]}]]] "
                 "[div [class {[k_messageBig true]}] #[\"\"]] [div [class {[k_messageSmall true]}] #[\"\"]]"));
  // A progress value that is no number still gives a bar, at zero.
  CHECK(contains(d.kml(u"[\"Working\" :noInput :progress \"half\"]"), "[widthFraction 0.0]"));
  // Progress needs :noInput; in a dialog with an input the option is passed over.
  CHECK_FALSE(contains(d.kml(u"[\"Working\" :progress 0.5]"), "k_progress"));

  U_val window = d.open(u"[\"Working\" :noInput :progress 0.5 :buttons [\"||Cancel\"]]");
  K_domApi* dom = windowOf(window)->dom();
  CHECK(K_dialog::setProgressDialogFraction(d.s.ev, window, 0.8) == 0);
  // The width sits on the span inside the k_progress div, not on the div, hence the step to the
  // first child.
  U_map* bar = nodeFirstChild(dom->findNodeWithClass(nullptr, S::k_progress.get()));
  CHECK(stringified(U_val(true, bar).at(U_val(S::style.get()))) == "{[widthFraction 0.8]}");
  // Null is accepted for the small message and its row prints as empty. The big message loses its
  // leading bars.
  CHECK(K_dialog::setProgressDialogMessages(d.s.ev, window, u"||Saving", nullptr) == 0);
  U_map* big = dom->findNodeWithClass(nullptr, S::k_messageBig.get());
  U_map* small = dom->findNodeWithClass(nullptr, S::k_messageSmall.get());
  CHECK(stringified(K_domApi::newKmlFromNode(big)) == "[div [class {[k_messageBig true]}] #[\"Saving\"]]");
  CHECK(stringified(K_domApi::newKmlFromNode(small)) == "[div [class {[k_messageSmall true]}] #[\"\"]]");
  // The small message is shown just as given: its bars stay, unlike those of the big message
  // above.
  CHECK(K_dialog::setProgressDialogMessages(d.s.ev, window, u"a", u"||b") == 0);
  CHECK(stringified(K_domApi::newKmlFromNode(small)) == "[div [class {[k_messageSmall true]}] #[\"||b\"]]");

  U_val plain = d.open(u"[\"No bar\" :noInput]");
  // A dialog without :progress has neither bar nor message rows, so both setters find nothing to
  // change and return 1.
  CHECK(K_dialog::setProgressDialogFraction(d.s.ev, plain, 0.5) == 1);
  CHECK(K_dialog::setProgressDialogMessages(d.s.ev, plain, u"a", u"b") == 1);
  windowOf(plain)->setClosed(true);
  // Only the plain dialog was closed. The first dialog's bar still takes a new fraction, while the
  // number 3 on the next line is no window and gives 1.
  CHECK(K_dialog::setProgressDialogFraction(d.s.ev, window, 0.9) == 0);
  CHECK(K_dialog::setProgressDialogFraction(d.s.ev, U_val(3), 0.9) == 1);
}

TEST_CASE("A dialog answers cancel once closed or its Cancel button is applied", "[dialog][window]") {
  Dialogs d;
  U_val answer;
  // The return code tells whether there is an answer: 1 for a value that is no dialog or a dialog
  // still waiting, 0 once the answer has been written.
  CHECK(K_dialog::dialogResult(d.s.ev, U_val(3), &answer) == 1);
  U_val window = d.open(u"[\"Working\" :noInput :progress 0.5 :buttons [\"||Cancel\"]]");
  REQUIRE(windowOf(window));
  // Nothing applied yet: no answer.
  CHECK(K_dialog::dialogResult(d.s.ev, window, &answer) == 1);
  // A call that finds no answer leaves the output untouched.
  CHECK(answer.isUndefined());
  K_domApi* dom = windowOf(window)->dom();
  U_map* cancel = dom->findNodeWithClass(nullptr, S::k_cancel.get());
  REQUIRE(cancel);
  // Adding the class applied to the button stands for pressing it; dialogResult reads the answer
  // off the document.
  dom->addClass(cancel, S::applied.get());
  CHECK(K_dialog::dialogResult(d.s.ev, window, &answer) == 0);
  CHECK(stringified(answer) == "cancel");

  U_val other = d.open(u"[\"Working\" :noInput :buttons [\"||Cancel\"]]");
  windowOf(other)->setClosed(true);
  // Cleared because it still holds cancel from the first dialog, and the last check would pass
  // even if the call wrote nothing.
  answer = U_val();
  CHECK(K_dialog::dialogResult(d.s.ev, other, &answer) == 0);
  CHECK(stringified(answer) == "cancel");
}

TEST_CASE("Footnotes, links and what a link opens", "[dialog][window]") {
  Dialogs d;
  // The div closes right after Note: a footnote text takes the whole row and the link is not
  // placed beside it.
  CHECK(contains(d.kml(u"[\"x\" :footnote \"||Note\" :footnoteLink \"Link\"]"),
                 "[div [class {[k_footnote true]}] #[\"Note\"]]"));
  // Without an address the link is still shown, and its action is given undefined.
  CHECK(contains(d.kml(u"[\"x\" :footnoteLink \"Help\"]"),
                 "[link [asyncInputAction [openBrowserWithUrl undefined]] [applyDisabled true] #[\"Help\"]]"));
  CHECK(contains(d.kml(u"[\"x\" :footnoteLink \"Help\" :footnoteLinkUrl \"https://example.org/help\"]"),
                 "[asyncInputAction [openBrowserWithUrl \"https://example.org/help\"]]"));
  // A value that is no text opens nothing: it never becomes code in the action.
  std::string list = d.kml(u"[\"x\" :footnoteLink \"Help\" :footnoteLinkUrl [quit]]");
  CHECK(contains(list, "[asyncInputAction [openBrowserWithUrl undefined]]"));
  CHECK_FALSE(contains(list, "quit"));
  std::string auxiliary = d.kml(
      u"[\"x\" :footnoteLink \"Help\" :auxiliaryFootnoteLink \"||Terms\" "
      u":auxiliaryFootnoteLinkUrl \"https://example.org/terms\"]");
  // The second link follows the first after a bar with spaces, and has its own address; the two
  // options do not share one.
  CHECK(contains(auxiliary,
                 "#[\"Help\"]] \" | \" [link [asyncInputAction [openBrowserWithUrl "
                 "\"https://example.org/terms\"]] [applyDisabled true] #[\"Terms\"]]"));
  // Without an address the auxiliary link has no asyncInputAction at all, unlike the first link,
  // which keeps one holding undefined.
  CHECK(contains(d.kml(u"[\"x\" :footnoteLink \"Help\" :auxiliaryFootnoteLink \"Terms\"]"),
                 "\" | \" [link #[\"Terms\"] \"foo\"]"));
  // The footnote text shuts out the auxiliary link as well.
  CHECK_FALSE(contains(d.kml(u"[\"x\" :footnote \"Note\" :auxiliaryFootnoteLink \"Terms\"]"), "Terms"));
  // A footnote field of the form goes into the footnote row.
  std::string row = d.kml(
      u"[\"x\" :formFields [[keep \"Keep\" true :isCheckbox :footnoteRow]] :footnoteLink \"Help\" "
      u":auxiliaryFootnoteLink \"More\"]");
  // A form field marked :footnoteRow changes the row's shape: the field goes into a left span and
  // the links into a right one, under k_footnoteRow.
  CHECK(contains(row,
                 "[div [class {[k_footnoteRow true]}] [span [class {[k_footnoteRowLeft true]}] [div [class "
                 "{[k_formField true]}] [checkboxAlias"));
  CHECK(contains(row,
                 "[span [class {[k_footnoteRowRight true]}] [link [asyncInputAction [openBrowserWithUrl "
                 "undefined]] [applyDisabled true] #[\"Help\"]] \" | \" [link #[\"More\"] \"foo\"]]"));
}

TEST_CASE("A user's text never becomes part of the dialog's structure", "[dialog][window]") {
  Dialogs d;
  // After reading, each of the four texts holds a quote, closing brackets and an inputAction list.
  // Pasted unescaped into the document's source, such a text would end its own string and add a
  // node that quits.
  const char16_t* hostile =
      u"[\"\\\"] [inputAction [quit]] [\\\"\" :buttons [\"\\\"] [inputAction [quit]] [\\\"\"] "
      u":footnote \"\\\"] [inputAction [quit]] [\\\"\" :value \"\\\"] [inputAction [quit]] [\\\"\"]";
  U_val list = U::read(hostile);
  U_val kml = K_dialog::newDialogKml(d.s.ev, list.getArrayZ());
  std::string printed = stringified(kml);
  // A quote inside a text prints with a backslash before it, so a bracket directly followed by a
  // bare quote after the quit list would mean that the list had become structure. The next check
  // shows the same characters kept whole as one paragraph's text.
  CHECK_FALSE(contains(printed, "[inputAction [quit]] [\""));
  CHECK(contains(printed, "[p #[\"\\\"] [inputAction [quit]] [\\\"\"]]"));
}

TEST_CASE("A dialog is sized in points and centred on its monitor", "[dialog][window]") {
  Dialogs d;
  d.s.platform->monitors = {{0, 0, 1920, 1080}};
  // The resolution is set before opening, since sizes in points become pixels by dpi / 72.
  d.s.platform->setScreenDpi(96);
  U_val window = d.open(u"[\"x\"]");
  K_windowApi* w = windowOf(window);
  REQUIRE(w);
  // The x and y of frameRect are the width and height. The position follows by centring: (1920 -
  // 700) / 2 = 610 and (1080 - 434.6667) / 2 = 322.6667.
  CHECK(w->frameRect().x == Approx(700));
  CHECK(w->frameRect().y == Approx(434.6667).epsilon(1e-4));
  CHECK(w->framePos().x == Approx(610));
  CHECK(w->framePos().y == Approx(322.6667).epsilon(1e-4));

  struct Placement {
    const char16_t* options;
    double x, y, width, height;
  };
  // In turn: :x without :y is ignored and the dialog stays centred; both together place it; a
  // height of 1060 would centre at 10 but the top is held at 30, and a height asked for is not cut
  // to 0.95 of the monitor, which would be 1026; points win over :width, 72 points at 96 dpi being
  // 96 pixels, centred at (1920 - 96) / 2 = 912.
  const Placement placements[] = {
      {u"[\"x\" :x 5]", 610, 322.6667, 700, 434.6667},
      {u"[\"x\" :x 5 :y 7]", 5, 7, 700, 434.6667},
      {u"[\"x\" :width 400 :height 1060]", 760, 30, 400, 1060},
      {u"[\"x\" :width 400 :widthPoints 72 :heightPoints 36]", 912, 516, 96, 48},
  };
  for (const Placement& p : placements) {
    INFO(u8(p.options));
    U_val placed = d.open(p.options);
    K_windowApi* pw = windowOf(placed);
    REQUIRE(pw);
    CHECK(pw->framePos().x == Approx(p.x).epsilon(1e-4));
    CHECK(pw->framePos().y == Approx(p.y).epsilon(1e-4));
    CHECK(pw->frameRect().x == Approx(p.width).epsilon(1e-4));
    CHECK(pw->frameRect().y == Approx(p.height).epsilon(1e-4));
  }

  // A monitor left of the main one: the dialog stays on it.
  d.s.platform->monitors = {{-1920, 0, 1920, 1080}};
  U_val left = d.open(u"[\"x\"]");
  // The monitor's own left edge is added to the centring: -1920 + 610 = -1310.
  CHECK(windowOf(left)->framePos().x == Approx(-1310));
  // A small monitor: at most 0.95 of it, and 30 pixels below its top.
  d.s.platform->monitors = {{0, 0, 600, 400}};
  U_val small = d.open(u"[\"x\"]");
  CHECK(windowOf(small)->frameRect().x == Approx(570));
  CHECK(windowOf(small)->frameRect().y == Approx(380));
  // Centring would give (400 - 380) / 2 = 10, so the lower bound of 30 decides.
  CHECK(windowOf(small)->framePos().y == Approx(30));
}

TEST_CASE("Sounds: the opening sound by kind and the player's switch", "[dialog][window]") {
  Dialogs d;
  // The sound goes by :error even with :success present, whereas the document's class for the same
  // pair goes by :success.
  U_val error = d.open(u"[\"x\" :error :success]");
  // A :sound of its own replaces the one the kind would have chosen.
  U_val warning = d.open(u"[\"x\" :warning :sound enter]");
  CHECK((d.player.played == std::vector<std::string>{"errorDialogOpen", "enter"}));
  CHECK(K_dialog::playUiSound(d.s.ev, S::cancel.get(), U_val()) == 0);
  CHECK(d.player.played.back() == "cancel");
  CHECK_FALSE(K_dialog::uiSoundsDisabled(d.s.ev));
  CHECK(K_dialog::setUiSoundsDisabled(d.s.ev, true) == 0);
  CHECK(K_dialog::uiSoundsDisabled(d.s.ev));

  // An evaluator of its own, on which no player was set: playing and switching return 1, and the
  // question whether sounds are off answers no.
  DialogScript none;
  CHECK(K_dialog::playUiSound(none.ev, S::cancel.get(), U_val()) == 1);
  CHECK(K_dialog::setUiSoundsDisabled(none.ev, true) == 1);
  CHECK_FALSE(K_dialog::uiSoundsDisabled(none.ev));
}

TEST_CASE("The dialog built-in opens the dialog of its arguments", "[dialog][window]") {
  Dialogs d;
  U_val window = d.s.run(u"[dialog \"Hello\" :title \"||Test\" :noAppliedButtonSounds]");
  REQUIRE(windowOf(window));
  // The option is kept on the window's own map, under the symbol without its colon, where code
  // holding just the window can look it up.
  CHECK(stringified(window.at(U_val(S::noAppliedButtonSounds.get()))) == "true");
  CHECK(U_val(false, windowOf(window)->title()).toStdString() == "Test");
  CHECK(d.s.printed(u"[dialog 5]") == "error");
  // The built-in finds the platform through this variable, so clearing it is enough to make
  // opening fail although the fixture still owns a platform.
  d.s.ev->setVariable(S::platform_, U_val(), false);
  CHECK(d.s.printed(u"[dialog \"Hello\"]") == "error");
}

TEST_CASE("Span texts are replaced in place", "[dialog][window]") {
  Dialogs d;
  U_val window = d.open(u"[\"x\" :formFields [[f \"Fruit\" 0 :selectorValues [[a \"Apple\"]]]]]");
  K_domApi* dom = windowOf(window)->dom();
  U_symbol* row = U::internSymbol(u"k_formField");
  U_symbol* selectorClass = U::internSymbol(u"k_formFieldSelector");
  // The row's label span.
  CHECK(K_dialog::setSpanTextOfClass(dom, row, u"||Kind") == 0);
  std::string printed = stringified(K_domApi::newKmlFromNode(dom->findNodeWithClass(nullptr, row)));
  CHECK(contains(printed, "[span [class {[k_formFieldVariableWidthLabel true]}] #[\"||Kind\"]]"));
  CHECK(K_dialog::setSpanTextOfClass(dom, U::internSymbol(u"k_noSuchClass"), u"x") == 1);
  // The selector's shown text, translated.
  U_map* selector = dom->findNodeWithClass(nullptr, selectorClass);
  REQUIRE(selector);
  CHECK(K_dialog::setSpanTextTranslated(d.s.ev, dom, selector, U_val(u"||Pear")) == 0);
  CHECK(contains(stringified(K_domApi::newKmlFromNode(selector)),
                 "[span [class {[k_formFieldSelectorText true]}] #[\"Pear\"]]"));
  // A value that is no text is refused with 1.
  CHECK(K_dialog::setSpanTextTranslated(d.s.ev, dom, selector, U_val(3)) == 1);
}

// Built-in self-tests of input to documents: events sent through a headless
// window's entry reach handler expressions in points, merge while the layout
// is stale, zoom the rem, edit an input's text and move the focus along a
// tab ring. Each answers the number of checks that failed.
#include "k/dom/k_dom_api.h"
#include "k/dom/k_null_window.h"
#include "k/dom/k_platform_script_functions.h"
#include "k/platform/k_null_platform.h"
#include "u/base/u_unit_test.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_self_test_checks.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

using namespace U_selfTest;

namespace {

// A headless window whose document's handlers run in an event evaluator.
struct InputTestWindow {
  // Declared before window because members are initialised in declaration order and the window's
  // initialiser already uses the platform. It is also destroyed after the destructor body has
  // released the window.
  K_platformHolder<K_nullPlatform> platform{K_nullPlatform::create()};
  K_nullWindow* window;
  U_evaluator* evaluator = new U_evaluator();

  // At the default 72 pixels per inch a pixel equals a point, so most tests need no conversion.
  // Evaluator, size and resolution are set before the document so that its first layout already
  // uses them.
  explicit InputTestWindow(const char16_t* kml, glm::dvec2 size = {1000, 1000}, double dpi = 72)
      : window(new K_nullWindow(platform.get(), false)) {
    installPlatformScriptFunctions(evaluator, platform.get());
    window->setEventEvaluator(evaluator);
    window->setClientSize(size);
    window->pixelsPerInch_ = dpi;
    // With null the window stays without a document and without a content update, the state
    // testSettingRemWithScrollWheel begins with.
    if (!kml) return;
    U_map* root = window->newNodeFromKmlText(kml);
    if (root) {
      window->setDocument(root, false);
      // Gives up this function's own reference once the window has the document; from here on the
      // tree is reached through window->root().
      K_domApi::releaseNode(&root);
      window->addStyleRulesFromKml(window->root(), false);
    }
    // Brings the layout up to date, so events sent next are dispatched at once instead of waiting
    // in the queue.
    window->testAndUpdateContent();
  }
  ~InputTestWindow() {
    // The window goes before the evaluator it was given, so the evaluator still exists while the
    // window is torn down.
    K_windowApi* w = window;
    K_releaseWindow(&w);
    evaluator->release();
  }
  InputTestWindow(const InputTestWindow&) = delete;
  InputTestWindow& operator=(const InputTestWindow&) = delete;

  // The meaning of x depends on the type: a pixel position for pointer events, a code for keys and
  // characters, the timer's id for timers. For the wheel, extra1 holds the signed step count.
  void send(int32_t type, int32_t x, int32_t y = 0, uint32_t modifiers = 0, uint32_t buttons = 0, uint32_t extra1 = 0,
            uint32_t extra2 = 0) {
    K_platformEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.modifiers = modifiers;
    e.buttons = buttons;
    e.extra1 = extra1;
    e.extra2 = extra2;
    K_nullWindow::sendTestEvent(window, e);
  }
  // A key press: the key-down byte in the first further field, as windows send it.
  void key(int32_t code, uint32_t modifiers = 0) { send(K_platformEvent::TypeSpecialKey, code, 0, modifiers, 0, 1); }
  void character(int32_t code) { send(K_platformEvent::TypeCharacter, code); }
  double global(const char16_t* name) {
    U_val v;
    evaluator->lookup(&v, U::internSymbol(name));
    return v.doublePermissiveZ();
  }
  U_map* byId(const char16_t* id) { return window->findNodeWithId(U::internSymbol(id)); }
  // Adds 0, 1 or 2 failures. The order of from and to matters: from is the fixed end and to the
  // moving one, so a selection extended to the left has from greater than to.
  int checkInput(U_map* input, int32_t from, int32_t to, const char16_t* value, const char16_t* label) {
    return expectInt(textSelectionDiffers(input, from, to, false), 0, label) +
           expectInt(inputValueDiffers(input, value), 0, label);
  }
};

}  // namespace

int K_domApi::testButtonDownEvent() {
  InputTestWindow w(
      u"[kml [body [buttonStateUp [setq a_ event_.eventData.[1]]] [buttonDown [setq a_ "
      u"event_.eventData.[0]]] [cursorPosition [setq a_ [+ event_.eventData.[0] event_.eventData.[1]]]]"
      u" [style {[widthFraction 1.0] [height 200.0] [borderSize 1]}] \"Hello World!\"]]",
      {200, 7000000}, 96);
  // A start value no handler would produce: if the press handler never ran, 99 * 4/3 = 132 would
  // fail the check for 91.
  w.evaluator->setVariable(U::internSymbol(u"a_"), U_val(99), false);
  // Pixels per point, 4/3. The press at pixel 91 reaches the handler as 68.25 points, and
  // multiplying by the scale gives 91 again.
  const double scale = 96.0 / 72;
  int failures = 0;
  w.send(K_platformEvent::TypeButtonDown, 91, 92, 0, 1, 0, 1);
  failures += expectNear(w.global(u"a_") * scale, 91, 0.1, u"press");
  w.send(K_platformEvent::TypeButtonUp, 91, 92);
  failures += expectNear(w.global(u"a_") * scale, 92, 0.1, u"release");
  w.send(K_platformEvent::TypePointerMove, 91, 92);
  // The move handler adds both coordinates: 68.25 + 69 = 137.25 points, or 183 pixels.
  failures += expectNear(w.global(u"a_") * scale, 183, 0.1, u"move");
  return failures;
}

int K_domApi::testSettingRem() {
  InputTestWindow w(u"[kml [body \"zoom\"]]");
  int failures = 0;
  struct Case {
    int32_t key;
    uint32_t flags;
    double factor;
  };
  // The down factor is 1 / 1.1, so one step down undoes one step up.
  const double up = 1.1, down = 0.9090909090909091;
  // The last four rows have factor 1: input flag 2 switches off keys 107 and 109, and flag 4
  // switches off 38 and 40.
  const Case cases[] = {{107, 0, up},  {187, 0, up}, {38, 0, up}, {109, 0, down}, {189, 0, down},
                        {40, 0, down}, {107, 2, 1},  {109, 2, 1}, {38, 4, 1},     {40, 4, 1}};
  for (const Case& c : cases) {
    // Every case starts again from 10, as the rem would otherwise carry over from the case before.
    w.window->emToPoints_ = 10;
    w.window->setZoomInputFlags(c.flags);
    w.key(c.key, 2);
    failures += expectNear(w.window->emToPoints_, 10 * c.factor, 1e-9, u"rem after a zoom key");
  }
  w.window->setZoomInputFlags(0);
  // A step that would cross a limit is dropped, not cut to the limit: 38 * 1.1 = 41.8 leaves 38,
  // and below, 5.2 / 1.1 = 4.73 leaves 5.2.
  w.window->emToPoints_ = 38;
  w.key(107, 2);
  failures += expectNear(w.window->emToPoints_, 38, 0, u"not above 40");
  w.window->emToPoints_ = 5.2;
  w.key(109, 2);
  failures += expectNear(w.window->emToPoints_, 5.2, 0, u"not below 5");
  return failures;
}

int K_domApi::testSettingRemWithScrollWheel() {
  int failures = 0;
  {
    InputTestWindow w(nullptr);
    w.send(K_platformEvent::TypeWheel, 5, 5, 2, 0, 1);
    failures += expectNear(w.window->emToPoints_, 11, 1e-9, u"before any document");
    failures += expectInt(static_cast<int64_t>(w.window->pendingEventCount()), 0, u"consumed");
  }
  InputTestWindow w(u"[kml [body \"zoom\"]]");
  w.window->emToPoints_ = 30;
  // Steps are applied one by one: 30, 33, 36.3, 39.93. The fourth would give 43.9, above 40, so it
  // is dropped while the first three stand.
  w.send(K_platformEvent::TypeWheel, 5, 5, 2, 0, 4);
  failures += expectNear(w.window->emToPoints_, 39.93, 1e-9, u"three steps of four");
  // extra1 is unsigned, so a downward turn travels as the wrapped value of -2. Two steps down take
  // 39.93 / 1.21 = 33.
  w.send(K_platformEvent::TypeWheel, 5, 5, 2, 0, static_cast<uint32_t>(-2));
  failures += expectNear(w.window->emToPoints_, 33, 1e-9, u"two steps down");
  return failures;
}

int K_domApi::testEventConsolidation() {
  InputTestWindow w(u"[kml [body \"text\"]]");
  int failures = 0;
  // Makes the layout stale so that events queue up; with a fresh layout they would be dispatched
  // and the counts below would stay 0.
  w.window->invalidateAll(false);
  auto count = [&](int64_t expected, const char16_t* label) {
    failures += expectInt(static_cast<int64_t>(w.window->pendingEventCount()), expected, label);
  };
  w.send(K_platformEvent::TypePointerMove, 10, 10);
  w.send(K_platformEvent::TypePointerMove, 11, 11);
  count(1, u"two moves");
  w.key(65);
  count(2, u"a key");
  // The key keeps this move from merging with the earlier ones, which preserves the order around
  // the key: move, key, move.
  w.send(K_platformEvent::TypePointerMove, 12, 12);
  count(3, u"a move after the key");
  w.send(K_platformEvent::TypeTimer, 7000);
  count(4, u"timer 7000");
  w.send(K_platformEvent::TypeTimer, 8000);
  count(5, u"timer 8000");
  // The newer timer goes in front of the older one, right behind the last move at index 2. Sending
  // either id again adds nothing.
  failures += expectInt(w.window->pendingEventAt(3)->x, 8000, u"8000 before 7000");
  w.send(K_platformEvent::TypeTimer, 8000);
  w.send(K_platformEvent::TypeTimer, 7000);
  count(5, u"repeated timers");
  // The wheel is queued ahead of the waiting timers, giving move, key, move, wheel, 8000, 7000. A
  // second wheel event adds its 5 steps to the first.
  w.send(K_platformEvent::TypeWheel, 5, 5, 0, 0, 5);
  count(6, u"a wheel");
  failures += expectInt(w.window->pendingEventAt(3)->type, K_platformEvent::TypeWheel, u"the fourth is the wheel");
  w.send(K_platformEvent::TypeWheel, 5, 5, 0, 0, 5);
  failures += expectInt(static_cast<int32_t>(w.window->pendingEventAt(3)->extra1), 10, u"wheel steps");
  // This move merges into the one at index 2 although a wheel and two timers stand behind it; only
  // the key acted as a barrier.
  w.send(K_platformEvent::TypePointerMove, 60, 13);
  count(6, u"the move merged");
  failures += expectInt(w.window->pendingEventAt(2)->x, 60, u"the move's x");
  w.window->testAndUpdateContent();
  count(0, u"after a paint and a drain");
  return failures;
}

int K_domApi::testInputElementBasics() {
  InputTestWindow w(u"[kml [body [input [id i] [value \"lion\"]]]]");
  U_map* i = w.byId(u"i");
  int failures = expectInt(w.window->setFocus(i, true), Ok, u"focus");
  // The selection runs from the end to the start, 4 to 0, whereas preset 1 below gives 0 to 4.
  failures += expectInt(textSelectionDiffers(i, 4, 0, false), 0, u"everything selected by the user's focus");
  failures += expectInt(w.window->presetTextSelection(i, 0, false, -1), 1, u"mode 0");
  w.window->presetTextSelection(i, 1, true, -1);
  failures += expectInt(textSelectionDiffers(i, 0, 4, true), 0, u"preset 1");
  // The layout is made stale on purpose: the final check of the queue then shows that characters
  // for the focused input are handled without waiting for a layout.
  w.window->invalidateAll(false);
  // The first A replaces the selected "lion" and the second goes in behind it, leaving the caret
  // at 2.
  w.character('A');
  w.character('A');
  failures += w.checkInput(i, 2, 2, u"AA", u"typing A twice");
  // Puts the caret between the two letters, so BB lands inside and the caret ends at 3.
  w.window->setTextSelection(i, 1, 1, false, -1);
  w.character('B');
  w.character('B');
  failures += w.checkInput(i, 3, 3, u"ABBA", u"typing B twice");
  w.window->setTextSelection(i, 1, 3, false, -1);
  w.character('C');
  failures += w.checkInput(i, 2, 2, u"ACA", u"typing C over a selection");
  failures += expectInt(static_cast<int64_t>(w.window->pendingEventCount()), 0, u"keys never wait");
  return failures;
}

int K_domApi::testInputElementEvents() {
  InputTestWindow w(u"[kml [body [input [id i] [value \"ACA\"]]]]");
  U_map* i = w.byId(u"i");
  w.window->setFocus(i, false);
  w.window->setTextSelection(i, 2, 2, false, -1);
  struct Step {
    int32_t key;
    uint32_t modifiers;
    int32_t from;
    int32_t to;
    const char16_t* value;
  };
  // clang-format off
  const Step steps[] = {
      {37, 0, 1, 1, u"ACA"}, {39, 0, 2, 2, u"ACA"}, {39, 0, 3, 3, u"ACA"}, {39, 0, 3, 3, u"ACA"},
      {37, 1, 3, 2, u"ACA"}, {37, 1, 3, 1, u"ACA"}, {39, 0, 3, 3, u"ACA"}, {36, 0, 0, 0, u"ACA"},
      {35, 0, 3, 3, u"ACA"}, {8, 0, 2, 2, u"AC"}, {36, 1, 2, 0, u"AC"}, {67, 2, 2, 0, u"AC"},
      {46, 0, 0, 0, u""}, {86, 2, 2, 2, u"AC"}, {86, 2, 4, 4, u"ACAC"}, {65, 2, 0, 4, u"ACAC"},
      {86, 2, 2, 2, u"AC"}, {37, 1, 2, 1, u"AC"}, {88, 2, 1, 1, u"A"}, {86, 2, 2, 2, u"AC"},
      {86, 2, 3, 3, u"ACC"},
  };
  // clang-format on
  int failures = 0;
  // The rows form one session, each starting from the text, selection and clipboard the row before
  // left, so a row can't be moved or removed alone. For example, Control with 67 copies "AC", 46
  // deletes it, and Control with 86 brings it back with the caret at 2.
  for (const Step& s : steps) {
    w.key(s.key, s.modifiers);
    failures += w.checkInput(i, s.from, s.to, s.value, u"editing key");
  }
  // Takes the text away while the caret still stands at 3. The clipboard holds "C" from the step
  // with key 88, so the paste must yield "C" with the caret at 1.
  w.window->setAttribute(i, S::value.get(), U_val());
  w.key(86, 2);
  failures += w.checkInput(i, 1, 1, u"C", u"paste into an input without text");
  return failures;
}

int K_domApi::testInputElementTabGroup() {
  InputTestWindow w(
      u"[kml [body [input [id first] [tabGroup 1] [value \"a\"]] [input [id second] [tabGroup banana]"
      u" [value \"b\"]] [input [id third] [tabGroup 1] [value \"c\"]]]]");
  int failures = expectInt(w.window->setFocus(w.byId(u"first"), true), Ok, u"focus");
  struct Step {
    uint32_t modifiers;
    const char16_t* id;
  };
  // The input whose tabGroup is banana is not in the ring of first and third. With two members,
  // each direction has to wrap round once: forward from third to first, and backward from first to
  // third.
  for (Step s : {Step{0, u"third"}, Step{0, u"first"}, Step{1, u"third"}, Step{1, u"first"}}) {
    w.key(9, s.modifiers);
    failures += expect(w.window->focusedNode() == w.byId(s.id), s.id);
  }
  return failures;
}

// Each of the seven tests above has its line here; a new one needs a declaration in K_domApi and a
// line of its own.
U_REGISTER_SELF_TEST(K_domApi, testButtonDownEvent);
U_REGISTER_SELF_TEST(K_domApi, testSettingRem);
U_REGISTER_SELF_TEST(K_domApi, testSettingRemWithScrollWheel);
U_REGISTER_SELF_TEST(K_domApi, testInputElementBasics);
U_REGISTER_SELF_TEST(K_domApi, testEventConsolidation);
U_REGISTER_SELF_TEST(K_domApi, testInputElementEvents);
U_REGISTER_SELF_TEST(K_domApi, testInputElementTabGroup);

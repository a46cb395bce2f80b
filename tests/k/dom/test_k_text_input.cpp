// Text inputs: typing and the editing keys through the window's entry, the
// display nodes of a selection, double clicks, bullets, Escape and the
// backup, pasting under a length limit, word ranges that do not fit, the
// caret rectangle and the caret blinker.
#include "input_test_support.h"
#include "k/dom/k_dom_renderer_api.h"
#include "k/dom/k_insertion_point.h"

using namespace records;

namespace {

// The width is fixed so that clicks and carets can be placed by arithmetic. In the default font of
// these tests a character advances 10 pixels, so 300 pixels show thirty characters, and code point
// n begins at 10 * n from the content corner.
const char16_t* const kInputBox = u"[[input {[display inlineBlock] [width 300] [height 12]}]]";

// The corner of the input's content box after the window's last layout.
glm::dvec2 contentCorner(U_map* input) {
  glm::dvec2 position, size;
  // REQUIRE ends the test on failure, so no pointer position is worked out from a rectangle that
  // was not filled in.
  REQUIRE(nodeContentBoxRect(input, &position, &size, 1) == Ok);
  return position;
}

// One step of a key table: the record to send, then the selection and value expected afterwards.
// "from" is the anchor and "to" the end that moves, so a backward selection has from > to. Steps
// build on the state the previous step left, so inserting or reordering rows changes what the
// later rows must expect.
struct Expect {
  const char* what;
  K_platformEvent record;
  int32_t from;
  int32_t to;
  const char16_t* value;
};

// Both comparison helpers return 0 for a match. The false passed to the first one demands that the
// selection is no longer being extended, so a test in the middle of a drag has to call
// textSelectionDiffers itself with true.
void checkInput(U_map* input, int32_t from, int32_t to, const char16_t* value) {
  CHECK(textSelectionDiffers(input, from, to, false) == 0);
  INFO("from " << attribute(input, u"textSelectionExtendFrom") << " to " << attribute(input, u"textSelectionExtendTo")
               << " value " << attribute(input, u"value"));
  CHECK(inputValueDiffers(input, value) == 0);
}

}  // namespace

TEST_CASE("Typing and the editing keys change value and selection", "[textInput]") {
  InputWindow w;
  w.load(u"[kml [body [input [id i] [value \"lion\"]]]]", kInputBox);
  U_map* i = w.byId(u"i");
  // With true, setFocus selects the whole value; the tests that pass false start with the caret
  // behind the last character.
  REQUIRE(w.window->setFocus(i, true) == Ok);
  REQUIRE(w.window->presetTextSelection(i, 1, true, -1) == Ok);
  CHECK(textSelectionDiffers(i, 0, 4, true) == 0);
  // The first A replaces the selected "lion", the second is inserted behind it, which leaves the
  // caret at 2.
  w.send(character('A'));
  w.send(character('A'));
  checkInput(i, 2, 2, u"AA");
  // A caret between the two letters: the B's go in at 1 and 2, giving "ABBA" with the caret at 3.
  // Selecting 1 to 3 next covers both B's, so the C replaces them and the caret ends at 2.
  w.window->setTextSelection(i, 1, 1, false, -1);
  w.send(character('B'));
  w.send(character('B'));
  checkInput(i, 3, 3, u"ABBA");
  w.window->setTextSelection(i, 1, 3, false, -1);
  w.send(character('C'));
  checkInput(i, 2, 2, u"ACA");

  // clang-format off
  const Expect steps[] = {
      {"Left", key(37), 1, 1, u"ACA"},
      {"Right", key(39), 2, 2, u"ACA"},
      {"Right", key(39), 3, 3, u"ACA"},
      {"Right", key(39), 3, 3, u"ACA"},
      {"Right", key(39), 3, 3, u"ACA"},
      {"Shift+Left", key(37, kShift), 3, 2, u"ACA"},
      {"Shift+Left", key(37, kShift), 3, 1, u"ACA"},
      {"Right", key(39), 3, 3, u"ACA"},
      {"Home", key(36), 0, 0, u"ACA"},
      {"End", key(35), 3, 3, u"ACA"},
      {"Backspace", key(8), 2, 2, u"AC"},
      {"Shift+Home", key(36, kShift), 2, 0, u"AC"},
      {"Control+C", key(67, kControl), 2, 0, u"AC"},
      {"Delete", key(46), 0, 0, u""},
      {"Control+V", key(86, kControl), 2, 2, u"AC"},
      {"Control+V", key(86, kControl), 4, 4, u"ACAC"},
      {"Control+A", key(65, kControl), 0, 4, u"ACAC"},
      {"Control+V", key(86, kControl), 2, 2, u"AC"},
      {"Shift+Left", key(37, kShift), 2, 1, u"AC"},
      {"Control+X", key(88, kControl), 1, 1, u"A"},
      {"Control+V", key(86, kControl), 2, 2, u"AC"},
      {"Control+V", key(86, kControl), 3, 3, u"ACC"},
  };
  // clang-format on
  for (const Expect& step : steps) {
    // The message lasts for one pass of the loop, so a failure in checkInput is reported with the
    // key that led to it.
    INFO(step.what);
    w.send(step.record);
    checkInput(i, step.from, step.to, step.value);
  }
  // The value is removed while the caret still stands at 3. The paste must treat the missing value
  // as empty text and put the caret behind what it inserted, at 1. The clipboard holds "C", since
  // Control+X cut the range 2 to 1 out of "AC".
  w.window->setAttribute(i, S::value.get(), U_val());
  w.send(key(86, kControl));
  checkInput(i, 1, 1, u"C");
  // Every key was handled at once, although the layout was stale after each.
  CHECK(w.window->pendingEventCount() == 0);
  CHECK(w.handlers.seen.empty());
}

TEST_CASE("Word keys, Up, Down and a character limit", "[textInput]") {
  InputWindow w;
  // The offsets behind the table: "owl" is 0 to 3, two spaces follow, "hen" is 5 to 8, one space,
  // "finch" is 9 to 14. Control with an arrow stops at the starts and the ends of words, hence 14,
  // 9, 8, 5, 3 going left. The value is exactly as long as maxLength, which the typing after the
  // table relies on.
  w.load(u"[kml [body [input [id i] [value \"owl  hen finch\"] [maxLength 14]]]]", kInputBox);
  U_map* i = w.byId(u"i");
  REQUIRE(w.window->setFocus(i, false) == Ok);
  checkInput(i, 14, 14, u"owl  hen finch");
  // clang-format off
  const Expect steps[] = {
      {"Control+Left", key(37, kControl), 9, 9, u"owl  hen finch"},
      {"Control+Left", key(37, kControl), 8, 8, u"owl  hen finch"},
      {"Control+Left", key(37, kControl), 5, 5, u"owl  hen finch"},
      {"Control+Left", key(37, kControl), 3, 3, u"owl  hen finch"},
      {"Control+Right", key(39, kControl), 5, 5, u"owl  hen finch"},
      {"Control+Right", key(39, kControl), 8, 8, u"owl  hen finch"},
      {"Shift+Control+Right", key(39, kShift | kControl), 8, 9, u"owl  hen finch"},
      {"Shift+Control+Right", key(39, kShift | kControl), 8, 14, u"owl  hen finch"},
      {"Up", key(38), 8, 14, u"owl  hen finch"},
      {"Down", key(40), 8, 14, u"owl  hen finch"},
      {"Shift+End", key(35, kShift), 8, 14, u"owl  hen finch"},
      {"End", key(35), 14, 14, u"owl  hen finch"},
  };
  // clang-format on
  for (const Expect& step : steps) {
    INFO(step.what);
    w.send(step.record);
    checkInput(i, step.from, step.to, step.value);
  }
  // At the limit a typed character is ignored.
  w.send(character('x'));
  checkInput(i, 14, 14, u"owl  hen finch");
  // Control characters, and characters with Control, are not typed.
  w.send(key(8));
  // These codes arrive as character records, not as key records. The Backspace key before them has
  // freed one place, so it is not the length limit that keeps them out.
  for (int32_t code : {9, 10, 27, 127}) w.send(character(code));
  w.send(character('q', kControl));
  checkInput(i, 13, 13, u"owl  hen finc");
  // One code point but two UTF-16 units. It fits because the limit and the selection count code
  // points: 13 + 1 = 14.
  w.send(character(0x1F600));
  CHECK(inputValueDiffers(i, u"owl  hen finc\U0001F600") == 0);
  CHECK(textSelectionDiffers(i, 14, 14, false) == 0);
}

TEST_CASE("A paste keeps to the length limit without losing text", "[textInput][paste]") {
  InputWindow w;
  // Catch runs the test case from the top for each section, so every section starts with "lion", a
  // limit of 5 and the same clipboard. The tab in the clipboard text is pasted as a space.
  w.load(u"[kml [body [input [id i] [value \"lion\"] [maxLength 5]]]]", kInputBox);
  U_map* i = w.byId(u"i");
  REQUIRE(w.window->setFocus(i, false) == Ok);
  w.platform->setClipboardText(u"W\tXYZ");
  SECTION("the selected code points make room") {
    // Of the four code points the selected "io" goes, leaving 2 and room for 5 - 2 = 3. So "W X"
    // is inserted at 1 and the caret lands at 1 + 3 = 4.
    w.window->setTextSelection(i, 1, 3, false, -1);
    w.send(key(86, kControl));
    checkInput(i, 4, 4, u"lW Xn");
  }
  SECTION("nothing fits: value and selection stay") {
    // The lower limit equals the length of "lion" and nothing is selected, so the room is 4 - 4 =
    // 0.
    w.window->setAttribute(i, S::maxLength.get(), U_val(4));
    w.window->setTextSelection(i, 2, 2, false, -1);
    w.send(key(86, kControl));
    checkInput(i, 2, 2, u"lion");
  }
  SECTION("a selection of everything makes room for the whole limit") {
    // The whole value is replaced, so none of it counts against the limit and all five code points
    // of the clipboard fit.
    w.window->setTextSelection(i, 0, 4, false, -1);
    w.send(key(86, kControl));
    checkInput(i, 5, 5, u"W XYZ");
  }
}

TEST_CASE("The selection shows in selectedText spans between the runs of an input", "[textInput][display]") {
  InputWindow w;
  w.load(
      u"[kml [body \"X \" [input [id t] [value \"tiger\"] [textSelectionExtendFrom 1] [textSelectionExtendTo 4]]"
      u" [input [id g] [value \"giraffe\"] [textSelectionExtendFrom 2] [textSelectionExtendTo 3]]]]",
      u"[[span [selectedText] {[backgroundColor \"3d6fb4\"]}]]");
  std::vector<std::string> runs;
  // The render operations are read in drawing order, and argument 0 holds the text. printedValue
  // keeps the quotation marks, which is why the expected strings contain them.
  for (int32_t n = 0; n < w.window->renderOpCount(u"addContentRenderOp"); ++n)
    runs.push_back(printedValue(w.window->renderOpArguments(u"addContentRenderOp", n)->elementAsValue(0)));
  // Extending from 1 to 4 cuts "tiger" into "t", "ige" and "r"; from 2 to 3 cuts "giraffe" into
  // "gi", "r" and "affe". Neither input has been given the focus here.
  CHECK(runs == std::vector<std::string>({"\"X \"", "\"t\"", "\"ige\"", "\"r\"", "\"gi\"", "\"r\"", "\"affe\""}));
  // Making the display nodes asks for no further layout.
  CHECK(w.layoutCurrent());
  for (const char16_t* id : {u"t", u"g"}) {
    K_nob* nob = K_nob::of(w.byId(id));
    REQUIRE(nob);
    // The text before the selection, the span and the text after it, so the span sits at index 1.
    REQUIRE(nob->generatedNodes_.size() == 3);
    U_map* span = nob->generatedNodes_[1];
    CHECK(nodeTag(span) == S::span.get());
    CHECK(nodeHasClass(span, S::selectedText.get()));
    // The colour comes from the style rule for span with selectedText, so a value other than 0
    // shows that generated nodes go through the style rules too.
    CHECK(K_nob::of(span)->style_.backgroundColor != 0);
  }
}

TEST_CASE("Bullets stand for every code point of a hidden text", "[textInput][display]") {
  const bool threeBullets = bulletText(3) == u"\u2022\u2022\u2022";
  CHECK(threeBullets);
  CHECK(bulletText(0).empty());
  InputWindow w;
  // Three code points in four UTF-16 units: counting units would draw a fourth bullet and put the
  // caret 10 pixels too far right.
  w.load(u"[kml [body [input [id p] [hideText true] [value \"ab\U0001F600\"]]]]", kInputBox);
  REQUIRE(w.window->renderOpCount(u"addContentRenderOp") == 1);
  CHECK(printedValue(w.window->renderOpArguments(u"addContentRenderOp", 0)->elementAsValue(0)) ==
        "\"\u2022\u2022\u2022\"");
  // The caret measures the bullets: after the pair it sits three widths in.
  U_map* p = w.byId(u"p");
  REQUIRE(w.window->setFocus(p, false) == Ok);
  w.paint();
  const glm::dvec2 position = contentCorner(p);
  REQUIRE(w.window->caret().present);
  CHECK(w.window->caret().position.x == static_cast<int32_t>(position.x + 30));
}

TEST_CASE("Double clicks select a word or everything", "[textInput][pointer]") {
  InputWindow w;
  w.load(u"[kml [body [input [id i] [value \"lion  tiger\"]]]]", kInputBox);
  U_map* i = w.byId(u"i");
  w.click(i);
  const glm::dvec2 position = contentCorner(i);
  const int32_t y = static_cast<int32_t>(position.y + 5);
  auto doubleClick = [&](double x) {
    // The last argument marks the press as a double click. Painting afterwards brings the layout
    // up to date before the section looks at the result or sends another record.
    w.send(press(static_cast<int32_t>(position.x + x), y, 0, true));
    w.paint();
  };
  // The caret is put at 2, which none of the double clicks below would produce, so a selection
  // left alone can be told from one that was set.
  w.window->setTextSelection(i, 2, 2, false, -1);
  w.paint();
  SECTION("after the last character: everything") {
    // The eleven characters end at 110, so 113 lies behind the text.
    doubleClick(113);
    CHECK(textSelectionDiffers(i, 0, 11, false) == 0);
    CHECK(attribute(i, u"textSelectionNonDirectionalMinMax") == "-1");
  }
  SECTION("on the second space: nothing") {
    // 52 falls into the code point at 5, which covers 50 to 60.
    doubleClick(52);
    CHECK(textSelectionDiffers(i, 2, 2, false) == 0);
  }
  SECTION("in a word: the word, with its range") {
    // 83 falls on the "g" at 8, inside "tiger", which spans 6 to 11. The selection runs backwards
    // from the word's end to its start and still counts as being extended until the button is
    // released.
    doubleClick(83);
    CHECK(textSelectionDiffers(i, 11, 6, true) == 0);
    // The word's range is packed into one integer, the end in the high 16 bits and the start in
    // the low 16. The value -1 means that there is no word range.
    CHECK(attribute(i, u"textSelectionNonDirectionalMinMax") == std::to_string((11 << 16) | 6));
    // Releasing inside the word keeps the word.
    w.send(release(static_cast<int32_t>(position.x + 83), y));
    CHECK(textSelectionDiffers(i, 11, 6, false) == 0);
  }
}

TEST_CASE("A drag selects from the press to the pointer", "[textInput][pointer]") {
  InputWindow w;
  w.load(u"[kml [body [style {[height 200]}] [input [id i] [value \"panther\"]]]]", kInputBox);
  U_map* i = w.byId(u"i");
  w.click(i);
  const glm::dvec2 position = contentCorner(i);
  const int32_t y = static_cast<int32_t>(position.y + 5);
  const int32_t x0 = static_cast<int32_t>(position.x);
  // Offsets are chosen close to a boundary between characters: 11 gives position 1, 42 gives 4, 61
  // gives 6 and 31 gives 3.
  w.send(press(x0 + 11, y));
  w.paint();
  CHECK(textSelectionDiffers(i, 1, 1, true) == 0);
  w.send(move(x0 + 42, y, 1));
  w.paint();
  CHECK(textSelectionDiffers(i, 1, 4, true) == 0);
  // The release changes neither end; it clears the flag for a selection being extended, so the
  // last argument of the check goes from true to false.
  w.send(release(x0 + 42, y));
  w.paint();
  CHECK(textSelectionDiffers(i, 1, 4, false) == 0);
  // Shift extends from the anchor.
  w.send(press(x0 + 61, y, kShift));
  w.paint();
  INFO("from " << attribute(i, u"textSelectionExtendFrom") << " to " << attribute(i, u"textSelectionExtendTo")
               << " extending " << attribute(i, u"textSelectionBeingExtended") << " pending "
               << w.window->pendingEventCount() << " content " << w.window->isContentUpdateRequested() << " current "
               << w.window->isLayoutCurrent(w.window->serial(), w.window->structureChangeCount(),
                                            w.window->styleChangeCount(), w.window->layoutChangeCount())
               << " focus " << (w.focused() == i) << " capture " << attribute(i, u"capture"));
  // The anchor stays at 1 from the finished drag and the press moves the other end to 6. Without
  // Shift the press would have set both ends.
  CHECK(textSelectionDiffers(i, 1, 6, true) == 0);
  w.send(release(x0 + 61, y));
  w.paint();
  // Left of the box the selection runs to the start.
  w.send(press(x0 + 31, y));
  w.paint();
  w.platform->now += 1;
  // 20 pixels left of the box there is no character to hit; the moving end goes to 0 while the
  // anchor stays at 3.
  w.send(move(x0 - 20, y, 1));
  w.paint();
  CHECK(textSelectionDiffers(i, 3, 0, true) == 0);
}

TEST_CASE("A double click on a word beyond 16 bits stores no word range", "[textInput][pointer]") {
  InputWindow w;
  // The word after the space starts at 70001 and ends at 70005. Both are above 65535, the largest
  // position that half of the packed word range can hold.
  std::u16string text(70000, u'a');
  text += u" word";
  w.load(u"[kml [body [input [id i]]]]", kInputBox);
  U_map* i = w.byId(u"i");
  w.window->setAttribute(i, S::value.get(), U_val::newText(text.c_str()));
  REQUIRE(w.window->setFocus(i, false) == Ok);
  // Scrolling to 70000 makes the space the first visible code point, at 0 to 10, and the "w" the
  // next, at 10 to 20, where the press at 13 lands.
  w.window->setAttribute(i, S::textScrollPosition.get(), U_val(70000));
  w.paint();
  const glm::dvec2 position = contentCorner(i);
  // The visible text is " word": the w is the second code point.
  w.send(press(static_cast<int32_t>(position.x + 13), static_cast<int32_t>(position.y + 5), 0, true));
  // The selection itself is kept in separate attributes and is not bound to 16 bits, so the word
  // is still selected although its range is not stored.
  CHECK(attribute(i, u"textSelectionExtendFrom") == "70005");
  CHECK(attribute(i, u"textSelectionExtendTo") == "70001");
  CHECK(attribute(i, u"textSelectionNonDirectionalMinMax") == "-1");
}

TEST_CASE("Escape restores the backup, then empties, then drops the focus", "[textInput][escape]") {
  InputWindow w;
  w.load(u"[kml [body [input [id i] [value \"lion\"]]]]", kInputBox);
  U_map* i = w.byId(u"i");
  REQUIRE(w.window->setFocus(i, true) == Ok);
  w.send(character('X'));
  checkInput(i, 1, 1, u"X");
  // The backup is the value from before typing, and it comes back entirely selected. As the value
  // then equals the backup, the next Escape empties the input.
  w.send(key(27));
  checkInput(i, 0, 4, u"lion");
  w.send(key(27));
  checkInput(i, 0, 0, u"");
  CHECK(w.sounds.played == std::vector<std::string>({"escape", "escape"}));
  w.send(key(27));
  CHECK(w.focused() == nullptr);
  // The Escape that drops the focus plays no sound, so the count stays at two.
  CHECK(w.sounds.played.size() == 2);
}

TEST_CASE("Inputs without a text value: Enter, copy and paste", "[textInput]") {
  InputWindow w;
  w.load(
      u"[kml [body [input [id i] [maxLength 3] [inputAction [setq entered_ 1]]] [input [id j] [applyDisabled "
      u"true]]]]",
      kInputBox);
  U_map* i = w.byId(u"i");
  REQUIRE(w.window->setFocus(i, true) == Ok);
  // The clipboard is filled first so that the test can tell a copy that empties it from a copy
  // that does nothing.
  w.platform->setClipboardText(u"keep");
  w.send(key(67, kControl));
  char16_t* clip = w.platform->newClipboardWcs();
  const bool emptied = std::u16string(clip) == u"";
  CHECK(emptied);
  // newClipboardWcs hands over an array that the caller must delete.
  delete[] clip;
  CHECK(w.sounds.played == std::vector<std::string>({"textOperation cutCopyPaste"}));
  // A number does not count as text: the paste replaces it, and all three code points allowed by
  // maxLength come from the clipboard.
  w.window->setAttribute(i, S::value.get(), U_val(7));
  w.platform->setClipboardText(u"paste");
  w.send(key(86, kControl));
  checkInput(i, 3, 3, u"pas");
  w.window->setAttribute(i, S::value.get(), U_val());
  // Enter turns the missing value into an empty text, adds the class "applied" and runs the
  // inputAction, which sets the global read below.
  w.send(key(13));
  CHECK(inputValueDiffers(i, u"") == 0);
  CHECK(hasClass(i, u"applied"));
  CHECK(printedValue(w.global(u"entered_")) == "1");
  REQUIRE(w.window->setFocus(w.byId(u"j"), true) == Ok);
  // With applyDisabled, Enter in the second input hands the focus to the first one.
  w.send(key(13));
  CHECK(w.focused() == i);
}

TEST_CASE("The caret of the focused input", "[textInput][caret]") {
  InputWindow w;
  // As high as its line, so that no caret is clipped.
  w.load(u"[kml [body [input [id i] [value \"lion\"]]]]", u"[[input {[display inlineBlock] [width 300]}]]");
  U_map* i = w.byId(u"i");
  CHECK_FALSE(w.window->caret().present);
  REQUIRE(w.window->setFocus(i, false) == Ok);
  w.window->setTextSelection(i, 2, 2, false, -1);
  w.paint();
  const glm::dvec2 position = contentCorner(i);
  const K_domRendererApi::Caret& caret = w.window->caret();
  REQUIRE(caret.present);
  CHECK(caret.position == glm::ivec2(static_cast<int32_t>(position.x + 20), static_cast<int32_t>(position.y)));
  // 0.06 x 10 points is under one pixel: one pixel wide, as high as the font.
  CHECK(caret.size == glm::ivec2(1, 10));
  struct Case {
    const char* what;
    int32_t from;
    int32_t to;
    bool extending;
    int32_t scroll;
  };
  // Each case breaks one condition for showing the caret: the selection must be empty, it must not
  // be being extended, and its position must not lie before the scroll position.
  for (Case c : {Case{"a selection", 1, 3, false, 0}, Case{"being extended", 2, 2, true, 0},
                 Case{"before the scroll position", 1, 1, false, 2}}) {
    INFO(c.what);
    w.window->setTextSelection(i, c.from, c.to, c.extending, -1);
    w.window->setAttribute(i, S::textScrollPosition.get(), U_val(c.scroll));
    w.paint();
    CHECK_FALSE(w.window->caret().present);
  }
  // A larger font: 0.06 x 30 points is more than one point, so one point.
  w.window->pixelsPerInch_ = 144;
  // The last case of the loop left the caret hidden before the scroll position, so selection and
  // scroll are both reset to 0 to bring it back.
  w.window->setTextSelection(i, 0, 0, false, -1);
  w.window->setAttribute(i, S::textScrollPosition.get(), U_val(0));
  w.paint();
  REQUIRE(w.window->caret().present);
  // At 144 dots per inch a point is two pixels: 0.6 points make 1.2 pixels, drawn as 1, and the 10
  // points of height make 20.
  CHECK(w.window->caret().size == glm::ivec2(1, 20));
  w.window->emToPoints_ = 30;
  // The font size was written straight into a field, so the window is told to lay out everything
  // again before the next paint.
  w.window->invalidateAll(false);
  w.paint();
  REQUIRE(w.window->caret().present);
  // The width limit of one point is two pixels here, and 30 points of height are 60.
  CHECK(w.window->caret().size == glm::ivec2(2, 60));
}

TEST_CASE("The caret blinks 600 ms on and off and its timer stops 2000 ms after it went", "[textInput][caret]") {
  InputWindow w;
  w.load(u"[kml [body [input [id i] [value \"lion\"]]]]", kInputBox);
  U_map* i = w.byId(u"i");
  InputPlatform& p = *w.platform;
  K_insertionPoint blinker;
  REQUIRE(blinker.attach(&p) == Ok);
  // Attaching a second time is not an error, but it returns 1 instead of Ok.
  CHECK(blinker.attach(&p) == 1);
  REQUIRE(w.window->setFocus(i, false) == Ok);
  w.paint();
  blinker.paintCaret(w.window, nullptr);
  CHECK(blinker.visible());
  const uint32_t id = blinker.timerId();
  REQUIRE(id != 0);
  // Times are in seconds. 0.59 lies just inside the first 600 ms, and 0.61, 1.21 and 1.85 each lie
  // just past another change.
  p.now = 0.59;
  blinker.paintCaret(w.window, nullptr);
  CHECK(blinker.visible());
  p.now = 0.61;
  REQUIRE(p.fire(id));
  blinker.paintCaret(w.window, nullptr);
  CHECK_FALSE(blinker.visible());
  p.now = 1.21;
  // No timer is fired here: painting by itself notices from the clock that the phase has changed.
  blinker.paintCaret(w.window, nullptr);
  CHECK(blinker.visible());
  p.now = 1.85;
  blinker.paintCaret(w.window, nullptr);
  CHECK_FALSE(blinker.visible());
  // A caret that moves shows at once.
  w.window->setTextSelection(i, 1, 1, false, -1);
  w.paint();
  blinker.paintCaret(w.window, nullptr);
  CHECK(blinker.visible());
  // Only the active window blinks.
  p.active = nullptr;
  // 650 ms after the caret moved, an active window would already have hidden it.
  p.now = 2.5;
  blinker.paintCaret(w.window, nullptr);
  CHECK(blinker.visible());
  p.active = w.window;
  // Without a caret the timer lingers 2000 ms after the caret was last seen
  // (the paint at 1.85 s).
  w.window->setFocus(nullptr, false);
  w.paint();
  CHECK_FALSE(w.window->caret().present);
  p.now = 3.0;
  REQUIRE(p.fire(id));
  // The deadline is 1.85 + 2 = 3.85 s, so the timer survives being fired at 3.8 and ends at 3.9.
  // The paint at 2.5 s, made while the window was not active, does not push the deadline back.
  p.now = 3.8;
  REQUIRE(p.fire(id));
  CHECK(blinker.timerId() == id);
  p.now = 3.9;
  REQUIRE(p.fire(id));
  CHECK(blinker.timerId() == 0);
  // The platform's own list is checked too, since a cleared id alone would not show that the timer
  // was really stopped.
  CHECK(p.timers.count(id) == 0);
}

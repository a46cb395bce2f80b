// Table-cell formatters and readers: triples, quotas and remaining
// quantities, address components, row numbers, time cells of chained rows,
// key-frame options and part types, the insert-button cell, and the readers
// of angles, coordinates, event times and distances.
#include <catch.hpp>

#include <regex>
#include <string>

#include "app/addressing/vey_table_cells.h"
#include "show/show_doubles.h"
#include "test_support.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_symbols.h"

using namespace Vey_functions;

namespace {

U_val text(const char16_t* s) { return U_val::newText(s); }
U_val args(std::initializer_list<U_val> values) { return U_val::newArray(values); }
// The readable form with texts of both forms written alike ("5", not #["5"]).
std::string shown(const U_val& v) {
  // Group 1 is a quoted text in which a backslash takes the next character with it, so an escaped
  // quote does not end the match. An array of two texts does not fit the pattern and stays as it
  // is.
  static const std::regex textArray(R"(#\[("(?:[^"\\]|\\.)*")\])");
  // Replaces matches at any depth, so a text inside a td cell loses its array form too: [td
  // #["5"]] becomes [td "5"]. A check made through here cannot tell the two text forms apart.
  return std::regex_replace(stringified(v), textArray, "$1");
}
// A formatter's or reader's answer in readable form.
template <class F>
std::string call(F f, std::initializer_list<U_val> values) {
  // The list stays in scope until the answer has been written out, so the bare U_array* handed to
  // f does not outlive the value it came from.
  U_val list = args(values);
  return shown(f(list.getArrayZ()));
}
// Passed as a reader's second argument, this makes unreadable text answer error. With undefined in
// its place the same text gives a mild answer: undefined for angles, coordinates and distances, 0
// for event times.
const U_val kErrorMode(S::kw_errorIfInvalid.get());

}  // namespace

TEST_CASE("triple formatters", "[addressing][cells]") {
  struct Case {
    // These formatters need neither evaluator nor application, so plain function pointers of one
    // type fit in the table.
    U_val (*format)(U_array*);
    const char16_t* value;
    const char* expected;
  };
  // Halves round upwards, not away from zero and not to even: 1.5 gives 2, -2.5 gives -2, 20.5
  // gives 21, and 0.125 to two places gives 0.13. The Round0 forms write no decimal point, while
  // the others keep one for whole numbers, as in 1.0.
  const Case cases[] = {
      {&formatStandardAngleUp0Left90, u"[1 2 3]", "\"1.0 2.0 3.0\""},
      {&formatStandardAngleUp0Left90, u"[-0.0 0 3]", "\"0.0 0.0 3.0\""},
      {&formatStandardAngleUp0Left90, u"[1 x]", "\"1.0 0.0 0.0\""},  // missing and non-numbers are 0
      {&formatStandardAngleUp0Left90Round0, u"[1.5 -2.5 -0.0]", "\"2 -2 0\""},
      {&formatStandardAngleUp0Left90Round2, u"[1.006 2.333 -0.0]", "\"1.01 2.33 0.0\""},
      // The Full forms keep a negative-zero pan or tilt, not a spin.
      {&formatFullStandardAngleUp0Left90, u"[-0.0 -0.0 -0.0]", "\"-0.0 -0.0 0.0\""},
      {&formatFullStandardAngleUp0Left90Round0, u"[10.4 20.5 -0.0]", "\"10 21 0\""},
      {&formatFullStandardAngleUp0Left90Round2, u"[0.125 1 2]", "\"0.13 1.0 2.0\""},
      {&formatStandardCoordinatesMeters, u"[4 0 5.5]", "\"4.0 0.0 5.5\""},
      {&formatStandardCoordinatesMetersRound0, u"[4.4 0 5.5]", "\"4 0 6\""},
      {&formatStandardCoordinatesMetersRound2, u"[4.444 0 5.5]", "\"4.44 0.0 5.5\""},
      {&formatStandardCoordinatesMeters, u"5", "\"\""},
      {&formatFullStandardAngleUp0Left90, u"undefined", "\"\""},
  };
  for (const Case& c : cases) {
    INFO(u8(c.value));
    // The value goes through U::read, so [1 x] arrives as an array holding the symbol x, while 5
    // and undefined arrive as no array at all and give the empty text.
    CHECK(call(c.format, {U::read(c.value)}) == c.expected);
  }
}

TEST_CASE("quotas and remaining quantities against the used count", "[addressing][cells]") {
  const U_val used5 = U::read(u"{[used 5]}");
  // A used count equal to the quota raises no alert, so the answer is the bare text without a td
  // around it.
  CHECK(call(&formatQuota, {U_val(5), used5}) == "\"5\"");
  // Used 7 is over the quota of 5, which is red; used 3 in the next check is under it, which is
  // green.
  CHECK(call(&formatQuota, {U_val(5), U::read(u"{[used 7]}")}) == "[td [class {[redAlert true]}] \"5\"]");
  CHECK(call(&formatQuota, {U_val(5), U::read(u"{[used 3]}")}) == "[td [class {[greenAlert true]}] \"5\"]");
  // A quota of 0 shows as empty and raises no alert, although 5 are used; a missing quota does the
  // same.
  CHECK(call(&formatQuota, {U_val(0), used5}) == "\"\"");
  CHECK(call(&formatQuota, {U_val(), used5}) == "\"\"");
  // Without a row the used count acts as 0, so 2.5 is above it and the cell is green. The fraction
  // is kept in the text.
  CHECK(call(&formatQuota, {U_val(2.5), U_val()}) == "[td [class {[greenAlert true]}] \"2.5\"]");

  // A negative remainder alone is no alert: -2 with nothing used stays plain, although -2 is less
  // than 0. The next check has 1 remaining against 2 used and turns red.
  CHECK(call(&formatAlertableRemainingQuantity, {U_val(-2), U::read(u"{[used 0]}")}) == "\"-2\"");
  CHECK(call(&formatAlertableRemainingQuantity, {U_val(1), U::read(u"{[used 2]}")}) ==
        "[td [class {[redAlert true]}] \"1\"]");
  CHECK(call(&formatAlertableRemainingQuantity, {U_val(0), used5}) == "\"\"");
}

TEST_CASE("address components, distances and row numbers", "[addressing][cells]") {
  // An address component is locked at flag value 1. The row number further down is hidden at 2 and
  // also at 3, so the 2 counts there even with the 1 set beside it.
  const U_val unlocked = U::read(u"{}"), locked = U::read(u"{[addressFlags 1]}");
  // The alert comes from the component's own text being the word error; the row has no flags here.
  CHECK(call(&formatAddressingComponent, {text(u"error"), unlocked}) == "[td [class {[addressError true]}] \"error\"]");
  // A locked component keeps its td even when the text is empty, since the class sits on the td.
  // The cell then has no content element.
  CHECK(call(&formatAddressingComponent, {text(u""), locked}) == "[td [class {[addressLocked true]}]]");
  CHECK(call(&formatAddressingComponent, {text(u"3-12"), locked}) == "[td [class {[addressLocked true]}] \"3-12\"]");
  // Both classes can apply at once. The check compares printed text, so the order, locked before
  // error, is part of what it fixes.
  CHECK(call(&formatAddressingComponent, {text(u"error"), locked}) ==
        "[td [class {[addressLocked true] [addressError true]}] \"error\"]");
  CHECK(call(&formatAddressingComponent, {text(u"3-12"), unlocked}) == "\"3-12\"");
  CHECK(call(&formatAddressingComponent, {U_val(), unlocked}) == "\"\"");

  CHECK(call(&formatDistanceMeters, {U_val(5)}) == "\"5.0\"");
  CHECK(call(&formatDistanceMetersRound2, {U_val(1.234)}) == "\"1.23\"");
  // A text is not converted, even when it spells a number: it gives the empty cell.
  CHECK(call(&formatDistanceMeters, {text(u"5")}) == "\"\"");

  CHECK(call(&formatScriptRowNumber, {U_val(12), U::read(u"{[addressFlags 2]}")}) ==
        "[td [class {[hidden true] [lineNumber true]}] \"12\"]");
  // A hidden row without a number still yields the td with its two classes, so the hiding does not
  // depend on there being something to show.
  CHECK(call(&formatScriptRowNumber, {U_val(), U::read(u"{[addressFlags 3]}")}) ==
        "[td [class {[hidden true] [lineNumber true]}]]");
  CHECK(call(&formatScriptRowNumber, {U_val(12), unlocked}) == "\"12\"");
}

TEST_CASE("key-frame options and part types", "[addressing][cells]") {
  CHECK(call(&formatKeyFrameOptions, {U_val(S::kw_stopOff.get())}) == "\"stop off\"");
  // The keyword :hint stands for an entry that was not understood, and its cell lists the values
  // that may be typed. The reader checked below answers with this same keyword.
  CHECK(call(&formatKeyFrameOptions, {U_val(S::kw_hint.get())}) == "\"(values: stop, off, stop off)\"");
  CHECK(call(&formatKeyFrameOptions, {U_val(S::shell.get())}) == "\"\"");
  CHECK(call(&formatPartType, {U_val(S::shell.get())}) == "\"shell\"");
  CHECK(call(&formatPartType, {U_val(S::kw_hint.get())}) ==
        "\"(values: cake, candle, single_shot, shell, ground, rocket, mine, comet, flame, other_effect, "
        "not_an_effect, rack)\"");
  // Part types are symbols. The text "shell" is not taken for the symbol shell and shows as empty.
  CHECK(call(&formatPartType, {text(u"shell")}) == "\"\"");

  struct Case {
    const char16_t* text;
    const char* expected;
  };
  // Case and a leading blank do not matter, and the blank inside "Stop Off" is part of that value.
  // Blank text means no option and gives undefined; other text, even "stop (x)" which begins well,
  // gives :hint.
  const Case cases[] = {
      {u"Stop Off", ":stopOff"}, {u" stop", ":stop"}, {u"OFF", ":off"},        {u"stop (x)", ":hint"},
      {u"  ", "undefined"},      {u"go", ":hint"},    {u"st\u00f6p", ":hint"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    CHECK(call(&readKeyFrameOptions, {text(c.text), U_val()}) == c.expected);
  }
  // A value that is no text gives :hint here, where the angle, coordinate and distance readers
  // answer error.
  CHECK(call(&readKeyFrameOptions, {U_val(3), U_val()}) == ":hint");
  // The text is 104 characters long, a valid word followed by blanks. It is refused although "
  // stop" is accepted, so the length counts with the blanks included.
  std::u16string longStop = u"stop" + std::u16string(100, u' ');
  CHECK(call(&readKeyFrameOptions, {text(longStop.c_str()), U_val()}) == ":hint");
}

TEST_CASE("pin and rail cells under the bound template", "[addressing][cells]") {
  U_evaluator ev;
  // These formatters also take the evaluator, since the template that shapes the address is a
  // variable bound in it. The lambda passes the same ev each time, so a binding made between two
  // checks affects the later one.
  auto cell = [&](U_val (*f)(U_array*, U_evaluator*), const U_val& v) {
    U_val list = args({v});
    return shown(f(list.getArrayZ(), &ev));
  };
  // The stored address counts from zero and the shown one from one: 4.9 is cut to 4, becomes 5 and
  // is padded to "05".
  CHECK(cell(&formatPinAddress, U_val(4.9)) == "\"05\"");
  CHECK(cell(&formatRailAddress, U_val(1200)) == "\"13\"");
  CHECK(cell(&formatPinAddress, U_val()) == "\"\"");
  // Required, because without the binding the next check would run against the default form. Under
  // this template 1201 shows as 13-B: 12 hundreds counted from zero give 13, and the 1 left over
  // gives the second letter.
  REQUIRE(ev.setVariable(S::railAddressTemplate.get(), text(u"#99-L-#12"), true) == Ok);
  CHECK(cell(&formatRailAddress, U_val(1201)) == "\"13-B\"");
}

TEST_CASE("angle and coordinate readers", "[addressing][cells]") {
  struct Case {
    U_val (*read)(U_array*);
    const char16_t* text;
    bool errorMode;
    const char* expected;
  };
  // Three numbers are taken as they stand. One number with a letter fills a single place: F and B
  // set the second, B negative; L and R set the third, R negative. A number alone reads like R, so
  // 15 gives -15. Two coordinates fill the first and third places with 0 between them, and one is
  // too few. Blank text is undefined even in error mode, since an empty cell is no mistake.
  const Case cases[] = {
      {&readStandardAngleUp0Left90, u"10 20 30", false, "[10.0 20.0 30.0]"},
      {&readStandardAngleUp0Left90, u"F 20", false, "[0.0 20.0 0.0]"},
      {&readStandardAngleUp0Left90, u"b20", false, "[0.0 -20.0 0.0]"},
      {&readStandardAngleUp0Left90, u"L 15", false, "[0.0 0.0 15.0]"},
      {&readStandardAngleUp0Left90, u"R 15", false, "[0.0 0.0 -15.0]"},
      {&readStandardAngleUp0Left90, u"15", false, "[0.0 0.0 -15.0]"},
      {&readStandardAngleUp0Left90, u"   ", true, "undefined"},
      {&readStandardAngleUp0Left90, u"abc", true, "error"},
      {&readStandardAngleUp0Left90, u"abc", false, "undefined"},
      {&readStandardCoordinatesMeters, u"1,5 2 3", false, "[1.5 2.0 3.0]"},
      {&readStandardCoordinatesMeters, u"4 5", false, "[4.0 0.0 5.0]"},
      {&readStandardCoordinatesMeters, u"4", true, "error"},
      {&readStandardCoordinatesMeters, u"", true, "undefined"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    CHECK(call(c.read, {text(c.text), c.errorMode ? kErrorMode : U_val()}) == c.expected);
  }
  for (auto* read : {&readStandardAngleUp0Left90, &readStandardCoordinatesMeters}) {
    CHECK(call(read, {U_val(5), U_val()}) == "error");  // not a text, whatever the option
    // The text is one both readers accept, so the error can come from the number of arguments
    // alone.
    CHECK(call(read, {text(u"1 2 3")}) == "error");     // two arguments exactly
    CHECK(call(read, {text(u"1 2 3"), U_val(), U_val()}) == "error");
  }
}

TEST_CASE("event time readers and the row being edited", "[addressing][cells]") {
  U_evaluator ev;
  auto read = [&](U_val (*f)(U_array*, U_evaluator*), std::initializer_list<U_val> values) {
    U_val list = args(values);
    return shown(f(list.getArrayZ(), &ev));
  };
  for (auto* f : {&readEventTimeMsHHcMMcSScFFF, &readEventTimeMsHHpMMpSSpFFF}) {
    // Times are read in seconds and answered in whole milliseconds: 1.2 gives 1200.
    CHECK(read(f, {text(u"1.2"), U_val()}) == "1200");
    CHECK(read(f, {text(u"nonsense"), U_val()}) == "0");
    CHECK(read(f, {text(u"nonsense"), kErrorMode}) == "error");
    // A value that is no text counts as unreadable and gives 0 here, unlike the angle and
    // coordinate readers, which answer error for it.
    CHECK(read(f, {U_val(3), U_val()}) == "0");
    CHECK(read(f, {text(u"1.2")}) == "error");
  }
  // The general reader takes a trailing word the strict one refuses.
  CHECK(read(&readEventTimeMsHHcMMcSScFFF, {text(u"1:02.5"), U_val()}) == "62500");

  // From here on a row is being edited. It has delays and no chainRef, so the answer is no longer
  // a bare number but a map naming the attribute to store and its value.
  REQUIRE(ev.setVariable(S::editableAndUserTextHeterogeneousRow_.get(),
                         U::read(u"{[internalDelay 300] [externalDelay 100]}"), true) == Ok);
  for (auto* f : {&readEventTimeMsHHcMMcSScFFF, &readEventTimeMsHHpMMpSSpFFF}) {
    // The typed time has both delays added: 1200 + 300 + 100 = 1600, to be stored under
    // actionTime.
    CHECK(read(f, {text(u"1.2"), U_val()}) == "{[indirectAttribute actionTime] [indirectValue 1600]}");
    // Unreadable text gives the bare 0 even with a row bound: no map, and no delays added to it.
    CHECK(read(f, {text(u"x"), U_val()}) == "0");
  }
  // A chained row takes its time from its chain: both readers refuse.
  REQUIRE(ev.setVariable(S::editableAndUserTextHeterogeneousRow_.get(), U::read(u"{[chainRef 4]}"), true) == Ok);
  // The text is valid and no error mode is asked for, so the refusal comes from chainRef alone.
  for (auto* f : {&readEventTimeMsHHcMMcSScFFF, &readEventTimeMsHHpMMpSSpFFF})
    CHECK(read(f, {text(u"1.2"), U_val()}) == "error");
}

TEST_CASE("optional distances", "[addressing][cells]") {
  CHECK(call(&readOptionalDistanceMeters, {text(u"2,5"), U_val()}) == "2.5");
  // Blanks around the number are dropped, and a whole number still comes back with a decimal
  // point.
  CHECK(call(&readOptionalDistanceMeters, {text(u" 3 "), U_val()}) == "3.0");
  CHECK(call(&readOptionalDistanceMeters, {text(u"abc"), U_val()}) == "undefined");
  CHECK(call(&readOptionalDistanceMeters, {text(u"abc"), kErrorMode}) == "error");
  // Blank text means that no distance was given, so it stays undefined even in error mode.
  CHECK(call(&readOptionalDistanceMeters, {text(u" "), kErrorMode}) == "undefined");
  CHECK(call(&readOptionalDistanceMeters, {U_val(2), U_val()}) == "error");
  CHECK(call(&readOptionalDistanceMeters, {text(u"2")}) == "error");
}

TEST_CASE("time cells of chained rows", "[addressing][cells]") {
  RecordingApp app;
  app.translations[u"||Chain"] = u"Kette";
  U_evaluator ev;
  U_val list = args({U_val(61500)});
  const std::string plain = shown(formatEditableTextEventTimeMsHHColonMMColonSSPeriodDDD(list.getArrayZ(), &ev, &app));
  // The exact time format is left open here. These two checks ask just that a row without a chain
  // shows neither the chain phrase nor an empty cell.
  CHECK(plain != "\"Kette\"");
  CHECK(plain != "\"\"");
  // The reference is 0 on purpose: having a chainRef makes the row chained, whatever its number,
  // so a test for a non-zero value would break this case.
  REQUIRE(ev.setVariable(S::editableAndUserTextHeterogeneousRow_.get(), U::read(u"{[chainRef 0]}"), true) == Ok);
  CHECK(shown(formatEditableTextEventTimeMsHHColonMMColonSSPeriodDDD(list.getArrayZ(), &ev, &app)) == "\"Kette\"");
  CHECK(shown(formatEditableTextEventTimeMsHHpMMpSSpFFF(list.getArrayZ(), &ev, &app)) == "\"Kette\"");
  // Without an application the phrase stays as it is.
  CHECK(shown(formatEditableTextEventTimeMsHHpMMpSSpFFF(list.getArrayZ(), &ev, nullptr)) == "\"||Chain\"");
}

TEST_CASE("the insert-button cell of a parts row", "[addressing][cells]") {
  RecordingApp app;
  U_evaluator ev;
  // Each part leads to a different choice of icon: R1 by its type, H1 by a type not understood, E1
  // by a blank vdl, N1 by being no effect, and P1 by a description the application can make an
  // icon from.
  REQUIRE(ev.setVariable(S::intrinsicPropertiesPartsMap_.get(),
                         U::read(u"{[P1 {[partType shell] [size 76200.1] [description \"red peony\"] "
                                 u"[duration 2500] [internalDelay 1500]}]"
                                 u" [R1 {[partType rack] [size 150000.2]}]"
                                 u" [H1 {[partType :hint]}]"
                                 u" [E1 {[partType cake] [vdl \"  \"]}]"
                                 u" [N1 {[partType not_an_effect] [description \"x\"]}]}"),
                         true) == Ok);
  auto icon = [&](const U_val& partNumber) {
    U_val list = args({partNumber});
    // The application is shared by the calls, so its log grows from one icon to the next and the
    // line counts below are running totals.
    U_val cell = formatInsertButtonSpecial(list.getArrayZ(), &ev, &app);
    return shown(cell);
  };
  // The cell's frame is the same for every icon and just the path differs, printed in the #<"...">
  // form.
  auto expected = [](const char* path) {
    return std::string(
               "[td [class {[insertButton true]}] [span [class {[insertButtonIconContainer true]}] "
               "[span [class {[insertButtonIcon true]}] [style {[backgroundImageData ") +
           "#<\"" + path + "\">]}]]]]";
  };
  CHECK(icon(U_val(S::rack.get())) == expected("textures/vdl_icon.png"));  // no such part
  CHECK(icon(U::read(u"R1")) == expected("textures/rack_icon_green.png"));
  CHECK(icon(U::read(u"H1")) == expected("textures/unknown_type_icon.png"));
  CHECK(icon(U::read(u"E1")) == expected("textures/unknown_vdl_icon.png"));
  CHECK(icon(U::read(u"N1")) == expected("textures/vdl_icon.png"));
  // The five icons so far are fixed files. None of them asked the application for a path or told
  // it of an icon on display, not even N1, which has a description.
  CHECK(app.log.lines.empty());
  CHECK(icon(U::read(u"P1")) == expected("temp/icon_cache/red peony"));
  // Required before the lines are indexed. One generated icon logs two calls: first the request
  // for a path, then the notice with the path that came back.
  REQUIRE(app.log.lines.size() == 2);
  // The stored size is divided by a million and the times by a thousand: 76200.1 gives 0.0762, the
  // duration 2500 gives 2.5 and the internal delay 1500 gives 1.5.
  CHECK(app.log.lines[0] == "app effectIconPath red peony 0.0762 2.5 -1.0 1.5 -1");
  CHECK(app.log.lines[1] == "app notifyDisplayingIcon #<\"temp/icon_cache/red peony\">");
  // Rows read from files hold their texts as text arrays.
  U_map* parts = ev.lookupMap(S::intrinsicPropertiesPartsMap_.get());
  REQUIRE(parts);
  U_val read = U::read(u"{[partType shell] [size 50800]}");
  read.getMapZ()->setAtKey(S::description.get(), U_val::newText(u"blue willow"));
  parts->setAtKey(U::read(u"P2"), read);
  CHECK(icon(U::read(u"P2")) == expected("temp/icon_cache/blue willow"));
  REQUIRE(app.log.lines.size() == 4);
  // P2 has neither duration nor delay. The missing duration is passed as -1.0 and the missing
  // internal delay as 0.0.
  CHECK(app.log.lines[2] == "app effectIconPath blue willow 0.0508 -1.0 -1.0 0.0 -1");
}

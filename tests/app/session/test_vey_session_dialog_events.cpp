// The operation dialogs' events on documents the dialog layer builds from
// the forms: the linked angle and time fields, the wave's samples, the
// letters that can be made, the firing system's module types, templates and
// time units, and the effect description's read-only analysis.
#include <catch.hpp>

#include <string>

#include "session/form_test_support.h"

using namespace form_test;

namespace {

const U_symbolConstant& kAngle = S::kw_angleOperationDialog;
const U_symbolConstant& kTime = S::kw_timeOperationDialog;
const U_symbolConstant& kAddressing = S::kw_addressingDialog;

}  // namespace

TEST_CASE("Total angle and interval follow each other", "[session][dialogEvents][angleDialog]") {
  FormShow f;
  // Five selected events have four gaps, so a total is four times the interval. The form opens
  // with 20, and 80 then gives 80 / 4 = 20, while an interval of 15 gives 60.
  f.addTimedEvents(5);
  Dialog d(f, f.script()->choreography().makeIntoFanFormFields(false, false));
  CHECK(d.value("totalAngle") == "20");
  d.typeAndNotify("totalAngle", u"80", kAngle);
  CHECK(d.value("angleInterval") == "20");
  CHECK(d.value("totalAngle") == "80");
  d.typeAndNotify("angleInterval", u"15", kAngle);
  CHECK(d.value("totalAngle") == "60");
  CHECK(f.script()->dialogInteractionCount() == 2);
  // Another field: the one touched last drives.
  d.type("angleInterval", u"10");
  // The event comes from a field that is neither angle nor interval, so the pair is recomputed
  // from whichever was touched last. That was the interval: 10 * 4 = 40.
  d.event("sortBy", kAngle);
  CHECK(d.value("totalAngle") == "40");
  d.type("totalAngle", u"8");
  d.event("totalAngle", kAngle);
  // This value is typed without an event of its own, so the total still counts as touched last.
  // The next event recomputes the interval as 8 / 4 = 2 and overwrites the 99.
  d.type("angleInterval", u"99");
  d.event("grouping", kAngle);
  CHECK(d.value("angleInterval") == "2");
  // Each field carries the interaction count of its own latest event, which is how the later of
  // the two is known. The total's last event was the fourth of five.
  CHECK(d.attribute("totalAngle", S::tx_data_dash_interactionCount.get()) == U_val(4));
  CHECK(f.script()->dialogInteractionCount() == 5);
}

TEST_CASE("The interval is the total over the samples less one", "[session][dialogEvents][angleDialog]") {
  const struct {
    int samples;
    const char16_t* total;
    const char* interval;
  } cases[] = {{3, u"100", "50"}, {4, u"100", "33.33"}, {2, u"-7.5", "-7.5"}, {5, u"1", "0.25"}};
  for (const auto& c : cases) {
    INFO(c.samples << " samples");
    FormShow f;
    f.addTimedEvents(c.samples);
    Dialog d(f, f.script()->choreography().makeIntoFanFormFields(false, false));
    d.typeAndNotify("totalAngle", c.total, kAngle);
    CHECK(d.value("angleInterval") == c.interval);
  }
}

TEST_CASE("One sample, or none selected, gives no interval and no total", "[session][dialogEvents][angleDialog]") {
  FormShow f;
  f.addTimedEvents(2);
  Dialog d(f, f.script()->choreography().makeIntoFanFormFields(false, false));
  // The form was built for two events, but the count is taken from the selection at the time of
  // the event. One sample has no gap, and the result is 0 instead of a division by zero.
  f.select(Vey_tables::KindScript, {0});
  d.typeAndNotify("totalAngle", u"30", kAngle);
  CHECK(d.value("angleInterval") == "0");
  d.typeAndNotify("angleInterval", u"7", kAngle);
  CHECK(d.value("totalAngle") == "0");
  // Nothing selected counts as one sample.
  f.select(Vey_tables::KindScript, {});
  d.typeAndNotify("totalAngle", u"30", kAngle);
  CHECK(d.value("angleInterval") == "0");
  CHECK(f.script()->dialogInteractionCount() == 3);
}

TEST_CASE("Numbers that do not convert count as unreadable", "[session][dialogEvents][angleDialog]") {
  FormShow f;
  f.addTimedEvents(5);
  Dialog d(f, f.script()->choreography().makeIntoFanFormFields(false, false));
  // The list mixes values that are not finite, finite ones beyond the range of a 32-bit integer,
  // and text without a number. Each must give 0 in both directions, so nothing such as "nan"
  // reaches the linked field.
  for (const char16_t* text : {u"nan", u"inf", u"-inf", u"1e300", u"3000000000", u"abc", u""}) {
    INFO(u8(text));
    d.typeAndNotify("totalAngle", text, kAngle);
    CHECK(d.value("angleInterval") == "0");
    d.typeAndNotify("angleInterval", text, kAngle);
    CHECK(d.value("totalAngle") == "0");
  }
  FormShow wave;
  wave.addTimedEvents(16);
  Dialog w(wave, wave.script()->choreography().makeIntoFanFormFields(false, true));
  // An unreadable cycle count acts like 0 cycles: the samples are laid out as for one cycle, yet
  // none is used up, so 16 appears both per cycle and as leftover.
  w.typeAndNotify("numCycles", u"nan", kAngle);
  CHECK(w.shown("samplesPerCycle") == "16");
  CHECK(w.shown("leftoverSamples") == "16");
  w.typeAndNotify("numCycles", u"1e300", kAngle);
  CHECK(w.shown("samplesPerCycle") == "16");
}

// Samples per cycle are the samples divided by the whole cycles, rounded down to a multiple of
// four: 10 / 3 gives 3 and then 0, and 16 / 2.9 counts as 16 / 2 = 8. The leftover is what the
// cycles do not use, 10 - 3 * 0 = 10. The interval is 90 over the samples per cycle, 90 / 8 =
// 11.25, and undefined when that number is 0.
TEST_CASE("The wave's samples follow the cycles", "[session][dialogEvents][angleDialog]") {
  const struct {
    int samples;
    const char16_t* cycles;
    const char *perCycle, *leftover, *interval;
  } cases[] = {
      {10, u"3", "0", "10", "undefined"},
      {16, u"2", "8", "0", "11.25"},
      {16, u"2.9", "8", "0", "11.25"},
      {13, u"0", "12", "13", "7.5"},
  };
  for (const auto& c : cases) {
    INFO(c.samples << " samples in " << u8(c.cycles) << " cycles");
    FormShow f;
    f.addTimedEvents(c.samples);
    Dialog d(f, f.script()->choreography().makeIntoFanFormFields(false, true));
    d.typeAndNotify("numCycles", c.cycles, kAngle);
    CHECK(d.shown("totalSamples") == std::to_string(c.samples));
    CHECK(d.shown("samplesPerCycle") == c.perCycle);
    CHECK(d.shown("leftoverSamples") == c.leftover);
    CHECK(d.shown("waveAngleInterval") == c.interval);
  }
  FormShow f;
  f.addTimedEvents(16);
  Dialog d(f, f.script()->choreography().makeIntoFanFormFields(false, true));
  // A sine wave does not step by equal angles, so a word takes the place of a single interval.
  d.set("anglePattern", U_val(S::sineWave.get()));
  d.event("anglePattern", kAngle);
  CHECK(d.shown("waveAngleInterval") == "Variable");
}

TEST_CASE("The sideways box changes the fan types", "[session][dialogEvents][angleDialog]") {
  FormShow f;
  f.addTimedEvents(3);
  Dialog d(f, f.script()->choreography().makeFlightsIntoFansFormFields());
  d.set("anglePattern", U_val(S::rightToLeft.get()));
  d.check("sideways", true);
  d.event("sideways", kAngle);
  // The options are a newly built array, so they are compared by content. The pattern is set just
  // once in this test; the label shown changes with the option list, in both directions.
  CHECK(U_val::equalDeep(d.attribute("anglePattern", S::options.get()),
                         Vey_sessionChoreography::anglePatternOptions(true)));
  CHECK(d.shown("anglePattern") == "Spreading front to back");
  d.check("sideways", false);
  d.event("sideways", kAngle);
  CHECK(d.shown("anglePattern") == "Pointing inward");
}

TEST_CASE("The letters that can be made and the events they need", "[session][dialogEvents][letters]") {
  const struct {
    int selected;
    bool error;
    const char* recognized;
  } cases[] = {{2, true, "AB"}, {3, false, "ABC"}, {4, false, "ABC"}};
  for (const auto& c : cases) {
    INFO(c.selected << " selected");
    FormShow f;
    f.addTimedEvents(c.selected);
    Dialog d(f, f.form("makeIntoLetters"));
    // Each letter needs one event, so "abc" requires three. With two selected, the recognized text
    // is cut to "AB" and the required box gets the error class; a fourth event is simply not
    // needed. Capitals are on at first, hence "ABC".
    d.typeAndNotify("letters", u"abc", kAngle);
    CHECK(d.shown("required") == "3");
    CHECK(nodeHasClass(d.node("required"), S::k_error.get()) == c.error);
    CHECK(d.shown("recognized") == c.recognized);
  }
  // Capitals off, and characters without a pattern left out.
  FormShow f;
  f.addTimedEvents(5);
  Dialog d(f, f.form("makeIntoLetters"));
  d.check("allCaps", false);
  // The space and the emoji are dropped, and the letter U+00FF stays, which the expected string
  // spells as its two UTF-8 bytes. Three characters remain, so three events are required.
  d.typeAndNotify("letters", u"a b\u00ff\U0001F600", kAngle);
  CHECK(d.shown("recognized") == "ab\xc3\xbf");
  CHECK(d.shown("required") == "3");
  // An event elsewhere leaves the letters alone.
  d.typeAndNotify("letters", u"xyz", kAngle);
  d.type("letters", u"q");
  d.event("shiftBy", kAngle);
  CHECK(d.shown("recognized") == "xyz");
}

TEST_CASE("Duration and time interval follow each other", "[session][dialogEvents][timeDialog]") {
  FormShow f;
  f.addTimedEvents(5);
  Dialog d(f, f.form("makeIntoSequence"));
  CHECK(d.value("duration") == "0.4");
  // As with angles, five events have four gaps: 2 / 4 = 0.5, and back 1.25 * 4 = 5.0.
  d.typeAndNotify("duration", u"2", kTime);
  CHECK(d.value("timeInterval") == "0.5");
  d.typeAndNotify("timeInterval", u"1.25", kTime);
  CHECK(d.value("duration") == "5.0");
  // Four firing times from the centre out share two times.
  FormShow pairs;
  pairs.addTimedEvents(4);
  Dialog p(pairs, pairs.form("makeIntoSequence"));
  // From the centre out, events fire in pairs, so four events have two distinct times and one gap.
  // The interval is then the whole duration, 2.0, and not 2 / 3.
  p.set("pattern", U_val(S::centerToOutside.get()));
  p.typeAndNotify("duration", u"2", kTime);
  CHECK(p.value("timeInterval") == "2.0");
  CHECK(pairs.script()->dialogInteractionCount() == 1);
}

TEST_CASE("The time dialog changes nothing without a selection", "[session][dialogEvents][timeDialog]") {
  FormShow f;
  f.addTimedEvents(3);
  Dialog d(f, f.form("evenly"));
  // Here an empty selection does not count as one sample, as it does in the angle dialog. Both
  // fields keep what they hold, though the event still counts as an interaction.
  f.select(Vey_tables::KindScript, {});
  d.typeAndNotify("duration", u"9", kTime);
  CHECK(d.value("timeInterval") == "1.0");
  CHECK(d.value("duration") == "9");
  CHECK(f.script()->dialogInteractionCount() == 1);
}

TEST_CASE("Another firing system brings its module types", "[session][dialogEvents][addressingDialog]") {
  FormShow f;
  Dialog d(f, f.form("firingSystemAndModuleType"));
  d.set("controllerType", U_val(sym("cobra")));
  d.event("controllerType", kAddressing);
  U_val choices = f.catalogue.moduleTypeChoices(sym("cobra"));
  CHECK(U_val::equalDeep(d.attribute("moduleType", S::options.get()), choices));
  CHECK(d.value("moduleType") == "cobra_18m_100ths");
  CHECK(d.shown("moduleType") == "Cobra 18M (100ths)");
  // An event on another node, or a controller that is no symbol, changes nothing.
  d.set("moduleType", U_val(sym("cobra_6m_100ths")));
  d.event("moduleType", kAddressing);
  d.set("controllerType", U_val::newText(u"apex"));
  d.event("controllerType", kAddressing);
  CHECK(d.value("moduleType") == "cobra_6m_100ths");
  CHECK(f.script()->dialogInteractionCount() == 0);
}

TEST_CASE("The custom module's template and time unit follow the firing system",
          "[session][dialogEvents][addressingDialog]") {
  FormShow f;
  Dialog d(f, f.form("customModule"));
  // The attribute remembers the firing system a field was last filled for. Comparing it with the
  // current one decides whether the field is filled again.
  U_symbol* old = S::tx_data_dash_oldControllerType.get();
  d.set("controllerType", U_val(sym("cobra")));
  d.event("controllerType", kAddressing);
  CHECK(d.attribute("customModuleRailAddressTemplate", old) == U_val(sym("cobra")));
  CHECK(d.value("customModuleRailAddressTemplate") == "#999-#32");
  CHECK(d.attribute("timeUnit", old) == U_val(sym("cobra")));
  U_val apexUnits = f.catalogue.timeUnitChoices(sym("apex"));
  CHECK(U_val::equalDeep(d.attribute("timeUnit", S::options.get()), apexUnits));
  // The same system again changes nothing; another one fills its template in.
  d.type("customModuleRailAddressTemplate", u"mine");
  d.event("controllerType", kAddressing);
  CHECK(d.value("customModuleRailAddressTemplate") == "mine");
  d.set("controllerType", U_val(sym("fireone")));
  d.event("controllerType", kAddressing);
  CHECK(d.value("customModuleRailAddressTemplate") == "#99-#32");
  CHECK(d.attribute("customModuleRailAddressTemplate", old) == U_val(sym("fireone")));
  CHECK(d.attribute("timeUnit", old) == U_val(sym("fireone")));
  U_val units = f.catalogue.timeUnitChoices(sym("fireone"));
  CHECK(U_val::equalDeep(d.attribute("timeUnit", S::options.get()), units));
  // Each choice is an array whose first element is the value, so the field falls to the first
  // choice of the new list.
  CHECK(U_val::equalDeep(d.attribute("timeUnit", S::value.get()), units.getArrayZ()->arrayAtIndexZ(0)->valAtIndex(0)));
}

TEST_CASE("Typing an effect description fills the read-only boxes", "[session][dialogEvents][effectDialog]") {
  FormShow f;
  Vey_editSession* parts = f.session(Vey_tables::KindParts);
  Vey_sessionForms::EffectFormSources sources;
  sources.partsTable = parts->table();
  sources.collectionOptions = U::read(u"[[3 \"My effects\"]]");
  U_val fields;
  REQUIRE(parts->forms().effectCalculatorFormFields(&fields, false, sources) == Ok);
  Dialog d(f, fields);
  // The event goes straight to the parts session as two arguments, a map with the node and the
  // dialog's keyword. The node is looked up again at each call.
  auto dispatch = [&] {
    U_val e = U_val::newMap(S::deepestHandlerNode.get(), U_val(d.node("description")));
    U_val args = U_val::newArray({e, U_val(S::kw_vdlEffectDialog.get())});
    CHECK(parts->handleDomEventOptionalArgs(args.getArrayZ()) == U_val(true));
  };
  d.type("description", u"3\" 4s red peony");
  dispatch();
  Vey_sessionParts::PartDescriptionProperties read;
  // The expected values come from the parser the session itself offers, so this checks that each
  // property reaches its box, not how a description is parsed.
  REQUIRE(parts->parts().partPropertiesFromDescription(u"3\" 4s red peony", &read, true) == Ok);
  const char16_t* components = read.partTypeAndComponents.stringOrArrayStringBuffer();
  const struct {
    const char* cls;
    U_val expected;
  } boxes[] = {{"vdl", read.vdl},
               {"partType", components && components[0] ? read.partTypeAndComponents : read.partType},
               {"numDevices", read.numDevices},
               {"delay", read.prefire},
               {"duration", read.duration},
               {"size", read.size},
               {"height", read.height}};
  // Without these two checks, a parse that found nothing would pass, since empty boxes would equal
  // empty expectations.
  CHECK(d.shown("vdl") != "");
  CHECK(d.shown("size") != "");
  for (const auto& b : boxes) {
    INFO(b.cls);
    CHECK(d.shown(b.cls) == textOf(b.expected));
  }
  // A description of blanks alone has to empty the boxes, so that no values of the previous effect
  // remain.
  d.type("description", u"  ");
  dispatch();
  for (const auto& b : boxes) {
    INFO(b.cls);
    CHECK(d.shown(b.cls) == "");
  }
  CHECK(parts->dialogInteractionCount() == 0);
}

TEST_CASE("Dialog events the handler does not take change nothing", "[session][dialogEvents]") {
  FormShow f;
  f.addTimedEvents(5);
  Dialog d(f, f.script()->choreography().makeIntoFanFormFields(false, false));
  d.type("totalAngle", u"80");
  d.event("totalAngle", S::kw_timeOperationDialog);
  d.event("totalAngle", S::kw_showInformation);
  CHECK(d.value("angleInterval") == "5");
  // A value that is no array stands for a call with a null argument list.
  auto answer = [&](const U_val& args) {
    return f.script()->handleDomEventOptionalArgs(args.isArray() ? args.getArrayZ() : nullptr);
  };
  U_val onTotal = U_val::newMap(S::deepestHandlerNode.get(), U_val(d.node("totalAngle")));
  CHECK(answer(U_val()) == U_val(true));
  // The malformed calls are, in turn, a missing keyword, a keyword given as text instead of a
  // symbol, a first argument that is no map, and a map without a node. Each is answered with true
  // and leaves the interval at 5.
  CHECK(answer(U_val::newArray({onTotal})) == U_val(true));
  CHECK(answer(U_val::newArray({onTotal, U_val::newText(u"angleOperationDialog")})) == U_val(true));
  CHECK(answer(U_val::newArray({U_val(3), U_val(kAngle.get())})) == U_val(true));
  CHECK(answer(U_val::newArray({U_val::newMap(), U_val(kAngle.get())})) == U_val(true));
  CHECK(d.value("angleInterval") == "5");
  CHECK(f.script()->dialogInteractionCount() == 1);
}

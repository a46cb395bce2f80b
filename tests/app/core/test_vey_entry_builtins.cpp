// The application main's own built-ins, evaluated as scripts call them:
// the column formatters with their arguments as written, formatReference
// with its argument's value, and the sound commands with and without an
// application object behind corvel_.
#include <catch.hpp>

#include <string>
#include <vector>

#include "app/core/vey_app_core.h"
#include "app/core/vey_entry_builtins.h"
#include "test_support.h"
#include "u/base/u_unit_test.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_format.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_object_api.h"
#include "u/value/u_symbols.h"

namespace {

// Strings inside an array keep their quotes in this form, as in [1 "a"], which the expected call
// texts below count on.
std::string shown(const U_val& v) {
  U_val text(false, U::format(u"~p", v));
  return u8(text.getWcsPermissive());
}

// An evaluator error comes back with the prefix "error: ", while a built-in that answers the error
// value gives plain "error". Checks against "error" therefore also prove that the script itself
// ran without raising one.
std::string evaluated(U_evaluator& ev, const char16_t* text) {
  U_val out;
  ev.evaluateText(&out, text);
  if (ev.hasError()) return "error: " + u8(ev.errorText());
  return shown(out);
}

// An application object that answers the entry commands and records them.
class FakeApplication : public U_objectApi, public Vey_entryCommandsApi {
 public:
  U_val playSound(U_array* args) override { return record("playSound", args); }
  U_val setMasterSoundVolume(U_array* args) override { return record("setMasterSoundVolume", args); }
  U_val masterSoundVolume(U_array* args) override { return record("masterSoundVolume", args); }
  U_val makeGroupRecording(U_array* args) override { return record("makeGroupRecording", args); }
  Vey_tableCellHost* tableCellHost() override { return nullptr; }
  // The cast matters: the class has two bases, and a void pointer keeps no type, so it must
  // already point at the commands base that the asker will cast it back to. Any other interface
  // name gets null.
  void* queryInterface(U_symbol* name, U_map*, void*) override {
    return name == Vey_entryBuiltins::interfaceName() ? static_cast<Vey_entryCommandsApi*>(this) : nullptr;
  }
  std::vector<std::string> calls;

 private:
  // The arguments are turned into text during the call, so the list holds what the command
  // received, after any evaluation. The ok it answers is what the scripts must get back.
  U_val record(const char* name, U_array* args) {
    calls.push_back(std::string(name) + " " + shown(U_val(true, args)));
    return U_val(S::ok.get());
  }
};

}  // namespace

TEST_CASE("the eight entry built-ins, in their order and with their argument rules", "[entryBuiltins]") {
  std::vector<std::string> names;
  std::vector<bool> evaluates;
  // The built-ins form a linked list, and names and evaluates are filled side by side, so position
  // i in both speaks of the same entry.
  for (const Vey_entryBuiltins::EntryBuiltin* b = Vey_entryBuiltins::first(); b; b = b->next) {
    names.push_back(u8(b->name));
    evaluates.push_back(b->evalArgs);
  }
  const std::vector<std::string> expected = {"formatInsertButtonSpecial",
                                             "formatQuoteArrayOfNumbers",
                                             "formatQuoteSymbolLocalized",
                                             "formatReference",
                                             "makeGroupRecording",
                                             "masterSoundVolume",
                                             "playSound",
                                             "setMasterSoundVolume"};
  CHECK(names == expected);
  // The first three take their arguments as written, and from formatReference on they are
  // evaluated. That is why [formatReference n] gives "#7" below, while [formatQuoteArrayOfNumbers
  // [n 1]] keeps the n.
  const std::vector<bool> flags = {false, false, false, true, true, true, true, true};
  CHECK(evaluates == flags);
}

TEST_CASE("the formatters give their texts", "[entryBuiltins]") {
  U_evaluator ev;
  Vey_entryBuiltins::defineAll(&ev);
  ev.setVariable(U::internSymbol(u"n"), U_val(7), false);
  // Only cue has a text. The entries for number and chain hold an integer and an array, to try
  // values that are no text.
  ev.setVariable(S::symbolToLocalizedStringMap.get(), U::read(u"{[cue \"Cue\"] [number 4] [chain [\"Chain\"]]}"),
                 false);
  // References drop the fraction and do not round: 3.7 gives "#3". Zero is a valid reference,
  // "#0". The value 3000000000.0 is tried because it lies above 2147483647, the largest 32-bit
  // signed integer.
  struct Case {
    const char16_t* text;
    const char* result;
  };
  const Case cases[] = {
      {u"[formatReference 12]", "#12"},
      {u"[formatReference -1]", ""},
      {u"[formatReference \"x\"]", ""},
      {u"[formatReference]", ""},
      {u"[formatReference 3.7]", "#3"},
      {u"[formatReference -1.5]", ""},
      {u"[formatReference 0]", "#0"},
      {u"[formatReference 3000000000.0]", ""},
      {u"[formatReference n]", "#7"},
      {u"[formatQuoteArrayOfNumbers [1 2.5 3]]", "1,2.5,3"},
      {u"[formatQuoteArrayOfNumbers []]", ""},
      {u"[formatQuoteArrayOfNumbers]", ""},
      {u"[formatQuoteArrayOfNumbers 5]", ""},
      // As written: the symbol n is not looked up.
      {u"[formatQuoteArrayOfNumbers [n 1]]", "n,1"},
      {u"[formatQuoteSymbolLocalized cue]", "Cue"},
      {u"[formatQuoteSymbolLocalized chain]", ""},
      {u"[formatQuoteSymbolLocalized number]", ""},
      {u"[formatQuoteSymbolLocalized other]", ""},
      {u"[formatQuoteSymbolLocalized \"cue\"]", ""},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    CHECK(evaluated(ev, c.text) == c.result);
  }
  // Without the map every symbol gives the empty text.
  U_evaluator bare;
  // Built-ins are defined for one evaluator at a time, so the second one needs its own call.
  Vey_entryBuiltins::defineAll(&bare);
  CHECK(evaluated(bare, u"[formatQuoteSymbolLocalized cue]") == "");
}

TEST_CASE("the sound commands reach the application behind corvel_, and answer error without one", "[entryBuiltins]") {
  // One command for each method of the interface that takes arguments. The x in the last has no
  // value until it is set to 42 further down.
  const char16_t* commands[] = {u"[playSound 1 \"a\"]", u"[setMasterSoundVolume 0.5]", u"[masterSoundVolume]",
                                u"[makeGroupRecording x]"};
  U_evaluator ev;
  Vey_entryBuiltins::defineAll(&ev);
  for (const char16_t* command : commands) CHECK(evaluated(ev, command) == "error");
  // A map of another type, or a plain map, is no application.
  FakeApplication app;
  // The object behind this map is the same working one that is accepted later, so only the type
  // symbol can be the cause of the error.
  ev.setVariable(S::corvel_.get(), U_val::newObjectMap(S::platform.get(), &app, &app), false);
  for (const char16_t* command : commands) CHECK(evaluated(ev, command) == "error");
  // The reverse case: the type name is right, but the map was read from text and has no object
  // behind it.
  ev.setVariable(S::corvel_.get(), U::read(u"{[u_objectType corvelApp]}"), false);
  for (const char16_t* command : commands) CHECK(evaluated(ev, command) == "error");
  CHECK(app.calls.empty());

  ev.setVariable(S::corvel_.get(), U_val::newObjectMap(S::corvelApp.get(), &app, &app), false);
  // With x bound, the recorded argument must be 42 and not the symbol x.
  ev.setVariable(U::internSymbol(u"x"), U_val(42), false);
  for (const char16_t* command : commands) CHECK(evaluated(ev, command) == "ok");
  const std::vector<std::string> calls = {"playSound [1 \"a\"]", "setMasterSoundVolume [0.5]", "masterSoundVolume []",
                                          "makeGroupRecording [42]"};
  CHECK(app.calls == calls);
  // corvel_ has to be cleared first, because it is asked before corvelApp_ and would hide it.
  ev.setVariable(S::corvel_.get(), U_val(), false);
  // Among a table's bindings, where the application is corvelApp_ (the
  // column functions run there).
  app.calls.clear();
  ev.setVariable(S::corvelApp_.get(), U_val::newObjectMap(S::corvelApp.get(), &app, &app), false);
  for (const char16_t* command : commands) CHECK(evaluated(ev, command) == "ok");
  CHECK(app.calls == calls);
  // A map under corvel_ is asked first, even one of another type.
  app.calls.clear();
  // corvelApp_ still holds a usable application here, so the error shows that a corvel_ map of the
  // wrong type ends the search instead of passing it on.
  ev.setVariable(S::corvel_.get(), U_val::newObjectMap(S::platform.get(), &app, &app), false);
  for (const char16_t* command : commands) CHECK(evaluated(ev, command) == "error");
  CHECK(app.calls.empty());
  // The application object is declared after the evaluator and so is destroyed before it. Clearing
  // both variables keeps the evaluator from ending with maps that point to a dead object.
  ev.setVariable(S::corvel_.get(), U_val(), false);
  ev.setVariable(S::corvelApp_.get(), U_val(), false);
}

TEST_CASE("the icon name rule's self-test passes and is registered under the application's name", "[iconNames]") {
  // The self-test answers 0 when it passes.
  CHECK(Vey_appCore::testIconFilenameRec() == 0);
  bool registered = false;
  // Names are compared as text, and the function pointer too, so an entry with the right name but
  // another function does not count.
  for (U_unitTest* t = U_unitTest::first_; t; t = t->next_)
    if (std::u16string(t->name_) == u"Vey_app::testIconFilenameRec()")
      registered = t->function_ == &Vey_appCore::testIconFilenameRec;
  CHECK(registered);
}

TEST_CASE("icon names: the safe text and the pathname rule", "[iconNames]") {
  // ASCII letters become lower case, space and hyphen become an underscore, the comma stays, and
  // ?, * and / become a tilde. So "a/../b" gives "a~..~b": the dots remain but no separator does.
  struct SafeCase {
    const char16_t* description;
    const char* safe;
  };
  const SafeCase safeCases[] = {
      {u"ABC123abc_ -,?*", "abc123abc___,~~"},
      // Letters beyond ASCII stay as they are.
      {u"Étoile / Über", "Étoile_~_Über"},
      {u"a/../b", "a~..~b"},
      {u"", ""},
  };
  for (const SafeCase& c : safeCases) CHECK(u8(Vey_appCore::filenameSafeText(c.description)) == c.safe);
  // The limit of 5000 units is inclusive. A longer text is refused whole, not cut.
  CHECK(Vey_appCore::filenameSafeText(std::u16string(5000, u'a').c_str()).size() == 5000);
  CHECK(Vey_appCore::filenameSafeText(std::u16string(5001, u'a').c_str()).empty());

  U_symbol* peony = U::internSymbol(u"Peony");
  // The folder name orders the numbers as size, delay, duration, height, unlike the fields here.
  // Size counts in thousandths and delay and duration in tenths: 0.076, 2.8, 1.7 and 99 give
  // 076_28_17_099. Values are rounded, so 0.0765 gives 077 and 0.04 gives 00, and negative ones
  // count as 0. The digits are a minimum width, as 12.5 gives 125. Variants -1 and 1 add nothing,
  // while 2 and 10 are appended.
  struct PathCase {
    double size, duration, height, delay;
    int variant;
    const char* path;
  };
  const PathCase paths[] = {
      {0.076, 1.7, 99, 2.8, -1, "temp/icon_cache/076_28_17_099/peony.png"},
      {0.076, 1.7, 99, 2.8, 1, "temp/icon_cache/076_28_17_099/peony.png"},
      {0.076, 1.7, 99, 2.8, 2, "temp/icon_cache/076_28_17_099_2/peony.png"},
      {0.0765, 0.05, 0.5, 0.04, -1, "temp/icon_cache/077_00_01_001/peony.png"},
      {0.3, 12.5, 250, 0, -1, "temp/icon_cache/300_00_125_250/peony.png"},
      {-1, -1, -1, -1, 10, "temp/icon_cache/000_00_00_000_10/peony.png"},
  };
  for (const PathCase& p : paths) {
    INFO(p.path);
    U_symbol* name = Vey_appCore::iconCacheFilename(peony, p.size, p.duration, p.height, p.delay, p.variant);
    REQUIRE(name);
    CHECK(u8(name->name_) == p.path);
  }
  // Equal inputs name one file; the name is an interned symbol.
  CHECK(Vey_appCore::iconCacheFilename(peony, 0.1, 1, 2, 3, -1) ==
        Vey_appCore::iconCacheFilename(peony, 0.1, 1, 2, 3, -1));
  // A cut never leaves half a surrogate pair.
  std::u16string wide = u"abcdefghijklmnopqrstuvwxy";
  // Each of these characters takes two UTF-16 units, and the 25 letters before them make each pair
  // start at an odd index. Cutting this text to an even number of units within them would split a
  // pair.
  for (int i = 0; i < 40; ++i) wide += u"\U0001F386";
  U_symbol* hashed = Vey_appCore::iconCacheFilename(U::internSymbol(wide.c_str()), 0.076, 1.7, 99, 2.8, -1);
  REQUIRE(hashed);
  std::u16string name = hashed->name_;
  // Writing i + 1 < size, and not i < size - 1, keeps the unsigned bound from wrapping round on an
  // empty name.
  for (size_t i = 0; i + 1 < name.size(); ++i)
    if (name[i] >= 0xD800 && name[i] <= 0xDBFF) CHECK((name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF));
}

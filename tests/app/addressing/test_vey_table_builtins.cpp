// The table show functions reached from scripts by name through the built-in
// table: arguments handed over, the two-argument rule, the unevaluated
// arguments of the cell formatters, and the application they find through
// corvel_.
#include <catch.hpp>

#include <string>

#include "app/addressing/vey_consolidation.h"
#include "app/addressing/vey_table_builtins.h"
#include "k/dom/k_platform_script_functions.h"
#include "k/script/k_builtin_catalogue.h"
#include "show/show_doubles.h"
#include "test_support.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_object_api.h"
#include "u/value/u_symbols.h"

using namespace Vey_functions;

namespace {

// The application object as the built-ins see it through corvel_.
class AppObject : public U_objectApi {
 public:
  explicit AppObject(Vey_tableCellHost* host) : host_(host) {}
  void* queryInterface(U_symbol* name, U_map*, void*) override {
    return name == U::internSymbol(u"tableCellHostApi") ? host_ : nullptr;
  }

 private:
  Vey_tableCellHost* host_;
};

struct Installed {
  U_evaluator ev;
  Installed() { installPlatformScriptFunctions(&ev); }
  std::string eval(const char16_t* text) {
    U_val out;
    ev.evaluateText(&out, text);
    return stringified(out);
  }
};

}  // namespace

TEST_CASE("table show functions by name", "[addressing][builtins]") {
  RecordingApp app;
  app.translations[u"||Chain"] = u"Kette";
  AppObject object(&app);
  Installed in;
  in.ev.setVariable(S::corvel_.get(), U_val::newObjectMap(U::internSymbol(u"corvel"), &object, &object), false);
  auto eval = [&](const char16_t* text) { return in.eval(text); };

  CHECK(eval(u"[readStandardAngleUp0Left90 \"b20\" undefined]") == "[0.0 -20.0 0.0]");
  CHECK(eval(u"[readStandardAngleUp0Left90 \"b20\"]") == "error");
  CHECK(eval(u"[readStandardCoordinatesMeters \"4 5\" :errorIfInvalid]") == "[4.0 0.0 5.0]");
  CHECK(eval(u"[readStandardCoordinatesMeters \"4 5\" 1 2]") == "error");
  CHECK(eval(u"[consolidateScriptRows '[] 1]") == "undefined");
  CHECK(eval(u"[consolidateNonScriptRows '[]]") == "error");
  CHECK(eval(u"[readOptionalDistanceMeters \"2,5\" undefined]") == "2.5");
  // Cell formatters take their arguments as written: a quoted form stays
  // quoted, a map is the map.
  CHECK(eval(u"[formatStandardAngleUp0Left90 [-0.0 0 3]]") == "#[\"0.0 0.0 3.0\"]");
  CHECK(eval(u"[formatQuota 5 {[used 7]}]") == "[td [class {[redAlert true]}] #[\"5\"]]");
  // The application translates.
  REQUIRE(in.ev.setVariable(S::editableAndUserTextHeterogeneousRow_.get(), U::read(u"{[chainRef 2]}"), true) == Ok);
  CHECK(eval(u"[formatEditableTextEventTimeMsHHpMMpSSpFFF 1000]") == "#[\"Kette\"]");
  // With an application bound, rows still merge by the column rules.
  CHECK(eval(u"[consolidate '[{[chainRef 4]} {[chainRef 4]} {}] 'chains {[count countRows]} {} {}]") ==
        "[{[count 2]} {}]");
  // The rows changed in place come back.
  CHECK(eval(u"[extendParts '[{[partNumber P]}] {} {} '[{[partNumber P]}]]") ==
        "[{[partNumber P] [insertButton P] [quota undefined] [used 1] [remainingAvailable -1] [remainingQoh -1] "
        "[remainingQuota -1]}]");
}

TEST_CASE("the show functions' readers take exactly a value and a mode", "[addressing][builtins]") {
  Installed in;
  for (const char16_t* reader :
       {u"readKeyFrameOptions", u"readOptionalDistanceMeters", u"readOptionalPartType", u"readStandardAngleUp0Left90",
        u"readStandardCoordinatesMeters", u"readEventTimeMsHHcMMcSScFFF", u"readEventTimeMsHHpMMpSSpFFF",
        u"readOptionalFullAddress", u"readPinAddress", u"readRailAddress"}) {
    std::u16string name(reader);
    INFO(U_string::toUtf8String(reader));
    CHECK(in.eval((u"[" + name + u" \"1\"]").c_str()) == "error");
    CHECK(in.eval((u"[" + name + u" \"1\" :errorIfInvalid 3]").c_str()) == "error");
    CHECK(in.eval((u"[" + name + u"]").c_str()) == "error");
  }
}

TEST_CASE("table show functions without an application", "[addressing][builtins]") {
  Installed in;
  // No corvel_: the phrase stays as it is and consolidate merges by the
  // column rules.
  REQUIRE(in.ev.setVariable(S::editableAndUserTextHeterogeneousRow_.get(), U::read(u"{[chainRef 2]}"), true) == Ok);
  CHECK(in.eval(u"[formatEditableTextEventTimeMsHHpMMpSSpFFF 1000]") == "#[\"||Chain\"]");
  CHECK(in.eval(u"[consolidate '[{[chainRef 4] [n 1]} {[chainRef 4] [n 2]} {[n 5]}] 'chains {[n sumRows] [c "
                u"countRows]} {} {}]") == "[{[n 3] [c 2]} {[n 5]}]");
  // A corvel_ that is no object map is no application either.
  in.ev.setVariable(S::corvel_.get(), U_val::newMap(), false);
  CHECK(in.eval(u"[consolidate '[{[chainRef 4]} {[chainRef 4]}] 'chains {[chainRef firstRow]} {} {}]") ==
        "[{[chainRef 4]}]");
  CHECK(in.eval(u"[consolidate '[{[chainRef 4]} {[chainRef 4]}] 'nothing {} {} {}]") == "undefined");
}

TEST_CASE("the application is corvel_, or corvelApp_ among a table's bindings", "[addressing][builtins]") {
  RecordingApp app;
  app.translations[u"||Chain"] = u"Kette";
  AppObject object(&app);
  const U_val application = U_val::newObjectMap(U::internSymbol(u"corvel"), &object, &object);
  struct Case {
    const char* name;
    U_val corvel, corvelApp;
    const char* phrase;
  };
  const Case cases[] = {
      {"corvel_ alone", application, U_val(), "#[\"Kette\"]"},
      {"corvelApp_ alone", U_val(), application, "#[\"Kette\"]"},
      {"corvel_ no map: corvelApp_ answers", U_val(5), application, "#[\"Kette\"]"},
      // A map under corvel_ is the one asked, even when it offers nothing.
      {"corvel_ a plain map goes first", U_val::newMap(), application, "#[\"||Chain\"]"},
      {"corvelApp_ a plain map", U_val(), U_val::newMap(), "#[\"||Chain\"]"},
  };
  for (const Case& c : cases) {
    INFO(c.name);
    Installed in;
    if (c.corvel.isDefined()) in.ev.setVariable(S::corvel_.get(), c.corvel, false);
    if (c.corvelApp.isDefined()) in.ev.setVariable(S::corvelApp_.get(), c.corvelApp, false);
    REQUIRE(in.ev.setVariable(S::editableAndUserTextHeterogeneousRow_.get(), U::read(u"{[chainRef 2]}"), true) == Ok);
    CHECK(in.eval(u"[formatEditableTextEventTimeMsHHpMMpSSpFFF 1000]") == c.phrase);
  }
}

TEST_CASE("cell formatters receive their arguments unevaluated", "[addressing][builtins]") {
  Installed in;
  in.ev.setVariable(U::internSymbol(u"x"), U_val(U::internSymbol(u"shell")), false);
  in.ev.setVariable(U::internSymbol(u"d"), U_val::newText(u"2,5"), false);
  // [formatPartType x] shows the symbol x itself, not the value of x.
  CHECK(in.eval(u"[formatPartType x]") == "#[\"x\"]");
  CHECK(in.eval(u"[formatPartType shell]") == "#[\"shell\"]");
  // [formatQuota q row] with q bound to 5 sees the symbol q: no number, so
  // the empty cell, not the alert the value 5 would give.
  in.ev.setVariable(U::internSymbol(u"q"), U_val(5), false);
  CHECK(in.eval(u"[formatQuota 5 {[used 7]}]") == "[td [class {[redAlert true]}] #[\"5\"]]");
  CHECK(in.eval(u"[formatQuota q {[used 7]}]") == in.eval(u"[formatQuota \"not a number\" {[used 7]}]"));
  CHECK(in.eval(u"[formatQuota q {[used 7]}]") != in.eval(u"[formatQuota 5 {[used 7]}]"));
  // A built-in with evaluated arguments called the same way gets the value.
  CHECK(in.eval(u"[readOptionalDistanceMeters d undefined]") == "2.5");
  // Macro expansion leaves a formatter's call as written and expands the
  // arguments of the others.
  CHECK(in.eval(u"[macroExpand '[formatPartType [if x 1]]]") == "[formatPartType [if x 1]]");
  CHECK(in.eval(u"[macroExpand '[readOptionalDistanceMeters [if x 1]]]") ==
        "[readOptionalDistanceMeters [cond [x 1]]]");
}

TEST_CASE("the application's records join the table", "[addressing][builtins]") {
  Installed in;
  for (const K_builtinCatalogue::Entry& entry : K_builtinCatalogue::kEntries) {
    INFO(U_string::toUtf8String(entry.name));
    U_map* f = in.ev.globalEnv_->mapAtKey(U::internSymbol(entry.name));
    if (std::string(entry.home) == "pending") {
      CHECK(f == nullptr);
    } else {
      REQUIRE(f);
      CHECK(f->symbolAtKey(S::u_name.get()) == U::internSymbol(entry.name));
    }
  }
}

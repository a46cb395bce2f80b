// The table show functions reached from scripts by name: arguments handed
// over, the two-argument rule, and the application and merge they reach.
#include <catch.hpp>

#include <string>

#include "app/addressing/vey_consolidation.h"
#include "app/addressing/vey_table_builtins.h"
#include "show/show_doubles.h"
#include "test_support.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_symbols.h"

using namespace Vey_functions;

namespace {

// Merges into the count of rows merged.
class CountingMerger : public Vey_rowMerger {
 public:
  U_val newConsolidatedRow(U_array*, uint32_t start, uint32_t end, U_map*, bool, U_map*, U_map*, int) override {
    return U_val::newMap(S::count.get(), U_val(int32_t(end - start)));
  }
};

}  // namespace

TEST_CASE("table show functions by name", "[addressing][builtins]") {
  RecordingApp app;
  app.translations[u"||Chain"] = u"Kette";
  CountingMerger merger;
  Vey_tableBuiltinServices services{&app, &merger};
  U_evaluator ev;
  defineTableBuiltins(&ev, &services);
  auto eval = [&](const char16_t* text) {
    U_val out;
    ev.evaluateText(&out, text);
    return stringified(out);
  };

  CHECK(eval(u"[readStandardAngleUp0Left90 \"b20\" undefined]") == "[0.0 -20.0 0.0]");
  CHECK(eval(u"[readStandardAngleUp0Left90 \"b20\"]") == "error");
  CHECK(eval(u"[readStandardCoordinatesMeters \"4 5\" :errorIfInvalid]") == "[4.0 0.0 5.0]");
  CHECK(eval(u"[readStandardCoordinatesMeters \"4 5\" 1 2]") == "error");
  CHECK(eval(u"[consolidateScriptRows '[] 1]") == "undefined");
  CHECK(eval(u"[consolidateNonScriptRows '[]]") == "error");
  CHECK(eval(u"[readOptionalDistanceMeters \"2,5\" undefined]") == "2.5");
  CHECK(eval(u"[formatStandardAngleUp0Left90 '[-0.0 0 3]]") == "#[\"0.0 0.0 3.0\"]");
  CHECK(eval(u"[formatQuota 5 {[used 7]}]") == "[td [class {[redAlert true]}] #[\"5\"]]");
  // The application translates.
  REQUIRE(ev.setVariable(S::editableAndUserTextHeterogeneousRow_.get(), U::read(u"{[chainRef 2]}"), true) == Ok);
  CHECK(eval(u"[formatEditableTextEventTimeMsHHpMMpSSpFFF 1000]") == "#[\"Kette\"]");
  // The merge is the one given.
  CHECK(eval(u"[consolidate '[{[chainRef 4]} {[chainRef 4]} {}] 'chains {} {} {}]") == "[{[count 2]} {}]");
  // The rows changed in place come back.
  CHECK(eval(u"[extendParts '[{[partNumber P]}] {} {} '[{[partNumber P]}]]") ==
        "[{[partNumber P] [insertButton P] [quota undefined] [used 1] [remainingAvailable -1] [remainingQoh -1] "
        "[remainingQuota -1]}]");
}

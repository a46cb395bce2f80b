// Reading typed effect descriptions in a parts session, and the input
// description that reproduces a part's duration, prefire and height.
#include <catch.hpp>

#include <string>

#include "app/show/vey_table_templates.h"
#include "k/text/k_time_text.h"
#include "session/real_show_fixture.h"
#include "u/value/u_symbols.h"

using Vey_tables::KindParts;

namespace {

std::string text(const U_val& v) {
  const char16_t* t = v.stringOrArrayStringBuffer();
  return t ? u8(t) : std::string("<none>");
}

std::string seconds(int64_t ms) {
  U_array* t = K_string::newFormatMsSfNDigits(ms, u'.', 1);
  std::string out = u8(t->stringBuffer());
  U_array::release(t);
  return out;
}

}  // namespace

TEST_CASE("What a typed description reads as, raw and formatted", "[session][descriptions]") {
  RealShow f;
  Vey_editSession* parts = f.session(KindParts);
  Vey_sessionParts::PartDescriptionProperties raw, shown;
  REQUIRE(parts->parts().partPropertiesFromDescription(u"3\" red peony", &raw, false) == Ok);
  REQUIRE(raw.vdl.isSymbol());
  CHECK(raw.partType.isSymbol());
  CHECK(raw.size.isNumber());
  REQUIRE(raw.duration.isNumber());
  REQUIRE(parts->parts().partPropertiesFromDescription(u"3\" red peony", &shown, true) == Ok);
  CHECK(text(shown.vdl) == nameOf(raw.vdl.getSymbolZ()));
  CHECK_FALSE(text(shown.duration).empty());
  CHECK_FALSE(text(shown.size).empty());

  // A blank description gives nothing: no values, empty texts.
  for (const char16_t* blank : {u"", u" \t\n"}) {
    REQUIRE(parts->parts().partPropertiesFromDescription(blank, &raw, false) == Ok);
    CHECK(raw.vdl.isUndefined());
    CHECK(raw.duration.isUndefined());
    CHECK(raw.height.isUndefined());
    REQUIRE(parts->parts().partPropertiesFromDescription(blank, &shown, true) == Ok);
    for (const U_val* v : {&shown.vdl, &shown.partType, &shown.numDevices, &shown.prefire, &shown.duration, &shown.size,
                           &shown.height, &shown.partTypeAndComponents})
      CHECK(text(*v).empty());
  }
}

TEST_CASE("The input description of a part whose numbers differ from its description", "[session][descriptions]") {
  RealShow f;
  Vey_editSession* parts = f.session(KindParts);
  Vey_sessionParts::PartDescriptionProperties read;
  REQUIRE(parts->parts().partPropertiesFromDescription(u"3\" peony", &read, false) == Ok);
  REQUIRE(read.duration.isNumber());
  const int32_t implied = read.duration.getIntZ();

  // A duration 2 s longer and the same prefire: the size, the duration in
  // seconds and "s ", then the effect; no height, no prefire piece.
  U_val part = U_val::newMap({S::duration.get(), U_val(implied + 2000), S::internalDelay.get(), read.prefire});
  U_val corrected = parts->parts().correctedDescriptionForPart(u"3\" peony", part.getMapZ());
  CHECK(text(corrected) == "3\" " + seconds(implied + 2000) + "s peony");
  CHECK(text(parts->parts().correctedPartDescription(u"3\" peony", U_val(), U_val(implied + 99), U_val())) ==
        "3\" peony");
  CHECK(text(parts->parts().correctedPartDescription(u"   ", U_val(1.0), U_val(1), U_val(1))).empty());

  // Prefire: 99 ms apart adds nothing, 100 ms the " PFT " piece.
  REQUIRE(read.prefire.isNumber());
  const int32_t p = read.prefire.getIntZ();
  CHECK(text(parts->parts().correctedPartDescription(u"3\" peony", U_val(), U_val(), U_val(p + 99))) == "3\" peony");
  CHECK(text(parts->parts().correctedPartDescription(u"3\" peony", U_val(), U_val(), U_val(p + 100))) ==
        "3\" " + seconds(p + 100) + " PFT peony");
  // Height: within 0.09 m nothing, further the "m " piece.
  REQUIRE(read.height.isNumber());
  const double h = read.height.isInt() ? read.height.getIntZ() : read.height.getDoubleZ();
  CHECK(text(parts->parts().correctedPartDescription(u"3\" peony", U_val(h + 0.05), U_val(), U_val())) == "3\" peony");
  CHECK(
      text(parts->parts().correctedPartDescription(u"3\" peony", U_val(h + 20.0), U_val(), U_val())).find("m peony") !=
      std::string::npos);
}

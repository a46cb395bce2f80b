// The effect creation form of a parts session: from the user's default
// description or from the one selected part, and its read-only boxes.
#include <catch.hpp>

#include <string>

#include "app/show/vey_table_templates.h"
#include "k/text/k_time_text.h"
#include "session/real_show_fixture.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

using Vey_tables::KindParts;

namespace {

U_symbol* sym(const char* name) { return U::internSymbolFromChars(name); }

// Turns a value into plain text for comparison: a symbol gives its name, a string its characters,
// and a value with no string buffer, such as a number, its printed form.
std::string textOf(const U_val& v) {
  if (v.isSymbol()) return nameOf(v.getSymbolZ());
  const char16_t* t = v.stringOrArrayStringBuffer();
  return t ? u8(t) : stringified(v);
}

// The field of that label, or null.
U_array* field(const U_val& fields, const char* label) {
  // The array test sits in the loop condition, so a form that came back as the error symbol runs
  // no iteration and gives null.
  for (uint32_t i = 0; fields.isArray() && i < fields.getArrayZ()->length(); ++i) {
    U_array* f = fields.getArrayZ()->arrayAtIndexZ(i);
    if (f && f->length() > 1 && textOf(f->valAtIndex(1)) == label) return f;
  }
  return nullptr;
}

// Whether the field holds the keyword, and what follows it.
bool has(U_array* f, const U_symbolConstant& k, U_val* next = nullptr) {
  // Elements 0 to 2 are the attribute, the label and the value, so the keywords are looked for
  // from index 3 on. A null field gives false.
  for (uint32_t i = 3; f && i < f->length(); ++i)
    if (f->symbolAtIndexZ(i) == k.get()) {
      if (next) *next = f->valAtIndex(i + 1);
      return true;
    }
  return false;
}

std::string seconds(int64_t ms) {
  U_array* t = K_string::newFormatMsSfNDigits(ms, u'.', 1);
  // The text is copied before the release, because the buffer belongs to the array.
  std::string out = u8(t->stringBuffer());
  U_array::release(t);
  return out;
}

struct FormShow : RealShow {
  Vey_editSession* parts() { return session(KindParts); }
  // The call has to return Ok even when no form can be made. That case shows in the value, which
  // is then the symbol error instead of an array of fields.
  U_val form(bool fromSelection, U_map* inUse = nullptr) {
    Vey_sessionForms::EffectFormSources sources;
    sources.partNumbersInUse = inUse;
    sources.partsTable = parts()->table();
    // One collection, numbered 3. The blank form is expected to carry that number as the value of
    // its collection selector.
    sources.collectionOptions = U::read(u"[[3 \"My effects\"]]");
    U_val out;
    REQUIRE(parts()->forms().effectCalculatorFormFields(&out, fromSelection, sources) == Ok);
    return out;
  }
};

}  // namespace

TEST_CASE("A form from the selection needs one selected part that is no rack", "[session][effectForm]") {
  FormShow f;
  f.add(KindParts, u"[{[partNumber A] [vdl peony]} {[partNumber B] [vdl comet]} {[partNumber R] [partType rack]}]");
  // Each selection breaks one condition: no part, two parts, and a single part that is a rack. The
  // last has the right count, so its partType alone must refuse it.
  const std::initializer_list<uint32_t> selections[] = {{}, {0, 1}, {2}};
  for (auto selection : selections) {
    f.select(KindParts, selection);
    U_val out = f.form(true);
    CHECK(out.isSymbol());
    CHECK(out.getSymbolZ() == S::error.get());
  }
}

TEST_CASE("The form of a selected part reproduces its duration", "[session][effectForm]") {
  FormShow f;
  Vey_sessionParts::PartDescriptionProperties read;
  // The size, duration and prefire come from the parser, so the test holds no fixed numbers for a
  // 3" peony. The two checks for a number below guard getIntZ and the size put into the row.
  REQUIRE(f.parts()->parts().partPropertiesFromDescription(u"3\" peony", &read, false) == Ok);
  REQUIRE(read.duration.isNumber());
  REQUIRE(read.size.isNumber());
  // The stored duration is 2000 ms longer than the one read for the plain description. The
  // expected text therefore matches just when the form states the part's own duration and not the
  // parsed one.
  U_val part = U_val::newMap({S::partNumber, U_val(sym("P7")), S::vdl, U_val(sym("peony")), S::size, read.size,
                              S::duration, U_val(read.duration.getIntZ() + 2000), S::internalDelay, read.prefire});
  U_val rows = U_val::newArray({part});
  REQUIRE(f.parts()->addRows(rows.getArrayZ(), false) == Ok);
  f.select(KindParts, {0});
  U_val fields = f.form(true);
  REQUIRE(fields.isArray());
  U_array* description = field(fields, "||Input Description");
  REQUIRE(description);
  CHECK(textOf(description->valAtIndex(2)) == "3\" " + seconds(read.duration.getIntZ() + 2000) + "s peony");
  REQUIRE(field(fields, "||Part Number"));
  CHECK(textOf(field(fields, "||Part Number")->valAtIndex(2)) == "P7");
  // A form made from a selected part has no collection field, while the form from the default
  // description does.
  CHECK_FALSE(field(fields, "||Add to this collection"));
  CHECK(textOf(field(fields, "||VDL")->valAtIndex(2)) != "");
}

TEST_CASE("A blank default description gives empty read-only boxes on the size's line", "[session][effectForm]") {
  FormShow f;
  // The map's keys are the part numbers already taken. With 10000 in it, the form has to offer
  // 10001.
  U_val inUse = U_val::newMap(sym("10000"), U_val(true));
  U_val fields = f.form(false, inUse.getMapZ());
  REQUIRE(fields.isArray());
  CHECK(textOf(field(fields, "||Part Number")->valAtIndex(2)) == "10001");
  U_array* collection = field(fields, "||Add to this collection");
  REQUIRE(collection);
  U_val choice;
  CHECK(has(collection, S::kw_selectorValue, &choice));
  CHECK(stringified(choice) == "3");
  // What is expected of one output box: its label, the value after its class keyword, and whether
  // it carries the same-line keyword. Size starts the line, so it has false and the four boxes
  // after it have true.
  struct Output {
    const char* label;
    const char* cls;
    bool sameLine;
  };
  const Output outputs[] = {{"||VDL", "vdl", false},
                            {"||Effect Type", "partType", false},
                            {"||Size", "size", false},
                            {"||Prefire", "delay", true},
                            {"||Duration", "duration", true},
                            {"||Height", "height", true},
                            {"||Chain Number Of Devices", "numDevices", true}};
  for (const Output& o : outputs) {
    INFO(o.label);
    U_array* box = field(fields, o.label);
    REQUIRE(box);
    // The boxes hold the dummy attribute at index 0 in place of an attribute of the part, as they
    // show results and are read-only.
    CHECK(box->symbolAtIndexZ(0) == S::dummyAttribute.get());
    CHECK(textOf(box->valAtIndex(2)) == "");
    CHECK(has(box, S::kw_readOnly));
    CHECK(has(box, S::kw_sameLine) == o.sameLine);
    U_val cls;
    REQUIRE(has(box, S::kw_class, &cls));
    CHECK(textOf(cls) == o.cls);
  }
  // The outputs follow the Size box in order.
  U_array* all = fields.getArrayZ();
  // The place of Size is found by comparing pointers, as field returns the array held in the form
  // itself. The loop above has already required that a Size box exists, so the starting 0 is not
  // taken for a find.
  uint32_t sizeAt = 0;
  for (uint32_t i = 0; i < all->length(); ++i)
    if (all->arrayAtIndexZ(i) == field(fields, "||Size")) sizeAt = i;
  CHECK(all->arrayAtIndexZ(sizeAt + 1) == field(fields, "||Prefire"));
  // With Size at index n, Prefire stands at n + 1 and the chain's device count at n + 4, which
  // leaves two entries between them.
  CHECK(all->arrayAtIndexZ(sizeAt + 4) == field(fields, "||Chain Number Of Devices"));
}

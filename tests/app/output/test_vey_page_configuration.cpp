// The page-configuration form written into a blueprint: numbers read with a
// comma or a point, whole numbers rounded half up, the label design's
// symbols lower-cased, page breaks and consolidation, and the keys each kind
// of template takes or leaves.
#include <catch.hpp>

#include "app/output/vey_file_outputs.h"
#include "u/array/u_array.h"
#include "u/text/u_format.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The blueprint the form values make for the kind, as one value text.
U_val apply(const char16_t* form, U_symbol* kind, const char16_t* start = u"{}") {
  U_val blueprint = U::read(start);
  U_val values = U::read(form);
  REQUIRE(Vey_fileOutputs::applyReportOrLabelsOrDiagramConfigurationFormValues(blueprint.getMapZ(), values.getArrayZ(),
                                                                               kind) == 0);
  return blueprint;
}

std::string textOf(const U_val& v) {
  if (v.isUndefined()) return "<undefined>";
  U_val t(false, U::format(u"~s", v));
  return U_string::toUtf8String(t.getWcsPermissive());
}

std::string key(const U_val& blueprint, const char16_t* name) {
  return textOf(blueprint.getMapZ()->valAtKey(U::internSymbol(name)));
}

U_val measurement(const U_val& blueprint, uint32_t index) {
  return blueprint.getMapZ()->arrayAtKey(S::labelMeasurements.get())->valAtIndex(index);
}

}  // namespace

TEST_CASE("Page configuration: label measurements read with either decimal mark", "[app][pageConfiguration]") {
  struct Case {
    const char16_t* form;
    uint32_t index;
    U_val expected;
  };
  const Case cases[] = {
      {u"[[numberOfColumns \"2,6\"]]", 0, U_val(3)},
      {u"[[numberOfColumns \"2.5\"]]", 0, U_val(3)},
      {u"[[numberOfColumns \"2.4\"]]", 0, U_val(2)},
      {u"[[numberOfColumns \"banana\"]]", 0, U_val(1)},
      {u"[[numberOfColumns 7]]", 0, U_val(1)},
      {u"[[numberOfRows \" 4 \"]]", 1, U_val(4)},
      {u"[[labelWidth \"70,5\"]]", 2, U_val(70.5)},
      {u"[[labelWidth \"70,5 mm\"]]", 2, U_val(50.0)},
      {u"[]", 2, U_val(50.0)},
      {u"[]", 4, U_val(25.0)},
      {u"[]", 10, U_val(0.5)},
      {u"[]", 20, U_val(0.0)},
      // The rows' defaults leave their text room: a quarter, a half and a
      // quarter of the label, a tenth of each row padded.
      {u"[]", 13, U_val(0.25)},
      {u"[]", 14, U_val(0.5)},
      {u"[]", 15, U_val(0.25)},
      {u"[]", 16, U_val(0.1)},
      {u"[]", 21, U_val(0.1)},
      {u"[[extraPadding \"1,25\"]]", 21, U_val(1.25)},
  };
  for (const Case& c : cases) {
    INFO(U_string::toUtf8String(c.form) << " #" << c.index);
    U_val b = apply(c.form, S::labels.get());
    REQUIRE(b.getMapZ()->arrayAtKey(S::labelMeasurements.get())->length() == 22);
    const U_val got = measurement(b, c.index);
    CHECK(got.isInt() == c.expected.isInt());
    CHECK(textOf(got) == textOf(c.expected));
  }
}

TEST_CASE("Page configuration: the label design's symbols and the label keys", "[app][pageConfiguration]") {
  U_val b = apply(
      u"[[topLeftLabelFieldProperty partNumber] [topLeftLabelFieldStyle BlackTextOnWhite]"
      u" [extraRightLabelFieldStyle \"text\"] [sortByRows true] [pageSize useLabelSize]"
      u" [pageOrientation landscape]]",
      S::labels.get());
  U_array* design = b.getMapZ()->arrayAtKey(S::labelDesign.get());
  REQUIRE(design->length() == 16);
  CHECK(design->symbolAtIndexZ(0) == U::internSymbol(u"partnumber"));
  CHECK(design->symbolAtIndexZ(1) == U::internSymbol(u"blacktextonwhite"));
  for (uint32_t i = 2; i < 16; ++i) CHECK(design->symbolAtIndexZ(i) == S::blank.get());
  CHECK(key(b, u"format") == "sortByRows");
  CHECK(key(b, u"pageSize") == "useLabelSize");
  // Labels take no orientation.
  CHECK(key(b, u"pageOrientation") == "<undefined>");
  CHECK(key(apply(u"[[sortByRows \"yes\"]]", S::labels.get()), u"format") == "sortByColumns");
  CHECK(key(apply(u"[]", S::labels.get()), u"format") == "sortByColumns");

  SECTION("a name of a hundred units or more is the empty symbol") {
    U_val row = U_val::newArray(
        {U_val(S::topLeftLabelFieldProperty.get()), U_val(U::internSymbol(std::u16string(100, u'A').c_str()))});
    U_val form = U_val::newArray({row});
    U_val out = U_val::newArray();
    CHECK(Vey_fileOutputs::pushFormSymbol(out.getArrayZ(), form.getArrayZ(), S::topLeftLabelFieldProperty.get(),
                                          nullptr) == 0);
    CHECK(out.getArrayZ()->symbolAtIndexZ(0) == U::internSymbol(u""));
    CHECK(Vey_fileOutputs::pushFormSymbol(out.getArrayZ(), form.getArrayZ(), S::pageTitle.get(), nullptr) == 1);
    CHECK(out.getArrayZ()->length() == 1);
  }
}

TEST_CASE("Page configuration: sizes, orientation, title and report numbers by kind", "[app][pageConfiguration]") {
  const char16_t* form =
      u"[[pageTitle \"Finale\"] [pageSize useLabelSize] [pageOrientation portrait]"
      u" [emToPoints \"9,5\"] [paddingRem \"x\"] [diagramType siteLayout]]";
  U_val report = apply(form, S::report.get(), u"{[emToPoints 12] [paddingRem 1] [format keep]}");
  CHECK(key(report, u"pageTitle") == "Finale");
  CHECK(report.getMapZ()->valAtKey(S::pageTitle.get()).isSymbol());
  CHECK(key(report, u"pageSize") == "<undefined>");
  CHECK(key(report, u"pageOrientation") == "portrait");
  CHECK(key(report, u"emToPoints") == "9.5");
  CHECK(key(report, u"paddingRem") == "<undefined>");
  CHECK(key(report, u"format") == "keep");
  CHECK(report.getMapZ()->valAtKey(S::labelMeasurements.get()).isUndefined());

  U_val diagram = apply(form, S::diagram.get(), u"{[emToPoints 12]}");
  CHECK(key(diagram, u"format") == "siteLayout");
  CHECK(key(diagram, u"emToPoints") == "12");
  CHECK(key(diagram, u"pageOrientation") == "portrait");
  CHECK(key(apply(u"[[diagramType pie] [pageSize a4]]", S::diagram.get()), u"format") == "<undefined>");
  CHECK(key(apply(u"[[pageSize a4]]", S::diagram.get()), u"pageSize") == "a4");

  // Rows that are missing leave the keys as they were.
  U_val kept = apply(u"[]", S::report.get(), u"{[pageSize letter] [pageTitle Old] [emToPoints 11]}");
  CHECK(key(kept, u"pageSize") == "letter");
  CHECK(key(kept, u"pageTitle") == "Old");
  CHECK(key(kept, u"emToPoints") == "11");
}

TEST_CASE("Page configuration: page breaks and consolidation", "[app][pageConfiguration]") {
  struct Case {
    const char16_t* form;
    const char* pageBreak;
    const char* consolidation;
  };
  const Case cases[] = {
      {u"[[pageBreak0 position] [pageBreak1 position] [pageBreak2 blank] [pageBreak3 blank]"
       u" [pageBreakTitle0 blank]]",
       "[[position] []]", "<undefined>"},
      {u"[[pageBreak0 blank] [pageBreak1 rack] [pageBreak2 position] [pageBreakTitle1 rack]"
       u" [pageBreakTitle2 rack]]",
       "[[rack position] [rack]]", "<undefined>"},
      {u"[[consolidateChains true] [consolidateGroups false]]", "<undefined>", "chains"},
      {u"[[consolidateGroups true]]", "<undefined>", "groups"},
      {u"[[consolidateGroups true] [consolidateChains 1]]", "<undefined>", "groups_and_chains"},
      {u"[[consolidationField0 partNumber] [consolidationField3 blank] [consolidationField5 position]"
       u" [consolidationField7 partNumber] [consolidateChains true]]",
       "<undefined>", "[false true [partNumber position]]"},
  };
  for (const Case& c : cases) {
    INFO(U_string::toUtf8String(c.form));
    U_val b = apply(c.form, S::report.get(), u"{[pageBreak old] [consolidation old]}");
    CHECK(key(b, u"pageBreak") == c.pageBreak);
    CHECK(key(b, u"consolidation") == c.consolidation);
  }
}

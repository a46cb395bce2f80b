// The application object's rules that need no running object: which first
// argument of corvelApp lets the object be made, the placeholder page's
// KML, and which GPU counts as low-performance.
#include <catch.hpp>

#include <string>

#include "app/application/vey_app.h"
#include "k/dom/k_kml.h"
#include "k/files/k_file.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/text/u_writer.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Appending to an empty array gives an array that reads as text, which is not the same as a
// borrowed literal. The cases below depend on the difference: a.txt built here is refused, while
// U_val(u"a.txt") passes.
U_val textArray(const char16_t* text) {
  U_val value = U_val::newArray({});
  value.appendWcs(text);
  return value;
}

// The renderer is fixed, so when two of these maps get different answers, the vendor alone
// accounts for it.
U_val glInfo(const char16_t* vendor) {
  U_val info = U_val::newMap();
  info.getMapZ()->setAtKey(U_val(S::GL_VENDOR_.get()), U_val::newText(vendor));
  info.getMapZ()->setAtKey(U_val(S::GL_RENDERER_.get()), U_val::newText(u"some renderer"));
  return info;
}

// A table of new texts, one array per row.
U_val table(std::initializer_list<std::initializer_list<const char16_t*>> rows) {
  U_val value = U_val::newArray({});
  for (const auto& row : rows) {
    U_val cells = U_val::newArray({});
    // Each cell is a text array itself, so a table is nested three deep. Rows keep the lengths
    // they are given, which lets a case build a ragged one.
    for (const char16_t* cell : row) cells.push(textArray(cell));
    value.push(cells);
  }
  return value;
}

std::string utf8(const std::u16string& text) { return U_val::newText(text.c_str()).toStdString(); }

}  // namespace

TEST_CASE("Vey_app: the first argument of corvelApp") {
  struct Case {
    const char* what;
    U_val argument;
    bool passes;
  };
  // The extension matters for a text array: .vey and .csv pass, .txt or none fails. A table needs
  // text cells and rows of equal length, so a row of two followed by a row of one fails.
  const Case cases[] = {
      {"a text array naming a .vey file", textArray(u"shows/a.vey"), true},
      {"a text array naming a .csv file", textArray(u"a.csv"), true},
      {"a text array naming a .txt file", textArray(u"a.txt"), false},
      {"a text array without an extension", textArray(u"a"), false},
      {"a number", U_val(5), true},
      {"a symbol", U_val(S::noWindow.get()), true},
      {"a borrowed text", U_val(u"a.txt"), true},
      {"a rectangular table", table({{u"a", u"b"}, {u"c", u"d"}}), true},
      {"a one-row table", table({{u"a"}}), true},
      {"a ragged table", table({{u"a", u"b"}, {u"c"}}), false},
      {"an empty array", U_val::newArray({}), false},
      {"a table of numbers", U::read(u"[[1 2] [3 4]]"), false},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    CHECK(Vey_app::firstArgumentPasses(c.argument) == c.passes);
  }
}

TEST_CASE("Vey_app: the placeholder page") {
  // The size is written with six decimals, so 40 comes out as 40.000000. The whole string is
  // compared, so the order and spacing of the style entries count too.
  std::u16string kml = Vey_appWindows::pleaseWaitKml(40, u"(one minute, please...)");
  CHECK(utf8(kml) ==
        "[kml [body [style {[fontColor \"ddd\"] [paddingSize [180 0 0 0]] [fontWeight bold] [backgroundColor "
        "\"fff\"] [textAlign center] [fontSize 40.000000] [widthFraction 1.0] [height 5000]}] \"(one minute, "
        "please...)\"]]");
  CHECK(isKmlDocument(U::read(kml.c_str())));

  SECTION("a translation with quotes and backslashes still reads, and keeps them") {
    // The text sits inside a quoted string of the KML, so a quote left unescaped would end it
    // early. Reading the page back proves the escaping both ways.
    U_val page = U::read(Vey_appWindows::pleaseWaitKml(12.5, u"un \"moment\" \\ svp").c_str());
    REQUIRE(isKmlDocument(page));
    // Index 0 holds the tag. The body is therefore at 1 of the page, and inside the body the style
    // is at 1 and the text at 2.
    U_val body = page.getArrayZ()->valAtIndex(1);
    REQUIRE(body.isArray());
    U_val text = body.getArrayZ()->valAtIndex(2);
    REQUIRE(text.stringOrArrayStringBuffer());
    CHECK(utf8(text.stringOrArrayStringBuffer()) == "un \"moment\" \\ svp");
  }
  SECTION("the text is cut to 5000 characters") {
    // The cut must leave the closing quote and brackets in place, or the page would no longer read
    // as a KML document.
    std::u16string longText(6000, u'x');
    U_val page = U::read(Vey_appWindows::pleaseWaitKml(40, longText.c_str()).c_str());
    REQUIRE(isKmlDocument(page));
    U_val text = page.getArrayZ()->valAtIndex(1).getArrayZ()->valAtIndex(2);
    CHECK(std::u16string(text.stringOrArrayStringBuffer()).size() == 5000);
  }
}

TEST_CASE("Vey_app: low-performance GPUs") {
  struct Case {
    const char16_t* vendor;
    bool low;
  };
  // Intel is recognised in any letter case and anywhere in the vendor's name, as in "made by
  // intel". The vendor "invalid" counts as low too.
  const Case cases[] = {
      {u"Mesa", false},
      {u"Mesa/X.org", false},
      {u"NVIDIA Corporation", false},
      {u"Intel", true},
      {u"Intel Open Source Technology Center", true},
      {u"INTEL", true},
      {u"made by intel", true},
      {u"invalid", true},
  };
  for (const Case& c : cases) {
    INFO(U_val(c.vendor).toStdString());
    CHECK(Vey_appSettingsService::gpuIsLowPerformance(glInfo(c.vendor)) == c.low);
  }
  // No GL information at all counts as no GL.
  CHECK(Vey_appSettingsService::gpuIsLowPerformance(U_val()));
  CHECK(U_val(Vey_appSettingsService::gpuDescription(glInfo(u"Mesa"))).toStdString() == "Mesa / some renderer");
}

TEST_CASE("Vey_app: the rows of an order") {
  struct Case {
    const char* what;
    const char16_t* order;
    const char* rows;
  };
  const Case cases[] = {
      {"tab-separated rows", u"{[csvData \"a\\tb\\nc\\td\"]}", "[a b][c d]"},
      {"an empty text", u"{[csvData \"\"]}", ""},
      {"no csvData", u"{[other 1]}", ""},
      {"a number", u"{[csvData 5]}", ""},
      {"a map", u"{[csvData {[a 1]}]}", ""},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    U_val order = U::read(c.order);
    REQUIRE(order.isMap());
    U_val rows = Vey_app::orderCsvRows(order.getMapZ());
    // The answer is an array even when the order holds no usable text, so an expected "" below
    // means no rows at all.
    REQUIRE(rows.isArray());
    std::string got;
    for (uint32_t r = 0; r < rows.getArrayZ()->length(); ++r) {
      U_array* row = rows.getArrayZ()->arrayAtIndexZ(r);
      // A null row skips the loop and prints as [], so it would still show up in the comparison.
      got += "[";
      for (uint32_t i = 0; row && i < row->length(); ++i)
        got += (i ? " " : "") + utf8(K_file::fieldText(row->elementAsValue(i)));
      got += "]";
    }
    CHECK(got == c.rows);
  }
  CHECK(Vey_app::orderCsvRows(nullptr).isArray());
}

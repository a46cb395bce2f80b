// The clipboard text's markers and the reading of marked lines, with the
// clipboards a user (or another program) may leave: huge, malformed, CR LF.
#include <catch.hpp>

#include <string>
#include <vector>

#include "app/clipboard/vey_clipboard_text.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// Checks the markers that tie clipboard lines to a table, from a single marker pair and a single
// line up to whole texts. The grouping and large-input cases go through readText, which runs the
// reader on fresh arrays and copies the result into Read, where tables and texts are parallel
// lists. Status Ok means marked content was found and 1 means there was none. The case about
// untouched arrays calls the reader directly, because it needs arrays that already hold a value.
struct Read {
  int status = 1;
  std::vector<std::string> tables;
  std::vector<std::string> texts;
};

Read readText(const std::u16string& text) {
  U_val texts = U_val::newArray();
  U_val tables = U_val::newArray();
  Read r;
  r.status = Vey_clipboardText::readMarkedText(text.data(), text.size(), texts.getArrayZ(), tables.getArrayZ());
  // One index serves both arrays: text i belongs to table i. The strings are copied into r, so the
  // result outlives the two local arrays.
  for (uint32_t i = 0; i < tables.getArrayZ()->length(); ++i) {
    r.tables.push_back(u8(tables.getArrayZ()->symbolAtIndexZ(i)->name_));
    r.texts.push_back(u8(texts.getArrayZ()->valAtIndex(i).getWcsPermissive()));
  }
  return r;
}

}  // namespace

TEST_CASE("Clipboard text: every table has its pair of markers", "[app][clipboard]") {
  struct Pair {
    const char16_t* table;
    const char* header;
    const char* row;
  };
  for (const Pair& p :
       {Pair{u"script", "##scriptHeader", "##scriptRow"}, Pair{u"parts", "##partsHeader", "##partsRow"},
        Pair{u"positions", "##positionsHeader", "##positionsRow"}, Pair{u"models", "##modelsHeader", "##modelsRow"},
        Pair{u"camera", "##cameraHeader", "##cameraRow"}, Pair{u"songs", "##songsHeader", "##songsRow"},
        Pair{u"blueprints", "##blueprintsHeader", "##blueprintsRow"}, Pair{u"layout", "##layoutHeader", "##layoutRow"},
        Pair{u"perShowSettings", "##perShowSettingsHeader", "##perShowSettingsRow"}}) {
    INFO(u8(p.table));
    U_val header, row;
    REQUIRE(Vey_clipboardText::tableMarkers(U::internSymbol(p.table), &header, &row) == Ok);
    CHECK(u8(header.getWcsPermissive()) == p.header);
    CHECK(u8(row.getWcsPermissive()) == p.row);
  }
  U_val header, row;
  CHECK(Vey_clipboardText::tableMarkers(U::internSymbol(u"design"), &header, &row) == 1);
  CHECK(Vey_clipboardText::tableMarkers(nullptr, &header, &row) == 1);
  // Checked after both refused calls, so neither an unlisted symbol nor a null one may write to
  // the outputs.
  CHECK(header.isUndefined());
}

TEST_CASE("Clipboard text: a marked line names its table and where its content starts", "[app][clipboard]") {
  struct Line {
    const char16_t* text;
    const char* table;  // null: not marked
    size_t contentStart;
  };
  // The start offset skips the marker and the separator after it: "##scriptRow" is 11 units, so
  // the content after its tab starts at 12. Spaces around a comma belong to one separator (14 + 5
  // = 19), but of two tabs only the first is skipped (20 + 1 = 21), which keeps an empty first
  // cell. With no separator the content starts right after the marker, as in "##songsRowx" at 10.
  for (const Line& l : {Line{u"##scriptRow\tP1", "script", 12}, Line{u"##scriptHeader actionTime", "script", 15},
                        Line{u"##scriptHeader  ,  a", "script", 19}, Line{u"##songsRowx", "songs", 10},
                        Line{u"##partsHeader,partNumber", "parts", 14}, Line{u"##layoutRow", "layout", 11},
                        Line{u"##perShowSettingsRow\t\tx", "perShowSettings", 21}, Line{u"#scriptRow\tP1", nullptr, 0},
                        Line{u"##script\tP1", nullptr, 0}, Line{u"scriptRow\tP1", nullptr, 0}, Line{u"##", nullptr, 0},
                        Line{u"", nullptr, 0}}) {
    INFO(u8(l.text));
    std::u16string text(l.text);
    U_symbol* table = nullptr;
    // No expected offset is 99, so a call that leaves start unset cannot pass the comparison
    // below.
    size_t start = 99;
    int status = Vey_clipboardText::tableOfMarkedLine(text.data(), text.size(), &table, &start);
    if (!l.table) {
      CHECK(status == 1);
      continue;
    }
    REQUIRE(status == Ok);
    CHECK(u8(table->name_) == l.table);
    CHECK(start == l.contentStart);
  }
}

TEST_CASE("Clipboard text: marked lines group by table in the order of their first lines", "[app][clipboard]") {
  // The second positions row comes after the script header and still joins the positions text,
  // since a row is grouped by its own marker and not by the section above it. The unmarked line is
  // dropped, and the joined lines have no line end after the last.
  Read r = readText(
      u"##positionsHeader\tposition\n##positionsRow\tA-1\n##scriptHeader\tactionTime\n"
      u"##positionsRow\tA-2\n##scriptRow\t1000\nnot marked\n##partsHeader\tpartNumber\n##partsRow\tP1\n");
  REQUIRE(r.status == Ok);
  const std::vector<std::string> tables{"positions", "script", "parts"};
  const std::vector<std::string> texts{"position\nA-1\nA-2", "actionTime\n1000", "partNumber\nP1"};
  CHECK(r.tables == tables);
  CHECK(r.texts == texts);

  // CR LF line ends leave no carriage return in a row.
  Read crlf = readText(u"##songsHeader\tname\r\n##songsRow\tintro\r\n");
  REQUIRE(crlf.status == Ok);
  CHECK(crlf.texts == std::vector<std::string>(1, "name\nintro"));
}

TEST_CASE("Clipboard text: a text without marked lines leaves the arrays as they were", "[app][clipboard]") {
  U_val texts = U_val::newArray({U_val::newText(u"kept")});
  U_val tables = U_val::newArray({U_val(S::script.get())});
  // The last text does have marked lines, but only blanks follow the markers, so it counts as
  // having no content and gives 1 too.
  for (const char16_t* text : {u"", u"plain\ttext\n", u"#scriptRow\t1\n", u"##scriptRow\n##partsHeader \t \n"}) {
    INFO(u8(text));
    std::u16string t(text);
    CHECK(Vey_clipboardText::readMarkedText(t.data(), t.size(), texts.getArrayZ(), tables.getArrayZ()) == 1);
    CHECK(texts.getArrayZ()->length() == 1);
    CHECK(tables.getArrayZ()->length() == 1);
  }
  CHECK(Vey_clipboardText::readMarkedClipboard(nullptr, texts.getArrayZ(), tables.getArrayZ()) == 1);
}

TEST_CASE("Clipboard text: hostile clipboards read in one pass", "[app][clipboard]") {
  SECTION("100,000 marked lines") {
    std::u16string text = u"##scriptHeader\tactionTime\n";
    for (int i = 0; i < 100000; ++i) text += u"##scriptRow\t" + std::u16string(1, u'0' + i % 10) + u"\n";
    Read r = readText(text);
    REQUIRE(r.status == Ok);
    REQUIRE(r.texts.size() == 1);
    // The header gives 10 characters and each row adds a line end and one digit: 10 + 200,000 =
    // 200,010.
    CHECK(r.texts[0].size() == std::string("actionTime").size() + 100000 * 2);
  }
  SECTION("one line of 1 MiB") {
    std::u16string text = u"##partsRow\t" + std::u16string(1 << 20, u'x');
    Read r = readText(text);
    REQUIRE(r.status == Ok);
    CHECK(r.texts[0].size() == size_t(1) << 20);
    // The same line without a marker is no section.
    CHECK(readText(std::u16string(1 << 20, u'#')).status == 1);
  }
  SECTION("markers followed by text that is no row") {
    // The second line's content begins directly after its first marker, so the repeated marker is
    // plain content. Both lines belong to models and form one text.
    Read r = readText(u"##modelsRow\t\x0001\x0002\xfffd\n##modelsRow##modelsRow\n");
    REQUIRE(r.status == Ok);
    CHECK(r.tables == std::vector<std::string>(1, "models"));
    CHECK(r.texts.size() == 1);
  }
}

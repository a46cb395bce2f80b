// The print operation: the output file asked for (PDF only for labels and
// diagrams, XLSX first for exports) and passed back to print, labels of the
// parts as a real PDF, a report page that is not blank, table exports and
// the remembered settings they update, and the requests that fail.
#include <catch.hpp>

#include <cstdio>

#include "output_fixture.h"

using namespace outputTest;

namespace {

U_val sym(const U_symbolConstant& s) { return U_val(s.get()); }
U_val text(const std::string& s) { return U_val::newTextFromUtf8(s.c_str()); }

// The three parts the labels show, on one label a page.
const char16_t* const kThreeParts =
    u"[{[partNumber PX101] [description \"Red peony\"]} {[partNumber PX202] [description \"Blue peony\"]}"
    u" {[partNumber PX303] [description \"Gold willow\"]}]";

// The labels blueprint of the page-configuration form: one column and one
// row of 80 by 40 mm labels, the part number top left.
U_val oneByOneLabels() {
  U_val form = U::read(
      u"[[numberOfColumns \"1\"] [numberOfRows \"1\"] [labelWidth \"80\"] [labelHeight \"40\"]"
      u" [topLeftLabelFieldProperty partNumber] [topLeftLabelFieldStyle blackTextOnWhite] [pageSize useLabelSize]]");
  U_val blueprint = U_val::newMap();
  Vey_fileOutputs::applyReportOrLabelsOrDiagramConfigurationFormValues(blueprint.getMapZ(), form.getArrayZ(),
                                                                       S::labels.get());
  return blueprint;
}

}  // namespace

TEST_CASE("Print operation: labels asked for as PDF and printed from the answer", "[app][printOperation]") {
  OutputFixture f;
  f.newShow();
  f.addRows(Vey_tables::KindParts, kThreeParts);
  const std::string pdf = f.p("labels.pdf");
  f.dialogs->queueAnswer(wide(f.p("labels.txt")), 0);
  U_val answer = f.printOperation(U_val::newArray({sym(S::parts), sym(S::kw_getPathname), sym(S::kw_labels)}));
  REQUIRE(f.dialogs->requests().size() == 1);
  CHECK(u8s(f.dialogs->requests()[0].filter) == "PDF\\*.PDF\\\\");
  CHECK(u8s(f.dialogs->requests()[0].title) == "Print to PDF file");
  REQUIRE(answer.isArray());
  U_array* a = answer.getArrayZ();
  REQUIRE(a->length() == 4);
  CHECK(u8(a->valAtIndex(0)) == f.p("labels.txt"));
  CHECK(a->valAtIndex(1).isInt());
  CHECK(isSym(a->valAtIndex(2), S::banana));
  CHECK(isSym(a->valAtIndex(3), S::pdf));

  U_val print = U_val::newArray({sym(S::parts), sym(S::kw_save), answer, sym(S::kw_labels),
                                 sym(S::kw_reportOrLabelsOrDiagramBlueprint), oneByOneLabels()});
  REQUIRE(isSym(f.printOperation(print), S::ok));
  REQUIRE(fs::exists(pdf));
  CHECK_FALSE(fs::exists(f.p("labels.txt")));
  CHECK(f.platform->opened == std::vector<std::string>{pdf});
  CHECK(runTool("pdfinfo '" + pdf + "'").find("Pages:           3") != std::string::npos);
  const std::string words = runTool("pdftotext -raw '" + pdf + "' -");
  for (const char* number : {"PX101", "PX202", "PX303"}) CHECK(words.find(number) != std::string::npos);
  // The part number is printed large enough to read: its word is more than
  // 4 points high on the 40 mm label.
  const std::string boxes = runTool("pdftotext -bbox -f 1 -l 1 '" + pdf + "' -");
  const size_t at = boxes.find(">PX101<");
  REQUIRE(at != std::string::npos);
  const size_t line = boxes.rfind("<word", at);
  double yMin = 0, yMax = 0;
  REQUIRE(std::sscanf(boxes.c_str() + boxes.find("yMin=\"", line), "yMin=\"%lf\" xMax=\"%*f\" yMax=\"%lf\"", &yMin,
                      &yMax) == 2);
  CHECK(yMax - yMin > 4.0);
}

TEST_CASE("Print operation: a report page is drawn, not blank", "[app][printOperation]") {
  OutputFixture f;
  f.newShow();
  f.addRows(Vey_tables::KindParts, kThreeParts);
  const std::string path = f.p("report");
  U_val save = U_val::newArray({text(path), U_val(2), sym(S::banana), sym(S::pdf)});
  REQUIRE(isSym(f.printOperation(U_val::newArray({sym(S::parts), sym(S::kw_save), save})), S::ok));
  const std::string pdf = path + ".pdf";
  REQUIRE(fs::exists(pdf));
  CHECK(runTool("pdftotext -raw '" + pdf + "' -").find("PX202") != std::string::npos);
  Rgb page = renderColourPage(pdf, 1);
  REQUIRE(page.width > 100);
  REQUIRE(page.height > 100);
  // Dark pixels in the upper half, where the table's rows are.
  int dark = 0;
  for (int y = 0; y < page.height / 2; ++y)
    for (int x = 0; x < page.width; ++x) {
      const uint8_t* px = page.at(x, y);
      if (int(px[0]) + px[1] + px[2] < 3 * 100) ++dark;
    }
  CHECK(dark > 200);
}

TEST_CASE("Print operation: exports start on XLSX and remember the choice", "[app][printOperation]") {
  OutputFixture f;
  f.newShow();
  f.addRows(Vey_tables::KindParts, kThreeParts);
  // PDF, XLSX, then TXT 0..11, CSV 12..23: CSV (UTF8-NOBOM-CR) is 2 + 15.
  f.dialogs->queueAnswer(wide(f.p("parts")), 17);
  U_val answer = f.printOperation(U_val::newArray({sym(S::parts), sym(S::kw_getPathname), sym(S::kw_export)}));
  REQUIRE(f.dialogs->requests().size() == 1);
  CHECK(f.dialogs->requests()[0].filterIndex == 1);
  CHECK(f.dialogs->requests()[0].filter.rfind(u"PDF\\*.PDF\\XLSX\\*.XLSX\\TXT (UTF8-BOM-CRLF)\\*.*\\", 0) == 0);
  REQUIRE(answer.isArray());
  U_array* a = answer.getArrayZ();
  REQUIRE(a->length() == 4);
  CHECK(u8(a->valAtIndex(0)) == f.p("parts"));
  CHECK(a->valAtIndex(1) == U_val(1));
  CHECK(isSym(a->valAtIndex(2), S::utf8NoBom));
  CHECK(isSym(a->valAtIndex(3), S::csv));
  // Asking changes nothing remembered.
  CHECK(f.app->textExportFileType() == S::txt.get());

  REQUIRE(isSym(f.printOperation(U_val::newArray({sym(S::parts), sym(S::kw_save), answer, sym(S::kw_export)})), S::ok));
  const std::string bytes = readFile(f.p("parts.csv"));
  CHECK(bytes.find("PX303") != std::string::npos);
  CHECK(bytes.find("\r\n") == std::string::npos);
  CHECK(bytes.find('\r') != std::string::npos);
  CHECK(f.app->textExportFileType() == S::csv.get());
  CHECK(f.app->textExportEncoding() == S::utf8NoBom.get());
  CHECK(f.app->textExportLineEnding() == S::cr.get());

  SECTION("a print that is no export starts on PDF again") {
    f.dialogs->queueCancel();
    CHECK(isSym(f.printOperation(U_val::newArray({sym(S::parts), sym(S::kw_getPathname)})), S::cancel));
    CHECK(f.dialogs->requests().back().filterIndex == 0);
  }
  SECTION("an XLSX export remembers banana as the encoding, which the next dialog passes over") {
    U_val xlsx = U_val::newArray({text(f.p("sheet")), U_val(2), sym(S::banana), sym(S::xlsx)});
    REQUIRE(isSym(f.printOperation(U_val::newArray({sym(S::parts), sym(S::kw_save), xlsx, sym(S::kw_export)})), S::ok));
    CHECK(fs::exists(f.p("sheet.xlsx")));
    CHECK(f.app->textExportEncoding() == S::banana.get());
    f.dialogs->queueCancel();
    f.printOperation(U_val::newArray({sym(S::parts), sym(S::kw_getPathname), sym(S::kw_export)}));
    CHECK(f.dialogs->requests().back().filterIndex == 1);
  }
}

TEST_CASE("Print operation: a typed extension chooses the file type the dialog did not", "[app][printOperation]") {
  OutputFixture f;
  f.newShow();
  f.addRows(Vey_tables::KindParts, kThreeParts);
  f.app->activeShow()->setFilePath(wide(f.p("july.vey")).c_str());
  // The desktop's dialog tells no chosen entry: it answers the preselected
  // one (XLSX, index 1), and the typed name alone says what is wanted.
  const struct {
    const char* typed;
    U_symbol* format;
    const char* written;
  } cases[] = {
      {"cues.csv", S::csv.get(), "cues.csv"},   {"cues.TXT", S::txt.get(), "cues.txt"},
      {"cues.pdf", S::pdf.get(), "cues.pdf"},   {"cues.xlsx", S::xlsx.get(), "cues.xlsx"},
      {"cues.doc", S::xlsx.get(), "cues.xlsx"},
  };
  for (const auto& c : cases) {
    INFO(c.typed);
    f.dialogs->queueAnswer(wide(f.p(c.typed)), 1);
    U_val answer = f.printOperation(U_val::newArray({sym(S::parts), sym(S::kw_getPathname), sym(S::kw_export)}));
    const K_fileDialogRequest& request = f.dialogs->requests().back();
    CHECK(u8s(request.title) == "Export table as");
    CHECK(u8s(request.initialFolder) == f.folder.string());
    CHECK(u8s(request.defaultExtension) == "xlsx");
    REQUIRE(answer.isArray());
    U_array* a = answer.getArrayZ();
    REQUIRE(a->length() == 4);
    CHECK(a->valAtIndex(3).getSymbolZ() == c.format);
    // A text format gets a write encoding and a line ending of its own.
    if (c.format == S::csv.get() || c.format == S::txt.get()) {
      CHECK_FALSE(isSym(a->valAtIndex(2), S::banana));
      CHECK(a->valAtIndex(1).getIntZ() >= 1);
    }
    REQUIRE(
        isSym(f.printOperation(U_val::newArray({sym(S::parts), sym(S::kw_save), answer, sym(S::kw_export)})), S::ok));
    CHECK(fs::exists(f.p(c.written)));
  }
  const std::string csv = readFile(f.p("cues.csv"));
  CHECK(csv.find("PX202") != std::string::npos);
  CHECK(csv.rfind("PK", 0) != 0);
}

TEST_CASE("Print operation: the file type the export form chose is the type written", "[app][printOperation]") {
  OutputFixture f;
  f.newShow();
  f.addRows(Vey_tables::KindParts, kThreeParts);
  // The desktop's dialog answers only the name; it is told the XLSX entry
  // (1) was picked, as it would be for the list's first entry, and the
  // form's choice must win over it.
  const struct {
    const char* typed;
    const U_symbolConstant& type;
    const U_symbolConstant& encoding;
    const U_symbolConstant& ending;
    const U_symbolConstant& format;
    const char* written;
    const char* start;  // the file's first bytes
  } cases[] = {
      {"plain", S::csv, S::utf8NoBom, S::crLf, S::csv, "plain.csv", ""},
      {"marked", S::csv, S::utf8Bom, S::lf, S::csv, "marked.csv", "\xEF\xBB\xBF"},
      {"wide", S::txt, S::utf16Bom, S::lf, S::txt, "wide.txt", "\xFF\xFE"},
      {"sheet", S::xlsx, S::utf8Bom, S::crLf, S::xlsx, "sheet.xlsx", "PK"},
      {"pages", S::pdf, S::ascii, S::crLf, S::pdf, "pages.pdf", "%PDF"},
      // A typed extension of another known type chooses that type.
      {"typed.txt", S::csv, S::utf8NoBom, S::crLf, S::txt, "typed.txt", ""},
      {"typed.xlsx", S::csv, S::utf8NoBom, S::crLf, S::xlsx, "typed.xlsx", "PK"},
  };
  for (const auto& c : cases) {
    INFO(c.typed);
    f.dialogs->queueAnswer(wide(f.p(c.typed)), 1);
    U_val answer = f.printOperation(
        U_val::newArray({sym(S::parts), sym(S::kw_getPathname), sym(S::kw_export), U_val(U::internSymbol(u":fileType")),
                         sym(c.type), U_val(U::internSymbol(u":encoding")), sym(c.encoding),
                         U_val(U::internSymbol(u":lineEnding")), sym(c.ending)}));
    const K_fileDialogRequest& request = f.dialogs->requests().back();
    CHECK(u8s(request.title) == "Export table as");
    // The dialog offers the chosen type's files and all files, nothing else
    // to pick.
    CHECK(request.filterIndex == 0);
    CHECK(u8s(request.defaultExtension) == u8(c.type.get()->name_));
    const std::string filter = u8s(request.filter);
    CHECK(filter.find("*." + u8(c.type.get()->name_) + ";") != std::string::npos);
    CHECK(filter.find("UTF8-BOM") == std::string::npos);
    REQUIRE(answer.isArray());
    U_array* a = answer.getArrayZ();
    REQUIRE(a->length() == 4);
    CHECK(a->valAtIndex(3).getSymbolZ() == c.format.get());
    if (c.format.get() == S::csv.get() || c.format.get() == S::txt.get()) CHECK(isSym(a->valAtIndex(2), c.encoding));
    REQUIRE(
        isSym(f.printOperation(U_val::newArray({sym(S::parts), sym(S::kw_save), answer, sym(S::kw_export)})), S::ok));
    REQUIRE(fs::exists(f.p(c.written)));
    const std::string bytes = readFile(f.p(c.written));
    CHECK(bytes.rfind(c.start, 0) == 0);
    if (c.format.get() == S::csv.get() || c.format.get() == S::txt.get()) {
      CHECK(bytes.rfind("PK", 0) != 0);
      CHECK((bytes.find("\r\n") != std::string::npos) == (c.ending.get() == S::crLf.get()));
    }
    if (c.format.get() == S::csv.get()) {
      CHECK(bytes.find("PX202") != std::string::npos);
      CHECK(bytes.find(',') != std::string::npos);
      CHECK(bytes.find('\t') == std::string::npos);
    }
  }
  // Nothing else was written under the names typed without an extension.
  CHECK_FALSE(fs::exists(f.p("plain.xlsx")));
  CHECK_FALSE(fs::exists(f.p("wide.xlsx")));

  SECTION("an encoding or line end that is none keeps the last export's") {
    f.dialogs->queueAnswer(wide(f.p("kept")), 1);
    U_val answer = f.printOperation(U_val::newArray(
        {sym(S::parts), sym(S::kw_getPathname), sym(S::kw_export), U_val(U::internSymbol(u":fileType")), sym(S::csv),
         U_val(U::internSymbol(u":encoding")), sym(S::banana), U_val(U::internSymbol(u":lineEnding")), U_val(7)}));
    REQUIRE(answer.isArray());
    // The last export above was typed.xlsx (banana), and before it typed.txt
    // in UTF-8 with CR LF: banana counts as no encoding, ASCII then.
    CHECK(isSym(answer.getArrayZ()->valAtIndex(2), S::ascii));
    CHECK(answer.getArrayZ()->valAtIndex(1) == U_val(2));
    CHECK(isSym(answer.getArrayZ()->valAtIndex(3), S::csv));
  }
  SECTION("the form's fields start on XLSX and on the last export's encoding and line end") {
    U_val lf = U_val::newArray({text(f.p("last")), U_val(3), sym(S::utf16NoBom), sym(S::txt)});
    REQUIRE(isSym(f.printOperation(U_val::newArray({sym(S::parts), sym(S::kw_save), lf, sym(S::kw_export)})), S::ok));
    U_val fields = f.printOperation(U_val::newArray({sym(S::parts), U_val(U::internSymbol(u":exportFormFields"))}));
    REQUIRE(fields.isArray());
    REQUIRE(fields.getArrayZ()->length() == 3);
    const char* const keys[] = {"fileType", "encoding", "lineEnding"};
    const U_symbolConstant* const starts[] = {&S::xlsx, &S::utf16NoBom, &S::lf};
    for (uint32_t i = 0; i < 3; ++i) {
      INFO(keys[i]);
      U_array* field = fields.getArrayZ()->arrayAtIndexZ(i);
      REQUIRE(field);
      CHECK(u8(field->symbolAtIndexZ(0)->name_) == keys[i]);
      bool found = false;
      for (uint32_t k = 0; k + 1 < field->length(); ++k)
        if (field->symbolAtIndexZ(k) == S::kw_selectorValue.get()) {
          found = true;
          CHECK(field->symbolAtIndexZ(k + 1) == starts[i]->get());
        }
      CHECK(found);
    }
    // The common types first: XLSX, CSV, text, then PDF.
    U_array* types = fields.getArrayZ()->arrayAtIndexZ(0);
    U_array* values = nullptr;
    for (uint32_t k = 0; k + 1 < types->length(); ++k)
      if (types->symbolAtIndexZ(k) == S::kw_selectorValues.get()) values = types->arrayAtIndexZ(k + 1);
    REQUIRE(values);
    std::vector<std::string> order;
    for (uint32_t k = 0; k < values->length(); ++k)
      order.push_back(u8(values->arrayAtIndexZ(k)->symbolAtIndexZ(0)->name_));
    CHECK((order == std::vector<std::string>{"xlsx", "csv", "txt", "pdf"}));
  }
}

TEST_CASE("Print operation: requests that fail", "[app][printOperation]") {
  OutputFixture f;
  CHECK(isSym(f.printOperation(U_val::newArray({sym(S::script), sym(S::kw_getPathname)})), S::error));
  f.newShow();
  f.addRows(Vey_tables::KindParts, kThreeParts);
  const U_val three = U_val::newArray({text(f.p("x")), U_val(2), sym(S::utf8NoBom)});
  const U_val badKinds = U_val::newArray({U_val(3), U_val(2), sym(S::utf8NoBom), sym(S::csv)});
  struct Case {
    const char* name;
    U_val args;
  } cases[] = {
      {"a :save of three elements", U_val::newArray({sym(S::parts), sym(S::kw_save), three})},
      {"a :save with a number for the path", U_val::newArray({sym(S::parts), sym(S::kw_save), badKinds})},
      {"neither :getPathname nor :save", U_val::newArray({sym(S::parts), sym(S::kw_export)})},
      {"a table kind without a session", U_val::newArray({U_val(S::banana.get()), sym(S::kw_getPathname)})},
      {"no kind", U_val::newArray({})},
      {"a format no printer writes",
       U_val::newArray(
           {sym(S::parts), sym(S::kw_save), U_val::newArray({text(f.p("y")), U_val(2), sym(S::ascii), sym(S::sho)})})},
  };
  for (const Case& c : cases) {
    INFO(c.name);
    CHECK(isSym(f.printOperation(c.args), S::error));
  }
  CHECK(f.dialogs->requests().empty());
  CHECK_FALSE(fs::exists(f.p("x.csv")));
  CHECK_FALSE(fs::exists(f.p("y.sho")));
  SECTION("a print that fails still remembers an export's choice") {
    U_val save = U_val::newArray({text(f.p("missing/parts")), U_val(3), sym(S::utf16Bom), sym(S::txt)});
    CHECK(
        isSym(f.printOperation(U_val::newArray({sym(S::parts), sym(S::kw_save), save, sym(S::kw_export)})), S::error));
    CHECK_FALSE(fs::exists(f.p("missing")));
    CHECK(f.app->textExportFileType() == S::txt.get());
    CHECK(f.app->textExportEncoding() == S::utf16Bom.get());
    CHECK(f.app->textExportLineEnding() == S::lf.get());
  }
  SECTION("a cancelled dialog") {
    f.dialogs->queueCancel();
    CHECK(isSym(f.printOperation(U_val::newArray({sym(S::script), sym(S::kw_getPathname), sym(S::kw_diagram)})),
                S::cancel));
    CHECK(u8s(f.dialogs->requests().back().filter) == "PDF\\*.PDF\\\\");
  }
}

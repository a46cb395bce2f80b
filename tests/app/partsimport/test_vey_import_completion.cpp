// Completing import rows from their descriptions with the shipped
// vocabulary: what fills which empty cell, what stays, and the devices of
// chains in show imports.
#include <catch.hpp>

#include <cmath>
#include <map>
#include <string>

#include "app/partsimport/vey_import_analysis.h"
#include "app/partsimport/vey_import_completion.h"
#include "app/partsimport/vey_import_units.h"
#include "import_table_support.h"
#include "k/win32/k_win32_platform.h"
#include "u/array/u_array.h"
#include "vdl/vdl_builder.h"

using namespace Vey_partsImport;
using import_test::tableOf;

namespace {

struct ShippedBuilder {
  K_platformApi* platform = newWin32Platform();
  Vdl_builder builder;
  ShippedBuilder() {
    REQUIRE(platform);
    REQUIRE(builder.init(platform) == 0);
  }
  ~ShippedBuilder() { K_platformApi::releasePlatform(&platform); }
  ShippedBuilder(const ShippedBuilder&) = delete;
  ShippedBuilder& operator=(const ShippedBuilder&) = delete;
};

// A table analysed as the kind, every data row completed.
struct Completed {
  U_val table;
  ImportAnalysis analysis;
  Completed(Vdl_builder& builder, const char16_t* text, int32_t kind, bool chainMode = false,
            int32_t prefireUnits = UnitsGuess, ImportTemplates* templates = nullptr)
      : table(tableOf(text)) {
    ImportAnalysisArgs args;
    args.kind = kind;
    args.noInference = kind == ImportKindQuotas;
    REQUIRE(analyzeCsvForImport(nullptr, args, &table, &analysis) == 0);
    std::map<int32_t, int32_t> chains;
    ImportCompletionArgs completion;
    completion.keyColumns = analysis.keyColumns;
    completion.info = &analysis.info;
    completion.chainMode = chainMode;
    completion.chainDevices = &chains;
    completion.prefireUnits = prefireUnits;
    completion.templates = templates;
    for (uint32_t r = 1; r < table.getArrayZ()->length(); ++r)
      REQUIRE(completeRowFromDescription(importRow(table.getArrayZ(), r), builder, completion) == 0);
  }
  std::string cell(uint32_t row, const char16_t* key) const {
    const char16_t* text = importCell(table.getArrayZ(), row, importColumnOfKey(table.getArrayZ(), key));
    return text ? u8(text) : "<none>";
  }
};

}  // namespace

TEST_CASE("Completion fills the empty cells of a part from its description", "[import_completion]") {
  ShippedBuilder shipped;
  Completed done(shipped.builder,
                 u"[[\"Part Number\" \"Description\" \"Size\" \"Duration\" \"Type\" \"Prefire\"]"
                 u"[\"A1\" \"red peony\" \"\" \"\" \"\" \"\"]"
                 u"[\"A2\" \"red peony\" \"3\\\"\" \"4.5\" \"\" \"\"]"
                 u"[\"A3\" \"25 shot comet cake\" \"\" \"\" \"\" \"0.5\"]"
                 u"[\"A4\" \"\" \"\" \"\" \"\" \"\"]]",
                 ImportKindParts);
  // A row without a size reads as 3 inches: the same as one that says so.
  CHECK(done.cell(1, u"partType") == "shell");
  CHECK(done.cell(1, u"vdl") == done.cell(2, u"vdl"));
  CHECK(done.cell(1, u"duration") != "");
  CHECK(done.cell(1, u"height") == done.cell(2, u"height"));
  CHECK(done.cell(1, u"height") != "");
  // What the file gave stays.
  CHECK(done.cell(2, u"duration") == "4.5");
  CHECK(done.cell(2, u"size") == "3\"");
  CHECK(done.cell(3, u"partType") == "cake");
  // A cake is one device, however many shots it fires.
  CHECK(done.cell(3, u"numDevices") == "1");
  CHECK(done.cell(3, u"internalDelay") == "0.5");
  // A row with neither description nor vdl stays empty.
  for (const char16_t* key : {u"vdl", u"partType", u"duration", u"size", u"numDevices"}) {
    INFO(u8(key));
    CHECK(done.cell(4, key) == "");
  }
}

TEST_CASE("A decimal comma in a description reads as a decimal point", "[import_completion]") {
  // The description reader takes a comma before the row part as a decimal
  // mark whatever the user's decimal-mark preference, so a European file
  // completes as one written with points.
  ShippedBuilder shipped;
  Completed done(shipped.builder,
                 u"[[\"Part Number\" \"Description\"]"
                 u"[\"A1\" \"2,5\\\" red peony 3,5s\"]"
                 u"[\"A2\" \"2.5\\\" red peony 3.5s\"]"
                 u"[\"A3\" \"red peony\"]]",
                 ImportKindParts);
  for (const char16_t* key : {u"size", u"duration", u"vdl", u"height"}) {
    INFO(u8(key));
    CHECK(done.cell(1, key) == done.cell(2, key));
  }
  CHECK(done.cell(1, u"size") != done.cell(3, u"size"));
  CHECK(done.cell(1, u"duration") != done.cell(3, u"duration"));
}

TEST_CASE("Quotas infer nothing; prefire units ignore take the description's prefire", "[import_completion]") {
  ShippedBuilder shipped;
  Completed quotas(shipped.builder, u"[[\"Part Number\" \"QTY\"][\"A1\" \"3\"]]", ImportKindQuotas);
  CHECK(quotas.cell(1, u"quantity") == "3");
  CHECK(quotas.cell(1, u"vdl") == "<none>");

  const char16_t* table = u"[[\"Part Number\" \"Description\" \"Prefire\"][\"A1\" \"red peony\" \"9.5\"]]";
  Completed kept(shipped.builder, table, ImportKindParts, false, UnitsSeconds);
  CHECK(kept.cell(1, u"internalDelay") == "9.5");
  Completed ignored(shipped.builder, table, ImportKindParts, false, UnitsIgnore);
  CHECK(ignored.cell(1, u"internalDelay") != "9.5");
  CHECK(ignored.cell(1, u"internalDelay") != "");
}

TEST_CASE("A row of a chain takes its device's part of the effect", "[import_completion]") {
  ShippedBuilder shipped;
  Completed done(shipped.builder,
                 u"[[\"Chain\" \"Description\"][\"7\" \"Red Peony + Blue Peony + Green Peony\"]"
                 u"[\"7\" \"Red Peony + Blue Peony + Green Peony\"][\"8\" \"Red Peony + Blue Peony + Green Peony\"]"
                 u"[\"\" \"Red Peony + Blue Peony + Green Peony\"]]",
                 ImportKindShow, true);
  const std::string first = done.cell(1, u"chainDeviceVdl");
  const std::string second = done.cell(2, u"chainDeviceVdl");
  INFO(first << " / " << second);
  CHECK(first.find("Red") != std::string::npos);
  CHECK(second.find("Blue") != std::string::npos);
  CHECK(second.find('+') == std::string::npos);
  // Another chain counts its own rows; a row of no chain has no device.
  CHECK(done.cell(3, u"chainDeviceVdl") == first);
  CHECK(done.cell(4, u"chainDeviceVdl") == "");
  // The device's duration is its part's nominal duration.
  int32_t column = importColumnOfKey(done.table.getArrayZ(), u"chainDeviceVdl");
  const double seconds = shipped.builder.nominalDurationOfDescription(
      0.0762, U_val::newText(importCell(done.table.getArrayZ(), 2, column)), U_val());
  CHECK(done.cell(2, u"duration") == u8(secondsText(int64_t(std::floor(seconds * 1000 + 0.5))).getWcsPermissive()));
}

TEST_CASE("Rows of one parse text share its template and complete as if each were read", "[import_completion]") {
  ShippedBuilder shipped;
  // Repeated texts, a size that makes another text of the same effect, a
  // chain, a text without known words and an empty one; cells the file
  // fills stay the row's own.
  const char16_t* text =
      u"[[\"Part Number\" \"Description\" \"Size\" \"Duration\" \"Type\" \"Prefire\" \"Height\"]"
      u"[\"A1\" \"red peony\" \"\" \"\" \"\" \"\" \"\"]"
      u"[\"A2\" \"red peony\" \"\" \"4.5\" \"\" \"\" \"\"]"
      u"[\"A3\" \"red peony\" \"5\\\"\" \"\" \"\" \"\" \"\"]"
      u"[\"A4\" \"25 shot comet cake\" \"\" \"\" \"\" \"0.5\" \"\"]"
      u"[\"A5\" \"25 shot comet cake\" \"\" \"\" \"mine\" \"\" \"\"]"
      u"[\"A6\" \"red peony\" \"\" \"\" \"\" \"\" \"12\"]"
      u"[\"A7\" \"zzqx wobble\" \"\" \"\" \"\" \"\" \"\"]"
      u"[\"A8\" \"zzqx wobble\" \"\" \"\" \"\" \"\" \"\"]"
      u"[\"A9\" \"\" \"\" \"\" \"\" \"\" \"\"]"
      u"[\"A10\" \"red peony\" \"\" \"\" \"\" \"\" \"\"]]";
  ImportTemplates templates;
  Completed shared(shipped.builder, text, ImportKindParts, false, UnitsGuess, &templates);
  Completed afresh(shipped.builder, text, ImportKindParts);
  // "red peony", "5\" red peony", the cake and the unknown words: four texts.
  CHECK(templates.reads() == 4);
  const uint32_t rows = shared.table.getArrayZ()->length();
  REQUIRE(rows == afresh.table.getArrayZ()->length());
  for (const char16_t* key :
       {u"vdl", u"size", u"duration", u"partType", u"internalDelay", u"height", u"color", u"subtype", u"numDevices"}) {
    for (uint32_t r = 1; r < rows; ++r) {
      INFO(u8(key) << " of row " << r);
      CHECK(shared.cell(r, key) == afresh.cell(r, key));
    }
  }
  // A shared template is not changed by the rows that read it.
  CHECK(shared.cell(2, u"duration") == "4.5");
  CHECK(shared.cell(10, u"duration") == shared.cell(1, u"duration"));
  CHECK(shared.cell(6, u"height") == "12");
  CHECK(shared.cell(10, u"height") == shared.cell(1, u"height"));
  CHECK(shared.cell(5, u"partType") == "mine");
  CHECK(shared.cell(4, u"partType") == "cake");
}

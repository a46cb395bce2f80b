// The show document behind an export: its settings, parts, positions, script
// rows, row selection and time texts, and a whole export run over it.
#include <catch.hpp>

#include "app/export/vey_export_show_source.h"
#include "app/export/vey_exporter.h"
#include "export_doubles.h"
#include "show/show_doubles.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The index follows the order of scriptRows(), so the sid is tied to the place the source gives a
// row, not to the row's time.
int sidOfRowAt(Vey_showExportSource& source, uint32_t i) {
  int32_t sid = 0;
  source.scriptRows()->mapAtIndexZ(i)->intAtKeyPermissive(S::sid.get(), &sid);
  return sid;
}

}  // namespace

TEST_CASE("The show gives an export its settings, tables, selection and times", "[export][show]") {
  ShowFixture f;
  REQUIRE(f.show->settings().setPerShowSetting(S::offsetMs.get(), U_val(250)) == Ok);
  REQUIRE(f.show->settings().setPerShowSetting(S::defaultModuleType.get(), U_val(U::internSymbol(u"apex_m144"))) == Ok);
  REQUIRE(f.addRows(Vey_tables::KindParts, u"[{[partNumber P2] [description \"Red\"]}]") == Ok);
  REQUIRE(f.addRows(Vey_tables::KindPositions, u"[{[position A] [dmxChannelBase 7]}]") == Ok);
  // The later time comes first, so finding the 61000 row at index 0 below shows that the rows keep
  // the order they were added in. That row names no module type and depends on the default set
  // above; the other row names its own.
  REQUIRE(f.addRows(Vey_tables::KindScript,
                    u"[{[actionTime 61000] [partNumber P2] [position A] [pinAddress \"3\"] [railAddress \"1-A\"]}"
                    u" {[actionTime 1000] [partNumber P2] [moduleType galaxis_100ch_v2p6]}]") == Ok);
  Vey_showExportSource source(f.show.get());

  CHECK(source.perShowSettings().offsetMs == 250);
  CHECK(source.perShowSettings().defaultModuleType == U::internSymbol(u"apex_m144"));
  U_map* part = source.partNumbersMap()->mapAtKey(U::internSymbol(u"P2"));
  REQUIRE(part != nullptr);
  CHECK(u8(part->wcsAtKey(S::description.get())) == "Red");
  REQUIRE(source.positionsMap() != nullptr);
  U_map* position = source.positionsMap()->mapAtKey(U::internSymbol(u"A"));
  REQUIRE(position != nullptr);
  CHECK(position->valAtKey(S::dmxChannelBase.get()).getIntZ() == 7);

  REQUIRE(source.scriptRows()->length() == 2);
  const int first = sidOfRowAt(source, 0);
  // The expected text comes from the show's own formatter, so the check does not depend on which
  // time format the show uses. The caller owns the returned array and releases it after the
  // comparison.
  U_array* expected = f.show->settings().newTimeTextInShowFormat(61000, 0);
  CHECK(text(source.actionTimeText(first)) == u8(expected->stringBuffer()));
  U_array::release(expected);
  CHECK(source.actionTimeText(987654).isUndefined());

  K_rowStoreApi* store = f.show->tables().session(Vey_tables::KindScript)->rowStore();
  // The counts below are totals, so the selection has to start empty. Row 0 is then selected
  // twice, alone and with the rest, and the total goes from 1 to 2, not 3.
  f.show->tables().unselectAllScriptRows();
  REQUIRE(store->numSelectedRows() == 0);
  source.setRowSelected(source.scriptRows()->mapAtIndexZ(0), true);
  CHECK(store->numSelectedRows() == 1);
  source.setRowsSelected(source.scriptRows(), true);
  CHECK(store->numSelectedRows() == 2);
  source.setRowsSelected(source.scriptRows(), false);
  CHECK(store->numSelectedRows() == 0);

  SECTION("an export over the show") {
    std::string dir = newScratchFolder();
    RecordingPlatform platform;
    platform.appDirectory = wide(dir);
    Vey_exporter manager(&platform, std::make_unique<FakeCatalogue>());
    FakeExporter apex, galaxis;
    manager.setExporter(1, &apex);
    manager.setExporter(14, &galaxis);
    U_val problems, summary;
    int32_t status = 0;
    // The returned 0 only says that the run took place; how it went comes back separately in
    // status.
    REQUIRE(manager.exportScript(&source, wide(dir + "/show.sho").c_str(), &problems, &summary, &status, false, 1) ==
            0);
    CHECK(status == 1);
    REQUIRE(galaxis.calls.size() == 1);
    REQUIRE(apex.calls.size() == 1);
    CHECK(galaxis.calls[0].path == dir + "/show_1.gs2");
    CHECK(apex.calls[0].path == dir + "/show_2.sho");
    // The row without a module type reaches the exporter in slot 1 through the default setting
    // apex_m144.
    CHECK(apex.calls[0].sids == std::vector<int>{first});
    CHECK((folderFiles(dir) == std::vector<std::string>{"show_1.gs2", "show_2.sho"}));
  }
}

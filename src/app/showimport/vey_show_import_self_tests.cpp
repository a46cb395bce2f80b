// Built-in self-tests of the show import: small cue files of the kinds the
// import meets (do-it-yourself CSVs, ShowDirector scx and FireOne fir
// tables, the program's own generic export), each split as a CSV file is
// and made into show tables, checked column by column. They belong with the
// parts importer's tests, whose names they carry.
#include <string>
#include <vector>

#include "app/showimport/vey_show_tables_import.h"
#include "k/files/k_file.h"
#include "k/platform/desktop/k_desktop_platform.h"
#include "k/platform/k_platform_api.h"
#include "u/array/u_array.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_self_test_checks.h"
#include "vdl/vdl_builder.h"

namespace Vey_showImport {

namespace {

// One column of one of the three tables, cells joined with "|"; "<none>"
// for a table or key the output lacks.
std::u16string columnOf(const U_val& out, const char16_t* table, const char16_t* key) {
  const std::u16string headerTag = u"##" + std::u16string(table) + u"Header";
  const std::u16string rowTag = u"##" + std::u16string(table) + u"Row";
  int32_t column = -1;
  std::u16string cells;
  bool any = false;
  for (uint32_t r = 0; out.isArray() && r < out.length(); ++r) {
    U_val row = out[int(r)];
    const char16_t* tag = row[0].stringOrArrayStringBuffer();
    if (!tag) continue;
    if (headerTag == tag) {
      for (uint32_t c = 1; c < row.length(); ++c) {
        const char16_t* name = row[int(c)].stringOrArrayStringBuffer();
        if (name && std::u16string(name) == key) column = int32_t(c);
      }
    } else if (rowTag == tag && column > 0) {
      const char16_t* cell = row[column].stringOrArrayStringBuffer();
      cells += (any ? u"|" : u"") + std::u16string(cell ? cell : u"");
      any = true;
    }
  }
  return column > 0 ? cells : u"<none>";
}

struct Expected {
  const char16_t* table;
  const char16_t* key;
  const char16_t* cells;
};

struct ImportCase {
  const char16_t* csv;  // a comma-separated file, header first
  ShowImportOptions options;
  std::vector<Expected> expected;
};

ShowImportOptions optionsOf(int32_t fileKind, int32_t convention = 3) {
  ShowImportOptions o;
  o.fileKind = fileKind;
  o.angleConvention = convention;
  o.fromHbs = fileKind == 3;
  return o;
}

ShowImportOptions withEmptyCuesRemoved(ShowImportOptions o) {
  o.ignoreEmptyCues = true;
  return o;
}

ShowImportOptions withChainQuantity(ShowImportOptions o, int32_t meaning) {
  o.chainQuantityMeaning = meaning;
  return o;
}

int runCase(const ImportCase& c) {
  K_platformApi* platform = K_desktopPlatform::newPlatform();
  if (!platform) return 1;
  int failures = 0;
  {
    Vdl_builder builder;
    builder.init(platform);
    U_val table(false, K_file::newCsvFromText(c.csv, K_file::CsvDetect, true));
    U_val out = newShowTablesFromImportCsv(nullptr, builder, table, c.options);
    failures += testCheck(out.isArray(), u"show tables made");
    for (const Expected& e : c.expected) failures += testWcscmp(columnOf(out, e.table, e.key).c_str(), e.cells);
  }
  K_platformApi::releasePlatform(&platform);
  return failures;
}

const ImportCase& importCase(int n);

template <int N>
int runImportCase() {
  return runCase(importCase(N));
}

const ImportCase& importCase(int n) {
  static const std::vector<ImportCase> kCases = {
      // 0 A chain row of three devices, delayed over its duration.
      {u"Event Time,Effect Name,Number Of Devices,Duration,Prefire\n"
       u"10,Red Peony + Blue Peony + Green Peony,3,3.0,0\n",
       optionsOf(1),
       {{u"script", u"chainRef", u"1|1|1"},
        {u"script", u"externalDelay", u"|1.5|3.0"},
        {u"script", u"actionTime", u"10.0|11.5|13.0"},
        {u"parts", u"duration", u"0.0"}}},
      // 1 A chain of the file split into its devices.
      {u"Event Time,Effect Name,Number Of Devices,Chain\n5,Red Peony + Blue Peony,2,4\n",
       optionsOf(1),
       {{u"script", u"chainRef", u"4|4"}, {u"script", u"numDevices", u"1|1"}, {u"parts", u"numDevices", u"1"}}},
      // 2 Rows of one chain kept together, a new chain numbered after it.
      {u"Event Time,Effect Name,Number Of Devices,Chain\n1,Red Peony,1,2\n1,Blue Peony,1,2\n"
       u"2,Red Peony + Green Peony,2,\n",
       optionsOf(1),
       {{u"script", u"chainRef", u"2|2|3|3"}, {u"script", u"numDevices", u"1|1|1|1"}}},
      // 3 Two pairs: two chains of two of one part.
      {u"Event Time,Effect Name,Number Of Devices\n1,Red Peony + Green Peony,2\n2,Red Peony + Green Peony,2\n",
       optionsOf(1),
       {{u"script", u"chainRef", u"1|1|2|2"},
        {u"parts", u"partNumber", u"P10000"},
        {u"script", u"partNumber", u"P10000|P10000|P10000|P10000"}}},
      // 4 A do-it-yourself CSV whose chain rows carry their device delays.
      {u"Ignition Event Time,Device Delay,Prefire Delay,Effect Description,Chain Identifier,Position Name\n"
       u"10,0,0,Gold Willow,1,L1\n10,0.5,0,Gold Willow,1,L1\n10,1.0,0,Gold Willow,1,L1\n",
       optionsOf(1),
       {{u"script", u"chainRef", u"1|1|1"},
        {u"script", u"externalDelay", u"|0.5|1.0"},
        {u"script", u"actionTime", u"10.0|10.5|11.0"},
        {u"positions", u"position", u"L1"}}},
      // 5 A flight: one effect at one time at three positions.
      {u"Event Time,Effect Name,Position,Prefire,Caliber\n5,Red Peony,R1,0,76mm\n5,Red Peony,C1,0,76mm\n"
       u"5,Red Peony,L1,0,76mm\n",
       optionsOf(1),
       {{u"script", u"chainRef", u"||"},
        {u"script", u"actionTime", u"5.0|5.0|5.0"},
        {u"parts", u"partNumber", u"P10000"},
        {u"positions", u"position", u"R1|C1|L1"},
        {u"positions", u"coordinates", u"55.0 0.0 -38.0|0.0 0.0 -38.0|-55.0 0.0 -38.0"}}},
      // 6 Three explicit angles make three devices, whatever the count says.
      {u"Event Time,Effect Name,Number Of Devices,Angle\n1,Red Peony,5,10 20 30\n",
       optionsOf(1),
       {{u"script", u"tilt", u"10.0|20.0|30.0"},
        {u"script", u"numDevices", u"1|1|1"},
        {u"script", u"chainRef", u"||"}}},
      // 7 SMPTE times at 29.97 drop frame; two cues at one time stay two.
      {u"HH,MM,SS,FF,Effect Name,Position,Prefire\n0,0,10,0,Red Peony,L1,0\n0,0,10,0,Red Peony,R1,0\n"
       u"0,1,0,2,Red Peony,L1,0\n",
       optionsOf(1),
       {{u"script", u"actionTime", u"10.01|10.01|60.06"}, {u"script", u"position", u"L1|R1|L1"}}},
      // 8 A do-it-yourself CSV named .scx: angles measured from the right,
      // decimal addresses, the pyrodigital module of the time base.
      {u"Event Time,Effect Name,ADDR,Angle\n1,Red Peony,35,70\n2,Red Peony,16,90\n3,Red Peony,0,110\n",
       optionsOf(7, 4),
       {{u"script", u"tilt", u"-20.0||20.0"},
        {u"script", u"railAddress", u"02|01|00"},
        {u"script", u"pinAddress", u"3|0|0"},
        {u"script", u"moduleType", u"pyrodigital_fm_2997fps|pyrodigital_fm_2997fps|pyrodigital_fm_2997fps"}}},
      // 9 Fan angles with dashes, in the convention measured from the right.
      {u"Event Time,Effect Name,Number Of Devices,Angle\n1,Red Peony,1,80-90-100\n",
       optionsOf(1, 4),
       {{u"script", u"tilt", u"-10.0||10.0"}, {u"script", u"chainRef", u"||"}}},
      // 10 A ShowDirector scx table of the newer kind.
      {u"Event Time,Effect Name,Position,ADDR,Caliber,Prefire\n1.5,Red Peony,P1,33,76mm,0\n2.5,Green "
       u"Peony,P2,34,76mm,0\n",
       optionsOf(7, 4),
       {{u"script", u"railAddress", u"02|02"},
        {u"script", u"pinAddress", u"1|2"},
        {u"script", u"actionTime", u"1.5|2.5"},
        {u"parts", u"partNumber", u"P10000|P10001"}}},
      // 11 A skinny scx file of the older kind: times and addresses only.
      {u"Event Time,ADDR\n1.5,17\n2.5,18\n",
       optionsOf(7, 4),
       {{u"script", u"railAddress", u"01|01"},
        {u"script", u"pinAddress", u"1|2"},
        {u"script", u"position", u"||Default|||Default"}}},
      // 12 The same with the empty cues removed.
      {u"Event Time,ADDR,Effect Name\n1.5,17,Red Peony\n2.5,18,\n",
       withEmptyCuesRemoved(optionsOf(7, 4)),
       {{u"script", u"railAddress", u"01"}, {u"script", u"pinAddress", u"1"}}},
      // 13 An scx file of the older kind with module and pin columns.
      {u"Event Time,Module,Pin,Effect Name,Prefire\n1,3,4,Red Peony,0\n2,3,$5,Red Peony,0\n",
       optionsOf(7, 4),
       {{u"script", u"railAddress", u"3|3"},
        {u"script", u"pinAddress", u"4|5"},
        {u"script", u"moduleType", u"pyrodigital_fm_2997fps|pyrodigital_fm_2997fps"},
        {u"parts", u"partNumber", u"P10000"}}},
      // 14 An scx table of the newer kind with chains and device delays.
      {u"Event Time,Device Delay,Effect Name,Chain,ADDR,Prefire\n4,0,Red Peony,1,48,0\n4,0.25,Red Peony,1,49,0\n",
       optionsOf(7, 4),
       {{u"script", u"chainRef", u"1|1"},
        {u"script", u"actionTime", u"4.0|4.25"},
        {u"script", u"railAddress", u"03|03"},
        {u"script", u"pinAddress", u"0|1"}}},
      // 15 A FireOne fir table.
      {u"Event Time,Effect Name,Module Address,Pin Address,Prefire\n1,Red Peony,2,7,0\n2,Gold Willow,2,8,0\n",
       optionsOf(8),
       {{u"script", u"moduleType", u"fireone_fm|fireone_fm"},
        {u"script", u"railAddress", u"2|2"},
        {u"script", u"pinAddress", u"7|8"}}},
      // 16 A skinny fir table: times and pins.
      {u"Event Time,Pin\n1,7\n2,8\n",
       optionsOf(8),
       {{u"script", u"pinAddress", u"7|8"}, {u"script", u"moduleType", u"fireone_fm|fireone_fm"}}},
      // 17 The same with the empty cues removed.
      {u"Event Time,Pin,Effect Name\n1,7,\n2,8,Red Peony\n",
       withEmptyCuesRemoved(optionsOf(8)),
       {{u"script", u"pinAddress", u"8"}, {u"script", u"moduleType", u"fireone_fm"}}},
      // 18 A fir table with positions and angles.
      {u"Event Time,Effect Name,Position,Angle,Pin,Prefire\n1,Red Peony,L1,L,1,0\n2,Red Peony,R1,R,2,0\n",
       optionsOf(8),
       {{u"script", u"tilt", u"-30.0|30.0"}, {u"script", u"pan", u"90.0|90.0"}, {u"positions", u"position", u"L1|R1"}}},
      // 19 The program's own generic export read back.
      {u"partNumber,description,size,internalDelay,duration,actionTime\n123,Stable Smiley,\"3\"\"\",2.85,1.53,10.0\n"
       u"123,Stable Smiley,\"3\"\"\",2.85,1.53,14.68\n123,Stable Smiley,\"3\"\"\",2.85,1.53,75.76\n"
       u"123,Stable Smiley,\"3\"\"\",2.85,1.53,85.05\n",
       optionsOf(1),
       {{u"parts", u"partNumber", u"123"},
        {u"script", u"partNumber", u"123|123|123|123"},
        {u"script", u"actionTime", u"10.0|14.68|75.76|85.05"},
        {u"script", u"pan", u"90.0|90.0|90.0|90.0"},
        {u"positions", u"coordinates", u"0.0 0.0 -38.0"}}},
      // 20 A quantity that counts chains.
      {u"Event Time,Effect Name,QTY,Chain\n1,Red Peony,1,1\n2,Red Peony + Blue Peony + Green Peony chain,2,\n",
       withChainQuantity(optionsOf(1), 1),
       {{u"script", u"chainRef", u"1|2|2|2|3|3|3"}}},
      // 21 A chain whose quantity counts its devices.
      {u"Event Time,Effect Name,QTY\n1,Red Peony + Blue Peony + Green Peony chain,3\n",
       withChainQuantity(optionsOf(1), 0),
       {{u"script", u"chainRef", u"1|1|1"}, {u"script", u"numDevices", u"1|1|1"}}},
      // 22 The same chain whose quantity counts chains.
      {u"Event Time,Effect Name,QTY\n1,Red Peony + Blue Peony + Green Peony chain,2\n",
       withChainQuantity(optionsOf(1), 1),
       {{u"script", u"chainRef", u"1|1|1|2|2|2"}}},
      // 23 A chain effect named by its chain word alone.
      {u"Event Time,Effect Name\n1,Red Peony chain\n",
       optionsOf(1),
       {{u"script", u"chainRef", u"1"}, {u"parts", u"duration", u"0.0"}}},
  };
  return kCases[size_t(n)];
}

}  // namespace

// The catalogue names them as tests of the parts importer.
static U_unitTest registrations[] = {
    {u"Vey_partsImporter::testChainWithDelays()", &runImportCase<0>},
    {u"Vey_partsImporter::testChainDemuxing()", &runImportCase<1>},
    {u"Vey_partsImporter::testChainMuxingAndDemuxing()", &runImportCase<2>},
    {u"Vey_partsImporter::testTwoPairs()", &runImportCase<3>},
    {u"Vey_partsImporter::testDoItYourselfCsvWithMuxedChains()", &runImportCase<4>},
    {u"Vey_partsImporter::testDoItYourselfCsvWithMuxedFlights()", &runImportCase<5>},
    {u"Vey_partsImporter::testMultipleExplicitAnglesDetermineQuantity()", &runImportCase<6>},
    {u"Vey_partsImporter::testDoItYourselfCsvSmpteWithConflatedFlights()", &runImportCase<7>},
    {u"Vey_partsImporter::testDoItYourselfCsvScxConventions()", &runImportCase<8>},
    {u"Vey_partsImporter::testDoItYourselfCsvFanAnglesWithDashesConventions()", &runImportCase<9>},
    {u"Vey_partsImporter::testScxNewShowDirector1()", &runImportCase<10>},
    {u"Vey_partsImporter::testSkinnyScxOldShowDirector()", &runImportCase<11>},
    {u"Vey_partsImporter::testSkinnyScxOldShowDirectorRemovingEmptyCues()", &runImportCase<12>},
    {u"Vey_partsImporter::testScxOldShowDirector()", &runImportCase<13>},
    {u"Vey_partsImporter::testScxNewShowDirector2()", &runImportCase<14>},
    {u"Vey_partsImporter::testFir1()", &runImportCase<15>},
    {u"Vey_partsImporter::testSkinnyFir()", &runImportCase<16>},
    {u"Vey_partsImporter::testSkinnyFirRemovingEmptyCues()", &runImportCase<17>},
    {u"Vey_partsImporter::testFir2()", &runImportCase<18>},
    {u"Vey_partsImporter::testCorvelGenericRoundTrip()", &runImportCase<19>},
    {u"Vey_partsImporter::testChainQuantityMeansNumberOfChains()", &runImportCase<20>},
    {u"Vey_partsImporter::testChainDemuxingQuantityMeansDevices()", &runImportCase<21>},
    {u"Vey_partsImporter::testChainDemuxingQuantityMeansChains()", &runImportCase<22>},
    {u"Vey_partsImporter::testImportingChainEffects()", &runImportCase<23>},
};

}  // namespace Vey_showImport

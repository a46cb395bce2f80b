// The shared addressing cases: their rows, and running them as requests.
#include "app/addressing/vey_addresser_self_test_support.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "app/addressing/vey_addressing_pass.h"
#include "app/addressing/vey_addressing_request.h"
#include "app/addressing/vey_firing_catalogue.h"
#include "u/base/u_base.h"
#include "u/base/u_log.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace Vey_addresserSelfTests {

namespace {

// A named case from the tables goes through one path here: its texts fill a request, the
// addressing pass runs, the results are applied to the rows, and each answer column is read back
// as one comma-joined text. The check functions compare those texts with the expected ones of the
// case, log each difference and return how many there were, so 0 means the case held. The order
// inside a run matters: columns are read from the request's rows, so they mean something only
// after the pass and the applying step have both succeeded. The tables are built on first use and
// then stay put, so pointers into them stay good.
const char16_t* kPositions = u"{[posa true] [posb true] [posc true] [posd true]}";

// Widens unit by unit without decoding, so only 7-bit text comes through as meant.
std::u16string ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }
std::u16string number(int n) { return ascii(std::to_string(n)); }

// Null gives an empty text. Each UTF-16 unit from 0x80 up becomes one '?', so a character outside
// the basic plane shows as two.
std::string narrow(const char16_t* text) {
  std::string out;
  for (; text && *text; ++text) out += *text < 0x80 ? char(*text) : '?';
  return out;
}

// Keeps a missing value apart from an empty one: undefined prints as a word, while an empty text
// prints as nothing. That is why an expected column such as "01,,02" says that the second row
// holds an empty text, not that it has no value.
std::string cell(const U_val& v) {
  if (v.isUndefined()) return "undefined";
  if (v.isInt()) return std::to_string(v.getIntZ());
  if (const char16_t* text = v.getWcsPermissive()) return narrow(text);
  return "?";
}

// Gives one cell per row in row order, so cell i of every column speaks of the same row. An entry
// that is not a map still takes a place, as "undefined", and a null array gives an empty text.
std::string column(U_array* rows, U_symbol* key) {
  std::string out;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    if (i) out += ",";
    out += cell(rows->valAtIndex(i).isMap() ? rows->valAtIndex(i).getMapZ()->valAtKey(key) : U_val());
  }
  return out;
}

// On failure only the failure text is set and the columns stay empty, so callers must look at it
// before comparing anything. The columns are copied out as strings because the request, which
// holds the rows, ends with this function.
Columns run(const Vey_addressing::Request::Texts& texts) {
  Vey_addressing::Request request(texts);
  Columns out;
  if (Vey_addressing::address(request.catalogue(), request.params()) != 0) {
    out.failure = "the pass failed";
    return out;
  }
  // The columns below come from the request's rows, so the pass's results have to be applied to
  // them first.
  if (request.applyResults() != 0) {
    out.failure = "the results did not line up with the rows";
    return out;
  }
  U_array* rows = request.rows();
  out.rails = column(rows, S::railAddress.get());
  out.pins = column(rows, S::pinAddress.get());
  out.racks = column(rows, S::rack.get());
  out.tubes = column(rows, S::tube.get());
  return out;
}

// Eight rows at pan 90 sharing pins by time, sign of angle and chainedness.
const char16_t* kSignRows =
    u"[{[eventTime 1400] [position posa] [pan 90] [tilt -30]}"
    u" {[eventTime 1300] [position posa] [pan 90] [tilt -30]}"
    u" {[eventTime 1300] [position posa] [pan 90] [tilt -30] [chainRef 1]}"
    u" {[eventTime 1300] [position posa] [pan 90] [tilt -40]}"
    u" {[eventTime 1400] [position posa] [pan 90] [tilt -30] [chainRef 1]}"
    u" {[eventTime 1300] [position posa] [pan 90] [tilt 30]}"
    u" {[eventTime 1500] [position posa] [pan 90] [tilt -30] [chainRef 1]}"
    u" {[eventTime 1300] [position posa] [pan 90] [tilt 35]}]";

// Ends with a space so that rows can be strung together: 1300 and posa give "{[eventTime 1300]
// [position posa]} ".
std::u16string timedRow(int time, const char16_t* position) {
  return u"{[eventTime " + number(time) + u"] [position " + position + u"]} ";
}

// Thirteen rows at posa, one at posb and at posc, twelve more at posa.
std::u16string apexRows() {
  // Both loops include their last time, giving 13 and 12 rows, 27 in all. With 12 pins to a slat,
  // the first twelve fill 01-A and the thirteenth opens 01-B. Eleven of the later posa rows then
  // take pins 02 to 12 of 01-B, and the last one starts 01-C.
  std::u16string rows = u"[";
  for (int t = 1300; t <= 1312; ++t) rows += timedRow(t, u"posa");
  rows += timedRow(1300, u"posb");
  rows += timedRow(1300, u"posc");
  for (int t = 1400; t <= 1411; ++t) rows += timedRow(t, u"posa");
  return rows + u"]";
}

// Two chains of three rows each and one unchained row, out of time order on purpose of the
// expected columns: the first row belongs to chain 2 but is not its earliest. With one row a pin,
// all of chain 1 still lands on pin 02 and all of chain 2 on 03, since followers take their
// leader's pin.
const char16_t* kChainRows =
    u"[{[eventTime 1400] [position posa] [chainRef 2]}"
    u" {[eventTime 1400] [position posb]}"
    u" {[eventTime 1300] [position posa] [chainRef 1]}"
    u" {[eventTime 1300] [position posa] [chainRef 2]}"
    u" {[eventTime 1400] [position posa] [chainRef 1]}"
    u" {[eventTime 1500] [position posa] [chainRef 2]}"
    u" {[eventTime 1500] [position posa] [chainRef 1]}]";

// Position and tilt make three groups, which the expected rails put on three modules: posa at -30
// on 01, posb at -30 on 02 and posb at -40 on 03. Three posa rows share time 1300, so with two
// rows a pin the third of them needs another pin.
const char16_t* kAngleRows =
    u"[{[eventTime 1300] [position posa] [pan 90] [tilt -30]}"
    u" {[eventTime 1400] [position posb] [pan 90] [tilt -30]}"
    u" {[eventTime 1301] [position posb] [pan 90] [tilt -40]}"
    u" {[eventTime 1401] [position posb] [pan 90] [tilt -40]}"
    u" {[eventTime 1300] [position posa] [pan 90] [tilt -30]}"
    u" {[eventTime 1300] [position posb] [pan 90] [tilt -40]}"
    u" {[eventTime 1302] [position posb] [pan 90] [tilt -30]}"
    u" {[eventTime 1402] [position posa] [pan 90] [tilt -30]}"
    u" {[eventTime 1300] [position posa] [pan 90] [tilt -30]}]";

// Nine rows of chains and sizes; the last two at lastTime.
std::u16string sizeRows(const char16_t* lastTime) {
  // The earliest row of each chain sets the size its followers must have. Chain 1 starts at .075,
  // so its .125 row expects error and its 1500 row shares the leader's pin. Chain 2 starts at .1,
  // so both its later rows (.075 and .025) expect error. The explicit string around the first
  // literal is what lets the following + join texts, as two bare literals cannot be added.
  return std::u16string(
             u"[{[eventTime 1400] [position posa] [chainRef 2] [size .075]}"
             u" {[eventTime 1400] [position posa] [size .075]}"
             u" {[eventTime 1300] [position posa] [chainRef 1] [size .075]}"
             u" {[eventTime 1300] [position posa] [chainRef 2] [size .1]}"
             u" {[eventTime 1400] [position posa] [chainRef 1] [size .125]}"
             u" {[eventTime 1500] [position posa] [chainRef 2] [size .025]}"
             u" {[eventTime 1500] [position posa] [chainRef 1] [size .075]}") +
         u" {[eventTime " + lastTime + u"] [position posa] [size .075]}" + u" {[eventTime " + lastTime +
         u"] [position posa] [size .05]}]";
}

// Twelve rows at posa, posb and posc in turn, the first three at 1300.
std::u16string turnRows() {
  // Each position gets one row at 1300 and three at 1310. With two rows a pin this gives pin 01
  // for the first, 02 for the next two and 03 for the last, which is the pattern of the expected
  // pins.
  std::u16string rows = u"[";
  const char16_t* positions[] = {u"posa", u"posb", u"posc"};
  for (int i = 0; i < 12; ++i) rows += timedRow(i < 3 ? 1300 : 1310, positions[i % 3]);
  return rows + u"]";
}

// Rows of one part at posa, a time each from 1300, with pan and tilt.
std::u16string aimedRows(const char16_t* part, const std::vector<std::pair<double, double>>& panTilts,
                         int firstTime = 1300) {
  // A row's place in panTilts sets its time, so each row has a time of its own and rows do not
  // share a pin through equal times.
  std::u16string rows = u"[";
  int time = firstTime;
  for (auto [pan, tilt] : panTilts) {
    // Large enough for any values: the fixed words take 57 characters, the time at most 11 and
    // each angle at most 22, so 112 and the closing zero. The part name is added outside the
    // buffer, so its length does not count.
    char buffer[128];
    // Fifteen significant digits write an angle back as it was typed, so -59.4 stays "-59.4" and
    // does not pick up the digits of its binary form.
    std::snprintf(buffer, sizeof buffer, "{[eventTime %d] [position posa] [pan %.15g] [tilt %.15g] [partNumber ",
                  time++, pan, tilt);
    rows += ascii(buffer) + part + u"]} ";
  }
  return rows + u"]";
}

// The angle is a text of three numbers placed inside its own brackets. Row order matters: the
// expected racks are numbered from 1000 in this order, so the fifth rack here is 1004.
std::u16string rackRows(const std::vector<std::pair<const char16_t*, const char16_t*>>& partsAndAngles) {
  std::u16string rows = u"[";
  for (auto [part, angle] : partsAndAngles)
    rows += u"{[partNumber " + std::u16string(part) + u"] [position posa] [rackAngle [" + angle + u"]]} ";
  return rows + u"]";
}

// Takes complete rows, braces included, for cases whose rows differ in more than time and aim.
std::u16string joined(std::initializer_list<const char16_t*> rows) {
  std::u16string out = u"[";
  for (const char16_t* r : rows) out += std::u16string(r) + u" ";
  return out + u"]";
}

// The rack's nine tubes form three groups: 0 to 2 at -30, 3 to 5 with no angle given, and 6 to 8
// at 45. In an unturned rack an event at pan 90, tilt -30 expects tube 0 and an upright one tube
// 3, while the same tilt at pan 80 expects no rack at all.
const char16_t* kFixedRowParts =
    u"{[s100 {[partType shell] [size 100000.2]}]"
    u" [r200 {[partType rack] [numTubes 9] [size 100000.2] [vdl \"-30 (3) (3) 45 (3)\"]}]}";

}  // namespace

// The initialisers are positional, so a new field has to go at the end of the struct or every row
// here shifts. Expected columns are listed in the order the rows are written, not by time. In the
// sign case, for instance, the 1400 row comes first and takes pin 01, the three chained rows share
// 03 and the two upward 1300 rows share 04.
const std::vector<PassCase>& passCases() {
  static const std::vector<PassCase> cases = {
      {"sign and chainedness share pins", u"fireone_fm", u"#99-#32", u"[eventTime anglePlusMinusZero chainNoChain]",
       u"[]", 99, kSignRows, "01,01,01,01,01,01,01,01", "01,02,03,02,03,04,03,04"},
      {"later rows reach back into slat B", u"apex_m144", u"#99-L-#12", u"[eventTime]", u"[position]", 2, apexRows(),
       "01-A,01-A,01-A,01-A,01-A,01-A,01-A,01-A,01-A,01-A,01-A,01-A,01-B,02-A,03-A,"
       "01-B,01-B,01-B,01-B,01-B,01-B,01-B,01-B,01-B,01-B,01-B,01-C",
       "01,02,03,04,05,06,07,08,09,10,11,12,01,01,01,02,03,04,05,06,07,08,09,10,11,12,01"},
      {"one row a pin, chains on their leader's pin", u"fireone_fm", u"#99-#32", u"[eventTime]", u"[]", 1, kChainRows,
       "01,01,01,01,01,01,01", "03,01,02,03,02,03,02"},
      {"chained and unchained rows on modules of their own", u"fireone_fm", u"#99-#32", u"[eventTime]",
       u"[chainNoChain]", 1, kChainRows, "02,01,02,02,02,02,02", "02,01,01,02,01,02,01"},
      {"a module per chain", u"fireone_fm", u"#99-#32", u"[eventTime]", u"[chainRef]", 1, kChainRows,
       "03,01,02,03,02,03,02", "01,01,01,01,01,01,01"},
      {"a full pin sends the third row on", u"fireone_fm", u"#99-#32", u"[eventTime]", u"[]", 2,
       u"[{[eventTime 1300] [position posa]} {[eventTime 1310] [position posa]} {[eventTime 1300] [position posb]}"
       u" {[eventTime 1310] [position posb]} {[eventTime 1300] [position posc]} {[eventTime 1310] [position posc]}]",
       "01,01,01,01,01,01", "01,02,01,02,03,04"},
      {"positions and angles on modules of their own", u"fireone_fm", u"#99-#32", u"[eventTime]",
       u"[position angleComposite]", 2, kAngleRows, "01,02,03,03,01,03,02,01,01", "01,01,01,02,01,03,02,02,03"},
      {"rows beyond the rail limit get error", u"fireone_fm", u"#99-#32", u"[eventTime]", u"[position angleComposite]",
       2, kAngleRows, "01,02,error,error,01,error,02,01,01", "01,01,error,error,01,error,02,02,03", 200},
      {"followers of another size cannot share; no module part", u"fireone_fm", u"#32",
       u"[eventTime size chainNoChain]", u"[]", 99, sizeRows(u"1400"), "error,,,,error,error,,,",
       "error,01,02,03,error,error,02,01,04"},
      {"the same with a module part", u"fireone_fm", u"#99-#32", u"[eventTime size]", u"[chainNoChain]", 99,
       sizeRows(u"1300"), "error,01,02,02,error,error,02,01,01", "error,01,01,02,error,error,01,02,03"},
      {"two rows at 1310 share each pin, the third opens the next", u"fireone_fm", u"#99-#32", u"[eventTime]",
       u"[position]", 2, turnRows(), "01,02,03,01,02,03,01,02,03,01,02,03", "01,01,01,02,02,02,02,02,02,03,03,03"},
  };
  return cases;
}

// Rows with addressFlags 1 bring their address with them and keep it, and the others must fit
// around them. In the first case modules 01 and 02 are held, so the open rows get 00 and 03. In
// the second, slats have two pins: the open .075 rows take the free pin 2 of 01-A and then 01-B,
// while the .05 rows go to module 02.
const std::vector<PassCase>& lockedCases() {
  static const std::vector<PassCase> cases = {
      {"open rails beyond the current rail are passed over", u"cobra_18m_10ths", u"99-#18", u"[eventTime]",
       u"[position]", 10,
       u"[{[eventTime 1300] [position posa]} {[eventTime 1400] [position posb]}"
       u" {[eventTime 1300] [position posc] [addressFlags 1] [moduleType cobra_18m_10ths] [railAddress \"01\"]"
       u" [pinAddress \"01\"]}"
       u" {[eventTime 1300] [position posd] [addressFlags 1] [moduleType cobra_18m_10ths] [railAddress \"02\"]"
       u" [pinAddress \"01\"]}]",
       "00,03,01,02", "01,01,01,01"},
      {"a locked row's slat is filled by rows that may share its module", u"apex_m144", u"#99-L-#2", u"[eventTime]",
       u"[position size]", 2,
       u"[{[eventTime 1300] [position posa] [size .075] [addressFlags 1] [moduleType apex_m144]"
       u" [railAddress \"01-A\"] [pinAddress \"1\"]}"
       u" {[eventTime 1310] [position posa] [size .05]} {[eventTime 1320] [position posa] [size .05]}"
       u" {[eventTime 1400] [position posa] [size .075]} {[eventTime 1410] [position posa] [size .075]}]",
       "01-A,02-A,02-A,01-A,01-B", "1,1,2,2,1"},
  };
  return cases;
}

// An empty pins text means that the pins of that case are not compared. In the adjustable-row
// case, tilts -10, -20 and 30 each claim a group of three tubes (0, 3, 6), and the second -10
// joins the first group at tube 1. In the last case the 15-tube rack has groups for 75, 120 and
// 100 mm, so 100 mm shells skip to tubes 10 to 14.
const std::vector<RackCase>& rackCases() {
  static const std::vector<RackCase> cases = {
      {"five tubes, then a row without a rack",
       u"{[s75 {[partType shell] [size .075]}] [r100 {[partType rack] [numTubes 5] [size .075]}]}",
       u"[{[partNumber r100] [position posa] [rackAngle [0 0 0]]}"
       u" {[partNumber r100] [position posb] [rackAngle [0 0 0]]}]",
       aimedRows(u"s75", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}), u"[position angleComposite]",
       "01,02,03,04,05,06", "1000,1000,1000,1000,1000,undefined", "0,1,2,3,4,undefined"},
      {"each group of an adjustable row takes the angle of its first event",
       u"{[s100 {[partType shell] [size 100000.2]}]"
       u" [r100 {[partType rack] [numTubes 5] [size 75000.2]}]"
       u" [r101 {[partType rack] [numTubes 5] [size 100000.2]}]"
       u" [r102 {[partType rack] [numTubes 9] [size 100000.2] [vdl \"adjustable_row_angle (3) (3) (3)\"]}]}",
       rackRows(
           {{u"r100", u"0 0 0"}, {u"r100", u"0 0 0"}, {u"r100", u"0 0 0"}, {u"r101", u"0 0 0"}, {u"r102", u"0 0 0"}}),
       aimedRows(u"s100", {{90, -10}, {90, -20}, {90, 30}, {90, -10}}), u"[position]", "", "1004,1004,1004,1004",
       "0,3,6,1"},
      {"fixed rows of four turned racks", kFixedRowParts,
       rackRows({{u"r200", u"0 0 0"}, {u"r200", u"90 0 0"}, {u"r200", u"90 20 0"}, {u"r200", u"0 20 0"}}),
       aimedRows(u"s100", {{0, 0},
                           {0, -45},
                           {90, -30},
                           {80, -30},
                           {70, -30},
                           {0, 30},
                           {0, 20},
                           {-59.4, 35.5},
                           {90, 20},
                           {30.6, 35.5}}),
       u"[]", "", "1000,1001,1000,undefined,undefined,1001,1003,1003,1002,1002", "3,6,0,undefined,undefined,0,3,0,3,0"},
      {"a fixed row takes the events that point its way",
       u"{[s100 {[partType shell] [size 100000.2]}]"
       u" [r100 {[partType rack] [numTubes 5] [size 75000.2]}]"
       u" [r102 {[partType rack] [numTubes 9] [size 100000.2] [vdl \"-30 (3) (3) 45 (3)\"]}]}",
       rackRows({{u"r100", u"0 0 0"}, {u"r100", u"0 0 0"}, {u"r100", u"0 0 0"}, {u"r102", u"0 0 0"}}),
       aimedRows(u"s100", {{0, 0}, {90, 45}, {90, -30}, {90, -30}}), u"[position]", "", "1003,1003,1003,1003",
       "3,6,0,1"},
      {"rack types and the part types a rack takes",
       u"{[c1 {[partType cake] [size .075]}] [s1 {[partType shell] [size .075]}] [s2 {[partType shell] [size .075]}]"
       u" [rc {[partType rack] [numTubes 5] [size .075] [vdl \"cake\"]}]"
       u" [rcf {[partType rack] [numTubes 5] [size .075] [vdl \"cake_or_fountain\"]}]"
       u" [rn {[partType rack] [numTubes 5] [size .075]}]}",
       u"[{[partNumber rc] [position posa] [rackAngle [0 0 30]]} {[partNumber rcf] [position posa] [rackAngle [0 0 "
       u"30]]}"
       u" {[partNumber rn] [position posa] [rackAngle [0 0 30]]}"
       u" {[partNumber rn] [position posa] [rackAngle [0 0 30]] [rackType my_rack]}]",
       joined({u"{[eventTime 1300] [position posa] [pan 90] [tilt -30] [partNumber c1]}",
               u"{[eventTime 1301] [position posa] [pan 90] [tilt -30] [partNumber c1]}",
               u"{[eventTime 1302] [position posa] [pan 90] [tilt -30] [partNumber c1]}",
               u"{[eventTime 1303] [position posa] [pan 90] [tilt -30] [partNumber c1]}",
               u"{[eventTime 1304] [position posa] [pan 90] [tilt -30] [partNumber c1]}",
               u"{[eventTime 1305] [position posa] [pan 90] [tilt -30] [partNumber c1]}",
               u"{[eventTime 1305] [position posa] [pan 90] [tilt -30] [partNumber s1]}",
               u"{[eventTime 1305] [position posa] [pan 90] [tilt -30] [partNumber s2] [rackType my_rack]}"}),
       u"[position angleComposite]", "01,02,03,04,05,06,06,07", "1000,1000,1000,1000,1000,1001,1002,1003",
       "0,1,2,3,4,0,0,0"},
      {"an upright rack refuses a tilted event",
       u"{[s75 {[partType shell] [size .075]}] [r100 {[partType rack] [numTubes 5] [size .075]}]}",
       u"[{[partNumber r100] [position posa] [rackAngle [0 0 0]]}]", aimedRows(u"s75", {{0, 0}, {0, 30}, {0, 0}}),
       u"[position angleComposite]", "", "1000,undefined,1000", "0,undefined,1"},
      // The first group of the pitched rack has the rack's 75 mm tubes;
      // the others take any size.
      {"a pitched adjustable row and a turned rack of any size",
       u"{[s100 {[partType shell] [size 100000.2]}]"
       u" [ra {[partType rack] [numTubes 9] [size 75000.2]"
       u" [vdl \"adjustable_row_angle (3) (3 x any_size -15 -10 -5) (3 x any_size)\"]}]"
       u" [rb {[partType rack] [numTubes 9] [size 75000.2] [vdl \"any_size\"]}]}",
       u"[{[partNumber ra] [position posa] [rackAngle [90 40 0]]} {[partNumber rb] [position posa] [rackAngle [90 0 "
       u"0]]}]",
       aimedRows(u"s100", {{48, 48.4}, {48, 48.4}, {42.6, 51.1}, {0, 0}}), u"[position]", "",
       "1000,1000,undefined,1001", "6,7,undefined,0"},
      {"shells go to racks of their size",
       u"{[oe {[partType other_effect]}] [ne {[partType not_an_effect]}]"
       u" [s75 {[partType shell] [size 75000.2]}] [s100 {[partType shell] [size 100000.2]}]"
       u" [r75 {[partType rack] [numTubes 5] [size 75000.2]}] [r100 {[partType rack] [numTubes 5] [size 100000.2]}]"
       u" [rmix {[partType rack] [numTubes 15] [vdl \"(5x75mm)(5x120mm)(5x100mm)\"]}]"
       u" [r5 {[partType rack] [numTubes 5] [vdl \"(5x100mm)\"]}]}",
       u"[{[partNumber r75] [position posa] [rackAngle [0 0 0]]} {[partNumber r100] [position posa] [rackAngle [0 0 "
       u"0]]}"
       u" {[partNumber rmix] [position posa] [rackAngle [0 0 0]]} {[partNumber r5] [position posa] [rackAngle [0 0 "
       u"0]]}]",
       joined({u"{[eventTime 1000] [position posa] [partNumber oe]}",
               u"{[eventTime 1001] [position posa] [partNumber ne]}",
               u"{[eventTime 1100] [position posa] [partNumber s75]}",
               u"{[eventTime 1101] [position posa] [partNumber s75]}",
               u"{[eventTime 1102] [position posa] [partNumber s75]}",
               u"{[eventTime 1103] [position posa] [partNumber s75]}",
               u"{[eventTime 1104] [position posa] [partNumber s75]}",
               u"{[eventTime 1105] [position posa] [partNumber s75]}",
               u"{[eventTime 1200] [position posa] [partNumber s100]}",
               u"{[eventTime 1200] [position posa] [partNumber s100]}",
               u"{[eventTime 1201] [position posa] [partNumber s100]}",
               u"{[eventTime 1201] [position posa] [partNumber s100]}",
               u"{[eventTime 1202] [position posa] [partNumber s100]}",
               u"{[eventTime 1202] [position posa] [partNumber s100]}",
               u"{[eventTime 1203] [position posa] [partNumber s100]}",
               u"{[eventTime 1203] [position posa] [partNumber s100]}",
               u"{[eventTime 1204] [position posa] [partNumber s100]}",
               u"{[eventTime 1204] [position posa] [partNumber s100]}",
               u"{[eventTime 1205] [position posa] [partNumber s100]}"}),
       u"[position angleComposite]", "01,,02,03,04,05,06,07,08,08,09,09,10,10,11,11,12,12,13",
       "undefined,undefined,1000,1000,1000,1000,1000,1002,1001,1001,1001,1001,1001,1002,1002,1002,1002,1002,1003",
       "undefined,undefined,0,1,2,3,4,0,0,1,2,3,4,10,11,12,13,14,0", false},
  };
  return cases;
}

// Names are compared exactly, and both tables share one set of names: if one were used twice, the
// entry in passCases would be found first. The pointer leads into a table that is not changed
// after it is built, so callers may keep it.
const PassCase* passCaseNamed(const char* name) {
  for (const std::vector<PassCase>* list : {&passCases(), &lockedCases()})
    for (const PassCase& c : *list)
      if (std::strcmp(c.name, name) == 0) return &c;
  return nullptr;
}

// Searches the rack table alone, so a pass case's name gives null here.
const RackCase* rackCaseNamed(const char* name) {
  for (const RackCase& c : rackCases())
    if (std::strcmp(c.name, name) == 0) return &c;
  return nullptr;
}

// Racks are not switched on, and the rows get their positions from the shared position map, so a
// case may use posa to posd.
Columns runPassCase(const PassCase& c) {
  Vey_addressing::Request::Texts texts;
  texts.positions = kPositions;
  // A pointer into the case's own string, so the case has to outlive the run; those in the tables
  // do.
  texts.rows = c.rows.c_str();
  texts.pinKeys = c.pinKeys;
  texts.moduleKeys = c.moduleKeys;
  texts.railAddressTemplate = c.railTemplate;
  texts.maxRowsPerPin = c.maxRowsPerPin;
  texts.moduleType = U::internSymbol(c.moduleType);
  // With a limit of 200, modules "01" (rail 0) and "02" (rail 100) still get addresses, while "03"
  // (rail 200) expects error.
  texts.railLimit = c.railLimit;
  // The rows of these cases name no part and no parts text is given, so they are addressed without
  // regard to being effects.
  texts.addressNonEffects = true;
  return run(texts);
}

// Fixes the module type, the pin key and the rows per pin for all rack cases, so a case chooses
// only its parts, racks, rows and module keys, and whether non-effects get addresses.
Columns runRackCase(const RackCase& c) {
  Vey_addressing::Request::Texts texts;
  texts.useRacks = true;
  texts.parts = c.parts;
  texts.racks = c.racks.c_str();
  texts.positions = kPositions;
  texts.rows = c.rows.c_str();
  texts.pinKeys = u"[eventTime]";
  texts.moduleKeys = c.moduleKeys;
  // Together with the eventTime key this puts two rows of equal time on one pin: in the size case
  // the two shells at 1200 both expect pin 08.
  texts.maxRowsPerPin = 2;
  texts.moduleType = S::fireone_fm.get();
  // Only the size case turns this off. There the not_an_effect row expects an empty pin, while the
  // other_effect row before it still expects 01.
  texts.addressNonEffects = c.addressNonEffects;
  return run(texts);
}

namespace {

// Returns 1 for a difference and 0 for a match, so callers add the results up to a count of failed
// checks.
int columnIs(const char* caseName, const char* what, const std::string& was, const std::string& expected) {
  if (was == expected) return 0;
  U_LOG(u"self-test check failed: ~p, ~p: expected ~p, was ~p", U_val::newText(ascii(caseName).c_str()),
        U_val::newText(ascii(what).c_str()), U_val::newText(ascii(expected).c_str()),
        U_val::newText(ascii(was).c_str()));
  return 1;
}

// Stands for a case that could not be compared at all; it counts as one failure however many
// columns the case has.
int missing(const char* name, const std::string& failure) {
  U_LOG(u"self-test check failed: ~p: ~p", U_val::newText(ascii(name).c_str()), U_val::newText(ascii(failure).c_str()));
  return 1;
}

}  // namespace

// Gives 0 to 2. Adding the two results, rather than joining them with ||, makes sure that both
// columns are compared and logged even when the first one differs.
int checkPassCase(const char* name) {
  const PassCase* c = passCaseNamed(name);
  if (!c) return missing(name, "no such case");
  Columns out = runPassCase(*c);
  if (!out.failure.empty()) return missing(name, out.failure);
  return columnIs(name, "rails", out.rails, c->rails) + columnIs(name, "pins", out.pins, c->pins);
}

// Gives 0 to 3, or 0 to 2 for a case without expected pins.
int checkRackCase(const char* name) {
  const RackCase* c = rackCaseNamed(name);
  if (!c) return missing(name, "no such case");
  Columns out = runRackCase(*c);
  if (!out.failure.empty()) return missing(name, out.failure);
  int failures =
      columnIs(name, "racks", out.racks, c->racksColumn) + columnIs(name, "tubes", out.tubes, c->tubesColumn);
  // Without this test, a case that leaves its pins open would fail against the real pins.
  if (!c->pins.empty()) failures += columnIs(name, "pins", out.pins, c->pins);
  return failures;
}

namespace {

// Undoes the joining done by column and keeps empty cells, so "01,,02" gives three. An empty text
// gives one empty cell, and the result therefore has at least one entry.
std::vector<std::string> cells(const std::string& column) {
  std::vector<std::string> out;
  size_t start = 0;
  // The condition both finds the next comma and stops the loop. What follows the last comma is
  // left over and is added after the loop.
  for (size_t comma; (comma = column.find(',', start)) != std::string::npos; start = comma + 1)
    out.push_back(column.substr(start, comma - start));
  out.push_back(column.substr(start));
  return out;
}

}  // namespace

// Checks a part of a rack case: only the rows whose expected rack is among racks, each as a rack
// and tube pair. For the size case and rack 1003 that is the last row alone, compared as "1003/0
// ".
int checkRackCaseRows(const char* name, const std::vector<std::string>& racks) {
  const RackCase* c = rackCaseNamed(name);
  if (!c) return missing(name, "no such case");
  Columns out = runRackCase(*c);
  if (!out.failure.empty()) return missing(name, out.failure);
  const std::vector<std::string> wantRacks = cells(c->racksColumn), wantTubes = cells(c->tubesColumn);
  const std::vector<std::string> gotRacks = cells(out.racks), gotTubes = cells(out.tubes);
  if (gotRacks.size() != wantRacks.size() || gotTubes.size() != wantTubes.size())
    return columnIs(name, "rows", out.racks, c->racksColumn);
  std::string want, got;
  for (size_t i = 0; i < wantRacks.size(); ++i) {
    bool chosen = false;
    // The choice goes by the expected rack, not the one the row got, so a row that should be in a
    // chosen rack but landed elsewhere shows up as a difference. Naming "undefined" picks the rows
    // that expect no rack.
    for (const std::string& r : racks) chosen = chosen || wantRacks[i] == r;
    if (!chosen) continue;
    want += wantRacks[i] + "/" + wantTubes[i] + " ";
    got += gotRacks[i] + "/" + gotTubes[i] + " ";
  }
  // Two empty texts would compare as equal, so a misspelt rack would pass without checking
  // anything; it is counted as a failure instead.
  if (want.empty()) return missing(name, "no row expected in those racks");
  return columnIs(name, "racks and tubes", got, want);
}

}  // namespace Vey_addresserSelfTests

// The tables text of the shows the show benches load: EVENTS script rows at
// 50 positions with 300 parts, their settings and, with the other tables,
// blueprints, camera key frames and songs as well.
#pragma once

#include <initializer_list>
#include <string>

#include "u/array/u_array.h"
#include "u/text/u_string.h"
#include "u/value/u_val.h"

namespace benchShowTables {

inline U_val row(std::initializer_list<std::u16string> cells) {
  U_val out = U_val::newArray();
  for (const std::u16string& cell : cells) out.getArrayZ()->push(U_val::newText(cell.c_str()));
  return out;
}

inline std::u16string num(long n) { return U_string::fromUtf8String(std::to_string(n)); }

inline U_val tablesRows(int events, bool otherTables) {
  U_val rows = U_val::newArray();
  U_array* r = rows.getArrayZ();
  r->push(row({u"##positionsHeader", u"position", u"coordinates", u"positionNotes"}));
  for (int i = 0; i < 50; ++i)
    r->push(row({u"##positionsRow", u"Pos" + num(i), num(i * 3) + u",0," + num(-i), u"front line"}));
  r->push(row({u"##partsHeader", u"partNumber", u"description", u"duration"}));
  for (int i = 0; i < 300; ++i)
    r->push(row({u"##partsRow", u"PN-" + num(i), u"3\" red peony with gold tail", num(2500 + i)}));
  // The column keys the show tables text uses; rows whose header names none
  // of a table's columns, or that lack its reference column, do not load.
  if (otherTables) {
    r->push(row({u"##blueprintsHeader", u"type", u"blueprint", u"blueprintNotes"}));
    for (int i = 0; i < 10; ++i) r->push(row({u"##blueprintsRow", u"script", u"Blueprint " + num(i), u"rack"}));
  }
  r->push(row({u"##perShowSettingsHeader", u"settingName", u"settingValue"}));
  r->push(row({u"##perShowSettingsRow", u"durationMs", num(60000 + events * 100L)}));
  if (otherTables) {
    r->push(row({u"##cameraHeader", u"type", u"keyFrameTime", u"cameraCoordinates", u"lookAtCoordinates"}));
    for (int i = 0; i < 40; ++i)
      r->push(row({u"##cameraRow", u"key_frame", num(i * 5), num(i) + u",20,-100", u"0,0,0"}));
    r->push(row({u"##songsHeader", u"songRef", u"songName", u"startTime", u"duration"}));
    for (int i = 0; i < 2; ++i) r->push(row({u"##songsRow", num(i + 1), u"Song" + num(i), num(i * 300), u"300"}));
  }
  r->push(row({u"##scriptHeader", u"actionTime", u"partNumber", u"position", u"pan", u"scriptNotes"}));
  for (int i = 0; i < events; ++i)
    r->push(row({u"##scriptRow", num(1 + i / 10) + u"." + num(i % 10), u"PN-" + num(i % 300), u"Pos" + num(i % 50),
                 num(i % 90), u"cue"}));
  return rows;
}

}  // namespace benchShowTables

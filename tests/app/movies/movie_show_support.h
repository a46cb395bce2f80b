// Shows the movie tests render: a stereo tone placed as a song (its file in
// the asset cache, where the jobs open it), and an effect fired at a time.
#pragma once

#include <catch.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "app/model/vey_asset_cache.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/sound/k_sound_self_test_support.h"
#include "k/table/k_row_store_api.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace movieShow {

// A 440 Hz stereo tone of ms milliseconds written at tonePath, copied into
// the asset cache and placed in the show as the song "Tune" at startMs.
inline void addToneSong(Vey_show* show, const std::u16string& tonePath, int32_t startMs, int32_t ms) {
  namespace fs = std::filesystem;
  REQUIRE(K_soundSelfTest::writeTone(tonePath, 440, 12000, uint32_t(ms), 44100, 2));
  const std::vector<uint8_t> bytes = K_soundSelfTest::readBytes(tonePath);
  U_symbol* archival = Vey_assetCache::filename(u"audio", bytes.data(), uint32_t(bytes.size()));
  REQUIRE(archival);
  const fs::path cached(U_string::toUtf8String(Vey_assetCache::pathname(archival->name_).getWcsPermissive()));
  fs::create_directories(cached.parent_path());
  fs::copy_file(U_string::toUtf8String(tonePath.c_str()), cached, fs::copy_options::overwrite_existing);
  REQUIRE(show->addSongAsset(archival->name_, ms, nullptr, 0) == Ok);
  U_val rows = U::read(U_val::newFormatted(u"[{[songRef 1] [songName Tune] [startTime ~p] [duration ~p]}]",
                                           U_val(int(startMs)), U_val(int(ms)))
                           .getWcsPermissive());
  REQUIRE(show->tables().session(Vey_tables::KindSongs)->rowStore()->addRows(nullptr, rows.getArrayZ()) == Ok);
  show->setSongArchivalName(U::internSymbol(u"Tune"), archival);
}

// One event of an effect of the description at the time, at a new
// position about 250 m ahead of the camera a new 3D view starts with (120 m
// south of the origin), its part (of the part number) in the show's parts.
inline void addEffect(Vey_show* show, const char16_t* description, int32_t timeMs, const char16_t* partNumber = u"P1") {
  const U_dvec3 origin(0, 0, -130);
  REQUIRE(show->addPositions(1, &origin) == Ok);
  U_val parts =
      U::read(U_val::newFormatted(u"[{[partNumber ~p] [description \"~p\"]}]", U_val(partNumber), U_val(description))
                  .getWcsPermissive());
  // The effect the part fires is its vdl.
  parts[0].setAtKey(S::vdl.get(), U_val(U::internSymbol(description)));
  REQUIRE(show->tables().session(Vey_tables::KindParts)->rowStore()->addRows(nullptr, parts.getArrayZ()) == Ok);
  REQUIRE(show->addEvents(1, parts[0].getMapZ(), timeMs, false, true, -1) == Ok);
}

}  // namespace movieShow

// The per-user asset cache (temp/asset_cache): where a show's model and song
// files live under their archival names, and how those names are made.
//
// Invariant: a pathname is only ever made for a plain file name, so a name
// read from a show file ("../../x", "/etc/passwd", "a/b") can never reach a
// file outside the cache folder.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

namespace Vey_assetCache {

// The longest archival name, in bytes (ASCII: one byte per unit).
constexpr size_t kMaxArchivalNameLength = 255;

// One plain file name: 1 to 255 of A-Z a-z 0-9 . _ -, and not "." or "..".
bool isArchivalName(const char16_t* name);
// The absolute pathname of the archival name in the cache folder; undefined
// when the name is not an archival name.
U_val pathname(const char16_t* name);
// The archival name of bytes of a kind ("waveform", "audio", "modelv3"):
// "asset-<kind>-<SHA-1 of the bytes, 40 lower-case hexadecimal digits>.bin",
// as a symbol.
U_symbol* filename(const char16_t* kind, const uint8_t* bytes, uint32_t length);

}  // namespace Vey_assetCache

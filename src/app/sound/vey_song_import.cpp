// Peaks for the timeline and the audio sniff of the soundtrack import (see
// vey_song_import.h).
#include "app/sound/vey_song_import.h"

#include <algorithm>
#include <cmath>
#include <cstring>

std::vector<uint8_t> Vey_songImport::newWaveformPeaks(const uint8_t* bytes, uint32_t count, double sourceRate,
                                                      double targetRate) {
  std::vector<uint8_t> out;
  if (!bytes || count == 0 || !(sourceRate > 0) || !(targetRate > 0)) return out;
  const double outCount = std::floor(double(count) / sourceRate * targetRate);
  if (!(outCount >= 1)) return out;
  out.assign(size_t(outCount), 0);
  size_t p = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    size_t end = std::min(size_t(std::floor(double(i + 1) * sourceRate / targetRate + 0.5)), size_t(count));
    uint8_t top = bytes[std::min(p, size_t(count) - 1)];
    for (size_t k = p + 1; k < end; ++k) top = std::max(top, bytes[k]);
    out[i] = top;
    if (end >= count) break;
    p = std::max(end, p);
  }
  return out;
}

bool Vey_songImport::looksLikeAudio(const uint8_t* bytes, uint32_t length) {
  if (!bytes || length < 4) return false;
  auto starts = [&](const char* tag, uint32_t at = 0) {
    size_t n = std::strlen(tag);
    return length >= at + n && std::memcmp(bytes + at, tag, n) == 0;
  };
  if (starts("RIFF") && starts("WAVE", 8)) return true;
  if (starts("fLaC") || starts("OggS") || starts("ID3")) return true;
  // An MPEG audio frame: the 11-bit sync, a known version and layer, a
  // bitrate index other than 15 and a known sample rate.
  const uint8_t b1 = bytes[1], b2 = bytes[2];
  const bool sync = bytes[0] == 0xFF && (b1 & 0xE0) == 0xE0;
  const bool version = ((b1 >> 3) & 3) != 1;
  const bool layer = ((b1 >> 1) & 3) != 0;
  const bool bitrate = (b2 >> 4) != 15 && (b2 >> 4) != 0;
  const bool rate = ((b2 >> 2) & 3) != 3;
  return sync && version && layer && bitrate && rate;
}

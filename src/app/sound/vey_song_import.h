// What importing a soundtrack needs beside the job itself: the peaks of a
// song resampled for the timeline's zoom, and the test that tells an audio
// file by its first bytes before anything is copied into the asset cache.
#pragma once

#include <cstdint>
#include <vector>

struct Vey_appFactories;

namespace Vey_songImport {

// The largest file the importer copies: a bigger pick is refused before
// it is read.
constexpr int64_t kMaxAudioFileBytes = int64_t(2) * 1024 * 1024 * 1024 - 1;

// The peaks of count bytes made at sourceRate per second, resampled to
// targetRate per second: floor(count / sourceRate × targetRate) bytes, each
// the largest of the input bytes its bin covers. Empty for rates that are
// not positive.
std::vector<uint8_t> newWaveformPeaks(const uint8_t* bytes, uint32_t count, double sourceRate, double targetRate);

// True when the bytes begin as a file the audio library reads: RIFF/WAVE,
// FLAC, Ogg, an ID3 tag or an MPEG audio frame header.
bool looksLikeAudio(const uint8_t* bytes, uint32_t length);

}  // namespace Vey_songImport

// Fills the factory table's soundtrack importer entry with the importer of
// :loadSong jobs on the application (vey_app_audio_importer.cpp).
void installAppAudioImporter(Vey_appFactories& factories);

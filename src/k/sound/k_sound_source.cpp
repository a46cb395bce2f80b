// Opening a sound file by its extension and then its content, and decoding a
// source whole for buffered voices.
#include "k/sound/k_sound_source.h"

#include <algorithm>
#include <cctype>

#include "u/value/u_read_budget.h"

namespace {

// Extensions libsndfile does not read: FFmpeg is asked first for these.
bool ffmpegFirst(const std::string& path) {
  size_t dot = path.find_last_of('.');
  size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  static const char* const kFfmpegExtensions[] = {"m4a", "aac", "mp4", "m4b", "wma", "webm", "mka", "ac3", "opus"};
  for (const char* e : kFfmpegExtensions)
    if (ext == e) return true;
  return false;
}

}  // namespace

bool K_soundSource::plausibleFormat(int channels, int rate) {
  return channels >= 1 && channels <= 8 && rate >= 1000 && rate <= 384000;
}

std::unique_ptr<K_soundSource> K_soundSource::open(const std::string& utf8Path) {
  if (utf8Path.empty()) return nullptr;
  bool ffmpegOnFirst = ffmpegFirst(utf8Path);
  std::unique_ptr<K_soundSource> source =
      ffmpegOnFirst ? newFfmpegSoundSource(utf8Path) : newSndfileSoundSource(utf8Path);
  if (!source) source = ffmpegOnFirst ? newSndfileSoundSource(utf8Path) : newFfmpegSoundSource(utf8Path);
  return source;
}

std::shared_ptr<const std::vector<int16_t>> K_soundSource::wholeSamples() {
  if (whole_) return whole_;
  uint64_t bytes = uint64_t(lengthFrames_) * uint64_t(channels_) * 2;
  if (lengthFrames_ <= 0 || bytes > U::readBudgetBytes()) return nullptr;
  if (!seek(0)) return nullptr;
  auto samples = std::make_shared<std::vector<int16_t>>(size_t(lengthFrames_) * size_t(channels_));
  int64_t done = 0;
  while (done < lengthFrames_) {
    int64_t n = read(samples->data() + size_t(done) * size_t(channels_), lengthFrames_ - done);
    if (n <= 0) break;
    done += n;
  }
  // A file shorter than its header said keeps what it holds.
  samples->resize(size_t(done) * size_t(channels_));
  if (done == 0) return nullptr;
  whole_ = samples;
  return whole_;
}

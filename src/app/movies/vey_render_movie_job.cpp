// A show's stretch into a movie, a PNG sequence or a soundtrack (see
// vey_render_movie_job.h).
#include "app/movies/vey_render_movie_job.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/movies/vey_movie_sound_track.h"
#include "app/movies/vey_show_frame_scene.h"
#include "app/render/vey_offscreen_frame.h"
#include "app/show/vey_show.h"
#include "k/files/k_file_names.h"
#include "k/files/k_safe_save.h"
#include "k/platform/desktop/k_video_encoder_api.h"
#include "k/platform/k_folders.h"
#include "k/platform/k_platform_api.h"
#include "k/text/k_time_text.h"
#include "k/util/k_fireworks_util.h"
#include "render/renderer/k_renderer.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/base/u_user_folder.h"
#include "u/text/u_format.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// A step renders frames for about this long (a slower frame still ends).
constexpr double kStepSeconds = 0.050;

U_symbol* sym(const char* name) { return U::internSymbolFromChars(name); }

}  // namespace

int32_t Vey_renderMovieJob::widthOfHeight(int32_t height) {
  switch (height) {
    case 480: return 640;
    case 720: return 1280;
    case 1080: return 1920;
    case 2160: return 3840;
    default: return 0;
  }
}

int32_t Vey_renderMovieJob::frameCount(double begin, double end, double fps, double factor) {
  if (!(fps > 0) || !(factor > 0) || !(end > begin)) return 0;
  const double count = std::ceil((end - begin) * (fps / factor));
  return count >= 2147483647.0 ? 0 : int32_t(count);
}

Vey_renderMovieJob::Vey_renderMovieJob(K_platformApi* platform, Vey_show* show,
                                       std::shared_ptr<Vey_showRendererApi> showRenderer, ShowIsOpen showIsOpen,
                                       U_array* args, bool soundtrackOnly, ParseOf parseOf)
    : platform_(platform),
      show_(show),
      showRenderer_(std::move(showRenderer)),
      showIsOpen_(std::move(showIsOpen)),
      parseOf_(std::move(parseOf)),
      soundtrack_(soundtrackOnly) {
  progressResult_ = U::read(u"{[progressFraction 0.0][progressMessageBig #[\"||Not started.\"]]}");
  if (!show_) {
    setError(vey_jobErrorMap(u"||The show was closed."));
    return;
  }
  // A soundtrack holds the songs alone, at normal speed.
  const double effectVolume = soundtrack_ ? 0 : vey_showNumberSetting(show_, S::playbackEffectVolumeScale.get());
  songVolume_ = vey_showNumberSetting(show_, S::playbackSongVolumeScale.get());
  fps_ = soundtrack_ ? 60 : vey_showNumberSetting(show_, S::movieRenderFps.get());
  U_val format;
  show_->perShowSettingValue(S::movieRenderOutputFormat.get(), &format);
  mp4_ = !soundtrack_ && format.isSymbol() && format.getSymbolZ() == S::mp4.get();
  if (!soundtrack_ && !mp4_) noAudio_ = true;
  factor_ = soundtrack_ ? 1 : vey_showNumberSetting(show_, sym("movieSlowMotionFactor"));
  // A slowed movie has no sound track.
  if (factor_ != 1) noAudio_ = true;
  begin_ = vey_showNumberSetting(show_, soundtrack_ ? S::soundTrackBeginTime.get() : S::movieRenderBeginTime.get());
  end_ = vey_showNumberSetting(show_, soundtrack_ ? S::soundTrackEndTime.get() : S::movieRenderEndTime.get());
  totalFrames_ = frameCount(begin_, end_, fps_, factor_);
  U_LOG(u"start_time_ ~p end_time_ ~p total_frame_count_ ~p", begin_, end_, totalFrames_);
  // A rate or factor of 0 would divide by zero, an empty stretch make no
  // frame (and, taken as an unsigned length, weeks of sound): refused
  // before anything is made.
  if (!(fps_ > 0)) {
    setError(vey_jobErrorMap(U::format(u"unhandled movieRenderFps ~p", fps_)));
    return;
  }
  if (!(factor_ > 0)) {
    setError(vey_jobErrorMap(U::format(u"unhandled movieSlowMotionFactor ~p", factor_)));
    return;
  }
  if (totalFrames_ <= 0) {
    setError(vey_jobErrorMap(u"||The end time must be after the begin time."));
    return;
  }
  height_ = soundtrack_ ? 1080 : int32_t(vey_showNumberSetting(show_, S::movieRenderHeight.get()));
  width_ = widthOfHeight(height_);
  if (width_ == 0) {
    U_LOG(u"unhandled movieRenderHeight ~p", height_);
    setError(vey_jobErrorMap(U::format(u"unhandled movieRenderHeight ~p", height_)));
    return;
  }
  const char16_t* path = args && args->length() > 0 ? K_string::scriptText(args->elementAsValue(0)) : nullptr;
  if (!path || !*path) {
    setError(vey_jobErrorMap(u"||No file name was given."));
    return;
  }
  stem_ = path;
  if (soundtrack_) output_ = K_fileNames::hasExtension(path, u"wav") ? stem_ : stem_ + u".wav";
  else if (mp4_) output_ = K_fileNames::hasExtension(path, u"mp4") ? stem_ : stem_ + u".mp4";
  if (noAudio_) return;

  const double limit = std::trunc((end_ - begin_) * 1000);
  if (!(limit < 4294967295.0)) {
    setError(vey_jobErrorMap(u"||The stretch is too long to record."));
    return;
  }
  audioLimitMs_ = uint32_t(limit);
  // A recording of the job's own: two jobs at once never share a file.
  static uint32_t recordings = 0;
  U::makeFolders(K_folders::inUserFolder(u"temp").toStdString());
  U_val wav = K_folders::inUserFolder(
      U_val::newFormatted(u"temp/movie-~p-~p.wav", U_val(platform_->processId()), U_val(int32_t(++recordings)))
          .getWcsPermissive());
  wavPathname_ = wav.getWcsPermissive() ? wav.getWcsPermissive() : u"";
  soundTrack_ = std::make_unique<Vey_movieSoundTrack>(platform_);
  if (soundTrack_->open(wavPathname_, effectVolume) != Ok) {
    fail(u"||The soundtrack could not be recorded.");
    return;
  }
  if (!soundtrack_) soundTrack_->scheduleEffects(show_, int64_t(std::ceil(begin_ * 1000)), parseOf_);
}

Vey_renderMovieJob::~Vey_renderMovieJob() {
  // An unfinished movie is removed by its writer; the recording goes with
  // its sound track.
  encoder_.reset();
  soundTrack_.reset();
}

int32_t Vey_renderMovieJob::videoBitRate(double base, int32_t width, int32_t height) {
  const double scale = std::max(1.0, double(width) * height / (1920.0 * 1080.0));
  const double rate = std::trunc(base * scale);
  return rate > 0 && rate < 2147483647.0 ? int32_t(rate) : 0;
}

void Vey_renderMovieJob::fail(const char16_t* message) {
  // No half movie at the user's name, no recording left behind.
  if (encoder_) encoder_->close();
  encoder_.reset();
  soundTrack_.reset();
  if (!isFinished()) setError(vey_jobErrorMap(message));
}

int Vey_renderMovieJob::cancel() {
  const int status = K_jobBase::cancel();
  if (status != Ok) return status;
  // The frames so far make a playable movie; one that cannot be finished
  // is removed by its writer.
  if (encoder_ && encoder_->finish() != Ok)
    U_LOG(u"the cancelled movie ~p could not be finished", U_val(output_.c_str()));
  encoder_.reset();
  soundTrack_.reset();
  return Ok;
}

std::u16string Vey_renderMovieJob::framePathname(int32_t index) const {
  U_array* name = U::format(u"~p.~000000d.png", U_val(stem_.c_str()), index);
  std::u16string text = name ? name->stringBuffer() : u"";
  U_array::release(name);
  return text;
}

int Vey_renderMovieJob::start(const U_val&) {
  updateProgress();
  return 0;
}

int Vey_renderMovieJob::step() {
  if (isFinished()) return 0;
  // Nothing of a closed show may be read.
  if (!showIsOpen_ || !showIsOpen_(show_)) {
    show_ = nullptr;
    fail(u"||The show was closed.");
    return 0;
  }
  if (!noAudio_ && !audioDone_) audioPass();
  else if (!soundtrack_ && !videoDone_) videoPass();
  platform_->sleep(1);
  updateProgress();
  return 0;
}

void Vey_renderMovieJob::audioPass() {
  const double started = U::nowSeconds();
  const int64_t beginMs = int64_t(std::ceil(begin_ * 1000));
  for (;;) {
    if (soundTrack_->recordMillisecond(show_, beginMs, songVolume_) != Ok) {
      fail(u"||The soundtrack could not be recorded.");
      return;
    }
    if (soundTrack_->recordedMs() >= audioLimitMs_) break;
    if (U::nowSeconds() - started > kStepSeconds) return;
  }
  audioDone_ = true;
  if (soundTrack_->finalize() != Ok) {
    fail(u"||The soundtrack could not be recorded.");
    return;
  }
  if (!soundtrack_) return;
  if (K_safeSave::replaceFileSafely(platform_, wavPathname_.c_str(), output_.c_str()) != Ok) {
    U_LOG(u"Error writing soundtrack ~p", U_val(output_.c_str()));
    fail(u"||Error writing file.");
    return;
  }
  soundTrack_->keepFile();
  soundTrack_.reset();
  openFolderOf(output_);
}

void Vey_renderMovieJob::videoPass() {
  Vey_masterContextScope context(platform_->services());
  std::shared_ptr<Renderer> renderer = context.current() ? platform_->getRenderer() : nullptr;
  if (!renderer) {
    fail(u"||The picture could not be rendered.");
    return;
  }
  if (mp4_ && !encoder_) {
    const int32_t videoRate =
        videoBitRate(vey_showNumberSetting(show_, S::movieRenderVideoBitrateBase.get()), width_, height_);
    const double audioBase = std::trunc(vey_showNumberSetting(show_, S::movieRenderAudioBitrateBase.get()));
    const int32_t audioRate = audioBase > 0 && audioBase < 2147483647.0 ? int32_t(audioBase) : 0;
    U_LOG(u"create video encoder width ~p height ~p fps ~p video_bitrate ~p audio_bitrate ~p", width_, height_,
          int32_t(fps_), videoRate, audioRate);
    const U_val sound = noAudio_ ? U_val() : U_val::newText(wavPathname_.c_str());
    if (K_videoEncoderApi::create(&encoder_, U_val::newText(output_.c_str()), int(fps_), videoRate, audioRate, width_,
                                  height_, sound) != Ok) {
      fail(u"||Error writing file.");
      return;
    }
    pixels_.assign(size_t(width_) * size_t(height_) * 3, 0);
  }
  const double started = U::nowSeconds();
  // One frame on every pass, then more while the pass has time left.
  do {
    if (renderFrame(*renderer) != Ok) return;
  } while (frameIndex_ < totalFrames_ && U::nowSeconds() - started <= kStepSeconds);
  if (frameIndex_ < totalFrames_) return;
  videoDone_ = true;
  if (!mp4_) {
    // A sequence is many files: the folder that holds them is opened.
    openFolderOf(stem_);
    return;
  }
  const int finished = encoder_->finish();
  encoder_.reset();
  soundTrack_.reset();
  if (finished != Ok) {
    fail(u"||Error writing file.");
    return;
  }
  // Handed to the desktop's player as a file, never as an address.
  U_val opened;
  platform_->openFileWithDefaultApp(&opened, output_.c_str());
}

void Vey_renderMovieJob::openFolderOf(const std::u16string& pathname) {
  const size_t cut = pathname.find_last_of(u"/\\");
  const std::u16string folder = cut == std::u16string::npos ? u"." : cut == 0 ? u"/" : pathname.substr(0, cut);
  U_val folderArgs = U_val::newArray({U_val::newText(folder.c_str())});
  platform_->openFolder(nullptr, folderArgs.getArrayZ());
}

int Vey_renderMovieJob::renderFrame(Renderer& renderer) {
  const double t = frameTime(frameIndex_);
  U_val scene = vey_showFrameScene(show_, showRenderer_.get(), t);
  const double gain = std::pow(2.0, vey_showNumberSetting(show_, S::cameraExposureStops_playback.get()));
  const double renderStarted = U::nowSeconds();
  std::vector<uint8_t> frame = vey_renderOffscreenFrame(renderer, scene, width_, height_, t, gain, !mp4_);
  const double renderMs = (U::nowSeconds() - renderStarted) * 1000;
  if (frame.empty()) {
    fail(u"||The picture could not be rendered.");
    return 1;
  }
  const double encodeStarted = U::nowSeconds();
  if (mp4_) {
    // The frame comes bottom row first; the writer takes the top first.
    const size_t row = size_t(width_) * 3;
    for (int32_t y = 0; y < height_; ++y)
      std::copy_n(frame.data() + size_t(height_ - 1 - y) * row, row, pixels_.data() + size_t(y) * row);
    if (encoder_->addFrame(pixels_.data()) != Ok) {
      fail(u"||Error writing file.");
      return 1;
    }
    U_LOG(u"movie frame ~p of ~p t=~000f render ~00fms encode ~00fms", frameIndex_, totalFrames_, t, renderMs,
          (U::nowSeconds() - encodeStarted) * 1000);
  } else {
    const std::u16string file = framePathname(frameIndex_);
    if (writePngFile(file.c_str(), width_, height_, frame.data(), true) != Ok) {
      fail(u"||Error writing file.");
      return 1;
    }
    U_LOG(u"movie frame ~p of ~p t=~000f render ~00fms encode ~00fms ~p", frameIndex_, totalFrames_, t, renderMs,
          (U::nowSeconds() - encodeStarted) * 1000, U_val(file.c_str()));
  }
  ++frameIndex_;
  return Ok;
}

void Vey_renderMovieJob::updateProgress() {
  if (isFinished()) return;
  U_val progress = U_val::newMap();
  if (!noAudio_ && !audioDone_) {
    const double ms = std::trunc(totalFrames_ / (fps_ / factor_) * 1000);
    const double fraction = ms >= 1 ? std::min(1.0, (soundTrack_ ? soundTrack_->recordedMs() : 0) / ms) : 0;
    progress.setAtKey(S::progressFraction.get(), U_val(fraction));
    progress.setAtKey(S::progressMessageBig.get(), U_val::newText(u"||Recording audio ..."));
    progressResult_ = progress;
    return;
  }
  if (soundtrack_ || videoDone_) {
    setSuccess(U_val(S::ok.get()));
    return;
  }
  progress.setAtKey(S::progressFraction.get(), U_val(double(frameIndex_) / totalFrames_));
  U_array* message = U::format(u"||Rendering frame {{~p}} of {{~p}}", frameIndex_ + 1, totalFrames_);
  progress.setAtKey(S::progressMessageBig.get(), U_val(false, message));
  progressResult_ = progress;
}

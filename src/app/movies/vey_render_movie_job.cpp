// A show's stretch into a movie, a PNG sequence or a soundtrack (see
// vey_render_movie_job.h).
#include "app/movies/vey_render_movie_job.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/movies/vey_movie_frame_writer.h"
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
#include "os/os_mmap.h"
#include "render/renderer/k_renderer.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/base/u_user_folder.h"
#include "u/text/u_format.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// A step renders frames for about this long (a slower frame still ends).
constexpr double kStepSeconds = 0.050;

U_symbol* sym(const char* name) { return U::internSymbolFromChars(name); }

// Megabytes for people, one decimal.
U_val megabytes(uint64_t bytes) { return U_val(std::round(double(bytes) / 1e5) / 10); }

// A count of bytes as a value: an int while one holds it.
U_val bytesValue(uint64_t bytes) { return bytes <= 2147483647u ? U_val(int32_t(bytes)) : U_val(double(bytes)); }

// The file's name without its folder.
std::u16string leafName(const std::u16string& pathname) {
  const size_t cut = pathname.find_last_of(u"/\\");
  return cut == std::u16string::npos ? pathname : pathname.substr(cut + 1);
}

// The size of the file in bytes, 0 when it cannot be read.
uint64_t fileBytes(const std::u16string& pathname) {
  std::error_code error;
  const auto bytes = std::filesystem::file_size(U_string::toUtf8String(pathname.c_str()), error);
  return error ? 0 : uint64_t(bytes);
}

}  // namespace

std::function<uint64_t()>& Vey_renderMovieJob::availableMemory() {
  static std::function<uint64_t()> probe = [] { return Os::availableMemoryBytes(); };
  return probe;
}

uint64_t Vey_renderMovieJob::bytesNeeded(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return 0;
  // The encoder's pictures in flight (its look-ahead holds a few dozen),
  // and the frames on their way to it: two pack buffers and the writer's
  // frames, four bytes a pixel each; beside the renderer's frames.
  constexpr uint64_t kEncoderBytesPerPixel = 60;
  const uint64_t frameBytes = uint64_t(width) * uint64_t(height) * 4;
  return Vey_offscreenFrames::bytesNeeded(width, height) + uint64_t(width) * uint64_t(height) * kEncoderBytesPerPixel +
         frameBytes * (2 + uint64_t(Vey_movieFrameWriter::buffersFor(size_t(frameBytes))));
}

std::u16string Vey_renderMovieJob::clockText(double seconds) {
  const int64_t whole = std::isfinite(seconds) && seconds > 0 ? int64_t(std::min(seconds, 3.6e8)) : 0;
  U_val text = whole >= 3600 ? U_val::newFormatted(u"~p:~00d:~00d", U_val(int32_t(whole / 3600)),
                                                   U_val(int32_t(whole / 60 % 60)), U_val(int32_t(whole % 60)))
                             : U_val::newFormatted(u"~p:~00d", U_val(int32_t(whole / 60)), U_val(int32_t(whole % 60)));
  return text.getWcsPermissive() ? text.getWcsPermissive() : u"";
}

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
    setError(vey_jobErrorMap(u"||Please open or create a show first."));
    return;
  }
  // A soundtrack holds the songs alone, at normal speed.
  const double effectVolume = soundtrack_ ? 0 : vey_showNumberSetting(show_, S::playbackEffectVolumeScale.get());
  songVolume_ = vey_showNumberSetting(show_, S::playbackSongVolumeScale.get());
  fps_ = soundtrack_ ? 60 : vey_showNumberSetting(show_, S::movieRenderFps.get());
  U_val format;
  show_->settings().perShowSettingValue(S::movieRenderOutputFormat.get(), &format);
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
  // Told before anything is rendered, not found out when the system ends
  // the program (and the unsaved show with it) for want of memory.
  const uint64_t needed = soundtrack_ ? 0 : bytesNeeded(width_, height_);
  const uint64_t available = availableMemory() ? availableMemory()() : UINT64_MAX;
  if (needed > available) {
    U_LOG(u"a movie of ~p x ~p needs ~p MB, ~p MB are available", width_, height_, megabytes(needed),
          megabytes(available));
    setError(vey_jobErrorMap(
        U::format(u"||A movie of {{~p x ~p}} needs about {{~p MB}} of memory, and only {{~p MB}} are free. Choose a "
                  u"smaller resolution, or close other programs.",
                  width_, height_, megabytes(needed), megabytes(available))));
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
  writer_.reset();
  encoder_.reset();
  soundTrack_.reset();
  releaseFrames();
}

void Vey_renderMovieJob::releaseFrames() {
  scene_ = U_val();
  if (frames_) {
    Vey_masterContextScope context(platform_->services());
    frames_.reset();
  }
  releaseFreeMemory();
}

void Vey_renderMovieJob::releaseFreeMemory() {
  if (memoryReleased_) return;
  memoryReleased_ = true;
  // The targets, the encoder's pictures and the driver's buffers went back
  // to the heap, which would keep them resident between what is still in
  // use: a second movie found them scattered and grew the program again.
  Os::releaseFreeHeapMemory();
}

int32_t Vey_renderMovieJob::videoBitRate(double base, int32_t width, int32_t height) {
  const double scale = std::max(1.0, double(width) * height / (1920.0 * 1080.0));
  const double rate = std::trunc(base * scale);
  return rate > 0 && rate < 2147483647.0 ? int32_t(rate) : 0;
}

void Vey_renderMovieJob::fail(const char16_t* message) {
  // No half movie at the user's name, no recording left behind.
  writer_.reset();
  if (encoder_) encoder_->close();
  encoder_.reset();
  soundTrack_.reset();
  releaseFrames();
  if (!isFinished()) setError(vey_jobErrorMap(message));
}

int Vey_renderMovieJob::cancel() {
  const int status = K_jobBase::cancel();
  if (status != Ok) return status;
  // A cancelled movie is no movie: the unfinished file goes, and a file
  // that had the name before keeps it.
  writer_.reset();
  if (encoder_) encoder_->close();
  encoder_.reset();
  soundTrack_.reset();
  releaseFrames();
  return Ok;
}

std::u16string Vey_renderMovieJob::framePathname(int32_t index) const {
  U_array* name = U::format(u"~p.~000000d.png", U_val(stem_.c_str()), index);
  std::u16string text = name ? name->stringBuffer() : u"";
  U_array::release(name);
  return text;
}

int Vey_renderMovieJob::start(const U_val&) {
  startedAt_ = U::nowSeconds();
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
  if (startedAt_ == 0) startedAt_ = U::nowSeconds();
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
    // The frames come as the tone map's bytes, read back without waiting
    // for each, and are copied out of the pack buffer as they are. Turning
    // their rows upright and leaving out the fourth byte was a pass over
    // every byte on this thread, which waits for the renderer besides; the
    // encoder's own conversion does it on the writer's thread, in the pass
    // it makes anyway. The writer encodes a frame there while the next one
    // renders.
    const size_t frameBytes = size_t(width_) * size_t(height_) * 4;
    writer_ = std::make_unique<Vey_movieFrameWriter>(encoder_, frameBytes, Vey_movieFrameWriter::ReadBackFrames{},
                                                     Vey_movieFrameWriter::buffersFor(frameBytes));
  }
  if (!frames_) {
    frames_ = std::make_unique<Vey_offscreenFrames>(width_, height_);
    framesStartedAt_ = U::nowSeconds();
  }
  const double started = U::nowSeconds();
  // One frame on every pass, then more while the pass has time left.
  do {
    if (renderFrame(*renderer) != Ok) return;
  } while (frameIndex_ < totalFrames_ && U::nowSeconds() - started <= kStepSeconds);
  if (frameIndex_ < totalFrames_) return;
  // The last frame is still on its way back.
  if (mp4_ && frames_->readsWaiting() > 0 &&
      !frames_->takeRead([this](const uint8_t* rgba) { return submitFrame(rgba) == Ok; })) {
    fail(u"||Error writing file.");
    return;
  }
  videoDone_ = true;
  // Still current: the targets' GL objects go on this context, and so do
  // the buffers and textures the scene alone held, which the renderer
  // would otherwise keep until its next frame.
  frames_.reset();
  scene_ = U_val();
  renderer->release_gl_objects();
  if (!mp4_) {
    releaseFreeMemory();
    // A sequence is many files: the folder that holds them is opened.
    openFolderOf(stem_);
    return;
  }
  const int finished = writer_->finish();
  writer_.reset();
  encoder_.reset();
  soundTrack_.reset();
  releaseFreeMemory();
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
  // The show's particles, terrain and models go into the scene once; each
  // frame moves its camera, and the renderer reads the particles at the
  // frame's time.
  if (scene_.isMap()) vey_placeFrameCamera(scene_, show_, t);
  else scene_ = vey_showFrameScene(show_, showRenderer_.get(), t);
  const double gain = std::pow(2.0, vey_showNumberSetting(show_, S::cameraExposureStops_playback.get()));
  const double renderStarted = U::nowSeconds();
  if (mp4_) {
    // The frame before this one, read back while this one rendered, goes
    // to the writer, which encodes it on its own thread.
    int submitted = Ok;
    double submitMs = 0;
    const bool rendered = frames_->renderAndRead(renderer, scene_, t, gain, [&](const uint8_t* rgba) {
      const double submitStarted = U::nowSeconds();
      submitted = submitFrame(rgba);
      submitMs = (U::nowSeconds() - submitStarted) * 1000;
      return submitted == Ok;
    });
    if (submitted != Ok) {
      fail(u"||Error writing file.");
      return 1;
    }
    if (!rendered) {
      fail(u"||The picture could not be rendered.");
      return 1;
    }
    U_LOG(u"movie frame ~p of ~p t=~000f render ~00fms encode ~00fms", frameIndex_, totalFrames_, t,
          (U::nowSeconds() - renderStarted) * 1000 - submitMs, submitMs);
    ++frameIndex_;
    return Ok;
  }
  const std::vector<uint8_t>& frame = frames_->render(renderer, scene_, t, gain, true);
  const double renderMs = (U::nowSeconds() - renderStarted) * 1000;
  if (frame.empty()) {
    fail(u"||The picture could not be rendered.");
    return 1;
  }
  const double encodeStarted = U::nowSeconds();
  const std::u16string file = framePathname(frameIndex_);
  if (writePngFile(file.c_str(), width_, height_, frame.data(), true) != Ok) {
    fail(u"||Error writing file.");
    return 1;
  }
  U_LOG(u"movie frame ~p of ~p t=~000f render ~00fms encode ~00fms ~p", frameIndex_, totalFrames_, t, renderMs,
        (U::nowSeconds() - encodeStarted) * 1000, U_val(file.c_str()));
  ++frameIndex_;
  return Ok;
}

int Vey_renderMovieJob::submitFrame(const uint8_t* rgba) {
  std::memcpy(writer_->nextFrame(), rgba, size_t(width_) * size_t(height_) * 4);
  return writer_->submit();
}

void Vey_renderMovieJob::updateProgress() {
  if (isFinished()) return;
  U_val progress = U_val::newMap();
  if (!noAudio_ && !audioDone_) {
    const double ms = std::trunc(totalFrames_ / (fps_ / factor_) * 1000);
    const double fraction = ms >= 1 ? std::min(1.0, (soundTrack_ ? soundTrack_->recordedMs() : 0) / ms) : 0;
    progress.setAtKey(S::progressFraction.get(), U_val(fraction));
    progress.setAtKey(S::progressMessageBig.get(), U_val::newText(u"||Recording audio ..."));
    progress.setAtKey(S::progressMessageSmall.get(), timesText());
    progressResult_ = progress;
    return;
  }
  if (soundtrack_ || videoDone_) {
    setSuccess(successMap());
    return;
  }
  progress.setAtKey(S::progressFraction.get(), U_val(double(frameIndex_) / totalFrames_));
  U_array* message = U::format(u"||Rendering frame {{~p}} of {{~p}}", frameIndex_ + 1, totalFrames_);
  progress.setAtKey(S::progressMessageBig.get(), U_val(false, message));
  progress.setAtKey(S::progressMessageSmall.get(), timesText());
  progressResult_ = progress;
}

U_val Vey_renderMovieJob::timesText() const {
  const double now = U::nowSeconds();
  const std::u16string elapsed = clockText(startedAt_ > 0 ? now - startedAt_ : 0);
  // The pace of the frames so far tells what is left; before the first
  // frame (and while the sound is recorded) it is not known yet.
  if (framesStartedAt_ > 0 && frameIndex_ > 0) {
    const double perFrame = (now - framesStartedAt_) / frameIndex_;
    const std::u16string left = clockText(std::ceil(perFrame * (totalFrames_ - frameIndex_)));
    return U_val(false, U::format(u"~p elapsed, about ~p left", U_val(elapsed.c_str()), U_val(left.c_str())));
  }
  return U_val(false, U::format(u"~p elapsed", U_val(elapsed.c_str())));
}

U_val Vey_renderMovieJob::successMap() const {
  U_val map = U_val::newMap();
  U_array* message = nullptr;
  if (soundtrack_ || mp4_) {
    const uint64_t bytes = fileBytes(output_);
    const double seconds = soundtrack_ ? double(audioLimitMs_) / 1000 : totalFrames_ / fps_;
    message = U::format(soundtrack_ ? u"||Soundtrack written: {{~p}} ({{~p MB}}, {{~0f s}})\nFolder: {{~p}}"
                                    : u"||Movie written: {{~p}} ({{~p MB}}, {{~0f s}})\nFolder: {{~p}}",
                        U_val(leafName(output_).c_str()), megabytes(bytes), seconds,
                        U_val(output_.substr(0, output_.size() - leafName(output_).size()).c_str()));
    map.setAtKey(sym("pathname"), U_val::newText(output_.c_str()));
    map.setAtKey(sym("bytes"), bytesValue(bytes));
    map.setAtKey(sym("durationSeconds"), U_val(seconds));
  } else {
    // A sequence: its first and last picture, and what they hold together.
    uint64_t bytes = 0;
    for (int32_t i = 0; i < totalFrames_; ++i) bytes += fileBytes(framePathname(i));
    const std::u16string first = framePathname(0), last = framePathname(totalFrames_ - 1);
    message =
        U::format(u"||{{~p}} pictures written: {{~p}} to {{~p}} ({{~p MB}}, {{~0f s}})", totalFrames_,
                  U_val(leafName(first).c_str()), U_val(leafName(last).c_str()), megabytes(bytes), totalFrames_ / fps_);
    map.setAtKey(sym("pathname"), U_val::newText(first.c_str()));
    map.setAtKey(sym("frameCount"), U_val(totalFrames_));
    map.setAtKey(sym("bytes"), bytesValue(bytes));
    map.setAtKey(sym("durationSeconds"), U_val(totalFrames_ / fps_));
  }
  map.setAtKey(sym("mySuccessMessage"), U_val(false, message));
  return map;
}

// A show's stretch into a PNG sequence (see vey_render_movie_job.h).
#include "app/movies/vey_render_movie_job.h"

#include <cmath>
#include <vector>

#include "app/movies/vey_show_frame_scene.h"
#include "app/render/vey_offscreen_frame.h"
#include "app/show/vey_show.h"
#include "k/platform/k_platform_api.h"
#include "k/text/k_time_text.h"
#include "k/util/k_fireworks_util.h"
#include "render/renderer/k_renderer.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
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

Vey_renderMovieJob::Vey_renderMovieJob(K_platformApi* platform, Vey_show* show, Vey_showRendererApi* showRenderer,
                                       ShowIsOpen showIsOpen, U_array* args)
    : platform_(platform), show_(show), showRenderer_(showRenderer), showIsOpen_(std::move(showIsOpen)) {
  progressResult_ = U::read(u"{[progressFraction 0.0][progressMessageBig #[\"||Not started.\"]]}");
  if (!show_) {
    setError(vey_jobErrorMap(u"||The show was closed."));
    return;
  }
  fps_ = vey_showNumberSetting(show_, S::movieRenderFps.get());
  factor_ = vey_showNumberSetting(show_, sym("movieSlowMotionFactor"));
  begin_ = vey_showNumberSetting(show_, S::movieRenderBeginTime.get());
  end_ = vey_showNumberSetting(show_, S::movieRenderEndTime.get());
  totalFrames_ = frameCount(begin_, end_, fps_, factor_);
  U_LOG(u"start_time_ ~p end_time_ ~p total_frame_count_ ~p", begin_, end_, totalFrames_);
  // A rate or factor of 0 would divide by zero, an empty stretch make no
  // frame: refused before anything is rendered.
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
  height_ = int32_t(vey_showNumberSetting(show_, S::movieRenderHeight.get()));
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
  if (!videoDone_) {
    // Nothing of a closed show may be read.
    if (!showIsOpen_ || !showIsOpen_(show_)) {
      show_ = nullptr;
      setError(vey_jobErrorMap(u"||The show was closed."));
      return 0;
    }
    Vey_masterContextScope context(platform_->services());
    std::shared_ptr<Renderer> renderer = context.current() ? platform_->getRenderer() : nullptr;
    if (!renderer) {
      setError(vey_jobErrorMap(u"||The picture could not be rendered."));
      return 0;
    }
    const double started = U::nowSeconds();
    // One frame on every pass, then more while the pass has time left.
    do {
      if (renderFrame(*renderer) != Ok) return 0;
    } while (frameIndex_ < totalFrames_ && U::nowSeconds() - started <= kStepSeconds);
    if (frameIndex_ >= totalFrames_) videoDone_ = true;
  }
  platform_->sleep(1);
  updateProgress();
  return 0;
}

int Vey_renderMovieJob::renderFrame(Renderer& renderer) {
  const double t = frameTime(frameIndex_);
  U_val scene = vey_showFrameScene(show_, showRenderer_, t);
  const double gain = std::pow(2.0, vey_showNumberSetting(show_, S::cameraExposureStops_playback.get()));
  const double renderStarted = U::nowSeconds();
  std::vector<uint8_t> rgba = vey_renderOffscreenFrame(renderer, scene, width_, height_, t, gain, true);
  const double renderMs = (U::nowSeconds() - renderStarted) * 1000;
  if (rgba.empty()) {
    setError(vey_jobErrorMap(u"||The picture could not be rendered."));
    return 1;
  }
  const std::u16string file = framePathname(frameIndex_);
  const double writeStarted = U::nowSeconds();
  if (writePngFile(file.c_str(), width_, height_, rgba.data(), true) != Ok) {
    setError(vey_jobErrorMap(u"||Error writing file."));
    return 1;
  }
  U_LOG(u"movie frame ~p of ~p t=~000f render ~00fms encode ~00fms ~p", frameIndex_, totalFrames_, t, renderMs,
        (U::nowSeconds() - writeStarted) * 1000, U_val(file.c_str()));
  ++frameIndex_;
  return Ok;
}

void Vey_renderMovieJob::updateProgress() {
  if (isFinished()) return;
  if (videoDone_) {
    setSuccess(U_val(S::ok.get()));
    return;
  }
  U_val progress = U_val::newMap();
  progress.setAtKey(S::progressFraction.get(), U_val(double(frameIndex_) / totalFrames_));
  U_array* message = U::format(u"||Rendering frame {{~p}} of {{~p}}", frameIndex_ + 1, totalFrames_);
  progress.setAtKey(S::progressMessageBig.get(), U_val::newArray({U_val(false, message)}));
  progressResult_ = progress;
}

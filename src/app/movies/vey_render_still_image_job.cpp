// One still picture of a show into a PNG (see vey_render_still_image_job.h).
#include "app/movies/vey_render_still_image_job.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/movies/vey_show_frame_scene.h"
#include "app/render/vey_offscreen_frame.h"
#include "app/show/vey_show.h"
#include "k/files/k_file_names.h"
#include "k/platform/k_platform_api.h"
#include "k/text/k_time_text.h"
#include "k/util/k_fireworks_util.h"
#include "render/renderer/k_renderer.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/text/u_format.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

// Renders one frame of a show offscreen and writes it as a PNG, all within one step. The
// constructor settles picture size, show time and pathname, and a refusal there finishes the job
// with an error before anything is rendered. A step then takes the picture on the master GL
// context, writes the file and opens it in the desktop's viewer. The progress update that follows
// turns the done flag into the success map, unless an error has already ended the job.
int32_t Vey_renderStillImageJob::widthOfHeight(int32_t height) {
  switch (height) {
    case 720: return 1280;
    case 1080: return 1920;
    case 2160: return 3840;
    default: return 0;
  }
}

Vey_renderStillImageJob::Vey_renderStillImageJob(K_platformApi* platform, Vey_show* show,
                                                 std::shared_ptr<Vey_showRendererApi> showRenderer,
                                                 ShowIsOpen showIsOpen, U_array* args, double timeSeconds)
    : platform_(platform),
      show_(show),
      showRenderer_(std::move(showRenderer)),
      showIsOpen_(std::move(showIsOpen)),
      time_(timeSeconds) {
  progressResult_ = U::read(u"{[progressFraction 0.0][progressMessageBig #[\"||Not started.\"]]}");
  if (!show_) {
    setError(vey_jobErrorMap(u"||Please open or create a show first."));
    return;
  }
  height_ = int32_t(vey_showNumberSetting(show_, S::movieRenderHeight.get()));
  width_ = widthOfHeight(height_);
  // A height of 1080 gives a width of 1920; 480, which the movie job takes, gives 0 here and is
  // refused.
  if (width_ == 0) {
    U_LOG(u"unhandled movieRenderHeight ~p", height_);
    setError(vey_jobErrorMap(U::format(u"unhandled movieRenderHeight ~p", height_)));
    return;
  }
  // A second argument replaces the time passed in; without one that time stands unchecked.
  if (args && args->length() > 1) {
    const U_val at = args->elementAsValue(1);
    // A value that is no number becomes -1 and so fails the range test below. The test is negated
    // so that NaN, for which both comparisons are false, is refused too; 0 and 86400 (one day)
    // themselves pass.
    const double seconds = at.isNumber() ? at.doublePermissiveZ() : -1.0;
    if (!(seconds >= 0.0 && seconds <= 86400.0)) {
      setError(vey_jobErrorMap(u"||The time of the picture is not a number of seconds in the show."));
      return;
    }
    time_ = seconds;
  }
  const char16_t* path = args && args->length() > 0 ? K_string::scriptText(args->elementAsValue(0)) : nullptr;
  if (!path || !*path) {
    setError(vey_jobErrorMap(u"||No file name was given."));
    return;
  }
  pathname_ = path;
  if (!K_fileNames::hasExtension(path, u"png")) pathname_ += u".png";
}

int Vey_renderStillImageJob::start(const U_val&) {
  updateProgress();
  return 0;
}

int Vey_renderStillImageJob::step() {
  if (!done_) takePicture();
  platform_->sleep(1);
  updateProgress();
  return 0;
}

void Vey_renderStillImageJob::updateProgress() {
  // A failed picture also sets done_, so without this check its error would be followed by a
  // success.
  if (isFinished()) return;
  if (done_) {
    setSuccess(successMap());
    return;
  }
  // The message's placeholders stay as written: it is formatted with the
  // fraction alone.
  progressResult_ =
      U::read(u"{[progressFraction 0.5][progressMessageBig #[\"||Rendering subframe {{~p}} of {{~p}}\"]]}");
}

U_val Vey_renderStillImageJob::successMap() const {
  std::error_code error;
  const auto size = std::filesystem::file_size(U_string::toUtf8String(pathname_.c_str()), error);
  // On an error file_size returns the largest value of its type, so 0 is reported instead.
  const uint64_t bytes = error ? 0 : uint64_t(size);
  const size_t cut = pathname_.find_last_of(u"/\\");
  const std::u16string leaf = cut == std::u16string::npos ? pathname_ : pathname_.substr(cut + 1);
  // The folder keeps its trailing separator: "/tmp/a.png" splits into "/tmp/" and "a.png", and a
  // bare name gives an empty folder.
  const std::u16string folder = cut == std::u16string::npos ? u"" : pathname_.substr(0, cut + 1);
  U_val map = U_val::newMap();
  // Megabytes are rounded to one decimal: 2345678 bytes / 1e5 is 23.46, rounded to 23, shown as
  // 2.3.
  map.setAtKey(
      U::internSymbol(u"mySuccessMessage"),
      U_val(false, U::format(u"||Picture written: {{~p}} ({{~p x ~p}}, {{~p MB}}) at {{~000f s}}\nFolder: {{~p}}",
                             U_val(leaf.c_str()), width_, height_, U_val(std::round(double(bytes) / 1e5) / 10), time_,
                             U_val(folder.c_str()))));
  map.setAtKey(U::internSymbol(u"pathname"), U_val::newText(pathname_.c_str()));
  // The value is a 32-bit int, so a larger size is capped at 2147483647 instead of wrapping.
  map.setAtKey(U::internSymbol(u"bytes"), U_val(int32_t(std::min<uint64_t>(bytes, 2147483647u))));
  map.setAtKey(U::internSymbol(u"timeSeconds"), U_val(time_));
  return map;
}

void Vey_renderStillImageJob::takePicture() {
  // Nothing of a closed show may be read.
  if (!showIsOpen_ || !showIsOpen_(show_)) {
    show_ = nullptr;
    setError(vey_jobErrorMap(u"||The show was closed."));
    return;
  }
  std::vector<uint8_t> rgb;
  {
    // The context is held for this block alone; the PNG is encoded and written after it ends.
    Vey_masterContextScope context(platform_->services());
    std::shared_ptr<Renderer> renderer = context.current() ? platform_->getRenderer() : nullptr;
    if (renderer) {
      renderScene_ = vey_showFrameScene(show_, showRenderer_.get(), time_);
      const double started = U::nowSeconds();
      // Exposure is in stops: 0 leaves the gain at 1, 1 doubles it, -1 halves it.
      const double gain = std::pow(2.0, vey_showNumberSetting(show_, S::cameraExposureStops_playback.get()));
      rgb = vey_renderOffscreenFrame(*renderer, renderScene_, width_, height_, time_, gain, false);
      U_LOG(u"snapshot render took ~pms", int((U::nowSeconds() - started) * 1000));
    }
  }
  // Set before the results are checked, so a failed render or write is not tried again by a later
  // step.
  done_ = true;
  renderScene_ = U_val();
  // Empty covers a context that could not be made current and a missing renderer as well as a
  // render that gave no pixels.
  if (rgb.empty()) {
    setError(vey_jobErrorMap(u"||The picture could not be rendered."));
    return;
  }
  const double started = U::nowSeconds();
  if (writePngFile(pathname_.c_str(), width_, height_, rgb.data(), false) != Ok) {
    setError(vey_jobErrorMap(u"||Error writing file."));
    return;
  }
  U_LOG(u"writing ~p took ~pms", U_val(pathname_.c_str()), int((U::nowSeconds() - started) * 1000));
  // Handed to the desktop's viewer as a file, never as an address.
  U_val opened;
  platform_->openFileWithDefaultApp(&opened, pathname_.c_str());
}

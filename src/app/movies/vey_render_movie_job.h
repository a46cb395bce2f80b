// Vey_renderMovieJob: a stretch of a show rendered frame by frame offscreen
// on the master GL context into a numbered sequence of PNG files
// ("<stem>.000000.png" on, RGBA with alpha 255). The stretch, the frame
// rate, the slow-motion factor and the picture size come from the show's
// per-show settings; each step renders frames for about 50 ms (at least
// one) and leaves no GL context current. A frame rate or slow-motion factor
// not above 0, an end not after the begin, or a height outside the table
// makes a job that is already finished with the error. The job reads its
// show only while the show stays open. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "k/platform/k_job.h"
#include "u/value/u_val.h"

class K_platformApi;
class Renderer;
class Vey_show;
class Vey_showRendererApi;

class Vey_renderMovieJob : public K_jobBase {
 public:
  // Whether the show is still open (asked before it is used).
  using ShowIsOpen = std::function<bool(Vey_show*)>;

  // Argument 0 is the stem of the frame file names.
  Vey_renderMovieJob(K_platformApi* platform, Vey_show* show, Vey_showRendererApi* showRenderer, ShowIsOpen showIsOpen,
                     U_array* args);

  int start(const U_val& properties) override;
  int step() override;

  // The picture's width for a height of the movie table, else 0.
  static int32_t widthOfHeight(int32_t height);
  // The number of frames of the stretch at the rate and factor.
  static int32_t frameCount(double begin, double end, double fps, double factor);
  // The show time of a frame, seconds.
  double frameTime(int32_t index) const { return begin_ + index / (fps_ / factor_); }
  // The file of a frame: "<stem>.<index in six digits>.png".
  std::u16string framePathname(int32_t index) const;
  int32_t totalFrameCount() const { return totalFrames_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

 private:
  void updateProgress();
  int renderFrame(Renderer& renderer);

  K_platformApi* platform_;
  Vey_show* show_;
  Vey_showRendererApi* showRenderer_;
  ShowIsOpen showIsOpen_;
  std::u16string stem_;
  double begin_ = 0, end_ = 0, fps_ = 60, factor_ = 1;
  int32_t frameIndex_ = 0, totalFrames_ = 0;
  int32_t width_ = 0, height_ = 0;
  bool videoDone_ = false;
};

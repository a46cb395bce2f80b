// Vey_renderStillImageJob: one frame of a show, at the show's current time
// when the job was made, rendered offscreen on the master GL context and
// written as an RGB PNG (1280 x 720, 1920 x 1080 or 3840 x 2160, by the
// show's movieRenderHeight). The picture is taken in the first step; no GL
// context is current afterwards. Its success map names the file, its size
// and the show time it shows (mySuccessMessage says so for people). Without
// a show, with a height outside the table or without a pathname the job is
// finished with the error when made, and writes nothing. The job holds its
// show only while the show stays open: a show closed before the step ends
// the job with an error. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "k/platform/k_job.h"
#include "u/value/u_val.h"

class K_platformApi;
class Vey_show;
class Vey_showRendererApi;

class Vey_renderStillImageJob : public K_jobBase {
 public:
  // Whether the show is still open (asked before it is used).
  using ShowIsOpen = std::function<bool(Vey_show*)>;

  // Argument 0 is the PNG pathname (".png" appended unless it has that
  // extension); argument 1, when a number, the show time in seconds in
  // place of the given one (a script can picture a moment of its choice).
  // The given time is the show's current one, seconds: where its timeline
  // stands, or without one where playback does. A height outside the
  // table, or a missing pathname, makes a job that is already finished
  // with the error.
  Vey_renderStillImageJob(K_platformApi* platform, Vey_show* show, std::shared_ptr<Vey_showRendererApi> showRenderer,
                          ShowIsOpen showIsOpen, U_array* args, double timeSeconds);

  int start(const U_val& properties) override;
  int step() override;

  // The picture's width for a height of the still table, else 0.
  static int32_t widthOfHeight(int32_t height);
  const std::u16string& outputPathname() const { return pathname_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  double timeSeconds() const { return time_; }

 private:
  void updateProgress();
  void takePicture();
  // The success map of the file written, with its message for people.
  U_val successMap() const;

  K_platformApi* platform_;
  Vey_show* show_;
  // Held: a new renderer made meanwhile leaves this one alive.
  std::shared_ptr<Vey_showRendererApi> showRenderer_;
  ShowIsOpen showIsOpen_;
  bool done_ = false;
  U_val renderScene_;
  std::u16string pathname_;
  int32_t width_ = 0, height_ = 0;
  double time_ = 0;
};

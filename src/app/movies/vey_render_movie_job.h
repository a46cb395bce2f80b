// Vey_renderMovieJob: a stretch of a show rendered frame by frame offscreen
// on the master GL context into an MP4 movie (H.264 with the show's sound as
// AAC) or a numbered sequence of PNG files ("<stem>.000000.png" on, RGBA
// with alpha 255); in soundtrack mode the show's songs alone recorded into a
// WAV file. The stretch, the frame rate, the slow-motion factor and the
// picture size come from the show's per-show settings.
//
// An MP4 movie at normal speed first records its sound (about 50 ms of work
// a step, one millisecond of sound at a time) into a WAV file of the job's
// own under the per-user temp/ folder, deleted when the job ends; then each
// step renders frames for about 50 ms (at least one) and leaves no GL
// context current. A PNG sequence, or a movie in slow motion, has no sound.
//
// Refused at creation (a job that is already finished with the error): no
// show, a frame rate or slow-motion factor not above 0, an end not after
// the begin, a height outside the table, a picture size whose frames the
// memory left cannot hold. One render scene, one set of the renderer's
// targets and one read-back buffer serve every frame, and an MP4's frames
// are encoded on a thread of their own in two buffers that take turns
// (Vey_movieFrameWriter) while the next frame renders: the memory a movie
// takes does not grow with its length. The movie is written beside its
// name and takes the name only once complete, so an older file of that
// name stays until then; a cancelled or failed movie leaves nothing. The success map
// names the file written, its size and its length (mySuccessMessage says
// so for people). A finished movie is handed to the desktop's player as a
// file; the folder of a PNG sequence or of a soundtrack goes to the file
// manager. The job reads its show only while the show stays open. UI
// thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "k/platform/k_job.h"
#include "u/value/u_val.h"

class K_platformApi;
class Vey_offscreenFrames;
class K_videoEncoderApi;
class Renderer;
class Vey_movieFrameWriter;
class Vey_movieSoundTrack;
class Vey_show;
class Vey_showRendererApi;
struct Vey_representedEvent;

class Vey_renderMovieJob : public K_jobBase {
 public:
  // Whether the show is still open (asked before it is used).
  using ShowIsOpen = std::function<bool(Vey_show*)>;
  // The parse map of an event's description, or a non-map.
  using ParseOf = std::function<U_val(const Vey_representedEvent&)>;

  // Argument 0 is the output pathname: the movie (".mp4" appended unless it
  // has that extension), the stem of the frame file names, or in soundtrack
  // mode the WAV file (".wav" appended unless it has that extension).
  Vey_renderMovieJob(K_platformApi* platform, Vey_show* show, std::shared_ptr<Vey_showRendererApi> showRenderer,
                     ShowIsOpen showIsOpen, U_array* args, bool soundtrackOnly, ParseOf parseOf);
  ~Vey_renderMovieJob() override;

  int start(const U_val& properties) override;
  int step() override;
  int cancel() override;

  // The picture's width for a height of the movie table, else 0.
  static int32_t widthOfHeight(int32_t height);
  // The number of frames of the stretch at the rate and factor.
  static int32_t frameCount(double begin, double end, double fps, double factor);
  // The show time of a frame, seconds.
  double frameTime(int32_t index) const { return begin_ + index / (fps_ / factor_); }
  // The file of a frame: "<stem>.<index in six digits>.png".
  std::u16string framePathname(int32_t index) const;
  // The video bit rate for the picture size: the base up to 1080p, scaled
  // by the pixels beyond it.
  static int32_t videoBitRate(double base, int32_t width, int32_t height);
  // What rendering and encoding frames of the size take at most, in bytes,
  // whatever the length of the movie.
  static uint64_t bytesNeeded(int32_t width, int32_t height);
  // The memory a new job may count on, in bytes (the operating system's
  // answer; a test sets its own and restores it).
  static std::function<uint64_t()>& availableMemory();
  // "m:ss" (or "h:mm:ss") of whole seconds, for the progress window.
  static std::u16string clockText(double seconds);
  int32_t totalFrameCount() const { return totalFrames_; }
  // The frames rendered so far.
  int32_t framesDone() const { return frameIndex_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  bool hasAudio() const { return !noAudio_; }
  bool makesMp4() const { return mp4_; }
  // The movie or soundtrack file (empty for a PNG sequence).
  const std::u16string& outputPathname() const { return output_; }
  // The job's own recording of the sound (empty when it makes none).
  const std::u16string& recordingPathname() const { return wavPathname_; }

 private:
  void updateProgress();
  // The progress window's second line: the time taken, and what is left
  // once frames show the pace.
  U_val timesText() const;
  void audioPass();
  void videoPass();
  int renderFrame(Renderer& renderer);
  // Makes the writer's next picture of a frame read back (the tone map's
  // bytes) and hands it over; Ok, or the writer's failure.
  int submitFrame(const uint8_t* rgba);
  void fail(const char16_t* message);
  // The success map of the finished file, with its message for people.
  U_val successMap() const;
  // The renderer's targets and the frame's scene go, with the master
  // context current for the GL objects among them.
  void releaseFrames();
  // What the job let go of goes back to the system, once, when its frames
  // are done with.
  void releaseFreeMemory();
  // The folder that holds the file, in the desktop's file manager.
  void openFolderOf(const std::u16string& pathname);

  K_platformApi* platform_;
  Vey_show* show_;
  // Held: a new renderer made meanwhile leaves this one alive.
  std::shared_ptr<Vey_showRendererApi> showRenderer_;
  ShowIsOpen showIsOpen_;
  ParseOf parseOf_;
  std::u16string stem_;
  std::u16string output_;
  std::u16string wavPathname_;
  std::unique_ptr<Vey_movieSoundTrack> soundTrack_;
  std::shared_ptr<K_videoEncoderApi> encoder_;
  // Encodes the frames on a thread of its own, in two buffers of its own.
  std::unique_ptr<Vey_movieFrameWriter> writer_;
  std::unique_ptr<Vey_offscreenFrames> frames_;
  // The scene of the first frame, moved to each frame's camera.
  U_val scene_;
  // When the job started and when its first frame did (U::nowSeconds).
  double startedAt_ = 0, framesStartedAt_ = 0;
  double begin_ = 0, end_ = 0, fps_ = 60, factor_ = 1;
  double songVolume_ = 1;
  uint32_t audioLimitMs_ = 0;
  int32_t frameIndex_ = 0, totalFrames_ = 0;
  int32_t width_ = 0, height_ = 0;
  bool soundtrack_ = false;
  bool mp4_ = false;
  bool noAudio_ = false;
  bool audioDone_ = false;
  bool videoDone_ = false;
  bool memoryReleased_ = false;
};

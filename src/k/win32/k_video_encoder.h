// The movie writer: RGB frames and an optional stereo soundtrack (a sound
// file, usually the WAV the recording device made of the show's music) into a
// container chosen by the output file's name, with the container's default
// video and audio encoders (an .mp4 name: H.264 and AAC), through libavformat,
// libavcodec, libswscale and libswresample.
//
// Every step answers a status; nothing here stops the program. The movie is
// written under a name of its own beside the output path and renamed onto it
// by finish: a set-up or an encoding step that fails, or a writer closed
// before finish, leaves no movie file and any earlier file of that name as
// it was. After a failure every call answers 1.
//
// Sound runs just ahead of the picture: after each frame the sound is encoded
// up to the frame's end. finish drains both encoders (an encoder that holds
// frames back, such as libx264, would otherwise lose the movie's last frames)
// and writes the trailer. It is the movie writer the render jobs reach through
// K_videoEncoderApi.
#pragma once

#include <memory>
#include <string>

#include "k/platform/desktop/k_video_encoder_api.h"
#include "u/value/u_val.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVStream;
struct AVAudioFifo;
struct SwrContext;
struct SwsContext;

class K_videoEncoder : public K_videoEncoderApi {
 public:
  // The largest frame the render job asks for (2160p).
  static constexpr int kMaxWidth = 3840;
  static constexpr int kMaxHeight = 2160;

  // Ok with *out set to an encoder whose file is open with its header
  // written; 1 with *out empty and no movie file left behind. The paths are
  // texts; an undefined sound path makes a movie without sound. Width and
  // height must be even, positive and at most the maxima above; the sound
  // file must hold exactly one stream of two channels.
  static int create(std::shared_ptr<K_videoEncoder>* out, const U_val& outputPath, int fps, int videoBitRate,
                    int audioBitRate, int width, int height, const U_val& soundPath);
  ~K_videoEncoder() override;
  K_videoEncoder(const K_videoEncoder&) = delete;
  K_videoEncoder& operator=(const K_videoEncoder&) = delete;

  // One frame of width x height pixels, 3 bytes each (red, green, blue), rows
  // top first, packed; then the sound up to the frame's end. Ok, or 1 when the
  // writer has failed (now or before) or is closed.
  int addFrame(const uint8_t* rgb) override;
  // One frame of 4 bytes a pixel (red, green, blue, a fourth unread), rows
  // bottom first, packed, as GL reads a picture back; encoded as addFrame
  // encodes the same pixels upright.
  int addReadBackFrame(const uint8_t* rgba) override;
  // Drains both encoders, writes the trailer and closes. Ok, or 1 when the
  // file could not be completed (it is removed then).
  int finish() override;
  // Frees everything and removes an unfinished file. Safe to call again.
  void close() override;

  // Seconds of sound handed to the audio encoder so far.
  double soundSecondsWritten() const override;
  bool failed() const override { return failed_; }

 private:
  struct Stream {
    AVStream* stream = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    int64_t nextPts = 0;
    bool finished = false;
  };

  K_videoEncoder() = default;
  int setUp(const U_val& outputPath, int fps, int videoBitRate, int audioBitRate, int width, int height,
            const U_val& soundPath);
  int openSoundInput(const std::string& path);
  int addVideoStream(int fps, int bitRate);
  int addAudioStream(int bitRate);
  int openOutputFile();
  void removeAbandonedParts();
  int addPicture(SwsContext* conversion, const uint8_t* firstRow, int stride);
  int encode(Stream* s, AVFrame* frame);
  int encodeNextSound();
  int encodeFifo(bool flush);
  int fail(const char* step, int code);

  bool hasSound_ = false;
  bool headerWritten_ = false;
  bool failed_ = false;
  bool closed_ = false;
  int width_ = 0;
  int height_ = 0;
  std::string path_;
  std::string writingPath_;  // the file being written, until it takes path_
  int lockFd_ = -1;          // holds writingPath_'s lock while it is written
  std::string soundPath_;
  AVFormatContext* input_ = nullptr;
  AVCodecContext* decoder_ = nullptr;
  AVFrame* decoded_ = nullptr;
  int inputStream_ = 0;
  AVFormatContext* output_ = nullptr;
  SwsContext* sws_ = nullptr;
  // From read-back frames, made with the first of them.
  SwsContext* readBackSws_ = nullptr;
  SwrContext* swr_ = nullptr;
  AVAudioFifo* fifo_ = nullptr;
  Stream video_;
  Stream audio_;
};

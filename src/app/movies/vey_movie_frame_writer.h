// Vey_movieFrameWriter: a movie's frames encoded on a thread of their own, so
// that the next frame renders while the last one is encoded.
//
// Frame buffers take turns: the job fills one (nextFrame) and hands it over
// (submit) while the thread encodes those handed before; a job as many
// frames ahead of the thread as there are buffers waits for it in
// nextFrame. Two buffers at least, a few more for small frames: a frame
// that is quick to render and slow to encode (the first of a group of
// pictures) is then made up for by the frames after it instead of holding
// the job up. The movie's memory stays those buffers, whatever its length.
// A frame may come in another form than the encoder's picture (the
// renderer's floats, say): the writer's picture function then makes the
// picture of it on the thread, into memory of its own that serves every
// frame; frames as GL reads pictures back (four bytes a pixel, rows bottom
// first) go to the encoder as they are, and its conversion turns them
// upright. The first failure of the writer is kept:
// every later submit and finish answer it. The encoder is reached from the
// thread only between the first submit and the end of finish or close, so
// its owner keeps it but leaves it alone meanwhile. The calls come from one
// thread (the job's).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class K_videoEncoderApi;

class Vey_movieFrameWriter {
 public:
  // The picture the encoder takes (width x height x 3, rows top first) of
  // a frame handed over, valid until the next call; on the thread.
  using Picture = std::function<const uint8_t*(const uint8_t* frame)>;
  // Frames of frameBytes each, encoded as they are (width x height x 3,
  // rows top first), or through picture when it is given.
  Vey_movieFrameWriter(std::shared_ptr<K_videoEncoderApi> encoder, size_t frameBytes, Picture picture = nullptr);
  // Frames as GL reads a picture back (width x height x 4, rows bottom
  // first), handed to the encoder's addReadBackFrame; buffers of them (at
  // least two).
  struct ReadBackFrames {};
  Vey_movieFrameWriter(std::shared_ptr<K_videoEncoderApi> encoder, size_t frameBytes, ReadBackFrames, int buffers = 2);
  // How many frame buffers of frameBytes a movie's writer takes: two, and
  // more while they hold no more than about 12 MB together (eight at most).
  static int buffersFor(size_t frameBytes);
  // Waits for the frame in hand and stops the thread; the encoder is left
  // as it is (finished, or to be closed by its owner).
  ~Vey_movieFrameWriter();
  Vey_movieFrameWriter(const Vey_movieFrameWriter&) = delete;
  Vey_movieFrameWriter& operator=(const Vey_movieFrameWriter&) = delete;

  // The buffer of the next frame, once the thread no longer reads it.
  uint8_t* nextFrame();
  // Hands the buffer of nextFrame to the thread. Ok, or 1 when a frame
  // before it failed (this one is not encoded then).
  int submit();
  // Waits for the frames handed over, then drains the encoder and completes
  // the file. Ok, or 1 when a frame or the file failed.
  int finish();
  // Waits for the frame in hand and stops the thread (a cancel or a
  // failure; the owner closes the encoder after it).
  void stop();
  // The frames the encoder took so far.
  int64_t framesEncoded() const;

 private:
  void start(size_t frameBytes, int buffers);
  void run();

  std::shared_ptr<K_videoEncoderApi> encoder_;
  Picture picture_;
  bool readBack_ = false;
  std::vector<std::vector<uint8_t>> buffers_;
  // The buffers free to be filled; the one the job fills (-1: none taken
  // yet), those handed over and not yet taken, in order, and the one the
  // thread encodes (-1: none).
  std::deque<int> free_;
  int filling_ = -1;
  std::deque<int> handed_;
  int encoding_ = -1;
  bool failed_ = false;
  bool stopping_ = false;
  int64_t encoded_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
};

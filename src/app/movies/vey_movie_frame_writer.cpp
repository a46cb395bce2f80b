// A movie's frames encoded on a thread of their own (see
// vey_movie_frame_writer.h).
#include "app/movies/vey_movie_frame_writer.h"

#include <algorithm>

#include "k/platform/desktop/k_video_encoder_api.h"
#include "u/base/u_base.h"

// Encodes a movie's frames on a worker thread while the job fills the next one. A buffer's index
// moves from free_ to filling_ in nextFrame, to handed_ in submit, to encoding_ in run and back to
// free_, so only one side touches its bytes at a time. One mutex guards those fields and the
// flags, and one condition variable announces changes to them. The job alternates nextFrame and
// submit, then calls finish, or stop to give up.
Vey_movieFrameWriter::Vey_movieFrameWriter(std::shared_ptr<K_videoEncoderApi> encoder, size_t frameBytes,
                                           Picture picture)
    : encoder_(std::move(encoder)), picture_(std::move(picture)) {
  start(frameBytes, 2);
}

Vey_movieFrameWriter::Vey_movieFrameWriter(std::shared_ptr<K_videoEncoderApi> encoder, size_t frameBytes,
                                           ReadBackFrames, int buffers)
    : encoder_(std::move(encoder)), readBack_(true) {
  start(frameBytes, buffers);
}

void Vey_movieFrameWriter::start(size_t frameBytes, int buffers) {
  buffers_.resize(size_t(std::max(2, buffers)));
  for (size_t i = 0; i < buffers_.size(); ++i) {
    buffers_[i].assign(frameBytes, 0);
    free_.push_back(int(i));
  }
  thread_ = std::thread([this] { run(); });
}

int Vey_movieFrameWriter::buffersFor(size_t frameBytes) {
  constexpr size_t kBytes = 12u << 20;
  // For 1280 x 720 x 3 a frame is 2,764,800 bytes, so 4 fit; at 1920 x 1080 x 4 only one fits and
  // the clamp gives 2.
  const size_t fit = frameBytes > 0 ? kBytes / frameBytes : 2;
  return int(std::clamp<size_t>(fit, 2, 8));
}

Vey_movieFrameWriter::~Vey_movieFrameWriter() { stop(); }

void Vey_movieFrameWriter::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !handed_.empty() || stopping_; });
    if (handed_.empty()) return;
    encoding_ = handed_.front();
    handed_.pop_front();
    changed_.notify_all();
    // Encoding runs unlocked, so the job can take and submit other buffers meanwhile.
    lock.unlock();
    const uint8_t* frame = buffers_[size_t(encoding_)].data();
    const int status =
        readBack_ ? encoder_->addReadBackFrame(frame) : encoder_->addFrame(picture_ ? picture_(frame) : frame);
    lock.lock();
    if (status != Ok) failed_ = true;
    else ++encoded_;
    free_.push_back(encoding_);
    encoding_ = -1;
    changed_.notify_all();
  }
}

uint8_t* Vey_movieFrameWriter::nextFrame() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (filling_ < 0) {
    changed_.wait(lock, [this] { return !free_.empty(); });
    filling_ = free_.front();
    free_.pop_front();
  }
  return buffers_[size_t(filling_)].data();
}

int Vey_movieFrameWriter::submit() {
  std::unique_lock<std::mutex> lock(mutex_);
  // A refused buffer stays in filling_, so the following nextFrame returns it again without
  // waiting.
  if (failed_ || stopping_ || filling_ < 0) return 1;
  handed_.push_back(filling_);
  filling_ = -1;
  changed_.notify_all();
  return Ok;
}

void Vey_movieFrameWriter::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    // The frames not yet taken are not encoded.
    for (const int handed : handed_) free_.push_back(handed);
    handed_.clear();
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

int Vey_movieFrameWriter::finish() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return (handed_.empty() && encoding_ < 0) || stopping_; });
  }
  // Read before stop(), which sets stopping_ itself and would make a good movie answer 1.
  const bool failed = [this] {
    std::lock_guard<std::mutex> lock(mutex_);
    return failed_ || stopping_;
  }();
  stop();
  if (failed) return 1;
  return encoder_->finish() == Ok ? Ok : 1;
}

int64_t Vey_movieFrameWriter::framesEncoded() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return encoded_;
}

// A movie's frames encoded on a thread of their own (see
// vey_movie_frame_writer.h).
#include "app/movies/vey_movie_frame_writer.h"

#include "k/platform/desktop/k_video_encoder_api.h"
#include "u/base/u_base.h"

Vey_movieFrameWriter::Vey_movieFrameWriter(std::shared_ptr<K_videoEncoderApi> encoder, size_t frameBytes,
                                           Picture picture)
    : encoder_(std::move(encoder)), picture_(std::move(picture)) {
  for (std::vector<uint8_t>& buffer : buffers_) buffer.assign(frameBytes, 0);
  thread_ = std::thread([this] { run(); });
}

Vey_movieFrameWriter::Vey_movieFrameWriter(std::shared_ptr<K_videoEncoderApi> encoder, size_t frameBytes,
                                           ReadBackFrames)
    : encoder_(std::move(encoder)), readBack_(true) {
  for (std::vector<uint8_t>& buffer : buffers_) buffer.assign(frameBytes, 0);
  thread_ = std::thread([this] { run(); });
}

Vey_movieFrameWriter::~Vey_movieFrameWriter() { stop(); }

void Vey_movieFrameWriter::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return handed_ >= 0 || stopping_; });
    if (handed_ < 0) return;
    encoding_ = handed_;
    handed_ = -1;
    changed_.notify_all();
    lock.unlock();
    const uint8_t* frame = buffers_[encoding_].data();
    const int status =
        readBack_ ? encoder_->addReadBackFrame(frame) : encoder_->addFrame(picture_ ? picture_(frame) : frame);
    lock.lock();
    if (status != Ok) failed_ = true;
    else ++encoded_;
    encoding_ = -1;
    changed_.notify_all();
  }
}

uint8_t* Vey_movieFrameWriter::nextFrame() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return encoding_ != filling_ && handed_ != filling_; });
  return buffers_[filling_].data();
}

int Vey_movieFrameWriter::submit() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (failed_ || stopping_) return 1;
  // The thread takes one frame at a time: a frame handed before and not
  // yet taken is waited for.
  changed_.wait(lock, [this] { return handed_ < 0; });
  handed_ = filling_;
  filling_ = 1 - filling_;
  changed_.notify_all();
  return Ok;
}

void Vey_movieFrameWriter::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    // A frame not yet taken is not encoded.
    handed_ = -1;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

int Vey_movieFrameWriter::finish() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return (handed_ < 0 && encoding_ < 0) || stopping_; });
  }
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

// The movie's frame writer: frames reach the encoder whole and in order on
// the writer's thread, the buffer the job fills next is never the one being
// encoded, a failure of the encoder is answered by the frames after it and
// by finish, and a stopped writer encodes nothing more and finishes nothing.
#include <catch.hpp>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/movies/vey_movie_frame_writer.h"
#include "k/platform/desktop/k_video_encoder_api.h"
#include "u/base/u_base.h"

namespace {

// An encoder that keeps the first byte of every frame, takes its time over
// each (so that the job runs ahead of it) and checks that the frame did not
// change while it read it.
class SlowEncoder : public K_videoEncoderApi {
 public:
  SlowEncoder(size_t bytes, int failAt, int ms) : bytes_(bytes), failAt_(failAt), ms_(ms) {}
  int addReadBackFrame(const uint8_t* rgba) override {
    ++readBackFrames;
    return addFrame(rgba);
  }
  int addFrame(const uint8_t* rgb) override {
    threadSeen = std::this_thread::get_id();
    std::vector<uint8_t> before(rgb, rgb + bytes_);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms_));
    if (std::memcmp(before.data(), rgb, bytes_) != 0) ++changedWhileRead;
    std::lock_guard<std::mutex> lock(mutex);
    if (int(firstBytes.size()) == failAt_) return 1;
    firstBytes.push_back(rgb[0]);
    return Ok;
  }
  int finish() override { return ++finished, Ok; }
  void close() override { ++closed; }
  double soundSecondsWritten() const override { return 0; }
  bool failed() const override { return false; }

  std::mutex mutex;
  std::vector<uint8_t> firstBytes;
  std::atomic<int> changedWhileRead{0}, finished{0}, closed{0}, readBackFrames{0};
  std::thread::id threadSeen;

 private:
  size_t bytes_;
  int failAt_, ms_;
};

// Frames 0.. count-1, each filled with its number.
int writeFrames(Vey_movieFrameWriter& writer, size_t bytes, int count) {
  for (int i = 0; i < count; ++i) {
    std::memset(writer.nextFrame(), i, bytes);
    if (writer.submit() != Ok) return i;
  }
  return count;
}

}  // namespace

TEST_CASE("Movie frame writer: frames are encoded whole, in order, beside the job", "[app][movies]") {
  // Pictures of three bytes a pixel, and frames as GL reads them back (four
  // bytes a pixel), which go to the encoder's read-back entry, through two
  // buffers and through five (the job up to five frames ahead).
  for (const int buffers : {0, 2, 5}) {
    const bool readBack = buffers > 0;
    INFO((readBack ? "read-back frames, buffers: " : "pictures") << buffers);
    const size_t bytes = 64 * 48 * (readBack ? 4 : 3);
    auto encoder = std::make_shared<SlowEncoder>(bytes, -1, 5);
    std::unique_ptr<Vey_movieFrameWriter> writer =
        readBack
            ? std::make_unique<Vey_movieFrameWriter>(encoder, bytes, Vey_movieFrameWriter::ReadBackFrames{}, buffers)
            : std::make_unique<Vey_movieFrameWriter>(encoder, bytes);
    CHECK(writeFrames(*writer, bytes, 12) == 12);
    REQUIRE(writer->finish() == Ok);
    CHECK(encoder->finished == 1);
    CHECK(writer->framesEncoded() == 12);
    CHECK(encoder->readBackFrames == (readBack ? 12 : 0));
    std::vector<uint8_t> expected;
    for (int i = 0; i < 12; ++i) expected.push_back(uint8_t(i));
    CHECK(encoder->firstBytes == expected);
    // The job filled its next frame while the last was read: never into it.
    CHECK(encoder->changedWhileRead == 0);
    CHECK(encoder->threadSeen != std::this_thread::get_id());
  }
}

TEST_CASE("Movie frame writer: a failed frame fails the frames after it and the movie", "[app][movies]") {
  const size_t bytes = 16 * 16 * 3;
  auto encoder = std::make_shared<SlowEncoder>(bytes, 3, 1);
  Vey_movieFrameWriter writer(encoder, bytes);
  // The failure is seen a frame or two late: the frames are on the thread.
  const int handed = writeFrames(writer, bytes, 40);
  CHECK(handed >= 3);
  CHECK(handed < 40);
  CHECK(writer.finish() == 1);
  // A movie with a frame missing is never completed.
  CHECK(encoder->finished == 0);
  CHECK(writer.framesEncoded() == 3);
}

TEST_CASE("Movie frame writer: a stopped writer encodes and completes nothing more", "[app][movies]") {
  const size_t bytes = 16 * 16 * 3;
  auto encoder = std::make_shared<SlowEncoder>(bytes, -1, 20);
  {
    Vey_movieFrameWriter writer(encoder, bytes);
    CHECK(writeFrames(writer, bytes, 3) == 3);
    writer.stop();
    const int64_t encoded = writer.framesEncoded();
    CHECK(encoded <= 3);
    CHECK(writer.submit() == 1);
    CHECK(writer.finish() == 1);
    CHECK(writer.framesEncoded() == encoded);
  }
  CHECK(encoder->finished == 0);
  // Closing the encoder is its owner's: the writer leaves it as it is.
  CHECK(encoder->closed == 0);
  // Destroyed without finish or stop, the writer waits for its thread.
  {
    Vey_movieFrameWriter writer(encoder, bytes);
    CHECK(writeFrames(writer, bytes, 2) == 2);
  }
  CHECK(encoder->finished == 0);
}

TEST_CASE("Movie frame writer: a frame of another form becomes the encoder's picture on the thread", "[app][movies]") {
  // Frames of two bytes a pixel, pictures of three: the picture is made of
  // the frame handed over (its first byte plus 100), on the writer's thread,
  // while the job fills the other frame.
  const size_t pictureBytes = 32 * 16 * 3, frameBytes = 32 * 16 * 2;
  auto encoder = std::make_shared<SlowEncoder>(pictureBytes, -1, 3);
  std::vector<uint8_t> picture(pictureBytes);
  std::thread::id madeOn;
  Vey_movieFrameWriter writer(encoder, frameBytes, [&](const uint8_t* frame) -> const uint8_t* {
    madeOn = std::this_thread::get_id();
    std::memset(picture.data(), frame[frameBytes - 1] + 100, pictureBytes);
    return picture.data();
  });
  CHECK(writeFrames(writer, frameBytes, 6) == 6);
  REQUIRE(writer.finish() == Ok);
  CHECK((encoder->firstBytes == std::vector<uint8_t>{100, 101, 102, 103, 104, 105}));
  CHECK(madeOn == encoder->threadSeen);
  CHECK(madeOn != std::this_thread::get_id());
}

TEST_CASE("Movie frame writer: small frames get more buffers, within about 12 MB", "[app][movies]") {
  // 480p, 720p, 1080p and 2160p frames of four bytes a pixel, and a tiny one.
  for (const size_t pixels :
       {size_t(640 * 480), size_t(1280 * 720), size_t(1920 * 1080), size_t(3840 * 2160), size_t(16 * 16)}) {
    const size_t bytes = pixels * 4;
    const int buffers = Vey_movieFrameWriter::buffersFor(bytes);
    INFO(pixels << " pixels: " << buffers << " buffers");
    CHECK(buffers >= 2);
    CHECK(buffers <= 8);
    // Beyond two, only while they fit the budget together.
    if (buffers > 2) CHECK(size_t(buffers) * bytes <= size_t(12) << 20);
  }
  CHECK(Vey_movieFrameWriter::buffersFor(640 * 480 * 4) > 2);
  CHECK(Vey_movieFrameWriter::buffersFor(1920 * 1080 * 4) == 2);
}

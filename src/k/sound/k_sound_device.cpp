// The null device, the recording device and the table of device names.
#include "k/sound/k_sound_device.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "u/base/u_log.h"
#include "u/text/u_string.h"
#include "u/value/u_val.h"

namespace {

// Supplies the devices that pull frames from a mixer, and finds them by name. NullDevice mixes on
// its own thread at the pace of the steady clock, while K_fileSoundDevice mixes on the caller's
// thread, and only inside advance. A file is used in the order create, advance as often as needed,
// finish; a failed write closes it for good, and later calls answer 1. Both devices work out the
// frames due from the total time, so rounding and late wake-ups do not add up.
constexpr int kChunkFrames = 16000;
constexpr size_t kHeaderBytes = 44;

// Voices advance as they would on a sound card, and what they make is
// dropped.
class NullDevice : public K_soundDevice {
 public:
  NullDevice() : thread_([this] { run(); }) {}
  ~NullDevice() override {
    stop_ = true;
    // The thread uses mixer_, which belongs to the base class, so it must have ended before the
    // base is destroyed.
    thread_.join();
  }
  const char* name() const override { return "null"; }

 private:
  void run() {
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    uint64_t mixed = 0;
    std::vector<int16_t> scratch;
    while (!stop_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
      uint64_t due = uint64_t(us) * K_soundMixer::kRate / 1000000;
      // After a long stall the backlog is mixed in pieces, which keeps scratch at 16000 frames or
      // fewer.
      while (mixed < due) {
        int n = int(std::min<uint64_t>(due - mixed, kChunkFrames));
        scratch.resize(size_t(n) * 2);
        mixer_.mix(scratch.data(), n);
        mixed += uint64_t(n);
      }
    }
  }

  // Must stay declared before thread_: members are initialized in this order, and the new thread
  // reads stop_ at once.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Only these two spellings match, so "x.Wav" is recorded without a header.
bool endsInWav(const std::u16string& path) {
  if (path.size() < 4) return false;
  std::u16string tail = path.substr(path.size() - 4);
  return tail == u".wav" || tail == u".WAV";
}

void put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

void put32(uint8_t* p, uint32_t v) {
  put16(p, v & 0xFFFF);
  put16(p + 2, v >> 16);
}

K_soundDevices::OutputOpener& outputOpener() {
  static K_soundDevices::OutputOpener opener = nullptr;
  return opener;
}

}  // namespace

std::unique_ptr<K_fileSoundDevice> K_fileSoundDevice::create(const std::u16string& pathname) {
  if (pathname.empty()) return nullptr;
  std::string path = U_string::toUtf8String(pathname.c_str(), pathname.size());
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return nullptr;
  bool wav = endsInWav(pathname);
  if (wav) {
    uint8_t zeros[kHeaderBytes] = {};
    // Reserves the header's place for finish to fill in. The flush makes a write error show here,
    // while create can still answer null.
    if (std::fwrite(zeros, 1, kHeaderBytes, file) != kHeaderBytes || std::fflush(file) != 0) {
      std::fclose(file);
      return nullptr;
    }
  }
  return std::unique_ptr<K_fileSoundDevice>(new K_fileSoundDevice(file, wav, path));
}

K_fileSoundDevice::~K_fileSoundDevice() {
  if (file_) std::fclose(file_);
}

void K_fileSoundDevice::fail() {
  if (!failed_)
    U_LOG(u"recording ~p: writing failed; the rest of the recording is lost", U_string::fromUtf8String(path_).c_str());
  failed_ = true;
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

int K_fileSoundDevice::advance(uint32_t ms) {
  if (!file_) return failed_ ? 1 : 0;
  totalMs_ += ms;
  // 1 ms gives 44 frames and 10 ms give 441, not 440.
  uint64_t target = uint64_t(double(totalMs_) * 44100 * 0.001);
  buffer_.resize(size_t(kChunkFrames) * 2);
  while (writtenFrames_ < target) {
    int n = int(std::min<uint64_t>(kChunkFrames, target - writtenFrames_));
    mixer_.mix(buffer_.data(), n);
    size_t bytes = size_t(n) * 4;
    // The samples are little-endian, as the machine's own.
    if (std::fwrite(buffer_.data(), 1, bytes, file_) != bytes || std::fflush(file_) != 0) {
      fail();
      return 1;
    }
    dataBytes_ += bytes;
    writtenFrames_ += uint64_t(n);
  }
  writtenFrames_ = target;
  return 0;
}

int K_fileSoundDevice::finish() {
  if (!file_) return failed_ ? 1 : 0;
  if (wav_) {
    uint8_t h[kHeaderBytes];
    // The cap keeps data + 36 within 32 bits; a longer recording keeps its samples, but its header
    // states the capped size.
    uint32_t data = uint32_t(std::min<uint64_t>(dataBytes_, 0xFFFFFFFFu - 36));
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, data + 36);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);
    put16(h + 22, 2);
    put32(h + 24, 44100);
    put32(h + 28, 176400);
    put16(h + 32, 4);
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, data);
    if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h, 1, kHeaderBytes, file_) != kHeaderBytes ||
        std::fseek(file_, 0, SEEK_END) != 0) {
      fail();
      return 1;
    }
  }
  int closed = std::fclose(file_);
  file_ = nullptr;
  // Closing writes out what is still buffered, so it can fail too. file_ is already null, which
  // keeps fail from closing it twice.
  if (closed != 0) {
    fail();
    return 1;
  }
  return 0;
}

void K_soundDevices::setOutputOpener(OutputOpener opener) { outputOpener() = opener; }

std::unique_ptr<K_soundDevice> K_soundDevices::open(const std::string& name, const std::u16string& recordingPathname) {
  // Null when no opener is registered, so the caller needs a fallback.
  if (name.empty() || name == "autodetect") return outputOpener() ? outputOpener()() : nullptr;
  if (name == "null") return std::make_unique<NullDevice>();
  if (name == "file") return K_fileSoundDevice::create(recordingPathname);
  return nullptr;
}

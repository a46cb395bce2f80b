// The sound card's device over the SDL output of linux/.
#include "k/win32/k_win32_sound_output.h"

#include <string>

#include "k/win32/linux/k_linux_audio.h"
#include "u/base/u_log.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_string.h"
#include "u/value/u_val.h"

namespace {

// Plays the inherited mixer through one SDL output. SDL's thread calls fill with this object as
// its context, so the object must stay at one address while the output is open; open() creates it
// on the heap before start() hands that address over.
class SoundCard : public K_soundDevice {
 public:
  bool start() {
    std::string error;
    output_ = K_linuxAudio::open(&SoundCard::fill, this, &error);
    if (!output_ && !U::runningTests) U_LOG(u"audio: no sound card: ~p", U_string::fromUtf8String(error).c_str());
    name_ = K_linuxAudio::driverName(output_);
    return output_ != nullptr;
  }
  // SDL's thread stops before the mixer goes.
  ~SoundCard() override { K_linuxAudio::close(output_); }
  const char* name() const override { return name_.c_str(); }

 private:
  static void fill(void* context, int16_t* stereo, int frames) {
    static_cast<SoundCard*>(context)->mixer_.mix(stereo, frames);
  }

  K_linuxAudio::Output* output_ = nullptr;
  std::string name_;
};

}  // namespace

std::unique_ptr<K_soundDevice> K_win32SoundOutput::open() {
  auto card = std::make_unique<SoundCard>();
  // A card that failed to start is destroyed on this return, and the null result tells the caller
  // that there is no device.
  if (!card->start()) return nullptr;
  return card;
}

void K_win32SoundOutput::install() { K_soundDevices::setOutputOpener(&K_win32SoundOutput::open); }

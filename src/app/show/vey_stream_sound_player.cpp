// The show's songs as the sound player's streams.
#include "app/show/vey_stream_sound_player.h"

#include "k/sound/k_sound_player_api.h"

Vey_streamSoundPlayer::Vey_streamSoundPlayer(K_soundPlayerApi* player) : player_(player) {
  if (player_) player_->retain();
}

Vey_streamSoundPlayer::~Vey_streamSoundPlayer() {
  if (player_) player_->release();
}

uint64_t Vey_streamSoundPlayer::open(const char16_t* pathname) {
  if (!player_ || !pathname) return 0;
  // The stream number passes through uint32_t, so a negative one would fill only the low 32 bits
  // instead of sign-extending; close narrows the handle back to the same int32_t.
  return uint32_t(player_->openStream(pathname));
}

void Vey_streamSoundPlayer::close(uint64_t handle) {
  if (player_ && handle) player_->closeStream(int32_t(uint32_t(handle)));
}

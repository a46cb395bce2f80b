// Vey_streamSoundPlayer: the show's face of the sound player. A show's songs
// are the player's streams: open is openStream and close is closeStream, and
// the handle is the stream's.
#pragma once

#include "app/show/vey_show_neighbours.h"

class K_soundPlayerApi;

class Vey_streamSoundPlayer : public Vey_songStreams {
 public:
  // Retains the player (null: every open answers 0).
  explicit Vey_streamSoundPlayer(K_soundPlayerApi* player);
  ~Vey_streamSoundPlayer() override;
  Vey_streamSoundPlayer(const Vey_streamSoundPlayer&) = delete;
  Vey_streamSoundPlayer& operator=(const Vey_streamSoundPlayer&) = delete;

  uint64_t open(const char16_t* pathname) override;
  void close(uint64_t handle) override;

 private:
  K_soundPlayerApi* player_;
};

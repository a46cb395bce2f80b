// The show's songs open and close as the sound player's streams.
#include <catch.hpp>

#include "app/show/vey_stream_sound_player.h"
#include "k/sound/k_audiere_sound_player.h"
#include "k/sound/k_sound_self_test_support.h"

TEST_CASE("A show's song is a stream of the sound player", "[sound]") {
  K_soundSelfTest::ScratchFolder folder;
  std::u16string song = folder.file("song.wav");
  REQUIRE(K_soundSelfTest::writeTone(song, 440, 8000, 500));
  K_audiereSoundPlayer* player = K_soundSelfTest::newRecordingPlayer(folder.file("out.raw"));
  REQUIRE(player);
  player->setLimit(3, 1);
  {
    Vey_streamSoundPlayer songs(player);
    CHECK(songs.open(folder.file("missing.wav").c_str()) == 0);
    CHECK(songs.open(nullptr) == 0);
    uint64_t handle = songs.open(song.c_str());
    REQUIRE(handle != 0);
    uint32_t ms = 0;
    CHECK(player->streamLengthMs(int32_t(handle), &ms) == 0);
    CHECK(ms == 500);
    // One stream at a time: the next song waits until this one is closed.
    CHECK(songs.open(song.c_str()) == 0);
    songs.close(handle);
    uint64_t again = songs.open(song.c_str());
    CHECK(again != 0);
    songs.close(again);
    songs.close(0);
  }
  player->release();
  Vey_streamSoundPlayer none(nullptr);
  CHECK(none.open(song.c_str()) == 0);
}

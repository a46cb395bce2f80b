// The soundtrack import: a WAV copied into the per-user asset cache under
// the name of its content, decoded once into 1000 peaks a second and
// registered with the active show; the refusals (missing, not audio, a show
// switched away) that leave nothing behind; and the peaks resampled for the
// timeline.
#include <catch.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/show/vey_show_resources.h"
#include "app/sound/vey_song_import.h"
#include "playback_fixture.h"
#include "u/text/u_writer.h"

using namespace playbackTest;

// 1500 peaks fit into one slice of 2000, so the job ends at its second poll: one for the copy, one
// for decoding and registering.
TEST_CASE("soundtrack import: a 1.5 s WAV is copied, decoded in one slice and registered", "[songImport]") {
  Fixture f;
  Vey_show* show = f.newShow();
  REQUIRE(show);
  const std::u16string wav = f.scratch.file("tone.wav");
  REQUIRE(K_soundSelfTest::writeTone(wav, 1000, 12000, 1500));
  const std::vector<uint8_t> bytes = fileBytes(wav);
  // The expected name is worked out from the source's bytes before the import, and the cache, the
  // result and the show are all looked up by it.
  const std::string name = archivalNameOf(bytes);

  auto job = f.job(wav);
  REQUIRE(job);
  U_map* pre = nullptr;
  REQUIRE(job->preflight(&pre) == Ok);
  CHECK(text(U_val(false, pre)) ==
        expected((u"{[fileSize " + U_string::fromUtf8String(std::to_string(bytes.size())) + u"]}").c_str()));
  // Polling before the start reports a fraction of 0 and does not set the work going, since the
  // start after it still succeeds.
  CHECK(text(poll(*job).progress) == expected(u"{[progressFraction 0.0][progressMessageBig #[\"||Not started.\"]]}"));
  REQUIRE(job->start(U_val()) == Ok);
  // A job starts once. The second call is refused with 1 and does not disturb the run, which goes
  // on below.
  CHECK(job->start(U_val()) == 1);

  // The copy, then all 1500 peaks at once.
  Polled first = poll(*job);
  CHECK_FALSE(first.finished);
  CHECK(text(first.progress) ==
        expected(u"{[progressFraction 0.25][progressMessageBig #[\"||Reading sound data.\"]]}"));
  // The copy is whole after the first step, although the job has not finished and its sound is
  // still to be decoded.
  CHECK((fileBytes(U_string::fromUtf8String((cacheFolder() / name).string())) == bytes));
  Polled second = poll(*job);
  INFO(text(second.error));
  REQUIRE(second.finished);
  INFO(text(second.error));
  CHECK(text(second.success) ==
        expected((u"{[archivalAudioFilename #[\"" + U_string::fromUtf8String(name) + u"\"]]}").c_str()));
  Vey_loadedAudioResource* song = show->audioResourceByName(U_string::fromUtf8String(name).c_str());
  REQUIRE(song);
  CHECK(song->durationMs == 1500);
  REQUIRE(song->waveform.size() == 1500);
  // A tone of one period a millisecond: the milliseconds have the same
  // peak, but for the edges of the file.
  const uint8_t high = *std::max_element(song->waveform.begin(), song->waveform.end());
  // Without this check a waveform of zeros would pass the next one, where every byte would equal
  // the highest.
  CHECK(high > 0);
  // Peaks up to 4 below the highest count as the same, and 10 of the 1500 may differ. The sum b +
  // 4 is worked out as int, so it does not wrap at 255.
  CHECK(std::count_if(song->waveform.begin(), song->waveform.end(), [&](uint8_t b) { return b + 4 >= high; }) >= 1490);

  SECTION("importing it again succeeds at the first step without decoding") {
    auto again = f.job(wav);
    // The same bytes give the same name, and the song is already with the show, so one poll ends
    // the job with the first result and the cache still holds a single file.
    REQUIRE(again->start(U_val()) == Ok);
    Polled once = poll(*again);
    CHECK(once.finished);
    CHECK(text(once.success) == text(second.success));
    CHECK(cacheNames() == std::vector<std::string>{name});
  }
}

TEST_CASE("soundtrack import: a long song takes one slice per 2000 peaks with rising progress", "[songImport]") {
  Fixture f;
  Vey_show* show = f.newShow();
  const std::u16string wav = f.scratch.file("long.wav");
  REQUIRE(K_soundSelfTest::writeTone(wav, 220, 12000, 9000, 8000));
  auto job = f.job(wav);
  REQUIRE(job->start(U_val()) == Ok);
  // The loop gives up at 100 polls, so a job that never finishes fails the checks instead of
  // hanging the test.
  int slices = 0;
  Polled last;
  std::vector<std::string> fractions;
  do {
    last = poll(*job);
    ++slices;
    // The finishing poll adds no fraction, which is why six slices leave five entries.
    if (!last.finished) fractions.push_back(text(last.progress));
  } while (!last.finished && slices < 100);
  INFO(text(last.error) << " " << text(last.progress) << " after " << slices);
  REQUIRE(last.success.isMap());
  // 1 + ceil(9 / 2) slices: the copy, then 2000, 4000, 6000, 8000, 9000 peaks.
  CHECK(slices == 6);
  REQUIRE(fractions.size() == 5);
  CHECK(fractions[0] == expected(u"{[progressFraction 0.25][progressMessageBig #[\"||Reading sound data.\"]]}"));
  for (int i = 1; i < 5; ++i) {
    U_val v;
    // The copy counts for the first quarter and the peaks share the rest: 2000 of 9000 give about
    // 0.417 and 8000 give about 0.917. The expected number goes through the same reading and
    // writing as the job's, so the texts can be compared exactly.
    U::readFormat(&v, u"{[progressFraction ~p][progressMessageBig #[\"||Reading sound data.\"]]}",
                  U_val(0.25 + 0.75 * double(2000 * i) / 9000.0));
    CHECK(fractions[size_t(i)] == text(v));
  }
  Vey_loadedAudioResource* song =
      show->audioResourceByName(U_string::fromUtf8String(archivalNameOf(fileBytes(wav))).c_str());
  REQUIRE(song);
  CHECK(song->waveform.size() == 9000);
}

TEST_CASE("soundtrack import: a 4-minute MP3 with progress rising slice by slice", "[songImport]") {
  Fixture f;
  Vey_show* show = f.newShow();
  const std::u16string mp3 = f.scratch.file("four minutes.mp3");
  const std::string encode =
      "ffmpeg -v error -f lavfi -i sine=frequency=440:duration=240:sample_rate=44100 "
      "-c:a libmp3lame -b:a 64k '" +
      u8(mp3) + "' </dev/null";
  // This needs ffmpeg with its MP3 encoder on the machine. The call waits for the encoder to end,
  // so the file is complete before the job is made.
  REQUIRE(std::system(encode.c_str()) == 0);
  auto job = f.job(mp3);
  REQUIRE(job->start(U_val()) == Ok);
  // The copy's poll is kept out of the list below, so that the list counts decoding slices alone.
  REQUIRE_FALSE(poll(*job).finished);  // the copy
  std::vector<double> fractions;
  Polled last;
  // The limit of 200 lies well above the 121 slices expected, and only a job that does not end
  // reaches it.
  for (int i = 0; i < 200 && !last.finished; ++i) {
    last = poll(*job);
    double fraction = 0;
    // If the progress were no map, the fraction would stay 0 and break the rising order checked
    // below.
    if (!last.finished && last.progress.isMap())
      last.progress.getMapZ()->doubleAtKeyPermissive(S::progressFraction.get(), &fraction);
    if (!last.finished) fractions.push_back(fraction);
  }
  INFO(text(last.error));
  REQUIRE(last.success.isMap());
  // 2000 peaks a slice: 120 slices for 240 s (the encoder's padding may
  // make one more), the progress rising with each.
  const size_t slices = fractions.size() + 1;
  CHECK(slices >= 120);
  CHECK(slices <= 121);
  // Sorted order still allows equal neighbours and the next check rules them out. Together they
  // demand that each slice moves the progress on.
  CHECK(std::is_sorted(fractions.begin(), fractions.end()));
  CHECK(std::adjacent_find(fractions.begin(), fractions.end()) == fractions.end());
  Vey_loadedAudioResource* song =
      show->audioResourceByName(U_string::fromUtf8String(archivalNameOf(fileBytes(mp3))).c_str());
  REQUIRE(song);
  // The encoder's padding shifts the length, so it may be 100 ms short of 240000 or 200 ms over.
  // The peaks are then held to the length found, one for each millisecond.
  CHECK(song->durationMs >= 239900);
  CHECK(song->durationMs <= 240200);
  CHECK(song->waveform.size() == size_t(song->durationMs));
}

TEST_CASE("soundtrack import: refusals end the job and leave nothing behind", "[songImport]") {
  Fixture f;
  Vey_show* show = f.newShow();
  SECTION("a missing file is finished before it starts, with a size of 0") {
    auto job = f.job(f.scratch.file("missing.mp3"));
    REQUIRE(job);
    // The error can be read without starting or polling the job. Preflight still answers Ok, but
    // the start is refused.
    CHECK(text(job->errorResult()) == expected(u"{[errorMessageBig #[\"||File not found.\"]]}"));
    U_map* pre = nullptr;
    REQUIRE(job->preflight(&pre) == Ok);
    CHECK(text(U_val(false, pre)) == expected(u"{[fileSize 0]}"));
    CHECK(job->start(U_val()) == 1);
  }
  SECTION("files that are not audio by their content") {
    // The fixed seed gives the same noise in each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string noise(5000, '\0');
    for (char& c : noise) c = char(random());
    noise[0] = 0x12;  // not an MPEG frame sync by chance
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(200, '\0');
    // The length is given because the bytes contain zeros, at which a plain literal would end: 4
    // for RIFF, 4 for the size and 8 for the rest make 16.
    const std::string riffNotWave = std::string("RIFF\x10\0\0\0AVI LIST", 16) + std::string(100, 'x');
    const char16_t* const notAudio = u"{[errorMessageBig #[\"||The file is not a sound file.\"]]}";
    struct Case {
      const char* file;
      std::string bytes;
      const char16_t* error;
    };
    // The names all end like sound files, so the refusal has to come from the content. An empty
    // file gets a message of its own.
    for (const Case& c : std::vector<Case>{{"picture.mp3", png, notAudio},
                                           {"empty.mp3", "", u"{[errorMessageBig #[\"||The file is empty.\"]]}"},
                                           {"noise.mp3", noise, notAudio},
                                           {"movie.wav", riffNotWave, notAudio}}) {
      INFO(c.file);
      auto job = f.job(f.write(c.file, c.bytes));
      // The start succeeds even for these files; their content is judged at the first poll, which
      // ends the job.
      REQUIRE(job->start(U_val()) == Ok);
      Polled out = poll(*job);
      CHECK(out.finished);
      CHECK(text(out.error) == expected(c.error));
    }
    // The four refused files are checked together: none left a copy in the cache or an entry in
    // the show's song list.
    CHECK(cacheNames().empty());
    CHECK(show->songAssetsList().getArrayZ()->length() == 0);
  }
  SECTION("a file that looks like audio but does not decode is no silent song") {
    // RIFF and WAVE stand in their places, so the look at the first bytes lets the file through
    // and it is the decoding that must refuse it. One poll has to be enough, and no copy may
    // remain.
    const std::string fake = std::string("RIFF\x24\0\0\0WAVEjunk", 16) + std::string(300, '\x5a');
    auto job = f.job(f.write("broken.wav", fake));
    REQUIRE(job->start(U_val()) == Ok);
    Polled out = poll(*job);
    CHECK(out.finished);
    CHECK(text(out.error) == expected(u"{[errorMessageBig #[\"||The sound in the file cannot be decoded.\"]]}"));
    CHECK(cacheNames().empty());
  }
  SECTION("a file removed between the choice and the job's first step") {
    const std::u16string wav = f.scratch.file("gone.wav");
    REQUIRE(K_soundSelfTest::writeTone(wav, 440, 12000, 1000, 8000));
    auto job = f.job(wav);
    REQUIRE(job->start(U_val()) == Ok);
    fs::remove(u8(wav));
    Polled out = poll(*job);
    CHECK(out.finished);
    CHECK(text(out.error) == expected(u"{[errorMessageBig #[\"||File not found.\"]]}"));
    CHECK(cacheNames().empty());
  }
  SECTION("a file past 2 GB is refused before a byte of it is read") {
    const std::u16string huge = f.scratch.file("huge.wav");
    std::ofstream(u8(huge), std::ios::binary) << "RIFF";
    // Sparse: it takes no room on the disk.
    fs::resize_file(u8(huge), uintmax_t(Vey_songImport::kMaxAudioFileBytes) + 2);
    auto job = f.job(huge);
    REQUIRE(job->start(U_val()) == Ok);
    Polled out = poll(*job);
    CHECK(out.finished);
    CHECK(text(out.error) == expected(u"{[errorMessageBig #[\"||The file is larger than 2 GB.\"]]}"));
    CHECK(cacheNames().empty());
  }
  SECTION("switching the active show ends the job") {
    const std::u16string wav = f.scratch.file("tone.wav");
    REQUIRE(K_soundSelfTest::writeTone(wav, 440, 12000, 5000, 8000));
    auto job = f.job(wav);
    REQUIRE(job->start(U_val()) == Ok);
    // 5000 peaks need three slices after the copy, so the job is still under way when the other
    // show becomes active.
    CHECK_FALSE(poll(*job).finished);
    Vey_show* other = f.newShow();
    REQUIRE(other != show);
    Polled out = poll(*job);
    CHECK(out.finished);
    CHECK(text(out.error) == expected(u"{[errorMessageBig #[\"||Active show changed.\"]]}"));
    // The song must be missing from the show the job was made for, not just from the one now
    // active.
    CHECK(show->audioResourceByName(U_string::fromUtf8String(archivalNameOf(fileBytes(wav))).c_str()) == nullptr);
  }
  SECTION("a job made with another show active ends at its start") {
    auto job = f.job(f.write("x.wav", "RIFF"));
    f.newShow();
    // The start answers Ok although it ends the job, unlike the start of a job whose file is
    // missing, which answers 1. The error is there without a poll.
    REQUIRE(job->start(U_val()) == Ok);
    CHECK(text(job->errorResult()) == expected(u"{[errorMessageBig #[\"||Active show changed.\"]]}"));
  }
  SECTION("no job without a text, or for another kind") {
    // The job's argument is an array that has to hold a text. A number in its place and an empty
    // array both give no job.
    U_val number = U_val::newArray({U_val(3)});
    CHECK_FALSE(f.app->createJob(S::kw_loadSong.get(), number.getArrayZ()));
    U_val none = U_val::newArray({});
    CHECK_FALSE(f.app->createJob(S::kw_loadSong.get(), none.getArrayZ()));
  }
}

TEST_CASE("soundtrack import: jobs kept past their show or the application end in an error", "[songImport]") {
  Fixture f;
  f.newShow();
  const std::u16string wav = f.scratch.file("kept.wav");
  REQUIRE(K_soundSelfTest::writeTone(wav, 440, 12000, 5000, 8000));
  const std::u16string name = U_string::fromUtf8String(archivalNameOf(fileBytes(wav)));
  SECTION("a show closed under the job, and a new one opened in its place, gets no song") {
    auto job = f.job(wav);
    REQUIRE(job->start(U_val()) == Ok);
    REQUIRE_FALSE(poll(*job).finished);
    // The show is removed while the job is between steps. A job that simply took the active show
    // at each step would go on with the new one and give it a song its user did not import.
    REQUIRE(f.app->shows()->removeShow(f.app->activeShow()->instanceNumber()) == Ok);
    Vey_show* next = f.newShow();
    REQUIRE(next);
    Polled out;
    // Ten polls are more than the four that a full import of 5000 peaks takes, so a job that
    // wrongly went on would have ended in success by then and failed the checks.
    for (int i = 0; i < 10 && !out.finished; ++i) out = poll(*job);
    CHECK(out.finished);
    CHECK(text(out.error) == expected(u"{[errorMessageBig #[\"||Active show changed.\"]]}"));
    CHECK(next->audioResourceByName(name.c_str()) == nullptr);
  }
  SECTION("the application gone: a started job, one not started and its form all answer so") {
    auto started = f.job(wav);
    auto waiting = f.job(wav);
    REQUIRE(started->start(U_val()) == Ok);
    REQUIRE_FALSE(poll(*started).finished);
    // The script variable and the fixture's pointer are both cleared before the jobs are used
    // again, so the jobs outlive the application they were made by.
    f.ev.setVariable(S::corvel_.get(), U_val(), false);
    f.app = nullptr;
    const std::string closed = expected(u"{[errorMessageBig #[\"||The application has closed.\"]]}");
    Polled out = poll(*started);
    CHECK(out.finished);
    CHECK(text(out.error) == closed);
    CHECK(out.success.isUndefined());
    // An ended job keeps its error: polling it again gives the same answer.
    CHECK(text(poll(*started).error) == closed);
    U_map* form = nullptr;
    CHECK(waiting->preflight(&form) != Ok);
    // Preflight has failed, so there may be no map, and one is wrapped only if it was handed out.
    const U_val owned = form ? U_val(false, form) : U_val();
    CHECK(waiting->start(U_val()) == 1);
    CHECK(text(waiting->errorResult()) == closed);
  }
}

TEST_CASE("soundtrack import: no job without an active show", "[songImport]") {
  Fixture f;
  // A missing file alone still gives a job, one that holds an error, so it is the lack of a show
  // that gives none here.
  CHECK_FALSE(f.job(f.scratch.file("tone.wav")));
}

TEST_CASE("playback: the show clock follows the application timer from start to stop", "[playback]") {
  // The clock outlives the application that holds it.
  K_soundSelfTest::HandClock clock;
  Fixture f;
  f.app->setClock(&clock);
  Vey_playbackApi* playback = f.app->playback();
  REQUIRE(playback);
  CHECK(playback->start(true) == 1);  // no active show
  Vey_show* show = f.newShow();
  REQUIRE(show);

  CHECK_FALSE(f.app->face().isPlaying());
  // Stopping and marking an event are refused with 1 while nothing plays. The mark with the same
  // argument succeeds once playback has started.
  CHECK(playback->stop() == 1);
  CHECK(playback->markInsertedEvent(4) == 1);
  // Show time counts from the clock's reading at the start, so 1500 on the clock is 500 in the
  // show.
  clock.ms = 1000;
  REQUIRE(playback->start(true) == Ok);
  CHECK(f.app->face().isPlaying());
  CHECK(playback->start(true) == 1);
  CHECK(playback->markInsertedEvent(4) == Ok);
  CHECK(playback->showTimeMs() == 0);
  clock.ms = 1500;
  CHECK(playback->step());
  CHECK(playback->showTimeMs() == 500);
  // The application's tick moves it on.
  clock.ms = 1700;
  f.app->tick();
  CHECK(playback->showTimeMs() == 700);

  SECTION("stopping ends it") {
    REQUIRE(playback->stop() == Ok);
    CHECK_FALSE(f.app->face().isPlaying());
    CHECK_FALSE(playback->step());
  }
  SECTION("another show made active ends playback at the next step") {
    // Making the show does not itself stop playback here; the next step notices the change,
    // answers false and clears the playing state.
    f.newShow();
    CHECK_FALSE(playback->step());
    CHECK_FALSE(f.app->face().isPlaying());
  }
  SECTION("past the show's end playback stops") {
    // Playback began at 1000 on the clock, so this is 10 ms past the show's length.
    clock.ms = 1000 + show->settings().durationMs() + 10;
    CHECK_FALSE(playback->step());
    CHECK_FALSE(f.app->face().isPlaying());
  }
}

TEST_CASE("waveform peaks resampled for the timeline", "[songImport]") {
  std::vector<uint8_t> thousand(1000);
  // The pattern stays below 200, so 250 and 251 stand out in their groups. Index 999 is the very
  // last byte, which a group ending one short would miss.
  for (size_t i = 0; i < thousand.size(); ++i) thousand[i] = uint8_t((i * 37) % 200);
  thousand[150] = 250;
  thousand[999] = 251;
  SECTION("to 10 a second: each byte the largest of its 100") {
    std::vector<uint8_t> out = Vey_songImport::newWaveformPeaks(thousand.data(), 1000, 1000, 10);
    REQUIRE(out.size() == 10);
    for (size_t i = 0; i < 10; ++i) {
      uint8_t top = *std::max_element(thousand.begin() + long(i * 100), thousand.begin() + long(i * 100 + 100));
      CHECK(out[i] == top);
    }
    CHECK(out[1] == 250);
    CHECK(out[9] == 251);
  }
  SECTION("to 1000 a second: a copy") {
    CHECK(Vey_songImport::newWaveformPeaks(thousand.data(), 1000, 1000, 1000) == thousand);
  }
  SECTION("counts round down; bad rates and no bytes give none") {
    const uint8_t seven[] = {1, 9, 3, 4, 7, 2, 8};
    // 7 bytes at half the rate make 3.5, rounded down to 3. The pairs 1 9, 3 4 and 7 2 give 9, 4
    // and 7, and the 8 left over is dropped.
    CHECK(Vey_songImport::newWaveformPeaks(seven, 7, 1000, 500) == (std::vector<uint8_t>{9, 4, 7}));
    CHECK(Vey_songImport::newWaveformPeaks(seven, 7, 1000, 0).empty());
    CHECK(Vey_songImport::newWaveformPeaks(seven, 7, 0, 10).empty());
    CHECK(Vey_songImport::newWaveformPeaks(nullptr, 0, 1000, 10).empty());
    // 7 * 100 / 1000 is 0.7, which rounds down to no bytes at all.
    CHECK(Vey_songImport::newWaveformPeaks(seven, 7, 1000, 100).empty());
  }
}

TEST_CASE("audio files are told by their first bytes", "[songImport]") {
  struct Case {
    std::string bytes;
    bool audio;
  };
  // Strings with a length given keep their zero bytes, while the others end at the first one. The
  // fLaC, OggS and ID3 rows therefore hold just four bytes, and these must be enough to tell them.
  const std::vector<Case> cases = {
      {std::string("RIFF\0\0\0\0WAVEfmt ", 16), true},
      {"fLaC\0\0\0\"", true},
      {"OggS\0\2\0\0", true},
      {"ID3\4\0\0\0\0", true},
      {"\xFF\xFB\x90\x64", true},   // MPEG 1 layer III, 128 kbit/s, 44100
      {"\xFF\xFB\xF0\x64", false},  // bitrate index 15
      {"\xFF\xF9\x90\x64", false},  // layer 0
      {"\xFF\xFB\x9C\x64", false},  // sample rate 3
      {"\x89PNG\r\n\x1a\n", false},
      {std::string("RIFF\0\0\0\0AVI ", 12), false},
      {"RIF", false},
      {"", false},
  };
  for (const Case& c : cases) {
    // The length is shown because the bytes themselves are not printable text.
    INFO(c.bytes.size());
    // The length goes along with the pointer, so that the three bytes of RIF and the empty row are
    // judged by what they hold and not by what follows in memory.
    CHECK(Vey_songImport::looksLikeAudio(reinterpret_cast<const uint8_t*>(c.bytes.data()), uint32_t(c.bytes.size())) ==
          c.audio);
  }
}

// The movie job's sound: a soundtrack of a show's songs recorded into a WAV
// file (read back through ffprobe and sample by sample), its name, the
// progress while it records, the recording of the job's own that goes when
// the job ends, and the ways it fails: a player that will not record, a
// file that cannot be moved into place. Then an MP4 movie's progress from
// the recording to its first frame. No GL is needed until a frame renders.
#include <catch.hpp>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "app/movies/vey_render_movie_job.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show.h"
#include "media_probe.h"
#include "movie_show_support.h"
#include "sound/playback_fixture.h"
#include "test_support.h"

using namespace playbackTest;

namespace {

std::string utf8(const std::u16string& s) { return U_string::toUtf8String(s.c_str()); }

// The 16-bit stereo samples of a canonical WAV (data from byte 44).
std::vector<int16_t> samplesOf(const std::u16string& path) {
  const std::vector<uint8_t> bytes = fileBytes(path);
  std::vector<int16_t> out;
  for (size_t i = 44; i + 1 < bytes.size(); i += 2) out.push_back(int16_t(bytes[i] | (bytes[i + 1] << 8)));
  return out;
}

int peak(const std::vector<int16_t>& samples, size_t fromFrame, size_t toFrame) {
  int most = 0;
  for (size_t i = fromFrame * 2; i < toFrame * 2 && i < samples.size(); ++i)
    most = std::max(most, std::abs(samples[i]));
  return most;
}

// The root mean square of the stereo frames fromFrame to toFrame - 1.
double rms(const std::vector<int16_t>& samples, size_t fromFrame, size_t toFrame) {
  double sum = 0;
  size_t n = 0;
  for (size_t i = fromFrame * 2; i < toFrame * 2 && i < samples.size(); ++i, ++n)
    sum += double(samples[i]) * samples[i];
  return n ? std::sqrt(sum / double(n)) : 0.0;
}

struct SoundTrackFixture {
  Fixture f;
  Vey_show* show = nullptr;
  SoundTrackFixture() {
    show = f.newShow();
    REQUIRE(show);
    set(S::soundTrackBeginTime.get(), U_val(0.0));
    set(S::soundTrackEndTime.get(), U_val(2.0));
  }
  void set(U_symbol* name, const U_val& value) { show->settings().setPerShowSetting(name, value); }
  // A 2 s tone placed at startMs.
  void addSong(int32_t startMs) { movieShow::addToneSong(show, f.scratch.file("tone.wav"), startMs, 2000); }
  std::shared_ptr<K_job> job(const std::u16string& path, bool soundtrack = true) {
    U_val args = U_val::newArray({U_val::newText(path.c_str())});
    return f.app->createJob(soundtrack ? S::kw_exportSoundTrack.get() : S::kw_renderMovie.get(), args.getArrayZ());
  }
};

// Polls to the end: the last poll, and every progress fraction on the way.
Polled runToEnd(K_job& job, std::vector<double>* fractions = nullptr) {
  Polled out;
  for (int i = 0; i < 100000 && !out.finished; ++i) {
    out = poll(job);
    if (fractions && !out.finished && out.progress.isMap())
      fractions->push_back(out.progress[U_val(S::progressFraction.get())].doublePermissiveZ());
  }
  return out;
}

std::string errorText(const Polled& p) { return p.error.isMap() ? text(p.error) : "<none>"; }

}  // namespace

TEST_CASE("Soundtrack: a song that starts at 1 s recorded into a WAV file", "[app][movies][sound]") {
  // The movie's output format does not change a soundtrack.
  for (const char16_t* format : {u"png", u"mp4"}) {
    INFO(U_string::toUtf8String(format));
    SoundTrackFixture t;
    t.addSong(1000);
    t.set(S::movieRenderOutputFormat.get(), U_val(U::internSymbol(format)));
    const std::u16string stem = t.f.scratch.file("T");
    auto made = t.job(stem);
    REQUIRE(made);
    auto* job = dynamic_cast<Vey_renderMovieJob*>(made.get());
    REQUIRE(job);
    CHECK((job->outputPathname() == stem + u".wav"));
    const std::u16string recording = job->recordingPathname();
    CHECK(recording.find(u"/temp/movie-") != std::u16string::npos);
    REQUIRE(made->start(U_val()) == Ok);
    const Polled end = runToEnd(*made);
    INFO(errorText(end));
    CHECK(end.finished);
    CHECK(end.error.isUndefined());
    const std::u16string wav = stem + u".wav";
    REQUIRE(fs::exists(utf8(wav)));
    CHECK_FALSE(fs::exists(utf8(recording)));
    std::map<std::string, std::string> stream = mediaProbe::stream(utf8(wav), "a");
    CHECK(stream["codec_name"] == "pcm_s16le");
    CHECK(stream["sample_rate"] == "44100");
    CHECK(stream["channels"] == "2");
    CHECK(stream["bits_per_sample"] == "16");
    CHECK(stream["duration_ts"] == "88200");
    const std::vector<int16_t> samples = samplesOf(wav);
    CHECK(samples.size() == 88200u * 2);
    CHECK(peak(samples, 0, 44100) == 0);
    CHECK(peak(samples, 44100 + 441, 88200) > 1000);
    // The folder that holds it is shown.
    REQUIRE(t.f.platform->openedFolders.size() == 1);
    CHECK((t.f.platform->openedFolders[0] + u"/T.wav" == wav));
  }
}

TEST_CASE("Soundtrack: a song added from its file and three effects fill the show's length", "[app][movies][sound]") {
  SoundTrackFixture t;
  t.set(S::durationMs.get(), U_val(7000));
  const std::u16string song = t.f.scratch.file("Song.wav");
  REQUIRE(K_soundSelfTest::writeTone(song, 440, 12000, 3000, 44100, 2));
  U_symbol* archival = t.f.import(song);
  REQUIRE(archival);
  REQUIRE(t.show->addSongInstance(song.c_str(), archival) == Ok);
  // After the song: a soundtrack records the songs alone, so whatever
  // they would sound stays out of the song's first second in any case.
  for (int32_t at : {5000, 5500, 6000}) movieShow::addEffect(t.show, u"red peony", at);
  t.set(S::soundTrackEndTime.get(), U_val(t.show->settings().durationMs() * 0.001));
  const std::u16string stem = t.f.scratch.file("Show");
  auto made = t.job(stem);
  REQUIRE(made);
  REQUIRE(made->start(U_val()) == Ok);
  const Polled end = runToEnd(*made);
  INFO(errorText(end));
  REQUIRE(end.finished);
  REQUIRE(end.error.isUndefined());
  const std::u16string wav = stem + u".wav";
  // The show's whole length, read by another program.
  const std::string frames = std::to_string(uint64_t(t.show->settings().durationMs()) * 441 / 10);
  std::map<std::string, std::string> stream = mediaProbe::stream(utf8(wav), "a");
  CHECK(stream["duration_ts"] == frames);
  // The song's first second is as loud as the song's own file, within 3 dB.
  const double own = rms(samplesOf(song), 2205, 42000);
  const double mixed = rms(samplesOf(wav), 2205, 42000);
  REQUIRE(own > 1000);
  CHECK(std::fabs(20 * std::log10(mixed / own)) < 3.0);
  // And it falls silent where the song ends, the effects notwithstanding.
  CHECK(peak(samplesOf(wav), 44100 * 3 + 441, 44100 * 4) == 0);
}

TEST_CASE("Soundtrack: names, progress and the recording of the job's own", "[app][movies][sound]") {
  SoundTrackFixture t;
  SECTION("a name that ends in .wav in any case is kept") {
    for (const char16_t* name : {u"a.wav", u"b.WAV"}) {
      auto made = t.job(t.f.scratch.file(U_string::toUtf8String(name).c_str()));
      auto* job = dynamic_cast<Vey_renderMovieJob*>(made.get());
      REQUIRE(job);
      CHECK((job->outputPathname() == t.f.scratch.file(U_string::toUtf8String(name).c_str())));
    }
  }
  SECTION("two jobs record into files of their own, gone when the jobs go") {
    auto one = t.job(t.f.scratch.file("one"));
    auto two = t.job(t.f.scratch.file("two"));
    auto* a = dynamic_cast<Vey_renderMovieJob*>(one.get());
    auto* b = dynamic_cast<Vey_renderMovieJob*>(two.get());
    REQUIRE(a);
    REQUIRE(b);
    const std::u16string first = a->recordingPathname(), second = b->recordingPathname();
    CHECK(first != second);
    CHECK(fs::exists(utf8(first)));
    CHECK(fs::exists(utf8(second)));
    REQUIRE(one->cancel() == Ok);
    CHECK_FALSE(fs::exists(utf8(first)));
    two.reset();
    CHECK_FALSE(fs::exists(utf8(second)));
  }
  SECTION("while recording the fraction climbs from 0 toward 1") {
    // Long enough for several steps of about 50 ms each.
    t.set(S::soundTrackEndTime.get(), U_val(120.0));
    auto made = t.job(t.f.scratch.file("long"));
    REQUIRE(made);
    REQUIRE(made->start(U_val()) == Ok);
    Polled first = poll(*made);
    std::vector<double> fractions;
    if (!first.finished) {
      CHECK(text(first.progress[U_val(S::progressMessageBig.get())]) == expected(u"#[\"||Recording audio ...\"]"));
      fractions.push_back(first.progress[U_val(S::progressFraction.get())].doublePermissiveZ());
    }
    const Polled end = first.finished ? first : runToEnd(*made, &fractions);
    // The success map names the file for people.
    CHECK(end.finished);
    CHECK(end.error.isUndefined());
    CHECK(stringified(end.success).find("||Soundtrack written: {{long.wav}} (") != std::string::npos);
    CHECK(fractions.size() >= 2);
    for (size_t i = 0; i < fractions.size(); ++i) {
      CHECK(fractions[i] > 0);
      CHECK(fractions[i] < 1);
      if (i > 0) CHECK(fractions[i] > fractions[i - 1]);
    }
  }
}

TEST_CASE("Soundtrack: what it cannot do ends the job with an error and opens nothing", "[app][movies][sound]") {
  SoundTrackFixture t;
  SECTION("a soundtrack that cannot be moved into place") {
    const std::u16string target = t.f.scratch.file("no/such/folder/T");
    auto made = t.job(target);
    auto* job = dynamic_cast<Vey_renderMovieJob*>(made.get());
    REQUIRE(job);
    const std::u16string recording = job->recordingPathname();
    const Polled end = runToEnd(*made);
    CHECK(errorText(end).find("||Error writing file.") != std::string::npos);
    CHECK(t.f.platform->openedFolders.empty());
    CHECK_FALSE(fs::exists(utf8(target + u".wav")));
    CHECK_FALSE(fs::exists(utf8(recording)));
  }
  SECTION("a sound player that will not record") {
    t.f.platform->refusePlayers = true;
    auto made = t.job(t.f.scratch.file("T"));
    REQUIRE(made);
    const Polled end = poll(*made);
    CHECK(end.finished);
    CHECK(errorText(end).find("||The soundtrack could not be recorded.") != std::string::npos);
    CHECK_FALSE(fs::exists(utf8(t.f.scratch.file("T.wav"))));
  }
  SECTION("an end not after the begin") {
    t.set(S::soundTrackEndTime.get(), U_val(0.0));
    auto made = t.job(t.f.scratch.file("T"));
    REQUIRE(made);
    const Polled end = poll(*made);
    CHECK(errorText(end).find("||The end time must be after the begin time.") != std::string::npos);
  }
  SECTION("a show closed between two polls") {
    auto made = t.job(t.f.scratch.file("T"));
    REQUIRE(made);
    REQUIRE(t.f.app->shows()->removeShow(t.show->instanceNumber()) == Ok);
    const Polled end = poll(*made);
    CHECK(errorText(end).find("||The show was closed.") != std::string::npos);
  }
}

TEST_CASE("Movie job: an MP4 records its sound, then reports its first frame", "[app][movies][sound]") {
  SoundTrackFixture t;
  t.set(S::movieRenderOutputFormat.get(), U_val(S::mp4.get()));
  t.set(S::movieRenderFps.get(), U_val(30.0));
  t.set(S::movieSlowMotionFactor.get(), U_val(1.0));
  t.set(S::movieRenderBeginTime.get(), U_val(10.0));
  t.set(S::movieRenderEndTime.get(), U_val(12.0));
  t.set(S::movieRenderHeight.get(), U_val(480.0));
  SECTION("names") {
    for (const char* name : {"S", "S.MP4", "S.mp4"}) {
      auto made = t.job(t.f.scratch.file(name), false);
      auto* job = dynamic_cast<Vey_renderMovieJob*>(made.get());
      REQUIRE(job);
      CHECK(job->hasAudio());
      const std::u16string given = t.f.scratch.file(name);
      CHECK((job->outputPathname() == (std::string(name) == "S" ? given + u".mp4" : given)));
    }
  }
  SECTION("slow motion has no sound") {
    t.set(S::movieSlowMotionFactor.get(), U_val(0.5));
    auto made = t.job(t.f.scratch.file("S"), false);
    auto* job = dynamic_cast<Vey_renderMovieJob*>(made.get());
    REQUIRE(job);
    CHECK(job->totalFrameCount() == 120);
    CHECK_FALSE(job->hasAudio());
    CHECK(job->recordingPathname().empty());
  }
  SECTION("the sound it records holds the song at its place, as loud as the song's own file") {
    t.set(S::movieRenderBeginTime.get(), U_val(0.0));
    t.set(S::movieRenderEndTime.get(), U_val(2.0));
    t.addSong(500);
    auto made = t.job(t.f.scratch.file("M"), false);
    auto* job = dynamic_cast<Vey_renderMovieJob*>(made.get());
    REQUIRE(job);
    REQUIRE(job->hasAudio());
    const std::u16string recording = job->recordingPathname();
    // The sound is recorded whole before the first frame is drawn.
    Polled p;
    for (int i = 0; i < 100000 && !p.finished; ++i) {
      p = poll(*made);
      if (p.progress.isMap() &&
          text(p.progress[U_val(S::progressMessageBig.get())]) != expected(u"#[\"||Recording audio ...\"]"))
        break;
    }
    REQUIRE_FALSE(p.finished);
    REQUIRE(fs::exists(utf8(recording)));
    const std::vector<int16_t> recorded = samplesOf(recording);
    const std::vector<int16_t> own = samplesOf(t.f.scratch.file("tone.wav"));
    // Silent before the song; its first second within 3 dB of its own file.
    CHECK(peak(recorded, 0, 22050 - 441) == 0);
    REQUIRE(rms(own, 0, 44100) > 1000);
    CHECK(std::fabs(20 * std::log10(rms(recorded, 22050 + 441, 22050 + 44100) / rms(own, 441, 44100))) < 3.0);
  }
  SECTION("the first progress after the recording") {
    auto made = t.job(t.f.scratch.file("S"), false);
    REQUIRE(made);
    Polled p;
    for (int i = 0; i < 1000 && !p.finished; ++i) {
      p = poll(*made);
      if (p.progress.isMap() &&
          text(p.progress[U_val(S::progressMessageBig.get())]) != expected(u"#[\"||Recording audio ...\"]"))
        break;
    }
    REQUIRE_FALSE(p.finished);
    CHECK(text(p.progress[U_val(S::progressFraction.get())]) == "0.0");
    CHECK(text(p.progress[U_val(S::progressMessageBig.get())]) ==
          expected(u"#[\"||Rendering frame {{1}} of {{60}}\"]"));
    // No frame yet shows the pace: the time taken alone, as plain text (the
    // progress window shows its detail line untranslated).
    const std::string times = text(p.progress[U_val(S::progressMessageSmall.get())]);
    CHECK(std::regex_match(times, std::regex("#\\[\"0:[0-9]{2} elapsed\"\\]")));
    // Without a GL context the first frame cannot be drawn; no movie is left.
    const Polled end = runToEnd(*made);
    CHECK(errorText(end).find("||The picture could not be rendered.") != std::string::npos);
    CHECK_FALSE(fs::exists(utf8(t.f.scratch.file("S.mp4"))));
  }
}

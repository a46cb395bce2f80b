// The movie writer: the streams, frame counts and durations ffprobe reads from
// the files written, the last frame ffmpeg decodes, the sound kept ahead of
// the picture, and the set-ups refused with a status and no file left.
#include <catch.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "k/k_test_support.h"
#include "k/win32/k_video_encoder.h"
#include "os/os_io.h"
#include "os/os_lock.h"

namespace {

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The unfinished movies left in the folder.
int partFilesIn(const std::string& folder) {
  int n = 0;
  // With an error code given, a folder that can't be read counts as holding none instead of
  // throwing.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    n += entry.path().extension() == ".part";
  }
  return n;
}

// Error output is dropped and the exit status is not passed on, so a command that fails shows only
// as empty or short output. Callers have to check the size or the facts they expect.
std::string commandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
    // The bytes are appended by count, not as a C string, because decoded video holds zero bytes.
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    pclose(pipe);
  }
  return out;
}

// Writes the low byte first: 44100 (0xAC44) in four bytes becomes 44 AC 00 00.
void putLe(std::string* s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s->push_back(char((v >> (8 * i)) & 0xFF));
}

// A 16-bit PCM WAV of a quiet tone.
std::string wavBytes(double seconds, int channels, int rate = 44100) {
  const uint32_t frames = uint32_t(std::lround(seconds * rate));
  // Two bytes a sample for each channel: one second of stereo at 44100 gives 176400 bytes.
  const uint32_t dataSize = frames * uint32_t(channels) * 2;
  std::string s = "RIFF";
  // The size counts what follows it: 4 bytes of "WAVE", 24 of the format chunk and 8 of the data
  // chunk's header make 36, then the samples. The whole header is 44 bytes.
  putLe(&s, 36 + dataSize, 4);
  s += "WAVEfmt ";
  putLe(&s, 16, 4);
  putLe(&s, 1, 2);
  putLe(&s, uint32_t(channels), 2);
  putLe(&s, uint32_t(rate), 4);
  // Bytes a second and, next, bytes for one sample of every channel: 176400 and 4 for stereo at
  // 44100. Both must agree with the channels, rate and 16 bits written around them.
  putLe(&s, uint32_t(rate * channels * 2), 4);
  putLe(&s, uint32_t(channels * 2), 2);
  putLe(&s, 16, 2);
  s += "data";
  putLe(&s, dataSize, 4);
  for (uint32_t i = 0; i < frames; ++i) {
    int16_t v = int16_t(3000 * std::sin(2 * M_PI * 440.0 * i / rate));
    // Each channel gets the same sample. The cast to unsigned keeps the bits of a negative value,
    // which putLe then splits into bytes.
    for (int c = 0; c < channels; ++c) putLe(&s, uint16_t(v), 2);
  }
  return s;
}

// Frame n's own solid colour: neighbours differ by far more than the colour
// conversion's error.
std::vector<uint8_t> colourOf(int n) { return {uint8_t(n * 37 % 256), uint8_t((n * 91 + 50) % 256), uint8_t(200)}; }

// Rows are packed without padding, three bytes a pixel, top and bottom alike, so these frames
// can't show a picture turned upside down.
std::vector<uint8_t> solidFrame(int width, int height, int n) {
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  std::vector<uint8_t> c = colourOf(n);
  for (size_t i = 0; i < rgb.size(); i += 3) {
    rgb[i] = c[0];
    rgb[i + 1] = c[1];
    rgb[i + 2] = c[2];
  }
  return rgb;
}

struct StreamFacts {
  std::map<std::string, std::string> fields;
  // A missing field reads as an empty string, so a comparison with it fails in the check and adds
  // nothing to the map.
  std::string operator[](const std::string& key) const {
    auto it = fields.find(key);
    return it == fields.end() ? std::string() : it->second;
  }
};

// Every stream of the file with its frames counted, and the file's duration.
std::vector<StreamFacts> probe(const std::string& path, double* duration) {
  // The flat format gives one key=value a line, such as streams.stream.0.width=64. Counting frames
  // makes ffprobe decode the streams, which is what fills nb_read_frames.
  std::string out = commandOutput("ffprobe -v error -count_frames -show_streams -show_format -of flat '" + path + "'");
  std::vector<StreamFacts> streams;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(start, end - start);
    start = end + 1;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    std::string value = line.substr(eq + 1);
    // Text values come in quotes and numbers bare; the outer quotes go so that both compare as
    // plain text.
    if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
    // Without such a line the caller's value stays, so callers start from 0 to make a missing
    // duration fail their check.
    if (key == "format.duration") *duration = std::stod(value);
    if (key.rfind("streams.stream.", 0) != 0) continue;
    // 15 is the length of "streams.stream.", which leaves "0.width": the stream's index up to the
    // dot, then the field's name.
    key = key.substr(15);
    size_t dot = key.find('.');
    size_t index = std::stoul(key.substr(0, dot));
    if (streams.size() <= index) streams.resize(index + 1);
    streams[index].fields[key.substr(dot + 1)] = value;
  }
  return streams;
}

// The folder must stay the first member: the two paths are built from it, and members are
// initialised in the order they are declared. Neither file exists until a test writes it.
struct Movie {
  std::string folder = newScratchFolder();
  std::string path = folder + "/show.mp4";
  std::string wav = folder + "/sound.wav";
};

// Every movie made here runs at 30 frames a second, which the tests rely on when they turn frame
// counts into seconds. An empty sound value means a movie without sound.
std::shared_ptr<K_videoEncoder> newEncoder(const std::string& path, int width, int height, const U_val& sound) {
  std::shared_ptr<K_videoEncoder> encoder;
  REQUIRE(K_videoEncoder::create(&encoder, U_val::newTextFromUtf8(path.c_str()), 30, 2000000, 128000, width, height,
                                 sound) == 0);
  REQUIRE(encoder);
  return encoder;
}

U_val textOf(const std::string& s) { return U_val::newTextFromUtf8(s.c_str()); }

}  // namespace

TEST_CASE("A small movie with sound holds both streams and its last frame", "[video]") {
  Movie m;
  writeText(m.wav, wavBytes(1.0, 2));
  LogCapture log;
  auto encoder = newEncoder(m.path, 64, 48, textOf(m.wav));
  CHECK(log.contains("K_videoEncoder() width 64 height 48 fps 30 video_bitrate 2000000 audio_bitrate 128000 path"));
  // Thirty frames at 30 a second last as long as the one second of sound, so both streams should
  // end together.
  for (int n = 0; n < 30; ++n) REQUIRE(encoder->addFrame(solidFrame(64, 48, n).data()) == 0);
  REQUIRE(encoder->finish() == 0);
  // Closing again, and calls after the end, are harmless.
  encoder->close();
  // After finish a frame is answered with status 1, and so is a second finish.
  CHECK(encoder->addFrame(solidFrame(64, 48, 0).data()) == 1);
  CHECK(encoder->finish() == 1);

  double duration = 0;
  std::vector<StreamFacts> streams = probe(m.path, &duration);
  REQUIRE(streams.size() == 2);
  CHECK(streams[0]["codec_name"] == "h264");
  CHECK(streams[0]["pix_fmt"] == "yuv420p");
  CHECK(streams[0]["width"] == "64");
  CHECK(streams[0]["height"] == "48");
  CHECK(streams[0]["nb_read_frames"] == "30");
  CHECK(streams[1]["codec_name"] == "aac");
  CHECK(streams[1]["channels"] == "2");
  CHECK(streams[1]["sample_rate"] == "44100");
  CHECK(duration == Approx(1.0).margin(0.05));

  // The frames ffmpeg decodes, the last one in the 30th frame's colour.
  std::string raw = commandOutput("ffmpeg -v error -i '" + m.path + "' -f rawvideo -pix_fmt rgb24 -");
  const size_t frameBytes = 64 * 48 * 3;
  // A failed decode would give too few bytes, and the index computed below would then point
  // outside them.
  REQUIRE(raw.size() == 30 * frameBytes);
  // The start of the last frame plus the pixel in row 24, column 32: 276480 - 9216 + 4704 =
  // 271968.
  const size_t centre = raw.size() - frameBytes + (24 * 64 + 32) * 3;
  // Frame numbers start at 0, so the 30th is number 29, with the colour 49, 129, 200.
  std::vector<uint8_t> expected = colourOf(29);
  // The cast to uint8_t comes first because char may be signed: 200 would otherwise read as -56.
  // The margin of 10 allows for the lossy coding and the colour conversion.
  for (int c = 0; c < 3; ++c) CHECK(std::abs(int(uint8_t(raw[centre + c])) - int(expected[c])) <= 10);
}

TEST_CASE("Frames read back from GL encode as the same pixels given upright", "[video]") {
  // Pictures whose every row and column differ, each given once as rows of
  // three bytes top first and once as GL reads it back: four bytes a pixel
  // with a fourth of its own, rows bottom first. The decoded movies must be
  // the same byte for byte: a row taken from the wrong end, a shifted
  // pixel or the fourth byte read as a colour would show.
  constexpr int w = 96, h = 64, frames = 5;
  Movie upright, readBack;
  // Both encoders get the same settings and no sound, so only the way the frames are handed in can
  // make the movies differ.
  auto a = newEncoder(upright.path, w, h, U_val());
  auto b = newEncoder(readBack.path, w, h, U_val());
  for (int n = 0; n < frames; ++n) {
    std::vector<uint8_t> rgb(size_t(w) * h * 3), rgba(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Red runs from 0 to 255 across the width and green down the height; blue moves on by 40 a
        // frame, so a repeated or swapped frame would show too.
        const uint8_t pixel[3] = {uint8_t(x * 255 / (w - 1)), uint8_t(y * 255 / (h - 1)),
                                  uint8_t((x * 7 + y * 13 + n * 40) % 256)};
        for (int c = 0; c < 3; ++c) {
          rgb[(size_t(y) * w + x) * 3 + c] = pixel[c];
          // Row y goes to row h - 1 - y: the top row, 0, is stored as row 63, the last in the
          // buffer.
          rgba[(size_t(h - 1 - y) * w + x) * 4 + c] = pixel[c];
        }
        rgba[(size_t(h - 1 - y) * w + x) * 4 + 3] = uint8_t((x * 31 + y * 17) % 256);
      }
    REQUIRE(a->addFrame(rgb.data()) == 0);
    REQUIRE(b->addReadBackFrame(rgba.data()) == 0);
  }
  REQUIRE(a->finish() == 0);
  REQUIRE(b->finish() == 0);
  // The buffer has its full size, so the call is refused for coming after finish and for nothing
  // else.
  CHECK(b->addReadBackFrame(std::vector<uint8_t>(size_t(w) * h * 4).data()) == 1);
  auto decoded = [](const std::string& path) {
    return commandOutput("ffmpeg -v error -i '" + path + "' -f rawvideo -pix_fmt rgb24 -");
  };
  const std::string expected = decoded(upright.path);
  // Checked before the comparison, since two decodes that both failed would give equal empty
  // strings.
  REQUIRE(expected.size() == size_t(w) * h * 3 * frames);
  CHECK(decoded(readBack.path) == expected);
}

TEST_CASE("A full-size movie keeps its sound just ahead of the picture", "[video]") {
  Movie m;
  writeText(m.wav, wavBytes(3.0, 2));
  auto encoder = newEncoder(m.path, 1920, 1080, textOf(m.wav));
  // Counting from 1 makes n / 30 the length of picture written once the frame is in. The sound
  // must have reached that point after every frame, up to the full 3 seconds at frame 90.
  for (int n = 1; n <= 90; ++n) {
    REQUIRE(encoder->addFrame(solidFrame(1920, 1080, n).data()) == 0);
    INFO("frame " << n);
    CHECK(encoder->soundSecondsWritten() >= n / 30.0);
  }
  REQUIRE(encoder->finish() == 0);
  double duration = 0;
  std::vector<StreamFacts> streams = probe(m.path, &duration);
  REQUIRE(streams.size() == 2);
  CHECK(streams[0]["codec_name"] == "h264");
  CHECK(streams[0]["width"] == "1920");
  CHECK(streams[0]["height"] == "1080");
  CHECK(streams[0]["nb_read_frames"] == "90");
  CHECK(streams[1]["codec_name"] == "aac");
  CHECK(streams[1]["channels"] == "2");
  CHECK(duration == Approx(3.0).margin(0.05));
}

TEST_CASE("A sound shorter than the movie ends early; without sound there is one stream", "[video]") {
  SECTION("half a second of sound for two seconds of picture") {
    Movie m;
    writeText(m.wav, wavBytes(0.5, 2));
    auto encoder = newEncoder(m.path, 64, 48, textOf(m.wav));
    for (int n = 0; n < 60; ++n) REQUIRE(encoder->addFrame(solidFrame(64, 48, n).data()) == 0);
    REQUIRE(encoder->finish() == 0);
    double duration = 0;
    std::vector<StreamFacts> streams = probe(m.path, &duration);
    REQUIRE(streams.size() == 2);
    CHECK(streams[0]["nb_read_frames"] == "60");
    // The streams' own durations are compared, because the file's single duration can't show that
    // the sound stopped early.
    CHECK(std::stod(streams[0]["duration"]) == Approx(2.0).margin(0.05));
    CHECK(std::stod(streams[1]["duration"]) == Approx(0.5).margin(0.05));
  }
  SECTION("no sound path") {
    Movie m;
    auto encoder = newEncoder(m.path, 64, 48, U_val());
    for (int n = 0; n < 10; ++n) REQUIRE(encoder->addFrame(solidFrame(64, 48, n).data()) == 0);
    REQUIRE(encoder->finish() == 0);
    double duration = 0;
    std::vector<StreamFacts> streams = probe(m.path, &duration);
    // No sound means no sound stream at all, not an empty one.
    REQUIRE(streams.size() == 1);
    CHECK(streams[0]["codec_name"] == "h264");
    CHECK(streams[0]["nb_read_frames"] == "10");
  }
}

TEST_CASE("Set-ups that cannot work answer a status and leave no movie file", "[video]") {
  Movie m;
  const std::string stereo = m.folder + "/stereo.wav";
  writeText(stereo, wavBytes(1.0, 2));
  writeText(m.folder + "/mono.wav", wavBytes(1.0, 1));
  std::string whole = wavBytes(1.0, 2);
  // 30 bytes end inside the 44-byte header, before the data chunk is reached.
  writeText(m.folder + "/cut_header.wav", whole.substr(0, 30));
  // The header is whole here and still promises 176400 bytes of samples, but only 88178 follow it.
  writeText(m.folder + "/cut_data.wav", whole.substr(0, whole.size() / 2));
  // Two sound streams in one file, made by the ffmpeg program.
  const std::string twoStreams = m.folder + "/two.mka";
  // The command's result is not looked at; the check that the file exists is what tells a failed
  // ffmpeg from a refused sound.
  commandOutput(
      "ffmpeg -v error -f lavfi -i anullsrc=r=44100:cl=stereo -f lavfi -i anullsrc=r=44100:cl=stereo -t 1 "
      "-map 0 -map 1 -c:a pcm_s16le '" +
      twoStreams + "'");
  REQUIRE(exists(twoStreams));
  // A folder that cannot be written: as root a mode does not stop writing,
  // and a read-only file system does.
  const std::string readOnly = m.folder + "/locked";
  mkdir(readOnly.c_str(), 0555);
  const std::string unwritable = access(readOnly.c_str(), W_OK) == 0 ? std::string("/sys") : readOnly;

  struct Case {
    const char* name;
    std::string path;
    int width;
    int height;
    U_val sound;
  };
  const std::string movie = m.path;
  // Each case is meant to break one thing. The sizes too wide and too high are even, so the rule
  // against odd sizes can't be what refuses them, and the odd sizes come with a sound that works
  // elsewhere.
  const std::vector<Case> cases = {
      {"odd width", movie, 1921, 1080, textOf(stereo)},
      {"odd height", movie, 1920, 1081, textOf(stereo)},
      {"too wide", movie, 3842, 2160, U_val()},
      {"too high", movie, 3840, 2162, U_val()},
      {"no pixels", movie, 0, 48, U_val()},
      {"mono sound", movie, 64, 48, textOf(m.folder + "/mono.wav")},
      {"two sound streams", movie, 64, 48, textOf(twoStreams)},
      {"missing sound file", movie, 64, 48, textOf(m.folder + "/none.wav")},
      {"WAV cut inside its header", movie, 64, 48, textOf(m.folder + "/cut_header.wav")},
      {"WAV cut inside its samples", movie, 64, 48, textOf(m.folder + "/cut_data.wav")},
      {"missing output folder", m.folder + "/no/such/show.mp4", 64, 48, textOf(stereo)},
      {"read-only output folder", unwritable + "/show.mp4", 64, 48, textOf(stereo)},
      {"no container for the name", m.folder + "/show.nosuchformat", 64, 48, U_val()},
  };
  for (const Case& c : cases) {
    INFO(c.name);
    std::shared_ptr<K_videoEncoder> encoder;
    // A capture for each case, so that the message looked for below can't come from an earlier
    // one.
    LogCapture log;
    CHECK(K_videoEncoder::create(&encoder, textOf(c.path), 30, 2000000, 128000, c.width, c.height, c.sound) == 1);
    // A refused set-up must leave the caller's pointer empty, so nobody can add frames to half an
    // encoder.
    CHECK_FALSE(encoder);
    CHECK_FALSE(exists(c.path));
    CHECK(log.contains("K_videoEncoder: "));
  }
  // Looks for unfinished files after all the cases, since a refusal may come after such a file was
  // made. The search does not go into subfolders.
  CHECK(partFilesIn(m.folder) == 0);
}

TEST_CASE("A movie takes its place only when finished", "[video]") {
  Movie m;
  // Plain text stands for an older movie, so that any write to the file before finish would show.
  writeText(m.path, "the movie from before");
  SECTION("closed before the end: no movie, the old file as it was") {
    auto encoder = newEncoder(m.path, 64, 48, U_val());
    for (int n = 0; n < 5; ++n) REQUIRE(encoder->addFrame(solidFrame(64, 48, n).data()) == 0);
    // The frames go to a .part file in the movie's own folder while the old file keeps its name.
    CHECK(partFilesIn(m.folder) == 1);
    CHECK(fileText(m.path) == "the movie from before");
    // This is the only owner, so the encoder is destroyed here without finish, and must take its
    // unfinished file with it.
    encoder.reset();
    CHECK(fileText(m.path) == "the movie from before");
    CHECK(partFilesIn(m.folder) == 0);
  }
  SECTION("finished: the new movie replaces it") {
    auto encoder = newEncoder(m.path, 64, 48, U_val());
    for (int n = 0; n < 5; ++n) REQUIRE(encoder->addFrame(solidFrame(64, 48, n).data()) == 0);
    REQUIRE(encoder->finish() == 0);
    CHECK(partFilesIn(m.folder) == 0);
    double duration = 0;
    std::vector<StreamFacts> streams = probe(m.path, &duration);
    REQUIRE(streams.size() == 1);
    // Five frames read back show that the old text was replaced, not left or added to.
    CHECK(streams[0]["nb_read_frames"] == "5");
    struct stat st;
    REQUIRE(stat(m.path.c_str(), &st) == 0);
    // The finished movie is writable by its owner and readable by everybody, whatever mode the
    // unfinished file had.
    CHECK((st.st_mode & 0777) == 0644);
  }
}

TEST_CASE("A new movie clears what a killed run left of the same movie, not what another run writes", "[video]") {
  Movie m;
  // What earlier runs left beside the movie: one nobody writes any more, one
  // another run still writes (it holds the lock), and look-alikes of other
  // names that are not this movie's.
  const std::string abandoned = m.path + ".AbC123.part";
  const std::string inUse = m.path + ".XyZ789.part";
  const std::string otherMovie = m.folder + "/other.mp4.AbC123.part";
  // A leftover of this movie has six characters between its name and ".part"; this one has four
  // and must be left alone.
  const std::string otherLength = m.path + ".AbC1.part";
  for (const std::string& path : {abandoned, inUse, otherMovie, otherLength}) writeText(path, "half a movie");
  // The lock lasts as long as this descriptor is open, so it is closed only at the end of the
  // test, after the last count.
  const int holder = Os::openLocked(inUse);
  REQUIRE(holder >= 0);

  auto encoder = newEncoder(m.path, 64, 48, U_val());
  for (int n = 0; n < 3; ++n) REQUIRE(encoder->addFrame(solidFrame(64, 48, n).data()) == 0);
  // The abandoned file has the right name and no lock, and only the two together let it be
  // removed.
  CHECK_FALSE(exists(abandoned));
  CHECK(exists(inUse));
  CHECK(exists(otherMovie));
  CHECK(exists(otherLength));
  // While it is written the new movie's own file is locked, so a third run
  // leaves it alone.
  CHECK(partFilesIn(m.folder) == 4);
  int lockedByWriter = 0;
  for (const auto& entry : std::filesystem::directory_iterator(m.folder)) {
    const std::string path = entry.path().string();
    // The new file's name is not known to the test, so it is found by ruling out the three that
    // should remain. If the abandoned file were still there it would be looked at too, but it
    // holds no lock and adds nothing.
    if (path != inUse && path != otherMovie && path != otherLength && entry.path().extension() == ".part") {
      lockedByWriter += Os::isLockedElsewhere(path);
    }
  }
  CHECK(lockedByWriter == 1);
  REQUIRE(encoder->finish() == 0);
  CHECK(exists(m.path));
  // The encoder's own file has become the movie, which leaves the locked one and the two
  // look-alikes.
  CHECK(partFilesIn(m.folder) == 3);
  Os::closeFd(holder);
}

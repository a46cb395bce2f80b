// Times the render jobs on the master GL context (EGL surfaceless without a
// display): a show of 20 events rendered as a 2 s MP4 at 480p and 30 frames
// a second, with its sound recorded first, then one 720p still. Prints the
// milliseconds a frame spends rendering and encoding (summed from the job's
// "movie frame" log lines), the job's own share of a frame, and the totals;
// beside them, in the same run, x264 alone (the ffmpeg program, preset
// veryfast) on the movie's own 60 pictures, decoded beforehand and encoded
// as the movie encodes them (its bit rate, twelve-frame groups, YUV 4:2:0),
// and the movie's time as a multiple of it (target at most 3x, SLOW past
// it). For comparison it also times x264 at its default preset, which the
// movie's encoder leaves as it is (the writer's thread cannot encode faster),
// and x264 veryfast on a moving test pattern at the same rates. Last, the
// SHA-1 of the movie's decoded pictures: a change meant only to make the
// movie faster must leave it as it was.
// Everything it writes goes to a temporary folder, removed at the end;
// with CORVEL_BENCH_LOG set, the log of the two jobs (each frame's line,
// the driver's slow calls) is written to the file it names.
//   corvel_render_movie_bench
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/application/scene/vey_show_scene_adapter.h"
#include "app/application/vey_app.h"
#include "app/core/vey_app_factories.h"
#include "app/movies/vey_render_movie_job.h"
#include "app/movies/vey_show_frame_scene.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "icons/icon_render_support.h"
#include "icons/render_platform.h"
#include "k/platform/k_job.h"
#include "k/session/k_sha1.h"
#include "k/table/k_row_store_api.h"
#include "os/os_ids.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The events' random seeds count up from the same number in every run
// (the desktop's mix in the clock), so that two runs make the same movie.
class BenchPlatform : public RenderPlatform {
 public:
  int newRandomSeed() override { return K_platformApi::newRandomSeed(); }
};

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Polls to the end; true on success.
bool runJob(K_job& job) {
  job.start(U_val());
  bool finished = false;
  U_map *success = nullptr, *error = nullptr;
  while (!finished) {
    job.poll(&finished, &success, &error, nullptr);
    if (finished && error) {
      std::printf("the job failed: %s\n",
                  U_string::toUtf8String(U_val(false, U::newStringifiedText(U_val(error))).stringOrArrayStringBuffer())
                      .c_str());
    }
  }
  const bool ok = !error;
  if (success) U_map::release(success);
  if (error) U_map::release(error);
  return ok;
}

// The render and encode milliseconds of the job's frame lines, summed.
int sumFrameLines(const std::string& log, double* renderMs, double* encodeMs) {
  int frames = 0;
  size_t at = 0;
  while ((at = log.find("movie frame ", at)) != std::string::npos) {
    const size_t render = log.find(" render ", at);
    const size_t encode = log.find(" encode ", at);
    if (render == std::string::npos || encode == std::string::npos) break;
    *renderMs += std::atof(log.c_str() + render + 8);
    *encodeMs += std::atof(log.c_str() + encode + 8);
    ++frames;
    at = encode;
  }
  return frames;
}

std::shared_ptr<K_job> newJob(Vey_app& app, U_symbol* kind, const fs::path& path) {
  U_val args = U_val::newArray({U_val(false, U_array::newStringFromWcs(U_string::fromUtf8String(path).c_str()))});
  return app.createJob(kind, args.getArrayZ());
}

}  // namespace

int main() {
  const fs::path folder = fs::temp_directory_path() / ("corvel_render_movie_bench_" + std::to_string(Os::processId()));
  fs::create_directories(folder);
  setenv("CORVEL3D_USER_DIR", folder.c_str(), 1);
  int status = 0;
  {
    U_evaluator ev;
    auto* platform = new BenchPlatform();
    ev.setVariable(S::platform_.get(), U_val(static_cast<void*>(static_cast<K_platformApi*>(platform))), false);
    ev.setVariable(S::commandQueue_.get(), U_val(false, new U_array()), false);
    ev.setVariable(S::appWindows_.get(), U_val(false, new U_array()), false);
    const auto startUp = Clock::now();
    if (!platform->services().masterGlContext() || !rendererStarted(platform, 300.0)) {
      std::printf("no GL context: nothing was rendered\n");
      status = 1;
    } else {
      std::printf("renderer start-up %.0f ms\n", msSince(startUp));
      Vey_appFactories saved = Vey_appFactories::installed();
      installAppShowRenderer(Vey_appFactories::installed());
      {
        Vey_app app(&ev, true);
        U_val none = U_val::newArray();
        app.shows()->newShow(none.getArrayZ());
        Vey_show* show = app.activeShow();
        // Four effects of the show's parts fired from one position in
        // front of the camera, one event every 100 ms.
        const char16_t* effects[] = {u"red peony", u"green peony", u"blue peony", u"gold willow"};
        const U_dvec3 ahead(0, 0, -250);
        show->addPositions(1, &ahead);
        U_val parts = U_val::newArray();
        for (int i = 0; i < 4; ++i) {
          U_val part = U::read(U_val::newFormatted(u"{[partNumber P~p]}", U_val(i)).getWcsPermissive());
          part.setAtKey(S::vdl.get(), U_val(U::internSymbol(effects[i])));
          parts.push(part);
        }
        show->tables().session(Vey_tables::KindParts)->rowStore()->addRows(nullptr, parts.getArrayZ());
        for (int i = 0; i < 20; ++i) show->addEvents(1, parts[i % 4].getMapZ(), 100 * i, false, true, -1);
        show->settings().setPerShowSetting(S::movieRenderOutputFormat.get(), U_val(S::mp4.get()));
        show->settings().setPerShowSetting(S::movieRenderFps.get(), U_val(30.0));
        show->settings().setPerShowSetting(S::movieRenderBeginTime.get(), U_val(0.0));
        show->settings().setPerShowSetting(S::movieRenderEndTime.get(), U_val(2.0));
        show->settings().setPerShowSetting(S::movieRenderHeight.get(), U_val(480.0));

        std::string log;
        U::setLogSink([&log](const char* bytes, int count) { log.append(bytes, size_t(count)); });
        const auto movieStart = Clock::now();
        std::shared_ptr<K_job> movie = newJob(app, S::kw_renderMovie.get(), folder / "bench");
        const bool movieOk = movie && runJob(*movie);
        const double movieMs = msSince(movieStart);
        movie.reset();
        double renderMs = 0, encodeMs = 0;
        const int frames = sumFrameLines(log, &renderMs, &encodeMs);

        show->settings().setPerShowSetting(S::movieRenderHeight.get(), U_val(720.0));
        const auto stillStart = Clock::now();
        std::shared_ptr<K_job> still = newJob(app, S::kw_renderStillImage.get(), folder / "still");
        const bool stillOk = still && runJob(*still);
        const double stillMs = msSince(stillStart);
        still.reset();
        U::setLogSink(U_logSink());
        if (const char* keep = std::getenv("CORVEL_BENCH_LOG")) std::ofstream(keep, std::ios::binary) << log;

        if (!movieOk || !stillOk || frames == 0) status = 1;
        std::printf("2 s 480p MP4: %d frames, %.0f ms in all\n", frames, movieMs);
        if (frames > 0)
          std::printf("per frame: render (with read-back) %.1f ms, flip and hand to the encoder %.1f ms\n",
                      renderMs / frames, encodeMs / frames);
        // The encoder alone on the movie's own pictures, encoded as the
        // movie encodes them: what the movie would cost if its frames cost
        // nothing to make. The pictures are decoded first, untimed.
        const int32_t bitRate = Vey_renderMovieJob::videoBitRate(
            vey_showNumberSetting(show, S::movieRenderVideoBitrateBase.get()), 640, 480);
        const std::string raw = (folder / "frames.rgb").string();
        const std::string decode = "ffmpeg -nostdin -v error -y -i '" + (folder / "bench.mp4").string() +
                                   "' -f rawvideo -pix_fmt rgb24 '" + raw + "'";
        const bool decoded = movieOk && frames > 0 && std::system(decode.c_str()) == 0;
        const std::string pictures = "-f rawvideo -pix_fmt rgb24 -s 640x480 -r 30 -i '" + raw + "'";
        auto x264Ms = [&](const std::string& input, const char* preset) {
          const std::string x264 = "ffmpeg -nostdin -v error -y " + input + " -c:v libx264" +
                                   (preset ? std::string(" -preset ") + preset : std::string()) + " -b:v " +
                                   std::to_string(bitRate) + " -g 12 -pix_fmt yuv420p '" +
                                   (folder / "x264.mp4").string() + "'";
          const auto x264Start = Clock::now();
          return std::system(x264.c_str()) == 0 ? msSince(x264Start) : -1.0;
        };
        const double veryfastMs = decoded ? x264Ms(pictures, "veryfast") : -1;
        const double defaultMs = decoded ? x264Ms(pictures, nullptr) : -1;
        // A moving test pattern of as many frames, much harder to encode
        // than a night sky: the reference the earlier figures were taken on.
        const double patternMs =
            decoded ? x264Ms("-f lavfi -i testsrc2=s=640x480:r=30 -frames:v " + std::to_string(frames), "veryfast")
                    : -1;
        if (veryfastMs > 0 && defaultMs > 0) {
          const double ratio = movieMs / veryfastMs;
          std::printf(
              "x264 veryfast alone on the movie's %d pictures at %d b/s, twelve-frame groups: %.0f ms; the movie took "
              "%.1fx (target at most 3x)%s\n",
              frames, bitRate, veryfastMs, ratio, ratio <= 3 ? "" : "  SLOW");
          std::printf(
              "x264 at its default preset (the movie's encoder's), the same pictures and rates: %.0f ms (%.1fx)\n",
              defaultMs, movieMs / defaultMs);
          if (patternMs > 0)
            std::printf("x264 veryfast on a test pattern at the same rates: %.0f ms (%.1fx)\n", patternMs,
                        movieMs / patternMs);
        } else {
          std::printf("x264 alone could not be timed (the ffmpeg program)\n");
        }
        if (decoded) {
          std::ifstream in(raw, std::ios::binary);
          const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
          std::printf("the movie's decoded pictures: %zu bytes, SHA-1 %s\n", bytes.size(),
                      K_sha1::hexDigest(bytes.data(), bytes.size()).c_str());
        }
        std::printf("720p still: %.0f ms\n", stillMs);
      }
      Vey_appFactories::installed() = saved;
    }
    ev.setVariable(S::platform_.get(), U_val(), false);
    ev.setVariable(S::commandQueue_.get(), U_val(), false);
    ev.setVariable(S::appWindows_.get(), U_val(), false);
    K_platformApi* p = platform;
    K_platformApi::releasePlatform(&p);
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return status;
}

// Times the timeline of a large show: EVENTS events (default 10,000) of 200
// parts at 50 positions over 30 minutes, with groups and chains among them
// and one 10-minute song, drawn into a 1920 x 173 pixel canvas (the design
// window's 130 points on a 1920-pixel screen at 96 dpi), in a show of the
// show tests' recording application. Prints the median of 50 runs of each
// of: the first render with an empty parse cache, a redraw with nothing
// changed, a scroll step (5 % of the span) and a zoom step (the song's peaks
// made again), each with its render, and the hover update at a pointer;
// then a digest of the images drawn at 40 views across the show (spans of
// 1 to 20 minutes, each with the pointer over it), to compare two builds.
// The redraw and the scroll step have a target (8 ms up to 10,000 events,
// 10 ms up to 100,000: only the events in view should cost), and print SLOW
// when they miss it.
//   corvel_timeline_bench [EVENTS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/timeline/vey_timeline.h"
#include "app/timeline/vey_timeline_input.h"
#include "app/views/vey_view_images.h"
#include "bench_descriptions.h"
#include "bench_rows.h"
#include "bench_timing.h"
#include "k/pixmap/k_pixmap.h"
#include "k/platform/k_canvas_api.h"
#include "k/platform/k_platform_api.h"
#include "k/win32/k_win32_platform.h"
#include "render/definitions/vey_parse_cache.h"
#include "render/definitions/vey_particle_services.h"
#include "show_doubles.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

constexpr int kWidth = 1920, kHeight = 173, kRuns = 50;

void addRows(ShowFixture& f, int kind, const U_val& rows) {
  if (f.store(kind)->addRows(nullptr, rows.getArrayZ()) != Ok) {
    std::fprintf(stderr, "could not add the rows of table %d\n", kind);
    std::exit(1);
  }
  f.store(kind)->unselectAllRows();
}

// Pixels of its own; the texts go nowhere, each character 8 pixels wide.
class PixmapCanvas : public K_canvasApi {
 public:
  PixmapCanvas() : pixels_(K_pixmap::newPixmap(kWidth, kHeight)) {}
  ~PixmapCanvas() override { K_pixmap::freePixmap(&pixels_); }
  int canvasSize(int32_t* w, int32_t* h) override {
    *w = kWidth;
    *h = kHeight;
    return Ok;
  }
  int lockPixels(K_pixmap* out) override {
    *out = pixels_;
    return Ok;
  }
  int unlockPixels(K_pixmap*) override { return Ok; }
  int setTextColor(uint32_t) override { return Ok; }
  int selectFont(U_symbol*, U_symbol*, double) override { return Ok; }
  int drawText(double, double, const char16_t*) override { return Ok; }
  int measureText(int32_t* a, int32_t* b, double* advance, const char16_t*, int32_t count) override {
    *a = 0, *b = 8 * count, *advance = 8.0 * count;
    return Ok;
  }
  int setClipRect(double, double, double, double) override { return Ok; }
  // FNV-1a over the pixels, folded into h.
  uint64_t digest(uint64_t h) const {
    for (int32_t i = 0; i < kWidth * kHeight; ++i) {
      h ^= pixels_.pixels_[i];
      h *= 1099511628211ull;
    }
    return h;
  }
  int clearClip() override { return Ok; }

 private:
  K_pixmap pixels_;
};

}  // namespace

int main(int argc, char** argv) {
  const int events = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
  K_platformApi* platform = newWin32Platform();
  if (!platform) {
    std::fprintf(stderr, "no platform\n");
    return 1;
  }
  installParticleServices(platform->services());
  const std::vector<std::u16string> descriptions = readDescriptions(platform, nullptr);
  if (descriptions.empty() || !platform->parseCache()) {
    std::fprintf(stderr, "no descriptions or no parse cache\n");
    return 1;
  }
  {
    ShowFixture f;
    addRows(f, Vey_tables::KindPerShowSettings,
            U_val::newArray({rowMap({{S::settingName.get(), U_val(S::durationMs.get())},
                                     {S::settingValue.get(), U_val(int32_t(1800000))}})}));
    U_val positions = U_val::newArray(), parts = U_val::newArray(), rows = U_val::newArray();
    for (int i = 0; i < 50; ++i)
      positions.getArrayZ()->push(
          rowMap({{S::position.get(), U_val(numbered(u"Pos", i))},
                  {S::coordinates.get(), U_val::newArray({U_val(i * 3.0), U_val(0.0), U_val(0.0)})}}));
    for (int i = 0; i < 200; ++i)
      parts.getArrayZ()->push(
          rowMap({{S::partNumber.get(), U_val(numbered(u"PN-", i))},
                  {S::description.get(), U_val::newText(u"shell")},
                  {S::partType.get(), U_val(U::internSymbol(u"shell"))},
                  {S::size.get(), U_val(int32_t(50000 + 10000 * (i % 15)))},
                  {S::stdPrice.get(), U_val(12.5)},
                  {S::vdl.get(), U_val(U::internSymbol(descriptions[size_t(i) % descriptions.size()].c_str()))}}));
    for (int k = 0; k < events; ++k) {
      U_val row = rowMap({{S::actionTime.get(), U_val(int32_t(int64_t(k) * 1800000 / events))},
                          {S::position.get(), U_val(numbered(u"Pos", k % 50))},
                          {S::partNumber.get(), U_val(numbered(u"PN-", k % 200))}});
      // Every hundred events five form a group and five a chain.
      if (k % 100 < 5) row.getMapZ()->setAtKey(S::n_group.get(), U_val(numbered(u"G", k / 100)));
      else if (k % 100 < 10) row.getMapZ()->setAtKey(S::chainRef.get(), U_val(int32_t(k / 100 + 1)));
      rows.getArrayZ()->push(row);
    }
    addRows(f, Vey_tables::KindPositions, positions);
    addRows(f, Vey_tables::KindParts, parts);
    addRows(f, Vey_tables::KindScript, rows);
    std::vector<uint8_t> waveform(600000);
    for (size_t i = 0; i < waveform.size(); ++i) waveform[i] = uint8_t(128 + (i * 7919) % 127);
    f.show->addSongAsset(u"song.bin", 600000, waveform.data(), uint32_t(waveform.size()));
    f.show->setSongArchivalName(U::internSymbol(u"Song"), U::internSymbol(u"song.bin"));
    addRows(f, Vey_tables::KindSongs,
            U_val::newArray({rowMap({{S::songRef.get(), U_val(int32_t(1))},
                                     {S::songName.get(), U_val(U::internSymbol(u"Song"))},
                                     {S::startTime.get(), U_val(int32_t(60000))}})}));

    // No design window: the timeline draws without a 3D view.
    Vey_timeline timeline(&f.app, f.show.get(), nullptr);
    timeline.setParseCache(platform->parseCache());
    timeline.iconLoader().clear();
    timeline.iconLoader().init();
    Vey_viewImages::setUpLoader(&timeline.iconLoader(), platform, Vey_viewImages::timelineIcons());
    PixmapCanvas canvas;
    timeline.setVisibleRange(300000, 60000, false);
    timeline.painter().render(&canvas, 96);

    const double first = benchTiming::medianMs(kRuns, [&](int) {
      platform->parseCache()->clear();
      timeline.requestRedraw();
      timeline.painter().render(&canvas, 96);
    });
    const double redraw = benchTiming::medianMs(kRuns, [&](int) {
      timeline.requestRedraw();
      timeline.painter().render(&canvas, 96);
    });
    const double scroll = benchTiming::medianMs(kRuns, [&](int) {
      timeline.scrollBy(int64_t(timeline.visibleSpan()) * 5 / 100, false);
      timeline.painter().render(&canvas, 96);
    });
    const double zoom = benchTiming::medianMs(kRuns, [&](int i) {
      bool changed = false;
      timeline.zoomBy(i % 2 ? -1 : 1, &changed);
      timeline.requestRedraw();
      timeline.painter().render(&canvas, 96);
    });
    const double hover = benchTiming::medianMs(kRuns, [&](int i) {
      const glm::dvec2 pointer{double(100 + (i * 37) % 1700), 40.0 + i % 90};
      timeline.input().updateHover(pointer, {0, 0}, {double(kWidth), double(kHeight)});
    });
    uint64_t digest = 14695981039346656037ull;
    for (int v = 0; v < 40; ++v) {
      const uint32_t span = uint32_t(60000 * (1 + v % 20));
      timeline.setVisibleRange(int32_t(span), int32_t(v * 46000), false);
      timeline.input().updateHover({double(50 + (v * 211) % 1800), 20.0 + (v * 13) % 140}, {0, 0},
                                   {double(kWidth), double(kHeight)});
      timeline.requestRedraw();
      timeline.painter().render(&canvas, 96);
      digest = canvas.digest(digest);
    }
    int drawn = 0;
    timeline.eventCounts(&drawn, nullptr, nullptr, nullptr);
    std::printf("%d events, %zu descriptions, %d x %d pixels, median of %d runs\n", drawn,
                std::min<size_t>(descriptions.size(), 200), kWidth, kHeight, kRuns);
    std::printf("first render, empty parse cache: %8.2f ms\n", first);
    const double target = events <= 10000 ? 8.0 : 10.0;
    std::printf("redraw, nothing changed:         %8.2f ms  (target < %.0f ms)%s\n", redraw, target,
                redraw < target ? "" : "  SLOW");
    std::printf("scroll step and render:          %8.2f ms  (target < %.0f ms)%s\n", scroll, target,
                scroll < target ? "" : "  SLOW");
    std::printf("zoom step and render:            %8.2f ms\n", zoom);
    std::printf("hover update at a pointer:       %8.2f ms\n", hover);
    std::printf("image digest of 40 views:        %016llx\n", static_cast<unsigned long long>(digest));
  }
  K_platformApi::releasePlatform(&platform);
  return 0;
}

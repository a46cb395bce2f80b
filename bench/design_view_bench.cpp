// Times the 3D view's frame assembly on a large show: EVENTS events
// (default 10,000) at 200 positions, every position selected so that the
// rulers have work, on a canvas of 1920 x 900 pixels that keeps the draw
// parameters and draws nothing (no GL). Prints the median of 50 frames with
// nothing changed, and of 50 frames each after the current time moved: the
// events fire 6 ms apart and fly 3 s, so 500 are in flight and their
// paths are built again every such frame; then the median of 50 picks under
// the pointer (positions, effects, models, the origin figure and the
// ground) with the pick records the paths left, or one for every event.
//   corvel_design_view_bench [EVENTS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/design/vey_design_view.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show.h"
#include "bench_rows.h"
#include "bench_timing.h"
#include "k/platform/k_render_context_3d_api.h"
#include "k/platform/k_renderer_api.h"
#include "show_doubles.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

constexpr int kPositions = 200, kParts = 50, kFrames = 50, kSpacingMs = 6;

struct KeepingCanvas : K_renderContext3dApi {
  DrawParams params;
  int pixelSize(int32_t* w, int32_t* h) override {
    *w = 1920;
    *h = 900;
    return Ok;
  }
  double pixelsPerInch() override { return 96; }
  int setDrawParams(const DrawParams& p) override {
    params = p;
    return Ok;
  }
  int paint(uint64_t) override { return Ok; }
};

void addRows(ShowFixture& f, int kind, const U_val& rows) {
  if (f.store(kind)->addRows(nullptr, rows.getArrayZ()) != Ok) {
    std::fprintf(stderr, "could not add the rows of table %d\n", kind);
    std::exit(1);
  }
}

void fill(ShowFixture& f, int events) {
  U_val positions = U_val::newArray(), parts = U_val::newArray(), script = U_val::newArray();
  for (int i = 0; i < kPositions; ++i)
    positions.getArrayZ()->push(rowMap({{S::position.get(), U_val(numbered(u"Pos", i))},
                                        {S::coordinates.get(), point((i % 20) * 10.0, 0.0, (i / 20) * 10.0)},
                                        {S::size.get(), U_val(3)}}));
  for (int i = 0; i < kParts; ++i)
    parts.getArrayZ()->push(rowMap({{S::partNumber.get(), U_val(numbered(u"PN-", i))},
                                    {S::partType.get(), U_val(S::shell.get())},
                                    {S::size.get(), U_val(75000)},
                                    {S::duration.get(), U_val(3000)}}));
  for (int i = 0; i < events; ++i)
    script.getArrayZ()->push(rowMap({{S::actionTime.get(), U_val(1000 + i * kSpacingMs)},
                                     {S::partNumber.get(), U_val(numbered(u"PN-", i % kParts))},
                                     {S::position.get(), U_val(numbered(u"Pos", i % kPositions))}}));
  addRows(f, Vey_tables::KindScript, script);
  addRows(f, Vey_tables::KindPositions, positions);
  addRows(f, Vey_tables::KindParts, parts);
  f.addRows(Vey_tables::KindPerShowSettings,
            u"[{[settingName hideAllPositionRulers] [settingValue false]}"
            u" {[settingName positionsLockedInPlace] [settingValue false]}]");
}

}  // namespace

int main(int argc, char** argv) {
  const int events = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
  ShowFixture f;
  fill(f, events);
  f.store(Vey_tables::KindPositions)->selectAllRows();
  // Added rows come selected: only the flying effects get their paths.
  f.store(Vey_tables::KindScript)->unselectAllRows();
  RecordingTimeline timeline(&f.app.log);
  Vey_designView view(&f.app, f.show.get(), nullptr);
  view.setTimeline(&timeline);
  U_val data =
      U_val::newMap({S::rect.get(), U_val::newArray({U_val(1920), U_val(900)}), S::pixelsPerInch.get(), U_val(96.0)});
  view.onCanvasChanged(U_val::newMap(S::eventData.get(), data));
  view.designCamera().cameraCommand(U::internSymbol(u":top"), nullptr);
  KeepingCanvas canvas;
  // The first frames build what later frames keep.
  view.renderFrame(&canvas);
  view.renderFrame(&canvas);
  const double unchanged = benchTiming::medianMs(kFrames, [&](int) { view.renderFrame(&canvas); });
  size_t dots = 0;
  const double moved = benchTiming::medianMs(kFrames, [&](int i) {
    timeline.currentTimeMs_ = 1000 + (events * kSpacingMs) / 2 + i * 40;
    view.renderFrame(&canvas);
    dots += view.trajectories().dots().vertices.size() / (3 * Vey_designTrajectories::kFloatsPerVertex);
  });
  // The pick records: the trajectory pass's when it left any, else one per
  // event spread over the canvas, so that every record is tested.
  std::vector<Vey_trajectoryPickRecord>& records = view.trajectories().picks();
  if (records.empty()) {
    const std::vector<Vey_representedEvent*>* shown = nullptr;
    int generation = 0;
    f.show->representedEvents(&shown, &generation);
    for (size_t i = 0; shown && i < shown->size(); ++i) {
      Vey_trajectoryPickRecord r;
      r.launchScreen[0] = double(i % 100) * 14.4, r.launchScreen[1] = 675;
      r.topScreen[0] = r.launchScreen[0] + 3, r.topScreen[1] = double(i / 100 % 100) * 6.75;
      r.launchPoint[0] = r.topPoint[0] = double(i % 100);
      r.topPoint[1] = 100;
      r.topDistance = 150;
      r.sid = (*shown)[i]->sid;
      r.valid = 1;
      records.push_back(r);
    }
  }
  const double size[2] = {1920 * 0.75, 900 * 0.75};
  int kinds[7] = {};
  const double pick = benchTiming::medianMs(kFrames, [&](int i) {
    const double at[2] = {size[0] * 0.5 + i, size[1] * 0.5 + i};
    const Vey_viewPick result = view.picking().pickAt(at, size, 0, true);
    ++kinds[result.kind >= 0 && result.kind < 7 ? result.kind : 0];
  });
  std::printf("design view frames, %d events at %d positions, 1920 x 900\n", events, kPositions);
  std::printf("  nothing changed:   %.3f ms (median of %d)\n", unchanged, kFrames);
  std::printf("  after time moved:  %.3f ms (median of %d), %.0f trajectory dots a frame\n", moved, kFrames,
              double(dots) / kFrames);
  std::printf(
      "  pick under the pointer: %.3f ms (median of %d, %zu pick records; %d effects, %d positions, %d ground)\n", pick,
      kFrames, records.size(), kinds[1], kinds[3] + kinds[4], kinds[5]);
  return 0;
}

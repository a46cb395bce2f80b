// Statistics collectors: made per name and reused with their queries, the
// brackets that do not nest, the numbers a step collects, and the report of
// a frame.
#include <catch.hpp>

#include <sstream>

#include "render/gl/k_gl_handles.h"
#include "render/gl/k_render_values.h"
#include "render/renderer/k_gl_stats.h"
#include "render/renderer/k_renderer.h"
#include "render_gl_support.h"
#include "render_test_platform.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The array is static, so the pointer stays valid after the return and the symbols are looked up
// once. Callers must know that it holds five keys.
const U_symbol* const* queryKeys() {
  static const U_symbol* keys[5] = {S::timestamp_query_0.get(), S::timestamp_query_1.get(), S::time_elapsed_query.get(),
                                    S::samples_passed_query.get(), S::primitives_generated_query.get()};
  return keys;
}

}  // namespace

TEST_CASE("A collector is made per name, records the frame and keeps its queries", "[renderer]") {
  ShaderFolder folder;
  runWithGl([&] {
    K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
    Renderer renderer(platform.get());
    // Set by hand because no frame is drawn here; beginStats stamps the collector with this count
    // as its render_id.
    renderer.renderCount_ = 7;
    U_symbol* name = U::internSymbol(u"mesh_entries");
    U_val first = renderer.beginStats(name);
    // Between beginStats and exit the active pointer is the collector's own map, which is how a
    // second opening is noticed.
    REQUIRE(GlStatsCollector::currently_active_ == first.getMapZ());
    REQUIRE(first.at(S::render_id.get()).getIntZ() == 7);
    // Holding the queries here keeps them alive, so equal pointers in the second frame mean the
    // same queries and not new ones at old addresses.
    std::shared_ptr<GLQuery> queries[5];
    for (int i = 0; i < 5; ++i) {
      queries[i] = queryFromVal(first.at(const_cast<U_symbol*>(queryKeys()[i])));
      REQUIRE(queries[i]);
    }
    GlStatsCollector::exit(first);
    REQUIRE(GlStatsCollector::currently_active_ == nullptr);
    REQUIRE(first.at(S::state.get()).getSymbolZ() == S::exited.get());
    renderer.renderCount_ = 8;
    U_val again = renderer.beginStats(name);
    GlStatsCollector::exit(again);
    // Asking for the same name in frame 8 gives back the same map with a new render_id, not a
    // second collector.
    REQUIRE(again.getMapZ() == first.getMapZ());
    REQUIRE(again.at(S::render_id.get()).getIntZ() == 8);
    for (int i = 0; i < 5; ++i) REQUIRE(queryFromVal(again.at(const_cast<U_symbol*>(queryKeys()[i]))) == queries[i]);
    int names = 0;
    // The entries are counted by walking the map, which also shows that no other name was added.
    for (U_mapIterator it = renderer.statsCollectors_.getMapZ()->begin(); !it.atEnd(); it.next()) ++names;
    REQUIRE(names == 1);
  });
}

TEST_CASE("Statistics brackets do not nest", "[renderer]") {
  ShaderFolder folder;
  // The failed verify aborts the process, so this runs in a child, and the parent looks for the
  // condition's text in its log.
  checkStopsWithGl(
      [&] {
        K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
        Renderer renderer(platform.get());
        renderer.beginStats(U::internSymbol(u"step_1"));
        // The first collector was never exited and is still the active one, so this call must stop
        // the program.
        renderer.beginStats(U::internSymbol(u"step_2"));
      },
      "BAD U_VERIFY: currently_active_ == 0");
}

TEST_CASE("A step's numbers are collected once, and a frame's report lists its collectors", "[renderer]") {
  ShaderFolder folder;
  runWithGl([&] {
    K_platformHolder<RenderTestPlatform> platform(new RenderTestPlatform(folder.root()));
    Renderer renderer(platform.get());
    // No collectors: the summary lines alone.
    std::string empty = GlStatsCollector::report(renderer, U_val::newMap(S::render_id.get(), U_val(0)));
    // The whole text is compared, spacing included: labels are set right in 28 characters, and the
    // summary lines appear even when every number is zero.
    REQUIRE(empty ==
            "\n       unreported_collectors :gpu_ms     0.0 :cpu_ms     0.0 :primitives_generated         0 "
            ":samples_passed         0 count 0"
            "\n    max_unreported_collector :gpu_ms     0.0 :cpu_ms     0.0 :primitives_generated         0 "
            ":samples_passed         0"
            "\n                       total :gpu_ms     0.0 :cpu_ms     0.0 :primitives_generated         0 "
            ":samples_passed         0 :vidmem 0kb");

    renderer.renderCount_ = 3;
    U_val step = renderer.beginStats(U::internSymbol(u"small_blur"));
    GlStatsCollector::exit(step);
    // A step of 12.5 ms.
    double start = step.at(S::cpu_timestamp_0.get()).getDoubleZ();
    // The timestamps are in seconds, so 0.0125 gives 12.5 ms. The end time is written after exit
    // and before collect, which works out the difference.
    step.setAtKey(S::cpu_timestamp_1.get(), U_val(start + 0.0125));
    U_val stats = GlStatsCollector::collect(step);
    // Adding 0.0125 to a large start time and subtracting again can round, hence the small margin.
    REQUIRE(stats.at(S::cpu_millis.get()).getDoubleZ() == Approx(12.5).margin(1e-6));
    REQUIRE(stats.at(S::gpu_millis2.get()).getDoubleZ() == 0.0);
    // Nothing was drawn between beginStats and exit, so both counts are zero.
    REQUIRE(stats.at(S::samples_passed.get()).getIntZ() == 0);
    REQUIRE(stats.at(S::primitives_generated.get()).getIntZ() == 0);
    // Mesa has no NVX memory information.
    REQUIRE(stats.at(S::nvx_current_available_vidmem.get()).getIntZ() == 0);
    REQUIRE(step.at(S::state.get()).getSymbolZ() == S::collected.get());
    std::ostringstream before, after;
    before << stats;
    // The state is now collected, so a second call must return the same numbers. They are compared
    // as printed text, which covers every entry at once.
    after << GlStatsCollector::collect(step);
    REQUIRE(before.str() == after.str());

    // The count is set back to 2 to get a collector from an earlier frame than the one reported.
    renderer.renderCount_ = 2;
    GlStatsCollector::exit(renderer.beginStats(U::internSymbol(u"ui3d")));
    std::string report = GlStatsCollector::report(renderer, U_val::newMap(S::render_id.get(), U_val(3)));
    // The collector of frame 2 is older than the frame and left out.
    REQUIRE(report.find("ui3d") == std::string::npos);
    // rfind with position 0 can match only at the start, so the step's own line must come before
    // the summary lines.
    REQUIRE(report.rfind("\n                  small_blur :gpu_ms     0.0 :cpu_ms    12.5 :primitives_generated"
                         "         0 :samples_passed         0 :vidmem 0kb\n",
                         0) == 0);
    // The total takes in the reported step: its 12.5 ms appear here too.
    REQUIRE(report.find("\n                       total :gpu_ms     0.0 :cpu_ms    12.5 ") != std::string::npos);
  });
}

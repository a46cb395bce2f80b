// The statistics collectors and their report.
#include "render/renderer/k_gl_stats.h"

#include <glad/gl.h>

#include <cstring>

#include "render/gl/k_gl_handles.h"
#include "render/gl/k_render_values.h"
#include "render/renderer/k_renderer.h"
#include "u/base/u_base.h"
#include "u/base/u_log.h"
#include "u/text/u_format.h"
#include "u/text/u_string.h"
#include "u/value/u_map.h"
#include "u/value/u_symbol.h"
#include "u/value/u_symbols.h"

// Times the renderer's named steps and turns the results into a text table. Renderer::beginStats
// finds or creates the step's map and enter opens it; exit closes it and marks it exited, and
// collect then turns the two clock readings into a stats map that report prints. All state lives
// in those maps under symbol keys, apart from this one pointer, which is shared by every renderer
// and so allows a single open step at a time. It does not own the map: the renderer's collector
// table does.
U_map* GlStatsCollector::currently_active_ = nullptr;

namespace {

// The entry of the map, undefined when it has none.
U_val field(const U_val& map, const U_val& key) { return U_val::access(U_val(), map, key); }

// Ties a collector map key to the label handed to ensureGLQuery. The key is a function so that the
// symbol is fetched when it is used, not while this table is being initialised.
struct QueryKey {
  U_symbol* (*key)();
  const char16_t* name;
};

const QueryKey kQueries[5] = {
    {[] { return S::timestamp_query_0.get(); }, u"GlStatsCollector::timestamp_query_0"},
    {[] { return S::timestamp_query_1.get(); }, u"GlStatsCollector::timestamp_query_1"},
    {[] { return S::time_elapsed_query.get(); }, u"GlStatsCollector::time_elapsed_query"},
    {[] { return S::samples_passed_query.get(); }, u"GlStatsCollector::samples_passed_query"},
    {[] { return S::primitives_generated_query.get(); }, u"GlStatsCollector::primitives_generated_query"},
};

constexpr GLenum kCurrentAvailableVidmemNvx = 0x9049;
constexpr GLenum kEvictionCountNvx = 0x904A;
constexpr GLenum kEvictedMemoryNvx = 0x904B;

// Needs a current GL context. Extensions are asked for by index because core profiles no longer
// offer them as one string.
bool hasNvxMemoryInfo() {
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const char* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
    if (name && std::strcmp(name, "GL_NVX_gpu_memory_info") == 0) return true;
  }
  return false;
}

int32_t readInteger(GLenum name) {
  // Stays 0 if GL rejects the name, since a failed glGetIntegerv writes nothing.
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

// An integer, a real truncated, or 0.
int32_t wholeOr0(const U_val& value) {
  if (value.isInt()) return value.getIntZ();
  if (value.isDouble()) return int32_t(value.getDoubleZ());
  return 0;
}

// Serves both the times, stored as reals, and the counts, stored as integers; an absent entry
// gives 0.
double realOr0(const U_val& value) {
  double out = 0.0;
  return value.doublePermissive(&out) == Ok ? out : 0.0;
}

}  // namespace

// A step keeps one collector across frames, so its queries are reused. Only the render id is
// stamped anew, and report uses it to tell which steps ran in a frame.
U_val Renderer::beginStats(U_symbol* name) {
  U_val collector = field(statsCollectors_, name);
  if (!collector.isMap()) {
    collector = U_val::newMap();
    statsCollectors_.setAtKey(name, collector);
  }
  collector.setAtKey(S::render_id.get(), U_val(renderCount_));
  return GlStatsCollector::enter(collector);
}

U_val GlStatsCollector::enter(const U_val& collector) {
  U_VERIFY(currently_active_ == 0);
  currently_active_ = collector.getMapZ();
  std::shared_ptr<GLQuery> queries[5];
  for (int i = 0; i < 5; ++i) {
    field(collector, kQueries[i].key()).getSharedPtr(&queries[i]);
    ensureGLQuery(kQueries[i].name, queries[i]);
  }
  // Read after the queries exist, so that making them on first use is not counted as the step's
  // time.
  collector.setAtKey(S::cpu_timestamp_0.get(), U_val(U::nowSeconds()));
  for (int i = 0; i < 5; ++i) collector.setAtKey(kQueries[i].key(), valFromQuery(queries[i]));
  return collector;
}

void GlStatsCollector::exit(const U_val& collector) {
  U_map* m = collector.getMapZ();
  U_VERIFY(currently_active_ == m);
  currently_active_ = nullptr;
  collector.setAtKey(S::cpu_timestamp_1.get(), U_val(U::nowSeconds()));
  // Arms collect for one fresh reading; without this mark it would hand back the previous numbers.
  collector.setAtKey(S::state.get(), U_val(S::exited.get()));
}

U_val GlStatsCollector::collect(const U_val& collector) {
  U_val stats = field(collector, S::stats.get());
  if (!stats.isMap()) {
    stats = U_val::newMap();
    collector.setAtKey(S::stats.get(), stats);
  }
  // Once the state has become collected, further calls return the stored stats untouched until the
  // step is entered and exited again.
  if (field(collector, S::state.get()).isSymbol() && field(collector, S::state.get()).getSymbolZ() == S::exited.get()) {
    double t0 = field(collector, S::cpu_timestamp_0.get()).getDoubleZ();
    double t1 = field(collector, S::cpu_timestamp_1.get()).getDoubleZ();
    for (const QueryKey& query : kQueries) queryFromVal(field(collector, query.key()));
    // The clock gives seconds: 2.000 to 2.016 becomes 16 ms.
    stats.setAtKey(S::cpu_millis.get(), U_val((t1 - t0) * 1000.0));
    stats.setAtKey(S::samples_passed.get(), U_val(0));
    stats.setAtKey(S::primitives_generated.get(), U_val(0));
    stats.setAtKey(S::gpu_millis.get(), U_val(0.0));
    stats.setAtKey(S::gpu_millis2.get(), U_val(0.0));
    bool nvx = hasNvxMemoryInfo();
    stats.setAtKey(S::nvx_current_available_vidmem.get(), U_val(nvx ? readInteger(kCurrentAvailableVidmemNvx) : 0));
    stats.setAtKey(S::nvx_eviction_count.get(), U_val(nvx ? readInteger(kEvictionCountNvx) : 0));
    stats.setAtKey(S::nvx_evicted_memory.get(), U_val(nvx ? readInteger(kEvictedMemoryNvx) : 0));
    collector.setAtKey(S::state.get(), U_val(S::collected.get()));
  }
  return stats;
}

std::string GlStatsCollector::report(Renderer& renderer, const U_val& frameResult) {
  // A frame result without a render id gives 0, which lets through every collector whose id is not
  // negative.
  int32_t g = wholeOr0(field(frameResult, S::render_id.get()));
  std::string out;
  double gpu = 0, cpu = 0, primitives = 0, samples = 0;
  int32_t vidmem = 0;
  for (U_mapIterator it = renderer.statsCollectors_.getMapZ()->begin(); !it.atEnd(); it.next()) {
    U_val key = it.getKey();
    U_val collector = it.getValue();
    U_VERIFY(key.isSymbol());
    U_VERIFY(collector.isMap());
    U_val id = field(collector, S::render_id.get());
    // With frame 12, a collector last begun in frame 11 is skipped, while 12 and 13 are listed.
    if (!id.isNumber() || wholeOr0(id) < g) continue;
    // Writes only inside the collector's own map, so the table being iterated does not change.
    U_val s = collect(collector);
    double g2 = realOr0(field(s, S::gpu_millis2.get()));
    double c = realOr0(field(s, S::cpu_millis.get()));
    double p = realOr0(field(s, S::primitives_generated.get()));
    double n = realOr0(field(s, S::samples_passed.get()));
    // Overwritten rather than summed: it is a reading of the whole card's memory, so the last
    // listed collector's figure ends the report.
    vidmem = wholeOr0(field(s, S::nvx_current_available_vidmem.get()));
    std::string name = U_string::toUtf8String(key.getSymbolZ()->name_);
    std::string line;
    U::formatStdString(&line,
                       "\n  %26s :gpu_ms %7.1f :cpu_ms %7.1f :primitives_generated %9.0f :samples_passed %9.0f "
                       ":vidmem %dkb",
                       name.c_str(), g2, c, p, n, vidmem);
    out += line;
    gpu += g2;
    cpu += c;
    primitives += p;
    samples += n;
  }
  std::string line;
  U::formatStdString(&line,
                     "\n  %26s :gpu_ms %7.1f :cpu_ms %7.1f :primitives_generated %9.0f :samples_passed %9.0f count %d",
                     "unreported_collectors", 0.0, 0.0, 0.0, 0.0, 0);
  out += line;
  U::formatStdString(&line, "\n  %26s :gpu_ms %7.1f :cpu_ms %7.1f :primitives_generated %9.0f :samples_passed %9.0f",
                     "max_unreported_collector", 0.0, 0.0, 0.0, 0.0);
  out += line;
  U::formatStdString(&line, "\n  %26s :gpu_ms %7.1f :cpu_ms %7.1f :primitives_generated %9.0f :samples_passed %9.0f",
                     "total", gpu, cpu, primitives, samples);
  out += line;
  U::formatStdString(&line, " :vidmem %dkb", vidmem);
  out += line;
  return out;
}

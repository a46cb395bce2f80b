// The particle services' curves over the vocabulary file of the application
// folder, as it is damaged and mended while the program runs: the renderer
// takes the vocabulary the parsers take, says once what is wrong, and never
// stops the program.
#include <catch.hpp>

#include <memory>
#include <string>

#include "k/k_test_support.h"
#include "k/platform/k_platform_api.h"
#include "render/definitions/vey_particle_services.h"
#include "render/particles/vey_particle_static_data.h"
#include "render_test_platform.h"
#include "test_support.h"
#include "u/value/u_intern.h"

namespace {

const char* const kNotMended = "effect descriptions are not parsed until the file is mended";
const char* const kKept = "keeping the vocabulary that was loaded before";

// How often the part stands in the text.
size_t countOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The lines of the log that tell something of the vocabulary file: those
// that echo its change event (the provider's refresh, the caches' reset)
// left out.
size_t linesTellingOfTheFile(const std::string& log) {
  size_t lines = 0;
  for (size_t start = 0; start < log.size();) {
    size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(start, end - start);
    if (line.find("vdl_props.txt") != std::string::npos && line.find("[eventName change]") == std::string::npos)
      ++lines;
    start = end + 1;
  }
  return lines;
}

// A platform on a scratch application folder whose app/vdl_props.txt the
// test writes, with the program's particle services.
struct VocabularyFolder {
  ShaderFolder folder;
  K_platformHolder<RenderTestPlatform> platform{new RenderTestPlatform(folder.root())};

  VocabularyFolder() { installParticleServices(platform->services()); }
  // Writes the file and tells the platform, as the folder's watch does.
  void save(const std::string& text) {
    folder.write("app/vdl_props.txt", text);
    folder.touchLater("app/vdl_props.txt");
    platform->postFileChange(U_val::newText(wide(folder.path("app/vdl_props.txt")).c_str()));
  }
  int32_t curveCount() {
    std::shared_ptr<Vey_particleStaticData> data = platform->particleStaticData();
    REQUIRE(data);
    return data->curveCount();
  }
  bool knowsCurve(const char16_t* name) {
    int32_t id = 0;
    return platform->particleStaticData()->getCurveId(U::internSymbol(name), &id) == 0 && id >= 10;
  }
};

const std::string& shipped() {
  static const std::string text = fileText(sourceTreeFile("app/vdl_props.txt"));
  return text;
}

struct Damage {
  const char* what;
  std::string text;
};

// A cut file (no map), a number, and maps that fail the vocabulary's checks
// where the renderer's curve reader would stop at them (a curve without a
// name, a point of three numbers).
const Damage kDamages[] = {
    {"cut inside its first entry", "{[SYSTEM_PROPERTIES {[namedCurves [[constant [0 1"},
    {"a number", "42"},
    {"a curve without a name", "{[SYSTEM_PROPERTIES {[namedCurves [[7 [0 1] [1 1]]]]}]}"},
    {"a point of three numbers", "{[SYSTEM_PROPERTIES {[namedCurves [[flat [0 1 1]]]]}]}"},
};

}  // namespace

TEST_CASE("A vocabulary damaged while the program runs leaves the renderer the curves the parsers keep",
          "[particle_services]") {
  VocabularyFolder app;
  app.save(shipped());
  LogCapture log;
  const int32_t shippedCount = app.curveCount();
  REQUIRE(shippedCount > 10);
  REQUIRE(app.knowsCurve(u"constant"));
  for (const Damage& damage : kDamages) {
    INFO(damage.what);
    const size_t keptBefore = countOf(log.text(), kKept);
    app.save(damage.text);
    CHECK(app.curveCount() == shippedCount);
    CHECK(app.knowsCurve(u"constant"));
    // Made again from the same bytes: not told again.
    app.save(damage.text);
    CHECK(app.curveCount() == shippedCount);
    CHECK(countOf(log.text(), kKept) == keptBefore + 1);
    CHECK(log.contains("ERROR: app/vdl_props.txt"));
  }
  CHECK_FALSE(log.contains(kNotMended));
  CHECK_FALSE(log.contains("BAD U_VERIFY"));
  // Mended, with one curve more: the renderer takes the new file.
  const std::string more = "[namedCurves [[extra_flat [0 1] [1 1]] ";
  std::string mended = shipped();
  const size_t at = mended.find("[namedCurves [");
  REQUIRE(at != std::string::npos);
  mended.replace(at, std::string("[namedCurves [").size(), more);
  app.save(mended);
  CHECK(app.curveCount() == shippedCount + 1);
  CHECK(app.knowsCurve(u"extra_flat"));
}

TEST_CASE("A vocabulary damaged from the start leaves the renderer the built-in curves until it is mended",
          "[particle_services]") {
  for (const Damage& damage : kDamages) {
    INFO(damage.what);
    VocabularyFolder app;
    LogCapture log;
    app.save(damage.text);
    CHECK(app.curveCount() == 10);
    app.save(damage.text);
    CHECK(app.curveCount() == 10);
    CHECK(countOf(log.text(), kNotMended) == 1);
    // The loader's line alone, whether the file parses or not.
    CHECK(linesTellingOfTheFile(log.text()) == 1);
    CHECK_FALSE(log.contains("BAD U_VERIFY"));
    app.save(shipped());
    CHECK(app.curveCount() > 10);
    CHECK(app.knowsCurve(u"constant"));
  }
}

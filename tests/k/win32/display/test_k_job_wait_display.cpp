// waitJob behind its progress dialog on the display: a job held at half way
// shows a window titled "Progress" whose bar, once the first second and a
// half have passed, is filled over half its track; pressing its Cancel
// button with the pointer cancels the job and waitJob answers error. The
// screenshot is kept as job_progress.png in the test's user folder.
#include <catch.hpp>

#include <cstdlib>
#include <memory>
#include <string>

#include "display_test_support.h"
#include "k/platform/k_job.h"
#include "k/platform/k_job_service_api.h"
#include "k/window/k_window_api.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_object_api.h"
#include "u/value/u_symbols.h"

namespace {

constexpr long kFill = 0x2f6fc0;
constexpr long kButtonFace = 0xe4e7eb;

// Half way, for ever.
class HeldJob : public K_jobBase {
 public:
  int step() override {
    setProgress(U::read(u"{[progressFraction 0.5] [progressMessageBig \"Half way\"]}"));
    return Ok;
  }
};

class Service : public U_objectApi, public K_jobServiceApi {
 public:
  void* queryInterface(U_symbol* name, U_map*, void*) override {
    return name == S::jobServiceApi.get() ? static_cast<K_jobServiceApi*>(this) : nullptr;
  }
};

// The first window of the class whose name is exactly the title, as xdotool
// finds it ("" when there is none).
std::string windowTitled(const char* title) {
  std::string found = commandOutput(std::string("xdotool search --onlyvisible --name '^") + title + "$' 2>/dev/null");
  return found.substr(0, found.find('\n'));
}

}  // namespace

TEST_CASE("waitJob's progress window shows the job's half and its Cancel ends the wait", "[display][dialog]") {
  requireDisplay();
  DisplayPlatform platform;
  Service service;
  auto job = std::make_shared<HeldJob>();
  U_evaluator* ev = new U_evaluator();
  ev->setVariable(S::platform_, U_val(static_cast<void*>(&platform)), false);
  ev->definePlatformFunctions();
  ev->setVariable(U::internSymbol(u"jobs_"), U_val::newObjectMap(S::jobServiceApi, &service, &service), false);
  ev->setVariable(U::internSymbol(u"job_"), U_val(std::shared_ptr<K_job>(job)), false);
  ev->start(U::read(u"[waitJob jobs_ job_ :progress \"Addressing the show\"]"));
  // The wait goes on one evaluator step per turn of the loop, as in the
  // running program.
  auto stepped = [&](auto condition) {
    return platform.waitFor([&] {
      if (!ev->isDone()) ev->step();
      return condition();
    });
  };

  std::string id;
  const double start = U::nowSeconds();
  REQUIRE(stepped([&] { return !(id = windowTitled("Progress")).empty() && U::nowSeconds() - start > 2.0; }));
  CHECK_FALSE(ev->isDone());
  std::string name = commandOutput("xprop -id " + id + " _NET_WM_NAME WM_NAME");
  INFO("xprop: " << name);
  CHECK(name.find("\"Progress\"") != std::string::npos);
  // The bar's change is painted before the picture is taken.
  for (int i = 0; i < 5; ++i) ev->step();
  platform.settle();
  Screenshot shot = screenshot("job_progress");
  REQUIRE(shot.width > 0);
  INFO("screenshot kept as " << shot.path);

  // The window's client, from xwininfo.
  std::string info = commandOutput("xwininfo -id " + id);
  auto field = [&](const char* label) {
    size_t at = info.find(label);
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + std::string(label).size());
  };
  const int x0 = field("Absolute upper-left X:"), y0 = field("Absolute upper-left Y:");
  const int width = field("Width:"), height = field("Height:");
  REQUIRE(width > 0);
  REQUIRE(height > 0);

  // The bar: the row with the most fill, measured along that one row (the
  // fill and the white rest of the track).
  int barRow = -1, fill = 0, track = 0;
  for (int y = y0; y < y0 + height; ++y) {
    int f = 0, white = 0;
    for (int x = x0; x < x0 + width; ++x) {
      long colour = shot.at(x, y);
      f += colour == kFill;
      white += colour == 0xffffff;
    }
    if (f > fill) barRow = y, fill = f, track = f + white;
  }
  INFO("the bar's row " << barRow << ": " << fill << " of " << track << " pixels filled");
  REQUIRE(track > 100);
  CHECK(fill >= 0.45 * track);
  CHECK(fill <= 0.55 * track);

  if (command("command -v tesseract > /dev/null 2>&1") == 0) {
    std::string words = commandOutput("convert " + shot.path + " -crop " + std::to_string(width) + "x" +
                                      std::to_string(height) + "+" + std::to_string(x0) + "+" + std::to_string(y0) +
                                      " -resize 300% png:- | tesseract - - 2>/dev/null");
    INFO("read: " << words);
    CHECK(words.find("Addressing") != std::string::npos);
  } else {
    WARN("tesseract is not installed: the message was not read back from the screenshot");
  }

  // The Cancel button: the middle of its face, the one button in the
  // window's lower half.
  int left = x0 + width, right = -1, top = y0 + height, bottom = -1;
  for (int y = y0 + height / 2; y < y0 + height; ++y)
    for (int x = x0; x < x0 + width; ++x)
      if (shot.at(x, y) == kButtonFace) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  REQUIRE(right > left);
  REQUIRE(bottom > top);
  REQUIRE(clickOnScreen((left + right) / 2, (top + bottom) / 2) == 0);
  REQUIRE(stepped([&] { return ev->isDone(); }));
  U_val answer;
  ev->getValue(&answer);
  CHECK(answer.isSymbol());
  CHECK(answer.getSymbolZ() == S::error.get());
  U_val error = job->errorResult();
  REQUIRE(error.isMap());
  CHECK(error.getMapZ()->valAtKey(S::cancelled.get()).isBool());
  CHECK(error.getMapZ()->valAtKey(S::cancelled.get()).getBoolZ());

  ev->setVariable(U::internSymbol(u"jobs_"), U_val(), false);
  ev->setVariable(U::internSymbol(u"job_"), U_val(), false);
  ev->release();
}

// The 3D canvas host without a window: its sizes in pixels and points, the
// canvasChanged events of its setters, the handler it tells its subject,
// and the base face's refusals. Its window and frames are tested on a
// display (display/test_k_win32_gl_renderer.cpp).
#include <catch.hpp>

#include <string>
#include <vector>

#include "k/platform/k_callback_handler_api.h"
#include "k/platform/k_event_bus.h"
#include "k/platform/k_render_context_3d_api.h"
#include "k/platform/k_renderer_api.h"
#include "k/win32/k_win32_gl_renderer.h"
#include "k/win32/k_win32_platform.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Keeps each call as the subject's text, a space and the id, such as "notifyEventBusSubject 3", so
// a test compares order, repeats and ids in one vector comparison.
struct Handler : K_callbackHandlerApi {
  std::vector<std::string> calls;
  int handleCallback(U_val*, int32_t id, U_symbol* subject, const U_val&) override {
    calls.push_back(U_val(subject).toStdString() + " " + std::to_string(id));
    return Ok;
  }
};

// The base face with only what it leaves abstract.
struct BareContext : K_renderContext3dApi {
  double pixelsPerInch() override { return 72.0; }
  int paint(uint64_t) override { return Ok; }
};

}  // namespace

TEST_CASE("The base 3D context refuses sizes and draw parameters", "[win32][gl]") {
  BareContext context;
  // No size is negative, so a -1 that survives the calls shows that a refusal (answer 1) leaves
  // its outputs unwritten. A caller must look at the answer before using them.
  int32_t width = -1, height = -1;
  double points[2] = {-1, -1};
  CHECK(context.pixelSize(&width, &height) == 1);
  CHECK(context.pointSize(&points[0], &points[1]) == 1);
  CHECK(context.setDrawParams(DrawParams()) == 1);
  CHECK(width == -1);
  CHECK(points[0] == -1);
}

TEST_CASE("A 3D host's sizes, and the canvasChanged its setters post", "[win32][gl]") {
  K_win32Platform platform(-1, -1);
  K_win32GlRenderer host(&platform);
  std::vector<std::string> posted;
  // The listener writes to posted by reference, so posted is declared before registration: locals
  // are destroyed in reverse order, and the vector outlives the value that listen returned.
  U_val registration =
      platform.eventBus()->listen(host.eventBusSubject(), S::canvasChanged.get(), [&](const U_val& event) {
        // The event carries a data map under eventData, with pos and rect as pairs and
        // pixelsPerInch as a number. They are flattened to "x,y WxH ppi", so position 5,6 with
        // size 144 x 72 at 144 pixels per inch reads "5,6 144x72 144".
        U_val data = U_val::access(U_val(), event, S::eventData.get());
        auto number = [&](U_symbol* key, int index) {
          return std::to_string(U_val::access(U_val(), data, key, index).getIntZ());
        };
        posted.push_back(
            number(S::pos.get(), 0) + "," + number(S::pos.get(), 1) + " " + number(S::rect.get(), 0) + "x" +
            number(S::rect.get(), 1) + " " +
            std::to_string(static_cast<int>(U_val::access(U_val(), data, S::pixelsPerInch.get()).getDoubleZ())));
      });
  int32_t width = -1, height = -1;
  CHECK(host.pixelSize(&width, &height) == Ok);
  CHECK((width == 0 && height == 0));

  // The same value posts nothing; each change posts the whole state.
  CHECK(host.setPosition(0, 0) == Ok);
  CHECK(host.setSize(0, 0) == Ok);
  // Set to the value it already has, so this counts as no change, like the zero position and size
  // above.
  host.setPixelsPerInch(host.pixelsPerInch());
  CHECK(posted.empty());
  CHECK(host.setSize(144, 72) == Ok);
  host.setPixelsPerInch(144.0);
  CHECK(host.setPosition(5, 6) == Ok);
  // Repeats the position just set. Four setter calls since the empty check therefore leave three
  // entries, and the first still shows 96, the resolution before it was changed.
  CHECK(host.setPosition(5, 6) == Ok);
  CHECK((posted == std::vector<std::string>{"0,0 144x72 96", "0,0 144x72 144", "5,6 144x72 144"}));

  double points[2] = {0, 0};
  // Points are 1/72 inch: 144 pixels at 144 per inch are 1 inch or 72 points, and 72 pixels are
  // half an inch or 36 points. The pixel size itself must not move when the resolution does.
  CHECK(host.pointSize(&points[0], &points[1]) == Ok);
  CHECK(points[0] == 72.0);
  CHECK(points[1] == 36.0);
  CHECK(host.pixelSize(&width, &height) == Ok);
  CHECK((width == 144 && height == 72));

  // Without an owner window there is no child window to make or paint.
  CHECK(host.update() == Ok);
  CHECK(host.windowHandle() == 0);
  CHECK(host.systemObjectCount() == 0);
}

TEST_CASE("A 3D host tells each new handler its subject once", "[win32][gl]") {
  K_win32Platform platform(-1, -1);
  K_win32GlRenderer host(&platform);
  Handler first, second;
  // The handler's identity decides, not the id: first is told with 3 and not again with 4, second
  // is new and told with 5, and the null handler with 6 is accepted without a call.
  host.setCallbackHandler(3, &first);
  host.setCallbackHandler(4, &first);
  host.setCallbackHandler(5, &second);
  host.setCallbackHandler(6, nullptr);
  CHECK(first.calls == std::vector<std::string>{"notifyEventBusSubject 3"});
  CHECK(second.calls == std::vector<std::string>{"notifyEventBusSubject 5"});
}

TEST_CASE("Draw parameters given to a 3D host are kept and start a new render", "[win32][gl]") {
  K_win32Platform platform(-1, -1);
  K_win32GlRenderer host(&platform);
  // Before any parameters are given the resolution is 1 x 1 rather than 0 x 0.
  CHECK(host.drawParams().resolution == glm::ivec2(1, 1));
  DrawParams params;
  params.time = 3.25;
  params.resolution = glm::ivec2(640, 480);
  // The scene travels as a map inside the parameters, so its value is read back through the host's
  // copy of them below, not from params.
  params.render_scene = U_val::newMap({S::cameraExposureStops.get(), U_val(1.5)});
  CHECK(host.setDrawParams(params) == Ok);
  CHECK(host.drawParams().time == 3.25);
  CHECK(host.drawParams().resolution == glm::ivec2(640, 480));
  CHECK(U_val::access(U_val(), host.drawParams().render_scene, S::cameraExposureStops.get()) == U_val(1.5));
  CHECK_FALSE(host.hasRenderTask());
  // A present without a child window does nothing but count.
  host.present();
  CHECK(host.presentCount() == 1);
  CHECK_FALSE(host.listensForAnimation());
}

TEST_CASE("What a 3D host says instead of 3D graphics names the cause", "[win32][gl]") {
  struct Case {
    bool switchedOff;
    bool glStarted;
    std::string failure;
    std::string expectedStart;
    std::string expectedPart;
  };
  // The rows go through the causes in turn: switched off, a failure with a named call, a failure
  // without a name, and OpenGL running but no renderer for it. An empty failure must still give a
  // readable cause.
  const Case cases[] = {
      {true, false, "", "3D graphics are switched off", "debug_force_invalid_gl_display"},
      {false, false, "glXCreateContextAttribsARB",
       "3D graphics could not start: ", "glXCreateContextAttribsARB failed"},
      {false, false, "", "3D graphics could not start: ", "no OpenGL context could be made"},
      {false, true, "", "OpenGL started", "no 3D renderer"},
  };
  for (const Case& c : cases) {
    std::string message = K_win32GlRenderer::noGraphicsMessage(c.switchedOff, c.glStarted, c.failure);
    INFO(message);
    // With 0 as the last position to try, rfind can match at the start alone, so this tests for a
    // prefix.
    CHECK(message.rfind(c.expectedStart, 0) == 0);
    CHECK(message.find(c.expectedPart) != std::string::npos);
    // The graphics card is blamed nowhere: the cause is what it is.
    CHECK(message.find("GPU") == std::string::npos);
    // Checks both directions: the words must be there when graphics were wanted and OpenGL did not
    // start, and absent otherwise. Row four has glStarted true, so a message with "could not
    // start" would fail it.
    CHECK((message.find("could not start") != std::string::npos) == (!c.switchedOff && !c.glStarted));
  }
}

TEST_CASE("A 3D host's message is wrapped inside its box", "[win32][gl]") {
  // Every byte 10 wide.
  auto measure = [](const std::string& text) { return 10.0 * static_cast<double>(text.size()); };
  using Lines = std::vector<std::string>;
  struct Case {
    std::string text;
    double width;
    Lines expected;
  };
  // At width 100 a line holds 10 bytes: "the quick" takes 90, and adding " brown" would make 150,
  // so it breaks there and drops the space. At width 50 the long word leaves "klmn" (40), and "
  // xy" would make it 70, so "xy" gets its own line. Empty text still gives one empty line.
  const Case cases[] = {
      {"short", 100, {"short"}},
      {"the quick brown fox", 100, {"the quick", "brown fox"}},
      {"one\ntwo three four", 100, {"one", "two three", "four"}},
      // A word wider than the box is cut inside.
      {"abcdefghijklmn xy", 50, {"abcde", "fghij", "klmn", "xy"}},
      {"", 100, {""}},
  };
  for (const Case& c : cases) {
    INFO(c.text);
    Lines lines = K_win32GlRenderer::wrapLines(c.text, c.width, measure);
    CHECK(lines == c.expected);
    for (const std::string& line : lines) CHECK(measure(line) <= c.width);
  }
  // Multi-byte characters are never split.
  Lines accented = K_win32GlRenderer::wrapLines("ÉÉÉÉÉ", 40, measure);
  // É is two bytes in UTF-8, so it measures 20 and two fit in 40. A line with an odd number of
  // bytes would hold half a character.
  for (const std::string& line : accented) CHECK(line.size() % 2 == 0);
}

// The host of a 3D canvas on a display: its child window inside the owner,
// the message when 3D graphics are off, the start-up screen while the
// renderer starts, frames presented by paints and then by the run loop's
// animation within their time budget, the canvasChanged events, and
// pointer input reaching the owner. The renderer is a fake whose frame task
// completes in a set number of steps and whose frame is one colour.
//
// Each scenario runs in a child process of its own (the master GL context is
// made once per process, and the parent never opens the display); the child
// prints its facts and the parent checks them.
#include <glad/gl.h>

#include <catch.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../gl_test_support.h"
#include "display_test_support.h"
#include "k/files/k_file_val_provider.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/platform/k_event_bus.h"
#include "k/platform/k_renderer_api.h"
#include "k/win32/k_win32_gl_renderer.h"
#include "u/script/u_task.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// A renderer that records its calls. Its reset task completes at the step
// asked for (0: never); each frame task completes after frameSteps steps,
// showing its one-colour target from the first step on.
class FakeRenderer : public K_rendererApi {
 public:
  // Read afresh at each reset step, so a scene can start with 0 and raise it while the host is
  // already painting. The count is compared with >=, so a value at or below the steps already
  // taken completes the reset at the next step.
  int resetSteps = 1;
  int resetStepsTaken = 0;
  int frameSteps = 1;
  int stepMilliseconds = 0;
  uint32_t rgb = 0x0000FF;
  // Counts the steps of all frame tasks together and does not go back to 0 for a new task. The
  // number of passes reported in a frame's value comes from a counter of the task's own.
  int frameStepsTaken = 0;
  // The calls in the order they came, some with their arguments written into the text. Several
  // tests compare this list as one string, so changing a recorded text means changing those
  // expectations too.
  std::vector<std::string> calls;
  std::vector<double> lastWeights;
  // The names findFbo finds (answered with the frame's target).
  std::vector<std::string> fbos;
  // Called after each frame step with the steps taken so far.
  std::function<void(int)> onStep;
  // The diffraction task completes at its first step.
  bool diffractionTasks = true;

  // Matches the whole recorded text, arguments included: "findFbo base" finds calls for that name,
  // while "findFbo" alone would count none.
  int count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }

  // Every call is recorded, but the promise is made once and handed out again, so steps taken at
  // one paint still count at the next. That is why the plain scene's order begins with resetTask
  // twice though one step completes it.
  std::shared_ptr<U_promise> resetTask() override {
    calls.push_back("resetTask");
    if (!reset_) {
      reset_ = U::makePromise();
      // The step function holds a bare this, so the renderer has to outlive whoever steps the
      // promise. HostScene sees to that by resetting its host while its own renderer pointer is
      // still there.
      reset_->setStepFunction([this] {
        ++resetStepsTaken;
        if (resetSteps > 0 && resetStepsTaken >= resetSteps) reset_->complete(Result2::Ok(U_val(true)));
        return true;
      });
    }
    return reset_;
  }

  // Builds a task that does its work in its step function and leaves its picture in its own value.
  // The draw parameters are ignored, so a frame's colour and length depend on the fake's fields
  // alone.
  std::shared_ptr<U_task> createFrameTask(const DrawParams&, U_map*) override {
    calls.push_back("createFrameTask");
    std::shared_ptr<U_task> task = U_task::makeShared();
    // The step function is kept by the task itself. A shared pointer in it would make the task own
    // itself and never be freed, so it holds a weak one and returns false once the task is gone.
    std::weak_ptr<U_task> weak = task;
    // Shared, so that copies of the step function go on counting in the same place. A new task
    // starts from 0 again.
    auto steps = std::make_shared<int>(0);
    task->setStepFunction([this, weak, steps] {
      std::shared_ptr<U_task> running = weak.lock();
      if (!running) return false;
      // Sleeps inside the step to make it cost real time against the host's budget: 40 becomes
      // 40000 microseconds.
      if (stepMilliseconds > 0) usleep(static_cast<useconds_t>(stepMilliseconds) * 1000);
      ++*steps;
      ++frameStepsTaken;
      // The accumulated count is what the tone mapping weight follows: a frame finished after six
      // steps is expected to be weighed with 1/6.
      U_val result =
          U_val::newMap({S::output_fbo.get(), U_val(target()), S::accumulated_frame_count.get(), U_val(*steps)});
      // Like the renderer: the frame is in the task's value, also once the
      // promise has completed with Ok(undefined).
      running->state_ = result;
      // Completes after the value is stored, so code that runs on completion finds the last step's
      // frame and count, not those of the step before.
      if (*steps >= frameSteps) running->promise_->complete(Result2::Ok(U_val()));
      // Runs last in the step, so a callback on the final step sees the task already completed. It
      // gets the total over all tasks, not this task's count.
      if (onStep) onStep(frameStepsTaken);
      return true;
    });
    return task;
  }
  // An empty map, which the host logs as "new diffraction_parms {}"; the diffraction test looks
  // for that text.
  U_val diffractionParmsFromConfig(K_platformApi*) override {
    calls.push_back("diffractionParmsFromConfig");
    return U_val::newMap();
  }
  // The task is handed out already completed with an empty map and has no step function. With
  // diffractionTasks off the call is still recorded, but the answer is null.
  std::shared_ptr<U_task> createDiffractionTask(const DrawParams&, const U_val&, U_map*) override {
    calls.push_back("createDiffractionTask");
    if (!diffractionTasks) return nullptr;
    std::shared_ptr<U_task> task = U_task::makeShared();
    task->promise_->complete(Result2::Ok(U_val::newMap()));
    return task;
  }
  void drawDiffractionTaskStatus(const DrawParams&, U_map*, const U_val&) override {
    calls.push_back("drawDiffractionTaskStatus");
  }
  // The name is recorded before it is looked up, so a search that finds nothing shows in the order
  // of calls as well. Every name found is answered with the same target as the frame, and an
  // unknown one with null.
  std::shared_ptr<K_renderTarget> findFbo(U_map*, U_symbol*, U_symbol* name) override {
    std::string text = U_val(name).toStdString();
    calls.push_back("findFbo " + text);
    return std::find(fbos.begin(), fbos.end(), text) != fbos.end() ? target() : nullptr;
  }
  // Mixes nothing: the first input is passed on as the output, so the colour on the screen is
  // exactly the frame's. The inputs must not be empty, since front() is taken unchecked. The
  // weights are kept for the test that compares them.
  U_val tonemap(U_map*, const std::vector<std::shared_ptr<K_renderTarget>>& inputs, const std::vector<double>& weights,
                double) override {
    calls.push_back("tonemap");
    lastWeights = weights;
    return U_val::newMap({S::output_fbo.get(), U_val(inputs.front())});
  }
  // The target copied over the viewport of the bound framebuffer.
  std::shared_ptr<K_renderTarget> targetOf(const U_val& value) override {
    std::shared_ptr<K_renderTarget> found;
    value.getSharedPtr(&found);
    return found;
  }
  // The two flags are recorded but do not change the copy, which is harmless to see because the
  // target has one colour throughout.
  void drawFboTexture(const K_renderTarget& target, bool flip, bool noBlending) override {
    calls.push_back(std::string("drawFboTexture flip ") + (flip ? "1" : "0") + " noBlending " +
                    (noBlending ? "1" : "0"));
    // The viewport supplies the destination as two corners: 0, 0, 200, 150 stretches the 4 x 4
    // target from (0, 0) to (200, 150). A blit does not apply the viewport by itself, so the
    // corners have to be worked out here.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Binds the read side alone. The framebuffer the caller bound for drawing stays the
    // destination; binding GL_FRAMEBUFFER would replace both.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer());
    glBlitFramebuffer(0, 0, target.size().x, target.size().y, viewport[0], viewport[1], viewport[0] + viewport[2],
                      viewport[1] + viewport[3], GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  }
  void drawRect2dEntries(const DrawParams&) override { calls.push_back("drawRect2dEntries"); }
  void dumpFbo(const K_renderTarget&, const char* suffix) override { calls.push_back(std::string("dumpFbo") + suffix); }
  // The leading space separates it from what the host writes before it, as the "present frame"
  // line is expected to end in " finished_render timing".
  std::string timingText(const U_val&) override { return " timing"; }

 private:
  // A 4 x 4 framebuffer of the colour, made with the master context current.
  std::shared_ptr<K_renderTarget> target() {
    // Made at the first request and reused from then on, so rgb has to be set before the first
    // frame step; a later change does not reach the screen.
    if (target_) return target_;
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Storage without contents; the clear below fills it. The texture gets no filter settings,
    // which is enough because the copy reads it through the framebuffer and does not sample it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // Splits the colour into channels between 0 and 1: 0x0000FF gives 0, 0, 1, which is the blue
    // the screenshots look for.
    glClearColor(((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Leaves the default framebuffer bound, not the one that was bound before the call.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    target_ = std::make_shared<K_renderTarget>(framebuffer, texture, glm::ivec2(4, 4));
    return target_;
  }

  std::shared_ptr<U_promise> reset_;
  std::shared_ptr<K_renderTarget> target_;
};

// A window with a 400 x 300 client at a known place, holding a host at
// (50, 40), 200 x 150, whose renderer is the fake.
struct HostScene {
  // Declared first, so it is built before the window and host that need it and destroyed after the
  // other members.
  DisplayPlatform platform;
  std::shared_ptr<FakeRenderer> renderer = std::make_shared<FakeRenderer>();
  K_win32WindowApi* window = nullptr;
  std::unique_ptr<K_win32GlRenderer> host;

  // The descriptor goes straight to the platform; the console test passes the read end of a pipe,
  // the others leave it at -1.
  explicit HostScene(int consoleInputFd = -1) : platform(consoleInputFd) {
    std::shared_ptr<FakeRenderer> fake = renderer;
    // Set before the host is made, so that the host gets the fake whenever it asks for a renderer.
    // The lambda owns a share of it and keeps it alive as long as the service is installed.
    platform.services().rendererApi = [fake](K_platformApi*) { return fake; };
    window = static_cast<K_win32WindowApi*>(platform.createWindow(false, 0, nullptr));
    window->setFramePos({60, 50});
    window->setClientRect({400, 300});
    window->setVisible(true);
    host = std::make_unique<K_win32GlRenderer>(&platform);
    host->setOwnerWindow(window);
    host->setPixelsPerInch(96.0);
    host->setSize(200, 150);
    // With its size this puts the host over client x 50 to 249 and y 40 to 189. The points tested
    // on the screenshots are chosen from these edges.
    host->setPosition(50, 40);
  }
  // The host goes before its owner window. The pointer may already be null, because one test
  // releases the owner itself and clears it so that it is not released twice.
  ~HostScene() {
    host.reset();
    if (window) releaseWindows({window});
  }
  // The host's child window made (at the next paint the host paints).
  void show() {
    host->update();
    printFact("made", host->windowHandle() != 0);
  }
  template <class Condition>
  bool waitFor(Condition condition) {
    return platform.waitFor(condition);
  }
  // Asks the window for the client area's place on the screen and does not add the frame position,
  // since the client area need not begin at the frame's corner. Fractions are cut off.
  glm::ivec2 onScreen(int x, int y) {
    glm::dvec2 point = window->clientToScreen({x, y});
    return glm::ivec2(static_cast<int>(point.x), static_cast<int>(point.y));
  }
  // The screenshot's colour at the client point, as six hex digits.
  static std::string hex(long rgb) {
    char text[16];
    std::snprintf(text, sizeof text, "%06lx", rgb);
    return text;
  }
};

// Runs the scenario in a child process of its own (which a failed
// requirement ends with kChildThrew).
ChildResult runScene(const std::function<void()>& scene) {
  ChildResult run = runInChild(scene);
  // This text is attached to the check in this function alone, because INFO ends with its scope. A
  // test that wants the child's output beside its own failed checks has to add it again.
  INFO(run.err);
  // A check and not a requirement, so after a failed child the test still goes on to compare the
  // facts that did arrive. They come back through run.err, mixed with the host's own log lines.
  CHECK(run.status == 0);
  return run;
}

// Finds lines only if the scene turned log_frame_time on before presenting; the tests that count
// presents do so.
std::vector<std::string> framesLogged(const std::vector<std::string>& lines) {
  return linesStartingWith(lines, {"present frame "});
}

}  // namespace

TEST_CASE("A 3D host shows the renderer's frame in its child window inside the owner", "[display][gl]") {
  ChildResult run = runScene([] {
    requireDisplay();
    HostScene scene;
    scene.show();
    // Waits for the copy to the host, the last step that puts colour into the window. The flags
    // are part of the text, so a present with other flags would not end the wait.
    bool presented = scene.waitFor([&] { return scene.renderer->count("drawFboTexture flip 0 noBlending 1") > 0; });
    printFact("presented", presented);
    scene.platform.settle();
    Screenshot shot = screenshot("gl_host_blue");
    // The host's middle: 50 + 200 / 2 and 40 + 150 / 2. The corner point lies one pixel inside the
    // host's top left; the outside point lies just beyond its last pixel, (249, 189); and the one
    // beside it is left of x 50.
    glm::ivec2 centre = scene.onScreen(150, 115);
    glm::ivec2 beside = scene.onScreen(20, 115);
    glm::ivec2 corner = scene.onScreen(51, 41);
    glm::ivec2 outside = scene.onScreen(251, 191);
    printFact("centre", HostScene::hex(shot.at(centre.x, centre.y)));
    printFact("corner", HostScene::hex(shot.at(corner.x, corner.y)));
    printFact("beside", HostScene::hex(shot.at(beside.x, beside.y)));
    printFact("outside", HostScene::hex(shot.at(outside.x, outside.y)));
    // Asks the X server for the owner's children, so the parent link is proved outside the host's
    // own bookkeeping. The id and the title must stand together in one entry.
    std::string tree = commandOutput("xwininfo -children -id " + hexWindow(scene.window->handle()));
    printFact("listed",
              tree.find(hexWindow(scene.host->windowHandle()) + " \"K_win32GlRenderer\"") != std::string::npos);
    printFact("objects", std::to_string(scene.host->systemObjectCount()));
    printFact("calls", std::to_string(scene.renderer->calls.size()));
    // Gathered before the window is released and made again, because the later update may add
    // calls of its own.
    std::string order;
    for (const std::string& call : scene.renderer->calls) order += call + ";";
    printFact("order", order);
    // The canvas gives up its GL resources: the window goes, and comes
    // back at the next update.
    scene.host->releaseWindow();
    printFact("afterRelease", scene.host->windowHandle() == 0 && scene.host->systemObjectCount() == 0);
    scene.host->update();
    printFact("afterUpdate", scene.host->windowHandle() != 0);
  });
  std::vector<std::string> lines = logLineTexts(run.err);
  CHECK(fact(lines, "made") == "1");
  CHECK(fact(lines, "presented") == "1");
  CHECK(fact(lines, "centre") == "0000ff");
  CHECK(fact(lines, "corner") == "0000ff");
  // The owner's own background beside and beyond the host shows that the frame stays within the
  // host's rectangle.
  CHECK(fact(lines, "beside") == "f0f0f0");
  CHECK(fact(lines, "outside") == "f0f0f0");
  CHECK(fact(lines, "listed") == "1");
  CHECK(fact(lines, "objects") == "2");
  // Reset (its one step done by the first paint, the start-up screen's),
  // the frame task, its tone mapping with the frame alone, then the
  // frame over the host and its rectangles.
  CHECK(fact(lines, "order") ==
        "resetTask;resetTask;createFrameTask;findFbo ui3d;findFbo small_blur_out;tonemap;drawFboTexture flip 0 "
        "noBlending 1;"
        "drawRect2dEntries;");
  // The application folder's render configuration has every setting the
  // host reads: no default is logged.
  CHECK(countContaining(lines, "render_config.txt needs default") == 0);
  CHECK(fact(lines, "afterRelease") == "1");
  CHECK(fact(lines, "afterUpdate") == "1");
}

TEST_CASE("With 3D graphics forced off the host shows the grey message and never calls the renderer", "[display][gl]") {
  ChildResult run = runScene([] {
    requireDisplay();
    HostScene scene;
    // Set before the host's first paint, as the fake is expected to have no calls at all, not even
    // for its reset task.
    K_fileProviders::setRenderConfigOverride(scene.platform, S::debug_force_invalid_gl_display.get(), U_val(true));
    scene.show();
    scene.platform.settle();
    scene.platform.settle();
    Screenshot shot = screenshot("gl_host_forced_invalid");
    glm::ivec2 origin = scene.onScreen(50, 40);
    int grey = 0, dark = 0, other = 0;
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x) {
        long rgb = shot.at(origin.x + x, origin.y + y);
        // The mean of the three channels sorts the pixels. 0x808080 counts as grey and black text
        // as dark; 0xF0F0F0 has level 240 and is other, as is 0xFF0000, whose level is 85 but
        // whose red and blue differ. Neutral shades in between, such as 0x606060 with level 96,
        // are left uncounted, which leaves room for smoothed edges of the letters.
        int level = static_cast<int>(((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF)) / 3;
        if (rgb == 0x808080) ++grey;
        else if (level < 64) ++dark;
        else if (level >= 128 + 8 || ((rgb >> 16) & 0xFF) != (rgb & 0xFF)) ++other;
      }
    // In the host's own terms (100, 140), ten pixels above its lower edge, where the message is
    // expected to leave the background free.
    glm::ivec2 below = scene.onScreen(150, 180);
    printFact("below", HostScene::hex(shot.at(below.x, below.y)));
    printFact("grey", std::to_string(grey));
    printFact("dark", std::to_string(dark));
    printFact("other", std::to_string(other));
    printFact("calls", std::to_string(scene.renderer->calls.size()));
  });
  std::vector<std::string> lines = logLineTexts(run.err);
  INFO(run.err);
  CHECK(fact(lines, "made") == "1");
  CHECK(fact(lines, "below") == "808080");
  // More than half of the 30000 pixels must be plain background. The dark ones prove that text was
  // drawn, without fixing its face or size.
  CHECK(std::stoi(fact(lines, "grey")) > 200 * 150 / 2);
  CHECK(std::stoi(fact(lines, "dark")) > 20);
  CHECK(fact(lines, "other") == "0");
  CHECK(fact(lines, "calls") == "0");
}

TEST_CASE("While the renderer starts the host shows the start-up screen, one reset step per paint", "[display][gl]") {
  // Dots come in groups of five, and a full group is closed by the running count and a line break.
  // So 7 gives one closed group and two loose dots, while 10 gives two closed groups and ends in
  // an empty line.
  CHECK(K_win32GlRenderer::initScreenTextFor(0) == "Initializing 3D graphics \n");
  CHECK(K_win32GlRenderer::initScreenTextFor(7) == "Initializing 3D graphics \n. . . . . 5 \n. . ");
  CHECK(K_win32GlRenderer::initScreenTextFor(10) == "Initializing 3D graphics \n. . . . . 5 \n. . . . . 10 \n");

  ChildResult run = runScene([] {
    requireDisplay();
    HostScene scene;
    // Makes the presents appear in the log, where the checks below compare their place with that
    // of the reset lines.
    K_fileProviders::setRenderConfigOverride(scene.platform, S::log_frame_time.get(), U_val(true));
    // Has to be set before the host is shown: with the usual value of 1 the first paint would
    // already complete the reset.
    scene.renderer->resetSteps = 0;
    scene.show();
    printFact("seven", scene.waitFor([&] { return scene.host->initDotsCount() == 7; }));
    printFact("text", scene.host->initScreenText() == "Initializing 3D graphics \n. . . . . 5 \n. . ");
    // Checked as at least 7 and not exactly 7, since the reset may be stepped again after the dots
    // were counted.
    printFact("resetSteps", std::to_string(scene.renderer->resetStepsTaken));
    printFact("framesBefore", std::to_string(scene.renderer->count("createFrameTask")));
    scene.platform.settle();
    Screenshot shot = screenshot("gl_host_initializing");
    glm::ivec2 grey = scene.onScreen(240, 180);
    printFact("grey", HostScene::hex(shot.at(grey.x, grey.y)));
    // The next step completes it; the paint after presents.
    scene.renderer->resetSteps = scene.renderer->resetStepsTaken + 1;
    printFact("presented", scene.waitFor([&] { return scene.renderer->count("tonemap") > 0; }));
    printFact("dotsAfter", std::to_string(scene.host->initDotsCount()));
  });
  std::vector<std::string> lines = logLineTexts(run.err);
  CHECK(fact(lines, "seven") == "1");
  CHECK(fact(lines, "text") == "1");
  CHECK(std::stoi(fact(lines, "resetSteps")) >= 7);
  CHECK(fact(lines, "framesBefore") == "0");
  CHECK(fact(lines, "grey") == "808080");
  CHECK(countContaining(lines, "Renderer AAB2 reset_task not yet complete.  Renderer #<0x") >= 7);
  CHECK(countContaining(lines, "Renderer AAB1 reset_task became complete.  Renderer #<0x") == 1);
  CHECK(fact(lines, "presented") == "1");
  // The paint that completed the task was the last start-up screen; the
  // next one presented.
  std::vector<std::string> ordered = linesStartingWith(lines, {"Renderer AAB", "present frame"});
  auto completed = std::find_if(ordered.begin(), ordered.end(),
                                [](const std::string& line) { return line.rfind("Renderer AAB1", 0) == 0; });
  // Both requirements protect the reads below: the first that a completion was found, the second
  // that completed[1] exists.
  REQUIRE(completed != ordered.end());
  REQUIRE(completed + 1 != ordered.end());
  CHECK(completed[1].find("present frame ") == 0);
  CHECK(completed[1].find(" paint   0 ") != std::string::npos);
  // Once complete, the reset must not be stepped or reported again by later presents.
  CHECK(std::none_of(completed + 1, ordered.end(),
                     [](const std::string& line) { return line.rfind("Renderer AAB", 0) == 0; }));
}

TEST_CASE("An unfinished frame is presented again on every turn of the run loop until it completes", "[display][gl]") {
  ChildResult run = runScene([] {
    requireDisplay();
    HostScene scene;
    K_fileProviders::setRenderConfigOverride(scene.platform, S::log_frame_time.get(), U_val(true));
    // A budget far below one step: one step per present.
    DrawParams params;
    params.time = 12.5;
    params.render_scene = U_val::newMap({S::progressiveRenderFrameRateTarget.get(), U_val(1.0e9)});
    scene.host->setDrawParams(params);
    // With one step per present, four steps should give four log lines, numbered paint 0 to paint
    // 3.
    scene.renderer->frameSteps = 4;
    scene.show();
    // The step count alone is not enough: it reaches 4 inside the last present, before the host
    // has finished with the task. Waiting for the task to go as well lets that present end.
    printFact("done",
              scene.waitFor([&] { return scene.renderer->frameStepsTaken >= 4 && !scene.host->hasRenderTask(); }));
    printFact("listening", scene.host->listensForAnimation());
    // Sends the animation event by hand. The result is expected to be 0, which shows on the bus
    // itself that the host has stopped listening, and not just in the host's own answer.
    int listeners = scene.platform.eventBus()->notify(scene.platform.eventSubject(), S::animation.get(), U_val());
    printFact("listeners", std::to_string(listeners));
    // One creation over four presents shows that the same task was carried on, not started again
    // at each of them.
    printFact("frames", std::to_string(scene.renderer->count("createFrameTask")));
  });
  std::vector<std::string> lines = logLineTexts(run.err);
  CHECK(fact(lines, "done") == "1");
  CHECK(fact(lines, "listening") == "0");
  CHECK(fact(lines, "listeners") == "0");
  CHECK(fact(lines, "frames") == "1");
  std::vector<std::string> frames = framesLogged(lines);
  REQUIRE(frames.size() == 4);
  for (size_t i = 0; i < frames.size(); ++i) {
    INFO(frames[i]);
    char head[64];
    // The head includes the time given in the draw parameters, 12.5, written with three decimals,
    // and the paint number padded to three places, so the first line reads "paint   0".
    std::snprintf(head, sizeof head, "present frame  12.500 paint %3d inside_since_new", static_cast<int>(i));
    CHECK(frames[i].rfind(head, 0) == 0);
    bool began = frames[i].find(" began_new_render") != std::string::npos;
    bool finished = frames[i].find(" finished_render") != std::string::npos;
    // The first line alone may say that a render began and the last alone that it finished; the
    // two in the middle must say neither.
    CHECK(began == (i == 0));
    CHECK(finished == (i == 3));
  }
}

TEST_CASE("Without a frame rate target one present runs the frame to completion", "[display][gl]") {
  ChildResult run = runScene([] {
    requireDisplay();
    HostScene scene;
    K_fileProviders::setRenderConfigOverride(scene.platform, S::log_frame_time.get(), U_val(true));
    // Adds the fake's " timing" to the end of the present line, which the last check here reads.
    K_fileProviders::setRenderConfigOverride(scene.platform, S::log_timing_details.get(), U_val(true));
    scene.renderer->frameSteps = 6;
    scene.show();
    // The tone mapping follows the frame's steps, so once it has been called the step count is
    // final for this present.
    printFact("done", scene.waitFor([&] { return scene.renderer->count("tonemap") > 0; }));
    printFact("steps", std::to_string(scene.renderer->frameStepsTaken));
    printFact("listening", scene.host->listensForAnimation());
    // With no weights recorded this prints a plain 0 and does not read an empty vector. Parent and
    // child both format with std::to_string, so 1/6 compares as "0.166667" on both sides.
    printFact("weight", std::to_string(scene.renderer->lastWeights.empty() ? 0 : scene.renderer->lastWeights[0]));
  });
  std::vector<std::string> lines = logLineTexts(run.err);
  CHECK(fact(lines, "done") == "1");
  CHECK(fact(lines, "steps") == "6");
  CHECK(fact(lines, "listening") == "0");
  // The frame of six accumulated passes weighs a sixth.
  CHECK(fact(lines, "weight") == std::to_string(1.0 / 6));
  std::vector<std::string> frames = framesLogged(lines);
  REQUIRE(frames.size() == 1);
  CHECK(frames[0].find("paint   0") != std::string::npos);
  // A frame done in one present has spent no time between presents, so the time outside is exactly
  // zero.
  CHECK(frames[0].find("outside_since_new   0.0ms --") != std::string::npos);
  CHECK(frames[0].size() > std::string(" began_new_render finished_render timing").size());
  CHECK(frames[0].substr(frames[0].size() - std::string(" began_new_render finished_render timing").size()) ==
        " began_new_render finished_render timing");
}

TEST_CASE("A frame rate target spreads slow steps over several presents", "[display][gl]") {
  ChildResult run = runScene([] {
    requireDisplay();
    HostScene scene;
    K_fileProviders::setRenderConfigOverride(scene.platform, S::log_frame_time.get(), U_val(true));
    DrawParams params;
    params.render_scene = U_val::newMap({S::progressiveRenderFrameRateTarget.get(), U_val(10)});
    scene.host->setDrawParams(params);
    scene.renderer->frameSteps = 8;
    // Eight steps take 320 ms in total. At three steps to a present they divide as 3 + 3 + 2,
    // hence three presents at the least; a slower machine fits fewer steps into one and only
    // raises the number.
    scene.renderer->stepMilliseconds = 40;
    scene.show();
    printFact("done",
              scene.waitFor([&] { return scene.renderer->frameStepsTaken >= 8 && !scene.host->hasRenderTask(); }));
  });
  std::vector<std::string> lines = logLineTexts(run.err);
  CHECK(fact(lines, "done") == "1");
  // 100 ms hold at most three steps of 40 ms.
  CHECK(framesLogged(lines).size() >= 3);
}

TEST_CASE("A 3D host tells its subject to the handler and posts canvasChanged on changes", "[display][gl]") {
  ChildResult run = runScene([] {
    requireDisplay();
    HostScene scene;
    // Notes the name and id of each callback in one text and keeps the argument that came with
    // notifyEventBusSubject.
    struct Handler : K_callbackHandlerApi {
      std::vector<std::string> subjects;
      U_val subject;
      int handleCallback(U_val*, int32_t id, U_symbol* name, const U_val& argument) override {
        subjects.push_back(U_val(name).toStdString() + " " + std::to_string(id));
        if (name == S::notifyEventBusSubject.get()) subject = argument;
        return Ok;
      }
    } handler;
    scene.host->setCallbackHandler(7, &handler);
    // The same handler again under another id. The first entry must carry 7, and the later
    // requests for draw parameters must carry the id now in force, 8.
    scene.host->setCallbackHandler(8, &handler);
    std::shared_ptr<int32_t> subject;
    // Compares the pointers, not the numbers they point to: events reach a listener by this very
    // object, so an equal value elsewhere would not do.
    printFact("subjectIsHosts",
              handler.subject.getSharedPtr(&subject) == Ok && subject == scene.host->eventBusSubject());
    std::vector<std::string> posted;
    // Listens before the host is shown, so an event posted by merely making the window would be
    // caught and would spoil the expected list.
    U_val registration = scene.platform.eventBus()->listen(
        scene.host->eventBusSubject(), S::canvasChanged.get(), [&](const U_val& event) {
          U_val data = U_val::access(U_val(), event, S::eventData.get());
          std::string text;
          for (U_symbol* key : {S::pos.get(), S::rect.get()})
            text += std::to_string(U_val::access(U_val(), data, key, 0).getIntZ()) + "," +
                    std::to_string(U_val::access(U_val(), data, key, 1).getIntZ()) + " ";
          text += std::to_string(static_cast<int>(U_val::access(U_val(), data, S::pixelsPerInch.get()).getDoubleZ()));
          posted.push_back(text);
        });
    scene.show();
    // These three calls repeat the values the host already has and must post nothing. Each of the
    // three after them changes one value and posts once, carrying the full state so far: first
    // 60,45 with the old size, then the new size, then 120 dots per inch.
    scene.host->setPosition(50, 40);
    scene.host->setSize(200, 150);
    scene.host->setPixelsPerInch(96.0);
    scene.host->setPosition(60, 45);
    scene.host->setSize(180, 120);
    scene.host->setPixelsPerInch(120.0);
    int32_t rootX = 0, rootY = 0, width = 0, height = 0;
    // Reads the place from the display and not from the host, to show that the child window itself
    // was moved and sized. It is in screen coordinates, as onScreen gives them.
    K_linuxDisplay::shared()->windowGeometry(scene.host->windowHandle(), &rootX, &rootY, &width, &height);
    glm::ivec2 expected = scene.onScreen(60, 45);
    printFact("placed", rootX == expected.x && rootY == expected.y && width == 180 && height == 120);
    std::string all;
    for (const std::string& p : posted) all += p + ";";
    printFact("posted", all);
    std::string subjects;
    for (const std::string& s : handler.subjects) subjects += s + ";";
    printFact("subjects", subjects);
    // A present asks the owner for draw parameters with the host.
    scene.waitFor([&] { return scene.renderer->count("tonemap") > 0; });
    printFact("asked", std::count(handler.subjects.begin(), handler.subjects.end(), "updateCanvas 8") > 0);
  });
  std::vector<std::string> lines = logLineTexts(run.err);
  CHECK(fact(lines, "subjectIsHosts") == "1");
  CHECK(fact(lines, "placed") == "1");
  CHECK(fact(lines, "posted") == "60,45 200,150 96;60,45 180,120 96;60,45 180,120 120;");
  // Tests the beginning of the text only, because other callbacks may follow the first.
  CHECK(fact(lines, "subjects").rfind("notifyEventBusSubject 7;", 0) == 0);
  CHECK(fact(lines, "asked") == "1");
}

TEST_CASE("Clicks and the wheel inside a 3D host reach the owner at the owner's client point", "[display][gl]") {
  ChildResult run = runScene([] {
    requireDisplay();
    HostScene scene;
    EventRecorder recorder;
    scene.window->addEventHandlerObject(&recorder);
    // The owner's cursor step: asked as the pointer moves over the host.
    struct CursorAsks : K_callbackHandlerApi {
      int asked = 0;
      int handleCallback(U_val*, int32_t, U_symbol*, const U_val& argument) override {
        // Counts just the callbacks whose argument asks for the cursor image; others pass through
        // the same handler uncounted.
        if (argument == U_val(S::setCursorImage.get())) ++asked;
        return Ok;
      }
    } cursorAsks;
    scene.window->setCallbackHandler(&cursorAsks);
    scene.show();
    scene.waitFor([&] { return scene.renderer->count("tonemap") > 0; });
    scene.platform.settle();
    // Forgets whatever arrived while the window was shown, so the list holds the click's events
    // alone.
    recorder.events.clear();
    // The owner's point (120, 90) is (70, 50) within the host. The events are expected with the
    // owner's numbers, so a host that passed on its own would be caught.
    glm::ivec2 point = scene.onScreen(120, 90);
    printFact("clicked", clickOnScreen(point.x, point.y) == 0);
    scene.waitFor([&] { return recorder.count(3) > 0; });
    std::string seen;
    for (const K_platformEvent& event : recorder.events)
      if (event.type >= 2 && event.type <= 4)
        seen += std::to_string(event.type) + "@" + std::to_string(event.x) + "," + std::to_string(event.y) + ";";
    printFact("seen", seen);
    printFact("cursorAsked", cursorAsks.asked > 0);
    // The middle button stays in the host; the wheel reaches the owner.
    recorder.events.clear();
    // The wheel turn is sent after the middle click on purpose: when it has arrived, a middle
    // click that was passed on would have arrived before it. Its absence can then be checked
    // without waiting for a fixed time.
    command("xdotool click 2 click 5");
    scene.waitFor([&] { return recorder.count(5) > 0; });
    printFact("middle", std::to_string(recorder.count(2) + recorder.count(3)));
    printFact("wheel", std::to_string(recorder.count(5)));
    // A right double click carries the owner's double-click mark.
    recorder.events.clear();
    command("xdotool click --repeat 2 --delay 50 3");
    scene.waitFor([&] { return recorder.count(3) >= 2; });
    std::string marks;
    // The two presses are expected as 0/2 and 2/2: extra2 is the same for both, and extra1 tells
    // the second press of the pair from the first.
    for (const K_platformEvent& event : recorder.ofType(2))
      marks += std::to_string(event.extra1) + "/" + std::to_string(event.extra2) + ";";
    printFact("marks", marks);
    // The recorder and the handler are declared after the scene and are destroyed before it, so
    // both are taken off the window while they still exist.
    scene.window->setCallbackHandler(nullptr);
    scene.window->removeEventHandlerObject(&recorder);
  });
  std::vector<std::string> lines = logLineTexts(run.err);
  CHECK(fact(lines, "clicked") == "1");
  std::string seen = fact(lines, "seen");
  CHECK(seen.find("4@120,90;") != std::string::npos);
  CHECK(seen.find("2@120,90;3@120,90;") != std::string::npos);
  CHECK(fact(lines, "cursorAsked") == "1");
  CHECK(fact(lines, "middle") == "0");
  CHECK(fact(lines, "wheel") == "1");
  CHECK(fact(lines, "marks") == "0/2;2/2;");
}

TEST_CASE("Console input is read between the presents of an unfinished frame", "[display][gl]") {
  ChildResult run = runScene([] {
    requireDisplay();
    int fds[2] = {-1, -1};
    // Returning here prints no facts, so the parent's checks fail and the scenario does not pass
    // unnoticed.
    if (pipe(fds) != 0) return;
    HostScene scene(fds[0]);
    DrawParams params;
    params.render_scene = U_val::newMap({S::progressiveRenderFrameRateTarget.get(), U_val(10)});
    scene.host->setDrawParams(params);
    // Twelve steps of 40 ms need 480 ms, and a present has a budget of 100 ms, so the frame takes
    // several presents and leaves turns of the run loop between them.
    scene.renderer->frameSteps = 12;
    scene.renderer->stepMilliseconds = 40;
    // A command typed while the frame is being built up.
    scene.renderer->onStep = [&](int step) {
      // Writes the seven characters and the line break, once, since the total passes 2 a single
      // time. The fact is printed only when the write falls short, which is why the parent expects
      // "?", the answer for a fact that was not printed.
      if (step == 2 && write(fds[1], "[+ 1 2]\n", 8) != 8) printFact("written", false);
    };
    scene.show();
    K_console& console = scene.platform.conversation();
    // Waiting for a command is what turns the run loop here. It must come back with the one
    // command queued while the frame is still being built, as the next two facts confirm.
    printFact("queued", console.waitForCommand(scene.platform) == Ok && console.commandQueue()->length() == 1);
    printFact("unfinished", scene.host->hasRenderTask() && scene.renderer->frameStepsTaken < 12);
    printFact("listening", scene.host->listensForAnimation());
    close(fds[1]);
  });
  std::vector<std::string> lines = logLineTexts(run.err);
  CHECK(fact(lines, "written") == "?");
  CHECK(fact(lines, "queued") == "1");
  CHECK(fact(lines, "unfinished") == "1");
  CHECK(fact(lines, "listening") == "1");
}

TEST_CASE("The render settings choose what a present shows", "[display][gl]") {
  struct Row {
    const char* name;
    // Each setting is named by a pointer to its symbol constant, from which the child gets the
    // symbol when it sets the override. The pointer also lets one setting be picked out by its
    // address.
    std::vector<std::pair<U_symbolConstant*, U_val>> settings;
    // How unfinished frames are shown; undefined in all rows but the last. There three steps make
    // three presents, yet the expected calls contain a single tone mapping, that of the finished
    // frame.
    U_val displayMode;
    std::vector<std::string> fbos;
    int frameSteps;
    // The calls after the frame task's creation, and the colour shown.
    std::string calls;
    std::string colour;
  };
  // clang-format off
  const std::vector<Row> rows = {
    {"dumps, no rectangles", {{&S::dump_final_scene_referred_frame, U_val(true)},
                              {&S::dump_final_tone_mapped_frame, U_val(true)},
                              {&S::draw_rect2d_entries, U_val(false)}}, U_val(), {}, 1,
     "dumpFbo_scene_referred_frame;findFbo ui3d;findFbo small_blur_out;tonemap;dumpFbo_tone_mapped_frame;"
     "drawFboTexture flip 0 noBlending 1;", "0000ff"},
    {"the interface and blur targets join the tone mapping", {}, U_val(), {"ui3d", "small_blur_out"}, 1,
     "findFbo ui3d;findFbo small_blur_out;tonemap;drawFboTexture flip 0 noBlending 1;drawRect2dEntries;", "0000ff"},
    {"a debug target that does not exist shows red", {{&S::debug_draw_fbo_id, U_val()}}, U_val(), {}, 1,
     "findFbo ui3d;findFbo small_blur_out;tonemap;findFbo none;", "ff0000"},
    {"a debug target that exists is shown", {{&S::debug_draw_fbo_id, U_val()}}, U_val(), {"none"}, 1,
     "findFbo ui3d;findFbo small_blur_out;tonemap;findFbo none;drawFboTexture flip 0 noBlending 1;drawRect2dEntries;",
     "0000ff"},
    {"unfinished frames not drawn", {}, U_val(S::do_not_draw.get()), {}, 3,
     "findFbo ui3d;findFbo small_blur_out;tonemap;drawFboTexture flip 0 noBlending 1;drawRect2dEntries;", "0000ff"},
  };
  // clang-format on
  for (const Row& row : rows) {
    // Catch runs the test case again for each section, so the rows run one at a time and need
    // names that differ.
    SECTION(row.name) {
      ChildResult run = runScene([&row] {
        requireDisplay();
        HostScene scene;
        for (const auto& [setting, value] : row.settings) {
          U_val v = value;
          // The rows leave this setting's value undefined; the pair of symbols is put in here,
          // inside the child, in its place.
          if (setting == &S::debug_draw_fbo_id) v = U_val::newArray({U_val(S::n_main.get()), U_val(S::none.get())});
          K_fileProviders::setRenderConfigOverride(scene.platform, setting->get(), v);
        }
        DrawParams params;
        // The huge target rate leaves time for one step per present, so the row with three steps
        // passes through two unfinished presents.
        params.render_scene = U_val::newMap({S::progressiveRenderFrameRateTarget.get(), U_val(1.0e9),
                                             S::progressiveRenderUnfinishedFrameDisplayMode.get(), row.displayMode});
        scene.host->setDrawParams(params);
        scene.renderer->fbos = row.fbos;
        scene.renderer->frameSteps = row.frameSteps;
        scene.show();
        scene.waitFor(
            [&] { return scene.renderer->frameStepsTaken >= row.frameSteps && !scene.host->hasRenderTask(); });
        scene.platform.settle();
        Screenshot shot = screenshot("gl_host_settings");
        glm::ivec2 centre = scene.onScreen(150, 115);
        printFact("colour", HostScene::hex(shot.at(centre.x, centre.y)));
        std::string calls;
        bool after = false;
        for (const std::string& call : scene.renderer->calls) {
          if (after) calls += call + ";";
          // Set after the append, so the recorded text starts with the call that follows
          // createFrameTask. The reset calls before it are left out, and a row need not say how
          // many there were.
          after = after || call == "createFrameTask";
        }
        printFact("calls", calls);
      });
      std::vector<std::string> lines = logLineTexts(run.err);
      CHECK(fact(lines, "calls") == row.calls);
      CHECK(fact(lines, "colour") == row.colour);
    }
  }
}

TEST_CASE("Diffraction debugging presents the diffraction task's status; a missing base target skips the frame",
          "[display][gl]") {
  ChildResult run = runScene([] {
    requireDisplay();
    HostScene scene;
    K_fileProviders::setRenderConfigOverride(scene.platform, S::debug_draw_diffraction_image.get(), U_val(true));
    scene.show();
    // At this point the fake knows no target called base, so the first present asks for it and has
    // to give up before the tone mapping.
    scene.waitFor([&] { return scene.renderer->count("findFbo base") > 0; });
    printFact("skipped", scene.renderer->count("tonemap") == 0);
    scene.renderer->fbos = {"base"};
    // Paints at once, without the run loop, so the counts can be read on the next line.
    scene.host->update();
    printFact("drawn", scene.renderer->count("tonemap") == 1 &&
                           scene.renderer->count("drawFboTexture flip 0 noBlending 1") == 1);
    printFact("frameTasks", std::to_string(scene.renderer->count("createFrameTask")));
    // Two are expected, one for the skipped present and one for the drawn one: the task is made
    // anew each time. The frame task must not be made at all in this mode.
    printFact("diffractionTasks", std::to_string(scene.renderer->count("createDiffractionTask")));
  });
  std::vector<std::string> lines = logLineTexts(run.err);
  CHECK(fact(lines, "skipped") == "1");
  CHECK(fact(lines, "drawn") == "1");
  CHECK(fact(lines, "frameTasks") == "0");
  CHECK(fact(lines, "diffractionTasks") == "2");
  // The parameters are new once; each new task says so five times.
  CHECK(countContaining(lines, "new diffraction_parms {}") == 1);
  // Five lines for each of the two tasks make ten.
  CHECK(countContaining(lines,
                        "we're creating new diffraction tasks unnecessarily here...  fix this when we return "
                        "to working on diffraction.") == 10);
  CHECK(countContaining(lines, "no base render target; the frame is skipped") == 1);
}

TEST_CASE("A 3D host whose window cannot be moved keeps its place; one whose owner went lets its window go",
          "[display][gl]") {
  ChildResult run = runScene([] {
    requireDisplay();
    HostScene scene;
    int posted = 0;
    U_val registration = scene.platform.eventBus()->listen(scene.host->eventBusSubject(), S::canvasChanged.get(),
                                                           [&](const U_val&) { ++posted; });
    scene.show();
    // The child window goes behind the host's back: moving it fails.
    K_linuxDisplay::shared()->destroyWindow(scene.host->windowHandle());
    // Brings the display up to date with the destruction before the host tries to move the window,
    // so that the move really meets a window that is gone.
    K_linuxDisplay::shared()->sync();
    // Both calls are expected to return 1. The host must then keep its old place and post no
    // event, so listeners are not told of a change that did not happen.
    printFact("move", std::to_string(scene.host->setPosition(70, 80)));
    printFact("size", std::to_string(scene.host->setSize(20, 30)));
    printFact("kept", scene.host->position() == glm::ivec2(50, 40));
    printFact("posted", std::to_string(posted));
    // Drops the handle of the destroyed window, so that the update below makes a new one.
    scene.host->releaseWindow();
    // The owner goes while the host renders: the host lets its window go
    // and presents nothing more.
    DrawParams params;
    params.render_scene = U_val::newMap({S::progressiveRenderFrameRateTarget.get(), U_val(1.0e9)});
    scene.host->setDrawParams(params);
    // Enough steps, at one per present, that the frame is still unfinished when the owner goes; a
    // finished one would prove nothing about stopping.
    scene.renderer->frameSteps = 100;
    scene.host->update();
    printFact("rendering", scene.waitFor([&] { return scene.renderer->frameStepsTaken >= 2; }));
    releaseWindows({scene.window});
    // Keeps the scene's destructor from releasing the same window a second time.
    scene.window = nullptr;
    // Taken after the owner is released, so steps made during the release itself are not counted
    // against the host.
    int before = scene.renderer->frameStepsTaken;
    scene.platform.pumpMessage(1000);
    scene.platform.pumpMessage(1000);
    // Sent by hand in case the run loop's turns brought no animation event: a host still listening
    // would take another step and change the difference below.
    scene.platform.eventBus()->notify(scene.platform.eventSubject(), S::animation.get(), U_val());
    printFact("gone", scene.host->windowHandle() == 0 && !scene.host->listensForAnimation());
    printFact("stepsAfter", std::to_string(scene.renderer->frameStepsTaken - before));
  });
  std::vector<std::string> lines = logLineTexts(run.err);
  CHECK(fact(lines, "move") == "1");
  CHECK(fact(lines, "size") == "1");
  CHECK(fact(lines, "kept") == "1");
  CHECK(fact(lines, "posted") == "0");
  CHECK(fact(lines, "rendering") == "1");
  CHECK(fact(lines, "gone") == "1");
  CHECK(fact(lines, "stepsAfter") == "0");
}

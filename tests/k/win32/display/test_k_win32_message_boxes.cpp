// The message box people answer, on the display: it takes the keyboard focus,
// Return answers OK and Escape Cancel, and while it waits the program's other
// windows take no input and its timers wait. Another process answers it, as
// a person would, once the box holds the focus.
#include <catch.hpp>

#include <thread>

#include "display_test_support.h"
#include "k/win32/k_win32_message_boxes.h"

namespace {

const char16_t kBadGpuText[] =
    u"Sorry, Corvel cannot render 3D graphics on this computer, because the GPU is not powerful enough.\n\nIf you "
    u"know that you have a powerful GPU, try right-clicking on the Corvel 3D icon or the desktop background and you "
    u"might have an option to run it with your more powerful GPU.\n\nPress OK to run without 3D graphics.";

K_messageBoxRequest badGpuRequest() {
  K_messageBoxRequest request;
  request.title = u"Corvel";
  request.text = kBadGpuText;
  request.icon = K_messageBoxIcon::ErrorIcon;
  request.buttons = K_messageBoxButtons::OkCancelButtons;
  return request;
}

// A shell script that waits until the window titled "Corvel" holds the
// keyboard focus, runs the steps, then types the keys. Should the focus
// never come, the keys go to the box directly, so that the test ends (and
// fails on the focus it checks).
std::string answerScript(const std::string& steps, const std::string& keys) {
  return "focused=0; for i in $(seq 300); do "
         "[ \"$(xdotool getwindowfocus getwindowname 2>/dev/null)\" = Corvel ] && { focused=1; break; }; "
         "sleep 0.1; done; " +
         steps + "; if [ $focused = 1 ]; then xdotool key " + keys +
         "; else xdotool search --name '^Corvel$' key --window %1 " + keys + "; exit 3; fi";
}

// Shows the box while the script answers it; the script's exit status.
K_messageBoxAnswer showAnswered(const K_messageBoxRequest& request, const std::string& script, int* scriptStatus) {
  K_win32MessageBoxes boxes;
  std::thread answerer([&] { *scriptStatus = command(script); });
  K_messageBoxAnswer answer = boxes.showMessageBox(request);
  answerer.join();
  return answer;
}

// Whether the picture holds a run of pixels of the colour (the icon's).
bool showsColour(const Screenshot& shot, long rgb) {
  int found = 0;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      if (shot.at(x, y) == rgb) ++found;
  return found >= 20;
}

class CountingTimer : public K_eventHandlerApi {
 public:
  int ticks = 0;
  int handleEvent(const K_platformEvent&, bool*) override {
    ++ticks;
    return Ok;
  }
};

}  // namespace

TEST_CASE("The box takes the focus, shows the text, and Return answers OK", "[display][messageBox]") {
  requireDisplay();
  DisplayPlatform platform;
  std::string path = screenshotPath("message_box_bad_gpu");
  int status = -1;
  std::string script = answerScript("xwd -root -silent | convert xwd:- " + path, "Return");
  CHECK(showAnswered(badGpuRequest(), script, &status) == K_messageBoxAnswer::OkAnswer);
  CHECK(status == 0);
  Screenshot shot = readScreenshot(path);
  REQUIRE(shot.width == 1280);
  // The error icon's red disc, and the white of the box around the text.
  CHECK(showsColour(shot, 0xD83B3B));
  CHECK(showsColour(shot, 0xFFFFFF));
}

TEST_CASE("Escape answers Cancel, and a box with OK alone answers OK to it", "[display][messageBox]") {
  requireDisplay();
  DisplayPlatform platform;
  int status = -1;
  CHECK(showAnswered(badGpuRequest(), answerScript("true", "Escape"), &status) == K_messageBoxAnswer::CancelAnswer);
  CHECK(status == 0);
  K_messageBoxRequest notice = badGpuRequest();
  notice.buttons = K_messageBoxButtons::OkButton;
  notice.icon = K_messageBoxIcon::WarningIcon;
  CHECK(showAnswered(notice, answerScript("true", "Escape"), &status) == K_messageBoxAnswer::OkAnswer);
  CHECK(status == 0);
  // Tab moves the focus to Cancel, which Return then answers.
  CHECK(showAnswered(badGpuRequest(), answerScript("true", "Tab Return"), &status) == K_messageBoxAnswer::CancelAnswer);
  CHECK(status == 0);
}

TEST_CASE("While the box waits, other windows take no input and timers wait", "[display][messageBox]") {
  requireDisplay();
  DisplayPlatform platform;
  auto* window = static_cast<K_win32WindowApi*>(platform.createWindow(false, 0, nullptr));
  REQUIRE(window != nullptr);
  window->setClientPos({100, 100});
  window->setClientRect({500, 400});
  window->setVisible(true);
  EventRecorder recorder;
  window->addEventHandlerObject(&recorder);
  REQUIRE(platform.waitFor([&] { return window->hasFocus(); }));
  CountingTimer timer;
  uint32_t timerId = 0;
  REQUIRE(platform.setTimer(&timerId, &timer, 0.02) == Ok);
  REQUIRE(platform.waitFor([&] { return timer.ticks > 0; }));
  recorder.events.clear();

  K_messageBoxRequest request = badGpuRequest();
  request.owner = window;
  int ticksBefore = timer.ticks;
  int status = -1;
  // A click on the owner beside the box, and time for timers to come due.
  std::string steps = "xdotool mousemove --sync 110 110 click 1; sleep 0.3";
  CHECK(showAnswered(request, answerScript(steps, "Return"), &status) == K_messageBoxAnswer::OkAnswer);
  CHECK(status == 0);
  CHECK(timer.ticks == ticksBefore);
  CHECK(recorder.count(K_platformEvent::TypeButtonDown) == 0);
  CHECK(recorder.count(K_platformEvent::TypeButtonUp) == 0);
  // After the box the timer runs again and the window takes clicks.
  CHECK(platform.waitFor([&] { return timer.ticks > ticksBefore; }));
  REQUIRE(clickOnScreen(120, 120) == 0);
  CHECK(platform.waitFor([&] { return recorder.count(K_platformEvent::TypeButtonDown) > 0; }));

  platform.killTimer(timerId);
  window->removeEventHandlerObject(&recorder);
  releaseWindows({window});
}

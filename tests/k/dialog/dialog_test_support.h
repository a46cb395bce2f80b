// A script context for the dialogs' tests: the headless platform with the
// displays and screen resolution a test sets and scripted file dialogs, an
// evaluator with the built-in table bound to it, and the dialogs' operations
// in their slots.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "k/dialog/k_dialog_operations.h"
#include "k/files/k_file_dialogs.h"
#include "k/platform/k_null_platform.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_symbols.h"

class DialogTestPlatform : public K_nullPlatform {
 public:
  // [left top width height primary]; none: the headless platform's one.
  std::vector<std::array<double, 4>> monitors;

  U_array* displays() override {
    if (monitors.empty()) return K_nullPlatform::displays();
    U_array* list = new U_array();
    for (size_t i = 0; i < monitors.size(); ++i) {
      const auto& m = monitors[i];
      list->push(U_val::newArray({U_val(m[0]), U_val(m[1]), U_val(m[2]), U_val(m[3]), U_val(i == 0)}));
    }
    return list;
  }
};

// A dialog platform whose timers the test ticks by hand at a clock it sets.
class TimerTestPlatform : public DialogTestPlatform {
 public:
  std::map<uint32_t, K_eventHandlerApi*> timers;
  uint32_t nextTimer = 1;
  double now = 0;

  int setTimer(uint32_t* out, K_eventHandlerApi* handler, double) override {
    *out = nextTimer++;
    timers[*out] = handler;
    return 0;
  }
  int killTimer(uint32_t id) override { return timers.erase(id) ? 0 : 1; }
  int nowSeconds(double* out) override {
    *out = now;
    return 0;
  }
  // Every live timer once (a copy: a tick may open or close windows).
  void tick(double at) {
    now = at;
    auto copy = timers;
    for (auto& [id, handler] : copy) {
      if (!timers.count(id)) continue;
      K_platformEvent event;
      event.type = K_platformEvent::TypeTimer;
      event.x = int32_t(id);
      bool handled = false;
      handler->handleEvent(event, &handled);
    }
  }
};

struct DialogScript {
  K_platformHolder<DialogTestPlatform> platform{new DialogTestPlatform()};
  std::shared_ptr<K_scriptedFileDialogs> files = std::make_shared<K_scriptedFileDialogs>();
  U_evaluator* ev = new U_evaluator();

  DialogScript() {
    platform->services().fileDialogs = files;
    ev->setVariable(S::platform_, U_val(static_cast<void*>(platform.get())), false);
    ev->definePlatformFunctions();
    K_dialog::installOperations();
  }
  ~DialogScript() { ev->release(); }
  DialogScript(const DialogScript&) = delete;
  DialogScript& operator=(const DialogScript&) = delete;

  U_val run(const char16_t* text) {
    U_val out;
    ev->evaluateText(&out, text);
    return out;
  }
  std::string printed(const char16_t* text) { return stringified(run(text)); }
};

// The timeline's steps of the current time, which the design window's keys
// and the timeline's own buttons take, and the canvas node the design window
// lays the timeline out in.
#include <algorithm>

#include "app/timeline/vey_timeline.h"
#include "k/dom/k_dom_api.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

// Turns a count of steps or a signed number of milliseconds into a new current time, keeps it from
// going below zero and hands it to setCurrentTime, whose status is returned. Steps by units and
// ticks take their size from metrics_ and so return 1 until the layout is valid; a move by
// milliseconds needs no layout. The canvas node built at the end routes its pointer and wheel
// events back to the timeline.
int Vey_timeline::stepCurrentTimeByUnits(int n, int threshold, bool snap, int snapMode) {
  if (!layoutValid_) return 1;
  int64_t unit = metrics_.tickUnitMs;
  if (threshold >= metrics_.tickUnitMs && snapRate() == 1000) unit = 1;
  return setCurrentTime(std::max<int64_t>(int64_t(currentTime_) + int64_t(n) * unit, 0), snap, snapMode);
}

int Vey_timeline::stepCurrentTimeByTicks(int n, bool major, bool snap, int snapMode) {
  if (!layoutValid_) return 1;
  // With 10 ticks per major and a tick unit of 100, n = -2 moves back 2000 ms.
  const int64_t unit = int64_t(major ? metrics_.ticksPerMajor : metrics_.ticksPerMedium) * metrics_.tickUnitMs;
  return setCurrentTime(std::max<int64_t>(int64_t(currentTime_) + int64_t(n) * unit, 0), snap, snapMode);
}

int Vey_timeline::moveCurrentTimeBy(int64_t deltaMs, bool snap, int snapMode) {
  return setCurrentTime(std::max<int64_t>(int64_t(currentTime_) + deltaMs, 0), snap, snapMode);
}

// Returns null, with canvasNode_ unchanged, when there is no document or the element can't be
// made.
U_map* Vey_timeline::newCanvasNode() {
  if (!document_) return nullptr;
  U_map* node = document_->newElementWithClass(S::canvas.get(), S::topLevel.get());
  if (!node) return nullptr;
  document_->setClass(node, S::timeline.get(), false);
  if (scriptObject_) document_->setAttribute(node, S::creator.get(), U_val(true, scriptObject_), false);
  document_->setNodeCallbackHandler(node, 1, this);
  for (U_symbol* name : {S::buttonDown.get(), S::rightButtonDown.get(), S::buttonStateUp.get(),
                         S::scrollWheelDelta.get(), S::cursorPosition.get()}) {
    U_val action =
        U_val::newArray({U_val(S::handleDomEvent.get()), U_val(true, scriptObject_), U_val(S::event_.get())});
    document_->setAttribute(node, name, action, false);
  }
  canvasNode_ = node;
  return node;
}

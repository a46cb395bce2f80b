// The windowless application object the benchmarks time.
#pragma once

#include <cstdio>

#include "app/application/vey_app.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

// A windowless application on the platform and the evaluator, whose
// platform, command queue (the given one, else a new one) and app windows
// are set first; null, with a line on standard error, when none is made.
inline Vey_app* newWindowlessBenchApp(K_platformApi* platform, U_evaluator& ev, U_array* queue = nullptr) {
  ev.setVariable(S::platform_.get(), U_val(static_cast<void*>(platform)), false);
  ev.setVariable(S::commandQueue_.get(), U_val(false, queue ? queue : new U_array()), false);
  ev.setVariable(S::appWindows_.get(), U_val(false, new U_array()), false);
  U_val args = U_val::newArray({U_val(S::noWindow.get())});
  U_val map = Vey_app::createAndRegister(platform, &ev, args.getArrayZ());
  void* object = nullptr;
  if (!map.isMap() || U_map::getObjectPointerOfType(map.getMapZ(), S::corvelApp.get(), &object) != Ok) {
    std::fprintf(stderr, "no application\n");
    return nullptr;
  }
  return static_cast<Vey_app*>(object);
}

// A 3D host's owner that hands it a scene at a time, and checks of a
// rendered frame inside the host's rectangle of a screenshot:
// the signal fills the host paints when it cannot draw (the message grey,
// pure red, green, blue or magenta), and the thirds check of the reference
// show (each third lit round its projected break point, its own colour
// leading: red, green, blue from left to right). Each result goes to the
// child's log as a fact for the parent to read.
#pragma once

#include <cmath>
#include <string>

#include <glm/vec2.hpp>

#include "k/platform/k_callback_handler_api.h"
#include "k/platform/k_render_context_3d_api.h"
#include "k/platform/k_renderer_api.h"
#include "k/win32/display/display_test_support.h"
#include "k/win32/gl_test_support.h"
#include "k/win32/k_win32_gl_renderer.h"
#include "u/value/u_symbols.h"

// The owner's answer to updateCanvas: the scene at the time.
struct SceneOwner : K_callbackHandlerApi {
  U_val scene;
  double time = 0;
  int asked = 0;
  int handleCallback(U_val*, int32_t, U_symbol* subject, const U_val& argument) override {
    if (subject != S::updateCanvas.get()) return Ok;
    ++asked;
    auto* host = static_cast<K_renderContext3dApi*>(argument.getPointerZ());
    int32_t w = 0, h = 0;
    host->pixelSize(&w, &h);
    DrawParams params((uint64_t(uint32_t(h)) << 32) | uint32_t(w));
    params.render_scene = scene;
    params.time = time;
    host->setDrawParams(params);
    return Ok;
  }
};

// A window whose client holds a w x h host at (x, y) with a margin of x and
// y round it, shown at (40, 40).
inline K_win32WindowApi* newHostWindow(K_platformApi& platform, int x, int y, int w, int h) {
  K_win32WindowApi* window = static_cast<K_win32WindowApi*>(platform.createWindow(false, 0, nullptr));
  window->setFramePos({40, 40});
  window->setClientRect({w + 2 * x, h + 2 * y});
  window->setVisible(true);
  return window;
}

// The host in the window at (x, y), w x h at 96 dots per inch, asking the
// owner for its scenes.
inline void placeHost(K_win32GlRenderer& host, K_win32WindowApi* window, K_callbackHandlerApi* owner, int x, int y,
                      int w, int h) {
  host.setOwnerWindow(window);
  host.setCallbackHandler(1, owner);
  host.setPixelsPerInch(96.0);
  host.setSize(w, h);
  host.setPosition(x, y);
}

// The host's pixels that hold a signal fill.
inline int signalFillsIn(const Screenshot& shot, int x0, int y0, int w, int h) {
  int signals = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      long c = shot.at(x0 + x, y0 + y);
      if (c == 0x808080 || c == 0xff0000 || c == 0x00ff00 || c == 0x0000ff || c == 0xff00ff) ++signals;
    }
  return signals;
}

// Facts "third<k>Lit", "third<k>Near", "third<k>Leads" and "third<k>Twice"
// (the third's channel at least twice each other) of each third of
// the host (x0, y0, w, h): what the frame adds over the background of the
// same place (pixels of `before`, or black without it) weighs its centroid
// and channel sums; breaks[k] is the third's projected break point in host
// pixels.
inline void printThirdsFacts(const Screenshot& shot, int x0, int y0, int w, int h, const glm::dvec2 breaks[3],
                             const Screenshot* before = nullptr) {
  for (int third = 0; third < 3; ++third) {
    double lit = 0, cx = 0, cy = 0, sum[3] = {0, 0, 0};
    for (int y = 0; y < h; ++y)
      for (int x = third * w / 3; x < (third + 1) * w / 3; ++x) {
        long c = shot.at(x0 + x, y0 + y);
        if (c < 0) continue;
        long b = before ? before->at(x0 + x, y0 + y) : 0;
        if (b < 0) b = 0;
        double added[3], weight = 0;
        for (int k = 0; k < 3; ++k) {
          const int shift = 16 - 8 * k;
          const double now = double((c >> shift) & 0xff), was = double((b >> shift) & 0xff);
          weight += added[k] = now > was ? now - was : 0.0;
        }
        if (weight <= (before ? 6.0 : 0.0)) continue;
        lit += weight;
        cx += weight * (x + 0.5);
        cy += weight * (y + 0.5);
        for (int k = 0; k < 3; ++k) sum[k] += added[k];
      }
    const std::string name = "third" + std::to_string(third);
    printFact(name + "Lit", lit > 0);
    if (lit <= 0) continue;
    printFact(name + "Near",
              std::fabs(cx / lit - breaks[third].x) <= 0.05 * w && std::fabs(cy / lit - breaks[third].y) <= 0.05 * w);
    bool leads = true, twice = true;
    for (int k = 0; k < 3; ++k) {
      if (k != third && !(sum[third] > sum[k])) leads = false;
      if (k != third && !(sum[third] >= 2.0 * sum[k])) twice = false;
    }
    printFact(name + "Leads", leads);
    printFact(name + "Twice", twice);
  }
}

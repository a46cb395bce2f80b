// Per-step timing statistics of the renderer. A collector is a value map
// kept by the renderer under the step's name; a step is bracketed by
// Renderer::beginStats and GlStatsCollector::exit (brackets do not nest).
// Each collector owns five GL queries made on first use, none of which is
// issued: the GPU times and counts it reports are 0. The video-memory
// numbers are read only where GL_NVX_gpu_memory_info exists, else 0.
#pragma once

#include <string>

#include "u/value/u_val.h"

class Renderer;

class GlStatsCollector {
 public:
  // Opens the collector (none may be open) and makes its queries.
  static U_val enter(const U_val& collector);
  // Closes the open collector, which must be this one.
  static void exit(const U_val& collector);
  // The collector's numbers, taken once after its step exited.
  static U_val collect(const U_val& collector);
  // The frame's lines: every collector of the frame or later, then the
  // summary lines and the last video-memory figure.
  static std::string report(Renderer& renderer, const U_val& frameResult);

  // The collector between enter and exit, else null.
  static U_map* currently_active_;
};

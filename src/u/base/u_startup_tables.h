// Program-wide values and tables that are fixed when the program starts and
// live until it ends: the main thread id, the vertex attribute locations, the
// weak registries of GL handles, the model importer's visibility memo, the
// layout colours, the property row widths and the volume curve.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "u/value/u_val.h"

namespace U {

// The thread that ran the program's start-up (recorded before main).
uint32_t mainThreadId();

// Vertex attribute locations: bound before every shader link and looked up by
// name when a vertex layout is set up. An unknown name stops the program with
// "unhandled attrib %s".
int attribLocation(const char* name);
void forEachAttribLocation(const std::function<void(const char* name, int location)>& fn);

// The text of a failed graphics start-up, undefined while none failed.
U_val& glInitFailure();
void markGlInitFailure(const U_val& text);

// The 3D model importer's memo of whether an element or layer is visible,
// keyed by the importer's handle; compute runs on a miss and its answer stays.
bool memoElementVisible(const void* handle, const std::function<bool()>& compute);

constexpr uint32_t makeArgb(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}
constexpr uint32_t makeRgb(uint8_t r, uint8_t g, uint8_t b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | b; }

// Site layout colours.
constexpr uint32_t layoutFillOpaqueRed = makeArgb(255, 0, 0, 255);
constexpr uint32_t layoutStrokeRedType1 = makeRgb(255, 0, 0);
constexpr uint32_t layoutStrokeRed = makeRgb(255, 0, 0);
constexpr uint32_t layoutStrokeGrey = makeRgb(128, 128, 128);

// Widths of property panel rows.
constexpr double propertyRowWideWidth = 60.0;
constexpr double propertyRowNarrowWidth = 0.5 * propertyRowWideWidth;

// Volume in 0..1 to an amplitude factor and back: (1.2^(16 v) - 1) / (1.2^16 - 1).
extern const double volumeCurveConstant;
double amplitudeFromVolume(double volume);
double volumeFromAmplitude(double amplitude);

}  // namespace U

// A registry of live handles of one kind, held weakly in creation order. The
// audit reports each live handle and drops the entries of dead ones.
template <class Handle>
class U_handleRegistry {
 public:
  void add(const std::shared_ptr<Handle>& handle) { entries_.push_back(handle); }
  void audit(const std::function<void(const Handle&)>& report) {
    std::vector<std::weak_ptr<Handle>> live;
    for (auto& weak : entries_) {
      if (auto h = weak.lock()) {
        report(*h);
        live.push_back(weak);
      }
    }
    entries_.swap(live);
  }
  size_t size() const { return entries_.size(); }

 private:
  std::vector<std::weak_ptr<Handle>> entries_;
};

// The document's side of rendering: the render entry, the process-wide
// current-document slot that brackets paints, prints and test events, and
// zooming through the renderer's rem size.
#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_renderer_api.h"

namespace {
// The holder variable of the bracket running now, or null.
K_domApi** gCurrentDomHolder = nullptr;

constexpr double kRemStepUp = 1.1;
constexpr double kRemStepDown = 0.9090909090909091;
constexpr double kMaxRem = 40;
constexpr double kMinRem = 5;
}  // namespace

void setCurrentDom(K_domApi** holder, K_domApi* dom, K_domRendererApi* renderer) {
  gCurrentDomHolder = holder;
  if (!holder) return;
  *holder = dom;
  if (dom) dom->renderer_ = renderer;
}

void clearCurrentDom(K_domApi** holder) {
  if (holder && *holder) {
    (*holder)->renderer_ = nullptr;
    *holder = nullptr;
  }
  gCurrentDomHolder = nullptr;
}

K_domApi** currentDomHolder() { return gCurrentDomHolder; }

int K_domApi::render(int32_t* outGeneration, int32_t backingGeneration, int32_t drawnGeneration,
                     int32_t backingAllocation, bool logStatistics) {
  if (!renderer_ || rendering_) return 1;
  rendering_ = true;
  int32_t generation = 0;
  int result = renderer_->renderDocument(this, root_, styleRules_, ruleFunctionTags_, &generation, backingGeneration,
                                         drawnGeneration, backingAllocation, logStatistics);
  rendering_ = false;
  if (outGeneration && result == Ok) *outGeneration = generation;
  return result;
}

int K_domApi::stepRem(int32_t steps) {
  if (!renderer_) return 1;
  int64_t count = steps < 0 ? -static_cast<int64_t>(steps) : steps;
  for (int64_t i = 0; i < count; ++i) {
    double candidate = renderer_->emToPoints() * (steps > 0 ? kRemStepUp : kRemStepDown);
    bool accepted = steps > 0 ? candidate <= kMaxRem : candidate >= kMinRem;
    // A refused step changes nothing, so every later one is refused too.
    if (!accepted) break;
    renderer_->setEmToPoints(candidate);
    renderer_->invalidate();
  }
  return Ok;
}

int K_domApi::stepRemUp() {
  if (!renderer_) return 1;
  double candidate = renderer_->emToPoints() * kRemStepUp;
  if (candidate > kMaxRem) return 1;
  renderer_->setEmToPoints(candidate);
  renderer_->invalidate();
  return Ok;
}

int K_domApi::stepRemDown() {
  if (!renderer_) return 1;
  double candidate = renderer_->emToPoints() * kRemStepDown;
  if (candidate < kMinRem) return 1;
  renderer_->setEmToPoints(candidate);
  renderer_->invalidate();
  return Ok;
}

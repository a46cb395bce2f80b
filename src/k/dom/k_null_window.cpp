// The headless window's document and renderer faces: what it records for
// each renderer call, its fixed metrics, the render scope and the content
// update.
#include "k/dom/k_null_window.h"

#include <string>

#include "k/platform/k_canvas_api.h"
#include "k/platform/k_null_platform.h"
#include "u/text/u_char.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

U_val intVal(int32_t v) { return U_val(static_cast<int>(v)); }
U_val colourVal(uint32_t argb) { return U_val(static_cast<int>(static_cast<int32_t>(argb))); }

// Code points of the first count units (count -1: up to the terminator,
// which always ends the text); 1 for a broken surrogate pair.
int countCodePoints(const char16_t* text, int32_t count, int32_t* out) {
  int32_t n = 0;
  for (int32_t i = 0; text[i] && (count < 0 || i < count); ++i) {
    char16_t c = text[i];
    if (U_char::isHighSurrogate(c)) {
      if (!U_char::isLowSurrogate(text[i + 1]) || (count >= 0 && i + 1 >= count)) return 1;
      ++i;
    } else if (U_char::isLowSurrogate(c)) {
      return 1;
    }
    ++n;
  }
  *out = n;
  return Ok;
}

}  // namespace

K_nullWindow::K_nullWindow(K_nullPlatform* platform, bool isPrinter)
    : K_domApi(platform),
      canvas_(new K_canvasApi),
      nullPlatform_(platform),
      isPrinter_(isPrinter),
      sizingState_(S::normal.get()),
      language_(S::en.get()),
      properties_(U_val::newMap()) {
  if (nullPlatform_) nullPlatform_->windowCreated();
}

K_nullWindow::~K_nullWindow() {
  delete canvas_;
  canvas_ = nullptr;
  if (scopeHolder_) clearCurrentDom(&scopeHolder_);
  if (nullPlatform_) nullPlatform_->windowDestroyed(renderOpRecording());
}

// ---- Properties -------------------------------------------------------------------------

void K_nullWindow::setProperty(U_symbol* name, const U_val& value) {
  if (name) properties_.getMapZ()->setAtKey(name, value);
}

U_val K_nullWindow::property(U_symbol* name) const { return name ? properties_.getMapZ()->valAtKey(name) : U_val(); }

bool K_nullWindow::isPropertyTrue(U_symbol* name) const { return property(name).isTruthy(); }

// ---- Renderer face -------------------------------------------------------------------------

double K_nullWindow::pageWidth() {
  recordRenderOp0(u"pageWidth");
  return size_.x * 72 / pixelsPerInch_;
}

double K_nullWindow::pageHeight() {
  recordRenderOp0(u"pageHeight");
  return size_.y * 72 / pixelsPerInch_;
}

double K_nullWindow::emToPoints() {
  recordRenderOp0(u"emToPoints");
  return emToPoints_;
}

int K_nullWindow::setEmToPoints(double points) {
  recordRenderOp0(u"setEmToPoints");
  emToPoints_ = points;
  return Ok;
}

double K_nullWindow::pixelsPerInch() { return pixelsPerInch_; }

U_symbol* K_nullWindow::language() { return language_; }

int K_nullWindow::invalidate() { return Ok; }

int K_nullWindow::addBorderRenderOp(const K_borderRenderOp& op) {
  U_val x = intVal(op.position.x), y = intVal(op.position.y), w = intVal(op.size.x), h = intVal(op.size.y);
  const int32_t* b = op.borderWidths;
  if (op.canvas) recordRenderOp5(u"addBorderRenderOp", U_val(S::canvas.get()), x, y, w, h);
  else if (isPropertyTrue(S::veryVerboseLogging))
    recordRenderOp9(u"addBorderRenderOp", x, y, w, h, intVal(b[0]), intVal(b[1]), intVal(b[2]), intVal(b[3]),
                    colourVal(op.backgroundColor));
  else if (isPropertyTrue(S::verboseLogging))
    recordRenderOp7(u"addBorderRenderOp", x, y, w, h, intVal(b[3]), intVal(b[0]), colourVal(op.backgroundColor));
  else recordRenderOp6(u"addBorderRenderOp", x, y, w, h, intVal(b[3]), intVal(b[0]));
  return Ok;
}

int K_nullWindow::copyFromBackingBuffer(glm::ivec2 source, glm::ivec2 size, glm::ivec2 destination,
                                        glm::ivec2 clipPosition, glm::ivec2 clipSize) {
  recordRenderOp8(u"copyFromBackingBuffer", intVal(source.x), intVal(source.y), intVal(size.x), intVal(size.y),
                  intVal(destination.x), intVal(destination.y), intVal(clipPosition.x), intVal(clipPosition.y));
  (void)clipSize;
  return Ok;
}

void* K_nullWindow::addNewBegunTransformation(void* parent, glm::dvec2 position, double angle, double, bool flag) {
  recordRenderOp5(u"addNewBegunTransformation", U_val(parent), U_val(position.x), U_val(position.y), U_val(angle),
                  U_val(flag));
  return static_cast<K_domRendererApi*>(this);
}

int K_nullWindow::endTransformation(void* handle) {
  recordRenderOp1(u"endTransformation", U_val(handle));
  return Ok;
}

int K_nullWindow::updateTransformation(void* handle, glm::dvec2 position, double angle, double, bool flag) {
  recordRenderOp5(u"updateTransformation", U_val(handle), U_val(position.x), U_val(position.y), U_val(angle),
                  U_val(flag));
  return Ok;
}

int K_nullWindow::releaseTransformation(void* handle) {
  recordRenderOp1(u"releaseTransformation", U_val(handle));
  return 1;
}

int K_nullWindow::fontMetrics(U_symbol* font, K_fontMetrics* out) {
  U_symbol* family = nullptr;
  double size = 0;
  if (!out || !canMeasure() || lookupFont(font, &family, &size, nullptr, nullptr, nullptr) != Ok) return 1;
  recordRenderOp2(u"fontMetrics", family ? U_val(family) : U_val(), U_val(size));
  *out = K_fontMetrics{0.75 * size, 0.25 * size, size, 0.075 * size};
  return Ok;
}

int K_nullWindow::textMeasurements(U_symbol* font, const char16_t* text, int32_t count, K_textMeasure* out) {
  U_symbol* family = nullptr;
  double size = 0;
  if (!out || !text || !canMeasure() || lookupFont(font, &family, &size, nullptr, nullptr, nullptr) != Ok) return 1;
  recordRenderOp4(u"textMeasurements", family ? U_val(family) : U_val(), U_val(size), U_val(text), intVal(count));
  int32_t n = 0;
  if (countCodePoints(text, count, &n) != Ok) return 1;
  *out = K_textMeasure{0, n * size, n * size};
  return Ok;
}

int K_nullWindow::addContentRenderOp(const K_contentRenderOp& op) {
  if (!op.text) return 1;
  std::u16string text = op.count < 0 ? std::u16string(op.text) : std::u16string(op.text, op.count);
  recordRenderOp3(u"addContentRenderOp", U_val(U::internString(text.c_str())), intVal(op.position.x),
                  intVal(op.position.y));
  return Ok;
}

K_canvasApi* K_nullWindow::temporaryCanvas() { return canvas_; }

// ---- Render scope and content update -------------------------------------------------------------

K_nullWindow::RenderScope::RenderScope(K_nullWindow* window) : window_(window) {
  if (window_->renderDepth_++ == 0) setCurrentDom(&window_->scopeHolder_, window_, window_);
}

K_nullWindow::RenderScope::~RenderScope() {
  if (--window_->renderDepth_ == 0) clearCurrentDom(&window_->scopeHolder_);
}

int K_nullWindow::testAndUpdateContent() {
  requestContentUpdate();
  RenderScope scope(this);
  if (renderMode_ != 3) return render(nullptr, -1, -1, -1, false);
  std::swap(currentBuffer_, otherBuffer_);
  BackBuffer& current = backBuffers_[currentBuffer_];
  const BackBuffer& other = backBuffers_[otherBuffer_];
  int32_t generation = current.generation;
  if (current.generation == -1) {
    current.generation = 0;
    current.width = size_.x;
    current.height = size_.y;
  } else if (current.width != size_.x || current.height != size_.y) {
    ++current.generation;
    current.width = size_.x;
    current.height = size_.y;
  }
  if (current.generation != generation) current.lastRenderCount = -1;
  int32_t count = current.lastRenderCount;
  int result = render(&count, other.lastRenderCount, current.lastRenderCount, current.generation, false);
  if (result == Ok) current.lastRenderCount = count;
  return result;
}

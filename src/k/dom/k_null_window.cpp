// The headless window: its window, printer, renderer and PDF-creator faces,
// what it records for each call, its fixed metrics, the render scope, the
// content update and test events; and the headless platform's making of
// windows and printers, which live here beside the window they make.
#include "k/dom/k_null_window.h"

#include <string>

#include "k/dom/k_nob.h"
#include "k/dom/k_printer_print.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/platform/k_canvas_api.h"
#include "k/platform/k_null_platform.h"
#include "k/platform/k_platform_services.h"
#include "u/base/u_log.h"
#include "u/text/u_char.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// Acts as a window without drawing anything: many calls only log their name and some arguments,
// geometry is kept as plain numbers, and text is measured from the font size alone. One object
// serves as window, dom, printer, renderer and PDF creator, so these faces share its size,
// resolution and log. Rendering and event handling run inside a render scope counted by
// renderDepth_; the outermost entry sets the current dom and the matching exit clears it.
// testAndUpdateContent runs a whole pass: the callback, the update request, the render, then the
// waiting input.
U_val intVal(int32_t v) { return U_val(static_cast<int>(v)); }
// Colours are logged as signed numbers, so an opaque one comes out negative: 0xFF000000 is logged
// as -16777216.
U_val colourVal(uint32_t argb) { return U_val(static_cast<int>(static_cast<int32_t>(argb))); }

// Code points of the first count units (count -1: up to the terminator,
// which always ends the text); 1 for a broken surrogate pair.
int countCodePoints(const char16_t* text, int32_t count, int32_t* out) {
  int32_t n = 0;
  // The terminator ends the loop even when count is larger than the text. On failure out is left
  // unwritten.
  for (int32_t i = 0; text[i] && (count < 0 || i < count); ++i) {
    char16_t c = text[i];
    if (U_char::isHighSurrogate(c)) {
      // Reading one unit ahead stays within the text, because at worst it is the terminator. A
      // count that cuts a pair in half is an error too: the units D83D DE00 give 1 code point with
      // count 2, and status 1 with count 1.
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

K_nullWindow::K_nullWindow(K_nullPlatform* platform, bool isPrinter, K_windowApi* parent)
    : K_windowApi(platform, 3, parent),
      K_domApi(platform),
      canvas_(new K_canvasApi),
      nullPlatform_(platform),
      isPrinter_(isPrinter),
      sizingState_(S::normal.get()) {
  // Last, when the members are set, since the platform is handed this window. The platform may be
  // null, here and in the destructor.
  if (nullPlatform_) nullPlatform_->windowCreated(this);
}

K_nullWindow::~K_nullWindow() {
  delete canvas_;
  canvas_ = nullptr;
  // A window can go while a render scope is still open; the current dom must not go on pointing to
  // it.
  if (scopeHolder_) clearCurrentDom(&scopeHolder_);
  // Hands over the log as well, so the platform gets the recording before the window is gone.
  if (nullPlatform_) nullPlatform_->windowDestroyed(this, renderOpRecording());
}

// The constructor gave the platform to both bases and kept a pointer of its own, so all three are
// told to drop it. Afterwards the destructor no longer reports to the platform.
void K_nullWindow::forgetPlatform() {
  nullPlatform_ = nullptr;
  forgetOwnerPlatform();
  K_domApi::forgetPlatform();
}

bool K_nullWindow::isPropertyTrue(U_symbol* name) { return property(name).isTruthy(); }

// ---- Window face ------------------------------------------------------------------------------

void K_nullWindow::setCanvasesHost(K_windowApi* host) {
  releaseCanvasSurfaces(host ? U_val(static_cast<void*>(host)) : U_val());
}

int K_nullWindow::setVisible(bool visible) {
  visible_ = visible;
  return Ok;
}

bool K_nullWindow::visible() { return visible_; }
bool K_nullWindow::hasFocus() { return false; }

int K_nullWindow::setSizingState(U_symbol* state) {
  // An unknown state is refused with 1 and the old one stays.
  if (state != S::n_min.get() && state != S::n_max.get() && state != S::normal.get()) return 1;
  sizingState_ = state;
  return Ok;
}

U_symbol* K_nullWindow::sizingState() { return sizingState_; }

// The frame and the client area are one: a position and a size.
int K_nullWindow::setFramePos(glm::dvec2 position) {
  position_ = position;
  return Ok;
}

glm::dvec2 K_nullWindow::framePos() { return position_; }

int K_nullWindow::setFrameRect(glm::dvec2 size) {
  size_ = size;
  return Ok;
}

glm::dvec2 K_nullWindow::frameRect() { return size_; }

int K_nullWindow::setClientPos(glm::dvec2 position) { return setFramePos(position); }
int K_nullWindow::setClientRect(glm::dvec2 size) { return setFrameRect(size); }
glm::dvec2 K_nullWindow::clientRect() { return size_; }
bool K_nullWindow::containsScreenPoint(glm::dvec2 point) {
  // Tested against the size alone, in keeping with clientToScreen and screenToClient, which return
  // points unchanged. The right and bottom edges are outside: with a width of 800, x = 799.5 is
  // inside and 800 is not.
  return point.x >= 0 && point.y >= 0 && point.x < size_.x && point.y < size_.y;
}

glm::dvec2 K_nullWindow::clientToScreen(glm::dvec2 point) { return point; }
glm::dvec2 K_nullWindow::screenToClient(glm::dvec2 point) { return point; }

int K_nullWindow::newMenu(int32_t* outMenu, U_symbol*) {
  recordRenderOp0(u"newMenu");
  // Every menu gets the same number, so the handles cannot tell menus apart.
  if (outMenu) *outMenu = 1234;
  return Ok;
}

int K_nullWindow::releaseMenu(int32_t*) {
  recordRenderOp0(u"releaseMenu");
  return Ok;
}

int K_nullWindow::setRootMenu(int32_t) {
  recordRenderOp0(u"setRootMenu");
  return Ok;
}

int K_nullWindow::rootMenuSymbol(U_symbol**) {
  recordRenderOp0(u"rootMenuSymbol");
  // Reports failure and leaves the caller's pointer unwritten.
  return 1;
}

int K_nullWindow::appendSubMenu(U_symbol*, const char16_t* label, bool, U_symbol* subMenu) {
  recordRenderOp2(u"appendSubMenu", U_val(label ? label : u""), U_val(subMenu));
  return Ok;
}

int K_nullWindow::appendMenuItem(U_symbol*, const char16_t* label, bool, bool, U_symbol* itemId, U_array* shortcut,
                                 const char16_t*, const char16_t*) {
  // A null label is logged as empty text and a missing shortcut as a default value, so the record
  // has three arguments in any case. The two flags and the last two texts are not logged.
  recordRenderOp3(u"appendMenuItem", U_val(label ? label : u""), U_val(itemId),
                  shortcut ? U_val(true, shortcut) : U_val());
  return Ok;
}

int K_nullWindow::appendMenuItemSeparator(U_symbol*) {
  recordRenderOp0(u"appendMenuItemSeparator");
  return Ok;
}

int K_nullWindow::platformKind(K_windowApi** outWindow, U_symbol** outKind) {
  if (outWindow) *outWindow = this;
  if (outKind) *outKind = S::null.get();
  return Ok;
}

K_domApi* K_nullWindow::dom() { return this; }

K_documentInputApi* K_nullWindow::documentInput() { return this; }

int K_nullWindow::layOut() { return K_domPrinting::layOut(*this); }

int K_nullWindow::printToFile(uint8_t** outBytes, uint32_t* outLength, U_symbol* language, int32_t orientation,
                              int32_t paperKind) {
  return K_domPrinting::printToFile(*this, outBytes, outLength, language, orientation, paperKind);
}

void* K_nullWindow::queryInterface(U_symbol* name, U_map* map, void* object) {
  // Each face is a different base and may sit at a different address within the object. The cast
  // has to come before the pointer becomes void*, and the caller must cast back to exactly the
  // type it asked for.
  if (name == S::domRendererApi.get()) return static_cast<K_domRendererApi*>(this);
  if (name == S::domApi.get()) return static_cast<K_domApi*>(this);
  if (name == S::printerApi.get()) return static_cast<K_printerApi*>(this);
  if (name == S::nullWindow.get()) return this;
  return K_windowApi::queryInterface(name, map, object);
}

// ---- Printer and PDF-creator faces ---------------------------------------------------------------

K_domPdfCreatorApi* K_nullWindow::pdfCreator() { return this; }

int K_nullWindow::beginPdfDocument(U_symbol*) {
  recordRenderOp0(u"beginPdfDocument");
  // A second begin must not enter the scope again, because endPdfDocument leaves it only once.
  if (!pdfOpen_) {
    pdfOpen_ = true;
    enterRenderScope();
  }
  return Ok;
}

int K_nullWindow::beginPdfPage(int32_t, int32_t, double, double, double) { return Ok; }

int K_nullWindow::newPdfDocumentBinary(uint8_t** outBytes, uint32_t* outLength) {
  // On success the caller gets a non-null one-byte array made with new[] and a length of 0. The
  // window keeps no pointer to it, so the array is the caller's to free with delete[].
  if (!outBytes || !outLength) return 1;
  *outBytes = new uint8_t[1]();
  *outLength = 0;
  return Ok;
}

int K_nullWindow::endPdfDocument() {
  // An end without a begin does nothing; leaving the scope here regardless would upset the count
  // in renderDepth_.
  if (pdfOpen_) {
    pdfOpen_ = false;
    leaveRenderScope();
  }
  return Ok;
}

double K_nullWindow::pdfDotsPerInch() { return 72.0; }

// ---- Renderer face -------------------------------------------------------------------------

K_windowApi* K_nullWindow::window() { return this; }

double K_nullWindow::pageWidth() {
  // Even reading the page size adds to the log, so an extra call changes what is recorded.
  recordRenderOp0(u"pageWidth");
  // Pixels to points: 960 pixels at 96 per inch are 960 * 72 / 96 = 720 points.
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

U_symbol* K_nullWindow::language() { return K_windowApi::language(); }

int K_nullWindow::invalidate() {
  invalidateInnermost(this);
  return Ok;
}

int K_nullWindow::addBorderRenderOp(const K_borderRenderOp& op) {
  U_val x = intVal(op.position.x), y = intVal(op.position.y), w = intVal(op.size.x), h = intVal(op.size.y);
  const int32_t* b = op.borderWidths;
  // The first match decides how much is logged. A canvas wins over both logging properties, and
  // veryVerboseLogging is asked before verboseLogging, so it wins when both are set. With neither,
  // only the rectangle and the border widths at 3 and 0 are kept.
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
  // Eight arguments are logged, up to the clip position; the clip size is left out.
  recordRenderOp8(u"copyFromBackingBuffer", intVal(source.x), intVal(source.y), intVal(size.x), intVal(size.y),
                  intVal(destination.x), intVal(destination.y), intVal(clipPosition.x), intVal(clipPosition.y));
  (void)clipSize;
  return Ok;
}

void* K_nullWindow::addNewBegunTransformation(void* parent, glm::dvec2 position, double angle, double, bool flag) {
  recordTransformation(u"addNewBegunTransformation", parent, position, angle, flag);
  // The handle is the window itself, as a renderer, so every transformation gets the same one and
  // nested ones cannot be told apart by it.
  return static_cast<K_domRendererApi*>(this);
}

int K_nullWindow::endTransformation(void* handle) {
  recordTransformation(u"endTransformation", handle);
  return Ok;
}

int K_nullWindow::updateTransformation(void* handle, glm::dvec2 position, double angle, double, bool flag) {
  recordTransformation(u"updateTransformation", handle, position, angle, flag);
  return Ok;
}

int K_nullWindow::releaseTransformation(void* handle) {
  // Only logged: the handle is this window, so there is nothing to free.
  recordTransformation(u"releaseTransformation", handle);
  return 1;
}

int K_nullWindow::fontMetrics(U_symbol* font, K_fontMetrics* out) {
  U_symbol* family = nullptr;
  double size = 0;
  // All checks come before the record, so a failed call leaves no trace in the log. The lookup
  // also fills in the family and size used below. The metrics are fixed shares of the size: a size
  // of 12 gives 9, 3, 12 and 0.9.
  if (!out || !canMeasure() || lookupFont(font, &family, &size, nullptr, nullptr, nullptr) != Ok) return 1;
  recordRenderOp2(u"fontMetrics", family ? U_val(family) : U_val(), U_val(size));
  *out = K_fontMetrics{0.75 * size, 0.25 * size, size, 0.075 * size};
  return Ok;
}

int K_nullWindow::textMeasurements(U_symbol* font, const char16_t* text, int32_t count, K_textMeasure* out) {
  U_symbol* family = nullptr;
  double size = 0;
  if (!out || !text || !canMeasure() || lookupFont(font, &family, &size, nullptr, nullptr, nullptr) != Ok) return 1;
  // Logged before the text is checked, so text with a broken surrogate pair fails but still
  // appears in the log.
  recordRenderOp4(u"textMeasurements", family ? U_val(family) : U_val(), U_val(size), U_val(text), intVal(count));
  int32_t n = 0;
  // Each code point is one font size wide, whatever the character: three letters at size 10
  // measure 30, and a surrogate pair measures 10.
  if (countCodePoints(text, count, &n) != Ok) return 1;
  *out = K_textMeasure{0, n * size, n * size};
  return Ok;
}

int K_nullWindow::addContentRenderOp(const K_contentRenderOp& op) {
  if (!op.text) return 1;
  // A log that only counts keeps no arguments: the text is not copied.
  if (countingOnly()) {
    recordRenderOp0(u"addContentRenderOp");
    return Ok;
  }
  // A negative count means the text runs to its terminator. Otherwise exactly that many units are
  // copied, so the caller must have that many.
  std::u16string text = op.count < 0 ? std::u16string(op.text) : std::u16string(op.text, op.count);
  // Passed on as a terminated string, so a zero unit inside the counted text ends what is logged.
  recordRenderOp3(u"addContentRenderOp", U_val(U::internString(text.c_str())), intVal(op.position.x),
                  intVal(op.position.y));
  return Ok;
}

// The window owns the canvas and deletes it in its destructor; callers only borrow it.
K_canvasApi* K_nullWindow::temporaryCanvas() { return canvas_; }

// ---- Render scope, content update and test events ------------------------------------------------

void K_nullWindow::enterRenderScope() {
  // Only the step from 0 to 1 sets the current dom. Nested entries just count, so each entry needs
  // exactly one leaveRenderScope.
  if (renderDepth_++ == 0) setCurrentDom(&scopeHolder_, innermostDom(this), this);
}

void K_nullWindow::leaveRenderScope() {
  if (--renderDepth_ == 0) clearCurrentDom(&scopeHolder_);
}

int K_nullWindow::attachRenderer() {
  enterRenderScope();
  return Ok;
}

int K_nullWindow::detachRenderer() {
  // Without an open scope the count would fall to -1. The next entry would then find -1 instead of
  // 0 and never set the current dom.
  if (renderDepth_ <= 0) return 1;
  leaveRenderScope();
  return Ok;
}

// Ties the scope to a block, so that every return path leaves it. The window has to outlive this
// object.
K_nullWindow::RenderScope::RenderScope(K_nullWindow* window) : window_(window) { window_->enterRenderScope(); }

K_nullWindow::RenderScope::~RenderScope() { window_->leaveRenderScope(); }

int K_nullWindow::testAndUpdateContent() {
  if (K_callbackHandlerApi* handler = callbackHandler()) {
    // The callback has a scope of its own, closed before the one for the render opens.
    RenderScope scope(this);
    U_val answer;
    handler->handleCallback(&answer, static_cast<int32_t>(id()), S::window.get(),
                            U_val(S::testAndUpdateWindowContent.get()));
  }
  // Looked up after the callback, so that a change the callback makes to the nesting is taken into
  // account.
  K_domApi* innermost = innermostDom(this);
  if (innermost) innermost->requestContentUpdate();
  RenderScope scope(this);
  // Every mode but 3 goes through the general render call; mode 3 goes on below and renders the
  // innermost dom against a pair of buffers.
  if (renderMode_ != 3) {
    int status = render(nullptr, -1, -1, -1, false);
    // What waited for this layout is dispatched now.
    pumpDocumentInput();
    return status;
  }
  if (!innermost) return 1;
  // The two buffers take turns: if the last pass used buffer 0, this one uses 1, and 0 becomes the
  // other.
  std::swap(currentBuffer_, otherBuffer_);
  BackBuffer& current = backBuffers_[currentBuffer_];
  const BackBuffer& other = backBuffers_[otherBuffer_];
  int32_t generation = current.generation;
  // Generation -1 marks a buffer that has never had a size. It starts at 0, and each later change
  // of size adds one: going from 800 by 600 to 1024 by 768 takes it from 0 to 1. Each buffer
  // notices the change only when its turn comes.
  if (current.generation == -1) {
    current.generation = 0;
    current.width = size_.x;
    current.height = size_.y;
  } else if (current.width != size_.x || current.height != size_.y) {
    ++current.generation;
    current.width = size_.x;
    current.height = size_.y;
  }
  // What was rendered at another size no longer counts, so the buffer's render count starts over
  // at -1.
  if (current.generation != generation) current.lastRenderCount = -1;
  // The render call gets a copy it can update; it is stored only on success, so a failed pass
  // leaves the buffer's old count in place.
  int32_t count = current.lastRenderCount;
  int result = innermost->render(&count, other.lastRenderCount, current.lastRenderCount, current.generation, false);
  if (result == Ok) current.lastRenderCount = count;
  // Waiting input is dispatched even when the render failed.
  pumpDocumentInput();
  return result;
}

int K_nullWindow::sendTestEvent(K_nullWindow* window, const K_platformEvent& event) {
  if (!window) return 1;
  // A handler may give back the window's last reference: the window holds
  // itself until the render scope has closed.
  window->retain();
  // Filled in by handleEvent but not passed on: the caller learns the status only.
  bool handled = false;
  int status = Ok;
  {
    // The inner block closes the scope before the release below. The scope's destructor uses the
    // window, which the release may destroy.
    RenderScope scope(window);
    status = window->handleEvent(event, &handled);
  }
  static_cast<K_windowApi*>(window)->release();
  return status;
}

// ---- The headless platform's windows ---------------------------------------------------------------

namespace {

// Filled before main, so that every headless platform (each copies the table
// when it is made) makes these windows.
const bool kHeadlessWindowsInstalled = [] {
  // The table is changed through a reference, so a platform that copied it earlier would not have
  // these entries.
  K_platformServices& services = K_platformServices::installed();
  services.makeHeadlessWindow = [](K_nullPlatform* platform, K_windowApi* parent) -> K_windowApi* {
    return new K_nullWindow(platform, false, parent);
  };
  services.makeHeadlessPrinter = [](K_nullPlatform* platform) -> K_printerApi* {
    // The same class as the window, with the printer flag set and no parent passed; the caller
    // sees only its printer face.
    return new K_nullWindow(platform, true);
  };
  // The value itself says nothing; it gives the constant an initialiser, and running that fills
  // the table.
  return true;
}();

}  // namespace

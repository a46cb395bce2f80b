// The host of a 3D canvas: its child window, the window procedure, and the
// paint and present of the renderer's frames.
#include "k/win32/k_win32_gl_renderer.h"

#include <glad/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "k/files/k_file_val_provider.h"
#include "k/platform/desktop/k_gl_context.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/platform/k_event_bus.h"
#include "k/util/k_fireworks_util.h"
#include "k/win32/k_win32_platform.h"
#include "k/win32/k_win32_window.h"
#include "k/win32/linux/k_linux_cairo.h"
#include "k/win32/linux/k_linux_fonts.h"
#include "k/win32/linux/k_linux_gdi_surface.h"
#include "k/win32/linux/k_linux_gl.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/base/u_log.h"
#include "u/script/u_task.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The child windows of the live hosts, by X window: the window's user data.
std::map<K_linuxWindowHandle, K_win32GlRenderer*>& hostTable() {
  // Built on first use. createWindow adds an entry and releaseWindow erases it; the destructor
  // calls releaseWindow, so the raw pointers never outlive their hosts.
  static std::map<K_linuxWindowHandle, K_win32GlRenderer*> table;
  return table;
}

// The font of the host's texts, opened once: the interface family where
// fontconfig has it, else the first face it lists. Null without fonts.
const K_linuxFont* messageFont() {
  // The initializer runs once, so a null result is kept as well: a later call does not look for
  // fonts again. Callers must cope with null, as showTexts does.
  static K_linuxFont* font = [] {
    std::vector<K_linuxFace> faces = K_linuxFonts::faces("en");
    if (faces.empty()) return static_cast<K_linuxFont*>(nullptr);
    const K_linuxFace* chosen = &faces.front();
    for (const K_linuxFace& face : faces)
      if (face.family == K_linuxCairo::kFontFamily) {
        chosen = &face;
        break;
      }
    return K_linuxFont::open(*chosen, 16.0, false);
  }();
  return font;
}

// The render target a map value holds under the key, or null.
double numberOr(const U_val& value, double dflt) {
  // Integers and doubles both come back as double; any other kind of value, undefined included,
  // gives the default.
  if (value.isInt()) return value.getIntZ();
  if (value.isDouble()) return value.getDoubleZ();
  return dflt;
}

}  // namespace

// The subject is a shared object whose identity names this host on the event bus; the number in it
// is not read here.
K_win32GlRenderer::K_win32GlRenderer(K_win32Platform* platform)
    : platform_(platform), subject_(std::make_shared<int32_t>(0)), stateMap_(U_val::newMap()) {}

K_win32GlRenderer::~K_win32GlRenderer() {
  // Goes first, so that the render task and the state map are dropped with the master context
  // current.
  releaseWindow();
  // The animation listener captures this host's pointer, so the registration must not outlast the
  // host.
  stopListening();
}

// ---- The 3D context face ------------------------------------------------------------------

int K_win32GlRenderer::pixelSize(int32_t* outWidth, int32_t* outHeight) {
  if (outWidth) *outWidth = size_.x;
  if (outHeight) *outHeight = size_.y;
  return Ok;
}

int K_win32GlRenderer::pointSize(double* outWidth, double* outHeight) {
  // A point is 1/72 inch: 960 pixels at 96 pixels per inch are 10 inches, so 720 points.
  if (outWidth) *outWidth = size_.x * 72.0 / pixelsPerInch_;
  if (outHeight) *outHeight = size_.y * 72.0 / pixelsPerInch_;
  return Ok;
}

double K_win32GlRenderer::pixelsPerInch() { return pixelsPerInch_; }

int K_win32GlRenderer::setDrawParams(const DrawParams& params) {
  drawParams_ = params;
  // The running task was made from the old parameters. With no task left, presentBody makes a new
  // one from these.
  dropRenderTask();
  return Ok;
}

// ---- Owner, place and size -----------------------------------------------------------------

void K_win32GlRenderer::setCallbackHandler(int32_t id, K_callbackHandlerApi* handler) {
  // Stored before the handler is compared, so the same handler can be given a new id without being
  // told the subject again.
  callbackId_ = id;
  if (handler == callbackHandler_) return;
  callbackHandler_ = handler;
  if (!handler) return;
  U_val answer;
  handler->handleCallback(&answer, id, S::notifyEventBusSubject.get(), U_val(subject_));
}

void K_win32GlRenderer::setOwnerWindow(K_win32WindowApi* owner) {
  if (owner == owner_) return;
  // Must run while owner_ is still the old owner: releaseWindow asks ownerAlive whether there is
  // still a child window to destroy.
  releaseWindow();
  owner_ = owner;
  // The handle is kept beside the pointer so that ownerAlive can look the owner up later without
  // touching an object that may be gone.
  ownerHandle_ = owner ? owner->handle() : 0;
}

void K_win32GlRenderer::setPixelsPerInch(double pixelsPerInch) {
  if (pixelsPerInch == pixelsPerInch_) return;
  pixelsPerInch_ = pixelsPerInch;
  postCanvasChanged();
}

int K_win32GlRenderer::setPosition(int32_t x, int32_t y) {
  if (position_ == glm::ivec2(x, y)) return Ok;
  if (window_) {
    K_linuxDisplay* display = K_linuxDisplay::shared();
    // X reports errors asynchronously. This first sync brings in the errors of earlier requests,
    // so that they are not blamed on the move; the second one waits for the move's own errors.
    display->sync();
    int errorsBefore = display->errorCount();
    // The stored position is relative to the client area below the menu bar, while the child is
    // placed in the whole owner window: y 10 under a 20 pixel menu bar becomes 30.
    display->moveWindow(window_, x, y + (ownerAlive() ? owner_->menuBarHeight() : 0));
    display->sync();
    // Returns before the new place is stored, so position_ goes on matching the window and nothing
    // is posted.
    if (display->errorCount() != errorsBefore) return 1;
  }
  position_ = glm::ivec2(x, y);
  postCanvasChanged();
  return Ok;
}

int K_win32GlRenderer::setSize(int32_t width, int32_t height) {
  if (size_ == glm::ivec2(width, height)) return Ok;
  if (window_) {
    // A child window has no frame: its window rectangle is its client area.
    K_linuxDisplay* display = K_linuxDisplay::shared();
    display->sync();
    int errorsBefore = display->errorCount();
    display->resizeWindow(window_, width, height);
    display->sync();
    if (display->errorCount() != errorsBefore) return 1;
  }
  // Without a child window the size is just stored; createWindow uses it later.
  size_ = glm::ivec2(width, height);
  postCanvasChanged();
  return Ok;
}

void K_win32GlRenderer::postCanvasChanged() {
  // The data carries place, size and resolution together, whichever of them changed, so a listener
  // needs no earlier message to know the whole state.
  U_val data =
      U_val::newMap({S::pos.get(), U_val::newArray({U_val(position_.x), U_val(position_.y)}), S::rect.get(),
                     U_val::newArray({U_val(size_.x), U_val(size_.y)}), S::pixelsPerInch.get(), U_val(pixelsPerInch_)});
  platform_->eventBus()->notify(subject_, S::canvasChanged.get(), data);
}

int K_win32GlRenderer::update() {
  dropRenderTask();
  if (!window_) {
    // The new window is not painted here: its first paint waits for an Expose event to set
    // paintPending_.
    createWindow();
  } else {
    paintPending_ = true;
    paintMessage();
  }
  return Ok;
}

bool K_win32GlRenderer::ownerAlive() const {
  // The order matters: owner_ is only compared until the handle lookup has shown that it is still
  // a known window, and only then is it dereferenced for its liveness.
  return owner_ && K_win32WindowApi::fromHandle(ownerHandle_) == owner_ &&
         owner_->liveness() == K_win32WindowApi::kAlive;
}

void K_win32GlRenderer::createWindow() {
  if (!K_linuxDisplay::shared()) return;
  // Drops an earlier child window first, so a host has at most one entry in the table.
  releaseWindow();
  if (!ownerAlive()) return;
  // The child window takes the master context's configuration, chosen once.
  createMasterGlWindow();
  K_linuxWindowHandle window = K_linuxGl::createChildWindow(
      owner_->handle(), position_.x, position_.y + owner_->menuBarHeight(), size_.x, size_.y, kWindowClass);
  if (!window) {
    U_LOG(u"K_win32GlRenderer::createWindow() no GL window. this ~p", U_val(static_cast<void*>(this)));
    // window_ is still 0 after releaseWindow, so the next update tries again.
    return;
  }
  window_ = window;
  glDc_ = window;
  // Counts the window and its GL drawable, though both are the same X handle here.
  systemObjects_ = 2;
  hostTable()[window] = this;
}

void K_win32GlRenderer::releaseWindow() {
  // The context is fetched only when it has already been made, so releasing a host that never drew
  // does not ask for one.
  K_glContext master = masterGlContextMade() ? getMasterGlContext() : K_glContext();
  if (!master.isNull()) master.makeCurrent();
  // The old map and the task may hold the last references to GL objects, and GL deletes act on the
  // current context, hence makeCurrent before and clearCurrent after. This part runs even when the
  // host has no window.
  stateMap_ = U_val::newMap();
  dropRenderTask();
  K_glContext::clearCurrent();
  if (!window_) return;
  // Out of the table before the window is destroyed, so fromHandle gives null for events of it
  // that are still on their way.
  hostTable().erase(window_);
  // The owner's window takes its children with it when it goes.
  if (ownerAlive()) K_linuxDisplay::shared()->destroyWindow(window_);
  window_ = 0;
  glDc_ = 0;
  systemObjects_ = 0;
  paintPending_ = false;
}

void K_win32GlRenderer::dropRenderTask() { renderTask_.reset(); }

// An undefined value stands for not listening; listensForAnimation tests exactly that.
void K_win32GlRenderer::stopListening() { animationRegistration_ = U_val(); }

U_val K_win32GlRenderer::renderSetting(U_symbol* setting, const U_val& defaultValue) {
  U_val value;
  K_fileProviders::renderConfigSetting(*platform_, &value, S::base.get(), setting, defaultValue);
  return value;
}

// ---- The window procedure --------------------------------------------------------------------

K_win32GlRenderer* K_win32GlRenderer::fromHandle(K_linuxWindowHandle handle) {
  auto found = hostTable().find(handle);
  return found == hostTable().end() ? nullptr : found->second;
}

void K_win32GlRenderer::handleDisplayEvent(const K_linuxEvent& event) {
  // Once an assert has fired, the host ignores all events.
  if (U::numTriggeredAsserts() > 0) return;
  switch (event.kind) {
    // Only marks the host: several Expose events before the next paintPendingHosts lead to one
    // paint.
    case K_linuxEvent::ExposeEvent: paintPending_ = true; break;
    case K_linuxEvent::ButtonPressEvent:
    case K_linuxEvent::ButtonReleaseEvent:
      // The middle button is not the owner's; the wheel reaches the window
      // that holds the focus on the desktop system, the owner, and not this
      // child window.
      if (event.button == 2) break;
      [[fallthrough]];
    case K_linuxEvent::MotionEvent: {
      // The owner's own procedure makes the events (its double clicks, its
      // cursor) from the point in its window.
      if (!ownerAlive()) break;
      // A copy moved into the owner's coordinates: with the child at (100, 50) under a 20 pixel
      // menu bar, a click at (5, 5) becomes (105, 75).
      K_linuxEvent moved = event;
      moved.window = owner_->handle();
      moved.x += position_.x;
      moved.y += position_.y + owner_->menuBarHeight();
      // The local pointer and the retain keep the owner usable until release, even if its handler
      // destroys this host; no member may be read after the call.
      K_win32WindowApi* owner = owner_;
      owner->retain();
      owner->handleDisplayEvent(moved);
      // The owner may go now, and this host with it.
      owner->release();
      break;
    }
    default: break;
  }
}

void K_win32GlRenderer::forgetWindowOfDeadOwner() {
  // ownerAlive is false here, so releaseWindow clears the handles without destroying the window a
  // second time.
  if (window_ && !ownerAlive()) releaseWindow();
}

void K_win32GlRenderer::paintMessage() {
  // Cleared before the paint, because paint sets it again when the renderer is still starting and
  // wants another turn.
  paintPending_ = false;
  forgetWindowOfDeadOwner();
  // Counts the presents since the last paint; the frame timing line prints it.
  presentCount_ = 0;
  paintStart_ = U::nowSeconds();
  if (lastPaintEnd_ < 1.0) lastPaintEnd_ = paintStart_;
  // window_ may be 0 by now if the owner was gone. paint copes with that: showTexts returns at
  // once, and presentBody stops at the empty drawable.
  paint(window_);
  lastPaintEnd_ = U::nowSeconds();
}

bool K_win32GlRenderer::paintPendingHosts() {
  // A paint's callbacks may remove hosts: each is looked up again.
  std::vector<K_linuxWindowHandle> pending;
  for (const auto& [handle, host] : hostTable())
    if (host->paintPending_) pending.push_back(handle);
  for (K_linuxWindowHandle handle : pending)
    if (K_win32GlRenderer* host = fromHandle(handle)) host->paintMessage();
  // True when a paint was asked for, even if the host was gone before its turn.
  return !pending.empty();
}

bool K_win32GlRenderer::anyPaintPending() {
  for (const auto& [handle, host] : hostTable())
    if (host->paintPending_) return true;
  return false;
}

// ---- Paint -----------------------------------------------------------------------------------------

std::string K_win32GlRenderer::initScreenTextFor(int32_t dots) {
  std::string text = "Initializing 3D graphics \n";
  // A count after every fifth dot ends the line: 7 dots give ". . . . . 5 " on one line and ". . "
  // on the next.
  for (int32_t i = 1; i <= dots; ++i) {
    text += ". ";
    if (i % 5 == 0) text += std::to_string(i) + " \n";
  }
  return text;
}

std::string K_win32GlRenderer::noGraphicsMessage(bool switchedOff, bool glStarted, const std::string& glFailure) {
  // The setting is tested first because GL is not tried when it is on, so glStarted is false then
  // as well.
  if (switchedOff) return "3D graphics are switched off: the render setting debug_force_invalid_gl_display is on.";
  if (!glStarted) {
    std::string reason = glFailure.empty() ? "no OpenGL context could be made" : glFailure + " failed";
    return "3D graphics could not start: " + reason +
           ".\nThe display needs OpenGL 3.3 or later; an updated graphics driver may give it.";
  }
  return "OpenGL started, but this program has no 3D renderer: there is nothing to draw here.";
}

std::vector<std::string> K_win32GlRenderer::wrapLines(const std::string& text, double width,
                                                      const std::function<double(const std::string&)>& measure) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The comparison includes the end of the text, so an empty text gives one empty line and a final
  // line feed gives an empty last line.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string rest = text.substr(start, end - start);
    while (!rest.empty() && measure(rest) > width) {
      // The longest head that fits, ended at a space when there is one.
      size_t fit = 0;
      for (size_t i = 1; i <= rest.size(); ++i) {
        // Never inside a UTF-8 sequence.
        if (i < rest.size() && (static_cast<unsigned char>(rest[i]) & 0xC0) == 0x80) continue;
        // Stops at the first head that is too wide, which relies on the measure not shrinking as
        // the text grows.
        if (measure(rest.substr(0, i)) > width) break;
        fit = i;
      }
      // The search includes the position just after the fitting head, so a word that exactly fills
      // the line stays whole: "aaa bbb" with room for three characters has fit 3, finds the space
      // at 3 and gives "aaa" and "bbb".
      size_t space = rest.rfind(' ', fit);
      // A space at position 0 is not used, as it would give an empty line. When not even one
      // character fits, one byte is still taken, and the loop below extends it to the whole
      // character, so the outer loop always moves forward.
      size_t cut = space != std::string::npos && space > 0 && fit < rest.size() ? space : std::max<size_t>(fit, 1);
      while (cut < rest.size() && cut > 0 && (static_cast<unsigned char>(rest[cut]) & 0xC0) == 0x80) ++cut;
      lines.push_back(rest.substr(0, cut));
      // The spaces at the break belong to neither line, so the next line does not start indented.
      size_t next = cut;
      while (next < rest.size() && rest[next] == ' ') ++next;
      rest = rest.substr(next);
    }
    lines.push_back(rest);
    start = end + 1;
  }
  return lines;
}

void K_win32GlRenderer::showTexts(const std::vector<PlacedText>& texts) {
  if (!window_) return;
  // A canvas may have size 0 by 0, so at least one pixel is asked for each way.
  std::unique_ptr<K_linuxGdiSurface> surface(K_linuxGdiSurface::create(std::max(size_.x, 1), std::max(size_.y, 1)));
  if (!surface) return;
  // Without a pen the fill below draws no outline in another colour.
  surface->setNullPen();
  surface->setSolidBrush(kMessageBackground);
  surface->fillRect(0, 0, surface->width(), surface->height());
  surface->setTextColor(0x000000);
  // The y given to textOut is the top of the line, not its baseline, so the margin of 16 holds for
  // the first line.
  surface->setTextByBaseline(false);
  const K_linuxFont* font = messageFont();
  surface->selectFont(font);
  // Without a font, 16 pixels a line and 8 a byte stand in, so wrapping and layout still have
  // numbers to work with.
  int32_t lineHeight = font ? font->ascent() + font->descent() : 16;
  auto measure = [font](const std::string& line) { return font ? font->advance(line) : 8.0 * line.size(); };
  for (const PlacedText& placed : texts) {
    // Each line of the text wrapped inside the box, as wide on the right as
    // the text's margin on the left.
    int32_t y = placed.y;
    // A surface 320 wide with x at 16 leaves 288. The lower bound of 1 keeps the width positive in
    // a very narrow canvas.
    double room = std::max(1, surface->width() - 2 * placed.x);
    for (const std::string& line : wrapLines(placed.text, room, measure)) {
      surface->textOut(placed.x, y, line);
      y += lineHeight;
    }
  }
  surface->showInWindow(window_, 0, 0, surface->width(), surface->height(), 0, 0);
  // X requests are buffered; the flush sends them now, not with some later request.
  K_linuxDisplay::shared()->flush();
}

int K_win32GlRenderer::paint(uint64_t hdc) {
  // 3D graphics switched off, or impossible here: the message, and no GL.
  bool forcedInvalid = renderSetting(S::debug_force_invalid_gl_display.get(), U_val(false)).isTruthy();
  std::shared_ptr<K_rendererApi> renderer;
  if (!forcedInvalid && !getMasterGlContext().isNull()) renderer = platform_->rendererApi();
  if (!renderer) {
    // A null renderer has several causes; this tells a missing context from a program without a 3D
    // renderer.
    bool glStarted = !forcedInvalid && !getMasterGlContext().isNull();
    std::string failure;
    U_val reason = glInitFailureReason();
    // The reason is UTF-16, and each unit outside ASCII becomes a question mark, so a surrogate
    // pair gives two.
    if (const char16_t* wide = reason.isDefined() ? reason.getWcsPermissive() : nullptr)
      for (; *wide; ++wide) failure += *wide < 0x80 ? static_cast<char>(*wide) : '?';
    showTexts({{16, 16, noGraphicsMessage(forcedInvalid, glStarted, failure)}});
    // paintPending_ stays false: the message is painted again only when an Expose event or an
    // update asks for it.
    return Ok;
  }
  std::shared_ptr<U_promise> reset = renderer->resetTask();
  // No reset task at all counts as ready.
  if (!reset || reset->isComplete()) {
    U_VERIFY(hdc == glDc_);
    present();
    return Ok;
  }
  // The renderer is still starting: one step per paint, and another paint.
  if (glDc_) getMasterGlContext().makeCurrentOnDc(glDc_);
  // The step runs with the context current on the child window, and the context is let go before
  // the text is drawn through X.
  bool complete = reset->poll(1);
  K_glContext::clearCurrent();
  ++initDots_;
  initText_ = initScreenTextFor(initDots_);
  showTexts({{16, 16, initText_}});
  // paintMessage cleared this; setting it again brings the next step. It is set even when the
  // reset has just completed, so the first real present comes with the following paint.
  paintPending_ = true;
  U_val rendererPointer(static_cast<void*>(renderer.get()));
  U_val thisPointer(static_cast<void*>(this));
  if (complete) U_LOG(u"Renderer AAB1 reset_task became complete.  Renderer ~p this ~p", rendererPointer, thisPointer);
  else U_LOG(u"Renderer AAB2 reset_task not yet complete.  Renderer ~p this ~p", rendererPointer, thisPointer);
  return Ok;
}

// ---- Present ----------------------------------------------------------------------------------------

void K_win32GlRenderer::present() {
  // The owner's answer to updateCanvas may update the host: that paint's
  // present is this one.
  if (presenting_) return;
  presenting_ = true;
  presentStart_ = U::nowSeconds();
  presentBody();
  presenting_ = false;
  // Set after presentBody, which still needs the end of the previous present to work out the time
  // spent outside.
  lastPresentEnd_ = U::nowSeconds();
  ++presentCount_;
}

// Makes the registration follow renderTask_. presentBody calls it on each of its ways out, so a
// task that was dropped or has finished also ends the animation events.
void K_win32GlRenderer::listenWhileRendering() {
  if (!renderTask_) {
    stopListening();
    return;
  }
  // Already registered: a second registration is avoided and the swap interval is left as it is.
  if (listensForAnimation()) return;
  animationRegistration_ =
      platform_->eventBus()->listen(platform_->eventSubject(), S::animation.get(), [this](const U_val&) { present(); });
  // Presents must not wait for the vertical blank while a frame is built up.
  if (glDc_) K_linuxGl::setSwapInterval(glDc_, 0);
}

void K_win32GlRenderer::presentBody() {
  forgetWindowOfDeadOwner();
  if (!glDc_) {
    listenWhileRendering();
    return;
  }
  std::shared_ptr<K_rendererApi> renderer = platform_->rendererApi();
  K_glContext master = getMasterGlContext();
  if (!renderer || master.isNull()) {
    // A task that cannot be stepped would otherwise keep the animation events coming.
    dropRenderTask();
    listenWhileRendering();
    return;
  }
  master.makeCurrentOnDc(glDc_);
  U_map* state = stateMap_.getMapZ();

  // Diffraction debugging renders the diffraction task in place of frames.
  bool diffraction = renderSetting(S::debug_draw_diffraction_image.get(), U_val(false)).isTruthy();
  U_val diffractionParms;
  if (diffraction) {
    diffractionParms = renderer->diffractionParmsFromConfig(platform_);
    // The parameters of the last diffraction task are kept in the state map. When they differ from
    // the current ones the task is stale and is dropped, so a new one is made below. releaseWindow
    // empties the map, which also forgets them.
    U_val stored = U_val::access(U_val(), stateMap_, S::diffraction_parms.get());
    if (!(diffractionParms == stored)) {
      U_LOG(u"new diffraction_parms ~p", diffractionParms);
      dropRenderTask();
      state->setAtKey(S::diffraction_parms.get(), diffractionParms);
    }
  }

  bool beganNewRender = false;
  // No task means that the last frame finished or that something dropped it, and a new render
  // begins.
  if (!renderTask_) {
    // The owner hands over fresh draw parameters (setDrawParams).
    if (callbackHandler_) {
      U_val answer;
      callbackHandler_->handleCallback(&answer, callbackId_, S::updateCanvas.get(),
                                       U_val(static_cast<void*>(static_cast<K_renderContext3dApi*>(this))));
    }
    beganNewRender = true;
    if (diffraction) {
      for (int i = 0; i < 5; ++i)
        U_LOG(
            u"we're creating new diffraction tasks unnecessarily here...  fix this when we return to working on "
            u"diffraction.");
      renderTask_ = renderer->createDiffractionTask(drawParams_, diffractionParms, state);
    } else {
      renderTask_ = renderer->createFrameTask(drawParams_, state);
    }
  }

  // The time budget of this present.
  double target =
      numberOr(U_val::access(U_val(), drawParams_.render_scene, S::progressiveRenderFrameRateTarget.get()), 0.0);
  // A target of 10 frames per second gives 0.1 s. A missing or zero target is raised to 0.001,
  // which gives 1000 s, in practice enough to finish the frame in one present.
  double budget = 1.0 / std::max(target, 0.001);

  U_val taskResult;
  bool finishedRender = false;
  if (renderTask_) {
    U_promise& promise = *renderTask_->promise_;
    while (!promise.isComplete()) {
      // A step that waits for something outside will not finish sooner by
      // being asked again at once: the next present goes on.
      bool progressed = promise.stepOnce();
      if (promise.isComplete()) break;
      // GL commands are queued, so without waiting here the clock would measure only the queueing
      // and not the drawing itself.
      glFinish();
      // Tested after the step, so each present makes at least one step however small the budget
      // is.
      if (!progressed || U::nowSeconds() - presentStart_ > budget) break;
    }
    // The frame is in the task's value, finished or not: the promise
    // completes with Ok(undefined).
    taskResult = renderTask_->state_;
    if (promise.isComplete()) {
      renderTask_.reset();
      finishedRender = true;
    }
  }
  // Comes after the stepping, when it is known whether more presents are needed for this frame.
  listenWhileRendering();

  // The frame to show.
  std::shared_ptr<K_renderTarget> frame;
  if (diffraction) {
    renderer->drawDiffractionTaskStatus(drawParams_, state, taskResult);
    frame = renderer->findFbo(state, S::n_main.get(), S::base.get());
    if (!frame) U_LOG(u"K_win32GlRenderer::present() no base render target; the frame is skipped");
  } else {
    frame = renderer->targetOf(U_val::access(U_val(), taskResult, S::output_fbo.get()));
    if (!frame) U_LOG(u"K_win32GlRenderer::present() no output_fbo in ~p; the frame is skipped", taskResult);
  }

  U_val displayMode = U_val::access(U_val(S::normal.get()), drawParams_.render_scene,
                                    S::progressiveRenderUnfinishedFrameDisplayMode.get());
  // The display mode can hide only unfinished frames: once the task has completed, renderTask_ is
  // null and the frame is drawn in any mode.
  bool draw = frame && (!renderTask_ || !(displayMode == U_val(S::do_not_draw.get())));
  if (draw) draw = drawFrame(*renderer, state, frame, taskResult);
  // Once per program: how long a person waits for the first whole frame
  // (bench/gui_first_frame.sh reads this line).
  static bool firstFinishedFrameLogged = false;
  if (draw && finishedRender && !firstFinishedFrameLogged) {
    firstFinishedFrameLogged = true;
    U_LOG(u"K_win32GlRenderer::present() first finished frame");
  }

  if (draw && renderSetting(S::log_frame_time.get(), U_val(false)).isTruthy()) {
    double now = U::nowSeconds();
    // A new render starts both sums again; later presents add their own time and the gap since the
    // last one. Two presents of 50 ms with 10 ms between them give 100 ms inside and 10 ms
    // outside.
    if (beganNewRender) {
      insideSinceNew_ = now - presentStart_;
      outsideSinceNew_ = 0;
    } else {
      outsideSinceNew_ += presentStart_ - lastPresentEnd_;
      insideSinceNew_ += now - presentStart_;
    }
    std::string timing;
    if (renderSetting(S::log_timing_details.get(), U_val(false)).isTruthy()) timing = renderer->timingText(taskResult);
    char line[256];
    std::snprintf(line, sizeof line,
                  "present frame %7.3f paint %3d inside_since_new% 6.1fms outside_since_new% 6.1fms --%s%s",
                  drawParams_.time, presentCount_, insideSinceNew_ * 1000.0, outsideSinceNew_ * 1000.0,
                  beganNewRender ? " began_new_render" : "", finishedRender ? " finished_render" : "");
    // The texts are passed as arguments and not as the format, so a percent sign in them is
    // printed as it is.
    K_LOG_PRINTF("%s%s", line, timing.c_str());
  }
  K_glContext::clearCurrent();
}

bool K_win32GlRenderer::drawFrame(K_rendererApi& renderer, U_map* state, std::shared_ptr<K_renderTarget> frame,
                                  const U_val& taskResult) {
  if (renderSetting(S::dump_final_scene_referred_frame.get(), U_val(false)).isTruthy())
    renderer.dumpFbo(*frame, "_scene_referred_frame");

  // Tone mapping: the frame averaged over its accumulated passes, with the
  // 3D interface and the small blur added when the renderer made them.
  double count = numberOr(U_val::access(U_val(), taskResult, S::accumulated_frame_count.get()), 1.0);
  std::vector<std::shared_ptr<K_renderTarget>> inputs = {frame};
  // The frame holds the sum of its passes: after 4 passes the weight is 0.25. The lower bound of 1
  // avoids a division by zero; the extra inputs below are not accumulated and have weight 1.
  std::vector<double> weights = {1.0 / std::max(count, 1.0)};
  for (U_symbol* name : {S::ui3d.get(), S::small_blur_out.get()}) {
    if (std::shared_ptr<K_renderTarget> extra = renderer.findFbo(state, S::n_main.get(), name)) {
      inputs.push_back(extra);
      weights.push_back(1.0);
    }
  }
  double stops = numberOr(U_val::access(U_val(), drawParams_.render_scene, S::cameraExposureStops.get()), 0.0);
  // Exposure stops are powers of two: 0 leaves the brightness alone, 1 doubles it and -1 halves
  // it.
  U_val toneMapped = renderer.tonemap(state, inputs, weights, std::pow(2.0, stops));
  frame = renderer.targetOf(U_val::access(U_val(), toneMapped, S::output_fbo.get()));
  if (!frame) {
    U_LOG(u"K_win32GlRenderer::present() tonemap gave no output_fbo; the frame is skipped");
    return false;
  }
  if (renderSetting(S::dump_final_tone_mapped_frame.get(), U_val(false)).isTruthy())
    renderer.dumpFbo(*frame, "_tone_mapped_frame");

  U_val fboId = renderSetting(S::debug_draw_fbo_id.get(), U_val(false));
  // The setting is a pair of owner and name. With the default false, the tone mapped frame stays
  // the one shown.
  if (fboId.isArray()) {
    U_val owner = U_val::access(U_val(), fboId, 0);
    U_val name = U_val::access(U_val(), fboId, 1);
    // A pair that is not two symbols gives null, as does a target that is not found, and both end
    // in the red screen below.
    frame =
        owner.isSymbol() && name.isSymbol() ? renderer.findFbo(state, owner.getSymbolZ(), name.getSymbolZ()) : nullptr;
  }
  if (frame) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, frame->colourTexture());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Framebuffer 0 is the window's own, which is the child window as presentBody made the context
    // current on it.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size_.x, size_.y);
    renderer.drawFboTexture(*frame, false, true);
    if (renderSetting(S::draw_rect2d_entries.get(), U_val(true)).isTruthy()) renderer.drawRect2dEntries(drawParams_);
  } else {
    // The debug target asked for does not exist: red.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size_.x, size_.y);
    glClearColor(1, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // The red screen is swapped in and counts as drawn too, so the caller treats it like a shown
  // frame.
  K_linuxGl::swapBuffers(glDc_);
  return true;
}

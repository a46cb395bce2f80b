// The effect previewer: its life, the document, the callbacks, the mouse,
// playback on the platform timer, the frame with its time box, and close.
#include "app/preview/vey_vdl_previewer.h"

#include <cmath>

#include <glm/vec2.hpp>

#include "app/render/vey_show_renderer.h"
#include "app/show/vey_app_api.h"
#include "app/views/vey_text_hud.h"
#include "k/dom/k_dom_api.h"
#include "k/edit/k_edit_windows.h"
#include "k/edit/k_pixel_store.h"
#include "k/pixmap/k_pixmap.h"
#include "k/platform/desktop/k_desktop_platform.h"
#include "k/platform/k_canvas_api.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_render_context_3d_api.h"
#include "k/platform/k_renderer_api.h"
#include "k/platform/k_timer_api.h"
#include "k/window/k_window_api.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

constexpr double kTimeBoxHeight = 0.075;
constexpr int32_t kTimeBoxStyle = 2;
constexpr int32_t kTimeBoxPassMask = 3;

// The action names the object map instead of the previewer's address, so a document event reaches
// the previewer by the same map that scripts use.
U_val domAction(U_map* object) {
  return U_val::newArray({U_val(S::handleDomEvent.get()), U_val(object), U_val(S::event_.get())});
}

// The overlay's owner: the application's main window, or without an
// application the previewer's own window.
class HudOwner : public Vey_textHudOwner {
 public:
  // Takes the address of the previewer's window pointer, not its value, so the owner sees null as
  // soon as detachWindow clears it. The previewer must therefore outlive this object.
  HudOwner(Vey_appApi* app, K_windowApi** window) : app_(app), window_(window) {}
  K_windowApi* mainWindow() override {
    K_windowApi* main = app_ ? app_->appWindow() : nullptr;
    return main ? main : *window_;
  }

 private:
  Vey_appApi* app_;
  K_windowApi** window_;
};

// A missing key or a value that is no number counts as 0 seconds, so an empty scene map still
// gives usable times: start at 0 and loop end at 1250 ms.
double sceneSeconds(const U_val& scene, U_symbol* key) {
  const U_val v = U_val::access(U_val(), scene, U_val(key));
  return v.isNumber() ? v.doublePermissiveZ() : 0.0;
}

}  // namespace

// ---- Life -----------------------------------------------------------------------------------------

Vey_vdlPreviewer::Vey_vdlPreviewer(const Setup& setup)
    : platform_(setup.platform),
      translationTable_(setup.translationTable),
      commandQueue_(setup.commandQueue),
      uiSoundPlayer_(setup.uiSoundPlayer),
      app_(setup.app),
      appWindows_(setup.appWindows),
      window_(setup.window),
      description_(setup.description.getWcsPermissive() ? setup.description : U_val(u"Red Peony")),
      params_(setup.params.isMap() ? setup.params.clone(1) : U_val::newMap()),
      showRenderer_(setup.showRenderer) {
  // 1. Members.
  if (!platform_) {
    // ownPlatform_ records that this platform was made here; the destructor releases the platform
    // only then and leaves a borrowed one alone.
    platform_ = K_desktopPlatform::newPlatform();
    ownPlatform_ = true;
  }
  // This reference is the previewer's own, given back in detachWindow. The opener still holds and
  // releases the one it got from createWindow.
  if (window_) window_->retain();
  baseSize_ = window_ ? window_->clientRect().x : 0.0;
  pixelStore_ = K_pixelStores::newDefaultPixelStoreMap();
  // 2. The window, the document, the clock and the object map.
  if (window_) {
    window_->setProperty(S::provenance.get(), U_val(S::vdlPreviewer.get()));
    window_->setProperty(S::disableClickToActivate.get(), U_val(true));
    window_->addEventHandlerObject(this);
    // The application is registered only if it also implements the event handler interface; with
    // no application the cast gives null. detachWindow repeats the same cast, so adding and
    // removing stay paired.
    if (K_eventHandlerApi* appHandler = dynamic_cast<K_eventHandlerApi*>(app_))
      window_->addEventHandlerObject(appHandler);
    window_->setCallbackHandler(this);
    document_ = window_->dom();
    if (document_) document_->setOwner(uiSoundPlayer_);
  }
  timer_ = platform_ ? platform_->createTimer() : nullptr;
  // The map's one reference goes to the opener; the previewer only borrows
  // it (releaseObject forgets it), so the maps alone keep it alive.
  objectMap_ = U_map::newObjectMap(S::vdlPreviewer.get(), this, this);
  // The true makes the list take a reference of its own, apart from the first one, which the
  // opener's result adopts.
  if (appWindows_) appWindows_->push(U_val(true, objectMap_));
  // 3. The effect's scene.
  // With an application, its one renderer; alone, one of the previewer's own.
  if (!showRenderer_ && app_) showRenderer_ = app_->sharedShowRenderer();
  // Without any platform the renderer stays null and the scene below becomes an empty map.
  if (!showRenderer_ && platform_) showRenderer_ = newShowRenderer(platform_);
  const U_val options = U_val::newMap({S::includeOrigin.get(), U_val(true), S::zoomForFullEffect.get(), U_val(true)});
  renderScene_ =
      showRenderer_ ? showRenderer_->buildRenderSceneForEffect(options, params_, description_) : U_val::newMap();
  // 4. Times.
  const double start = sceneSeconds(renderScene_, S::breakTime.get()) - 0.1;
  // A break at 2.5 s starts playback at 2400 ms; a break at 0.05 s would give a negative start, so
  // it becomes 0.
  effectTimeMs_ = start > 0 ? int32_t(std::trunc(start * 1000)) : 0;
  // An end time of 3 s gives a loop end of 4250 ms.
  loopEndMs_ = int32_t(std::trunc(sceneSeconds(renderScene_, S::endTime.get()) * 1000)) + kLoopTailMs;
  // 5. The time box.
  hudOwner_ = std::make_unique<HudOwner>(app_, &window_);
  // The overlay gets a bare pointer to hudOwner_, so the owner has to exist first and be dropped
  // last.
  textHud_ = std::make_shared<Vey_textHud>(hudOwner_.get());
  const double margins[2] = {0.005, 0.005};
  textHud_->addTextBox(&timeBoxId_, u"", kTimeBoxHeight, kTimeBoxStyle, 0, margins, kTimeBoxPassMask);
}

Vey_vdlPreviewer::~Vey_vdlPreviewer() {
  // The timer has to be stopped while timer_ still exists; it is released only after that.
  killTimer();
  params_ = U_val();
  if (timer_) timer_->release();
  timer_ = nullptr;
  pixelStore_ = U_val();
  // Does nothing when a close has already detached the window.
  detachWindow();
  // From here on releaseObject no longer calls release(), so letting go of the map cannot touch
  // the count of an object already being deleted.
  destroying_ = true;
  // A map can outlive the previewer, so its object pointer is cleared to keep it from dangling.
  // The member is nulled first, so that a releaseObject call made on the way finds nothing left to
  // forget.
  if (U_map* map = objectMap_) {
    objectMap_ = nullptr;
    U_map::setObjectPointer(map, nullptr);
  }
  textHud_.reset();
  hudOwner_.reset();
  // Scene and renderer are dropped by hand because members are destroyed only after this body,
  // which would be after an own platform has been released below.
  renderScene_ = U_val();
  description_ = U_val();
  uiSoundPlayer_ = U_val();
  showRenderer_.reset();
  if (ownPlatform_) K_platformApi::releasePlatform(&platform_);
}

// The destructor is private, so this is the way a previewer ends. After the call the object may be
// gone, and the caller must not touch it unless it holds another reference.
void Vey_vdlPreviewer::release() {
  if (--refCount_ == 0) delete this;
}

// Returns 1 and writes neither out parameter: no second previewer is made.
int Vey_vdlPreviewer::copyObject(U_map*, void*, void**, U_objectApi**) { return 1; }

// The count starts at 1 for the opener, which drops that one when it is done; each map attached
// here adds one more.
int Vey_vdlPreviewer::objectAttached(U_map*, void*) {
  ++refCount_;
  return Ok;
}

// The borrowed pointer is forgotten before release(), which may delete this object; no member is
// read afterwards. A map other than objectMap_ only lowers the count.
int Vey_vdlPreviewer::releaseObject(U_map* map, void*) {
  if (map == objectMap_) objectMap_ = nullptr;
  if (!destroying_) release();
  return Ok;
}

// The casts matter: with several base classes each interface has its own address inside the
// object, and a void pointer loses the type that would adjust it. The window answer is null once
// the window is detached.
void* Vey_vdlPreviewer::queryInterface(U_symbol* name, U_map*, void*) {
  if (name == S::pasteApi.get()) return static_cast<K_pasteApi*>(this);
  if (name == S::closedApi.get()) return static_cast<K_closedApi*>(this);
  if (name == S::quitApi.get()) return static_cast<K_quitApi*>(this);
  if (name == S::closeApi.get()) return static_cast<K_closeApi*>(this);
  if (name == S::handleDomEventApi.get()) return static_cast<K_handleDomEventApi*>(this);
  if (name == S::windowApi.get()) return window_;
  return nullptr;
}

// ---- The document ----------------------------------------------------------------------------------

void Vey_vdlPreviewer::buildDocument() {
  // The tree is built once, and only while the object map lives, since the event actions need it.
  if (!document_ || canvasNode_ || !objectMap_) return;
  kmlNode_ = document_->newElement(S::kml.get());
  bodyNode_ = document_->newElement(S::body.get());
  canvasNode_ = document_->newElementWithClass(S::canvas.get(), S::vdlPreviewer.get());
  // All three nodes or none: if one cannot be made, the others are released before anything is
  // attached to the document.
  if (!kmlNode_ || !bodyNode_ || !canvasNode_) {
    for (U_map** node : {&canvasNode_, &bodyNode_, &kmlNode_}) K_domApi::releaseNode(node);
    return;
  }
  const U_val action = domAction(objectMap_);
  document_->setAttribute(kmlNode_, S::buttonDown.get(), action, false);
  // This is a bare address that does not count as a reference, like the callback handler set
  // below, which detachWindow takes off again.
  document_->setAttribute(canvasNode_, S::creator.get(), U_val(static_cast<void*>(this)), false);
  document_->setAttribute(canvasNode_, S::canvasType.get(), U_val(S::canvasType3d.get()), false);
  document_->setNodeCallbackHandler(canvasNode_, 1, this);
  for (U_symbol* name : {S::buttonDown.get(), S::rightButtonDown.get(), S::buttonStateUp.get(),
                         S::scrollWheelDelta.get(), S::cursorPosition.get()})
    document_->setAttribute(canvasNode_, name, action, false);
  // The nodes are joined first, so the document receives a complete tree.
  document_->appendChild(kmlNode_, bodyNode_);
  document_->appendChild(bodyNode_, canvasNode_);
  document_->setDocument(kmlNode_, true);
  K_domApi::applyHotReloadStyles(document_, U_val::newArray({U_val::newText(u"kml/k_scroll_bar_style.kss"),
                                                             U_val::newText(u"kml/vey_vdl_previewer_style01.kss")}));
}

// The image is marked stale even without a document, so the flag holds whether or not a repaint
// can be asked for.
void Vey_vdlPreviewer::requestRedraw() {
  imageValid_ = 0;
  if (!document_) return;
  if (canvasNode_) document_->invalidateNode(canvasNode_);
  document_->invalidate();
}

// ---- Callbacks ---------------------------------------------------------------------------------------

int Vey_vdlPreviewer::handleCallback(U_val* out, int32_t, U_symbol* subject, const U_val& argument) {
  // Cleared first, so every path leaves a defined result; only updateCanvas puts a value there.
  if (out) *out = U_val();
  if (subject == S::window.get()) {
    // The document is made on the window's first content request, not in the constructor. After
    // detachWindow document_ is null, and a late request does nothing.
    if (argument.isSymbol() && argument.getSymbolZ() == S::testAndUpdateWindowContent.get() && document_) {
      if (!canvasNode_) buildDocument();
      document_->requestContentUpdate();
    }
    return Ok;
  }
  if (subject == S::updateCanvas.get()) {
    // Without a host pointer nothing is drawn, yet the answer is still ok.
    if (argument.isPointer() && argument.getPointerZ())
      renderFrame(static_cast<K_renderContext3dApi*>(argument.getPointerZ()));
    if (out) *out = U_val(S::ok.get());
  }
  return Ok;
}

int Vey_vdlPreviewer::handleEvent(const K_platformEvent& event, bool* handled) {
  const bool tickEvent = event.type == K_platformEvent::TypeTimer;
  if (tickEvent) tick();
  // Only timer events are reported as handled; every other type is left for the window's other
  // handlers.
  if (handled) *handled = tickEvent;
  return Ok;
}

// ---- Capabilities ------------------------------------------------------------------------------------

U_val Vey_vdlPreviewer::pasteForScript(K_platformApi*, U_array*) { return U_val(S::error.get()); }

U_val Vey_vdlPreviewer::closeForScript() {
  // The window list may hold the last map: the previewer stays until the
  // end of this call.
  retain();
  // Playback and timer stop before the window goes, so no tick is left to ask for a frame of a
  // detached window.
  pause();
  killTimer();
  detachWindow();
  K_editWindows::removeObjectMap(appWindows_, S::vdlPreviewer.get(), this);
  // This may delete the previewer, so the return value below uses no member.
  release();
  return U_val(S::ok.get());
}

U_val Vey_vdlPreviewer::quitForScript() { return closeForScript(); }

// A detached previewer has no window to ask and reports closed.
U_val Vey_vdlPreviewer::closedForScript() { return U_val(window_ ? window_->closed() : true); }

void Vey_vdlPreviewer::detachWindow() {
  // Makes a second call harmless: close detaches, and the destructor calls this again.
  if (!window_) return;
  // The window may live on through other references, so each handler registered in the constructor
  // is taken off before ours is given up.
  window_->removeEventHandlerObject(this);
  if (K_eventHandlerApi* appHandler = dynamic_cast<K_eventHandlerApi*>(app_))
    window_->removeEventHandlerObject(appHandler);
  window_->setCallbackHandler(nullptr);
  // Must come before the nodes are released, as it still needs canvasNode_.
  if (document_ && canvasNode_) document_->setNodeCallbackHandler(canvasNode_, 1, nullptr);
  for (U_map** node : {&canvasNode_, &bodyNode_, &kmlNode_}) K_domApi::releaseNode(node);
  // The document's 3D canvas holds its window: the tree goes, so that the
  // window goes with our reference.
  if (document_) document_->setDocument(nullptr, false);
  // With this null, requestRedraw stops after clearing its flag.
  document_ = nullptr;
  // Without an application the overlay draws on a surface of this window,
  // which holds it: no frame comes after this, so the overlay goes too.
  textHud_.reset();
  // The member is cleared before the release, so any code that runs during it finds no window, in
  // the previewer as well as through the overlay owner's pointer to this member.
  K_windowApi* window = window_;
  window_ = nullptr;
  window->release();
}

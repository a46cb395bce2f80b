// The design window's life: construction and destruction in their orders,
// the show's face, the placement of the platform window among the
// application's windows, the tick, and the application's factory entry.
#include "app/design/vey_design_window.h"

#include "app/core/vey_app_factories.h"
#include "app/design/vey_design_button_commands.h"
#include "app/design/vey_design_timeline_host.h"
#include "app/design/vey_design_view.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_show.h"
#include "app/timeline/vey_timeline.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_renderer_api.h"
#include "k/platform/k_platform_api.h"
#include "k/window/k_window_api.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_live_objects.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

Vey_appDesignWindow::Vey_appDesignWindow(const Vey_designWindowParams& params) {
  // 1. The script object and what the window keeps of the application.
  objectMap_ = U_map::newObjectMap(S::designWindow.get(), this, this);
  show_ = params.show;
  app_ = params.app;
  evaluator_ = app_ ? app_->evaluator() : nullptr;
  platform_ = app_ ? app_->platform() : nullptr;
  // 2. The interface sounds' player, when the scripts bound one.
  if (evaluator_) evaluator_->lookupInto(&uiSoundPlayer_, S::uiSoundPlayer_.get());
  // 3. The platform window.
  platformWindow_ = platform_ ? platform_->createWindow(false, 0, nullptr) : nullptr;
  // 4. The timeline, then the 3D view.
  timeline_ = std::make_unique<Vey_timeline>(app_, show_, this);
  view_ = std::make_unique<Vey_designView>(app_, show_, this);
  timelineHost_ = std::make_unique<Vey_designTimelineHost>(app_, view_.get());
  timeline_->setHost(timelineHost_.get());
  buttonCommands_ = std::make_unique<Vey_designButtonCommands>(app_);
  view_->buttons().setButtonCommands(buttonCommands_.get());
  // 5. and 6. The window's handlers and its document.
  if (platformWindow_) {
    if (K_eventHandlerApi* handler = app_ ? app_->windowEventHandler() : nullptr)
      platformWindow_->addEventHandlerObject(handler);
    platformWindow_->setCallbackHandler(this);
    document_ = platformWindow_->dom();
  }
  if (document_) {
    document_->setDialogObject(2, app_ ? app_->dialogCallbackHandler() : nullptr);
    document_->invalidateAll(false);
    document_->setOwner(uiSoundPlayer_);
  }
  // 7. Both views draw into it.
  timeline_->setDocument(document_);
  view_->setDocument(document_);
  // 8. The sheets: the scroll bars', the layout's, the colours'.
  styleSheets_ = U_val::newArray({U_val::newText(u"kml/k_scroll_bar_style.kss"),
                                  U_val::newText(u"kml/vey_design_window_style.kss"),
                                  U_val::newText(u"kml/vey_design_window_style2.kss")});
  // 9. and 10. Where the window stands.
  detached_ = app_ && app_->isWindowTypeDetached(S::design.get()) ? 1 : 0;
  showIsActive_ = params.byteArgument != 0 ? 1 : 0;
  activePartsCollectionId_ = params.partsSourceArgument;
  appWindowType_ = params.appWindowType;
  visible_ = show_ && showIsActive_ && appWindowType_ == S::design.get() && !detached_ ? 1 : 0;
  if (platformWindow_ && app_ && app_->appWindow())
    K_windowApi::attachToHost(platformWindow_, app_->appWindow(), visible_ != 0);
}

Vey_appDesignWindow::~Vey_appDesignWindow() {
  if (platformWindow_) {
    K_windowApi::attachToHost(platformWindow_, nullptr, false);
    if (K_eventHandlerApi* handler = app_ ? app_->windowEventHandler() : nullptr)
      platformWindow_->removeEventHandlerObject(handler);
    platformWindow_->setCallbackHandler(nullptr);
  }
  releaseDocument();
  if (timeline_) timeline_->setDocument(nullptr);
  if (view_) view_->setDocument(nullptr);
  document_ = nullptr;
  if (platformWindow_) {
    platformWindow_->release();
    platformWindow_ = nullptr;
  }
  show_ = nullptr;
  app_ = nullptr;
  evaluator_ = nullptr;
  platform_ = nullptr;
  // A script holding the map must not reach a window that is gone.
  if (objectMap_) {
    U_map::setObjectPointer(objectMap_, nullptr);
    U::forgetLiveObject(this);  // copies of the map name nothing either
    U::releaseMap(&objectMap_);
  }
  if (timeline_) timeline_->setHost(nullptr);
  view_.reset();
  timeline_.reset();
  timelineHost_.reset();
  buttonCommands_.reset();
  styleSheets_ = U_val();
}

void Vey_appDesignWindow::install(Vey_appFactories& factories) {
  factories.designWindow = [](const Vey_designWindowParams& params) -> Vey_designWindow* {
    return new Vey_appDesignWindow(params);
  };
}

void Vey_appDesignWindow::setDocumentForTest(K_domApi* document) {
  document_ = document;
  timeline_->setDocument(document);
  view_->setDocument(document);
}

// ---- The show's face ----------------------------------------------------------------------

Vey_timelineApi* Vey_appDesignWindow::timeline() { return timeline_.get(); }

void Vey_appDesignWindow::invalidate() {
  if (timeline_) timeline_->requestRedraw();
  if (!view_) return;
  // Playback redraws the window when it starts and stops: the play button
  // follows it then.
  view_->refreshPlayButton();
  view_->requestRedraw();
}

void Vey_appDesignWindow::requestDesignViewRedraw() {
  if (view_) view_->requestRedraw();
}

void Vey_appDesignWindow::reacquireShowRenderer() {
  if (view_) view_->reacquireShowRenderer();
}

int Vey_appDesignWindow::lastDrawnTimeMs() { return view_ ? view_->trajectories().timeMs() : -1; }

void Vey_appDesignWindow::invalidateLayoutDocument() {
  // The layout table's session owns the layout map and its document.
  Vey_editSessionApi* session = show_ ? show_->tables().editSessionOfTable(S::layout.get()) : nullptr;
  if (session) session->redrawDocument();
}

Vey_cameraController* Vey_appDesignWindow::cameraController() { return view_ ? view_->camera() : nullptr; }

int Vey_appDesignWindow::designViewInteractionMode() { return view_ ? view_->dragState() : 0; }

void Vey_appDesignWindow::setSpecialInteractionMode(int mode) {
  if (view_) view_->modes().setSpecialInteractionMode(mode);
}

int Vey_appDesignWindow::setSpecialInteractionMode(int mode, int subMode) {
  return view_ ? view_->modes().setSpecialInteractionMode(mode, subMode) : 1;
}

K_modifyTerrainApi* Vey_appDesignWindow::modifyTerrainApi() { return view_ ? &view_->modes() : nullptr; }

bool Vey_appDesignWindow::showsModeHint() { return view_ && view_->modes().modeQuitPanelShown(); }
void Vey_appDesignWindow::setNewEventSids(U_map* sids) {
  if (view_) view_->designCamera().scheduleAutoFrame(sids);
}

int Vey_appDesignWindow::cameraCommand(U_symbol* command, const double* point) {
  return view_ ? view_->designCamera().cameraCommand(command, point) : 1;
}

int Vey_appDesignWindow::setNavigationMode(U_symbol* mode) { return view_ ? view_->setPointerMode(mode, false) : 1; }

void Vey_appDesignWindow::ensureCameraDistance(double extentMetres) {
  if (view_) view_->designCamera().ensureCameraDistance(extentMetres);
}

int Vey_appDesignWindow::terrainModeOf(int drawMode) { return Vey_designModes::terrainModeOf(drawMode); }

void Vey_appDesignWindow::hover(Vey_hoverResult* result) {
  if (!result || !view_) return;
  int32_t event = -1, chain = 0, cursor = 1;
  U_symbol* group = nullptr;
  if (view_->hover().hoveredItemForShow(&event, &group, &chain, hoverText_, sizeof hoverText_ / sizeof hoverText_[0],
                                        &cursor) != Ok)
    return;
  result->sid = event;
  result->reference = nullptr;
  result->timeMs = -1;
  result->name = group;
  result->number = chain;
  result->cursorCode = cursor;
  result->text = hoverText_;
}

bool Vey_appDesignWindow::viewDragging() {
  return (view_ && view_->dragState() != 0) || (timeline_ && timeline_->interactionMode() != 0);
}

void Vey_appDesignWindow::tick() {
  bool keepTicking = false;
  tick(&keepTicking);
  if (keepTicking && app_) app_->setTickTimerActive(true);
}

U_map* Vey_appDesignWindow::documentNode() { return mapOf(kmlNode_); }

// ---- Interfaces ---------------------------------------------------------------------------

void* Vey_appDesignWindow::queryInterface(U_symbol* interfaceName, U_map*, void*) {
  if (interfaceName == S::handleDomEventApi.get()) return static_cast<K_handleDomEventApi*>(this);
  return nullptr;
}

int Vey_appDesignWindow::handleCallback(U_val* out, int32_t, U_symbol* subject, const U_val& argument) {
  if (out) *out = U_val();
  if (subject != S::window.get()) return Ok;
  if (!argument.isSymbol()) return Ok;
  if (argument.getSymbolZ() == S::testAndUpdateWindowContent.get() && document_) {
    layoutViewsWithRenderer(document_->renderer() ? document_->renderer() : dynamic_cast<K_domRendererApi*>(document_));
  } else if (argument.getSymbolZ() == S::setCursorImage.get() && app_ && document_) {
    // The application chooses the image from what lies under the pointer:
    // the 3D view's hover gives it, else the document's own.
    if (app_->updateCursor(nullptr, platformWindow_) != Ok) document_->applyCursorImage();
  }
  return Ok;
}

// ---- Operations ---------------------------------------------------------------------------

void Vey_appDesignWindow::invalidateDocument() {
  if (document_) document_->invalidate();
}

void Vey_appDesignWindow::onTimelineChanged() {
  if (view_) view_->redrawIfTimeChanged();
}

void Vey_appDesignWindow::forwardDomEventToTimeline(U_map* event) {
  if (timeline_) timeline_->handleDomEvent(event);
}

void Vey_appDesignWindow::updateWindowPlacement() {
  if (!app_) return;
  const uint8_t detached = app_->isWindowTypeDetached(S::design.get()) ? 1 : 0;
  const uint8_t active = show_ && app_->activeShow() == show_ ? 1 : 0;
  const int32_t id = app_->activePartsCollectionId();
  U_symbol* type = app_->appWindowType();
  const uint8_t visible = show_ && active && type == S::design.get() && !detached ? 1 : 0;
  K_windowApi* parent = detached ? app_->joistWindow(S::design.get()) : app_->appWindow();
  // Unchanged, and already in its place (the host may have come later).
  if (detached == detached_ && visible == visible_ && active == showIsActive_ && id == activePartsCollectionId_ &&
      type == appWindowType_ && (!platformWindow_ || platformWindow_->host() == parent))
    return;
  detached_ = detached;
  visible_ = visible;
  showIsActive_ = active;
  activePartsCollectionId_ = id;
  appWindowType_ = type;
  const bool shown = detached ? active != 0 : visible != 0;
  if (!platformWindow_ || !parent) return;
  K_windowApi::attachToHost(platformWindow_, parent, shown);
}

void Vey_appDesignWindow::tick(bool* outKeepTicking) {
  // The show ticks its window while it is active: arrangements and the
  // active show may have moved since the last tick.
  updateWindowPlacement();
  if (!isShowing()) return;
  if (view_) view_->tick(outKeepTicking);
}

K_windowApi* Vey_appDesignWindow::topLevelWindow() {
  if (!platformWindow_) return nullptr;
  K_windowApi* window = platformWindow_;
  while (window->host()) window = window->host();
  return window;
}

bool Vey_appDesignWindow::isShowing() {
  // Showing: attached into a host that hands this window its input.
  return platformWindow_ && platformWindow_->host() && platformWindow_->host()->captured() == platformWindow_;
}

// The 3D view's life: construction and destruction in their orders, its
// textures and marker mesh, its canvas node, the callbacks of the canvas
// and of the event bus, and the requests of frames.
#include "app/design/vey_design_view.h"

#include <cmath>
#include <numbers>

#include "app/design/vey_design_window.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show.h"
#include "app/timeline/vey_timeline.h"
#include "app/views/vey_text_hud.h"
#include "app/views/vey_view_images.h"
#include "k/dom/k_dom_api.h"
#include "k/platform/k_canvas_api.h"
#include "k/platform/k_event_bus.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_render_context_3d_api.h"
#include "k/platform/k_renderer_api.h"
#include "render/models/k_render_scene_defaults.h"
#include "render/proxy/k_render_proxy.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/text/u_format.h"
#include "u/value/u_live_objects.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The action is a three-item array: the handleDomEvent symbol, the view's script map and the
// event_ symbol. buildCanvasNode sets it for all five input attributes, so presses, releases,
// wheel and pointer moves all arrive at the one handleDomEvent, which has to tell them apart
// itself.
U_val domAction(U_map* objectMap) {
  return U_val::newArray({U_val(S::handleDomEvent.get()), U_val(true, objectMap), U_val(S::event_.get())});
}

// The clock box: its text height as a share of the canvas, style, margins
// and the passes it is drawn in.
constexpr double kClockHeight = 0.05;
constexpr int32_t kClockStyle = 2;
// The mask is kClockPassPlaying (1) plus kClockPassCursorDrag (2). With kClockPassIdle (4) left
// out, the box belongs to the playing and cursor-drag passes but not to the idle one.
constexpr int32_t kClockPassMask = 3;

// The text overlay draws through the application's main window.
class HudOwner : public Vey_textHudOwner {
 public:
  explicit HudOwner(Vey_appApi* app) : app_(app) {}
  // The window is asked of the application at each call rather than kept, so a main window that
  // comes later or is replaced is picked up. Without an application the answer is null.
  K_windowApi* mainWindow() override { return app_ ? app_->appWindow() : nullptr; }

 private:
  Vey_appApi* app_;
};

}  // namespace

// ---- The marker mesh ----------------------------------------------------------------------

Vey_markerMesh Vey_markerMesh::build() {
  // The disc height a is also the share of the texture given to the wall, v from 0 to 0.125. The
  // caps use a circle around (0.5, c) with c = 0.5625 and radius b = 0.39375, so their v runs from
  // 0.16875 to 0.95625 and never touches the wall's strip.
  constexpr double a = 0.125, r = 0.5;
  constexpr double b = (1 - a) * 0.45, c = 1 - (1 - a) * 0.5;
  Vey_markerMesh mesh;
  mesh.vertices.reserve(size_t(kVertexCount) * kFloatsPerVertex);
  auto vertex = [&mesh](double x, double y, double z, double u, double v) {
    // The order and number of these values are the vertex layout: position, three zeros, texture
    // coordinates, opaque white. They must stay kFloatsPerVertex (12) in number, or every later
    // vertex would be read from a shifted offset.
    for (double f : {x, y, z, 0.0, 0.0, 0.0, u, v, 1.0, 1.0, 1.0, 1.0}) mesh.vertices.push_back(float(f));
  };
  // Callers negate the sine for z, so growing i runs counter-clockwise seen from above (+y). The
  // index orders below depend on that direction.
  auto theta = [](int i) { return 2 * std::numbers::pi * i / kSegments; };
  // The side wall, its seam doubled.
  for (int i = 0; i <= kSegments; ++i) {
    // Columns 0 and 36 share a position but carry u = 0 and u = 1. With a single shared column the
    // last segment would run its u from 35/36 back to 0 and squeeze the whole texture into it. The
    // wall takes vertices 0 to 73, the even ones at the bottom and the odd ones at height a.
    const double x = r * std::cos(theta(i)), z = -r * std::sin(theta(i));
    vertex(x, 0, z, double(i) / kSegments, 0);
    vertex(x, a, z, double(i) / kSegments, a);
  }
  // The top ring and its centre, then the bottom ring and its centre.
  for (double y : {a, 0.0}) {
    // The caps need ring vertices of their own because their texture coordinates differ from the
    // wall's. The top ring becomes 74 to 109 with its centre at 110, the bottom ring 111 to 146
    // with its centre at 147, which makes kVertexCount (148).
    for (int i = 0; i < kSegments; ++i)
      vertex(r * std::cos(theta(i)), y, -r * std::sin(theta(i)), 0.5 + b * std::cos(theta(i)),
             c - b * std::sin(theta(i)));
    vertex(0, y, 0, 0.5, c);
  }
  mesh.indices.reserve(kIndexCount);
  // Two triangles a segment, wound counter-clockwise as seen from outside. Segment 0 gives 0, 3, 1
  // and 0, 2, 3; segment 35 ends at vertex 73, so the doubled seam makes a wrap-around
  // unnecessary.
  for (uint32_t k = 0; k < uint32_t(kSegments); ++k)
    for (uint32_t i : {2 * k, 2 * k + 3, 2 * k + 1, 2 * k, 2 * k + 2, 2 * k + 3}) mesh.indices.push_back(i);
  // A fan around the top centre. The modulo closes the ring: k = 1 gives 110, 74, 75 and k = 36
  // gives 110, 109, 74. The literal numbers hold only for 36 segments and must change together
  // with kSegments.
  for (uint32_t k = 1; k <= uint32_t(kSegments); ++k)
    for (uint32_t i : {110u, 73 + k, 74 + (k % kSegments)}) mesh.indices.push_back(i);
  // The bottom fan names its ring vertices in the opposite order, so that its triangles face
  // downwards: k = 1 gives 112, 111, 147 and k = 36 gives 111, 146, 147. Wall and caps together
  // make 216 + 108 + 108 = 432 indices, which is kIndexCount.
  for (uint32_t k = 1; k <= uint32_t(kSegments); ++k)
    for (uint32_t i : {111 + (k % kSegments), 110 + k, 147u}) mesh.indices.push_back(i);
  return mesh;
}

// ---- Construction and destruction -----------------------------------------------------------

Vey_designView::Vey_designView(Vey_appApi* app, Vey_show* show, Vey_appDesignWindow* window)
    : show_(show),
      app_(app),
      window_(window),
      designCamera_(*this, app, show),
      drags_(*this, app, show),
      overlays_(*this, app, show),
      picking_(*this, app, show),
      buttons_(*this, app, show),
      modes_(*this, app, show),
      trajectories_(*this, app, show),
      hover_(*this, app, show) {
  // 1. and 2. The members' first values and the scene kept between frames.
  eventBusListeners_ = U_val::newArray();
  renderScene_ = newDefaultRenderScene();
  if (app_) showRenderer_ = app_->heldShowRenderer();
  // 3. The image table; the images are read by ensureTextures.
  textureLoader_.init();
  // The hovered effect's label is the hover handling's.
  overlays_.setHoverLabelMaker(
      [](Vey_designView* view, int32_t index, void*) {
        const std::vector<Vey_representedEvent*>* events = nullptr;
        int generation = 0;
        if (view->show_) view->show_->representedEvents(&events, &generation);
        // The index may be negative or past the end of the list, and the list itself may be null
        // without a show. In those cases the label is made as for an unselected effect.
        const bool selected =
            events && index >= 0 && size_t(index) < events->size() && (*events)[size_t(index)]->selected;
        view->hover().addHoverLabel(index, selected, events);
      },
      nullptr);
  // The control bar lives as long as the view.
  buttons_.build();
  // 6. The script object.
  objectMap_ = U_map::newObjectMap(S::designView.get(), this, this);
  // 9. and 10. Textures and the marker mesh.
  ensureTextures();
  buildMarkerMesh();
  // 12. The text overlay with the clock box (made before the listeners, which
  // may redraw at once).
  hudOwner_ = std::make_unique<HudOwner>(app_);
  textHud_ = std::make_shared<Vey_textHud>(hudOwner_.get());
  const double margins[2] = {0.005, 0.005};
  textHud_->addTextBox(&clockBoxId_, u"", kClockHeight, kClockStyle, 0, margins, kClockPassMask);
  // 11. A changed tuning file drops the compiled effects.
  K_platformApi* platform = app_ ? app_->platform() : nullptr;
  if (platform && platform->eventBus()) {
    for (const char16_t* file : {u"app/vdl_props.txt", u"app/render_config.txt"}) {
      // The handler captures the view as a plain pointer, so the registration must not outlive the
      // view. It is kept in eventBusListeners_ for that reason, and the destructor drops the
      // array.
      U_val registration = platform->eventBus()->listen(platform->fileChangeSubject(file), S::change.get(),
                                                        [this](const U_val& event) { onTuningFileChanged(event); });
      eventBusListeners_.getArrayZ()->push(registration);
    }
  }
}

// The parts are told to let go of their things here, while the whole view still stands. Their own
// destructors run after this body, before those of the view's other members, because they are
// declared last and hold the view by reference.
Vey_designView::~Vey_designView() {
  overlays_.releaseLabels();
  buttons_.release();
  if (objectMap_) {
    // Others may still hold the script map, for instance the canvas node through its creator
    // attribute. Its pointer is cleared before this reference is given up, so that a map which
    // lives on no longer leads to the destroyed view.
    U_map::setObjectPointer(objectMap_, nullptr);
    U::forgetLiveObject(this);  // copies of the map name nothing either
    U::releaseMap(&objectMap_);
  }
  textureLoader_.clear();
  K_pixmap::freePixmap(&shapePixmap_);
  // Dropping the registrations ends the event-bus listening.
  eventBusListeners_ = U_val();
  loadedTextureProxies_.clear();
  shapeTextureProxies_.clear();
  // A hint panel does not outlive its view.
  modes_.closeModeQuitPanel();
  selectionRectRenderTexture_.reset();
  showRenderer_.reset();
  renderScene_ = U_val();
  // The overlay was given a plain pointer to hudOwner_, so the view lets go of the overlay before
  // it destroys the owner.
  textHud_.reset();
  hudOwner_.reset();
  markBufferGroup_ = MarkBufferGroup();
}

// ---- Resources ------------------------------------------------------------------------------

int Vey_designView::ensureTextures() {
  // Each of the three groups below is made only when it is missing, so repeated calls are cheap.
  // The status 1 belongs to the call that put in a placeholder; a later call finds the list filled
  // and answers Ok.
  int status = Ok;
  if (!selectionRectRenderTexture_) {
    selectionRectRenderTexture_ = newRenderTexture2dProxy(u"Vey_designView::selectionRectRenderTexture_");
    // Four white texels with alpha 64 of 255, about a quarter opaque.
    const uint8_t texels[16] = {255, 255, 255, 64, 255, 255, 255, 64, 255, 255, 255, 64, 255, 255, 255, 64};
    selectionRectRenderTexture_->setData(GL_RGBA8, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, sizeof texels, texels);
    selectionRectRenderTexture_->minFilter_ = GL_LINEAR_MIPMAP_LINEAR;
  }
  if (loadedTextureProxies_.empty()) {
    K_platformApi* platform = texturePlatform_ ? texturePlatform_ : app_ ? app_->platform() : nullptr;
    // The loader is set up only while it has no entries. After setTextureSource has cleared it,
    // this is where the new platform and folder take effect.
    if (!textureLoader_.loaded() && textureLoader_.count() == 0)
      Vey_viewImages::setUpLoader(&textureLoader_, platform, Vey_viewImages::designViewImages(),
                                  textureFolder_.empty() ? nullptr : textureFolder_.c_str());
    const std::vector<Vey_viewImage>& table = Vey_viewImages::designViewImages();
    for (uint32_t i = 0; i < uint32_t(table.size()); ++i) {
      K_pixmap pixmap;
      std::shared_ptr<RenderTexture2dProxy> proxy = newRenderTexture2dProxy(u"Vey_designView::loadedTextureProxies_");
      if (textureLoader_.getPixmap(i, &pixmap) == Ok && pixmap.pixels_) {
        proxy->setImageBgra8(pixmap);
      } else {
        // One image that cannot be read must not cost the others: it shows
        // as the missing picture.
        U_LOG(u"Vey_designView: the image ~p cannot be loaded; a placeholder stands in for it",
              U_val::newText(table[i].file.c_str()));
        K_pixmap placeholder = K_pixmap::newPixmap(16, 16);
        K_pixmap::fillPlaceholderPattern(placeholder);
        proxy->setImageBgra8(placeholder);
        K_pixmap::freePixmap(&placeholder);
        status = 1;
      }
      // The clamp is tied to a position in the image table. An image inserted before the fourth
      // entry would hand the clamp to a different picture.
      if (i == 3) proxy->wrapS_ = proxy->wrapT_ = GL_CLAMP_TO_EDGE;
      // A proxy is added for every table entry, readable or not, so an index into this list is
      // always the same index into the image table.
      loadedTextureProxies_.push_back(proxy);
    }
  }
  if (shapeTextureProxies_.empty()) {
    // A failed painting leaves the proxy list empty and the next call tries again, so whatever the
    // pixmap still holds is freed before it is painted anew.
    K_pixmap::freePixmap(&shapePixmap_);
    if (shapePainter_.makeTrajectoryDotImage(&shapePixmap_) == Ok) {
      std::shared_ptr<RenderTexture2dProxy> proxy = newRenderTexture2dProxy(u"Vey_designView::shapeTextureProxies_");
      proxy->setImageBgra8(shapePixmap_);
      shapeTextureProxies_.push_back(proxy);
    }
  }
  return status;
}

// Nothing is read here: emptying the proxy list makes the next ensureTextures load the images from
// the new source. The selection texture and the dot texture do not come from image files and stay
// as they are.
void Vey_designView::setTextureSource(K_platformApi* platform, const std::u16string& folder) {
  texturePlatform_ = platform;
  textureFolder_ = folder;
  textureLoader_.clear();
  textureLoader_.init();
  loadedTextureProxies_.clear();
}

int Vey_designView::buildMarkerMesh() {
  const Vey_markerMesh mesh = Vey_markerMesh::build();
  markBufferGroup_.vertexBuffer_ = newRenderBufferProxy(u"Vey_designView::markBufferGroup_::vertexBuffer_");
  // The buffer sizes are in bytes: 148 x 12 x 4 = 7104 for the vertices and 432 x 4 = 1728 for the
  // indices. The count kept for drawing is in indices, not in bytes or triangles.
  markBufferGroup_.vertexBuffer_->setData(uint32_t(mesh.vertices.size() * sizeof(float)), mesh.vertices.data());
  markBufferGroup_.indexBuffer_ = newRenderBufferProxy(u"Vey_designView::markBufferGroup_::indexBuffer_");
  markBufferGroup_.indexBuffer_->setData(uint32_t(mesh.indices.size() * sizeof(uint32_t)), mesh.indices.data());
  markBufferGroup_.count_ = int32_t(mesh.indices.size());
  return Ok;
}

// ---- The document -----------------------------------------------------------------------------

U_map* Vey_designView::buildCanvasNode() {
  if (!document_) return nullptr;
  U_map* container = document_->newElementWithClass(S::n_div.get(), S::letterboxContainer.get());
  U_map* canvas = document_->newElementWithClass(S::canvas.get(), S::topLevel.get());
  if (!container || !canvas) {
    K_domApi::releaseNode(&canvas);
    K_domApi::releaseNode(&container);
    return nullptr;
  }
  // canvasNode finds the canvas again by this class, so without it requestRedraw would have no
  // node to mark dirty.
  document_->setClass(canvas, S::designView.get(), false);
  document_->setAttribute(canvas, S::canvasType.get(), U_val(S::canvasType3d.get()), false);
  document_->setAttribute(canvas, S::creator.get(), U_val(true, objectMap_), false);
  document_->setNodeCallbackHandler(canvas, 1, this);
  for (U_symbol* name : {S::buttonDown.get(), S::rightButtonDown.get(), S::buttonStateUp.get(),
                         S::scrollWheelDelta.get(), S::cursorPosition.get()})
    document_->setAttribute(canvas, name, domAction(objectMap_), false);
  document_->appendChild(container, canvas);
  // Only the local reference to the canvas is given up; it now hangs in the container. The
  // container's reference passes to the caller.
  K_domApi::releaseNode(&canvas);
  return container;
}

U_map* Vey_designView::canvasNode() {
  U_map* root = window_ ? window_->viewNode() : nullptr;
  return root && document_ ? document_->findNodeWithTagAndClass(root, S::canvas.get(), S::designView.get()) : nullptr;
}

// The request is counted, and the document invalidated, even when the canvas is not in the
// window's tree yet; only the marking of the node is skipped then.
void Vey_designView::requestRedraw() {
  if (!document_) return;
  ++redrawRequests_;
  if (U_map* node = canvasNode()) document_->invalidateNode(node);
  document_->invalidate();
}

void Vey_designView::redrawIfTimeChanged() {
  Vey_timeline* timeline = window_ ? window_->timelineObject() : nullptr;
  // After invalidate the trajectories' time is -1, which differs from any real show time, so a
  // redraw is requested then even if the timeline stands still.
  if (timeline && timeline->currentTimeMs() != trajectories_.timeMs()) requestRedraw();
}

void Vey_designView::tick(bool* outKeepTicking) {
  designCamera_.autoFrameStep(outKeepTicking);
  if (!overlays_.flashLabels().empty()) {
    overlays_.expireFlashLabels();
    // Ticking is kept on even if the last label has just expired; the following tick finds the
    // list empty and no longer asks for more. This function itself never sets the flag to false.
    if (outKeepTicking) *outKeepTicking = true;
  }
  // Polled only while the pointer was last recorded over the box, so that its leaving is noticed
  // without waiting for another mouse event.
  if (cursorOverStatistics_) redrawIfStatisticsHoverChanged();
}

void Vey_designView::setSatelliteData(const U_val& value) {
  if (renderScene_.isMap()) renderScene_.getMapZ()->setAtKey(U_val(S::satdata.get()), value);
  requestRedraw();
}

// ---- Callbacks ----------------------------------------------------------------------------------

void* Vey_designView::queryInterface(U_symbol* interfaceName, U_map*, void*) {
  // The cast matters because the result travels as void*. The view has several bases, and the
  // interface's part may lie at another address than the view itself, while the receiver takes the
  // pointer as the interface.
  if (interfaceName == S::handleDomEventApi.get()) return static_cast<K_handleDomEventApi*>(this);
  if (interfaceName == S::modifyTerrainApi.get()) return static_cast<K_modifyTerrainApi*>(&modes_);
  return nullptr;
}

int Vey_designView::handleCallback(U_val* out, int32_t, U_symbol* subject, const U_val& argument) {
  if (subject == S::updateCanvas.get()) {
    if (argument.isPointer() && argument.getPointerZ())
      renderFrame(static_cast<K_renderContext3dApi*>(argument.getPointerZ()));
    if (out) *out = U_val(S::ok.get());
    return Ok;
  }
  if (subject == S::notifyEventBusSubject.get() && argument.isSharedPtr()) {
    U_LOG(u"notifyEventBusSubject ~p", argument);
    std::shared_ptr<int32_t> renderer = argument.getSharedPtrZ<int32_t>();
    K_platformApi* platform = app_ ? app_->platform() : nullptr;
    if (platform && platform->eventBus()) {
      // Each notice appends a registration, and the earlier ones stay in the array with the
      // tuning-file listeners. The answer is ok even when there is no event bus to listen on.
      U_val registration = platform->eventBus()->listen(renderer, S::canvasChanged.get(),
                                                        [this](const U_val& event) { onCanvasChanged(event); });
      eventBusListeners_.getArrayZ()->push(registration);
    }
    if (out) *out = U_val(S::ok.get());
    return Ok;
  }
  if (out) *out = U_val(S::error.get());
  return 1;
}

void Vey_designView::onCanvasChanged(const U_val& event) {
  U_map* map = event.isMap() ? event.getMapZ() : nullptr;
  U_val data = map ? map->valAtKey(S::eventData.get()) : U_val();
  if (!data.isMap()) return;
  // The old values are kept for the comparison at the end. An event may carry only one of size and
  // resolution, and what it lacks keeps its value: at 800 x 600 and 96, an event with only 144
  // changes the resolution and asks for one frame, and the same event again asks for none.
  const int32_t width = canvasWidth_, height = canvasHeight_;
  const double resolution = pixelsPerInch_;
  const U_val rect = data.getMapZ()->valAtKey(S::rect.get());
  if (rect.isArray() && rect.getArrayZ()->length() >= 2) {
    canvasWidth_ = rect.getArrayZ()->valAtIndex(0).getIntZ();
    canvasHeight_ = rect.getArrayZ()->valAtIndex(1).getIntZ();
  }
  const U_val ppi = data.getMapZ()->valAtKey(S::pixelsPerInch.get());
  if (ppi.isDefined()) pixelsPerInch_ = ppi.getDoubleZ();
  // The news may come after the frame that the change itself asked for:
  // a frame at the new size is asked for again.
  if (width != canvasWidth_ || height != canvasHeight_ || resolution != pixelsPerInch_) requestRedraw();
}

void Vey_designView::onTuningFileChanged(const U_val& event) {
  if (renderScene_.isMap()) {
    U_LOG(u"resetting particle_definition because of ~p", event);
    // Only this one entry of the kept scene is overwritten with an undefined value; the rest, such
    // as the satellite data, survives the reload.
    renderScene_.getMapZ()->setAtKey(U_val(S::particle_definition.get()), U_val());
  }
  requestRedraw();
}

U_symbol* Vey_designView::translatedSymbol(const char16_t* phrase) {
  U_array* text = app_ ? app_->newLocalized(phrase) : nullptr;
  // The phrase itself stands in when there is no application or no localized text. The text is
  // released only after the symbol has been made from its buffer.
  U_symbol* symbol = U::internSymbol(text ? text->stringBuffer() : phrase);
  U_array::release(text);
  return symbol;
}

void Vey_designView::playSound(U_symbol* sound) {
  if (app_) app_->playUiSound(sound);
}

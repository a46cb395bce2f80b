// The layout map's construction and its drawing map.
#include "app/layout/vey_layout_gui.h"

#include "app/addressing/vey_firing_catalogue.h"
#include "app/show/vey_app_api.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// Builds and tears down the layout map's drawing state, copies a view state into the frame the
// drawers use, and translates interface texts. The size array and drawing map are each held by a
// raw pointer with its own counted reference and by a U_val, so teardown must drop both.
void releaseMap(U_map** m) {
  if (*m) U_map::release(*m);
  *m = nullptr;
}

}  // namespace

Vey_layoutFrame Vey_layoutFrame::of(const Vey_siteLayoutViewState& state, bool metric) {
  Vey_layoutFrame f;
  f.ppm = state.pixelsPerMetre();
  f.left = state.left();
  f.top = state.top();
  f.visibleWidth = state.visibleWidth();
  f.visibleHeight = state.visibleHeight();
  f.viewWidth = state.viewWidth_;
  f.viewHeight = state.viewHeight_;
  f.metric = metric;
  return f;
}

Vey_siteLayoutGui::Vey_siteLayoutGui(int32_t id, Vey_appApi* app) : app_(app) {
  try {
    // The size array has two references: the member and its value.
    U_val size = U_val::newArray();
    sizeArray_ = size.getArrayZ();
    sizeArray_->retain();
    canvasSizeValue_ = size;
    id_ = id;
    identifier_ = U_val::newFormatted(u"layoutGui~p", U_val(id_)).toSymbol();
    // identifier_ must be set by now, because newDrawingMap writes it into the map.
    U_val drawing = newDrawingMap();
    canvas_ = drawing.getMapZ();
    // This reference belongs to the raw pointer and is given back through releaseMap.
    ++canvas_->refCount_;
    canvasValue_ = drawing;
    lastCursor_ = Point{};
  } catch (...) {
    // What was made so far goes with the failed construction.
    if (sizeArray_) U_array::release(sizeArray_);
    sizeArray_ = nullptr;
    // A throwing constructor never reaches the destructor, so the raw pointers' references are
    // dropped here.
    releaseMap(&canvas_);
    throw;
  }
}

Vey_siteLayoutGui::~Vey_siteLayoutGui() {
  releaseMap(&misfitTubes_);
  if (sizeArray_) U_array::release(sizeArray_);
  sizeArray_ = nullptr;
  releaseMap(&canvas_);
  canvasValue_ = U_val();
  canvasSizeValue_ = U_val();
}

U_val Vey_siteLayoutGui::newDrawingMap() const {
  return U_val::newMap({S::backgroundColor.get(), U_val::newText(u"f8f8f8"), S::identifier.get(), U_val(identifier_)});
}

// Falls back to the text itself also when the application returns no translation: "||Rails" gives
// "Rails", while "|Rails" stays unchanged.
U_val Vey_siteLayoutGui::localized(const char16_t* text) const {
  if (app_) {
    U_array* translated = app_->newLocalizedSymbolName(U::internSymbol(text));
    if (translated) return U_val(false, translated);
  }
  // Without a table a "||" text shows without its bars.
  const char16_t* shown = text[0] == u'|' && text[1] == u'|' ? text + 2 : text;
  return U_val::newText(shown);
}

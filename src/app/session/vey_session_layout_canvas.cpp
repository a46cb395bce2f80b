// The layout table's window shows the site layout map above its table: one
// canvas node whose pointer events go to the session's layout handler and
// whose background is the map's drawing, rebuilt before the window renders
// when the view state or the show changed.
#include <algorithm>

#include "app/session/vey_edit_session.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_layout_gui.h"
#include "app/show/vey_table_templates.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_renderer_api.h"
#include "u/value/u_symbols.h"

int Vey_editSession::buildLayoutCanvas(U_map* body) {
  layoutPanel_ = U_val();
  layoutGenerationShown_ = -1;
  if (!dom_ || !body || kind_ != Vey_tables::KindLayout || !layoutGui_ || !layoutViewState_) return 1;
  U_map* panel = dom_->newElementWithClass(S::n_div.get(), S::layoutPanel.get());
  const U_val action =
      U_val::newArray({U_val(S::handleDomEventLayout.get()), U_val(true, scriptObject_), U_val(S::event_.get())});
  for (U_symbol* type : {S::buttonDown.get(), S::specialKeyDown.get(), S::rightButtonDown.get(), S::buttonStateUp.get(),
                         S::cursorPosition.get(), S::scrollWheelDelta.get()})
    dom_->setAttribute(panel, type, action);
  K_domRendererApi* renderer = dom_->renderer() ? dom_->renderer() : dynamic_cast<K_domRendererApi*>(dom_);
  const double em = renderer ? renderer->emToPoints() : 12, dpi = renderer ? renderer->pixelsPerInch() : 96;
  const double pageWidth = renderer ? renderer->pageWidth() : 800, pageHeight = renderer ? renderer->pageHeight() : 600;
  double width = 0, height = 0;
  layoutPanelSize(dpi, em, pageWidth, pageHeight, &width, &height);
  dom_->setStyleProperty(panel, S::width.get(), U_val(std::max(width, 1.0)), false);
  dom_->setStyleProperty(panel, S::height.get(), U_val(std::max(height, 1.0)), false);
  layoutPanel_ = U_val(false, panel);
  dom_->appendChild(body, panel);
  return Ok;
}

int Vey_editSession::refreshLayoutCanvas() {
  U_map* panel = layoutCanvasNode();
  if (!dom_ || !panel || !layoutGui_ || !layoutViewState_ || !show_) return 1;
  glm::dvec2 origin(0, 0), size(0, 0);
  if (nodeBorderBoxRect(panel, &origin, &size, 1) != Ok) return 1;
  // The size first: it clamps a centre a drag scrolled outside the world.
  layoutViewState_->setViewSize(size.x, size.y);
  U_val drawingSize, drawing;
  int32_t generation = -1;
  const bool metric = app_ ? app_->distanceUnitsMetric() : true;
  if (layoutGui_->buildDomForShow(&drawingSize, &drawing, &generation, show_, layoutViewState_, metric) != Ok) return 1;
  if (generation == layoutGenerationShown_) return Ok;
  layoutGenerationShown_ = generation;
  dom_->setStyleProperty(panel, S::backgroundImageSize.get(), drawingSize, false);
  dom_->setStyleProperty(panel, S::backgroundImageData.get(), drawing, false);
  dom_->invalidate();
  return Ok;
}

// The session window's document: a top panel (the add-row link of the
// script table, the filter input with the blueprint selector of the script
// or the collection selector of the parts and layout tables, the gear link)
// above the table and its vertical scroll bar. It is built on the first
// update before a render; later updates replace the table element alone, so
// the renderer redraws little, and a resize that keeps the row count only
// moves the scroll thumb.
#include <algorithm>
#include <string>

#include "app/addressing/vey_table_phrase.h"
#include "app/session/vey_edit_session.h"
#include "app/show/parts/vey_aux_parts.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_layout_gui.h"
#include "app/show/vey_table_templates.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_renderer_api.h"
#include "k/dom/k_scroll_bar.h"
#include "k/table/k_filter_bar_layout.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

U_val element(K_domApi* dom, U_symbol* tag, U_symbol* className) {
  return U_val(false, className ? dom->newElementWithClass(tag, className) : dom->newElement(tag));
}

// The renderer of the document: the one rendering it now, else the window
// itself when it draws its own document.
K_domRendererApi* rendererOf(K_domApi* dom) {
  if (K_domRendererApi* r = dom->renderer()) return r;
  return dynamic_cast<K_domRendererApi*>(dom);
}

U_map* mapOf(const U_val& v) { return v.isMap() ? v.getMapZ() : nullptr; }

// The table sheets' cells (kml/k_table_style01.kss): text of 9 points in
// the default face between paddings of 0.4 rem, a thin grid line on each
// side.
constexpr double kCellFontPoints = 9;
constexpr double kCellPaddingEm = 0.4;

// What a cell of the window's table needs for a text, in points; a point
// to spare, since the columns' fractions are rounded. A window measures
// only while it paints (on the surface of that paint).
Vey_sessionColumns::CellTextMeasure cellTextMeasure(K_domRendererApi* renderer, double em) {
  if (!renderer) return nullptr;
  return [renderer, em](const char16_t* text) -> double {
    U_symbol* font = renderer->fontFor(S::Helvetica.get(), kCellFontPoints, 0, 1, 1);
    K_textMeasure measure;
    if (!text || renderer->textMeasurements(font, text, -1, &measure) != Ok) return -1;
    const double grid = 72.0 / std::max(1.0, renderer->pixelsPerInch());
    return std::max(measure.advance, measure.inkEnd) + 2 * kCellPaddingEm * em + 2 * grid + 1;
  };
}

U_val sessionAction(U_symbol* handler, U_map* object) {
  return U_val::newArray({U_val(handler), U_val(true, object), U_val(S::event_.get())});
}

}  // namespace

U_map* Vey_editSession::documentNode() { return mapOf(rootNode_); }

void Vey_editSession::updateFilterTokens(const char16_t* filterText) {
  U_array* tokens = nullptr;
  if (K_filterBarLayout::newSelectorTokens(&tokens, tableView_, filterText) != Ok) return;
  U_val fresh(false, tokens);
  if (K_filterBarLayout::sameTokens(fresh, filterTokens_)) return;
  filterTokens_ = fresh;
  if (dom_) dom_->invalidate();
}

void Vey_editSession::setFilterInputText(const char16_t* text) {
  U_map* input = filterInputNode();
  if (!dom_ || !input) return;
  updateFilterTokens(text);
  dom_->setAttribute(input, S::value.get(), U_val::newText(text ? text : u""));
  dom_->setAttribute(input, S::backupValue.get(), U_val::newText(text ? text : u""));
}

int Vey_editSession::showSelectorState(U_symbol* text, U_symbol* popupType) {
  U_map* selector = selectorNode();
  if (!dom_ || !selector || !text) return 1;
  // The selector looks pressed while its menu is open.
  U_symbol* open = nullptr;
  const bool changing = app_ && app_->openContextMenuType(&open) == Ok && open == popupType;
  if (changing != selectorBeingChanged_) {
    if (changing) dom_->addClass(selector, S::beingChanged.get());
    else dom_->removeClass(selector, S::beingChanged.get());
    selectorBeingChanged_ = changing;
    dom_->invalidate();
  }
  if (text == selectorTextShown_) return Ok;
  selectorTextShown_ = text;
  U_map* holder = mapOf(selectorText_);
  if (!holder) return 1;
  while (dom_->removeChildAt(holder, 0) == Ok) {}
  U_map* node = dom_->newTextNode(U_val::newText(text->name_));
  dom_->appendChild(holder, node);
  K_domApi::releaseNode(&node);
  return Ok;
}

U_symbol* Vey_editSession::localizedSymbol(const char16_t* text) {
  U_array* localized = app_ ? app_->newLocalized(text) : nullptr;
  const char16_t* plain = text && text[0] == u'|' && text[1] == u'|' ? text + 2 : text;
  U_symbol* symbol = U::internSymbol(localized ? localized->stringBuffer() : plain);
  U::releaseArray(&localized);
  return symbol;
}

int Vey_editSession::updateBlueprintSelector() {
  if (kind_ != Vey_tables::KindScript) return 1;
  U_symbol* text =
      columns_->appliedBlueprintLabel() ? columns_->appliedBlueprintLabel() : localizedSymbol(u"||Custom layout");
  return showSelectorState(text, S::blueprintSelector.get());
}

void Vey_editSession::updateCollectionSelector() { refreshCollectionSelector(); }

int Vey_editSession::refreshCollectionSelector() {
  U_symbol* text = nullptr;
  if (kind_ == Vey_tables::KindLayout) {
    U_symbol* filter = layoutViewState_ ? layoutViewState_->positionFilter() : nullptr;
    text = !filter || filter == S::vey_allPositions.get() ? localizedSymbol(u"||All positions") : filter;
    return showSelectorState(text, S::layoutCollectionSelector.get());
  }
  if (kind_ != Vey_tables::KindParts) return 1;
  if (collection_) {
    char16_t title[256] = {0};
    collection_->title(title, 256, false);
    text = U::internSymbol(title);
  } else if (app_) {
    U_val title = app_->windowTypeTitle(S::parts.get(), false);
    const char16_t* t = title.getWcsPermissive();
    text = U::internSymbol(t ? t : u"");
  }
  return showSelectorState(text, S::partsCollectionSelector.get());
}

int Vey_editSession::updateTopPanelWidths() {
  if (!dom_ || !rootNode_.isMap()) return 1;
  updateBlueprintSelector();
  refreshCollectionSelector();
  const double share = selectorNode() ? 0.33 : 0;
  if (selectorNode() && share != blueprintSelectorWidth_) {
    dom_->setStyleProperty(selectorNode(), S::widthFraction.get(), U_val(share), true);
    dom_->setStyleProperty(filterInputNode(), S::widthFraction.get(), U_val(1 - share), true);
    blueprintSelectorWidth_ = share;
  }
  layoutFilterBar(1 - share);
  return Ok;
}

U_array* Vey_editSession::newColumnDisplayName(U_symbol* key) {
  U_array* name = key ? tableView_->newTranslatedColumnName(key) : nullptr;
  return name ? name : U_array::newStringFromWcs(key ? key->name_ : u"");
}

int Vey_editSession::layoutFilterBar(double share) {
  if (!dom_ || !filterGroup_.isMap()) return 1;
  if (!filterBarLayout_)
    filterBarLayout_ = new K_filterBarLayout(scriptObject_, mapOf(filterGroup_), filterInputNode(), kind_, dom_);
  U_array* keys = tableView_->columnKeys();
  U_val names = U_val::newArray();
  for (uint32_t i = 0; keys && i < keys->length(); ++i) {
    U_symbol* key = keys->symbolAtIndexZ(i);
    names.getArrayZ()->push(key ? U_val(false, newColumnDisplayName(key)) : U_val::newText(u""));
  }
  // The token whose menu is open shows as being changed.
  U_symbol* open = nullptr;
  if (!app_ || app_->openContextMenuType(&open) != Ok) open = nullptr;
  return filterBarLayout_->layout(share, filterTokens_.getArrayZ(), open, keys, names.getArrayZ());
}

int Vey_editSession::buildWindowContent() {
  if (!dom_) return 1;
  K_domRendererApi* renderer = rendererOf(dom_);
  const double em = renderer ? renderer->emToPoints() : 12, dpi = renderer ? renderer->pixelsPerInch() : 96;
  const double width = renderer ? renderer->pageWidth() : 800, height = renderer ? renderer->pageHeight() : 600;

  // 1. The table element, its columns fitted to the page.
  TableMetrics m = Vey_sessionColumns::computeTableMetrics(1, dpi, em, width, height, kind_ == Vey_tables::KindLayout);
  if (!columns_->fitMatches(m.usableWidth, em))
    columns().fitColumnWidths(m.usableWidth, em, cellTextMeasure(renderer, em));
  columns_->setTableWidth(m.usableWidth);
  emToPoints_ = em;
  tableView_->setNumVisibleRows(m.numVisibleRows);
  domRows_ = U_val::newArray();
  int32_t assemblyCount = -1, scrollPos = 0;
  tableNode_ = U_val(
      false, tableView_->newDomTableElementAndLastDomRowFlags(dom_, domRows_.getArrayZ(), &assemblyCount, &scrollPos));
  lastDomRow_ = scrollPos;
  lastDomRowFlags_ = assemblyCount;
  ++tableBuildCount_;
  languageChanged_ = false;

  // 2. The nodes and their actions (the old filter bar goes with its group).
  delete filterBarLayout_;
  filterBarLayout_ = nullptr;
  const bool script = kind_ == Vey_tables::KindScript;
  rootNode_ =
      element(dom_, S::kml.get(), kind_ == Vey_tables::KindParts ? S::partButtonView.get() : S::scriptView.get());
  dom_->setAttribute(mapOf(rootNode_), S::buttonDown.get(),
                     U_val::newArray({U_val(S::handleDomEvent.get()), U_val(true, tableView_->scriptObject()),
                                      U_val(S::event_.get())}));
  bodyNode_ = element(dom_, S::body.get(), nullptr);
  U_map *panel = nullptr, *bar = nullptr;
  dom_->newVerticalScrollBar(&panel, &bar, nullptr);
  tableScrollBar_ = U_val(false, panel);
  tableScrollHandle_ = U_val(false, bar);
  tableView_->updateScrollBars(dom_, bar);
  bottomCoverNode_ = element(dom_, S::n_div.get(), S::bottomCover.get());
  topPanel_ = element(dom_, S::n_div.get(), S::topPanel.get());
  if (script) {
    addRowLink_ = element(dom_, S::n_link.get(), S::addRow.get());
    dom_->setAttribute(mapOf(addRowLink_), S::focusDisabled.get(), U_val(true));
    dom_->setAttribute(mapOf(addRowLink_), S::inputAction.get(), U_val(true, addRowAction()));
    U_map* plus = dom_->newTextNode(U_val::newText(u"+"));
    dom_->appendChild(mapOf(addRowLink_), plus);
    K_domApi::releaseNode(&plus);
  }
  filterGroup_ = element(dom_, S::span.get(), S::filterGroup.get());
  dom_->addClass(mapOf(filterGroup_), script ? S::sharedWidthPlusGear.get()
                                      : (kind_ == Vey_tables::KindParts || kind_ == Vey_tables::KindLayout)
                                          ? S::sharedWidthFiltersGear.get()
                                          : S::sharedWidthGear.get());
  filterInput_ = element(dom_, S::input.get(), S::filter.get());
  const U_val action = sessionAction(S::handleDomEvent.get(), scriptObject_);
  for (U_symbol* type : {S::specialKeyDown.get(), S::losingFocus.get(), S::buttonDown.get(), S::rightButtonDown.get()})
    dom_->setAttribute(mapOf(filterInput_), type, action);
  U_array* filterText = tableEditor().newFilterTextOfPhrase();
  setFilterInputText(filterText->stringBuffer());
  U::releaseArray(&filterText);
  // The top panel's selector: the blueprint of the script, the collection of
  // the parts and the layout position of the layout table.
  const bool collection = kind_ == Vey_tables::KindParts || kind_ == Vey_tables::KindLayout;
  if (script || collection) {
    selector_ = element(dom_, S::span.get(), script ? S::blueprint.get() : S::collection.get());
    dom_->setAttribute(mapOf(selector_), S::buttonDown.get(), action);
    selectorText_ = element(dom_, S::span.get(), S::text.get());
    selectorTurnDown_ = element(dom_, S::span.get(), S::turnDown.get());
    U_map* mark = dom_->newTextNode(U_val::newText(u"\u25BE"));
    dom_->appendChild(mapOf(selectorTurnDown_), mark);
    K_domApi::releaseNode(&mark);
    selectorTextShown_ = nullptr;
    selectorBeingChanged_ = false;
  }
  U_map* gear = dom_->newElementWithClass(S::n_link.get(), S::gear.get());
  dom_->setAttribute(gear, S::focusDisabled.get(), U_val(true));
  dom_->setAttribute(gear, S::inputAction.get(), U_val(true, gearButtonAction()));
  U_map* gearMark = dom_->newTextNode(U_val::newText(u"\u2630"));
  dom_->appendChild(gear, gearMark);
  K_domApi::releaseNode(&gearMark);
  gearLink_ = U_val(false, gear);

  // 3. The tree.
  dom_->appendChild(mapOf(rootNode_), mapOf(bodyNode_));
  // The layout kind's map and top panel stand in the upper section, the
  // table in the lower one.
  U_map* lower =
      kind_ == Vey_tables::KindLayout ? layoutCanvas().buildLayoutCanvas(mapOf(bodyNode_), mapOf(topPanel_)) : nullptr;
  dom_->appendChild(lower ? lower : mapOf(bodyNode_), panel);
  dom_->appendChild(lower ? lower : mapOf(bodyNode_), bar);
  if (!lower) dom_->appendChild(panel, mapOf(topPanel_));
  if (addRowLink_.isMap()) dom_->appendChild(mapOf(topPanel_), mapOf(addRowLink_));
  dom_->appendChild(mapOf(topPanel_), mapOf(filterGroup_));
  dom_->appendChild(mapOf(filterGroup_), mapOf(filterInput_));
  if (selector_.isMap()) {
    dom_->appendChild(mapOf(filterGroup_), mapOf(selector_));
    dom_->appendChild(mapOf(selector_), mapOf(selectorText_));
    dom_->appendChild(mapOf(selector_), mapOf(selectorTurnDown_));
  }
  if (addressingLink_.isMap()) dom_->appendChild(mapOf(topPanel_), mapOf(addressingLink_));
  dom_->appendChild(mapOf(topPanel_), gear);
  if (tableNode_.isMap()) dom_->appendChild(panel, mapOf(tableNode_));
  dom_->appendChild(panel, mapOf(bottomCoverNode_));
  blueprintSelectorWidth_ = -1;
  updateTopPanelWidths();
  tableView_->setScrollBarPosition(dom_, bar, scrollThumbFraction(height, 14));
  scrollHeightSeen_ = height;

  // 4. The document and its sheets.
  dom_->setDocument(mapOf(rootNode_), true);
  U_val sheets =
      U_val::newArray({U_val::newText(u"kml/k_scroll_bar_style.kss"), U_val::newText(u"kml/k_table_style01.kss"),
                       U_val::newText(u"kml/k_table_style01b.kss"), U_val::newText(u"kml/k_table_style01c.kss")});
  if (lower) sheets.push(U_val::newText(u"kml/vey_rack_layout_style.kss"));
  K_domApi::applyHotReloadStyles(dom_, sheets);
  return Ok;
}

int Vey_editSession::updateWindowContent(K_domApi*) {
  if (!dom_) return 1;
  K_domRendererApi* renderer = rendererOf(dom_);
  if (renderer) {
    pageWidthSeen_ = renderer->pageWidth();
    pageHeightSeen_ = renderer->pageHeight();
    if (renderer->language() != languageSeen_) languageChanged_ = true;
    languageSeen_ = renderer->language();
  }
  if (!rootNode_.isMap() || !tableNode_.isMap()) {
    buildWindowContent();
    dom_->requestContentUpdate();
    return Ok;
  }
  const double em = renderer ? renderer->emToPoints() : 12, dpi = renderer ? renderer->pixelsPerInch() : 96;
  const double height = renderer ? renderer->pageHeight() : 600;
  updateTopPanelWidths();
  TableMetrics m =
      Vey_sessionColumns::computeTableMetrics(1, dpi, em, pageWidthSeen_, height, kind_ == Vey_tables::KindLayout);
  columns_->setTableWidth(m.usableWidth);
  emToPoints_ = em;
  // A new row count, a refit or another language makes a new element; a
  // scroll or changed rows only refresh the rows of the one there.
  bool rebuild = m.numVisibleRows != tableView_->interfaces().tableRectYForScript().getIntZ() || languageChanged_;
  languageChanged_ = false;
  tableView_->setNumVisibleRows(m.numVisibleRows);
  if (!columns_->fitMatches(m.usableWidth, em)) {
    columns().fitColumnWidths(m.usableWidth, em, cellTextMeasure(renderer, em));
    rebuild = true;
  }
  tableView_->setFirstVisibleRow(tableView_->firstVisibleRow());
  U_map* parent = mapOf(tableScrollBar_);
  U_map* old = mapOf(tableNode_);
  if (!domRows_.isArray()) domRows_ = U_val::newArray();
  int32_t assemblyCount = lastDomRowFlags_, scrollPos = lastDomRow_;
  if (rebuild || tableView_->updateDomTable(dom_, old, domRows_.getArrayZ(), &assemblyCount, &scrollPos) != Ok) {
    domRows_ = U_val::newArray();
    assemblyCount = -1;
    scrollPos = 0;
    U_map* fresh =
        tableView_->newDomTableElementAndLastDomRowFlags(dom_, domRows_.getArrayZ(), &assemblyCount, &scrollPos);
    if (fresh && parent) {
      U_map* replaced = old;
      dom_->replaceChild(parent, &replaced, fresh);
      tableNode_ = U_val(false, fresh);
      ++tableBuildCount_;
    } else {
      K_domApi::releaseNode(&fresh);
    }
  }
  lastDomRow_ = scrollPos;
  lastDomRowFlags_ = assemblyCount;
  tableView_->setScrollBarPosition(dom_, mapOf(tableScrollHandle_), scrollThumbFraction(height, 14));
  scrollHeightSeen_ = height;
  // The map's canvas follows the page's size; its drawing and bars follow
  // the canvas before the next render.
  if (kind_ == Vey_tables::KindLayout) layoutCanvas().sizeLayoutCanvas();
  dom_->requestContentUpdate();
  return Ok;
}

int Vey_editSession::testAndUpdateWindowContent() {
  if (!dom_) return 1;
  K_domRendererApi* renderer = rendererOf(dom_);
  if (!renderer) return 1;
  const double width = renderer->pageWidth(), height = renderer->pageHeight();
  TableMetrics m = Vey_sessionColumns::computeTableMetrics(1, renderer->pixelsPerInch(), renderer->emToPoints(), width,
                                                           height, kind_ == Vey_tables::KindLayout);
  if (m.numVisibleRows != tableView_->interfaces().tableRectYForScript().getIntZ() || width != pageWidthSeen_ ||
      (kind_ == Vey_tables::KindLayout && height != pageHeightSeen_))
    dom_->invalidate();
  if (renderer->language() != languageSeen_) {
    dom_->invalidate();
    languageChanged_ = true;
    languageSeen_ = renderer->language();
  }
  if (kind_ == Vey_tables::KindLayout) layoutCanvas().refreshLayoutCanvas();
  if (!dom_->isContentUpdateRequested()) return updateWindowContent(dom_);
  if (height != scrollHeightSeen_ && tableScrollHandle_.isMap()) {
    tableView_->setScrollBarPosition(dom_, mapOf(tableScrollHandle_), scrollThumbFraction(height, 14));
    scrollHeightSeen_ = height;
  }
  return Ok;
}

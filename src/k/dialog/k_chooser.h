// Choosers: a pick-list window with a filter field over a table of rows and
// a vertical scroll bar, from which the user picks one row with the keys or
// the mouse. The chooser owns no data: its row source (an object map
// answering callbackHandlerApi) is sent commands (callback id, kind
// chooser, a map whose command entry names the command; the owner writes
// its answers into the same map): testAndUpdateFormattedRows before every
// rebuild (the filter text, the scroll position and the rows that fit go
// out, the formatted rows from the scroll position, the assembled row ids
// and the data generation come back), chooseRow (when the button comes up
// over the rows after a press on one), buttonDragAndDropBegin (at that
// press: the owner may start a drag of the row between windows; the
// release over another window drops it there), closeSelectorMenu, and for
// the selectors and the hover preview collectionSelectorInfo,
// customSelectorInfo, testHoverWindow, closeHoverWindow and
// triggerHoverWindow. The chooser keeps only its view: filter text, scroll
// position, cursor row, rows that fit and the rows last delivered.
//
// The K_chooserObject is carried by one object map (type chooserObject) that
// the document's root attribute data-chooserObject and the handler
// expressions hold; it is deleted with that map, so with its document.
// UI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include <glm/vec2.hpp>

#include "k/dom/k_scroll_bar.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/platform/k_event_handler_api.h"
#include "k/platform/k_handle_dom_event_api.h"
#include "u/value/u_object_api.h"
#include "u/value/u_val.h"

class K_customSelectorBar;
class K_domApi;
class K_domRendererApi;
class K_platformApi;
class K_windowApi;
class U_evaluator;

class K_chooserObject;

namespace K_dialog {

// Opens a chooser: its window value, or the symbol error when no window
// comes. args: keyword options (:parent :heightPoints :widthPoints
// :emToPoints :remAdjustment :rowSource :rowSourceCallbackId
// :formattedColumnWidths :initialFilterPhrase :kmlElementClasses
// :collectionSelectorId :customSelectorCollectionId
// :customSelectorDomEventHandlerNonReferencingObject :hoverColumnIndex,
// :clientPos x y, :clientRect width height); all of them also reach the
// window's creation (:title ...).
U_val openChooser(K_platformApi* platform, U_evaluator* ev, const U_array* args);
// The chooser of a chooser window value; null for a value that is no open
// window (answering windowApi and closedApi) or a window without one.
K_chooserObject* chooserObjectOfWindow(const U_val& windowValue);
// The chooser behind the document's root attribute data-chooserObject.
K_chooserObject* chooserObjectOfDocument(K_domApi* dom);
// The rows of the table that fit a client height (points), the header row
// and a partly visible row included.
int32_t chooserRowsThatFit(double dpi, double em, double heightPoints);
// The header cells name their columns when the owner answers
// formattedColumnKeys (one symbol per header cell) beside its rows: each
// such cell carries its key under the attribute data-columnKey and sends
// its button presses to the custom selector handler, where the owner opens
// the column's menu. The key of a header cell node (the deepest handler
// node of such a press), null for any other node.
U_symbol* chooserHeaderColumnKey(U_map* node);
// Whether a layout monitor holds the screen point (left <= x < left + width,
// top <= y < top + height).
bool isPointOnMonitor(K_platformApi* platform, U_evaluator* ev, double x, double y);

}  // namespace K_dialog

class K_chooserObject : public K_callbackHandlerApi,
                        public U_objectApi,
                        public K_handleDomEventOptionalArgsApi,
                        public K_eventHandlerApi {
 public:
  // The options are read from the argument array; window and document are
  // borrowed (they own the chooser through its object map).
  K_chooserObject(K_platformApi* platform, U_evaluator* ev, K_domApi* dom, K_windowApi* window, const U_array* args,
                  double dpi, const U_val& parent);
  K_chooserObject(const K_chooserObject&) = delete;
  K_chooserObject& operator=(const K_chooserObject&) = delete;
  ~K_chooserObject() override;

  // ---- The window's callbacks ---------------------------------------------------
  // kind window: testAndUpdateWindowContent tests and updates the content;
  // other window callbacks go to the document. Other kinds: undefined.
  int handleCallback(U_val* out, int32_t id, U_symbol* subject, const U_val& argument) override;
  // ---- The object map ---------------------------------------------------------------
  int releaseObject(U_map* map, void* object) override;
  // handleDomEventOptionalArgsApi, callbackHandlerApi, and chooserObject
  // (the chooser itself).
  void* queryInterface(U_symbol* interfaceName, U_map* map, void* object) override;
  // ---- Input: [event map] ---------------------------------------------------------
  U_val handleDomEventOptionalArgs(U_array* args) override;
  // ---- Platform events: the hover timer's ticks, the frame's button ------------
  int handleEvent(const K_platformEvent& event, bool* handled) override;

  // Attaches the map that carries the chooser (borrowed: it owns the chooser).
  void setObjectMap(U_map* map) { objectMap_ = map; }
  U_map* objectMap() const { return objectMap_; }
  // The opening em after the rem adjustment.
  void setOpeningEm(double em) { openingEm_ = em; }

  // Owners call it when their data changed: rows are fetched and rebuilt
  // before the next render.
  void invalidate();
  // The window's points per em x remAdjustment / opening em (remAdjustment
  // when the opening em is below 1).
  double currentRemAdjustment() const;
  // Null before the first custom-selector update.
  K_customSelectorBar* customSelectorBar() const { return bar_.get(); }

  // The content test before a render, with the document's renderer.
  int testAndUpdateWindowContent(K_domRendererApi* renderer);
  // Rebuilds (or first builds) the document for the client size (points).
  int refreshDocument(double width, double height, int32_t rows);
  int updateScrollBar(double minimumThumb, int32_t rowsThatFit);
  void buildRows();
  int updateCollectionSelector();
  int updateCustomSelectors(double widthFraction);
  void filterTextChanged();
  void scrollCursorIntoView();
  // Sends chooseRow for the cursor row; 1 when nothing is sent.
  int chooseRow();
  // The row a press went down on, chosen at the release; -1 for none.
  int32_t pressedRow() const { return pressedRow_; }

  // ---- The hover preview ---------------------------------------------------------------
  // Stops the timer unless keepRunning; starts one when none runs; the
  // deadline becomes now + 5 s.
  void restartHoverTimer(bool keepRunning);
  // One tick of the hover timer.
  int hoverWindowTick();

  // ---- State (read by owners and tests) ------------------------------------------------
  int32_t cursorRow() const { return cursorRow_; }
  int32_t scrollPosY() const { return scrollPosY_; }
  int32_t rowsThatFit() const { return rowsThatFit_; }
  int32_t numAssembledRows() const { return numAssembledRows_; }
  const U_val& filterText() const { return filterText_; }
  uint32_t hoverTimerId() const { return timerId_; }
  int32_t openHoverRow() const { return openRow_; }
  U_map* root() const { return root_; }
  U_map* filterInput() const { return filterInput_; }
  U_map* tbody() const { return tbody_; }
  U_map* topPanel() const { return topPanel_; }
  U_map* filterGroup() const { return filterGroup_; }
  U_map* collectionNode() const { return collection_; }
  // Choosers alive now (each counts itself).
  static int32_t liveCount();

 private:
  // Sends one command with its entries; the answer map (undefined without a
  // row source answering callbackHandlerApi).
  U_val send(U_symbol* command, std::initializer_list<U_val> entries);
  int sendTestAndUpdateFormattedRows();
  void buildDocument(double height);
  U_map* newRow(uint32_t i, const U_array* cells, double widthSum, const U_array* header);
  U_val expression() const;
  void moveCursor(int32_t row);
  void takeFilterText();
  void closeWindow();
  U_val onScrollBar(U_map* event, U_map* node);
  U_val onCursorPosition(U_map* event, U_map* node);
  U_val onSpecialKey(U_map* event, U_map* node);
  U_val onRowPress(U_map* event);
  U_val onRelease(U_map* event);
  // Whether the event's node path runs through a data row.
  bool overDataRow(const U_map* event) const;
  void forgetHoveredCell();
  void triggerHover(int32_t row);
  void stopHoverTimer();

  K_scrollDragState drag_;
  double dpi_;
  U_val parent_;
  U_evaluator* ev_;
  K_domApi* dom_;
  K_windowApi* window_;
  K_platformApi* platform_;
  U_val rowSource_;
  U_val rootClasses_;
  double remAdjustment_ = 1;
  double openingEm_ = 0;
  std::unique_ptr<K_customSelectorBar> bar_;
  U_val formattedRows_;
  U_val assembledRowIds_;
  int32_t generation_ = -1;
  int32_t numAssembledRows_ = 0;
  int32_t scrollPosY_ = 0;
  int32_t rowsThatFit_ = 0;
  int32_t callbackId_ = -1;
  int32_t cursorRow_ = 0;
  int32_t pressedRow_ = -1;
  U_val columnWidths_;
  // The owner's key of each column (an array of symbols), undefined until
  // the owner names them.
  U_val columnKeys_;
  // The selectors (collection and custom) and the hover state.
  int32_t customSelectorCollectionId_ = -1;
  int32_t collectionSelectorId_ = -1;
  U_val customSelectorHandler_;
  bool collectionBeingChanged_ = false;
  U_val collectionSelectorText_;
  U_map* collection_ = nullptr;
  U_map* collectionTurnDown_ = nullptr;
  U_map* collectionText_ = nullptr;
  int32_t hoverColumn_ = -1;
  int32_t hoverRow_ = -1;
  glm::dvec2 hoverBoxPos_{0, 0};
  glm::dvec2 hoverBoxSize_{0, 0};
  int32_t candidateRow_ = -1;
  int32_t hoverColumnOption_ = -1;
  int32_t openRow_ = -1;
  double candidateTime_ = 0;
  glm::dvec2 lastPointer_{-1e300, -1e300};
  int64_t timerDeadlineMs_ = 0;
  // The document's parts, set when it is built (borrowed).
  U_map* table_ = nullptr;
  U_map* tbody_ = nullptr;
  U_map* body_ = nullptr;
  U_map* bottomCover_ = nullptr;
  U_map* topPanel_ = nullptr;
  U_map* filterInput_ = nullptr;
  U_map* filterGroup_ = nullptr;
  U_map* scrollPanel_ = nullptr;
  U_map* scrollBar_ = nullptr;
  U_map* root_ = nullptr;
  uint32_t timerId_ = 0;
  U_val filterText_;
  int32_t lastBuiltRows_ = -1;
  int32_t lastBuiltGeneration_ = -1;
  double lastBuiltWidth_ = -1;
  double lastBuiltHeight_ = -1;
  U_map* objectMap_ = nullptr;
};

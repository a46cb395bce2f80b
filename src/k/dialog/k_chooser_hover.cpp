// A chooser's selectors (the collection selector and the custom selectors
// of the owner's filter) and the hover preview: the timer that watches the
// pointer resting on a cell of the hover column and asks the owner to open
// and close its preview.
#include <cmath>

#include "k/dialog/k_chooser.h"
#include "k/dialog/k_chooser_text.h"
#include "k/dialog/k_custom_selector_bar.h"
#include "k/dom/k_dom_api.h"
#include "k/platform/k_platform_api.h"
#include "k/window/k_window_api.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// A tick every 0.05 s and a run of 5000 ms give about 100 ticks after the last restart. The run
// has to stay longer than the opening delay, or the timer would stop before a resting pointer
// could open a preview.
constexpr double kHoverTickSeconds = 0.05;
constexpr int64_t kHoverRunMs = 5000;
constexpr double kHoverOpenSeconds = 1.0;

K_callbackHandlerApi* callbackHandlerOf(const U_val& value) {
  if (!value.isMap()) return nullptr;
  return static_cast<K_callbackHandlerApi*>(U::apiFromObjectMap(value.getMapZ(), S::callbackHandlerApi.get()));
}

// An answer that is no map reads as false, so an owner that does not reply counts as having no
// open preview.
bool boolAnswer(const U_val& answer, U_symbol* key) { return answer.isMap() && answer.getMapZ()->boolAtKey(key); }

}  // namespace

// ---- Selectors ----------------------------------------------------------------------------------

int K_chooserObject::updateCollectionSelector() {
  if (collectionSelectorId_ == -1 || !topPanel_ || !dom_) return 1;
  // The nodes are built once and kept; later calls only refresh the class and the text.
  if (!collection_) {
    U_map* span = dom_->newElementWithClass(S::span.get(), S::collection.get());
    U_map* text = dom_->newElementWithClass(S::span.get(), S::text.get());
    U_map* turnDown = dom_->newElementWithClass(S::span.get(), S::turnDown.get());
    dom_->setAttribute(
        span, S::buttonDown.get(),
        U_val::newArray({U_val(S::handleDomEvent.get()), customSelectorHandler_, U_val(S::event_.get())}));
    dom_->appendChild(span, text);
    dom_->appendChild(span, turnDown);
    dom_->appendChild(topPanel_, span);
    if (filterGroup_) dom_->addClass(filterGroup_, S::sharedWidthFilters.get());
    collection_ = span;
    collectionText_ = text;
    collectionTurnDown_ = turnDown;
    // The locals are released only after the tree holds the nodes; the members stay as borrowed
    // pointers and need the nodes to remain in the panel.
    K_domApi::releaseNode(&turnDown);
    K_domApi::releaseNode(&text);
    K_domApi::releaseNode(&span);
  }
  U_val answer =
      send(S::collectionSelectorInfo.get(), {U_val(S::collectionSelectorId.get()), U_val(int(collectionSelectorId_))});
  if (answer.isMap()) {
    U_map* m = answer.getMapZ();
    // A missing entry keeps the value of the previous update rather than resetting it to false.
    if (m->containsKey(U_val(S::beingChanged.get()))) collectionBeingChanged_ = m->boolAtKey(S::beingChanged.get());
    U_val text = m->valAtKey(S::collectionSelectorText.get());
    if (K_chooserText::isText(text)) collectionSelectorText_ = text;
  }
  // The node's class is the record of what is shown, so a rebuild is requested only on a real
  // change, not at every update.
  if (collectionBeingChanged_ != nodeHasClass(collection_, S::beingChanged.get())) {
    if (collectionBeingChanged_) dom_->addClass(collection_, S::beingChanged.get());
    else dom_->removeClass(collection_, S::beingChanged.get());
    invalidate();
  }
  if (K_chooserText::replaceSpanText(dom_, collectionText_, collectionSelectorText_)) invalidate();
  return Ok;
}

int K_chooserObject::updateCustomSelectors(double widthFraction) {
  if (!filterGroup_ || !filterInput_ || !dom_ || !customSelectorHandler_.isMap() || !callbackHandlerOf(rowSource_))
    return 1;
  if (!bar_)
    bar_ = std::make_unique<K_customSelectorBar>(filterGroup_, filterInput_, dom_, customSelectorCollectionId_,
                                                 customSelectorHandler_.getMapZ());
  // The bar's context types go out with the request, so the bar must exist before the command is
  // sent.
  U_val answer = send(S::customSelectorInfo.get(),
                      {U_val(S::customSelectorCollectionId.get()), U_val(int(customSelectorCollectionId_)),
                       U_val(S::contextMenuTypes.get()), U_val(bar_->contextTypes())});
  if (!answer.isMap()) return 1;
  U_map* m = answer.getMapZ();
  U_array* rowFilter = m->arrayAtKey(S::extractablesRowFilter.get());
  U_array* keys = m->arrayAtKey(S::orderedReferenceablePropertyKeys.get());
  U_array* texts = m->arrayAtKey(S::orderedReferenceablePropertyCustomSelectorTexts.get());
  // An answer lacking one of the three arrays leaves the bar as it was. The type being changed is
  // not checked here and is passed on as it comes.
  if (!rowFilter || !keys || !texts) return 1;
  return bar_->update(widthFraction, rowFilter, m->symbolAtKey(S::beingChangedContextMenuType.get()), keys, texts);
}

// ---- The hover timer ------------------------------------------------------------------------------

void K_chooserObject::stopHoverTimer() {
  if (timerId_ && platform_) platform_->killTimer(timerId_);
  timerId_ = 0;
}

void K_chooserObject::restartHoverTimer(bool keepRunning) {
  if (!keepRunning) stopHoverTimer();
  if (!platform_) return;
  // A failed start leaves the id 0, which means no timer, so the next restart tries again.
  if (!timerId_ && platform_->setTimer(&timerId_, this, kHoverTickSeconds) != Ok) timerId_ = 0;
  double now = 0;
  platform_->nowSeconds(&now);
  // Whole milliseconds, rounded down as in the tick's own test: now = 12.3456 s gives 12345 + 5000
  // = 17345.
  timerDeadlineMs_ = int64_t(std::floor(now * 1000)) + kHoverRunMs;
}

int K_chooserObject::handleEvent(const K_platformEvent& event, bool* handled) {
  if (event.type == K_platformEvent::TypeTimer) {
    if (handled) *handled = true;
    hoverWindowTick();
    return Ok;
  }
  if (event.type == K_platformEvent::TypeFrameButtonDown) {
    if (handled) *handled = true;
    send(S::closeSelectorMenu.get(), {});
    return Ok;
  }
  if (handled) *handled = false;
  return Ok;
}

// hoverRow_ keeps its old value; the tick reads it only after checking that hoverColumn_ is not
// negative.
void K_chooserObject::forgetHoveredCell() {
  hoverColumn_ = -1;
  hoverBoxPos_ = glm::dvec2(0, 0);
  hoverBoxSize_ = glm::dvec2(0, 0);
}

void K_chooserObject::triggerHover(int32_t row) {
  const U_array* ids = assembledRowIds_.isArray() ? assembledRowIds_.getArrayZ() : nullptr;
  if (!ids || row < 0 || uint32_t(row) >= ids->length() || !window_) return;
  glm::dvec2 pixels(0, 0);
  // The preview is anchored at the cell's lower left corner: a box at (40, 100) of size (80, 18)
  // gives (40, 118) in points, converted to pixels and then to the screen.
  pointsToPixels(&pixels, glm::dvec2(hoverBoxPos_.x, hoverBoxPos_.y + hoverBoxSize_.y), window_->pixelsPerInch());
  const glm::dvec2 screen = window_->clientToScreen(pixels);
  send(S::triggerHoverWindow.get(), {U_val(S::x.get()), U_val(screen.x), U_val(S::y.get()), U_val(screen.y),
                                     U_val(S::assembledRowId.get()), ids->valAtIndex(uint32_t(row))});
}

int K_chooserObject::hoverWindowTick() {
  if (!callbackHandlerOf(rowSource_) || !platform_) return 1;
  // Kept before the reset so that the code below can tell a new candidate from one that is still
  // resting.
  const int32_t previous = candidateRow_;
  candidateRow_ = -1;
  const uint32_t buttons = platform_->mouseButtons();
  if (hoverColumn_ >= 0 && window_) {
    glm::dvec2 client(0, 0);
    if (window_->cursorPosition(&client) != Ok) client = window_->screenToClient(platform_->cursorPosition());
    glm::dvec2 points(0, 0);
    if (pixelsToPoints(&points, client, window_->pixelsPerInch()) == Ok) {
      const glm::dvec2 screen = window_->clientToScreen(client);
      // The right and bottom edges are excluded, so adjoining cells never both match: x = 40 with
      // width 80 holds 40 up to, but not including, 120.
      const bool inBox = hoverBoxPos_.x <= points.x && points.x < hoverBoxPos_.x + hoverBoxSize_.x &&
                         hoverBoxPos_.y <= points.y && points.y < hoverBoxPos_.y + hoverBoxSize_.y;
      if (K_windowApi::containsScreenPointInChain(window_, screen) && inBox && hoverColumnOption_ != -1 &&
          hoverColumn_ == hoverColumnOption_ && hoverRow_ >= 0 && hoverRow_ < numAssembledRows_)
        candidateRow_ = hoverRow_;
    }
  }
  // Once the pointer is off the cell, later ticks find no candidate until a cell is recorded
  // again.
  if (candidateRow_ < 0) forgetHoveredCell();

  double now = 0;
  platform_->nowSeconds(&now);
  const glm::dvec2 pointer = platform_->cursorPosition();
  U_val answer =
      send(S::testHoverWindow.get(), {U_val(S::x.get()), U_val(pointer.x), U_val(S::y.get()), U_val(pointer.y)});
  const bool open = boolAnswer(answer, S::hoverWindowOpen.get());
  const bool overPreview = boolAnswer(answer, S::screenPosOverHoverWindow.get());
  if (overPreview) {
    // The pointer went onto the preview: it stays as it is.
  } else if (open && openRow_ != candidateRow_) {
    send(S::closeHoverWindow.get(), {});
    openRow_ = -1;
    if (candidateRow_ < 0) {
      restartHoverTimer(true);
    } else {
      openRow_ = candidateRow_;
      triggerHover(candidateRow_);
    }
  } else {
    if (candidateRow_ != previous) {
      candidateTime_ = now;
      restartHoverTimer(true);
    }
    // A held button keeps restarting the wait, so no preview opens during a press or drag, and the
    // second counts from the release.
    if (buttons != 0) candidateTime_ = now;
    // If the owner closed the preview while the pointer stayed on its row, openRow_ still equals
    // the candidate and the row does not reopen; leaving the row clears it.
    if (!open && (candidateRow_ < 0 || candidateRow_ != openRow_)) openRow_ = -1;
    if (candidateRow_ >= 0 && candidateRow_ != openRow_ && now - candidateTime_ > kHoverOpenSeconds) {
      // Sent although the owner has not reported an open preview, so it must accept a close with
      // nothing to close.
      send(S::closeHoverWindow.get(), {});
      openRow_ = -1;
      const U_array* ids = assembledRowIds_.isArray() ? assembledRowIds_.getArrayZ() : nullptr;
      // A row without an id leaves openRow_ at -1, so the next tick tries again.
      if (ids && uint32_t(candidateRow_) < ids->length()) {
        triggerHover(candidateRow_);
        openRow_ = candidateRow_;
      }
    }
  }
  // A restart earlier in this tick has already moved the deadline, so the timer survives it.
  // Stopping ends only the ticks; an open preview is left as it is.
  if (int64_t(std::floor(now * 1000)) >= timerDeadlineMs_) stopHoverTimer();
  return Ok;
}

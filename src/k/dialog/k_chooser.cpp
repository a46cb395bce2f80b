// Opening choosers, their object map and owner commands, the content test
// before each render, and building the document, its rows and scroll bar.
#include "k/dialog/k_chooser.h"

#include <algorithm>
#include <cmath>

#include "k/dialog/k_chooser_text.h"
#include "k/dialog/k_custom_selector_bar.h"
#include "k/dialog/k_dialog_data.h"
#include "k/dialog/k_dialog_options.h"
#include "k/dialog/k_dialog_window.h"
#include "k/dialog/k_ui_context.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_renderer_api.h"
#include "k/dom/k_platform_script_functions.h"
#include "k/platform/k_platform_api.h"
#include "k/window/k_window_api.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_intern_shortcuts.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

using K_dialogOptions::after;
using K_dialogOptions::numberAfter;
using K_dialogOptions::setOption;
using K_dialogOptions::windowOfValue;

// Stands in for a height or width in points that the arguments do not give.
constexpr double kDefaultPoints = 300;
// Used when neither the parent window nor the platform gives a positive resolution.
constexpr double kFallbackDpi = 96;
constexpr double kScrollButtonPoints = 14;

// Raised by the constructor and lowered by the destructor, so it shows whether every chooser
// opened has been released.
int32_t gLiveChoosers = 0;

// Names outside the shared vocabulary, interned once.
U_symbol* columnKeyAttribute() {
  static U_symbol* const name = U::internSymbol(u"data-columnKey");
  return name;
}
U_symbol* formattedColumnKeysName() {
  static U_symbol* const name = U::internSymbol(u"formattedColumnKeys");
  return name;
}

// Rounds down, so 2.9 gives 2 and -0.5 gives -1. The fallback is returned when the option has no
// number after it.
int32_t intOption(const U_array* options, U_symbol* option, int32_t fallback) {
  double v = 0;
  return numberAfter(options, option, &v) ? int32_t(std::floor(v)) : fallback;
}

// Null for a value that is no map or whose object does not offer the callback interface; send and
// chooseRow take that as having no owner to ask.
K_callbackHandlerApi* callbackHandlerOf(const U_val& value) {
  if (!value.isMap()) return nullptr;
  return static_cast<K_callbackHandlerApi*>(U::apiFromObjectMap(value.getMapZ(), S::callbackHandlerApi.get()));
}

// A points option as pixels: :<points> becomes :<pixels> in place, or the
// pixels of the default are added.
void pointsToPixelsOption(U_array* options, U_symbol* points, U_symbol* pixels, double dpi) {
  double value = kDefaultPoints;
  numberAfter(options, points, &value);
  // Points are 1/72 inch, and adding a half before the floor rounds to the nearest pixel: 300
  // points at 96 dpi give 400.5, floored to 400.
  const double px = std::floor(value * dpi / 72 + 0.5);
  const int at = options->indexOf(U_val(points));
  if (at >= 0) {
    // The key is renamed where it stands and the slot after it takes the pixels, so the other
    // options keep their places. A key that ends the array has no such slot, and its value is
    // appended.
    options->setAtIndex(uint32_t(at), U_val(pixels));
    if (uint32_t(at) + 1 < options->length()) options->setAtIndex(uint32_t(at) + 1, U_val(px));
    else options->push(U_val(px));
  } else {
    setOption(options, pixels, U_val(px));
  }
}

// The options are rewritten while opening, so they are changed in an array of our own and not in
// the caller's. A value that is no array gives an empty one.
U_val copyOfArray(const U_val& value) {
  U_val out = U_val::newArray();
  if (!value.isArray()) return out;
  const U_array* a = value.getArrayZ();
  for (uint32_t i = 0; i < a->length(); ++i) out.getArrayZ()->push(a->valAtIndex(i));
  return out;
}

// Takes at most count entries and stops early at the end of a shorter array. Entries that do not
// read as numbers add nothing, and a null array sums to 0.
double sumOfNumbers(const U_array* a, uint32_t count) {
  double sum = 0;
  for (uint32_t i = 0; a && i < count && i < a->length(); ++i) {
    double v = 0;
    if (a->valAtIndex(i).doublePermissive(&v) == Ok) sum += v;
  }
  return sum;
}

// A text passes as it is, an undefined cell shows as empty, and any other value shows in its
// printed form.
U_val textValueOf(const U_val& cell) {
  if (cell.isWcs() || (cell.isArray() && cell.getArrayZ()->isString())) return cell;
  if (!cell.isDefined()) return U_val(u"");
  return U_val(U::internPrintified(cell));
}

}  // namespace

// ---- Free functions ---------------------------------------------------------------------------

int32_t K_dialog::chooserRowsThatFit(double dpi, double em, double height) {
  const auto px = [dpi](double v) { return roundedToNearestPixel(v, dpi); };
  // Leaving the pixel rounding aside, a height of 300 with an em of 10 leaves 264 here. The header
  // takes 18.5 and each row 26, so 245.5 / 26 is 9.44, rounded up to 10, and one more row makes
  // 11.
  const double available = height - 2.5 * em - 5.5 - px(5.5);
  const double header = px(1) + px(em / 2) + px(em / 4) + px(em);
  const double row = px(1) + 2 * px(em * 0.75) + px(em);
  if (header < available && row > 0) return int32_t(std::ceil((available - header) / row)) + 1;
  // When not even the header fits, one row is still asked for, so callers never get 0.
  return 1;
}

bool K_dialog::isPointOnMonitor(K_platformApi* platform, U_evaluator* ev, double x, double y) {
  U_val monitors(false, layoutMonitorRect(platform, ev, false));
  U_array* list = monitors.isArray() ? monitors.getArrayZ() : nullptr;
  for (uint32_t i = 0; list && i < list->length(); ++i) {
    U_array* m = list->arrayAtIndexZ(i);
    if (!m || m->length() < 4) continue;
    const double left = m->doubleAtIndex(0), top = m->doubleAtIndex(1);
    // The left and top edges belong to the monitor, the right and bottom ones do not. With a left
    // of 0 and a width of 1920, x = 1919 is on it and 1920 is not, so a shared edge counts for one
    // monitor only.
    if (left <= x && x < left + m->doubleAtIndex(2) && top <= y && y < top + m->doubleAtIndex(3)) return true;
  }
  return false;
}

// Reads back the attribute that newRow puts on header cells. Null for any other element, and for a
// header cell without a symbol as its key.
U_symbol* K_dialog::chooserHeaderColumnKey(U_map* node) {
  if (!node || nodeTag(node) != S::th.get()) return nullptr;
  U_val key;
  if (nodeAttribute(node, columnKeyAttribute(), &key) != Ok || !key.isSymbol()) return nullptr;
  return key.getSymbolZ();
}

// The object map hangs on the root element, where openChooser puts it first and buildDocument puts
// it again on the new root. The cast is right because queryInterface returns the object itself
// under this name.
K_chooserObject* K_dialog::chooserObjectOfDocument(K_domApi* dom) {
  U_map* root = dom ? dom->root() : nullptr;
  U_map* map = root ? root->mapAtKey(S::tx_data_dash_chooserObject.get()) : nullptr;
  return map ? static_cast<K_chooserObject*>(U::apiFromObjectMap(map, S::chooserObject.get())) : nullptr;
}

K_chooserObject* K_dialog::chooserObjectOfWindow(const U_val& windowValue) {
  if (!windowValue.isMap()) return nullptr;
  K_windowApi* window = windowOfValue(windowValue);
  // The closed test comes before the window's document is asked for, so a closed window gives
  // null.
  if (!window || !U::apiFromObjectMap(windowValue.getMapZ(), S::closedApi.get()) || window->closed()) return nullptr;
  return chooserObjectOfDocument(window->dom());
}

// ---- Opening ----------------------------------------------------------------------------------

U_val K_dialog::openChooser(K_platformApi* platform, U_evaluator* ev, const U_array* args) {
  if (!platform) return U_val(S::error.get());
  U_val parentValue = after(args, S::kw_parent.get());
  K_windowApi* parent = windowOfValue(parentValue);
  U_val placeholder;
  // The window opens on this placeholder; the chooser's own document is built later, at the first
  // content test that finds a renderer.
  U::readFormatArray(&placeholder, dialogTemplate(u"menuSample"), U_array());
  U_val display = U_val::newArray({placeholder, U_val(S::kw_doNotSetVisible.get()), U_val(S::kw_dialogKss.get())});
  if (parent) {
    display.getArrayZ()->push(U_val(S::kw_parent.get()));
    display.getArrayZ()->push(parentValue);
  }
  display.getArrayZ()->push(U_val(S::kw_escapeClosesWindow.get()));
  U_val windowValue = K_platformScript::displayFunction(*platform, display.getArrayZ());
  K_windowApi* window = windowOfValue(windowValue);
  K_domApi* dom = window ? window->dom() : nullptr;
  if (!dom) return U_val(S::error.get());
  // handleCallback looks for this mark before it treats a window's content test as its own.
  window->setProperty(S::provenance.get(), U_val(S::chooser.get()));
  window->setProperty(S::disableClickToActivate.get(), U_val(true));
  U_val player;
  if (ev) ev->lookup(&player, S::uiSoundPlayer_.get());
  dom->setOwner(player);

  // Geometry, into a copy of the arguments. Without a parent the screen's
  // resolution stands in, so that the sizes in points still mean something.
  U_val geometry = copyOfArray(args ? U_val(const_cast<U_array*>(args)) : U_val());
  U_array* g = geometry.getArrayZ();
  double dpi = parent ? parent->pixelsPerInch() : 0;
  // Written as a negated comparison so that a NaN is refused along with zero and negative values.
  // The platform is asked only when the parent gave nothing usable.
  if (!(dpi > 0) && (platform->screenDpi(&dpi) != Ok || !(dpi > 0))) dpi = kFallbackDpi;
  // Three sources, each overriding the one before: this default, the evaluator's value when it is
  // a number, then the option in the arguments.
  double em = 10;
  U_val evEm;
  if (ev) ev->lookup(&evEm, S::emToPoints_.get());
  if (evEm.isNumber()) evEm.doublePermissive(&em);
  numberAfter(args, S::kw_emToPoints.get(), &em);
  window->setEmToPoints(em);
  // Both sizes must be in pixels before newDialogWindow reads the geometry.
  pointsToPixelsOption(g, S::kw_heightPoints.get(), S::kw_height.get(), dpi);
  pointsToPixelsOption(g, S::kw_widthPoints.get(), S::kw_width.get(), dpi);
  newDialogWindow(platform, ev, window, g);
  if (!parent) window->setTopmost(true);

  double x = 0, y = 0;
  // The option is followed by two numbers, x and then y. A position on no monitor is ignored, so
  // that the window does not open out of sight.
  if (numberAfter(args, S::kw_clientPos.get(), &x, 1) && numberAfter(args, S::kw_clientPos.get(), &y, 2) &&
      isPointOnMonitor(platform, ev, x, y))
    window->setClientPos({x, y});
  double width = 0, height = 0;
  if (numberAfter(args, S::kw_clientRect.get(), &width, 1) && numberAfter(args, S::kw_clientRect.get(), &height, 2))
    window->setClientRect({width, height});

  // The object map made next owns the chooser, and releaseObject deletes it when the map lets go.
  // The chooser must know its map before any document is built, because expression() puts that map
  // into the event actions.
  auto* chooser = new K_chooserObject(platform, ev, dom, window, args, dpi, parent ? parentValue : U_val());
  U_val map = U_val::newObjectMap(S::chooserObject.get(), chooser, chooser);
  chooser->setObjectMap(map.getMapZ());
  window->addEventHandlerObject(chooser);
  window->setCallbackHandler(chooser);
  U_val rowSource = after(args, S::kw_rowSource.get());
  // The owner is registered under the same id that send() passes with each command.
  if (K_callbackHandlerApi* handler = callbackHandlerOf(rowSource))
    dom->setDialogObject(intOption(args, S::kw_rowSourceCallbackId.get(), -1), handler);

  double remAdjustment = 1;
  numberAfter(args, S::kw_remAdjustment.get(), &remAdjustment);
  // With an em of 10 and an adjustment of 1.2 the window opens at 12. The chooser keeps that 12 as
  // the base against which currentRemAdjustment measures later changes.
  const double openingEm = window->emToPoints() * remAdjustment;
  window->setEmToPoints(openingEm);
  chooser->setOpeningEm(openingEm);

  // The placeholder's root holds the map from here on, so the chooser outlives this function's own
  // reference.
  if (U_map* root = dom->root()) root->setAtKey(S::tx_data_dash_chooserObject.get(), map);
  window->setMinMaxBoxes(false);
  // Shown only now, with geometry, handlers and chooser in place.
  window->setVisible(true);
  dom->playUiSound(S::contextMenuOpen.get(), U_val());
  return windowValue;
}

// ---- The object ---------------------------------------------------------------------------------

K_chooserObject::K_chooserObject(K_platformApi* platform, U_evaluator* ev, K_domApi* dom, K_windowApi* window,
                                 const U_array* args, double dpi, const U_val& parent)
    : dpi_(dpi), parent_(parent), ev_(ev), dom_(dom), window_(window), platform_(platform) {
  ++gLiveChoosers;
  rowSource_ = after(args, S::kw_rowSource.get());
  U_val classes = after(args, S::kw_kmlElementClasses.get());
  if (classes.isArray()) rootClasses_ = copyOfArray(classes);
  numberAfter(args, S::kw_remAdjustment.get(), &remAdjustment_);
  formattedRows_ = U_val::newArray();
  assembledRowIds_ = U_val::newArray();
  callbackId_ = intOption(args, S::kw_rowSourceCallbackId.get(), -1);
  columnWidths_ = copyOfArray(after(args, S::kw_formattedColumnWidths.get()));
  customSelectorCollectionId_ = intOption(args, S::kw_customSelectorCollectionId.get(), -1);
  collectionSelectorId_ = intOption(args, S::kw_collectionSelectorId.get(), -1);
  U_val handler = after(args, S::kw_customSelectorDomEventHandlerNonReferencingObject.get());
  // Without a handler the collection selector is switched off, whatever id was given.
  if (handler.isMap()) customSelectorHandler_ = handler;
  else collectionSelectorId_ = -1;
  // Empty until the owner answers: no made-up text on the button.
  collectionSelectorText_ = U_val(u"");
  hoverColumnOption_ = intOption(args, S::kw_hoverColumnIndex.get(), -1);
  U_val phrase = after(args, S::kw_initialFilterPhrase.get());
  // Anything but a text counts as an empty phrase, so filterText_ is a text from the start.
  filterText_ = U_val::newText(K_chooserText::isText(phrase) ? phrase.getWcsPermissive() : u"");
}

K_chooserObject::~K_chooserObject() {
  stopHoverTimer();
  bar_.reset();
  --gLiveChoosers;
}

int32_t K_chooserObject::liveCount() { return gLiveChoosers; }

// The object is gone after this call, so the caller must not touch it again.
int K_chooserObject::releaseObject(U_map*, void*) {
  delete this;
  return Ok;
}

// Each interface is cast to its own type before it becomes a void pointer, since the bases of one
// object can lie at different addresses. A caller must cast back to exactly the type it asked for;
// an unknown name gives null.
void* K_chooserObject::queryInterface(U_symbol* interfaceName, U_map*, void*) {
  if (interfaceName == S::handleDomEventOptionalArgsApi.get())
    return static_cast<K_handleDomEventOptionalArgsApi*>(this);
  if (interfaceName == S::callbackHandlerApi.get()) return static_cast<K_callbackHandlerApi*>(this);
  if (interfaceName == S::chooserObject.get()) return this;
  return nullptr;
}

// The action put on the document's elements so that their events reach this object. It needs
// objectMap_ to be set.
U_val K_chooserObject::expression() const {
  return U_val::newArray({U_val(S::handleDomEventOptionalArgs.get()), U_val(objectMap_), U_val(S::event_.get())});
}

void K_chooserObject::invalidate() {
  if (dom_) dom_->invalidate();
}

double K_chooserObject::currentRemAdjustment() const {
  // An opening em below 1, such as one not yet set, would make the quotient meaningless or divide
  // by zero, so the plain adjustment is returned. Otherwise, opened at 12 with an adjustment of
  // 1.2 and now at 15, the result is 15 * 1.2 / 12 = 1.5.
  if (openingEm_ < 1 || !window_) return remAdjustment_;
  return window_->emToPoints() * remAdjustment_ / openingEm_;
}

// Subjects other than the window are accepted and ignored. Of the window's messages only the
// content test is handled here; the others go on to the document.
int K_chooserObject::handleCallback(U_val* out, int32_t id, U_symbol* subject, const U_val& argument) {
  if (out) *out = U_val();
  if (subject != S::window.get()) return Ok;
  const bool isChooser = window_ && window_->property(S::provenance.get()).isSymbol() &&
                         window_->property(S::provenance.get()).getSymbolZ() == S::chooser.get();
  if (isChooser && argument.isSymbol() && argument.getSymbolZ() == S::testAndUpdateWindowContent.get()) {
    testAndUpdateWindowContent(dom_ ? dom_->renderer() : nullptr);
    return Ok;
  }
  return dom_ ? dom_->windowCallback(out, id, subject, argument) : Ok;
}

// ---- Owner commands -----------------------------------------------------------------------------

U_val K_chooserObject::send(U_symbol* command, std::initializer_list<U_val> entries) {
  // The command and its entries travel in one map, which is also returned: the owner answers by
  // changing entries in it. Undefined means that there was no owner to ask.
  K_callbackHandlerApi* handler = callbackHandlerOf(rowSource_);
  if (!handler) return U_val();
  U_val map = U_val::newMap();
  map.getMapZ()->setAtKey(S::command.get(), U_val(command));
  // The entries are key and value in turn. A last key without a value is left out, because the
  // loop needs both.
  for (auto it = entries.begin(); it != entries.end() && it + 1 != entries.end(); it += 2)
    map.getMapZ()->setAtKey(*it, *(it + 1));
  U_val ignored;
  handler->handleCallback(&ignored, callbackId_, S::chooser.get(), map);
  return map;
}

int K_chooserObject::sendTestAndUpdateFormattedRows() {
  // The current state goes out and is read back from the same map, so whatever the owner leaves
  // alone keeps its value.
  U_val answer =
      send(S::testAndUpdateFormattedRows.get(),
           {U_val(S::formattedRows.get()), formattedRows_, U_val(S::assembledRowIds.get()), assembledRowIds_,
            U_val(S::numAssembledRows.get()), U_val(int(numAssembledRows_)), U_val(S::scrollPosY.get()),
            U_val(int(scrollPosY_)), U_val(S::rectY.get()), U_val(int(rowsThatFit_)), U_val(S::generation.get()),
            U_val(int(generation_)), U_val(S::customFilterString.get()), filterText_});
  if (!answer.isMap()) return 1;
  U_map* m = answer.getMapZ();
  int32_t n = 0;
  U_val v = m->valAtKey(S::generation.get());
  // An answer of the wrong kind is passed over and the old value stays; the same holds for each
  // entry below.
  if (v.isNumber() && m->intAtKeyPermissive(S::generation.get(), &n) == Ok) generation_ = n;
  v = m->valAtKey(S::numAssembledRows.get());
  // A negative count becomes 0, so that the scroll bar's total cannot fall below its fixed part.
  if (v.isNumber() && m->intAtKeyPermissive(S::numAssembledRows.get(), &n) == Ok) numAssembledRows_ = std::max(n, 0);
  v = m->valAtKey(S::formattedRows.get());
  if (v.isArray()) formattedRows_ = v;
  v = m->valAtKey(S::assembledRowIds.get());
  if (v.isArray()) assembledRowIds_ = v;
  // Not sent with the question, so the column keys change only when the owner adds them to the
  // answer.
  v = m->valAtKey(formattedColumnKeysName());
  if (v.isArray()) columnKeys_ = v;
  return Ok;
}

int K_chooserObject::chooseRow() {
  const U_array* ids = assembledRowIds_.isArray() ? assembledRowIds_.getArrayZ() : nullptr;
  // The sign is tested before the cast, since a cursor of -1 would turn into a huge unsigned
  // index. With no such row nothing is sent and the result is 1.
  if (!ids || cursorRow_ < 0 || uint32_t(cursorRow_) >= ids->length()) return 1;
  if (!callbackHandlerOf(rowSource_)) return 1;
  send(S::chooseRow.get(), {U_val(S::assembledRowId.get()), ids->valAtIndex(uint32_t(cursorRow_))});
  return Ok;
}

// ---- The content test -----------------------------------------------------------------------------

int K_chooserObject::testAndUpdateWindowContent(K_domRendererApi* renderer) {
  if (!renderer || !dom_) return 1;
  const double dpi = renderer->pixelsPerInch();
  const double em = renderer->emToPoints();
  const double width = renderer->pageWidth();
  const double height = renderer->pageHeight();
  // Must come before the question to the owner, which carries this number along.
  rowsThatFit_ = K_dialog::chooserRowsThatFit(dpi, em, height);
  sendTestAndUpdateFormattedRows();
  // These three decide whether the rows are built again. Height alone does not count: with an em
  // of 10, heights of 300 and 305 both give 11 rows, and then only the scroll bar follows.
  if (rowsThatFit_ != lastBuiltRows_ || width != lastBuiltWidth_ || generation_ != lastBuiltGeneration_)
    dom_->invalidate();
  // True while no content update is requested; refreshDocument requests one when it has finished.
  if (!dom_->isContentUpdateRequested()) {
    refreshDocument(width, height, rowsThatFit_);
  } else if (height != lastBuiltHeight_) {
    updateScrollBar(scrollThumbFraction(height, kScrollButtonPoints), rowsThatFit_);
    lastBuiltHeight_ = height;
  }
  return Ok;
}

int K_chooserObject::refreshDocument(double width, double height, int32_t rows) {
  // Recorded before the building, because updateScrollBar asks the owner again and may bring a
  // newer generation. The next test then sees the difference and builds once more.
  lastBuiltRows_ = rows;
  lastBuiltGeneration_ = generation_;
  lastBuiltWidth_ = width;
  // The whole document is built just once. Later refreshes replace the rows and update the bars,
  // so the filter input stays the same element while the user types in it.
  if (!root_) {
    buildDocument(height);
  } else {
    buildRows();
    updateCustomSelectors(1);
    updateCollectionSelector();
    updateScrollBar(scrollThumbFraction(height, kScrollButtonPoints), rowsThatFit_);
  }
  lastBuiltHeight_ = height;
  dom_->requestContentUpdate();
  return Ok;
}

void K_chooserObject::buildDocument(double height) {
  U_val action = expression();
  U_map* root = dom_->newElementWithClass(S::kml.get(), S::chooser.get());
  const U_array* classes = rootClasses_.isArray() ? rootClasses_.getArrayZ() : nullptr;
  // Entries that are not symbols are skipped.
  for (uint32_t i = 0; classes && i < classes->length(); ++i)
    if (U_symbol* c = classes->symbolAtIndexZ(i)) dom_->addClass(root, c);
  dom_->setAttribute(root, S::buttonDown.get(), action);
  U_map* body = dom_->newElement(S::body.get());
  U_map* panel = nullptr;
  U_map* bar = nullptr;
  dom_->newVerticalScrollBar(&panel, &bar, nullptr);
  U_map* top = dom_->newElementWithClass(S::n_div.get(), S::topPanel.get());
  U_map* table = dom_->newElement(S::table.get());
  U_map* tbody = dom_->newElement(S::tbody.get());
  U_map* cover = dom_->newElementWithClass(S::n_div.get(), S::bottomCover.get());
  U_map* group = dom_->newElementWithClass(S::span.get(), S::filterGroup.get());
  U_map* input = dom_->newElementWithClass(S::input.get(), S::filter.get());
  dom_->setAttribute(input, S::value.get(), U_val::newText(filterText_.getWcsPermissive()));
  dom_->setAttribute(input, S::backupValue.get(), U_val::newText(u""));
  for (U_symbol* event : {S::specialKeyDown.get(), S::losingFocus.get(), S::buttonDown.get(), S::character.get(),
                          S::keyDown.get(), S::rightButtonDown.get()})
    dom_->setAttribute(input, event, action);
  // The tree is root, body, then panel and scroll bar side by side; the panel holds the top part
  // with the filter, the table and the cover, in that order.
  dom_->appendChild(group, input);
  dom_->appendChild(top, group);
  dom_->appendChild(table, tbody);
  dom_->appendChild(panel, top);
  dom_->appendChild(panel, table);
  dom_->appendChild(panel, cover);
  dom_->appendChild(body, panel);
  dom_->appendChild(body, bar);
  dom_->appendChild(root, body);
  dom_->attachScrollBarHandler(S::handleDomEventOptionalArgs.get(), bar, objectMap_, true);
  // The new root holds the chooser before the placeholder lets it go.
  root->setAtKey(S::tx_data_dash_chooserObject.get(), U_val(objectMap_));

  // Kept for later updates: buildRows needs tbody_, updateScrollBar needs scrollBar_, and a set
  // root_ tells refreshDocument that the document exists.
  root_ = root;
  body_ = body;
  scrollPanel_ = panel;
  scrollBar_ = bar;
  topPanel_ = top;
  table_ = table;
  tbody_ = tbody;
  bottomCover_ = cover;
  filterGroup_ = group;
  filterInput_ = input;
  dom_->setDocument(root, true);
  // Gives up the references from creating the nodes, children before parents. This must wait until
  // setDocument has the root, which holds the others through the appended children.
  for (U_map** node : {&input, &group, &cover, &tbody, &table, &top, &bar, &panel, &body, &root})
    K_domApi::releaseNode(node);
  U_val sheets = U_val::newArray({U_val(u"kml/k_scroll_bar_style.kss"), U_val(u"kml/k_table_style01.kss"),
                                  U_val(u"kml/k_table_style01b.kss"), U_val(u"kml/k_table_style01c.kss")});
  K_domApi::applyHotReloadStyles(dom_, sheets);
  // The input can take the focus only once it is part of the window's document.
  dom_->setFocus(filterInput_, false);
  dom_->presetTextSelection(filterInput_, 1, false, -1);

  // The parts that depend on the owner's answers are filled in last, through the members set
  // above.
  updateCustomSelectors(1);
  updateCollectionSelector();
  buildRows();
  updateScrollBar(scrollThumbFraction(height, kScrollButtonPoints), rowsThatFit_);
}

// Row 0 is the header and the others are data rows. The caller gets a reference to the new row and
// must release it after attaching it.
U_map* K_chooserObject::newRow(uint32_t i, const U_array* cells, double widthSum, const U_array* header) {
  U_val action = expression();
  U_map* tr = dom_->newElement(S::tr.get());
  if (i >= 1) {
    dom_->setAttribute(tr, S::buttonDown.get(), action);
    // The pressed row holds the pointer until the release, wherever it is.
    dom_->setAttribute(tr, S::buttonStateUp.get(), action);
    // The row's number in the whole list: scrolled to 20, the third data row is 20 + 3 - 1 = 22.
    // Stripes and selection use this number, so they move with their rows when the list scrolls.
    const int32_t row = scrollPosY_ + int32_t(i) - 1;
    if (row % 2 != 0) dom_->addClass(tr, S::odd.get());
    if (row == cursorRow_) dom_->addClass(tr, S::selected.get());
  }
  const U_array* widths = columnWidths_.isArray() ? columnWidths_.getArrayZ() : nullptr;
  const uint32_t numCells = cells ? cells->length() : 0;
  for (uint32_t c = 0; c < numCells; ++c) {
    U_val cell = cells->valAtIndex(c);
    U_map* node = nullptr;
    if (i == 0) {
      node = dom_->newElement(S::th.get());
      if (U_map* text = dom_->newTextNode(textValueOf(cell))) {
        dom_->appendChild(node, text);
        K_domApi::releaseNode(&text);
      }
      const U_array* keys = columnKeys_.isArray() ? columnKeys_.getArrayZ() : nullptr;
      // A header cell beyond the keys, or whose key is no symbol, gets neither the attribute nor
      // the press action.
      if (U_symbol* key = keys && c < keys->length() ? keys->symbolAtIndexZ(c) : nullptr) {
        dom_->setAttribute(node, columnKeyAttribute(), U_val(key));
        if (customSelectorHandler_.isMap())
          dom_->setAttribute(
              node, S::buttonDown.get(),
              U_val::newArray({U_val(S::handleDomEvent.get()), customSelectorHandler_, U_val(S::event_.get())}));
      }
      // Three cells without any widths arrive with a sum of 1, so each gets 1/3, stored as
      // 0.333333. Widths of 100 and 200 give a sum of 300 and fractions of 0.333333 and 0.666667.
      // buildRows keeps the sum above zero for this division.
      double w = header && header->length() ? widthSum / double(header->length()) : 1;
      if (widths && c < widths->length()) widths->valAtIndex(c).doublePermissive(&w);
      dom_->setStyleProperty(node, S::widthFraction.get(), U_val(std::round(w / widthSum * 1e6) / 1e6), true);
    } else if (cell.isArray() && !cell.getArrayZ()->isString()) {
      node = dom_->newNodeFromKml(cell, false);
      if (node) dom_->setAttribute(node, S::cursorPosition.get(), action);
    } else {
      node = dom_->newElement(S::td.get());
      if (U_map* text = dom_->newTextNode(textValueOf(cell))) {
        dom_->appendChild(node, text);
        K_domApi::releaseNode(&text);
      }
      dom_->setAttribute(node, S::cursorPosition.get(), action);
    }
    // Markup that gives no node leaves its cell out, and the rest of the row is still built.
    if (!node) continue;
    dom_->appendChild(tr, node);
    K_domApi::releaseNode(&node);
  }
  return tr;
}

void K_chooserObject::buildRows() {
  if (!tbody_) return;
  const U_array* rows = formattedRows_.isArray() ? formattedRows_.getArrayZ() : nullptr;
  const uint32_t n = rows ? rows->length() : 0;
  const U_array* header = n ? rows->arrayAtIndexZ(0) : nullptr;
  const uint32_t headerCells = header ? header->length() : 0;
  // A missing width counts as the sum over the number of cells.
  const U_array* widths = columnWidths_.isArray() ? columnWidths_.getArrayZ() : nullptr;
  // Only as many widths count as the header has cells, so surplus widths do not shrink the visible
  // columns.
  double sum = sumOfNumbers(widths, headerCells);
  // Keeps newRow from dividing by zero when there are no widths or they add up to nothing.
  if (headerCells == 0 || !(sum > 0)) sum = 1;
  for (uint32_t i = 0; i < n; ++i) {
    const U_array* cells = rows->arrayAtIndexZ(i);
    U_map* tr = newRow(i, cells, sum, header);
    // Each row takes the place of the old one at its index, and rows beyond the old end are
    // appended. With 12 old rows and 8 new ones, 8 are replaced and the loop below removes the
    // last 4; with no rows it empties the table.
    if (U_map* old = nodeChildAt(tbody_, i)) dom_->replaceChild(tbody_, &old, tr);
    else dom_->appendChild(tbody_, tr);
    K_domApi::releaseNode(&tr);
  }
  while (nodeNumChildren(tbody_) > n) dom_->removeChildAt(tbody_, nodeNumChildren(tbody_) - 1);
}

int K_chooserObject::updateScrollBar(double minimumThumb, int32_t rowsThatFit) {
  // Asks again so that the thumb is sized by the owner's latest count of rows.
  sendTestAndUpdateFormattedRows();
  U_map* track = scrollBar_ ? dom_->findNodeWithClass(scrollBar_, S::vertScrollTrack.get()) : nullptr;
  U_map* above = nodeChildAt(track, 0);
  U_map* thumbNode = nodeChildAt(track, 1);
  if (!above || !thumbNode) return 1;
  // With 98 rows the total is 100. If 10 fit, the thumb is 0.1 unless the minimum is larger, and
  // 90 stay hidden. Scrolled to 45, the space above is 0.9 * 45 / 90 = 0.45.
  const double total = double(numAssembledRows_) + 2;
  const double shown = std::min(double(rowsThatFit), total);
  const double thumb = shown >= total ? 1 : std::min(1.0, std::max(shown / total, minimumThumb));
  const double hidden = total - shown;
  // The position is capped at the hidden rows, so the space above and the thumb together never
  // pass 1. When everything fits, the thumb fills the track and the space above is 0.
  const double offset = hidden > 0 ? (1 - thumb) * std::min(double(scrollPosY_), hidden) / hidden : 0;
  dom_->setStyleProperty(thumbNode, S::heightFraction.get(), U_val(thumb), true);
  dom_->setStyleProperty(above, S::heightFraction.get(), U_val(offset), true);
  return Ok;
}

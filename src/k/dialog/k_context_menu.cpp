// Opening context menus, placing them on their monitor, and the sub-menus
// their managers open on hover.
#include "k/dialog/k_context_menu.h"

#include <algorithm>
#include <cmath>

#include "k/dialog/k_context_menu_scroll.h"
#include "k/dialog/k_dialog_data.h"
#include "k/dialog/k_dialog_options.h"
#include "k/dialog/k_dialog_window.h"
#include "k/dialog/k_ui_context.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_platform_script_functions.h"
#include "k/platform/k_platform_api.h"
#include "k/text/k_time_text.h"
#include "k/window/k_window_api.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

using K_dialogOptions::windowOfValue;

// A menu's options follow its item list, which is element 0.
U_val after(const U_array* options, U_symbol* option) { return K_dialogOptions::after(options, option, 1, 1); }
bool numberAfter(const U_array* options, U_symbol* option, double* out) {
  return K_dialogOptions::numberAfter(options, option, out, 1, 1);
}
void setOption(U_array* options, U_symbol* option, const U_val& value) {
  K_dialogOptions::setOption(options, option, value, 1);
}

constexpr double kTimerSeconds = 0.05;
constexpr double kOpenAfterSeconds = 0.1;
constexpr double kCloseAfterSeconds = 0.2;
constexpr double kMonitorMargin = 64;

U_val fromTemplate(const char16_t* name, std::initializer_list<U_val> args) {
  U_array list(args);
  U_val out;
  U::readFormatArray(&out, K_dialog::dialogTemplate(name), list);
  return out;
}

U_val templateValue(const char16_t* name) { return fromTemplate(name, {}); }

bool has(const U_array* options, U_symbol* option) { return options && options->indexOf(U_val(option)) >= 1; }

// Replaces the symbol myInputAction by the action, wherever it stands.
void fillAction(U_array* tree, const U_val& action) {
  for (uint32_t i = 0; tree && i < tree->length(); ++i) {
    U_val element = tree->valAtIndex(i);
    if (element.isSymbol() && element.getSymbolZ() == S::myInputAction.get()) {
      tree->setAtIndex(i, action);
    } else if (element.isArray()) {
      fillAction(element.getArrayZ(), action);
    }
  }
}

bool isSubMenuStructure(const U_val& value) {
  return value.isArray() && value.getArrayZ()->length() > 0 &&
         value.getArrayZ()->symbolAtIndexZ(0) == S::children.get();
}

const char16_t* buttonClass(bool disabled, bool hotKey) {
  if (disabled && hotKey) return K_dialog::dialogTemplate(u"menuClassDisabledHotKey");
  if (hotKey) return K_dialog::dialogTemplate(u"menuClassHotKey");
  if (disabled) return K_dialog::dialogTemplate(u"menuClassDisabled");
  return u"";
}

struct BuiltMenu {
  U_val kml;
  int32_t items = 0;
  int32_t dividers = 0;
  // Sub-menu parents: position among the items div's children, structure.
  std::vector<std::pair<uint32_t, U_val>> parents;
};

BuiltMenu buildMenu(U_evaluator* ev, const U_array* items) {
  BuiltMenu menu;
  menu.kml = templateValue(u"menuDocument");
  // The body is the root's last element, the items div the body's.
  U_array* root = menu.kml.getArrayZ();
  U_array* body = root->arrayAtIndexZ(root->length() - 1);
  U_array* div = body->arrayAtIndexZ(body->length() - 1);
  const char16_t* checkText = u"\u25CF";
  for (uint32_t i = 0; i < items->length(); ++i) {
    U_array* item = items->arrayAtIndexZ(i);
    if (!item) continue;
    if (item->symbolAtIndexZ(0) == S::separator.get()) {
      div->push(templateValue(u"menuDivider"));
      ++menu.dividers;
      continue;
    }
    const char16_t* label = K_string::scriptText(item->valAtIndex(0));
    if (!label) continue;
    const bool disabled = item->valAtIndex(1).isTruthy();
    const bool checked = item->valAtIndex(2).isTruthy();
    U_val action = item->valAtIndex(4);
    const char16_t* hotKey = K_string::scriptText(item->valAtIndex(5));
    U_val check(K_dialog::dialogTemplate(checked ? u"menuCheckChecked" : u"menuCheckUnchecked"));
    U_val text(checked ? checkText : u"");
    U_val translated(K_dialog::localizeInContext(ev, label));
    U_val node;
    if (isSubMenuStructure(action)) {
      const bool empty = K_dialog::isEmptySubMenuStructure(action);
      node = fromTemplate(u"menuSubParent", {U_val(buttonClass(empty || disabled, !empty)), check, text, translated,
                                             U_val(K_dialog::dialogTemplate(u"menuSubArrow"))});
      fillAction(node.getArrayZ(), U_val());
      menu.parents.emplace_back(uint32_t(menu.items + menu.dividers), action);
    } else {
      const bool withHotKey = hotKey != nullptr && *hotKey;
      node = fromTemplate(u"menuItem", {U_val(buttonClass(disabled, withHotKey)), check, text, translated,
                                        U_val(hotKey ? hotKey : u"")});
      fillAction(node.getArrayZ(), action);
    }
    if (!node.isArray()) continue;
    div->push(node);
    ++menu.items;
  }
  return menu;
}

double dpiOf(K_platformApi* platform, K_windowApi* parent, bool* known) {
  *known = true;
  if (parent) {
    double dpi = parent->pixelsPerInch();
    if (dpi > 0) return dpi;
  }
  double screen = 0;
  if (platform && platform->screenDpi(&screen) == Ok && screen > 0) return screen;
  *known = false;
  return 100;
}

// The number the option holds, else the fallback.
double optionNumber(const U_array* options, U_symbol* option, double fallback) {
  double v = fallback;
  numberAfter(options, option, &v);
  return v;
}

}  // namespace

// ---- Items ----------------------------------------------------------------------------

int K_dialog::setMenuItemsChecked(U_array* items, U_symbol* id, bool checked) {
  for (uint32_t i = 0; items && i < items->length(); ++i) {
    U_array* item = items->arrayAtIndexZ(i);
    if (item && item->length() > 3 && item->symbolAtIndexZ(3) == id) item->setAtIndex(2, U_val(checked));
  }
  return Ok;
}

bool K_dialog::isEmptySubMenuStructure(const U_val& structure) {
  if (!structure.isArray()) return false;
  const U_array* s = structure.getArrayZ();
  return s->length() == 0 || (s->length() == 3 && s->symbolAtIndexZ(1) == S::kw_widthPoints.get());
}

// ---- Geometry ---------------------------------------------------------------------------

bool K_dialog::monitorContainingPoint(K_platformApi* platform, U_evaluator* ev, double x, double y, MonitorRect* out) {
  U_val monitors(false, layoutMonitorRect(platform, ev, false));
  U_array* list = monitors.getArrayZ();
  for (uint32_t i = 0; list && i < list->length(); ++i) {
    U_array* m = list->arrayAtIndexZ(i);
    if (!m || m->length() < 4) continue;
    MonitorRect r{m->doubleAtIndex(0), m->doubleAtIndex(1), m->doubleAtIndex(2), m->doubleAtIndex(3)};
    if (r.left <= x && x < r.left + r.width && r.top <= y && y <= r.top + r.height) {
      *out = r;
      return true;
    }
  }
  return false;
}

double K_dialog::menuScrollBarWidth(K_platformApi* platform) {
  double dpi = 0;
  if (!platform || platform->screenDpi(&dpi) != Ok || dpi <= 0) dpi = 72;
  return std::floor(roundedToNearestPixel(14, dpi) * dpi / 72 + 0.5);
}

K_dialog::MenuFit K_dialog::limitMenuRowsBelowPoint(K_platformApi* platform, U_evaluator* ev, double x, double y,
                                                    double dividerHeight, double itemHeight, int32_t dividers,
                                                    int32_t items) {
  MenuFit fit{items, 0, y, false};
  MonitorRect m;
  if (items <= 0 || itemHeight <= 0 || !monitorContainingPoint(platform, ev, x, y, &m)) return fit;
  const double space = std::floor(m.height - kMonitorMargin - (y - m.top) + 0.5);
  if (space >= items * itemHeight + dividers * dividerHeight) return fit;
  const int32_t rows = std::max(int32_t(std::floor(space / itemHeight)), int32_t(1));
  if (rows >= items) return fit;
  fit.visibleRows = rows;
  fit.extraWidth = menuScrollBarWidth(platform);
  fit.changed = true;
  return fit;
}

K_dialog::MenuFit K_dialog::fitMenuOnMonitorVertically(K_platformApi* platform, U_evaluator* ev, double x, double y,
                                                       double dividerHeight, double itemHeight, int32_t dividers,
                                                       int32_t items) {
  MenuFit fit{items, 0, y, false};
  MonitorRect m;
  if (items < 2 || itemHeight <= 0 || !monitorContainingPoint(platform, ev, x, y, &m)) return fit;
  const double total = dividers * dividerHeight + items * itemHeight;
  if (std::floor(m.height - kMonitorMargin - (y - m.top) + 0.5) >= total) return fit;
  const double room = std::floor(m.height - kMonitorMargin + 0.5);
  fit.changed = true;
  if (room < total) {
    const int32_t rows = int32_t(std::floor((room - kMonitorMargin) / itemHeight));
    fit.visibleRows = std::min(std::max(rows, int32_t(1)), items - 1);
    fit.extraWidth = menuScrollBarWidth(platform);
    fit.y = m.top + kMonitorMargin;
  } else {
    fit.y = m.top + m.height - kMonitorMargin - total - 1;
  }
  return fit;
}

double K_dialog::subMenuLeft(const MonitorRect& monitor, double itemLeft, double itemWidth, double subMenuWidth) {
  return itemLeft - monitor.left > monitor.width / 2 ? itemLeft - subMenuWidth : itemLeft + itemWidth;
}

// ---- Opening ------------------------------------------------------------------------------

U_val K_dialog::openContextMenu(K_platformApi* platform, U_evaluator* ev, const U_array* args) {
  if (!platform) return U_val(S::error.get());
  U_val itemsValue = args && args->length() > 0 ? args->valAtIndex(0) : U_val();
  BuiltMenu menu;
  if (itemsValue.isArray()) {
    menu = buildMenu(ev, itemsValue.getArrayZ());
  } else {
    menu.kml = templateValue(u"menuSample");
  }
  U_val parentValue = after(args, S::kw_parent.get());
  K_windowApi* parent = windowOfValue(parentValue);
  U_val display = U_val::newArray({menu.kml, U_val(S::kw_doNotSetVisible.get()), U_val(S::kw_dialogKss.get()),
                                   U_val(S::kw_noTitle.get()), U_val(S::kw_thinBorder.get())});
  if (parent) {
    display.push(U_val(S::kw_parent.get()));
    display.push(parentValue);
  }
  display.push(U_val(S::kw_escapeClosesWindow.get()));
  U_val windowValue = K_platformScript::displayFunction(*platform, display.getArrayZ());
  K_windowApi* window = windowOfValue(windowValue);
  K_domApi* dom = window ? window->dom() : nullptr;
  if (!dom) return U_val(S::error.get());
  window->setProperty(S::provenance.get(), U_val(S::contextMenu.get()));
  window->setProperty(S::disableClickToActivate.get(), U_val(true));
  U_val player;
  if (ev) ev->lookup(&player, S::uiSoundPlayer_.get());
  dom->setOwner(player);

  U_map* items = dom->findNodeWithClass(nullptr, S::k_contextMenuItems.get());
  for (const auto& [index, structure] : menu.parents)
    if (U_map* div = nodeChildAt(items, index)) div->setAtKey(S::tx_data_dash_subMenuStructure.get(), structure);

  // Geometry, into a copy of the arguments.
  U_val geometry = U_val::newArray();
  for (uint32_t i = 0; args && i < args->length(); ++i) geometry.push(args->valAtIndex(i));
  U_array* g = geometry.getArrayZ();
  bool dpiKnown = false;
  const double dpi = dpiOf(platform, parent, &dpiKnown);
  double emToPoints = 10;
  U_val evEm;
  if (ev) ev->lookup(&evEm, S::emToPoints_.get());
  if (evEm.isNumber()) evEm.doublePermissive(&emToPoints);
  emToPoints = optionNumber(args, S::kw_emToPoints.get(), emToPoints);
  window->setEmToPoints(emToPoints);
  double dividerPoints = 0, itemRem = 0;
  const bool heights = dpiKnown && numberAfter(args, S::kw_dividerHeightPrp.get(), &dividerPoints) &&
                       numberAfter(args, S::kw_menuItemHeightRemp.get(), &itemRem);
  const double itemHeight = heights ? roundedToNearestPixel(itemRem * emToPoints, dpi) * dpi / 72 : 0;
  const double dividerHeight = heights ? roundedToNearestPixel(dividerPoints, dpi) * dpi / 72 : 0;
  double fullHeight = heights ? menu.items * itemHeight + menu.dividers * dividerHeight : 300;

  double x = 0, y = 0;
  const bool point = numberAfter(args, S::kw_x.get(), &x) && numberAfter(args, S::kw_y.get(), &y);
  const U_val nudgeValue = after(args, S::kw_nudgeAndFlip.get());
  const bool nudge = !has(args, S::kw_nudgeAndFlip.get()) || nudgeValue.isTruthy();
  MenuFit fit{menu.items, 0, y, false};
  if (point && !nudge && heights) {
    if (after(args, S::kw_adjustVerticalIfNecessary.get()).isTruthy())
      fit = fitMenuOnMonitorVertically(platform, ev, x, y, dividerHeight, itemHeight, menu.dividers, menu.items);
    if (!fit.changed)
      fit = limitMenuRowsBelowPoint(platform, ev, x, y, dividerHeight, itemHeight, menu.dividers, menu.items);
  }
  double height = fullHeight;
  if (heights) {
    height = fit.changed && fit.visibleRows < menu.items ? fit.visibleRows * itemHeight : fullHeight;
    height = std::floor(height + 0.5);
    setOption(g, S::kw_height.get(), U_val(height));
  }
  const double widthPoints = optionNumber(args, S::kw_widthPoints.get(), 300);
  const double width = std::floor(widthPoints * dpi / 72 + 0.5) + fit.extraWidth;
  const int widthAt = g->indexOf(U_val(S::kw_widthPoints.get()));
  if (widthAt >= 1) g->setAtIndex(uint32_t(widthAt), U_val(S::kw_width.get()));
  setOption(g, S::kw_width.get(), U_val(width));
  if (fit.visibleRows < menu.items && items)
    makeMenuScrollable(dom, ev, items, fit.visibleRows, menu.items, height * 72 / dpi, nullptr);

  MonitorRect m;
  if (point && monitorContainingPoint(platform, ev, x, fit.y, &m)) {
    x = std::floor(x + 0.5);
    y = std::floor(fit.y + 0.5);
    if (nudge) {
      x = (x - m.left) + width > m.width ? x - width - 8 : x + 8;
      if ((y - m.top) + height > m.height) y -= height;
    }
    y = std::max(y, m.top);
    setOption(g, S::kw_x.get(), U_val(x));
    setOption(g, S::kw_y.get(), U_val(y));
  }
  newDialogWindow(platform, ev, window, g);
  if (!parent) window->setTopmost(true);

  auto* manager =
      new K_subMenuManagerObject(dpi, dom, window, platform, ev, parentValue, after(args, S::kw_dividerHeightPrp.get()),
                                 after(args, S::kw_menuItemHeightRemp.get()), after(args, S::kw_emToPoints.get()));
  U_val managerMap = U_val::newObjectMap(S::dialogObject.get(), manager, manager);
  if (U_map* root = dom->root()) root->setAtKey(S::tx_data_dash_subMenuManager.get(), managerMap);
  manager->startTimer();
  // The menu's keys go to its manager (Escape included, which closes it).
  if (U_map* body = dom->findNodeWithTag(nullptr, S::body.get()))
    dom->setAttribute(
        body, S::specialKeyDown.get(),
        U_val::newArray({U_val(S::handleDomEventOptionalArgs.get()), managerMap, U_val(S::event_.get())}));

  dom->invalidate();
  window->setMinMaxBoxes(false);
  window->setVisible(true);
  dom->playUiSound(S::contextMenuOpen.get(), U_val());
  return windowValue;
}

// ---- The sub-menu manager -------------------------------------------------------------------

K_subMenuManagerObject::K_subMenuManagerObject(double dpi, K_domApi* dom, K_windowApi* window, K_platformApi* platform,
                                               U_evaluator* ev, const U_val& parent, const U_val& dividerHeight,
                                               const U_val& itemHeight, const U_val& emToPoints)
    : dpi_(dpi),
      dom_(dom),
      window_(window),
      ev_(ev),
      platform_(platform),
      parent_(parent),
      dividerHeight_(dividerHeight),
      itemHeight_(itemHeight),
      emToPoints_(emToPoints) {}

K_subMenuManagerObject::~K_subMenuManagerObject() {
  if (timerId_ && platform_) platform_->killTimer(timerId_);
  timerId_ = 0;
}

int K_subMenuManagerObject::handleCallback(U_val* out, int32_t, U_symbol*, const U_val&) {
  if (out) *out = U_val(true);
  return Ok;
}

int K_subMenuManagerObject::releaseObject(U_map*, void*) {
  delete this;
  return Ok;
}

int K_subMenuManagerObject::startTimer() {
  if (timerId_) return Ok;
  if (!platform_ || platform_->setTimer(&timerId_, this, kTimerSeconds) != Ok) {
    timerId_ = 0;
    return 1;
  }
  return Ok;
}

int K_subMenuManagerObject::handleEvent(const K_platformEvent& event, bool* handled) {
  if (handled) *handled = true;
  if (event.type != K_platformEvent::TypeTimer) return Ok;
  startTimer();
  double now = 0;
  if (platform_) platform_->nowSeconds(&now);
  poll(now);
  return Ok;
}

void K_subMenuManagerObject::poll(double now) {
  U_map* items = dom_ ? dom_->findNodeWithClass(nullptr, S::k_contextMenuItems.get()) : nullptr;
  if (!items) return;
  // A sub-menu its keys closed: let go of it. Its parent item stays
  // highlighted and opens again only when chosen, or hovered anew.
  if (openSubMenu_.isDefined()) {
    K_windowApi* sub = windowOfValue(openSubMenu_);
    if (!sub || sub->closed()) {
      U_map* parentButton = closeSubMenu();
      if (parentButton && nodeHasClass(parentButton, S::pressed.get())) keyHighlight_ = parentButton;
    }
  }
  bool hovered = false;
  U_map* hoveredParent = nullptr;
  U_val candidate;
  for (uint32_t i = 0; i < nodeNumChildren(items); ++i) {
    U_map* div = nodeChildAt(items, i);
    U_map* button = dom_->findNodeWithTag(div, S::button.get());
    if (!button || !nodeHasClass(button, S::pressed.get())) continue;
    hovered = true;
    U_val structure;
    div->getValAtKey(U_val(S::tx_data_dash_subMenuStructure.get()), &structure);
    if (structure.isArray() && !K_dialog::isEmptySubMenuStructure(structure)) {
      hoveredParent = div;
      candidate = structure;
      break;
    }
  }
  const U_array* was = candidate_.isArray() ? candidate_.getArrayZ() : nullptr;
  const U_array* is = candidate.isArray() ? candidate.getArrayZ() : nullptr;
  if (was != is) {
    candidate_ = candidate;
    if (is) candidateTime_ = now;
  }
  if (!hovered) return;
  // The pointer moved the highlight off the keys' item.
  U_map* keyed = keyHighlighted();
  if (!keyed) keyHighlight_ = nullptr;
  if (openSubMenu_.isDefined()) {
    if (is && openStructure_.isArray() && is == openStructure_.getArrayZ()) {
      lastSeen_ = now;
    } else if (now - lastSeen_ > kCloseAfterSeconds) {
      closeSubMenu();
    }
    return;
  }
  const bool keyedParent = keyed && hoveredParent && dom_->findNodeWithTag(hoveredParent, S::button.get()) == keyed;
  if (is && hoveredParent && !keyedParent && now - candidateTime_ > kOpenAfterSeconds)
    open(hoveredParent, candidate, now);
}

U_map* K_subMenuManagerObject::closeSubMenu() {
  openSubMenu_ = U_val();
  openStructure_ = U_val();
  U_map* items = dom_->findNodeWithClass(nullptr, S::k_contextMenuItems.get());
  if (!items) return nullptr;
  dom_->removeClass(items, S::k_subMenuActive.get());
  U_map* parentButton = nullptr;
  for (uint32_t i = 0; i < nodeNumChildren(items); ++i) {
    U_map* button = dom_->findNodeWithTag(nodeChildAt(items, i), S::button.get());
    if (!button || !nodeHasClass(button, S::k_activeSubMenuParentMenuItem.get())) continue;
    if (!parentButton) parentButton = button;
    dom_->removeClass(button, S::k_activeSubMenuParentMenuItem.get());
  }
  return parentButton;
}

void K_subMenuManagerObject::open(U_map* itemDiv, const U_val& structure, double now) {
  openStructure_ = structure;
  lastSeen_ = now;
  if (U_map* button = dom_->findNodeWithTag(itemDiv, S::button.get()))
    dom_->addClass(button, S::k_activeSubMenuParentMenuItem.get());
  if (U_map* items = nodeParent(itemDiv)) dom_->addClass(items, S::k_subMenuActive.get());
  const U_array* s = structure.getArrayZ();
  double widthPoints = 100;
  int at = s->indexOf(U_val(S::kw_widthPoints.get()));
  if (at >= 1 && s->valAtIndex(uint32_t(at) + 1).isNumber()) widthPoints = s->doubleAtIndex(uint32_t(at) + 1);
  U_val args = U_val::newArray({structure, U_val(S::kw_nudgeAndFlip.get()), U_val(false)});
  glm::dvec2 position, size;
  // The last layout is good enough: the item has not moved since it was hovered.
  if (nodeBorderBoxRect(itemDiv, &position, &size, 1) == Ok) {
    glm::dvec2 screen = window_->clientToScreen(position * dpi_ / 72.0);
    double x = screen.x + size.x * dpi_ / 72;
    K_dialog::MonitorRect m;
    if (K_dialog::monitorContainingPoint(platform_, ev_, screen.x, screen.y, &m))
      x = K_dialog::subMenuLeft(m, screen.x, size.x * dpi_ / 72, widthPoints * dpi_ / 72);
    args.push(U_val(S::kw_x.get()));
    args.push(U_val(x));
    args.push(U_val(S::kw_y.get()));
    args.push(U_val(screen.y));
  }
  args.push(U_val(S::kw_widthPoints.get()));
  args.push(U_val(widthPoints));
  const std::pair<U_symbol*, const U_val*> passOn[] = {{S::kw_parent.get(), &parent_},
                                                       {S::kw_dividerHeightPrp.get(), &dividerHeight_},
                                                       {S::kw_menuItemHeightRemp.get(), &itemHeight_},
                                                       {S::kw_emToPoints.get(), &emToPoints_}};
  for (const auto& [key, value] : passOn) {
    if (!value->isDefined()) continue;
    args.push(U_val(key));
    args.push(*value);
  }
  args.push(U_val(S::kw_adjustVerticalIfNecessary.get()));
  args.push(U_val(true));
  openSubMenu_ = K_dialog::openContextMenu(platform_, ev_, args.getArrayZ());
  if (K_windowApi* sub = windowOfValue(openSubMenu_))
    if (K_subMenuManagerObject* manager = of(sub->dom())) manager->parentMenuWindowId_ = window_->id();
}

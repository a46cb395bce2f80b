// The menus of a desktop window on screen: the seven menu operations over
// the window's menu model, the bar strip above the client area, the
// drop-downs (override-redirect windows, cascading for sub-menus), and the
// pointer and keys while a menu is open. Opening a menu sends the menu-loop
// event (12); choosing an enabled item of the shown menu sends the menu
// command (7) with the item's symbol.
#include <algorithm>
#include <cstring>

#include "k/win32/k_win32_platform.h"
#include "k/win32/k_win32_window.h"
#include "k/win32/linux/k_linux_menu_painter.h"
#include "u/text/u_string.h"

namespace {

// Added once to each title's text width, so a title 30 pixels wide gets a bar cell of 46.
constexpr int32_t kBarCellPadding = 16;
// These row measures feed layOutDropDown, whose row tops and heights then serve both the painting
// and the pointer's hit test, so the two agree.
constexpr int32_t kRowHeight = 22;
constexpr int32_t kSeparatorHeight = 8;
constexpr int32_t kCheckColumn = 22;
constexpr int32_t kShortcutGap = 24;
constexpr int32_t kRightMargin = 28;
constexpr int32_t kMinimumDropDownWidth = 120;

// Virtual key codes, compared with the event's virtualKey in menuKeyEvent.
constexpr int32_t kEnterKey = 13;
constexpr int32_t kEscapeKey = 27;
constexpr int32_t kLeftKey = 37;
constexpr int32_t kUpKey = 38;
constexpr int32_t kRightKey = 39;
constexpr int32_t kDownKey = 40;

// Labels are measured and painted through the same conversion, so the widths laid out fit the text
// drawn.
std::string utf8(const std::u16string& text) { return U_string::toUtf8String(text.c_str()); }

// What the pointer may highlight: grey items included, though menuChoose then does nothing with
// them.
bool selectable(const K_win32MenuItem& item) { return !item.separator; }
// What the arrow keys stop on: grey items are passed over, as separators.
bool keySelectable(const K_win32MenuItem& item) { return !item.separator && !item.grayed; }

}  // namespace

// ---- The seven menu operations -------------------------------------------------------------------

int K_win32WindowApi::newMenu(int32_t* outMenu, U_symbol* menuSymbol) { return menus_.newMenu(outMenu, menuSymbol); }

int K_win32WindowApi::releaseMenu(int32_t* menu) { return menus_.releaseMenu(menu); }

// The bar is refreshed only when the root's id changes or a menu appears or goes away. Setting the
// menu that is already shown costs no repaint, and a refused id returns 1 with the screen left
// alone.
int K_win32WindowApi::setRootMenu(int32_t menu) {
  int32_t before = menus_.rootId();
  // Kept until the open menus have moved onto the new one.
  std::shared_ptr<K_win32Menu> was = menus_.rootMenu();
  if (menus_.setRootMenu(menu) != Ok) return 1;
  if (menus_.rootId() != before || (was != nullptr) != (menus_.rootMenu() != nullptr)) menuBarChanged(was);
  return Ok;
}

int K_win32WindowApi::rootMenuSymbol(U_symbol** out) { return menus_.rootMenuKey(out); }

int K_win32WindowApi::appendSubMenu(U_symbol* parent, const char16_t* label, bool grayed, U_symbol* subMenu) {
  return menus_.appendSubMenu(parent, label, grayed, subMenu);
}

int K_win32WindowApi::appendMenuItem(U_symbol* parent, const char16_t* label, bool grayed, bool checked,
                                     U_symbol* itemId, U_array* shortcut, const char16_t* shiftWord,
                                     const char16_t* spaceWord) {
  return menus_.addMenuItem(parent, label, grayed, checked, itemId, shortcut, shiftWord, spaceWord);
}

int K_win32WindowApi::appendMenuItemSeparator(U_symbol* parent) { return menus_.appendSeparator(parent); }

// Turns the id of a shown item into its symbol and sends it as the menu command. An id that does
// not resolve returns 1 and sends nothing.
int K_win32WindowApi::chooseMenuItem(uint16_t id) {
  U_symbol* symbol = nullptr;
  if (menus_.shownItemSymbol(id, &symbol) != Ok) return 1;
  int32_t payload[2] = {0, 0};
  // The event carries 32-bit numbers, so the symbol's pointer is split over two of them. On a
  // little-endian 64-bit machine 0x00007f1234567890 travels as 0x34567890 and then 0x00007f12; the
  // receiver must join them in that order.
  std::memcpy(payload, &symbol, sizeof symbol);
  sendEvent(7, platform_->modifierKeys(), 0, payload[0], payload[1], 0, 0);
  return Ok;
}

// ---- The bar ------------------------------------------------------------------------------------------

// A shown menu gives a top-level window its bar; the client area below it
// changes size with it. A bar built again while one of its menus is open
// leaves that menu open, as long as its title is still there: the
// application rebuilds its bar whenever what the menus show may have
// changed, which can be on the very turn after a person opened one.
void K_win32WindowApi::menuBarChanged(const std::shared_ptr<K_win32Menu>& was) {
  // Done before barHeight_ is updated, as carryMenusOver asks menuBarCellOnScreen, which needs the
  // bar that is now on screen.
  if (!was || !carryMenusOver(*was)) closeMenus();
  int32_t height = isTopLevel() && menus_.rootMenu() ? kMenuBarHeight : 0;
  bool changed = height != barHeight_;
  barHeight_ = height;
  // Set even when the height stays the same, since the titles may differ; it also overrides what
  // closeMenus left in the flag.
  barInvalid_ = barHeight_ > 0;
  // With the height unchanged the client area keeps its place and size, so only the bar needs
  // painting.
  if (!changed) return;
  invalidateWindow();
  sendClientSizeIfChanged();
}

// Gives one edge more than there are titles: title i spans edges[i] to edges[i + 1]. Texts 30 and
// 50 wide give 0, 46, 112. Without a root menu the single edge 0 means no cells.
std::vector<int32_t> K_win32WindowApi::barCellEdges() const {
  std::vector<int32_t> edges{0};
  if (!menus_.rootMenu()) return edges;
  for (const K_win32MenuItem& item : menus_.rootMenu()->items)
    edges.push_back(edges.back() + K_linuxMenuPainter::textWidth(utf8(item.label)) + kBarCellPadding);
  return edges;
}

// Fills out with x, y, width and height in screen coordinates. On failure it returns 1 and leaves
// out untouched.
int K_win32WindowApi::menuBarCellOnScreen(int32_t index, int32_t* out) const {
  std::vector<int32_t> edges = barCellEdges();
  // The last edge only closes the last cell, so with three edges the valid indexes are 0 and 1.
  if (barHeight_ == 0 || index < 0 || index + 1 >= static_cast<int32_t>(edges.size())) return 1;
  int32_t x = 0, y = 0, w = 0, h = 0;
  if (!K_linuxDisplay::shared()->windowGeometry(handle_, &x, &y, &w, &h)) return 1;
  out[0] = x + edges[static_cast<size_t>(index)];
  out[1] = y;
  out[2] = edges[static_cast<size_t>(index) + 1] - edges[static_cast<size_t>(index)];
  out[3] = barHeight_;
  return Ok;
}

// Row positions are stored relative to the drop-down, so its own screen position is added. Level 0
// is the drop-down under the bar, and each further level is a sub-menu of the one before.
int K_win32WindowApi::dropDownRowOnScreen(int32_t level, int32_t row, int32_t* out) const {
  if (level < 0 || level >= static_cast<int32_t>(dropDowns_.size())) return 1;
  const DropDown& dropDown = dropDowns_[static_cast<size_t>(level)];
  if (row < 0 || row >= static_cast<int32_t>(dropDown.rowTops.size())) return 1;
  out[0] = dropDown.x;
  out[1] = dropDown.y + dropDown.rowTops[static_cast<size_t>(row)];
  out[2] = dropDown.width;
  out[3] = dropDown.rowHeights[static_cast<size_t>(row)];
  return Ok;
}

int32_t K_win32WindowApi::barCellAt(int32_t rootX, int32_t rootY) const {
  std::vector<int32_t> edges = barCellEdges();
  for (int32_t i = 0; i + 1 < static_cast<int32_t>(edges.size()); ++i) {
    int32_t cell[4];
    if (menuBarCellOnScreen(i, cell) != Ok) return -1;
    // The right and bottom edges are exclusive, so a point on the border of two titles belongs to
    // the right-hand one only.
    if (rootX >= cell[0] && rootX < cell[0] + cell[2] && rootY >= cell[1] && rootY < cell[1] + cell[3]) return i;
  }
  return -1;
}

void K_win32WindowApi::paintMenuBar() {
  if (barHeight_ == 0 || !menus_.rootMenu()) return;
  std::vector<int32_t> edges = barCellEdges();
  std::vector<K_linuxMenuCell> cells;
  const std::vector<K_win32MenuItem>& items = menus_.rootMenu()->items;
  for (size_t i = 0; i < items.size(); ++i) {
    K_linuxMenuCell cell;
    cell.label = utf8(items[i].label);
    cell.x = edges[i];
    cell.width = edges[i + 1] - edges[i];
    cell.height = barHeight_;
    cell.grayed = items[i].grayed;
    // With no menu open openBarIndex_ is -1, which matches no title.
    cell.highlighted = static_cast<int32_t>(i) == openBarIndex_;
    cells.push_back(cell);
  }
  int32_t width = static_cast<int32_t>(frameRect().x);
  K_linuxMenuPainter::paintBar(K_linuxDisplay::shared(), handle_, width, barHeight_, cells);
}

// ---- Drop-downs ------------------------------------------------------------------------------------------

void K_win32WindowApi::openBarMenu(int32_t index) {
  // An index out of range, a grey title or one without a sub-menu is ignored before anything
  // changes, so a menu already open stays open.
  if (!menus_.rootMenu() || index < 0 || index >= static_cast<int32_t>(menus_.rootMenu()->items.size())) return;
  const K_win32MenuItem& item = menus_.rootMenu()->items[static_cast<size_t>(index)];
  if (item.grayed || !item.subMenu) return;
  int32_t cell[4];
  if (menuBarCellOnScreen(index, cell) != Ok) return;
  // Read before openBarIndex_ is overwritten: moving from one open title to another is not a new
  // menu loop and sends no second event 12.
  bool entering = openBarIndex_ < 0;
  // An own reference, because the handlers of event 12 may replace the root menu and so destroy
  // the item it came from.
  std::shared_ptr<K_win32Menu> menu = item.subMenu;
  // Not closeMenus, which would also give up the pointer grab on each move between titles.
  closeDropDownsFrom(0);
  openBarIndex_ = index;
  barInvalid_ = true;
  paintMenuBar();
  barInvalid_ = false;
  // The grab is taken once and kept until closeMenus. If it was refused the flag stays false, and
  // the next title opened tries again.
  if (!pointerGrabbed_) pointerGrabbed_ = K_linuxDisplay::shared()->grabPointer(handle_);
  // Keeps this object alive while handlers run, as they may drop the last other reference; the
  // matching release comes after the last use of a member.
  retain();
  if (entering) sendEvent(12, platform_->modifierKeys(), 0, 0, 0, 0, 0);
  // The handlers may have closed the menu, or the window.
  if (liveness_ == kAlive && openBarIndex_ == index) openDropDown(menu, cell[0], cell[1] + cell[3]);
  release();
}

// The keys' way to the next title: its drop-down opens on its first item
// the keys can stop on.
void K_win32WindowApi::openBarMenuFromKeys(int32_t index) {
  openBarMenu(index);
  // Opening may have been refused or undone by a handler, so level 0 is touched only when it
  // exists.
  if (dropDowns_.size() == 1) highlightFirstKeyItem(0);
}

// Goes through menuHighlight, so if the first such item has a sub-menu, that opens as well. When
// every item is grey or a separator the highlight stays as it was.
void K_win32WindowApi::highlightFirstKeyItem(size_t level) {
  const std::vector<K_win32MenuItem>& items = dropDowns_[level].menu->items;
  for (size_t i = 0; i < items.size(); ++i)
    if (keySelectable(items[i])) {
      menuHighlight(level, static_cast<int32_t>(i));
      return;
    }
}

// Sets the menu, rows, size and position but neither the window handle nor the highlight, which
// lets carryMenusOver lay out a drop-down that is already on screen.
void K_win32WindowApi::layOutDropDown(DropDown& dropDown, const std::shared_ptr<K_win32Menu>& menu, int32_t rootX,
                                      int32_t rootY) const {
  dropDown.menu = menu;
  dropDown.rowTops.clear();
  dropDown.rowHeights.clear();
  // Rows start at 1 to leave a one-pixel border. An item, a separator and an item get tops 1, 23
  // and 31; top ends at 53 and the height is 54.
  int32_t labels = 0, shortcuts = 0, top = 1;
  for (const K_win32MenuItem& item : menu->items) {
    int32_t height = item.separator ? kSeparatorHeight : kRowHeight;
    dropDown.rowTops.push_back(top);
    dropDown.rowHeights.push_back(height);
    top += height;
    if (item.separator) continue;
    labels = std::max(labels, K_linuxMenuPainter::textWidth(utf8(item.label)));
    if (!item.shortcut.empty()) shortcuts = std::max(shortcuts, K_linuxMenuPainter::textWidth(utf8(item.shortcut)));
  }
  // Labels 90 wide with shortcuts 40 wide give 22 + 90 + 24 + 40 + 28 = 204. A label of 50 without
  // shortcuts gives 100, raised to the minimum of 120.
  dropDown.width = std::max(kMinimumDropDownWidth,
                            kCheckColumn + labels + (shortcuts ? kShortcutGap + shortcuts : 0) + kRightMargin);
  // An empty menu would come to 2 pixels; it gets 4.
  dropDown.height = std::max(top + 1, 4);
  K_linuxDisplay* d = K_linuxDisplay::shared();
  // Kept on the screen.
  dropDown.x = std::max(0, std::min(rootX, d->screenWidth() - dropDown.width));
  // The lower bound is applied last, so a drop-down taller than the screen starts at 0 and shows
  // its first rows. On a screen 1080 high, one of height 54 asked for at 1050 moves up to 1026.
  dropDown.y = std::max(0, std::min(rootY, d->screenHeight() - dropDown.height));
}

// Adds one level to dropDowns_. The caller must already have closed the levels that the new one
// replaces.
void K_win32WindowApi::openDropDown(const std::shared_ptr<K_win32Menu>& menu, int32_t rootX, int32_t rootY) {
  DropDown dropDown;
  layOutDropDown(dropDown, menu, rootX, rootY);
  K_linuxDisplay* d = K_linuxDisplay::shared();
  K_linuxWindowSpec spec;
  // Override-redirect keeps the window manager from placing or decorating the window, so it stays
  // at the computed position that the hit tests rely on.
  spec.overrideRedirect = true;
  spec.takesFocus = false;
  spec.x = dropDown.x;
  spec.y = dropDown.y;
  spec.width = dropDown.width;
  spec.height = dropDown.height;
  dropDown.handle = d->createWindow(spec);
  // Nothing is recorded without a window, so each entry of dropDowns_ has a handle to paint and
  // destroy.
  if (!dropDown.handle) return;
  // Paired with leaveHandle in closeDropDownsFrom.
  enterHandle(dropDown.handle, this);
  d->mapWindow(dropDown.handle);
  d->raiseWindow(dropDown.handle);
  dropDowns_.push_back(dropDown);
  paintDropDown(dropDowns_.back());
  d->flush();
}

// Indexes rowTops and rowHeights by item, so layOutDropDown must have run for this same menu
// first.
void K_win32WindowApi::paintDropDown(DropDown& dropDown) {
  std::vector<K_linuxMenuCell> cells;
  for (size_t i = 0; i < dropDown.menu->items.size(); ++i) {
    const K_win32MenuItem& item = dropDown.menu->items[i];
    K_linuxMenuCell cell;
    cell.label = utf8(item.label);
    cell.shortcut = utf8(item.shortcut);
    cell.x = 1;
    cell.y = dropDown.rowTops[i];
    // One pixel is left free on each side: a drop-down 204 wide has cells of 202 starting at 1.
    cell.width = dropDown.width - 2;
    cell.height = dropDown.rowHeights[i];
    cell.grayed = item.grayed;
    cell.checked = item.checked;
    cell.separator = item.separator;
    cell.subMenu = item.subMenu != nullptr;
    cell.highlighted = static_cast<int32_t>(i) == dropDown.highlighted;
    cells.push_back(cell);
  }
  K_linuxMenuPainter::paintDropDown(K_linuxDisplay::shared(), dropDown.handle, dropDown.width, dropDown.height, cells);
}

// Closes the deepest level first and keeps the levels below the given one. Level 0 closes them all
// but leaves the open title and the pointer grab, which only closeMenus resets.
void K_win32WindowApi::closeDropDownsFrom(size_t level) {
  K_linuxDisplay* d = K_linuxDisplay::shared();
  while (dropDowns_.size() > level) {
    // The handle is taken out of the registry before its window is destroyed, so it is not left
    // registered for a window that is gone.
    leaveHandle(dropDowns_.back().handle);
    d->destroyWindow(dropDowns_.back().handle);
    dropDowns_.pop_back();
  }
  d->flush();
}

// Also works with nothing open, since each part checks its own state. The bar is only marked here;
// the caller paints it, usually through paintIfInvalid.
void K_win32WindowApi::closeMenus() {
  closeDropDownsFrom(0);
  if (openBarIndex_ >= 0) {
    openBarIndex_ = -1;
    barInvalid_ = barHeight_ > 0;
  }
  if (pointerGrabbed_) {
    K_linuxDisplay::shared()->ungrabPointer();
    // Flushed at once so that the display server does not keep the pointer grabbed while the
    // request waits in the buffer.
    K_linuxDisplay::shared()->flush();
    pointerGrabbed_ = false;
  }
}

namespace {

// The entry of the items that stands for the old one, which was at the
// index: the item with its key (the one at the same index first), or, for
// an entry without a key, the item at the same index with the same label;
// -1 when none.
int32_t sameEntry(const std::vector<K_win32MenuItem>& items, const K_win32MenuItem& old, int32_t index) {
  auto at = [&](int32_t i) -> const K_win32MenuItem* {
    return i >= 0 && static_cast<size_t>(i) < items.size() ? &items[static_cast<size_t>(i)] : nullptr;
  };
  if (old.separator) return -1;
  if (!old.key) {
    const K_win32MenuItem* there = at(index);
    // An entry without a key is not looked for at other indexes: once it has moved, it counts as
    // gone.
    return there && !there->separator && !there->key && there->label == old.label ? index : -1;
  }
  // Matters when a key occurs twice: with the key at 1 and 3, an old entry at 3 stays at 3 instead
  // of jumping to 1.
  if (const K_win32MenuItem* there = at(index); there && there->key == old.key) return index;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].key == old.key) return static_cast<int32_t>(i);
  return -1;
}

// Whether a drop-down of the menu would look as one of the other does.
bool looksTheSame(const K_win32Menu& a, const K_win32Menu& b) {
  // Compares what is painted and nothing else. Keys and ids may differ without a repaint, and of a
  // sub-menu only its presence counts, as just its mark is drawn.
  if (a.items.size() != b.items.size()) return false;
  for (size_t i = 0; i < a.items.size(); ++i) {
    const K_win32MenuItem& x = a.items[i];
    const K_win32MenuItem& y = b.items[i];
    if (x.label != y.label || x.shortcut != y.shortcut || x.grayed != y.grayed || x.checked != y.checked ||
        x.separator != y.separator || (x.subMenu != nullptr) != (y.subMenu != nullptr))
      return false;
  }
  return true;
}

}  // namespace

// Moves the open drop-downs onto the new root menu, from the bar inwards, reusing their windows.
// Every return of false comes before the first change, so the caller can still close the menus as
// they were.
bool K_win32WindowApi::carryMenusOver(const K_win32Menu& was) {
  const std::shared_ptr<K_win32Menu>& root = menus_.rootMenu();
  if (dropDowns_.empty() || !root || openBarIndex_ < 0 || static_cast<size_t>(openBarIndex_) >= was.items.size())
    return false;
  int32_t index = sameEntry(root->items, was.items[static_cast<size_t>(openBarIndex_)], openBarIndex_);
  if (index < 0) return false;
  const K_win32MenuItem& title = root->items[static_cast<size_t>(index)];
  if (title.grayed || !title.subMenu) return false;
  // The bar's height does not change with its contents: the cell is where
  // the new bar draws it.
  int32_t cell[4];
  if (menuBarCellOnScreen(index, cell) != Ok) return false;
  // The title may have moved: with a new title inserted before it, open index 2 becomes 3.
  openBarIndex_ = index;
  barInvalid_ = true;
  K_linuxDisplay* d = K_linuxDisplay::shared();
  std::shared_ptr<K_win32Menu> menu = title.subMenu;
  int32_t rootX = cell[0], rootY = cell[1] + cell[3];
  for (size_t level = 0; level < dropDowns_.size(); ++level) {
    DropDown& dropDown = dropDowns_[level];
    // Holds the old menu, since layOutDropDown replaces the drop-down's reference and the old
    // items are still compared below.
    std::shared_ptr<K_win32Menu> old = dropDown.menu;
    int32_t highlighted = -1;
    if (dropDown.highlighted >= 0 && static_cast<size_t>(dropDown.highlighted) < old->items.size())
      highlighted = sameEntry(menu->items, old->items[static_cast<size_t>(dropDown.highlighted)], dropDown.highlighted);
    // Taken before the layout overwrites them, to tell whether the window has to move or resize.
    int32_t x = dropDown.x, y = dropDown.y, width = dropDown.width, height = dropDown.height;
    layOutDropDown(dropDown, menu, rootX, rootY);
    // Must be worked out before the next line stores the new highlight, or a moved highlight would
    // go unnoticed and unpainted.
    bool same = looksTheSame(*old, *menu) && highlighted == dropDown.highlighted;
    dropDown.highlighted = highlighted;
    if (x != dropDown.x || y != dropDown.y || width != dropDown.width || height != dropDown.height) {
      d->moveResizeWindow(dropDown.handle, dropDown.x, dropDown.y, dropDown.width, dropDown.height);
      same = false;
    }
    if (!same) paintDropDown(dropDown);
    if (level + 1 == dropDowns_.size()) break;
    // The sub-menu open in this one stays open while its entry is there.
    const K_win32MenuItem* entry = highlighted >= 0 ? &menu->items[static_cast<size_t>(highlighted)] : nullptr;
    // An open sub-menu hangs on the highlighted row of the level above. If that row is gone, grey
    // or without a sub-menu, the deeper levels have nothing to show.
    if (!entry || !entry->subMenu || entry->grayed) {
      closeDropDownsFrom(level + 1);
      break;
    }
    // The same two-pixel overlap as in menuHighlight; a different offset would shift an unchanged
    // sub-menu at each rebuild of the bar.
    rootX = dropDown.x + dropDown.width - 2;
    rootY = dropDown.y + dropDown.rowTops[static_cast<size_t>(highlighted)];
    menu = entry->subMenu;
  }
  d->flush();
  return true;
}

// Highlights a row, or none for -1, and brings the deeper levels in line: the row's sub-menu is
// opened, or whatever was open beyond this level is closed.
void K_win32WindowApi::menuHighlight(size_t level, int32_t row) {
  DropDown& dropDown = dropDowns_[level];
  // Motion within one row arrives many times and should not repaint each time.
  if (dropDown.highlighted != row) {
    dropDown.highlighted = row;
    paintDropDown(dropDown);
  }
  const K_win32MenuItem* item = row >= 0 && static_cast<size_t>(row) < dropDown.menu->items.size()
                                    ? &dropDown.menu->items[static_cast<size_t>(row)]
                                    : nullptr;
  if (item && item->subMenu && !item->grayed) {
    // The row's sub-menu is already open; closing and opening it again would flicker and lose the
    // levels beyond it.
    if (dropDowns_.size() > level + 1 && dropDowns_[level + 1].menu == item->subMenu) return;
    closeDropDownsFrom(level + 1);
    // The position is computed before the call adds to dropDowns_. That may move the vector's
    // elements, so dropDown must not be used afterwards.
    openDropDown(item->subMenu, dropDown.x + dropDown.width - 2,
                 dropDown.y + dropDown.rowTops[static_cast<size_t>(row)]);
    return;
  }
  closeDropDownsFrom(level + 1);
}

void K_win32WindowApi::menuChoose(size_t level, int32_t row) {
  if (level >= dropDowns_.size() || row < 0) return;
  // Keeps the menu, and with it the item, alive while the drop-downs that refer to it are closed.
  std::shared_ptr<K_win32Menu> menu = dropDowns_[level].menu;
  if (static_cast<size_t>(row) >= menu->items.size()) return;
  const K_win32MenuItem& item = menu->items[static_cast<size_t>(row)];
  // Grey items and separators do nothing; the menu stays open.
  if (item.separator || item.grayed) return;
  if (item.subMenu) {
    menuHighlight(level, row);
    // The sub-menu opens on its first item the keys can stop on.
    if (dropDowns_.size() > level + 1) highlightFirstKeyItem(level + 1);
    return;
  }
  // The menus are closed, the grab is released and the bar is repainted before the command goes
  // out, so its handler starts with no menu in the way, for instance to open a dialog.
  uint16_t id = item.id;
  closeMenus();
  paintIfInvalid();
  chooseMenuItem(id);
}

// Returns whether the menus used the event; false leaves it to the window.
bool K_win32WindowApi::menuPointerEvent(const K_linuxEvent& event) {
  int32_t level = -1, row = -1;
  // The deepest level is tried first, because a sub-menu lies over the right edge of its parent. A
  // point on a drop-down's border gives a level but row -1.
  for (int32_t i = static_cast<int32_t>(dropDowns_.size()) - 1; i >= 0 && level < 0; --i) {
    const DropDown& d = dropDowns_[static_cast<size_t>(i)];
    if (event.rootX < d.x || event.rootX >= d.x + d.width || event.rootY < d.y || event.rootY >= d.y + d.height)
      continue;
    level = i;
    for (size_t r = 0; r < d.rowTops.size(); ++r)
      if (event.rootY - d.y >= d.rowTops[r] && event.rootY - d.y < d.rowTops[r] + d.rowHeights[r])
        row = static_cast<int32_t>(r);
  }
  // A drop-down pushed up by the screen's edge can cover the bar, so titles count only where no
  // drop-down is hit.
  int32_t cell = level < 0 ? barCellAt(event.rootX, event.rootY) : -1;
  switch (event.kind) {
    case K_linuxEvent::MotionEvent:
      // Passing over the bar opens nothing until a menu is already open.
      if (dropDowns_.empty()) return false;
      if (level >= 0) {
        const K_win32MenuItem* item =
            row >= 0 ? &dropDowns_[static_cast<size_t>(level)].menu->items[static_cast<size_t>(row)] : nullptr;
        // Over a separator or the border the highlight is cleared, which also closes the sub-menus
        // beyond this level.
        menuHighlight(static_cast<size_t>(level), item && selectable(*item) ? row : -1);
      } else if (cell >= 0 && cell != openBarIndex_) {
        openBarMenu(cell);
      }
      return true;
    case K_linuxEvent::ButtonPressEvent:
      // The choice is made on release, so a person can press on a title, drag to an item and let
      // go.
      if (level >= 0) return true;
      if (cell >= 0 && cell != openBarIndex_) {
        openBarMenu(cell);
      } else {
        // A press elsewhere, or on the open menu's cell, closes the menus.
        bool wasOpen = openBarIndex_ >= 0;
        closeMenus();
        paintIfInvalid();
        // A press that closed an open menu is used up by that; only with nothing open and no title
        // hit does it go on to the window.
        if (!wasOpen && cell < 0) return false;
      }
      return true;
    case K_linuxEvent::ButtonReleaseEvent:
      if (level >= 0) menuChoose(static_cast<size_t>(level), row);
      // Choosing may have emptied dropDowns_, but level still tells that the release fell on a
      // menu, so it counts as used. A release on the title itself leaves its menu open.
      return !dropDowns_.empty() || level >= 0 || cell >= 0;
    default: return !dropDowns_.empty();
  }
}

// Keys act on the deepest open level. While a menu is open every key is used up, including those
// that do nothing here.
bool K_win32WindowApi::menuKeyEvent(const K_linuxEvent& event) {
  if (dropDowns_.empty()) return false;
  size_t last = dropDowns_.size() - 1;
  DropDown& dropDown = dropDowns_[last];
  const std::vector<K_win32MenuItem>& items = dropDown.menu->items;
  int32_t count = static_cast<int32_t>(items.size());
  // Zero without a root menu; the tests of bars below then also prevent a division by zero.
  int32_t bars = menus_.rootMenu() ? static_cast<int32_t>(menus_.rootMenu()->items.size()) : 0;
  switch (event.virtualKey) {
    case kEscapeKey:
      if (last > 0) closeDropDownsFrom(last);
      else closeMenus();
      paintIfInvalid();
      break;
    case kLeftKey:
      // Closes one sub-menu, or at the first level goes to the previous title and wraps: with 7
      // titles and the first open, (0 + 7 - 1) % 7 = 6.
      if (last > 0) closeDropDownsFrom(last);
      else if (bars > 0) openBarMenuFromKeys((openBarIndex_ + bars - 1) % bars);
      break;
    case kRightKey:
      // On a row with a sub-menu the key goes into it; otherwise it goes to the next title, even
      // from within a sub-menu, and from the last title back to the first.
      if (dropDown.highlighted >= 0 && items[static_cast<size_t>(dropDown.highlighted)].subMenu)
        menuChoose(last, dropDown.highlighted);
      else if (bars > 0) openBarMenuFromKeys((openBarIndex_ + 1) % bars);
      break;
    case kUpKey:
    case kDownKey: {
      int32_t step = event.virtualKey == kDownKey ? 1 : -1;
      int32_t row = dropDown.highlighted;
      // At most one round, so a menu with only grey items and separators ends the search with the
      // highlight unchanged, and an empty one does not start it.
      for (int32_t tries = 0; tries < count; ++tries) {
        // Without a highlight Down begins at the first row and Up at the last. Adding count keeps
        // the remainder from going negative: Up from row 0 of 5 gives (0 - 1 + 5) % 5 = 4.
        row = row < 0 ? (step > 0 ? 0 : count - 1) : (row + step + count) % count;
        if (keySelectable(items[static_cast<size_t>(row)])) {
          menuHighlight(last, row);
          break;
        }
      }
      break;
    }
    // With nothing highlighted the row is -1, which menuChoose ignores, so the menu stays open.
    case kEnterKey: menuChoose(last, dropDown.highlighted); break;
    default: break;
  }
  return true;
}

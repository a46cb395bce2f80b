// The named window arrangements (which type the app window shows, which
// types get windows of their own, and where every window goes on one
// display or two), bringing a window type up for a command, and detaching
// or reattaching a type.
#include "app/application/windows/vey_window_arrangements.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/application/windows/vey_app_windows.h"
#include "app/application/windows/vey_window_joist.h"

#include "k/dialog/k_ui_context.h"
#include "k/platform/k_platform_api.h"
#include "k/window/k_window_api.h"
#include "u/base/u_log.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// A first detach's window: this share of the app window's client area, at
// least the platform's default size.
constexpr double kFirstDetachFraction = 0.6;
// These minimums win on a small app window: for a client area 800 wide the share would be 480, so
// 640 is used.
constexpr double kFirstDetachMinWidth = 640;
constexpr double kFirstDetachMinHeight = 480;

// How an arrangement places its windows (the single-display form; the
// two-display form follows from it).
enum class Placement {
  Nothing,         // names no arrangement
  Small,           // the app window smaller, inset from the corner
  Whole,           // the app window alone
  AppAndOne,       // app window left half, one window right half
  PartsIcons,      // app window 77 %, the parts window the rest
  AppPartsScript,  // app left; parts over script on the right
  Vertical,        // three columns: app, script, parts
  FourWindows,     // app left; positions and parts over script on the right
};

// What arrangeWindows does for one name: the app window type (null keeps
// it), the placement with the one further window of AppAndOne, and the
// types that get windows of their own.
struct Arrangement {
  // Names and types are kept as plain text, so that the table is constant data; they are interned
  // when a row is searched or used.
  const char16_t* name;
  const char16_t* appType;
  Placement placement;
  // Used by AppAndOne alone. The type must also stand in detached: placing a window gives it a
  // frame but does not mark it as detached.
  const char16_t* other;
  // Unused places are null and are skipped. These types must match the ones placeArrangement
  // places for the row's placement; a type missing here would get a frame but stay attached.
  const char16_t* detached[3];
};

// clang-format off
const Arrangement kArrangements[] = {
    {u"small", nullptr, Placement::Small, nullptr, {}},
    {u"script", u"script", Placement::Whole, nullptr, {}},
    {u"design", u"design", Placement::Whole, nullptr, {}},
    {u"layout", u"layout", Placement::Whole, nullptr, {}},
    {u"positions", u"positions", Placement::Whole, nullptr, {}},
    {u"models", u"models", Placement::Whole, nullptr, {}},
    {u"songs", u"songs", Placement::Whole, nullptr, {}},
    {u"blueprints", u"blueprints", Placement::Whole, nullptr, {}},
    {u"perShowSettings", u"perShowSettings", Placement::Whole, nullptr, {}},
    {u"camera", u"camera", Placement::Whole, nullptr, {}},
    {u"parts", u"parts", Placement::Whole, nullptr, {}},
    {u"designParts", u"design", Placement::AppAndOne, u"parts", {u"parts"}},
    {u"scriptParts", u"script", Placement::AppAndOne, u"parts", {u"parts"}},
    {u"layoutParts", u"layout", Placement::AppAndOne, u"parts", {u"parts"}},
    {u"positionsParts", u"positions", Placement::AppAndOne, u"parts", {u"parts"}},
    {u":designPartsIcons", u"design", Placement::PartsIcons, nullptr, {u"parts"}},
    {u"designScript", u"design", Placement::AppAndOne, u"script", {u"script"}},
    {u":designPositions", u"design", Placement::AppAndOne, u"positions", {u"positions"}},
    {u":scriptPositions", u"script", Placement::AppAndOne, u"positions", {u"positions"}},
    {u":designModels", u"design", Placement::AppAndOne, u"models", {u"models"}},
    {u":designCamera", u"design", Placement::AppAndOne, u"camera", {u"camera"}},
    {u"layoutScriptParts", u"layout", Placement::AppPartsScript, nullptr, {u"script", u"parts"}},
    {u"positionsScriptParts", u"positions", Placement::AppPartsScript, nullptr, {u"script", u"parts"}},
    {u":designScriptParts", u"design", Placement::AppPartsScript, nullptr, {u"script", u"parts"}},
    {u"designScriptPartsVertical", u"design", Placement::Vertical, nullptr, {u"script", u"parts"}},
    {u":designScriptPartsPositions", u"design", Placement::FourWindows, nullptr, {u"script", u"positions", u"parts"}},
    {u":layoutScriptPartsPositions", u"layout", Placement::FourWindows, nullptr, {u"script", u"positions", u"parts"}},
};
// clang-format on

const Arrangement* findArrangement(U_symbol* name) {
  // Interned symbols are unique, so comparing pointers compares names. A null or unknown name
  // gives null, which arrangeWindows treats as a request for the script.
  if (!name) return nullptr;
  for (const Arrangement& row : kArrangements)
    if (U::internSymbol(row.name) == name) return &row;
  return nullptr;
}

struct Rect {
  double x, y, w, h;
};

// A record is an array of x, y, width and height in that order, so [0, 0, 1920, 1080] is a display
// at the origin. A value that is no array, or has fewer than four elements, gives an empty
// rectangle.
Rect displayRect(U_array* displays, uint32_t index) {
  U_val record = displays->valAtIndex(index);
  Rect r{0, 0, 0, 0};
  if (!record.isArray() || record.getArrayZ()->length() < 4) return r;
  U_array* a = record.getArrayZ();
  r.x = a->valAtIndex(0).getDoubleZ();
  r.y = a->valAtIndex(1).getDoubleZ();
  r.w = a->valAtIndex(2).getDoubleZ();
  r.h = a->valAtIndex(3).getDoubleZ();
  return r;
}

Rect leftHalf(const Rect& r) { return {r.x, r.y, r.w / 2, r.h}; }
// The width is what the left half leaves over, so the two halves meet without a gap or an overlap.
// A rectangle at x 100 with width 1000 gives a right half at 600, 500 wide.
Rect rightHalf(const Rect& r) { return {r.x + r.w / 2, r.y, r.w - r.w / 2, r.h}; }

// Whether the quick-arrangement mode keeps the windows inside the area the
// program's windows already cover.
bool quorvMode() {
  // The mode is on only when the variable is exactly "1"; unset or any other text leaves it off.
  const char* value = std::getenv("CORVEL3D_QUORV_MODE");
  return value && std::strcmp(value, "1") == 0;
}

}  // namespace

// A type without a joist is ignored, so an arrangement still places its other windows.
void Vey_windowArrangements::placeTypeWindow(U_symbol* type, double x, double y, double width, double height) {
  Vey_windowJoist* joist = windows_.windowJoistOfType(type);
  if (joist) joist->placeWindow(x, y, width, height);
}

// A window detached before any arrangement placed it opens over the middle
// of the app window, large enough for a table, rather than in the
// platform's default corner over the menu bar.
void Vey_windowArrangements::placeOverAppWindow(Vey_windowJoist* joist) {
  K_windowApi* app = windows_.appWindow();
  if (!app) return;
  const glm::dvec2 origin = app->clientToScreen(glm::dvec2(0, 0));
  const glm::dvec2 area = app->clientRect();
  // Without a client area there is nothing to centre over, so the window keeps its frame and stays
  // unplaced.
  if (area.x <= 0 || area.y <= 0) return;
  // The share is raised to the minimum first and then cut to the app window's area, so the new
  // window never exceeds it. With 1920 by 1080 the result is 1152 by 648, set in by 384 and 216.
  // With 500 by 400 it covers the area exactly.
  const double width = std::min(area.x, std::max(kFirstDetachMinWidth, area.x * kFirstDetachFraction));
  const double height = std::min(area.y, std::max(kFirstDetachMinHeight, area.y * kFirstDetachFraction));
  joist->placeWindow(origin.x + (area.x - width) / 2, origin.y + (area.y - height) / 2, width, height);
}

// Layout counts as visible in its own window or in the app window. Callers take this before and
// after a change, to notice the moment it comes into view.
bool Vey_windowArrangements::isLayoutVisible() {
  return windows_.isWindowTypeDetached(S::layout.get()) || windows_.effectiveAppWindowType() == S::layout.get();
}

void Vey_windowArrangements::placeArrangement(U_symbol* arrangement, const U_val& quorvBounds) {
  const Arrangement* row = findArrangement(arrangement);
  if (!row || row->placement == Placement::Nothing) return;
  U_array* displays = K_dialog::layoutMonitorRect(host_.platform(), host_.evaluator(), true);
  if (!displays || displays->length() == 0) {
    // The array is released on this path too; an empty list still has to be given back.
    U::releaseArray(&displays);
    return;
  }
  // PartsIcons has no form for two displays, so it stays on the first one even when there are
  // more.
  const bool single = displays->length() == 1 || row->placement == Placement::PartsIcons;
  Rect a = displayRect(displays, 0);
  // The second area is the last display in the list. With one display both rectangles are the
  // same, and only the single form is used. Both are copied by value, which is why the array can
  // be released before they are read.
  Rect b = displayRect(displays, displays->length() - 1);
  U::releaseArray(&displays);
  // The covered area replaces the display only in the single form. With two displays it is
  // ignored, and so it is when the value is undefined because the mode is off.
  if (single && quorvBounds.isArray() && quorvBounds.getArrayZ()->length() >= 4) {
    U_array* bounds = quorvBounds.getArrayZ();
    a = {bounds->valAtIndex(0).getDoubleZ(), bounds->valAtIndex(1).getDoubleZ(), bounds->valAtIndex(2).getDoubleZ(),
         bounds->valAtIndex(3).getDoubleZ()};
  }
  auto app = [this](const Rect& r) { windows_.setAppWindowRect(r.x, r.y, r.w, r.h); };
  auto place = [this](const char16_t* type, const Rect& r) {
    placeTypeWindow(U::internSymbol(type), r.x, r.y, r.w, r.h);
  };
  const Rect& s = a;
  switch (row->placement) {
    case Placement::Nothing: break;
    case Placement::Small: {
      // The margin and the size are cut to whole numbers. On a 1920 by 1080 display the margin is
      // 4 % of the shorter side, 43.2, so 43, and the window becomes 1536 by 864.
      double m = static_cast<double>(static_cast<int64_t>(0.04 * std::min(s.w, s.h)));
      app({s.x + m, s.y + m, static_cast<double>(static_cast<int64_t>(0.8 * s.w)),
           static_cast<double>(static_cast<int64_t>(0.8 * s.h))});
      break;
    }
    case Placement::Whole: app(s); break;
    case Placement::AppAndOne:
      if (single) {
        app(leftHalf(s));
        place(row->other, rightHalf(s));
      } else {
        // With two displays each window gets a whole one: the app window the first, the other
        // window the second.
        app(a);
        place(row->other, b);
      }
      break;
    case Placement::PartsIcons:
      app({s.x, s.y, 0.77 * s.w, s.h});
      // The second window takes the remainder: for a width of 1000 the app window gets 770 and the
      // parts window 230.
      place(u"parts", {s.x + 0.77 * s.w, s.y, s.w - 0.77 * s.w, s.h});
      break;
    case Placement::AppPartsScript:
    case Placement::Vertical:
      // On two displays the two placements are the same: app window and parts share the first
      // display, and the script has the second to itself. They differ only in the single form.
      if (!single) {
        app(leftHalf(a));
        place(u"parts", rightHalf(a));
        place(u"script", b);
      } else if (row->placement == Placement::Vertical) {
        // The columns take 40, 40 and 20 %. A width of 1000 gives the app window 0 to 400, the
        // script 400 to 800 and parts 800 to 1000.
        app({s.x, s.y, 0.4 * s.w, s.h});
        place(u"script", {s.x + 0.4 * s.w, s.y, 0.8 * s.w - 0.4 * s.w, s.h});
        place(u"parts", {s.x + 0.8 * s.w, s.y, s.w - 0.8 * s.w, s.h});
      } else {
        app(leftHalf(s));
        // Parts and script share the right half, parts above. The lower height is the remainder,
        // so the two fill the column.
        place(u"parts", {s.x + s.w / 2, s.y, s.w - s.w / 2, s.h / 2});
        place(u"script", {s.x + s.w / 2, s.y + s.h / 2, s.w - s.w / 2, s.h - s.h / 2});
      }
      break;
    case Placement::FourWindows:
      if (single) {
        app(leftHalf(s));
        // On a 1600 by 900 area the app window covers 0 to 800, positions 800 to 1200 and parts
        // 1200 to 1600 in the upper 450, and the script 800 to 1600 in the lower 450.
        place(u"positions", {s.x + s.w / 2, s.y, 0.75 * s.w - s.w / 2, s.h / 2});
        place(u"parts", {s.x + 0.75 * s.w, s.y, s.w - 0.75 * s.w, s.h / 2});
        place(u"script", {s.x + s.w / 2, s.y + s.h / 2, s.w - s.w / 2, s.h - s.h / 2});
      } else {
        app(a);
        // The second display is split into columns of full height: half for the script, then a
        // quarter each for positions and parts. A width of 1600 gives 800, 400 and 400.
        place(u"script", {b.x, b.y, b.w / 2, b.h});
        place(u"positions", {b.x + b.w / 2, b.y, 0.75 * b.w - b.w / 2, b.h});
        place(u"parts", {b.x + 0.75 * b.w, b.y, b.w - 0.75 * b.w, b.h});
      }
      break;
  }
}

int Vey_windowArrangements::arrangeWindows(U_symbol* arrangement) {
  // A box or an edited cell would stay behind in a table that moves away.
  host_.closeTransientsAndLeaveEditing();
  K_windowApi* appWindow = windows_.appWindow();
  if (!appWindow) return 1;
  // Taken before the joists are reset below; afterwards a detached layout window would no longer
  // count as visible, and the selected position would be focused again although nothing had come
  // into view.
  const bool layoutWasVisible = isLayoutVisible();
  for (int i = 0; i < Vey_appWindows::kNumJoists; ++i) {
    // Every arrangement starts from the same state, with no type detached and no window minimised.
    // Types the row doesn't name therefore end up attached, whatever was open before.
    windows_.joist(i).setShowState(S::normal.get());
    windows_.joist(i).setDetached(false);
  }
  // The area the program's windows cover, before any is shown or hidden.
  U_val quorvBounds = quorvMode() ? windows_.visibleWindowsBounds() : U_val();
  const Arrangement* row = findArrangement(arrangement);
  if (!row) {
    // An unknown name ends with the script in the app window and every type attached;
    // placeArrangement then finds no row either and moves nothing. A known row without a type,
    // such as small, keeps the type the app window shows.
    windows_.chooseAppWindowType(S::script.get());
  } else if (row->appType) {
    windows_.chooseAppWindowType(U::internSymbol(row->appType));
  }
  windows_.refreshAllViews();
  // The windows get their frames before their types are marked detached, so the refresh after that
  // finds each one already in its place.
  placeArrangement(arrangement, quorvBounds);
  if (row)
    for (const char16_t* type : row->detached)
      if (type) windows_.windowJoistOfType(U::internSymbol(type))->setDetached(true);
  windows_.refreshAllViews();
  // The app window is made active last, after the other windows have been placed and refreshed.
  if (K_platformApi* platform = host_.platform()) platform->activateWindow(appWindow);
  if (host_.activeShow() && !layoutWasVisible && isLayoutVisible()) windows_.focusLayoutOnSelectedPosition();
  host_.invalidateMenus();
  return Ok;
}

// ---- Bringing a type up ------------------------------------------------------------------------

int Vey_windowArrangements::bringUpWindowType(U_symbol* type) {
  // These three choose an arrangement from what is already shown. Camera and layout have a fixed
  // one, and the types given null get a window of their own instead. The arrangement matters only
  // when the type is not shown yet.
  if (type == S::design.get()) return activateDesignWindow();
  if (type == S::script.get()) return activateScriptWindow();
  if (type == S::parts.get()) return activatePartsWindow();
  if (type == S::camera.get()) return activateWindowType(type, S::kw_designCamera.get());
  if (type == S::layout.get()) return activateWindowType(type, S::layoutScriptParts.get());
  if (type == S::models.get() || type == S::positions.get() || type == S::songs.get() ||
      type == S::perShowSettings.get() || type == S::blueprints.get())
    return activateWindowType(type, nullptr);
  return 1;
}

// Asks for the type the app window is set to, not the effective one that isLayoutVisible and
// activateWindowType ask for.
bool Vey_windowArrangements::typeIsShownOrDetached(U_symbol* type) {
  return windows_.appWindowType() == type || windows_.isWindowTypeDetached(type);
}

int Vey_windowArrangements::activateDesignWindow() {
  U_symbol* arrangement = S::design.get();
  // The choice keeps in view what the user already has. Parts is tested first because its
  // arrangement contains the script as well: with both open, testing the script first would lose
  // the parts window.
  if (typeIsShownOrDetached(S::parts.get())) arrangement = S::kw_designScriptParts.get();
  else if (typeIsShownOrDetached(S::script.get())) arrangement = S::designScript.get();
  return activateWindowType(S::design.get(), arrangement);
}

int Vey_windowArrangements::activateScriptWindow() {
  U_symbol* arrangement = S::script.get();
  // The order decides when several types are shown: layout wins over design, and design over parts
  // alone. With design in the app window and parts detached the result is design, script and parts
  // together; with design alone it is design and script.
  if (typeIsShownOrDetached(S::layout.get())) arrangement = S::layoutScriptParts.get();
  else if (typeIsShownOrDetached(S::design.get()))
    arrangement = typeIsShownOrDetached(S::parts.get()) ? S::kw_designScriptParts.get() : S::designScript.get();
  else if (typeIsShownOrDetached(S::parts.get())) arrangement = S::scriptParts.get();
  return activateWindowType(S::script.get(), arrangement);
}

int Vey_windowArrangements::activatePartsWindow() {
  U_symbol* arrangement = S::kw_designScriptParts.get();
  // Layout keeps its place in the app window, and a detached script stays beside it. In any other
  // state the design, script and parts arrangement is used.
  if (windows_.appWindowType() == S::layout.get())
    arrangement = windows_.isWindowTypeDetached(S::script.get()) ? S::layoutScriptParts.get() : S::layoutParts.get();
  return activateWindowType(S::parts.get(), arrangement);
}

// There are three cases: a detached type has its own window activated, a type in the app window
// has that one activated, and a type that is not shown is brought up. Only the last uses the
// arrangement.
int Vey_windowArrangements::activateWindowType(U_symbol* type, U_symbol* arrangement) {
  Vey_windowJoist* joist = windows_.windowJoistOfType(type);
  if (!joist) return 1;
  K_windowApi* target = nullptr;
  if (joist->detached()) {
    target = joist->window();
  } else if (type != windows_.effectiveAppWindowType()) {
    if (arrangement) return arrangeWindows(arrangement);
    // This calls back into activateWindowType, by way of bringUpWindowType or a type's own method.
    // The type is detached by then, so the second pass takes the first branch and the recursion
    // ends.
    detachOrReattachWindowType(type, true);
    return Ok;
  } else {
    target = windows_.appWindow();
  }
  K_platformApi* platform = host_.platform();
  // A window that is already active is left alone, so repeated commands don't activate it again.
  if (platform && target && platform->activeWindow() != target) platform->activateWindow(target);
  return Ok;
}

int Vey_windowArrangements::bringTableToFront(U_symbol* type) {
  K_platformApi* platform = host_.platform();
  if (!platform) return 1;
  K_windowApi* appWindow = windows_.appWindow();
  K_windowApi* active = platform->activeWindow();
  U_symbol* effective = windows_.effectiveAppWindowType();
  Vey_windowJoist* joist = windows_.windowJoistOfType(type);
  Vey_windowJoist* design = windows_.windowJoistOfType(S::design.get());
  // The design type is accepted in place of any table. Nothing moves when the active window
  // already shows the table or the design, whether that is the app window or a detached one; these
  // three tests cover those cases.
  if (active && active == appWindow && (effective == type || effective == S::design.get())) return Ok;
  if (joist->detached() && active && active == joist->window()) return Ok;
  if (design->detached() && active && active == design->window()) return Ok;
  const bool script = type == S::script.get();
  // The app window is the target when it shows the table or the design. Otherwise the table's own
  // window comes first, then a detached design window, and only when neither exists is the app
  // window switched to the table.
  K_windowApi* target = appWindow;
  if (effective != type && effective != S::design.get()) {
    if (joist->detached()) {
      target = joist->window();
      if (script) U_LOG(u"activating detached script window");
    } else if (design->detached()) {
      target = design->window();
      if (script) U_LOG(u"activating detached design window");
    } else {
      windows_.setAppWindowType(type);
      if (script) U_LOG(u"activating app window");
      // The switch of type was enough, since the app window already is the active one.
      if (active == appWindow) return Ok;
    }
  } else if (script) {
    U_LOG(u"activating app window");
  }
  if (target) platform->activateWindow(target);
  return Ok;
}

int Vey_windowArrangements::bringModelsToFront() { return bringTableToFront(S::models.get()); }
int Vey_windowArrangements::bringPositionsToFront() { return bringTableToFront(S::positions.get()); }
// The script is handled as one more table, so the window activated can also be a detached script
// or design window.
int Vey_windowArrangements::activateAppWindow() { return bringTableToFront(S::script.get()); }

// ---- Detaching and reattaching -----------------------------------------------------------------

int Vey_windowArrangements::detachOrReattachWindowType(U_symbol* type, bool detachOnly) {
  Vey_windowJoist* joist = windows_.windowJoistOfType(type);
  if (!joist) return 1;
  // Remembered before the change, so that the test at the end fires only when this call brings the
  // layout into view.
  const bool layoutWasVisible = isLayoutVisible();
  U_symbol* state = nullptr;
  if (joist->detached() && joist->showState(&state) == Ok && state == S::n_min.get()) {
    // A minimised window only comes back; it stays detached.
    joist->setShowState(S::normal.get());
  } else {
    // An attached type is detached either way. A detached one is reattached on a toggle, but stays
    // detached with detachOnly.
    joist->setDetached(!(joist->detached() && !detachOnly));
  }
  // Only a window that has never been placed is put over the app window. placeWindow marks it as
  // placed, so a later detach finds it where an arrangement or the user left it.
  if (joist->detached() && !joist->placed()) placeOverAppWindow(joist);
  windows_.refreshAllViews();
  // The type is detached here, so whichever method is called ends in activating its own window;
  // the arrangement those methods choose is not used.
  if (joist->detached()) {
    if (type == S::script.get()) activateScriptWindow();
    else if (type == S::design.get()) activateDesignWindow();
    else if (type == S::parts.get()) activatePartsWindow();
    else bringUpWindowType(type);
  }
  if (host_.activeShow() && !layoutWasVisible && isLayoutVisible()) windows_.focusLayoutOnSelectedPosition();
  host_.invalidateMenus();
  return Ok;
}

// ---- Command interfaces ------------------------------------------------------------------------

U_val Vey_windowArrangements::arrangeWindowsForScript(U_symbol* arrangement) {
  return U_val(arrangeWindows(arrangement) == Ok ? S::ok.get() : S::error.get());
}

U_val Vey_windowArrangements::activateWindowTypeForScript(U_array* rest) {
  // A missing or empty argument array gives an undefined value, which fails the symbol test below
  // and so reports an error.
  U_val type = rest && rest->length() > 0 ? rest->valAtIndex(0) : U_val();
  if (!type.isSymbol() || !Vey_appWindows::isWindowType(type.getSymbolZ())) return U_val(S::error.get());
  return U_val(bringUpWindowType(type.getSymbolZ()) == Ok ? S::ok.get() : S::error.get());
}

U_val Vey_windowArrangements::detachOrReattachWindowTypeForScript(U_array* rest) {
  U_val type = rest && rest->length() > 0 ? rest->valAtIndex(0) : U_val();
  if (!type.isSymbol() || !Vey_appWindows::isWindowType(type.getSymbolZ())) return U_val(S::error.get());
  bool detachOnly = false;
  // The keyword may stand anywhere among the arguments. Unknown ones are skipped without an error.
  for (uint32_t i = 0; i < rest->length(); ++i) {
    U_val argument = rest->valAtIndex(i);
    if (argument.isSymbol() && argument.getSymbolZ() == S::kw_detachOnly.get()) detachOnly = true;
  }
  return U_val(detachOrReattachWindowType(type.getSymbolZ(), detachOnly) == Ok ? S::ok.get() : S::error.get());
}

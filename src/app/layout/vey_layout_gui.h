// Vey_siteLayoutGui: the site layout map of one show, behind the session's
// Vey_layoutGui face. It draws the show's positions, racks, rails and pins as
// a vector drawing: a drawing map {backgroundColor identifier width height
// generation kvg} whose kvg entry is a list of drawing commands in canvas
// pixels, handed to the layout element as its backgroundImageData (on screen
// through the raster image provider, on paper through the PDF back end).
//
// It holds no show data of its own: every build reads the show's
// represented positions, placed equipment and events afresh, with the view
// state it is given, and rebuilds only when a change count or the view
// state differs from the last build.
//
// Invariants: canvasSizeValue_ always holds sizeArray_ and canvasValue_ the
// current canvas_, shared by reference count, so a caller that copied a
// value out keeps the old drawing alive after a rebuild replaces canvas_;
// identifier_ never changes and is written into every new drawing map.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/layout/vey_layout_rails.h"
#include "app/layout/vey_layout_view_state.h"
#include "app/show/vey_layout_gui.h"
#include "app/views/vey_undo_replace_drag.h"
#include "u/value/u_val.h"

class K_domApi;
class K_table;
class Vey_appApi;
class Vey_editSessionApi;
class Vey_firingCatalogue;
class Vey_show;
struct Vey_rackTypesPanel;
struct Vey_representedEvent;
struct Vey_representedPosition;
struct Vey_representedPlacedEquipment;

// What every drawer of one build draws with.
struct Vey_layoutFrame {
  double left = 0, top = 0;                    // metres at the top-left corner
  double visibleWidth = 0, visibleHeight = 0;  // metres
  double ppm = 1;                              // pixels per metre
  double viewWidth = 1, viewHeight = 1;        // pixels
  bool metric = true;                          // metres, else feet
  static Vey_layoutFrame of(const Vey_siteLayoutViewState& state, bool metric);
};

// The inputs of a build: the show's records with their change counts.
struct Vey_layoutBuildInputs {
  const std::vector<Vey_representedPlacedEquipment*>* items = nullptr;
  int itemsChangeCount = -1;
  const std::vector<Vey_representedPosition*>* positions = nullptr;
  int positionsChangeCount = -1;
  const std::vector<Vey_representedEvent*>* events = nullptr;
  int eventsChangeCount = -1;
  // The palette's two rack-part lists (the generic racks first); printing
  // passes none.
  U_array* paletteLists[2] = {nullptr, nullptr};
  int paletteChangeCounts[2] = {-1, -1};
  bool metric = true;
  const Vey_siteLayoutViewState* viewState = nullptr;
  Vey_show* show = nullptr;
};

// What a hit test of the layout finds (vey_layout_hit_tests.cpp).
struct Vey_layoutHit {
  int32_t sid = -1, tube = -1;
  // 0 nothing, 1 item body, 2 tube, 3 rotate, 4 pitch, 5 roll handle, 6
  // rail panel pin.
  int32_t kind = 0;
  Vey_siteLayoutViewState::Point point;     // metres
  Vey_siteLayoutViewState::Point pinPoint;  // pixels
  int32_t rail = -1, pin = -1;
};

// The palette under the cursor: outside (status 1), else an entry (or -1)
// and a button (0 none, 1 hide the palette, 2 the generic racks).
struct Vey_layoutPaletteHit {
  int status = 1;
  int32_t entry = -1, button = 0;
};

// The pointer operation running on the map: 0 none, 1 pan, 2 move or turn
// the selection, 4 selection band, 5 press on a palette entry, 6 on a
// palette button, 7 on a toggle, 8 a racked event between tubes, 9 a rail
// pin onto a tube, 10 a rail pin onto another pin. One record for all.
struct Vey_layoutOperation {
  using Point = Vey_siteLayoutViewState::Point;
  Point pressPoint;  // 1: canvas pixels; 2 and 4: metres; 8 to 10: the target point
  bool started = false;
  bool copyDrag = false;
  int32_t handle = 0;  // 1 body, 2 rotate, 3 pitch, 4 roll
  bool wasSelected = false;
  int32_t grabbedSid = -1;
  int32_t sourceA = -1, sourceB = -1;  // 8: sid, tube; 9 and 10: rail, pin
  int32_t targetA = -1, targetB = -1;  // 8 and 9: tube, sid; 10: rail, pin
  std::u16string label;
  Point centreAtPress;  // 1: the view centre; 4: the band's end
  Point itemCentre;
  double itemHeading = 0;
  Point viewSize;
  bool keepSelection = false;
  bool firstSnap = true;
  int32_t lastSnapRack = 0, lastSnapSide = 0;
  int32_t pressedTarget = -1;  // 5: entry; 6: button; 7: toggle
  bool stillOver = false;
};

class Vey_siteLayoutGui : public Vey_layoutGui {
 public:
  using Point = Vey_siteLayoutViewState::Point;
  // Position symbol to its rail names, in code-unit order.
  using RailsUsedIndex = std::map<U_symbol*, std::set<std::u16string>>;

  // The id names the map (layoutGui and the id); the application, when
  // given, translates the toggles' texts.
  explicit Vey_siteLayoutGui(int32_t id, Vey_appApi* app = nullptr);
  ~Vey_siteLayoutGui() override;
  Vey_siteLayoutGui(const Vey_siteLayoutGui&) = delete;
  Vey_siteLayoutGui& operator=(const Vey_siteLayoutGui&) = delete;

  void setEditSession(Vey_editSessionApi* session) override { editSession_ = session; }
  Vey_editSessionApi* editSession() const { return editSession_; }
  // Bit 0: the rack-types panel only while the rails are hidden; bit 1: no
  // palette toggles. Printing sets 3.
  void setPrintFlags(int32_t flags) override { printFlags_ = flags; }
  int32_t printFlags() const { return printFlags_; }
  U_symbol* identifier() const { return identifier_; }
  const U_val& canvasValue() const { return canvasValue_; }
  const U_val& canvasSizeValue() const { return canvasSizeValue_; }
  int32_t generation() const { return generation_; }
  const Vey_siteLayoutViewState& lastViewState() const { return viewState_; }
  // The rack brightness of the last build (1 without a rail panel).
  double rackBrightness() const { return rackBrightness_; }

  // The drawing for the inputs: the size value, the drawing value and the
  // generation, the same ones as last time when nothing changed. 0.
  int buildDom(U_val* outSize, U_val* outDrawing, int32_t* outGeneration, const Vey_layoutBuildInputs& in);
  // The same from the show's own records and their generations.
  int buildDomForShow(U_val* outSize, U_val* outDrawing, int32_t* outGeneration, Vey_show* show,
                      const Vey_siteLayoutViewState& state, bool metric);
  // As the session asks it: 1 for a view state that is not the layout map's.
  int buildDomForShow(U_val* outSize, U_val* outDrawing, int32_t* outGeneration, Vey_show* show,
                      Vey_layoutViewState* state, bool metric) override;

  // ---- Input (vey_layout_input.cpp, vey_layout_hit_tests.cpp,
  // vey_layout_drags.cpp, vey_layout_wiring_edits.cpp) ----
  // The canvas node's events: true for every event. The cursor is taken
  // relative to the node's border box, whose size is the canvas size.
  U_val handleDomEvent(K_domApi* document, U_map* canvasNode, U_map* event, Vey_layoutViewState* state) override;
  // The same with the cursor and size already in canvas pixels.
  U_val handlePointerEvent(U_symbol* type, uint32_t modifiers, Point cursor, Point canvasSize,
                           Vey_siteLayoutViewState* state);
  void setApp(Vey_appApi* app) { app_ = app; }
  // The show the map edits (borrowed) and the palette's two part lists (the
  // generic racks first; borrowed), used while the application has none to
  // offer (refreshPaletteLists).
  void setShow(Vey_show* show) { show_ = show; }
  void setPaletteLists(U_array* genericRacks, U_array* otherRacks) {
    paletteParts_[0] = genericRacks;
    paletteParts_[1] = otherRacks;
  }
  int32_t dragMode() const { return dragMode_; }
  const Vey_layoutOperation& operation() const { return op_; }
  const std::u16string& dragLabel() const { return dragLabel_; }

  // Toggle 1 "Show palette", 3 the rails, 4 pin editing; 0 none.
  static int32_t hitTestToggles(Point cursor, Point canvasSize, bool railsHidden, bool editPins);
  Vey_layoutPaletteHit hitTestPalette(Point cursor, Point canvasSize, const Vey_siteLayoutViewState& state);
  Vey_layoutHit hitTestLayout(Point cursor, Point canvasSize, const Vey_siteLayoutViewState& state, bool railAndPin);
  // Whether the item contains the world point, and the tube it hits there
  // (-1 the body) with the tube's centre.
  static bool itemHit(const Vey_representedPlacedEquipment& item, Point w, int32_t* outTube, Point* outCentre);
  // The handle of a selected item at the world point: 3 rotate, 4 pitch,
  // 5 roll, 0 none.
  static int32_t handleHit(const Vey_representedPlacedEquipment& item, Point w);
  void updateHover(Point cursor, Point canvasSize, Vey_siteLayoutViewState* state);
  // The world point of a canvas pixel.
  static Point worldOf(Point cursor, const Vey_siteLayoutViewState& state);
  static Point canvasOf(Point world, const Vey_siteLayoutViewState& state);

  // The rows the wiring edits read: the rack of the layout row of the sid
  // (0 without one); the first script row at the position in the rack's
  // tube (null for none); a new array of at most limit script rows at the
  // position whose address reads to the rail and pin (without the rows in a
  // rack's tube when unrackedOnly); the module type of the first script row
  // at the position on the rail (null for none).
  int32_t rackNumberOfLayoutRow(int32_t sid);
  U_map* eventInTube(U_symbol* position, int32_t rack, int32_t tube);
  U_val eventsOnPin(U_symbol* position, int32_t rail, int32_t pin, int32_t limit, bool unrackedOnly);
  U_symbol* moduleTypeOfRail(int32_t rail, U_symbol* position);
  // The rail and pin a script row's address reads to, under its module type
  // (the show's default for a row with a pin address and none of its own).
  bool railAndPinOfRow(U_map* row, int32_t* outRail, int32_t* outPin) const;

  // The drags' shared steps.
  static bool autoScroll(Point cursor, Point canvasSize, Vey_siteLayoutViewState* state);
  static Point clampedCursor(Point cursor, Point canvasSize);
  void dragStarted(Point pressWorld, Point cursor, Point canvasSize, const Vey_siteLayoutViewState& state);
  void updateDragFields(Vey_siteLayoutViewState* state, Point cursorWorld);
  // The offset that puts the leading selected rack beside an unselected one
  // 0.05 m away, the neighbour's rack number (0 none) and the side (1 to 4).
  struct Snap {
    Point offset;
    int32_t rack = 0, side = 0;
  };
  static Snap snapOffset(const std::vector<Vey_representedPlacedEquipment*>& items);
  // The item's centre, four corners or four edge midpoints lie in the box.
  static bool itemMeetsRect(const Vey_representedPlacedEquipment& item, double x, double y, double width,
                            double height);

  // ---- Drawers (each appends to the list) ----
  // The grid's spacing in metres for a view of the width: 1, 5, 10 ... 640 m,
  // or 3, 10, 20 ... 1280 ft.
  static double gridSpacing(double visibleWidth, bool metric);
  void drawGrid(const Vey_layoutFrame& frame, const U_val& list);
  static RailsUsedIndex railsUsedIndex(const std::vector<Vey_representedEvent*>* events);
  void drawPositions(const Vey_layoutFrame& frame, const std::vector<Vey_representedPosition*>* positions,
                     const std::vector<Vey_representedEvent*>* events, U_symbol* filter, const U_val& list);
  void drawDragMarks(const Vey_siteLayoutViewState& state, const std::vector<Vey_representedPlacedEquipment*>* items,
                     const Vey_layoutFrame& frame, const U_val& list);
  static void drawCursorLabel(double x, double y, const U_val& list, const char16_t* text);
  void drawPaletteToggles(double width, double height, const U_val& list, const Vey_siteLayoutViewState& state,
                          U_symbol* filter);
  static void drawSectionBoxes(Point origin, double ppm, const std::vector<Vey_representedPosition*>* positions,
                               const U_val& list);
  static void drawBandBox(Point origin, double ppm, bool metric, Point start, Point end, const U_val& list);
  // Draws at an angle about p: with |angle| above 1 degree a transform group
  // is appended and *list becomes its own list, and the offset is 0, 0;
  // otherwise the offset of p from the origin, in metres.
  static Point beginRotatedList(Point p, double angle, Point origin, double ppm, U_val* list);

  // The drawers of the racks, the rack-types palette, the handles, the rail
  // panel and the tooltips (virtual: tests see what a build asks of them).
  virtual void drawPlacedItem(const Vey_layoutFrame& frame, const Vey_representedPlacedEquipment& item,
                              const U_val& list, double brightness);
  virtual void drawItemHandles(const Vey_layoutFrame& frame, const Vey_representedPlacedEquipment& item,
                               const U_val& list, const U_val& wiring);
  virtual void drawRackTypesPanel(const Vey_layoutFrame& frame, const U_val& list, const Vey_layoutBuildInputs& in);
  // The palette's two links: hide or show the generic racks, hide the
  // palette; nothing without an edit session.
  void drawPanelLinks(const U_val& list, const Vey_rackTypesPanel& panel);
  virtual void drawRailPanel(const Vey_layoutFrame& frame, const U_val& list);
  virtual void drawPinTooltip(const Vey_layoutFrame& frame, const U_val& list, int32_t angleFormat);
  virtual void drawTubeTooltip(const Vey_layoutFrame& frame, const U_val& list, int32_t angleFormat);

  // The tube mismatch marks of the position's racks (see
  // vey_layout_misfits.cpp), and whether a rack's tube is marked.
  void rebuildMisfitTubes(U_symbol* position, const std::vector<Vey_representedPlacedEquipment*>* items,
                          const std::vector<Vey_representedEvent*>* events, Vey_show* show);
  bool tubeMisfits(int32_t rack, int32_t tube) const;

  // The translated user-interface text (the text itself without an
  // application).
  U_val localized(const char16_t* text) const;
  // A tooltip's text of a script row: "(angle) size part description"
  // (size and description from the part where the row has none); false
  // without a part number.
  bool rowEffectText(U_map* row, int32_t angleFormat, std::u16string* out) const;

  // ---- The rail panel (vey_layout_rail_metrics.cpp, vey_layout_rails.h) ----
  // Fills the metrics from the rows at the position (none with noRows) and
  // lays them out in width x height pixels, a the largest row height, b the
  // unit; a rack counts as placed when the racks map holds it (any rack
  // without a map). 0.
  static int computeRailMetrics(Vey_railMetrics* out, double width, double height, double a, double b, U_array* rows,
                                bool noRows, U_symbol* position, const Vey_railReading& reading, U_map* racks);
  // The rail panel of the last build; null when it had none.
  const Vey_railMetrics* railMetrics() const { return railPanel_ ? rails_.get() : nullptr; }
  // How the last build read rail and pin texts.
  const Vey_railReading& railReading() const { return railReading_; }
  // The catalogue rail and pin texts are read with (borrowed; null: the
  // application's, else one of the map's own).
  void setCatalogue(const Vey_firingCatalogue* catalogue) { catalogue_ = catalogue; }
  // The text a pin drag carries, drawn beside the cursor.
  void setDragLabel(const char16_t* label) { dragLabel_ = label ? label : u""; }
  // The panel of the metrics at the origin (pixels), with the highlight and
  // hidden pin of the view state's hover or pin drag, and the line of a pin
  // dragged onto a tube with the drag label beside the cursor.
  static void drawRailPanelOf(const Vey_railMetrics& metrics, Point origin, const U_val& list,
                              const Vey_siteLayoutViewState& state, const Vey_layoutFrame& frame,
                              const char16_t* dragLabel);
  // The wires from the item's tubes to their pins in the panel, into the
  // wiring list: grey, or red where highlighted, as the drag kind shows
  // them (see vey_layout_wiring.cpp). The drag point is in metres.
  static void drawTubeWiring(const Vey_representedPlacedEquipment& item, Point origin, double ppm, double viewHeight,
                             const U_val& wiring, const Vey_railMetrics& rails, const Vey_railReading& reading,
                             Point dragPoint, int32_t highlightRail, int32_t highlightPin, int32_t highlightTube,
                             int32_t dragKind, const char16_t* dragLabel);
  // The built-in self-test of the panel's layout; registered as
  // Vey_layoutGui::testRailMetrics(). The number of failed checks.
  static int testRailMetrics();

 private:
  U_val newDrawingMap() const;

  // Input: the steps of the operations.
  void redraw();
  void sound(U_symbol* name);
  K_table* layoutTable();
  const std::vector<Vey_representedPlacedEquipment*>* placedItems();
  // The palette's part lists as the application offers them for the show
  // now (the drawing's lists); the lists set last when it offers none.
  void refreshPaletteLists();
  // The rack-types panel as the build lays it out for a canvas of the size,
  // from the lists just refreshed, for the input's hit tests and releases.
  Vey_rackTypesPanel palettePanel(Point size, const Vey_siteLayoutViewState& state);
  void enterMode(int32_t mode);
  void endOperation(Vey_siteLayoutViewState* state);
  void press(uint32_t modifiers, Point cursor, Point size, Vey_siteLayoutViewState* state);
  void moveStep(uint32_t modifiers, Point cursor, Point size, Vey_siteLayoutViewState* state);
  void releaseStep(Point cursor, Point size, Vey_siteLayoutViewState* state);
  void pressStillOver(Point cursor, Point size, Vey_siteLayoutViewState* state);
  void releasePaletteEntry(Point size, Vey_siteLayoutViewState* state);
  void releasePaletteButton(Vey_siteLayoutViewState* state);
  void releaseToggle(Vey_siteLayoutViewState* state);
  void toggleRowSelection(int32_t sid);
  void startPan(Point cursor, Vey_siteLayoutViewState* state);
  void panStep(Point cursor, Point size, Vey_siteLayoutViewState* state);
  void startItemDrag(const Vey_layoutHit& hit, int32_t handle, bool copy, Point cursor, Vey_siteLayoutViewState* state);
  void itemDragStep(bool shift, Point cursor, Point size, Vey_siteLayoutViewState* state);
  int applyItemDrag(bool shift, Point p, Vey_siteLayoutViewState* state, Snap* snap);
  void releaseItemDrag();
  void startBand(bool shift, Point cursor, Point size, Vey_siteLayoutViewState* state);
  void bandStep(Point cursor, Point size, Vey_siteLayoutViewState* state);
  void startTubeDrag(const Vey_layoutHit& hit, Vey_siteLayoutViewState* state);
  void startPinDrag(const Vey_layoutHit& hit, bool allRacked, Vey_siteLayoutViewState* state);
  void wiringStep(Point cursor, Point size, Vey_siteLayoutViewState* state);
  void releaseTubeDrag(U_symbol* position);
  void releasePinOnTube(U_symbol* position);
  void releasePinOnPin(U_symbol* position);

  Vey_editSessionApi* editSession_ = nullptr;
  Vey_appApi* app_ = nullptr;
  Vey_show* show_ = nullptr;
  U_array* paletteParts_[2] = {nullptr, nullptr};
  K_domApi* document_ = nullptr;
  Vey_layoutOperation op_;
  U_val canvasSizeValue_;
  U_val canvasValue_;
  U_array* sizeArray_ = nullptr;
  U_map* canvas_ = nullptr;
  int32_t id_ = 0;
  U_symbol* identifier_ = nullptr;
  Vey_siteLayoutViewState viewState_;
  bool paletteHidden_ = false, railsHidden_ = false, editPinsMode_ = false, genericRacksHidden_ = false;
  int32_t dragMode_ = 0;
  // The sids the band selects now, and those selected when it started.
  std::set<int32_t> bandSelection_, bandBaseSelection_;
  Vey_undoReplaceDrag itemDrag_;
  Point lastCursor_;
  int32_t printFlags_ = 0;
  U_symbol* misfitPosition_ = nullptr;
  U_map* misfitTubes_ = nullptr;
  // The change counts misfitTubes_ was built for, the build counter and the
  // five change counts of the last build.
  int32_t misfitItemsCount_ = -1, misfitEventsCount_ = -1;
  int32_t generation_ = -1;
  int32_t builtCounts_[5] = {-1, -1, -1, -1, -1};
  double rackBrightness_ = 1;
  // The rail panel: its metrics (kept between builds, for pin editing), whether
  // the last build had one, how it read addresses, and the catalogue.
  const Vey_firingCatalogue* railCatalogue();
  // The item's wires as the drag and hover of the view state show them.
  void drawWiringOf(const Vey_layoutFrame& frame, const Vey_representedPlacedEquipment& item, const U_val& wiring);
  void computeRailPanel(const Vey_siteLayoutViewState& state, Vey_show* show,
                        const std::vector<Vey_representedPlacedEquipment*>* items);
  std::unique_ptr<Vey_railMetrics> rails_;
  bool railPanel_ = false;
  Vey_railReading railReading_;
  U_val railTemplate_;  // holds railReading_'s custom template text
  const Vey_firingCatalogue* catalogue_ = nullptr;
  std::unique_ptr<Vey_firingCatalogue> ownCatalogue_;
  std::u16string dragLabel_;
  // The show and records of the build in progress (the angle format, the
  // parts and the tooltip's rows), none outside a build.
  Vey_show* buildShow_ = nullptr;
  const std::vector<Vey_representedPlacedEquipment*>* buildItems_ = nullptr;
  const std::vector<Vey_representedEvent*>* buildEvents_ = nullptr;
  U_val buildScriptRows_;  // the script rows in table order
};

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
#include "u/value/u_val.h"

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

  Vey_editSessionApi* editSession_ = nullptr;
  Vey_appApi* app_ = nullptr;
  U_val canvasSizeValue_;
  U_val canvasValue_;
  U_array* sizeArray_ = nullptr;
  U_map* canvas_ = nullptr;
  int32_t id_ = 0;
  U_symbol* identifier_ = nullptr;
  Vey_siteLayoutViewState viewState_;
  bool paletteHidden_ = false, railsHidden_ = false, editPinsMode_ = false, genericRacksHidden_ = false;
  int32_t dragMode_ = 0;
  U_map* bandSelection_ = nullptr;
  U_map* bandBaseSelection_ = nullptr;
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

// What the layout table's session keeps of the site layout view: the layout
// map drawn in its window and the view state (scale, position filter, zoom)
// it is drawn for. The site layout view implements both; a session holds the
// two its application made for it and deletes them.
#pragma once

#include <cstdint>
#include <vector>

#include "u/value/u_val.h"

class K_domApi;
class Vey_editSessionApi;
class Vey_layoutViewState;
class Vey_show;
struct Vey_representedPlacedEquipment;
struct Vey_representedPosition;

class Vey_layoutGui {
 public:
  // The session that owns the map (borrowed by the map).
  virtual void setEditSession(Vey_editSessionApi* session) = 0;
  // A map made for a printed page draws no palette or switches (flags 3);
  // the screen's map keeps 0.
  virtual void setPrintFlags(int32_t flags) { (void)flags; }
  // The map's drawing of the show for the view state (metres, else feet):
  // the size and drawing values for the element's backgroundImageSize and
  // backgroundImageData, and a generation that moves only when the drawing
  // was rebuilt. 0; 1 when the map cannot draw.
  virtual int buildDomForShow(U_val* outSize, U_val* outDrawing, int32_t* outGeneration, Vey_show* show,
                              Vey_layoutViewState* state, bool metric) {
    (void)outSize, (void)outDrawing, (void)outGeneration, (void)show, (void)state, (void)metric;
    return 1;
  }
  // An event of the map's canvas node in the document, with the session's
  // view state: true, for every event (a map without input ignores them).
  virtual U_val handleDomEvent(K_domApi* document, U_map* canvasNode, U_map* event, Vey_layoutViewState* state) {
    (void)document, (void)canvasNode, (void)event, (void)state;
    return U_val(true);
  }
  virtual ~Vey_layoutGui() = default;
};

class Vey_layoutViewState {
 public:
  // A fresh state: scale 1.0, every position (vey_allPositions).
  virtual void init() = 0;
  // A position's name, or vey_allPositions.
  virtual void setPositionFilter(U_symbol* position) = 0;
  virtual U_symbol* positionFilter() = 0;
  virtual void resetZoom() = 0;
  // The canvas size in pixels, before every build. 0; 1 when not kept.
  virtual int setViewSize(double width, double height) {
    (void)width, (void)height;
    return 1;
  }
  // The print fits for a picture of the width and height: the view over
  // every position, or over the equipment placed at one position. 0; 1 when
  // not kept.
  virtual int fitToAllPositions(const std::vector<Vey_representedPosition*>& positions, double width, double height) {
    (void)positions, (void)width, (void)height;
    return 1;
  }
  virtual int fitToPositionEquipment(const std::vector<Vey_representedPlacedEquipment*>& items, U_symbol* position,
                                     double width, double height) {
    (void)items, (void)position, (void)width, (void)height;
    return 1;
  }
  // The mouse wheel over the canvas node: the scale times 1.1 to the power
  // of the notches, about the cursor (document coordinates). 0; 1 when the
  // node has no box or the state does not zoom.
  virtual int zoomByWheel(int32_t notches, U_map* canvasNode, double cursorX, double cursorY) {
    (void)notches, (void)canvasNode, (void)cursorX, (void)cursorY;
    return 1;
  }
  // The window's scroll bars over the world, along one axis (0 across, 1
  // down), in metres: the visible extent, the world's extent and the
  // visible window's leading edge (its left or top). 1 when not kept.
  virtual int scrollAxis(int axis, double* outVisible, double* outWorld, double* outLeading) {
    (void)axis, (void)outVisible, (void)outWorld, (void)outLeading;
    return 1;
  }
  // Moves the view along the axis by metres, or puts its leading edge at
  // the world coordinate; the view stays inside the world. 0; 1 when not
  // kept.
  virtual int panAlong(int axis, double metres) {
    (void)axis, (void)metres;
    return 1;
  }
  virtual int setLeadingEdge(int axis, double at) {
    (void)axis, (void)at;
    return 1;
  }
  virtual ~Vey_layoutViewState() = default;
};

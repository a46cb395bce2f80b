// The print fits the session asks of the layout map's view state through its
// face: a printed page looks at the whole site, or at the equipment of one
// launch position, at the size of the page's picture.
#include "app/layout/vey_layout_view_state.h"

int Vey_siteLayoutViewState::fitToAllPositions(const std::vector<Vey_representedPosition*>& positions, double width,
                                               double height) {
  return zoomToFitAll(positions, width, height);
}

int Vey_siteLayoutViewState::fitToPositionEquipment(const std::vector<Vey_representedPlacedEquipment*>& items,
                                                    U_symbol* position, double width, double height) {
  return zoomToFitGroup(items, position, width, height);
}

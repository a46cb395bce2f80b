// The factory entry of the effect collections, and the rack form's reader
// the part commands compose a rack's structure with.
#include "app/collections/vey_collections_install.h"

#include "app/collections/vey_effect_collection.h"
#include "app/collections/vey_parts_registry.h"
#include "app/core/vey_app_factories.h"
#include "app/session/racks/vey_rack_form_descriptions.h"
#include "u/array/u_array.h"

namespace {

// The rack description the rack creation form's fields compose.
U_val rackStructureOfForm(U_array* formRows) {
  return U_val(false, Vey_rackFormDescriptions::newMinimallyAugmentedRackDescriptionFromFormValuesZ(formRows));
}

}  // namespace

void Vey_effectCollections::install(Vey_appFactories& factories) {
  factories.effectCollection = [](Vey_appApi* app, int kind, bool ownIdIsActive, int32_t activeId,
                                  U_array* hiddenColumns) -> std::unique_ptr<Vey_auxParts> {
    return std::make_unique<Vey_effectCollection>(app, kind, ownIdIsActive, activeId, hiddenColumns);
  };
  Vey_partsRegistry::setRackStructureFields(rackStructureOfForm);
}

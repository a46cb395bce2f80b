// The factory entry of the effect collections.
#include "app/collections/vey_collections_install.h"

#include "app/collections/vey_effect_collection.h"
#include "app/core/vey_app_factories.h"

void Vey_effectCollections::install(Vey_appFactories& factories) {
  factories.effectCollection = [](Vey_appApi* app, int kind, bool ownIdIsActive, int32_t activeId,
                                  U_array* hiddenColumns) -> std::unique_ptr<Vey_auxParts> {
    return std::make_unique<Vey_effectCollection>(app, kind, ownIdIsActive, activeId, hiddenColumns);
  };
}

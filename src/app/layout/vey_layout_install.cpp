// The layout views' entries of the application's factory table.
#include "app/layout/vey_layout_install.h"

#include "app/core/vey_app_factories.h"
#include "app/layout/vey_layout_gui.h"
#include "app/layout/vey_layout_view_state.h"

namespace Vey_layoutViews {

void install(Vey_appFactories& factories) {
  factories.layoutGui = [](int32_t id, Vey_appApi* app) -> Vey_layoutGui* { return new Vey_siteLayoutGui(id, app); };
  factories.layoutViewState = []() -> Vey_layoutViewState* { return new Vey_siteLayoutViewState(); };
}

}  // namespace Vey_layoutViews

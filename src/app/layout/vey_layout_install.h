// Puts the site layout map and its view state into the application's
// factory table, so that the layout table's session is given real ones.
#pragma once

struct Vey_appFactories;

namespace Vey_layoutViews {
void install(Vey_appFactories& factories);
}

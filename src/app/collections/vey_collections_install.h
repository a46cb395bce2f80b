// Puts the effect collections into the application's factory table, so
// that the application is given real ones, and joins the rack creation
// form's reader to the part commands.
#pragma once

struct Vey_appFactories;

namespace Vey_effectCollections {
void install(Vey_appFactories& factories);
}

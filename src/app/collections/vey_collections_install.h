// Puts the effect collections into the application's factory table, so
// that the application is given real ones.
#pragma once

struct Vey_appFactories;

namespace Vey_effectCollections {
void install(Vey_appFactories& factories);
}

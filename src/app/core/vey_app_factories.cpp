// The one table of the application's neighbour factories.
#include "app/core/vey_app_factories.h"

Vey_appFactories& Vey_appFactories::installed() {
  static Vey_appFactories factories;
  return factories;
}

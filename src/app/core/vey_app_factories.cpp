// The one table of the application's neighbour factories.
#include "app/core/vey_app_factories.h"

#include "u/text/u_reader.h"
#include "u/value/u_intern.h"

Vey_appFactories& Vey_appFactories::installed() {
  static Vey_appFactories factories;
  return factories;
}

U_val Vey_menuSetApi::builtInItemAction(U_symbol* item) {
  // The readdressing items run without a menu entry of their own.
  if (!item) return U_val();
  if (U::internSymbol(u"menuItemFillDownAddressesJustIncrementing") == item)
    return U::read(u"[safeReaddress thisChoreographySession :fillDownJustIncrementing]");
  if (U::internSymbol(u"menuItemReaddressShow") == item)
    return U::read(u"[safeReaddress thisChoreographySession :show]");
  return U_val();
}

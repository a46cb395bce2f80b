// Spatial values as script values: a U_dvec3 as a map of its coordinates.
#include "u/math/u_math.h"
#include "u/value/u_intern.h"
#include "u/value/u_val.h"

U_map* U_dvec3::toMap() const {
  U_map* m = new U_map();
  m->setAtSymbol(U::internSymbol(u"x"), U_val(x));
  m->setAtSymbol(U::internSymbol(u"y"), U_val(y));
  m->setAtSymbol(U::internSymbol(u"z"), U_val(z));
  return m;
}

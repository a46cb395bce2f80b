// The shared static data made from the effect properties.
#include "render/definitions/vey_particle_definition.h"

#include "render/particles/vey_particle_static_data.h"
#include "u/base/u_base.h"
#include "u/value/u_symbols.h"

namespace {

// A name and points of two numbers, with the word looping among them: what
// Vey_particleStaticData::addNamedCurve reads without stopping the program.
// Properties that did not pass the vocabulary's checks may hold anything.
bool isNamedCurve(const U_val& curve) {
  if (!curve.isArray() || curve.getArrayZ()->isString() || curve.length() < 1 || !curve[0].isSymbol()) return false;
  for (uint32_t e = 1; e < curve.length(); ++e) {
    U_val point = curve[int(e)];
    if (point.isSymbol() && point.getSymbolZ() == S::looping.get()) continue;
    if (!point.isArray() || point.getArrayZ()->isString() || point.length() != 2 || !point[0].isNumber() ||
        !point[1].isNumber())
      return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<Vey_particleStaticData> newParticleStaticData(const U_val& vdlProps) {
  auto data = std::make_shared<Vey_particleStaticData>();
  U_val list = U_val::access(U_val(), vdlProps, {S::SYSTEM_PROPERTIES.get(), S::namedCurves.get()});
  // A missing or damaged vocabulary was logged where it was read; the
  // renderer runs on with the built-in curves alone.
  if (!list.isArray()) return data;
  for (uint32_t i = 0; i < list.length(); ++i) {
    U_val curve = list[U_val(int(i))];
    if (isNamedCurve(curve)) data->addNamedCurve(curve);
  }
  return data;
}

int particleDefinitionFromVal(const U_val& value, std::shared_ptr<Vey_particleDefinition>* out) {
  return value.getSharedPtr(out);
}

// The firing-system catalogue behind an export (see
// vey_export_catalogue_source.h).
#include "app/export/vey_export_catalogue_source.h"

#include "u/value/u_map.h"

// The fallback is passed on untouched, so the catalogue alone decides when it is used.
U_symbol* Vey_catalogueExportSource::controllerTypeOfModuleType(U_symbol* moduleType, U_symbol* fallback) {
  return catalogue_.controllerTypeOfModuleType(moduleType, fallback);
}

U_map* Vey_catalogueExportSource::moduleTypeInfo(U_symbol* moduleType) {
  // A null module type answers null before the catalogue is asked, so callers may pass an unset
  // symbol straight in. The map returned belongs to the shared catalogue and must be treated as
  // read-only.
  return moduleType ? catalogue_.moduleTypes()->mapAtKey(moduleType) : nullptr;
}

int Vey_catalogueExportSource::controllerFileInfo(U_symbol* controller, U_val* outName, U_val* outFullyAutoExtension,
                                                  U_val* outSemiAutoExtension) {
  // Name and extensions come back through the out values; the status is handed on unchanged, so
  // callers must test it before reading them.
  return catalogue_.controllerFileInfo(controller, outName, outFullyAutoExtension, outSemiAutoExtension);
}

int Vey_catalogueExportSource::filenameExtensionOfModuleType(U_symbol* moduleType, U_val* out) {
  return catalogue_.filenameExtensionOfModuleType(moduleType, out);
}

int Vey_catalogueExportSource::pinKeyOfAddress(U_symbol** out, const char16_t* customTemplate,
                                               U_symbol* defaultModuleType, U_symbol* moduleType,
                                               const char16_t* railText, const char16_t* pinText) {
  return catalogue_.pinKeyOfAddress(out, customTemplate, defaultModuleType, moduleType, railText, pinText);
}

int Vey_catalogueExportSource::readRailAndPinAddress(const char16_t* customTemplate, U_symbol* defaultModuleType,
                                                     U_symbol* moduleType, const char16_t* railText,
                                                     const char16_t* pinText, uint32_t* outRail, int32_t* outPin,
                                                     const char16_t** outTemplate) {
  // Rail, pin and template are separate outputs here, where pinKeyOfAddress gives a single symbol
  // for the same address inputs.
  return catalogue_.readRailAndPinAddress(customTemplate, defaultModuleType, moduleType, railText, pinText, outRail,
                                          outPin, outTemplate);
}

U_map* Vey_catalogueExportSource::controllerInfo(U_symbol* controller) {
  // Guards null as moduleTypeInfo does, but looks in the controllers map, which is keyed by
  // controller symbol.
  return controller ? catalogue_.controllers()->mapAtKey(controller) : nullptr;
}

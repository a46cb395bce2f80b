// Vey_catalogueExportSource: the firing-system catalogue as an export reads
// it. It owns a catalogue of its own (the catalogue maps themselves are
// shared read-only by every catalogue object).
#pragma once

#include "app/addressing/vey_firing_catalogue.h"
#include "app/export/vey_export_sources.h"

class Vey_catalogueExportSource : public Vey_exportCatalogueApi {
 public:
  U_symbol* controllerTypeOfModuleType(U_symbol* moduleType, U_symbol* fallback) override;
  U_map* moduleTypeInfo(U_symbol* moduleType) override;
  int controllerFileInfo(U_symbol* controller, U_val* outName, U_val* outFullyAutoExtension,
                         U_val* outSemiAutoExtension) override;
  int filenameExtensionOfModuleType(U_symbol* moduleType, U_val* out) override;
  int pinKeyOfAddress(U_symbol** out, const char16_t* customTemplate, U_symbol* defaultModuleType, U_symbol* moduleType,
                      const char16_t* railText, const char16_t* pinText) override;
  int readRailAndPinAddress(const char16_t* customTemplate, U_symbol* defaultModuleType, U_symbol* moduleType,
                            const char16_t* railText, const char16_t* pinText, uint32_t* outRail, int32_t* outPin,
                            const char16_t** outTemplate) override;
  U_map* controllerInfo(U_symbol* controller) override;

 private:
  Vey_firingCatalogue catalogue_;
};

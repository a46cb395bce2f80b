// The firing-system catalogue: 24 controllers and 123 module types (data/
// firing_catalogue.txt), and what the rest of the program reads of them:
// controllers and time units of module types, choice lists, rail address
// templates, pin grids and capacities, and the addresses of assigned rails
// and pins. A module type names its controller, template, pin grid and time
// unit; custom_module takes its template, controller and time unit from the
// show's settings.
//
// The two catalogue maps are read once, the first time a catalogue is made,
// and shared read-only by every catalogue object. Texts returned as const
// pointers are borrowed from the catalogue (or the caller's custom template);
// values named new... belong to the caller. Statuses are Ok (0) or 1 with the
// outputs untouched.
#pragma once

#include <cstdint>
#include <string>

#include "app/addressing/vey_address_template.h"
#include "app/addressing/vey_addresser.h"
#include "u/value/u_val.h"

// What the catalogue asks of a show: its custom-module and default module
// type settings and its blueprints.
class Vey_addressingShowApi {
 public:
  // The customModuleRailAddressTemplate setting's text, or null.
  virtual const char16_t* customModuleRailAddressTemplate() = 0;
  // The defaultModuleType setting, or null.
  virtual U_symbol* defaultModuleType() = 0;
  // The rows of the blueprint table (borrowed), or null.
  virtual U_array* blueprintRows() = 0;
  // The show's choice list of the blueprints of a blueprint type.
  virtual U_val newBlueprintChoices(U_symbol* blueprintType) = 0;
  virtual ~Vey_addressingShowApi() = default;
};

// The pin grid of a rail: columns, rows and the numbering direction (lrtb,
// tblr, lrbt or btlr; null when unknown).
struct Vey_pinGrid {
  int32_t columns = 0;
  int32_t rows = 0;
  U_symbol* direction = nullptr;
};

// The default grid of a rail of n pins: below 16 one column; else a square,
// n / 3 x 3, n / 4 x 4 or (d + 1) x d (lrtb) when one fits, else one column
// (tblr).
Vey_pinGrid pinGridFromPinCount(uint32_t pins);
// Whether a row of the show's blueprint table has the blueprint under
// blueprint.
bool blueprintExists(Vey_addressingShowApi* show, U_symbol* blueprint);

class Vey_firingCatalogue : public Vey_addresser {
 public:
  Vey_firingCatalogue();
  ~Vey_firingCatalogue() override;
  Vey_firingCatalogue(const Vey_firingCatalogue&) = delete;
  Vey_firingCatalogue& operator=(const Vey_firingCatalogue&) = delete;

  // Borrowed, read-only.
  U_map* moduleTypes() const { return moduleTypes_; }
  U_map* controllers() const { return controllers_; }

  // ---- Lookups -----------------------------------------------------------------
  // The module type's controllerType; fallback for a module type without one
  // (custom_module); null for a null module type or one not in the catalogue.
  U_symbol* controllerTypeOfModuleType(U_symbol* moduleType, U_symbol* fallback) override;
  // The controller's defaultTimeUnit, or undefined.
  U_val defaultTimeUnitOfController(U_symbol* controller) const;
  U_val timeUnitOfController(U_symbol* controller) override { return defaultTimeUnitOfController(controller); }
  // The rat of the controller's first module type, or null.
  const char16_t* railAddressTemplateOfController(U_symbol* controller) override;
  // The module type's own rat, or null.
  const char16_t* railAddressTemplateOfModuleType(U_symbol* moduleType) override;
  // The record of the module type whose key is exactly the text, or null.
  U_map* moduleTypeInfoFromName(const char16_t* text) const;
  int moduleTypeFromName(U_symbol** out, const char16_t* text) const override;
  // Codes 1 30 fps, 2 29.97 fps, 3 25 fps, 4 24 fps; null for others.
  static U_symbol* pyrodigitalModuleTypeFromFrameRateCode(int code);
  // New texts of the controller's name and extensions (the semi-automatic
  // one undefined when the controller has none).
  int controllerFileInfo(U_symbol* controller, U_val* outName, U_val* outFullyAutoExtension,
                         U_val* outSemiAutoExtension) const;
  // Ok and a new text of the module type's own extension, Ok and *out
  // untouched when it has none, 1 when the module type is unknown.
  int filenameExtensionOfModuleType(U_symbol* moduleType, U_val* out) const;
  // Every module type with a rat to whether the rat holds a '$'.
  U_map* newHexTemplateModuleTypeMap() const;
  U_val newModuleTypeToIsHexMap() override { return U_val(false, newHexTemplateModuleTypeMap()); }

  // ---- Choice lists ([value label] pairs, in catalogue order) -----------------------
  // The controllers some exporter writes scripts for: a show addressed for
  // one of the others could never be exported.
  U_val controllerChoices() const override;
  // The controller's module types and custom_module; all for a null controller.
  U_val moduleTypeChoices(U_symbol* controller) const override;
  // The labelled time units of the controller's module types, else only the
  // firing system's default.
  U_val timeUnitChoices(U_symbol* controller) const;
  // The show's addressing blueprints; undefined without a show.
  U_val addressingBlueprintChoices(Vey_addressingShowApi* show) const;

  // ---- Templates and addresses ---------------------------------------------------------
  // The module type's template: custom_module the custom template ("Z-#50"
  // when none); a catalogue type its rat; else, when allowDefault, the
  // default module type's rat or the default template. Null when not found
  // and not allowDefault.
  const char16_t* railAddressTemplate(const char16_t* customTemplate, U_symbol* defaultModuleType, U_symbol* moduleType,
                                      bool allowDefault) const override;
  // The rail and pin numbers of the typed texts under the module type's
  // template (a one-field template ignores the rail text: rail 0).
  int readRailAndPinAddress(const char16_t* customTemplate, U_symbol* defaultModuleType, U_symbol* moduleType,
                            const char16_t* railText, const char16_t* pinText, uint32_t* outRail, int32_t* outPin,
                            const char16_t** outTemplate) const;
  // The pin grid of a rail and its pins, from the template's pin count, the
  // module type's grid, or for custom_module the controller's standard module
  // when the template fits it. Always Ok.
  int railNumPinColumnsAndRailNumPinRowsAndRailNumPinsFromRatAndModuleType(Vey_pinGrid* outGrid,
                                                                           int32_t* outPinsPerRail, const char16_t* rat,
                                                                           U_symbol* moduleType,
                                                                           U_symbol* controller) const;
  // The addresses of an assigned rail and pin: the rail raised by the
  // controller's sectionModuleNumberOffset modules times the digit of a
  // section named "#d...".
  void formatAssignedAddress(U_symbol* section, U_symbol* moduleType, U_symbol* defaultController,
                             const char16_t* templateText, uint32_t rail, int32_t pin, std::u16string* outRailText,
                             std::u16string* outPinText) const;
  // The rail text count modules after the rail text (a module alone reads
  // as its first slat), in the template's form; undefined when it does not
  // read or the template has no module field.
  U_val railAddressAfterModules(Vey_addressingShowApi* show, const char16_t* railText, int32_t count,
                                const char16_t* moduleTypeName) const;
  U_val nextRailAddress(const char16_t* customTemplate, U_symbol* defaultModuleType, const char16_t* railText,
                        int32_t count, const char16_t* moduleTypeName) const override;
  int parseConstraintClauses(Vey_constraintClauses* out, U_array* columnKeys, const char16_t* pin, const char16_t* slat,
                             const char16_t* module, const char16_t* rack) const override;
  // The symbol "rail##pin" of the address, naming one pin for the exporters.
  int pinKeyOfAddress(U_symbol** out, const char16_t* customTemplate, U_symbol* defaultModuleType, U_symbol* moduleType,
                      const char16_t* railText, const char16_t* pinText) const;
  // Which parts of the module type's template are hexadecimal.
  Vey_functions::Vey_hexParts railAddressTemplateHexParts(U_symbol* moduleType, U_symbol* defaultModuleType,
                                                          const char16_t* customTemplate) const;

  // ---- Capacities of templates (-1 when they cannot be known) ---------------------------------
  // Field k's largest value + 1.
  static int32_t ratFieldCapacity(const char16_t* rat, int k);
  static int32_t numPinsPerModuleFromRat(const char16_t* rat);
  static int32_t numPinsPerRailFromRat(const char16_t* rat);
  static int32_t numSlatsPerModuleFromRat(const char16_t* rat);
  // The modules the template's module field numbers, or -1 when it bounds
  // nothing: no module field, or a field of one module ("#1"), which only
  // shapes the text of a controller that numbers its modules freely (a
  // wider number prints whole, so no two modules share a text).
  static int32_t moduleLimitFromRat(const char16_t* rat);
  // The lowest pin of the module type's rails under the template: 1 when
  // the pin field counts from 0 but holds one pin more than the module's
  // grid (its number is the highest pin, as "32" on a module of 32 pins:
  // the module has no pin 0), else 0.
  int32_t lowestPinOfModuleType(U_symbol* moduleType, const char16_t* rat) const;
  // The first slat of the next module, pin 0; 1 (nothing changed) unless the
  // template has two or three fields.
  static int advanceRailToNextModule(int32_t* inOutPin, uint32_t* inOutRail, const char16_t* templateText);

 private:
  U_symbol* controllerOf(U_symbol* moduleType, U_symbol* fallback) const;
  // The module type's or default module type's rat, else the default
  // template (custom_module: the custom template or "Z-#50").
  const char16_t* resolvedTemplate(const char16_t* customTemplate, U_symbol* defaultModuleType,
                                   U_symbol* moduleType) const;

  U_map* moduleTypes_ = nullptr;
  U_map* controllers_ = nullptr;
};

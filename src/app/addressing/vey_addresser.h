// Vey_addresser: the firing-system catalogue's answers the show's settings
// and its addressing form need, and the constraint clauses of a table phrase
// it reads. The catalogue implements it; the application hands it to the
// show.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

// The keys of the constraint clauses of a table phrase, each list a new
// array of canonical keys, and the number of the pin clause (-1 without).
struct Vey_constraintClauses {
  U_val pin;
  U_val slat;
  U_val module;
  U_val rack;
  int32_t pinNumber = -1;
};

// The firing-system catalogue's answers the show's settings and its
// addressing form need.
class Vey_addresser {
 public:
  // The rail address template of the controller's first module type (a text
  // the catalogue owns), or null when the controller is not in the catalogue.
  virtual const char16_t* railAddressTemplateOfController(U_symbol* controllerType) = 0;
  // The controller's defaultTimeUnit (timeUnit10ths ...), or undefined.
  virtual U_val timeUnitOfController(U_symbol* controllerType) = 0;
  // The module type's rail address template (rat, a text the catalogue
  // owns), or null when the catalogue does not know the module type or it
  // has none.
  virtual const char16_t* railAddressTemplateOfModuleType(U_symbol* moduleType) = 0;
  // The module type's controllerType; the fallback when the module type has
  // none; null when the module type is null or not in the catalogue.
  virtual U_symbol* controllerTypeOfModuleType(U_symbol* moduleType, U_symbol* fallback) = 0;
  // A new array of [moduleType capitalName] per catalogue module type of the
  // controller (or without one; every module type for a null controller).
  virtual U_val moduleTypeChoices(U_symbol* controllerType) const = 0;
  // A new map of each module type that has a rail address template to
  // whether the template holds "$".
  virtual U_val newModuleTypeToIsHexMap() = 0;
  // A new array of [controller capitalName] per controller that scripts can
  // be exported for, in catalogue order.
  virtual U_val controllerChoices() const = 0;
  // Ok and the module type whose name is exactly the text; 1 otherwise.
  virtual int moduleTypeFromName(U_symbol** out, const char16_t* text) const = 0;
  // The module type's rail address template (custom_module: the custom
  // template, "Z-#50" without one); when the catalogue has none and
  // allowDefault, the default module type's or the default template; null
  // otherwise.
  virtual const char16_t* railAddressTemplate(const char16_t* customTemplate, U_symbol* defaultModuleType,
                                              U_symbol* moduleType, bool allowDefault) const = 0;
  // A new text: the rail address count modules on (0: the same address
  // written afresh) in the form of the named module type's template;
  // undefined when it does not read or the template has no module field.
  virtual U_val nextRailAddress(const char16_t* customTemplate, U_symbol* defaultModuleType, const char16_t* railText,
                                int32_t count, const char16_t* moduleTypeName) const = 0;
  // Reads the words of the pin, slat, module and rack clause texts (any may
  // be null) against the table's column keys and the composite constraint
  // keys, ignoring letter case, into canonical keys; the rack clause also
  // takes module, slat and pin; a number in the pin clause is the pin
  // number. Always Ok.
  virtual int parseConstraintClauses(Vey_constraintClauses* out, U_array* columnKeys, const char16_t* pin,
                                     const char16_t* slat, const char16_t* module, const char16_t* rack) const = 0;
  virtual ~Vey_addresser() = default;

  // The addressing engine's built-in self-tests, in the catalogue's order;
  // each answers the number of its checks that failed.
  static int testFormulaicNumPinColumnsAndNumPinRowsFromNumPins();
  static int testRailNumPinColumnsAndRailNumPinRowsAndRailNumPinsFromRatAndModuleType();
  static int testEmptyFile();
  static int testLookahead();
  static int testReachBack();
  static int testApexM144SlatOverflow();
  static int testPracticalSort();
  static int testBasicChains();
  static int testChainRefConstraint();
  static int testChainNoChainConstraint();
  static int testAnglePlusMinusConstraint();
  static int testUnsatisfiableChain();
  static int testRatWithNoModule();
  static int testPracticalSortRangeOverflow();
  static int testReachingBackToAvailableRailsFromLockedAddresses();
  static int testBasicRackAddressing();
  static int testRackAddressingRackTypeAndCompatiblePartType();
  static int testRackAddressingSizeCompatibility();
  static int testRackAddressingAngleConstraint();
  static int testRackAddressingAdjustableRowAngleConstraint();
  static int testRackAddressingFixedRowAngleConstraint();
  static int testRackAddressingRotatedFixedRowAngleConstraint();
  static int testRackAddressingRotatedFanRack();
  static int testRackAddressingRotatedAdjustableRowAngleFanRack();
  static int testRackAddressingPitchedAdjustableRowAngleConstraint();
  static int testLocked();
};

// Vey_rackFormDescriptions: the short texts that describe a rack's rows of
// tubes, as the rack creation form's values make them and as a stored
// description is normalised and split, and the form's row field keys.
#pragma once

#include <cstdint>
#include "u/value/u_val.h"

class U_array;
class U_map;

class Vey_rackFormDescriptions {
 public:
  // ---- Rack descriptions (vey_session_rack_descriptions.cpp) -------------------------
  // The short text of a rack's rows of tubes ("50mm 3 tubes", "(3 x 50mm 5
  // 10 15) (4 x 40mm 0 0 0 0)"). Every text answered is a new text array.
  // The description the rack creation form's values ([key value] pairs)
  // describe; never null (empty when nothing applies).
  static U_array* newMinimallyAugmentedRackDescriptionFromFormValuesZ(U_array* formValues);
  // The description with its overall size and tube count in front where
  // they are missing: numTubes (an integer, a real truncated) or, when it is
  // no number, defaultNumTubes gives a count the text lacks. A blank
  // description gives an empty text.
  static U_array* newMinimallyAugmentedRackDescriptionInternal(const char16_t* description, const U_val& numTubes,
                                                               int32_t defaultNumTubes);
  // The same with the part row's numTubes and the default 5.
  static U_array* newMinimallyAugmentedRackDescription(const char16_t* description, U_map* part);
  // Ok. *outRest the interned description without its leading size and
  // count; *outNumTubes the written count, else the count of the row
  // groups, left undefined when 0; *outSize the written size, else the size
  // every row group names (typed microns, a real), else left undefined.
  static int numTubesAndSizeFromRackDescription(const char16_t* description, U_symbol** outRest, U_val* outNumTubes,
                                                U_val* outSize);
  // The form's row fields by 0-based row; null beyond row 9.
  static U_symbol* rackRowLabel(uint32_t row);
  static U_symbol* rackRowKey(uint32_t row);
  static U_symbol* numTubesKey(uint32_t row);
  static U_symbol* tubeSizeKey(uint32_t row);
  static U_symbol* fitsAnySizeKey(uint32_t row);
  static U_symbol* rowTiltKey(uint32_t row);
  static U_symbol* tubeFanAnglesKey(uint32_t row);
  // Puts the value in place of the text's first (which 0) or second (which
  // 1) number, appending it when the text has no such number ("-1 " first
  // for a second number of a text without any). Ok; 1, the text untouched,
  // for another which or an array that holds no text.
  static int setMaxConstraint(U_array* text, int32_t which, int32_t value);
  static int testSetMaxConstraint();
  static int testNewMinimallyAugmentedRackDescriptionInternal();
  static int testnewMinimallyAugmentedRackDescriptionFromFormValuesZ();
};

// The argument forms of the edit commands.
#include "app/edit/vey_edit_arguments.h"

#include "k/text/k_number_text.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/value/u_symbols.h"

namespace Vey_editArguments {

// Reads the loosely typed argument arrays for the commands and builds their ok and error answers.
// The keyword readers all go through valueAfter and at, which turn a null array, an absent keyword
// or an index past the end into an undefined value. The type test of each reader then refuses that
// value and leaves the output untouched.
U_val ok() { return U_val(S::ok.get()); }
U_val error() { return U_val(S::error.get()); }
U_val okOrError(int status) { return status == Ok ? ok() : error(); }
bool isOk(const U_val& v) { return v.isSymbol() && v.getSymbolZ() == S::ok.get(); }
bool isError(const U_val& v) { return v.isSymbol() && v.getSymbolZ() == S::error.get(); }

U_val at(U_array* args, uint32_t index) { return args && index < args->length() ? args->valAtIndex(index) : U_val(); }

const char16_t* textOf(const U_val& value) {
  if (value.isWcs() || (value.isArray() && value.getArrayZ()->isString())) return value.getWcsPermissive();
  return nullptr;
}

bool hasFlag(U_array* args, U_symbol* keyword) { return args && args->indexOf(U_val(keyword)) >= 0; }

U_val valueAfter(U_array* args, U_symbol* keyword) {
  int index = -1;
  if (!args || args->getIndexOf(U_val(keyword), &index) != Ok || index < 0) return U_val();
  // A keyword in last place gives an index equal to the length, which at answers with undefined.
  return at(args, uint32_t(index) + 1);
}

int intAfter(U_array* args, U_symbol* keyword, int32_t* out) {
  U_val v = valueAfter(args, keyword);
  if (!v.isInt()) return 1;
  *out = v.getIntZ();
  return Ok;
}

int numberAfter(U_array* args, U_symbol* keyword, double* out) {
  U_val v = valueAfter(args, keyword);
  // Integers are accepted and widened, whereas intAfter refuses a real.
  if (!v.isNumber()) return 1;
  *out = v.isInt() ? double(v.getIntZ()) : v.getDoubleZ();
  return Ok;
}

int boolAfter(U_array* args, U_symbol* keyword, bool* out) {
  U_val v = valueAfter(args, keyword);
  if (!v.isBool()) return 1;
  *out = v.getBoolZ();
  return Ok;
}

int readCount(const U_val& value, int32_t* out) {
  if (value.isInt()) {
    *out = value.getIntZ();
    return Ok;
  }
  const char16_t* text = textOf(value);
  // Read into a local so that a text that fails to parse leaves the caller's value as it was.
  int32_t read = 0;
  if (!text || K_string::readIntRounding(&read, text) != Ok) return 1;
  *out = read;
  return Ok;
}

}  // namespace Vey_editArguments

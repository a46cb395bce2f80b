// How the edit commands read their argument arrays (the built-in's arguments
// after the application object): a positional element of a kind, a flag
// that counts wherever it stands, the element after a keyword, and counts
// given as an integer or a text (a decimal text rounded half up). A missing
// or mistyped element leaves the caller's default.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

namespace Vey_editArguments {

U_val ok();
U_val error();
U_val okOrError(int status);
bool isOk(const U_val& v);
bool isError(const U_val& v);

// The element at the index (undefined when missing).
U_val at(U_array* args, uint32_t index);
// The text of a wide text or a text array; null for anything else.
const char16_t* textOf(const U_val& value);
// Whether the keyword occurs anywhere among the arguments.
bool hasFlag(U_array* args, U_symbol* keyword);
// The element after the first occurrence of the keyword; undefined when
// the keyword is absent or last.
U_val valueAfter(U_array* args, U_symbol* keyword);
// Ok with the integer after the keyword; 1 otherwise.
int intAfter(U_array* args, U_symbol* keyword, int32_t* out);
// Ok with the number (an integer or a real) after the keyword; 1 otherwise.
int numberAfter(U_array* args, U_symbol* keyword, double* out);
// Ok with the boolean after the keyword; 1 otherwise.
int boolAfter(U_array* args, U_symbol* keyword, bool* out);
// A count: an integer, or a text read by K_string::readIntRounding. Ok, or
// 1 for another value or a text that does not read.
int readCount(const U_val& value, int32_t* out);

}  // namespace Vey_editArguments

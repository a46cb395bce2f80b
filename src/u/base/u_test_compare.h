// The comparisons the self-tests make: a value's readable print, or a text,
// against the expected text. Each answers 0 when they are equal, else logs
// both texts in one line and answers 1. A null text counts as the empty text.
#pragma once

#include "u/value/u_val.h"

int testStringified(const U_val& value, const char16_t* expected);
int testWcscmp(const char16_t* text, const char16_t* expected);

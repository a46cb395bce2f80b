// Plain checks for the self-tests, beside the print comparisons of
// u_test_compare.h: each answers 0 when the check holds, else logs what was
// checked (with the number found and the one expected) and answers 1, so a
// test can add up its failures.
#pragma once

#include "u/value/u_val.h"

int testCheck(bool ok, const char16_t* what);
int testInt(int64_t was, int64_t expected, const char16_t* what);
// Exact equality; a NaN matches a NaN.
int testReal(double was, double expected, const char16_t* what);
// The value is the very same text pointer, symbol, map, array or pointer, or
// an equal number (U_val::equalShallow).
int testSame(const U_val& was, const U_val& expected, const char16_t* what);

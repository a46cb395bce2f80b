// The ~ format engine: a pattern with directives (~p display form, ~s
// readable form, ~v quoted-text inside, ~d zero-padded display form, ~f
// rounded real, ~x hexadecimal) expanded with a list of values, and the entry
// points around it. Backslashes escape ~ and themselves.
#pragma once

#include <string>

#include "u/value/u_val.h"

namespace U {

// Expands format with args from index start on into a new text (count 1)
// stored in *out; returns how many arguments were consumed.
int formatEngine(const char16_t* format, const U_array& args, uint32_t start, U_array** out);
// The same expansion made by the general build alone, which renders every
// directive into a text that grows as it goes. formatEngine builds short
// results of the common directives by a quicker way first; this is what
// that way must match.
int formatEngineGeneral(const char16_t* format, const U_array& args, uint32_t start, U_array** out);
// New text (count 1): the format expanded with args from index 0.
U_array* formatArray(const char16_t* format, const U_array& args);

// New text (count 1). Without values the format is copied unscanned.
U_array* format(const char16_t* format);
template <class... Args>
requires(sizeof...(Args) >= 1 && sizeof...(Args) <= 11) U_array* format(const char16_t* format, const Args&... args) {
  U_array list{U_val(args)...};
  return formatArray(format, list);
}

// *out becomes the new text as a value.
template <class... Args>
requires(sizeof...(Args) >= 1 && sizeof...(Args) <= 2) void formatVal(U_val* out, const char16_t* format,
                                                                      const Args&... args) {
  *out = U_val(false, U::format(format, args...));
}

// Copies the expansion into buffer (capacity in code units, terminator
// included): its length, or the complement of the length when it was cut or
// there was no buffer; a cut text is still terminated.
int formatIntoBufferArray(char16_t* buffer, size_t capacity, const char16_t* format, const U_array& args);
template <class... Args>
requires(sizeof...(Args) >= 1 && sizeof...(Args) <= 5) int formatIntoBuffer(char16_t* buffer, size_t capacity,
                                                                            const char16_t* format,
                                                                            const Args&... args) {
  U_array list{U_val(args)...};
  return formatIntoBufferArray(buffer, capacity, format, list);
}

// The script built-in format: element 0 of args is the format (a text), the
// rest are its arguments. *out becomes the text, or the symbol error; it is
// assigned last, after every read of args, so it may be a value that args
// or the format also hold.
void formatArgs(U_val* out, const U_array& args);

// A log call is formatted when element 0 is a borrowed wide text whose
// directives consume at least one of the following parts: then Ok and the
// text in *out (count 1); else 1 and null.
int formatLogParts(const U_array& parts, U_array** out);

// printf into a narrow string, independent of the process locale. A failed
// formatting is logged and gives the empty string.
void formatStdString(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Built-in self-tests of the text forms of values (u_format_self_tests.cpp).
int testFormat();
int testStringify();
int testPrintify();
int testJoin();

}  // namespace U

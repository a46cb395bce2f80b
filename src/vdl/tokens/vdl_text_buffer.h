// Small helpers shared by the text rewrites of the parser: the length of a
// buffer's text, writing a rewritten text back only when it fits, and where
// the row part of a description begins.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "u/text/u_char.h"
#include "u/text/u_string.h"

namespace Vdl_text {

inline size_t length(const char16_t* text) { return U_char::wcsLength(text); }

// Writes the text with its terminator when its length is below the capacity:
// 0, else 1 with the buffer untouched.
inline int writeIfFits(char16_t* buffer, size_t capacity, const std::u16string& text) {
  if (!buffer || text.size() >= capacity) return 1;
  std::memcpy(buffer, text.data(), text.size() * sizeof(char16_t));
  buffer[text.size()] = 0;
  return 0;
}

// Writes at most capacity - 1 units of the text and the terminator.
inline void writeCut(char16_t* buffer, size_t capacity, const std::u16string& text) {
  if (!buffer || capacity == 0) return;
  size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
  std::memcpy(buffer, text.data(), n * sizeof(char16_t));
  buffer[n] = 0;
}

// Where the row part begins: the first " row" in any case, else the end.
inline size_t rowPartStart(const char16_t* text) {
  const char16_t* found = U_string::findCaseless(text, u" row");
  return found ? size_t(found - text) : length(text);
}

// The first " row" exactly as written (case counting), else the end.
inline size_t exactRowPartStart(const std::u16string& text) {
  size_t found = text.find(u" row");
  return found == std::u16string::npos ? text.size() : found;
}

inline bool startsWithAt(const std::u16string& text, size_t at, const char16_t* prefix) {
  return text.compare(at, std::char_traits<char16_t>::length(prefix), prefix) == 0;
}

}  // namespace Vdl_text

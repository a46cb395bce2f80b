// Small helpers shared by the text tests: owned results as std containers.
#pragma once

#include <catch.hpp>

#include <cstdint>
#include <string>
#include <vector>

// Catch cannot print UTF-16 or UTF-32 units on its own: print their numbers.
namespace Catch {
template <>
struct StringMaker<char16_t> {
  static std::string convert(char16_t c) { return "U+" + std::to_string(unsigned(c)); }
};
template <>
struct StringMaker<char32_t> {
  static std::string convert(char32_t c) { return "U+" + std::to_string(unsigned(c)); }
};
}  // namespace Catch

using Bytes = std::vector<uint8_t>;

// Takes over a new terminated wide text and frees it.
inline std::u16string takeWcs(char16_t* wcs) {
  std::u16string text = wcs ? std::u16string(wcs) : std::u16string();
  delete[] wcs;
  return text;
}

// Takes over a new byte buffer of the given size and frees it.
inline Bytes takeBytes(uint8_t* bytes, size_t size) {
  Bytes result(bytes, bytes + size);
  delete[] bytes;
  return result;
}

// Catch prints u16string as a list of unit numbers.
inline std::vector<int> units(const std::u16string& text) { return std::vector<int>(text.begin(), text.end()); }

// Small readings the output operations share: a symbol constant as a value,
// whether a value is a text, a new text taken into a string, and the file
// type a typed name names.
#pragma once

#include <initializer_list>
#include <string>

#include "u/array/u_array.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val.h"

namespace Vey_outputValues {

inline U_val sym(const U_symbolConstant& s) { return U_val(s.get()); }

inline bool isText(const U_val& v) { return v.isWcs() || (v.isArray() && v.getArrayZ()->isString()); }

// The text, released; an empty string for null.
inline std::u16string takeText(char16_t* text) {
  std::u16string out = text ? text : u"";
  delete[] text;
  return out;
}

// The format the name's extension names among the offered ones (compared
// without regard to ASCII case), or null. The desktop's save dialog reports
// no chosen entry, only the name, and a person who types "cues.csv" wants a
// CSV file whatever entry the list showed.
inline U_symbol* typedFormat(const std::u16string& path, std::initializer_list<U_symbol*> offered) {
  const size_t slash = path.find_last_of(u"/\\");
  const size_t dot = path.rfind(u'.');
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return nullptr;
  std::u16string extension = path.substr(dot + 1);
  for (char16_t& c : extension)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  for (U_symbol* format : offered)
    if (format && extension == format->name_) return format;
  return nullptr;
}

// The folder part of a pathname, without its last separator; empty when the
// name has none.
inline std::u16string folderOf(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

}  // namespace Vey_outputValues

// The effect editor's blob in a description: "{...}" segments cut out of the
// text, the last one holding Base64 of the override list's text form.
#include "vdl/parse/vdl_parse.h"

#include <string>
#include <vector>

#include "u/text/u_base64.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"

U_val Vdl_parse::extractBlobText(const U_val& string_array) {
  U_VERIFY(string_array.isArray());
  U_array* text = string_array.getArrayZ();
  U_val blob;
  for (;;) {
    const char16_t* units = text->stringBuffer();
    if (!units) break;
    const std::u16string whole = units;
    const size_t open = whole.find(u'{');
    if (open == std::u16string::npos) break;
    // A "{" without a "}" ends the search; the text from it on stays.
    const size_t close = whole.find(u'}', open);
    if (close == std::u16string::npos) break;
    blob = U_val::newText(whole.c_str() + open, int(close - open + 1));
    const std::u16string rest = whole.substr(0, open) + whole.substr(close + 1);
    text->setWcs(rest.c_str());
    text->trim();
  }
  return blob;
}

U_val Vdl_parse::newOverridesFromBlobText(const U_val& blobText) {
  if (!blobText.isDefined()) return U_val();
  const char16_t* units = blobText.stringOrArrayStringBuffer();
  if (!units) return U_val();
  const std::string utf8 = U_string::toUtf8String(units);
  if (utf8.size() < 2) return U_val();
  std::vector<uint8_t> decoded;
  if (!U::unbase64(utf8.data() + 1, utf8.size() - 2, &decoded)) return U_val();
  const std::string inside(decoded.begin(), decoded.end());
  U_val overrides = U::read(inside.c_str());
  return overrides.isArray() ? overrides : U_val();
}

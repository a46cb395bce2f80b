// Effect icon names and the language menu's check marks.
#include "app/core/vey_app_core.h"

#include <cmath>
#include <cstdint>

#include "k/session/k_sha1.h"
#include "u/array/u_array.h"
#include "u/text/u_char.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

constexpr size_t kMaxDescriptionLength = 5000;
constexpr size_t kMaxPathLength = 96;
constexpr size_t kKeptPathLength = 56;

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// floor(x * scale + 0.5); an unknown x (-1) gives 0, and so does what is no
// number or too large for a name.
int64_t roundedHalfUp(double x, double scale) {
  if (x == -1) return 0;
  double r = std::floor(x * scale + 0.5);
  if (!std::isfinite(r) || std::fabs(r) > 1e15) return 0;
  return int64_t(r);
}

std::u16string padded(int64_t n, size_t width) {
  std::u16string digits;
  uint64_t magnitude = n < 0 ? uint64_t(-n) : uint64_t(n);
  do {
    digits.insert(digits.begin(), char16_t(u'0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude);
  while (digits.size() < width) digits.insert(digits.begin(), u'0');
  return n < 0 ? u"-" + digits : digits;
}

std::u16string hexDigest(const std::u16string& text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    bytes.push_back(char(c & 0xFF));
    bytes.push_back(char(c >> 8));
  }
  std::string hex = K_sha1::hexDigest(bytes.data(), bytes.size());
  return std::u16string(hex.begin(), hex.end());
}

bool isItem(const U_val& v) { return v.isArray() && v.getArrayZ()->length() >= 4; }

// The child list of an item: its action when that is [children item...].
U_array* childList(const U_val& item) {
  U_val action = U_val::access(U_val(), item, U_val(4));
  if (!action.isArray()) return nullptr;
  U_array* list = action.getArrayZ();
  return list->length() >= 1 && list->valAtIndex(0) == U_val(S::children.get()) ? list : nullptr;
}

U_val findInList(U_array* list, uint32_t from, U_symbol* id) {
  for (uint32_t i = from; list && i < list->length(); ++i) {
    U_val item = list->valAtIndex(i);
    if (!isItem(item)) continue;
    if (item.getArrayZ()->valAtIndex(3) == U_val(id)) return item;
    U_val found = findInList(childList(item), 1, id);
    if (found.isDefined()) return found;
  }
  return U_val();
}

}  // namespace

std::u16string Vey_appCore::filenameSafeText(const char16_t* description) {
  std::u16string safe;
  if (!description) return safe;
  size_t length = 0;
  while (description[length]) ++length;
  if (length > kMaxDescriptionLength) return safe;
  safe.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    char16_t c = description[i];
    if (c >= u'A' && c <= u'Z') {
      safe += char16_t(c - u'A' + u'a');
    } else if (U_char::isDigit(c) || c == u',' || c == u'.' || c == u'_' || (c >= u'a' && c <= u'z')) {
      safe += c;
    } else if (c == u' ' || c == u'-') {
      safe += u'_';
    } else if (c > 0x7F && U_char::isLetter(description + i, length - i)) {
      // A letter beyond ASCII keeps both units of a surrogate pair.
      safe += c;
      if (isHighSurrogate(c) && i + 1 < length) safe += description[++i];
    } else {
      safe += u'~';
    }
  }
  return safe;
}

U_symbol* Vey_appCore::iconCacheFilename(U_symbol* description, double sizeMeters, double durationSeconds,
                                         double heightMeters, double internalDelaySeconds, int variant) {
  std::u16string safe = filenameSafeText(description ? description->name_ : nullptr);
  if (safe.empty()) return U::internSymbol(u"");
  std::u16string path = u"temp/icon_cache/" + padded(roundedHalfUp(sizeMeters, 1000), 3) + u"_" +
                        padded(roundedHalfUp(internalDelaySeconds, 10), 2) + u"_" +
                        padded(roundedHalfUp(durationSeconds, 10), 2) + u"_" +
                        padded(roundedHalfUp(heightMeters, 1), 3);
  if (variant >= 2) path += u"_" + padded(variant, 0);
  path += u"/" + safe;
  if (path.size() > kMaxPathLength) {
    // A cut through a surrogate pair would leave half a character in the
    // file name.
    size_t keep = isHighSurrogate(path[kKeptPathLength - 1]) ? kKeptPathLength - 1 : kKeptPathLength;
    path = path.substr(0, keep) + hexDigest(path);
  }
  path += u".png";
  return U::internSymbol(path.c_str());
}

U_val Vey_appCore::findMenuItemById(const U_val& menuItems, U_symbol* id) {
  return menuItems.isArray() && id ? findInList(menuItems.getArrayZ(), 0, id) : U_val();
}

U_val Vey_appCore::languageMenuItems(const U_val& menuItems, U_symbol* language) {
  U_val item = findMenuItemById(menuItems, S::menuItemLanguage.get());
  U_array* children = item.isDefined() ? childList(item) : nullptr;
  for (uint32_t i = 1; children && i < children->length(); ++i) {
    U_val child = children->valAtIndex(i);
    if (!isItem(child)) continue;
    bool chosen = language && child.getArrayZ()->valAtIndex(3) == U_val(language);
    child.setAtIndex(2, U_val(chosen));
  }
  return U_val();
}

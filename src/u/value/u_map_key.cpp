// Map keys: which values are keys, their hashes, and whether a wide text is
// stable enough to be kept as a key.
#include "os/os_image.h"
#include "u/value/u_intern.h"
#include "u/value/u_val.h"

bool U_mapKey::fromVal(const U_val& v, U_mapKey* out) {
  switch (v.tag_) {
    case U_val::TagInt: *out = U_mapKey(v.u_.i); return true;
    case U_val::TagSymbol:
      if (!v.u_.sym) return false;
      *out = U_mapKey(static_cast<const U_symbol*>(v.u_.sym));
      return true;
    case U_val::TagPointer: *out = U_mapKey(static_cast<const void*>(v.u_.ptr)); return true;
    case U_val::TagWcs:
      if (!v.u_.wcs) return false;
      *out = U_mapKey(v.u_.wcs);
      return true;
    default: return false;
  }
}

U_val U_mapKey::toVal() const {
  switch (kind) {
    case KindInt: return U_val(static_cast<int32_t>(static_cast<uint32_t>(bits)));
    case KindSymbol: return U_val(symbol());
    case KindPointer: return U_val(reinterpret_cast<void*>(static_cast<uintptr_t>(bits)));
    case KindWcs: return U_val(wcs());
    default: return U_val();
  }
}

uint32_t U_mapKey::hashOfOtherKind() const {
  switch (kind) {
    case KindInt: return static_cast<uint32_t>(bits);
    case KindSymbol: return symbol()->hash_;
    case KindPointer: {
      uint32_t c = static_cast<uint32_t>(bits >> 32) | static_cast<uint32_t>(bits);
      return c + (c >> 8) + (c >> 24) + (c >> 16) + (c >> 12) + (c >> 4);
    }
    case KindWcs: return U_symbol::hash(wcs());
    default: return 0;
  }
}

bool U_map::isValidKey(const U_val& key) {
  U_mapKey k;
  return U_mapKey::fromVal(key, &k);
}

// ---- Stable texts ----------------------------------------------------------------
// A wide-text key is borrowed, so a key taken from an array's buffer dangles
// once the array changes. Debug builds check every new wide-text key against
// the read-only segments of the loaded objects (where literals live) and the
// intern tables.

namespace {

bool isNameInTable(U_map* table, const char16_t* text) {
  if (!table) return false;
  U_symbol* s = table->findSymbolKeyByName(text);
  return s && s->name_ == text;
}

}  // namespace

bool U_map::isStableWcs(const char16_t* text) {
  if (!text) return false;
  if (Os::isInReadOnlyImage(text, false)) return true;
  if (isNameInTable(U::stringTable(), text) || isNameInTable(U::symbolTable(), text)) return true;
  // Objects loaded since the last look may hold it.
  return Os::isInReadOnlyImage(text, true);
}

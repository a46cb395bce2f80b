// The asset cache's names and pathnames (see vey_asset_cache.h).
#include "app/model/vey_asset_cache.h"

#include "k/platform/k_folders.h"
#include "k/util/k_fireworks_util.h"
#include "u/value/u_intern.h"

// Makes cache names from content and turns a name into a path only after checking it character by
// character.
bool Vey_assetCache::isArchivalName(const char16_t* name) {
  if (!name || !*name) return false;
  size_t n = 0;
  for (const char16_t* p = name; *p; ++p, ++n) {
    char16_t c = *p;
    bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' ||
                 c == u'_' || c == u'-';
    // The index is tested before it is counted: the character at index 254 passes, the one at 255
    // fails.
    if (!plain || n >= kMaxArchivalNameLength) return false;
  }
  // Only these two dot names are refused; "..." passes.
  return !(n == 1 && name[0] == u'.') && !(n == 2 && name[0] == u'.' && name[1] == u'.');
}

U_val Vey_assetCache::pathname(const char16_t* name) {
  if (!isArchivalName(name)) return U_val();
  return K_folders::joined(K_folders::inUserFolder(u"temp/asset_cache"), name);
}

U_symbol* Vey_assetCache::filename(const char16_t* kind, const uint8_t* bytes, uint32_t length) {
  K_sha1Digest digest;
  sha1OfBytes(bytes, length, &digest);
  // Equal bytes of the same kind give the same name.
  U_val text = U_val::newFormatted(u"asset-~p-~p.bin", U_val(kind), sha1DigestToUval(digest));
  return U::internSymbol(text.getWcsPermissive());
}

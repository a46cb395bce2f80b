// The icon cache's first-level folders (see vey_icon_cache_folders.h).
#include "app/appcommand/vey_icon_cache_folders.h"

#include <string>

#include "k/platform/k_folders.h"
#include "u/base/u_user_folder.h"
#include "u/value/u_intern.h"
#include "u/value/u_val.h"

namespace {

constexpr std::u16string_view kCacheFolder = u"temp/icon_cache";

}  // namespace

int Vey_iconCacheFolders::ensure(U_symbol* path) {
  const std::u16string_view text(path ? path->name_ : u"");
  if (text.substr(0, kCacheFolder.size()) != kCacheFolder) return 1;
  if (text.size() == kCacheFolder.size() || text[kCacheFolder.size()] != u'/') return 0;
  const size_t slash = text.find(u'/', kCacheFolder.size() + 1);
  // A file right in the cache folder needs no folder of its own.
  if (slash == std::u16string_view::npos) return 0;
  U_symbol* folder = U::internSymbol(std::u16string(text.substr(0, slash)).c_str());
  if (made_.count(folder)) return 0;
  made_.insert(folder);
  if (!rootMade_)
    rootMade_ = U::makeFolders(K_folders::inUserFolder(std::u16string(kCacheFolder).c_str()).toStdString()) == 0;
  U::makeFolders(K_folders::inUserFolder(folder->name_).toStdString());
  return 0;
}

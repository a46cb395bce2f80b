// Vey_iconCacheFolders: the folders effect icons are written into. Icons lie
// in first-level folders of temp/icon_cache in the per-user folder; each such
// folder is made once per run (the set remembers it), temp/icon_cache itself
// with its missing parents before the first of them. UI thread only.
#pragma once

#include <unordered_set>

class U_symbol;

class Vey_iconCacheFolders {
 public:
  // The icon's relative path (a symbol): 1 when it does not lie under
  // "temp/icon_cache"; 0 when the character after that is not "/" (nothing
  // made), and 0 once its first-level folder exists or was asked for.
  int ensure(U_symbol* path);
  // Whether the first-level folder (interned) was asked for in this run.
  bool madeFolder(U_symbol* folder) const { return made_.count(folder) != 0; }

 private:
  bool rootMade_ = false;
  std::unordered_set<U_symbol*> made_;
};

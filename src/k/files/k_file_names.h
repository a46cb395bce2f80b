// K_fileNames: the known extension of a pathname and the names built from
// it, and names of files for people. They read only the texts they are given.
//
// "new" texts are 0-terminated UTF-16 that the caller frees with delete[].
#pragma once

#include <cstdint>

class U_array;
class U_symbol;

namespace K_fileNames {

// The known extension after the last separator (the first from the end
// whose remainder is known), pointing into the path; null when none.
const char16_t* knownExtension(const char16_t* path);
int extensionSymbol(const char16_t* path, U_symbol** out);
bool hasExtension(const char16_t* path, const char16_t* ext);
// The known extension replaced by ext (dropped for an empty one).
char16_t* newPathnameWithExtension(const char16_t* path, const char16_t* ext);
char16_t* newPathnameWithoutExtension(const char16_t* path);
// The file name, or "||Unnamed file" through the table first in the array,
// then " *" when modified.
char16_t* newDisplayFilename(const char16_t* pathname, U_array* translation, bool modified);
// The known extension as a symbol; with defaultToText, txt and Ok always.
int fileTypeOfPathname(U_symbol** out, bool defaultToText, const char16_t* pathname);

}  // namespace K_fileNames

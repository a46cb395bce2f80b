// K_pathname: pathname arithmetic on the platform's separator. Parts split
// at '/' and '\' and joined by the platform's pathSeparator(). A text is
// absolute when it starts with the separator (the root) or with a drive
// ("c:/...", from Windows files); a colon elsewhere belongs to a name. The
// platform resolves its own files' change subjects with these, so they sit
// beside it rather than with the file services above it.
//
// "new" texts are 0-terminated UTF-16 that the caller frees with delete[].
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class K_platformApi;
class U_array;

namespace K_pathname {

// The texts between the separators ('/' and '\'). A separator at the very
// start or the very end makes no empty part; any other pair of adjacent
// separators makes one. Null reads as empty.
std::vector<std::u16string> parts(const char16_t* pathname);
// "c:", "C:" ...: a drive letter and its colon, as texts from Windows files
// begin. A colon anywhere else is part of a name.
bool isDrivePart(const char16_t* part, uint32_t length);

bool isAbsolutePathname(K_platformApi& platform, const char16_t* pathname);
// In place on a text array: blanks around parts dropped, ".." folded. 1,
// unchanged, for a blank part, ".." above the root or a drive, or an array
// that holds no text. The root "/" survives.
int normalizePathname(K_platformApi& platform, U_array* pathname);
// The part appended with one separator, then normalised; 1, unchanged, on
// failure. An absolute part appended to the empty text keeps its root.
int appendPathnameComponent(K_platformApi& platform, U_array* pathname, const char16_t* part);
// New text: an absolute pathname alone, else the pathname in the directory
// (left unnormalised when it cannot be normalised). Null reads as empty.
char16_t* newPathnameInDirectory(K_platformApi& platform, const char16_t* directory, const char16_t* pathname);
char16_t* newAppRelativePathname(K_platformApi& platform, const char16_t* pathname);
char16_t* newAbsolutePathname(K_platformApi& platform, const char16_t* pathname);
char16_t* newAppDirectory(K_platformApi& platform);

}  // namespace K_pathname

// What the application object offers without an object: the name of an
// effect's cached icon and the check marks of the language menu. The
// application object takes these over as its own static functions; the
// icon rule's self-test is registered under its name,
// "Vey_app::testIconFilenameRec()".
#pragma once

#include <string>

#include "u/value/u_val.h"

namespace Vey_appCore {

// The description made safe for a file name: digits, letters, ",", "." and
// "_" stay (A-Z lower-cased), blank and "-" become "_", anything else "~".
// Empty for a description of 5001 or more characters.
std::u16string filenameSafeText(const char16_t* description);

// The icon's pathname, relative to the per-user folder:
// "temp/icon_cache/AAA_BB_CC_DDD[_variant]/<safe description>.png", where
// AAA is the size in millimetres, BB the internal delay and CC the duration
// in tenths of a second and DDD the height in metres (each rounded half up;
// an unknown -1 gives 0), and the variant shows from 2 on. A pathname longer
// than 96 characters keeps its first 56 and takes the SHA-1 of the whole
// pathname (its UTF-16LE bytes) in 40 hexadecimal digits instead. The empty
// symbol when the description has no safe name (empty, or too long).
U_symbol* iconCacheFilename(U_symbol* description, double sizeMeters, double durationSeconds, double heightMeters,
                            double internalDelaySeconds, int variant);

// Checks, in the menu item menuItemLanguage of the menu's item list (found
// depth first), exactly the children whose id is the language. Always null.
U_val languageMenuItems(const U_val& menuItems, U_symbol* language);
// The item of the list (or of its items' child lists) whose id is the
// symbol, depth first; undefined when none.
U_val findMenuItemById(const U_val& menuItems, U_symbol* id);

// The icon rule's self-test.
int testIconFilenameRec();

}  // namespace Vey_appCore

// The "C" locale that every number conversion and number print uses, so that
// the texts the program reads and writes never depend on the user's locale.
#pragma once

#include <locale.h>

namespace U {
// Made on first use and kept for the life of the process.
locale_t cLocale();
}  // namespace U

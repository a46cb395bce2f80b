// The line check of the effect vocabulary file's entries (pairs, symbol keys,
// no key twice). The checks of a dictionary before a vocabulary is made of it
// are Vdl_vocabulary::check and Vdl_vocabulary::checkEffectTables
// (vdl_vocabulary.h).
#pragma once

#include <string>

#include "u/value/u_val.h"
#include "vdl/vocabulary/vdl_vocabulary.h"

class K_platformApi;

// The line check of a property file: 0 and in *faults the number of entries
// between the first "{" and the last "}" that are no list, have no symbol
// key, or repeat an earlier key (each logged when verbose); 1 when the file
// cannot be read or is larger than Vdl_vocabulary::kMaxFileBytes, has no
// braces in order, or its entries do not read.
int checkVdlPropsLines(K_platformApi* platform, const char16_t* path, bool verbose, int* faults);

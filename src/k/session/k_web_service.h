// The address of the maker's web service: a base address, from the
// environment when CORVEL3D_API_BASE is set, followed by a service path.
#pragma once

#include "u/value/u_val.h"

namespace K_webService {

// The address used when the environment names none.
extern const char16_t* const kDefaultBaseAddress;
// The base address (CORVEL3D_API_BASE read as UTF-8, else the default)
// immediately followed by the path, nothing inserted: a new text.
U_val apiUrlFor(const char16_t* path);

}  // namespace K_webService

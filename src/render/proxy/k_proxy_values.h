// Render proxies in values: a buffer or 2D texture proxy rides in a U_val map
// (a draw step's textures, a render model's entries) as a shared object
// (kind 8) that records its exact type. Boxing an empty pointer gives
// undefined. Unboxing accepts only the exact type: a value that is no shared
// object fails "BAD U_VERIFY: isSharedPtr()", one of another type stops the
// program with "ERROR: can't extract to typeid ...".
#pragma once

#include <memory>

#include "u/value/u_val.h"

struct RenderBufferProxy;
struct RenderTexture2dProxy;

U_val valFromBufferProxy(const std::shared_ptr<RenderBufferProxy>& proxy);
std::shared_ptr<RenderBufferProxy> bufferProxyFromVal(const U_val& value);
U_val valFromTexture2dProxy(const std::shared_ptr<RenderTexture2dProxy>& proxy);
std::shared_ptr<RenderTexture2dProxy> texture2dProxyFromVal(const U_val& value);

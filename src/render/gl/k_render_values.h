// The renderer's objects in values: GL objects, program descriptions and
// render targets ride in U_val maps as shared objects (kind 8) that record
// their exact type (render proxies ride the same way: proxy/k_proxy_values.h).
// Boxing an empty pointer gives undefined. The unboxing forms that return the
// pointer accept only the exact type: a value that is no shared object fails
// "BAD U_VERIFY: isSharedPtr()", one of another type stops the program with
// "ERROR: can't extract to typeid ...". The status form (fboInfoFromVal)
// answers 1 and leaves its output alone.
#pragma once

#include <memory>

#include "u/value/u_val.h"

class GLQuery;
class GLTexture;
class GLVertexArray;
class FboInfo;
class HotReloadProgramInfo;

U_val valFromQuery(const std::shared_ptr<GLQuery>& query);
std::shared_ptr<GLQuery> queryFromVal(const U_val& value);
U_val valFromTexture(const std::shared_ptr<GLTexture>& texture);
std::shared_ptr<GLTexture> textureFromVal(const U_val& value);
U_val valFromVertexArray(const std::shared_ptr<GLVertexArray>& vertexArray);
std::shared_ptr<GLVertexArray> vertexArrayFromVal(const U_val& value);
U_val valFromProgramInfo(const std::shared_ptr<HotReloadProgramInfo>& info);
std::shared_ptr<HotReloadProgramInfo> programInfoFromVal(const U_val& value);
// Targets are boxed by U_val's own constructor from a shared pointer.
int fboInfoFromVal(const U_val& value, std::shared_ptr<FboInfo>* out);

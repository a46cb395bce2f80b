// Vertex attribute locations: bound before every shader link and looked up by
// name when a vertex layout is set up. One table, fixed for the program's life.
#pragma once

#include <functional>

namespace U {

// An unknown name stops the program with "unhandled attrib %s".
int attribLocation(const char* name);
void forEachAttribLocation(const std::function<void(const char* name, int location)>& fn);

}  // namespace U

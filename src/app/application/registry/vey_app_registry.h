// The application object's interface registry: one adapter per interface
// name a script looks up on the application (150 names, one of them
// registered twice), each answered by the application object or one of its
// services, and the map of the names that the object hands out. The object
// makes the adapters once, when its script object is made, and holds them
// and the map until its teardown.
#pragma once

#include <cstdint>
#include <vector>

class U_map;
class Vey_app;
class Vey_editHostApi;
struct Vey_appInterfaces;

namespace Vey_appRegistry {

// The adapters over the application, one of each; the application keeps
// them alive while its map is in use.
Vey_appInterfaces* newInterfaces(Vey_app* app);
void deleteInterfaces(Vey_appInterfaces* interfaces);
// A new map of every interface name to its adapter among the interfaces,
// in the order of the registrations.
U_map* newRegistry(Vey_appInterfaces& interfaces);
// The application's face for the edit commands, which the interfaces hold.
Vey_editHostApi* editHost(Vey_appInterfaces& interfaces);
// The number of registrations (one name is registered twice).
int32_t registrationCount();
// The verbs whose adapters forward to one session operation
// (Vey_editForwarding::forward), in the registrations' order of their list.
std::vector<const char16_t*> forwardedVerbs();

}  // namespace Vey_appRegistry

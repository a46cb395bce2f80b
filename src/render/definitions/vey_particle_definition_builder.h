// Vey_particleDefinitionBuilder: turns effect events into a definition's item
// infos and item instances. Each event with a description gets its parse
// from the platform's parse cache and the item info made (once per cache
// entry) from that parse; the definition's static data is the platform's.
//
// Typed text reaches this road (the previewer, pasted rows), so an item info
// is checked for the shape the compiler relies on; an event whose item info
// fails is left out with one log line naming its description, and the other
// events are built.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "u/value/u_val.h"

class K_platformApi;
class Vey_particleDefinition;
struct Vey_particleEvent;

class Vey_particleDefinitionBuilder {
 public:
  explicit Vey_particleDefinitionBuilder(K_platformApi* platform) : platform_(platform) {}

  // 0 when every event was handled; 1 when an event's parse was undefined
  // (the events before it stay added, those after it are not looked at).
  int addEvents(const std::shared_ptr<Vey_particleDefinition>& definition,
                const std::vector<const Vey_particleEvent*>& events);

  // Seconds from the show's start to the event's launch: its action time less
  // its internal delay (-1 for none), never before 0.
  static double launchSeconds(const Vey_particleEvent& event);
  // The empty text when the item info has the shape the compiler reads, else
  // what is wrong with it.
  static std::string itemInfoFault(const U_val& itemInfo);

  // The most shots one launch instance may fire.
  static constexpr int32_t kMaxInstances = 100000;

 private:
  K_platformApi* platform_;
};

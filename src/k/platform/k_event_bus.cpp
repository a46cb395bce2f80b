// The event bus: registration, and the notify walk that tolerates listeners
// registering and dropping listeners of the same pair while it runs.
#include "k/platform/k_event_bus.h"

#include "u/value/u_symbols.h"

K_eventBus::EventBusEntry::EventBusEntry() : leakCatcher_(false, new U_array(u"EventBusEntry::leakCatcher_")) {}

U_val K_eventBus::addListener(const std::shared_ptr<void>& subject, U_symbol* eventName, const Listener& listener) {
  U_VERIFY(listener);
  std::shared_ptr<EventBusEntry>& entry = entries_[Key{subject, eventName}];
  if (!entry) entry = std::make_shared<EventBusEntry>();
  auto function = std::make_shared<Listener>(listener);
  entry->listeners.push_back(function);
  return U_val(function);
}

U_val K_eventBus::newEventValue(const std::shared_ptr<void>& subject, U_symbol* eventName, const U_val& data) {
  U_map* event = new U_map();
  event->setAtKey(S::eventName.get(), U_val(eventName));
  event->setAtKey(S::eventSubject.get(), U_val(subject));
  event->setAtKey(S::eventData.get(), data);
  return U_val(false, event);
}

int K_eventBus::notify(const std::shared_ptr<void>& subject, U_symbol* eventName, const U_val& data) {
  auto found = entries_.find(Key{subject, eventName});
  if (found == entries_.end()) return 0;
  if (!found->second) {
    entries_.erase(found);
    return 0;
  }
  // Held for the whole walk: a listener may cause the entry to go.
  std::shared_ptr<EventBusEntry> entry = found->second;
  U_val event = newEventValue(subject, eventName, data);
  int called = 0;
  // By position, never by iterator: a registration during a call may move
  // the list's storage.
  size_t i = 0;
  while (i < entry->listeners.size()) {
    if (std::shared_ptr<Listener> function = entry->listeners[i].lock()) {
      (*function)(event);
      ++called;
      ++i;
    } else {
      entry->listeners.erase(entry->listeners.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  return called;
}

size_t K_eventBus::slotCount(const std::shared_ptr<void>& subject, U_symbol* eventName) const {
  auto found = entries_.find(Key{subject, eventName});
  return found == entries_.end() || !found->second ? 0 : found->second->listeners.size();
}

bool K_eventBus::hasKey(const std::shared_ptr<void>& subject, U_symbol* eventName) const {
  return entries_.find(Key{subject, eventName}) != entries_.end();
}

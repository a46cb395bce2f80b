// K_eventBus: publish and subscribe between objects that must not hold each
// other. A listener registers a function for a (subject, event name) pair and
// receives every event later posted for that pair until it drops its
// registration. The bus holds subjects and listener functions only weakly:
// the registration value is the one owner of its function. UI thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "u/value/u_val.h"

class K_eventBus {
 public:
  // Receives the event map {eventName eventSubject eventData}.
  using Listener = std::function<void(const U_val&)>;

  K_eventBus() = default;
  K_eventBus(const K_eventBus&) = delete;
  K_eventBus& operator=(const K_eventBus&) = delete;

  // The registration: a shared-object value owning a copy of the listener,
  // which must hold a callable target.
  U_val addListener(const std::shared_ptr<void>& subject, U_symbol* eventName, const Listener& listener);
  template <class T>
  U_val listen(const std::shared_ptr<T>& subject, U_symbol* eventName, const Listener& listener) {
    return addListener(untyped(subject), eventName, listener);
  }

  // Calls the live listeners of the pair in registration order and answers
  // how many were called. A listener registered during the walk is called in
  // the same walk; one dropped before its turn is not called.
  int notify(const std::shared_ptr<void>& subject, U_symbol* eventName, const U_val& data);
  template <class T>
  int notify(const std::shared_ptr<T>& subject, U_symbol* eventName, const U_val& data) {
    return notify(untyped(subject), eventName, data);
  }

  // Slots (live or dead) in the pair's list, and whether the pair has a key:
  // for checks of the lazy clean-up.
  size_t slotCount(const std::shared_ptr<void>& subject, U_symbol* eventName) const;
  bool hasKey(const std::shared_ptr<void>& subject, U_symbol* eventName) const;

 private:
  struct Key {
    std::weak_ptr<void> subject;
    U_symbol* eventName;
  };
  // By the subject's ownership record, then by the symbol: a later object
  // can never take over the key of a dead subject while the key exists.
  struct KeyLess {
    bool operator()(const Key& a, const Key& b) const {
      if (a.subject.owner_before(b.subject)) return true;
      if (b.subject.owner_before(a.subject)) return false;
      return std::less<U_symbol*>()(a.eventName, b.eventName);
    }
  };
  struct EventBusEntry {
    std::vector<std::weak_ptr<Listener>> listeners;
    U_val leakCatcher_;
    EventBusEntry();
  };

  template <class T>
  static std::shared_ptr<void> untyped(const std::shared_ptr<T>& p) {
    return std::static_pointer_cast<void>(std::const_pointer_cast<std::remove_const_t<T>>(p));
  }
  static U_val newEventValue(const std::shared_ptr<void>& subject, U_symbol* eventName, const U_val& data);

  std::map<Key, std::shared_ptr<EventBusEntry>, KeyLess> entries_;
};

// The event bus: delivery by pair and in registration order, weak holding of
// subjects and listeners, and listeners that register or drop listeners of
// the same pair while a notify walks the list.
#include <catch.hpp>

#include <stdexcept>

#include "k/platform/k_event_bus.h"
#include "k_test_support.h"
#include "u/value/u_symbols.h"

namespace {

// A bus, a subject and a log of the calls, shared by the cases.
struct Fixture {
  K_eventBus bus;
  std::shared_ptr<int> subject = std::make_shared<int>(1);
  U_symbol* name = S::change;
  std::vector<std::string> calls;

  // The returned value is the registration itself. The bus holds the function only weakly, so a
  // caller that lets the value go ends the listening at once. The function also keeps a pointer to
  // this fixture and must not be called after it is gone.
  U_val listener(const std::string& label) {
    return bus.listen(subject, name, [this, label](const U_val&) { calls.push_back(label); });
  }
  // Answers how many listeners were called, which the cases compare with the log.
  int notify() { return bus.notify(subject, name, U_val()); }
};

}  // namespace

TEST_CASE("A listener receives every event of its pair", "[eventBus]") {
  Fixture f;
  U_val a = f.listener("A");
  CHECK(f.notify() == 1);
  CHECK(f.notify() == 1);
  CHECK(f.calls == std::vector<std::string>({"A", "A"}));
}

TEST_CASE("The event value names the event, its subject and its data", "[eventBus]") {
  Fixture f;
  U_val seen;
  U_val registration = f.bus.listen(f.subject, f.name, [&](const U_val& e) { seen = e; });
  U_map* data = new U_map();
  data->setAtKey(S::pathname.get(), U_val(u"app/x.txt"));
  CHECK(f.bus.notify(f.subject, f.name, U_val(false, data)) == 1);
  REQUIRE(seen.isMap());
  U_map* event = seen.getMapZ();
  const U_val* name = valueAt(event, S::eventName);
  const U_val* subject = valueAt(event, S::eventSubject);
  const U_val* eventData = valueAt(event, S::eventData);
  REQUIRE((name && subject && eventData));
  CHECK(name->getSymbolZ() == S::change.get());
  std::shared_ptr<void> carried;
  REQUIRE(subject->getSharedPtr(&carried) == 0);
  CHECK(carried.get() == f.subject.get());
  // The data map is handed on by pointer, not copied: the listener sees the very map the sender
  // made.
  CHECK(eventData->getMapZ() == data);
  CHECK(readable(seen).find("[eventData {[pathname \"app/x.txt\"]}]") != std::string::npos);

  // Every listener of one notify gets the same value.
  U_val other;
  U_val second = f.bus.listen(f.subject, f.name, [&](const U_val& e) { other = e; });
  f.notify();
  // One event map is made for a notify and shared by its listeners, so a listener that changed it
  // would change it for those after it.
  CHECK(seen.getMapZ() == other.getMapZ());
}

TEST_CASE("Listeners are called in registration order; a dropped one no longer", "[eventBus]") {
  Fixture f;
  U_val a = f.listener("A"), b = f.listener("B"), c = f.listener("C");
  CHECK(f.notify() == 3);
  CHECK(f.calls == std::vector<std::string>({"A", "B", "C"}));
  f.calls.clear();
  b = U_val();
  // Dropping a registration only lets its slot expire. The slot stays in the list until the next
  // notify walks past and removes it, so the count goes from 3 to 2 only after that call.
  CHECK(f.bus.slotCount(f.subject, f.name) == 3);
  CHECK(f.notify() == 2);
  CHECK(f.calls == std::vector<std::string>({"A", "C"}));
  CHECK(f.bus.slotCount(f.subject, f.name) == 2);
  a = U_val();
  c = U_val();
  CHECK(f.notify() == 0);
  CHECK(f.bus.slotCount(f.subject, f.name) == 0);
  // The key outlives its last slot: the list is empty but still there.
  CHECK(f.bus.hasKey(f.subject, f.name));
}

TEST_CASE("Only the exact pair is notified", "[eventBus]") {
  Fixture f;
  U_val a = f.listener("A");
  // The value equals the fixture's subject but the object is another one; subjects are matched by
  // identity, not by content.
  auto otherSubject = std::make_shared<int>(1);
  CHECK(f.bus.notify(f.subject, S::animation, U_val()) == 0);
  CHECK(f.bus.notify(otherSubject, f.name, U_val()) == 0);
  CHECK(f.calls.empty());
  // An unknown pair creates no key.
  CHECK_FALSE(f.bus.hasKey(otherSubject, f.name));
}

TEST_CASE("A registration keeps neither the subject nor more than its own function alive", "[eventBus]") {
  Fixture f;
  auto captured = std::make_shared<int>(0);
  U_val registration = f.bus.listen(f.subject, f.name, [captured](const U_val&) { ++*captured; });
  U_val other = f.listener("other");
  // One owner is the local pointer, the other the copy inside the registered function.
  CHECK(captured.use_count() == 2);
  registration = U_val();
  // The function is destroyed together with its registration, without waiting for a notify to
  // clear the slot.
  CHECK(captured.use_count() == 1);

  std::weak_ptr<int> weakSubject = f.subject;
  f.subject.reset();
  // The listener "other" is still registered here, so a live registration does not hold the
  // subject either.
  CHECK(weakSubject.expired());
}

TEST_CASE("A dead subject's key is never taken over by a later object", "[eventBus]") {
  K_eventBus bus;
  int calls = 0;
  auto first = std::make_shared<int>(1);
  // The registration is kept for the whole case, so a wrong match on a reused address would really
  // call the function and raise the count.
  U_val registration = bus.listen(first, S::change, [&](const U_val&) { ++calls; });
  first.reset();
  // The allocator may hand the same address to a new object; its ownership
  // record differs while the old key holds the old one.
  for (int i = 0; i < 16; ++i) {
    auto later = std::make_shared<int>(2);
    CHECK(bus.notify(later, S::change, U_val()) == 0);
  }
  CHECK(calls == 0);
}

TEST_CASE("Registering and dropping during a notify", "[eventBus]") {
  Fixture f;
  SECTION("a listener registered during the walk is called in the same walk") {
    U_val added;
    U_val a = f.bus.listen(f.subject, f.name, [&](const U_val&) {
      f.calls.push_back("A");
      if (added.isUndefined()) added = f.listener("new");
    });
    CHECK(f.notify() == 2);
    CHECK(f.calls == std::vector<std::string>({"A", "new"}));
  }
  SECTION("many registrations during the walk (the list's storage moves)") {
    std::vector<U_val> added;
    U_val a = f.bus.listen(f.subject, f.name, [&](const U_val&) {
      if (added.empty())
        for (int i = 0; i < 100; ++i) added.push_back(f.listener("n"));
    });
    // The first listener and its 100 additions make 101. The walk has to look up the list afresh
    // at each step, since growth may move the storage and invalidate references and iterators into
    // it.
    CHECK(f.notify() == 101);
  }
  SECTION("a listener dropped by an earlier one is not called") {
    // b is declared before the first listener, which captures it by reference, but filled after
    // it, so the slots stand in the order A, B, C.
    U_val b;
    U_val a = f.bus.listen(f.subject, f.name, [&](const U_val&) {
      f.calls.push_back("A");
      b = U_val();
    });
    b = f.listener("B");
    U_val c = f.listener("C");
    CHECK(f.notify() == 2);
    CHECK(f.calls == std::vector<std::string>({"A", "C"}));
  }
  SECTION("a listener that drops its own registration finishes its call and is never called again") {
    U_val self;
    auto witness = std::make_shared<std::string>("alive");
    self = f.bus.listen(f.subject, f.name, [&f, &self, witness](const U_val&) {
      // This releases the registration while its own function is running. The bus must hold the
      // function strongly during the call, or witness would be destroyed before the next statement
      // reads it.
      self = U_val();
      // The function's captures are still there for the rest of the call.
      f.calls.push_back(*witness);
    });
    U_val b = f.listener("B");
    CHECK(f.notify() == 2);
    // The first walk called the listener and B, the second only B.
    CHECK(f.notify() == 1);
    CHECK(f.calls == std::vector<std::string>({"alive", "B", "B"}));
    // The function and its copy of witness are gone, so the hold taken for the call did not last
    // beyond it.
    CHECK(witness.use_count() == 1);
  }
}

TEST_CASE("An exception from a listener leaves notify and ends the walk", "[eventBus]") {
  Fixture f;
  U_val a = f.bus.listen(f.subject, f.name, [](const U_val&) { throw std::runtime_error("listener failed"); });
  U_val b = f.listener("B");
  // Notify does not catch the exception. The throwing listener was registered first, so B, next in
  // line, is not reached and the log stays empty.
  CHECK_THROWS_AS(f.notify(), const std::runtime_error&);
  CHECK(f.calls.empty());
}

TEST_CASE("A registration is a shared-object value of the listener's type", "[eventBus]") {
  Fixture f;
  U_val a = f.listener("A");
  std::shared_ptr<K_eventBus::Listener> function;
  REQUIRE(a.getSharedPtr(&function) == 0);
  (*function)(U_val());
  CHECK(f.calls == std::vector<std::string>({"A"}));
  // This pointer is a strong owner too; if it were kept, the listener would survive the dropping
  // of both values below.
  function.reset();
  // A copy of the value shares the registration.
  U_val copy = a;
  a = U_val();
  // The copy alone keeps the listener registered; it ends only when the last sharing value is
  // gone.
  CHECK(f.notify() == 1);
  copy = U_val();
  CHECK(f.notify() == 0);
}

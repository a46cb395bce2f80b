// The read budget: blocks of values count against it while a scope lives and
// count off when given back; the one that passes it is refused once, and
// nothing is counted outside a scope.
#include <catch.hpp>

#include "u/array/u_array_blocks.h"
#include "u/value/u_read_budget.h"
#include "u/value/u_val.h"

namespace {

struct BudgetOf {
  explicit BudgetOf(uint64_t bytes) { U::setReadBudgetBytes(bytes); }
  ~BudgetOf() { U::setReadBudgetBytes(0); }
};

}  // namespace

TEST_CASE("the read budget counts what is made and given back, and refuses once", "[budget]") {
  BudgetOf budget(1u << 20);
  U_readBudgetScope scope;
  {
    U_val kept(false, U_array::newEmptyStringWithRoom(300 * 1024));
    CHECK(U_readBudgetScope::used() >= 300 * 1024);
    // A second block of the same size passes the budget.
    bool refused = false;
    try {
      U_val more(false, U_array::newEmptyStringWithRoom(300 * 1024));
    } catch (const U_readBudgetExceeded& e) {
      refused = true;
      CHECK(e.budget == (1u << 20));
    }
    CHECK(refused);
    // After the refusal the unwinding and the error may still take memory.
    U_val after(false, U_array::newEmptyStringWithRoom(300 * 1024));
    CHECK(after.isArray());
  }
  if (U_arrayBlocks::knowsGivenSizes()) CHECK(U_readBudgetScope::used() < 4096);
}

TEST_CASE("outside a read budget's scope nothing is counted or refused", "[budget]") {
  BudgetOf budget(4096);
  CHECK(!U_readBudgetScope::active());
  U_val big(false, U_array::newEmptyStringWithRoom(1 << 20));
  CHECK(big.isArray());
  CHECK(U_readBudgetScope::used() == 0);
  CHECK(!U_readBudgetScope::refused());
}

TEST_CASE("the read budget is settable, and 0 restores the default", "[budget]") {
  const uint64_t standard = U::readBudgetBytes();
  CHECK(standard == U::defaultReadBudgetBytes());
  U::setReadBudgetBytes(12345);
  CHECK(U::readBudgetBytes() == 12345);
  U::setReadBudgetBytes(0);
  CHECK(U::readBudgetBytes() == standard);
}

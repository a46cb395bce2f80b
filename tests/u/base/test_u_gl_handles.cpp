// Handle registries and the graphics start-up failure.
#include <catch.hpp>

#include <memory>
#include <vector>

#include "test_support.h"
#include "u/base/u_gl_handles.h"

TEST_CASE("handle registries drop dead handles at the audit", "[u_gl_handles]") {
  struct Handle {
    int id;
  };
  U_handleRegistry<Handle> registry;
  auto a = std::make_shared<Handle>(Handle{1});
  auto b = std::make_shared<Handle>(Handle{2});
  registry.add(a);
  registry.add(b);
  // Destroys the second handle although it is registered: the registry does not keep its handles
  // alive.
  b.reset();
  std::vector<int> reported;
  // The audit calls back for the living handle only and removes the dead entry, so the size falls
  // from 2 to 1.
  registry.audit([&](const Handle& h) { reported.push_back(h.id); });
  CHECK((reported == std::vector<int>{1}));
  CHECK(registry.size() == 1);
}

TEST_CASE("the graphics start-up failure is kept once marked", "[u_gl_handles]") {
  CHECK(U::glInitFailure().isUndefined());
  U::markGlInitFailure(U_val(u"no display"));
  CHECK(u8(U::glInitFailure().getWcsPermissive()) == "no display");
  // Marking with the undefined value clears the program-wide failure, so it does not leak into
  // later tests.
  U::markGlInitFailure(U_val());
  CHECK(U::glInitFailure().isUndefined());
}

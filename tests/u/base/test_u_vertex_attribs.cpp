// The vertex attribute locations.
#include <catch.hpp>

#include "child_process.h"
#include "u/base/u_vertex_attribs.h"

// Compares attribute lookup with a fixed table, then with the table's own iteration, so that both
// views of the locations agree.
TEST_CASE("vertex attribute locations", "[u_vertex_attribs]") {
  struct Case {
    const char* name;
    int location;
  } cases[] = {{"aVertexPosition", 0}, {"aPos0", 1}, {"aColor", 2},      {"aDiffuseUV", 3},
               {"aNormal", 4},         {"aPos", 5},  {"aStrokeWidth", 6}};
  for (const Case& c : cases) CHECK(U::attribLocation(c.name) == c.location);
  int count = 0;
  U::forEachAttribLocation([&](const char* name, int loc) {
    CHECK(U::attribLocation(name) == loc);
    ++count;
  });
  // Seven visits match the seven cases above; an empty iteration would otherwise pass.
  CHECK(count == 7);
}

TEST_CASE("an unknown attribute stops the program", "[u_vertex_attribs]") {
  // The lookup aborts, which would end the test runner if called here directly.
  ChildResult r = runInChild([] { U::attribLocation("aBogus"); });
  CHECK(r.aborted());
  CHECK(r.err.find("unhandled attrib aBogus") != std::string::npos);
}

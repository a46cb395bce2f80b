// The big-array workload.
#include <catch.hpp>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "u/value/u_val.h"

namespace {

// What the code writes to standard output while it runs.
template <class F>
std::string standardOutputOf(F&& run) {
  // Text still in the stdio buffer belongs to the real output; flushed here, it cannot end up in
  // the capture.
  std::fflush(stdout);
  FILE* capture = std::tmpfile();
  int saved = dup(1);
  dup2(fileno(capture), 1);
  run();
  // The flush must come before descriptor 1 is restored, or buffered text would go to the real
  // output and be missing from the result.
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  std::string text;
  std::rewind(capture);
  for (int c; (c = std::fgetc(capture)) != EOF;) text += char(c);
  std::fclose(capture);
  return text;
}

}  // namespace

TEST_CASE("the big-array workload builds, reads and copies every kind of array", "[u_array]") {
  CHECK(U_array::exerciseBigArray(800, 21, false, 0) == 0);
  CHECK(U_array::exerciseBigArray(120, 1, false, 2) == 0);
  CHECK(U_array::exerciseBigArray(0, 5, false, 1) == 0);
}

TEST_CASE("the big-array workload writes a dot per length when asked", "[u_array]") {
  int result = -1;
  std::string out = standardOutputOf([&] { result = U_array::exerciseBigArray(800, 21, true, 1); });
  CHECK(result == 0);
  // There are 39 lengths, as 1 + 38 * 21 = 799 and the next, 820, is past 800.
  CHECK(out == std::string(39, '.'));  // lengths 1, 22, ... 799
  out = standardOutputOf([&] { result = U_array::exerciseBigArray(800, 21, false, 0); });
  CHECK(out.empty());
}

TEST_CASE("a step that would never reach the maximum is refused", "[u_array]") {
  CHECK(U_array::exerciseBigArray(10, 0, false, 0) == 1);
  CHECK(U_array::exerciseBigArray(10, -3, false, 0) == 1);
  // With a maximum of 0 the first length, 1, is already past it, so the step of 0 is not refused.
  CHECK(U_array::exerciseBigArray(0, 0, false, 0) == 0);
  // One length only: the next would be far past the maximum.
  CHECK(U_array::exerciseBigArray(100, 0x7FFFFFFF, false, 0) == 0);
}

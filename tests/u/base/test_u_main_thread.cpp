// The main thread id recorded at start-up.
#include <catch.hpp>

#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

#include "u/base/u_main_thread.h"

// Asks for the id on the main thread and again from a second thread, which must still get the main
// thread's id.
TEST_CASE("main thread id is recorded at start-up", "[u_main_thread]") {
  CHECK(U::mainThreadId() == static_cast<uint32_t>(syscall(SYS_gettid)));
  uint32_t seen = 0;
  std::thread t([&] { seen = U::mainThreadId(); });
  t.join();
  CHECK(seen == static_cast<uint32_t>(syscall(SYS_gettid)));
}

// The EINTR-safe loops: a signal delivered while a read or write is blocked
// must neither fail the transfer nor lose or repeat a byte.
#include <catch.hpp>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

#include "os/os_io.h"

namespace {

std::atomic<int> gSignals{0};

void countSignal(int) { ++gSignals; }

// A handler without SA_RESTART: blocked calls then end with EINTR (or a
// short count) instead of being resumed by the kernel.
struct InterruptingHandler {
  struct sigaction old {};
  InterruptingHandler() {
    struct sigaction action {};
    action.sa_handler = countSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGUSR1, &action, &old);
  }
  ~InterruptingHandler() { sigaction(SIGUSR1, &old, nullptr); }
};

}  // namespace

TEST_CASE("A transfer through a pipe survives signals on both ends", "[os][io]") {
  InterruptingHandler handler;
  gSignals = 0;
  int fds[2];
  REQUIRE(pipe(fds) == 0);
  // Far more than the pipe holds: the writer blocks many times.
  std::string data(4 << 20, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = char((i * 131 + i / 4099) & 0xFF);

  std::atomic<bool> writerDone{false}, readerDone{false};
  int writeStatus = -1, readStatus = -1;
  std::string received;
  std::thread writer([&] {
    writeStatus = Os::writeAll(fds[1], data.data(), data.size());
    Os::closeFd(fds[1]);
    writerDone = true;
  });
  std::thread reader([&] {
    readStatus = Os::readToEnd(fds[0], &received, data.size() * 2);
    readerDone = true;
  });
  while (!writerDone || !readerDone) {
    if (!writerDone) pthread_kill(writer.native_handle(), SIGUSR1);
    if (!readerDone) pthread_kill(reader.native_handle(), SIGUSR1);
    std::this_thread::yield();
  }
  writer.join();
  reader.join();
  Os::closeFd(fds[0]);

  CHECK(gSignals > 0);
  CHECK(writeStatus == 0);
  CHECK(readStatus == 0);
  REQUIRE(received.size() == data.size());
  CHECK(received == data);
}

TEST_CASE("Reading and writing report the system's errors", "[os][io]") {
  int fds[2];
  REQUIRE(pipe(fds) == 0);
  SECTION("more than the limit") {
    REQUIRE(Os::writeAll(fds[1], "0123456789", 10) == 0);
    Os::closeFd(fds[1]);
    std::string out;
    CHECK(Os::readToEnd(fds[0], &out, 4) == EFBIG);
    Os::closeFd(fds[0]);
  }
  SECTION("the end of the input") {
    Os::closeFd(fds[1]);
    char buffer[4];
    size_t got = 99;
    CHECK(Os::readSome(fds[0], buffer, sizeof buffer, &got) == 0);
    CHECK(got == 0);
    Os::closeFd(fds[0]);
  }
  SECTION("a closed descriptor") {
    Os::closeFd(fds[0]);
    Os::closeFd(fds[1]);
    size_t got = 0;
    char buffer[4];
    CHECK(Os::readSome(fds[0], buffer, sizeof buffer, &got) == EBADF);
    CHECK(Os::writeAll(fds[1], "x", 1) == EBADF);
  }
}

// The symbol lookups read this machine's files only: a debuginfod server named
// in the environment is never asked, neither by the crash log's table made at
// start nor by the lookups of a trace. A file of its own, so that this process
// has made no symbol session before the environment below is set.
#include <catch.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "k/win32/linux/k_linux_symbols.h"

namespace {

// A server on a port of the loopback that counts who connects to it and
// hangs up on them at once, so that a client asking it moves on.
class CountingListener {
 public:
  CountingListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 64) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ntohs(address.sin_port);
  }
  ~CountingListener() {
    if (fd_ >= 0) ::close(fd_);
  }
  int port() const { return port_; }
  int connections() const { return connections_; }
  void acceptWaiting(int timeoutMs) {
    pollfd p{fd_, POLLIN, 0};
    while (::poll(&p, 1, timeoutMs) > 0) {
      int client = ::accept(fd_, nullptr, nullptr);
      if (client < 0) break;
      ++connections_;
      ::close(client);
      timeoutMs = 0;
    }
  }

 private:
  int fd_ = -1;
  int port_ = 0;
  int connections_ = 0;
};

}  // namespace

TEST_CASE("Symbol lookups never ask a debuginfod server the environment names", "[win32][stack]") {
  CountingListener server;
  REQUIRE(server.port() > 0);
  const std::filesystem::path cache =
      std::filesystem::temp_directory_path() / ("corvel_debuginfod_cache_" + std::to_string(::getpid()));
  std::filesystem::create_directories(cache);
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port());
  ::setenv("DEBUGINFOD_URLS", url.c_str(), 1);
  // An empty cache of its own: remembered misses would hide a request.
  ::setenv("DEBUGINFOD_CACHE_PATH", cache.c_str(), 1);
  ::setenv("DEBUGINFOD_TIMEOUT", "2", 1);

  // The table for signal handlers reads every module mapped now, on its own
  // thread; the server answers whoever comes meanwhile.
  K_linux::startSignalSafeSymbols(nullptr);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (K_linux::signalSafeSymbolStatus() == K_linux::kSignalSafeSymbolsPending &&
         std::chrono::steady_clock::now() < until)
    server.acceptWaiting(20);
  CHECK(K_linux::waitForSignalSafeSymbols() == 0);

  // A trace's lookups: a function of this program and one of the C library.
  REQUIRE(K_linux::initSymbols() == 0);
  const K_linux::FrameSymbol own = K_linux::describeAddress(reinterpret_cast<uint64_t>(&K_linux::initSymbols), false);
  const K_linux::FrameSymbol libc = K_linux::describeAddress(reinterpret_cast<uint64_t>(&::getpid), false);
  server.acceptWaiting(100);

  CHECK(own.name.find("initSymbols") != std::string::npos);
  CHECK_FALSE(libc.name.empty());
  CHECK(server.connections() == 0);

  ::unsetenv("DEBUGINFOD_URLS");
  ::unsetenv("DEBUGINFOD_CACHE_PATH");
  ::unsetenv("DEBUGINFOD_TIMEOUT");
  std::error_code ignored;
  std::filesystem::remove_all(cache, ignored);
}

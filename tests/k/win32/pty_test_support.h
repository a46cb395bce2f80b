// A pseudo-terminal pair standing for a serial port, for the serial
// download's tests: the far side reads what the download sends.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "catch.hpp"
#include "test_support.h"

// A pseudo-terminal pair that stands for COM n (7 by default) while it lives.
class PtyPort {
 public:
  explicit PtyPort(int portNumber = 7) {
    char name[256] = {};
    REQUIRE(openpty(&master_, &slave_, name, nullptr, nullptr) == 0);
    device_ = name;
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    env_ = std::make_unique<ScopedEnv>(("CORVEL3D_COM" + std::to_string(portNumber)).c_str(), device_);
  }
  ~PtyPort() {
    closeMaster();
    close(slave_);
  }
  // Everything the far side can read now.
  std::string drain() {
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(master_, buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    return out;
  }
  void closeMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }
  const std::string& device() const { return device_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string device_;
  std::unique_ptr<ScopedEnv> env_;
};

// Bytes that differ from their neighbours.
inline std::vector<uint8_t> bytesOf(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 7 + 3);
  return v;
}

inline std::string asString(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Serial ports through termios, ioctl and poll.
#include "k/win32/linux/k_linux_serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

// Turns a COM number into a device path, opens that device, sets the line raw and sends bytes
// against a deadline. The functions share no state of their own: the caller carries the descriptor
// from open through configure and write to close. Settings travel as a struct that
// parseSettingsText can fill from text and that configure checks with canSet before it touches the
// line.
bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// The rates termios can set, with their codes.
speed_t speedCode(int baud) {
  // clang-format off
  static const struct { int baud; speed_t code; } kRates[] = {
      {110, B110}, {300, B300}, {600, B600}, {1200, B1200}, {2400, B2400}, {4800, B4800}, {9600, B9600},
      {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400}};
  // clang-format on
  for (const auto& r : kRates) {
    if (r.baud == baud) return r.code;
  }
  // B0 marks a rate missing from the table; canSet refuses it, so configure never sets B0, which
  // would mean hanging up the line.
  return B0;
}

// The value after "key=" in the text, up to the next blank; empty when absent.
std::string field(const char* text, const char* key) {
  const std::string s(text);
  const std::string k = std::string(key) + "=";
  size_t at = 0;
  while ((at = s.find(k, at)) != std::string::npos) {
    // The key counts only at the start or after a space: "data" in "xdata=7 data=8" skips the
    // first match and gives "8".
    if (at == 0 || s[at - 1] == ' ') {
      size_t start = at + k.size();
      size_t end = s.find(' ', start);
      return s.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    at += k.size();
  }
  return std::string();
}

bool parseInt(const std::string& s, int* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  // Trailing characters such as the x in "96x" are refused, and the upper limit keeps the cast to
  // int in range, also when strtol overflows. *out is then left as it was.
  if (*end || v < 0 || v > 10000000) return false;
  *out = int(v);
  return true;
}

}  // namespace

std::string K_linuxSerial::deviceForComPort(int portNumber) {
  const std::string variable = "CORVEL3D_COM" + std::to_string(portNumber);
  if (const char* named = std::getenv(variable.c_str()); named && *named) return named;
  // COM numbers count from 1, device names from 0: COM3 tries ttyUSB2, then falls back to ttyS2
  // without checking that it exists.
  const std::string usb = "/dev/ttyUSB" + std::to_string(portNumber - 1);
  if (exists(usb)) return usb;
  return "/dev/ttyS" + std::to_string(portNumber - 1);
}

K_linuxSerial::OpenResult K_linuxSerial::open(const std::string& device, int* fd) {
  *fd = -1;
  // Non-blocking: neither waiting for a carrier nor for room to write; the
  // writes below wait with poll, up to their deadline.
  int f = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (f < 0) return errno == ENOENT || errno == ENXIO || errno == ENODEV ? OpenResult::notFound : OpenResult::failed;
  // Not shared: a second program cannot open the port while the download
  // holds it (root excepted, as the terminal driver decides).
  if (::isatty(f)) ::ioctl(f, TIOCEXCL);
  *fd = f;
  return OpenResult::ok;
}

void K_linuxSerial::close(int fd) {
  if (fd < 0) return;
  // The exclusive mark belongs to the terminal, not to the descriptor, so it is lifted while fd is
  // still open.
  if (::isatty(fd)) ::ioctl(fd, TIOCNXCL);
  ::close(fd);
}

int K_linuxSerial::readSettings(int fd) {
  termios t;
  return ::tcgetattr(fd, &t) == 0 ? 0 : 1;
}

int K_linuxSerial::parseSettingsText(const char* text, Settings* out) {
  // Filled apart from *out, which changes only when the whole text has been accepted.
  Settings s;
  if (!parseInt(field(text, "baud"), &s.baud) || !parseInt(field(text, "data"), &s.dataBits)) return 1;
  const std::string parity = field(text, "parity");
  static const char kParities[] = "noems";
  if (parity.size() != 1 || !std::strchr(kParities, parity[0])) return 1;
  // The letter's position is its code: "e" stands at index 2, even parity.
  s.parityCode = int(std::strchr(kParities, parity[0]) - kParities);
  const std::string stop = field(text, "stop");
  if (stop == "1") {
    s.stopCode = 0;
  } else if (stop == "1.5") {
    s.stopCode = 1;
  } else if (stop == "2") {
    s.stopCode = 2;
  } else {
    return 1;
  }
  const std::string octs = field(text, "octs");
  if (octs != "" && octs != "on" && octs != "off") return 1;
  s.ctsFlowControl = octs == "on";
  *out = s;
  return 0;
}

bool K_linuxSerial::canSet(const Settings& settings) {
  // termios has one or two stop bits only.
  return speedCode(settings.baud) != B0 && settings.dataBits >= 5 && settings.dataBits <= 8 &&
         (settings.stopCode == 0 || settings.stopCode == 2) && settings.parityCode >= 0 && settings.parityCode <= 4;
}

int K_linuxSerial::configure(int fd, const Settings& settings) {
  if (!canSet(settings)) return 1;
  const speed_t speed = speedCode(settings.baud);
  termios t;
  if (::tcgetattr(fd, &t) != 0) return 1;
  // Raw: bytes pass unchanged both ways, no echo, no signals, no line editing.
  ::cfmakeraw(&t);
  ::cfsetispeed(&t, speed);
  ::cfsetospeed(&t, speed);
  // The flags below are only added with |=, so whatever an earlier user of the port left here must
  // be cleared first.
  t.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  static const tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  // canSet has kept dataBits within 5 to 8, so the index is 0 to 3: 7 data bits take kSizes[2],
  // CS7. CLOCAL ignores the carrier line.
  t.c_cflag |= kSizes[settings.dataBits - 5] | CREAD | CLOCAL;
  switch (settings.parityCode) {
    case 1: t.c_cflag |= PARENB | PARODD; break;
    case 2: t.c_cflag |= PARENB; break;
    // CMSPAR makes the parity bit constant: one with PARODD (mark), zero without it (space).
    case 3: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case 4: t.c_cflag |= PARENB | CMSPAR; break;
    default: break;
  }
  if (settings.stopCode == 2) t.c_cflag |= CSTOPB;
  if (settings.ctsFlowControl) t.c_cflag |= CRTSCTS;
  // With both at 0 a read returns at once with whatever has arrived.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  return ::tcsetattr(fd, TCSANOW, &t) == 0 ? 0 : 1;
}

int K_linuxSerial::readCts(int fd, bool* ctsOn) {
  int lines = 0;
  if (::ioctl(fd, TIOCMGET, &lines) != 0) return 1;
  *ctsOn = (lines & TIOCM_CTS) != 0;
  return 0;
}

K_linuxSerial::WriteResult K_linuxSerial::write(int fd, const uint8_t* bytes, size_t size, int timeoutMs,
                                                size_t* written) {
  using Clock = std::chrono::steady_clock;
  // One deadline covers the whole call; partial progress does not extend it.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  *written = 0;
  while (*written < size) {
    ssize_t n = ::write(fd, bytes + *written, size - *written);
    if (n > 0) {
      *written += size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return WriteResult::failed;
    // Reached only when the device took nothing, so even a timeout of 0 sends what fits at once.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return WriteResult::incomplete;
    pollfd p{fd, POLLOUT, 0};
    int ready = ::poll(&p, 1, int(left));
    if (ready < 0 && errno != EINTR) return WriteResult::failed;
    // An adapter pulled out hangs up; the next write reports it.
    if (ready > 0 && (p.revents & (POLLERR | POLLNVAL))) return WriteResult::failed;
    // When POLLOUT comes with the hang-up, the loop goes round and lets write find the error.
    if (ready > 0 && (p.revents & POLLHUP) && !(p.revents & POLLOUT)) return WriteResult::failed;
  }
  return WriteResult::ok;
}

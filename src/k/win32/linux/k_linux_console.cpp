// Standard input and output as the platform's console.
#include "k/win32/linux/k_linux_console.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace {

bool isOpen(int fd) { return fd >= 0 && fcntl(fd, F_GETFL) != -1; }

}  // namespace

K_linuxConsole::K_linuxConsole(int inputFd, int outputFd)
    : inputFd_(isOpen(inputFd) ? inputFd : -1), outputFd_(isOpen(outputFd) ? outputFd : -1) {
  terminal_ = inputFd_ >= 0 && isatty(inputFd_);
}

K_linuxConsole::~K_linuxConsole() { setRaw(false); }

void K_linuxConsole::setRaw(bool raw) {
  if (!terminal_ || raw == raw_) return;
  if (!raw) {
    if (haveSavedMode_) tcsetattr(inputFd_, TCSANOW, &savedMode_);
    raw_ = false;
    return;
  }
  if (tcgetattr(inputFd_, &savedMode_) != 0) return;
  haveSavedMode_ = true;
  termios mode = savedMode_;
  // Output processing stays on: line feeds still start a new row.
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IXON);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  // Now, not after a flush: keys typed ahead are kept.
  if (tcsetattr(inputFd_, TCSANOW, &mode) == 0) raw_ = true;
}

bool K_linuxConsole::readable(int timeoutMs) const {
  pollfd p{inputFd_, POLLIN, 0};
  return poll(&p, 1, timeoutMs) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

void K_linuxConsole::readKeys() {
  std::vector<K_linuxKeyRecord> records;
  while (readable(0)) {
    unsigned char bytes[256];
    ssize_t n = read(inputFd_, bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended_ = true;
      break;
    }
    for (ssize_t i = 0; i < n; ++i) decoder_.feed(bytes[i], &records);
    if (decoder_.escapePending() && !readable(kEscapeWaitMs)) decoder_.flushEscape(&records);
  }
  keys_.insert(keys_.end(), records.begin(), records.end());
}

bool K_linuxConsole::nextKey(K_linuxKeyRecord* out) {
  if (!terminal_) return false;
  if (keys_.empty() && !ended_) readKeys();
  if (keys_.empty()) return false;
  *out = keys_.front();
  keys_.pop_front();
  return true;
}

bool K_linuxConsole::takeKey(bool (*matches)(const K_linuxKeyRecord&)) {
  if (!terminal_) return false;
  if (!ended_) readKeys();
  for (auto it = keys_.begin(); it != keys_.end(); ++it) {
    if (!matches(*it)) continue;
    keys_.erase(it);
    return true;
  }
  return false;
}

bool K_linuxConsole::nextLine(std::string* out, bool* tooLong) {
  if (inputFd_ < 0 || terminal_ || ended_) return false;
  // One byte at a time: whatever follows the line stays unread for the next
  // reader of standard input (the program's menu after the loop ends).
  for (;;) {
    if (!readable(0)) return false;  // the rest of the line is still on its way
    char c = 0;
    ssize_t n = read(inputFd_, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return false;
    if (n <= 0) {
      ended_ = true;
      if (partialLine_.empty() && !partialTooLong_) return false;
      break;  // the last line, without a line feed
    }
    if (c == '\n') break;
    if (partialLine_.size() < kMaxLineBytes) partialLine_.push_back(c);
    else partialTooLong_ = true;
  }
  *tooLong = partialTooLong_;
  *out = partialTooLong_ ? std::string() : partialLine_;
  if (!out->empty() && out->back() == '\r') out->pop_back();
  if (firstLine_ && out->compare(0, 3, "\xEF\xBB\xBF") == 0) out->erase(0, 3);
  firstLine_ = false;
  partialLine_.clear();
  partialTooLong_ = false;
  return true;
}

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

void K_linuxConsole::detachInput() {
  setRaw(false);
  inputFd_ = -1;
  terminal_ = false;
}

void K_linuxConsole::setRaw(bool raw) {
  // Each conversation at a terminal starts afresh: an end the user asked
  // for in the last one ends no later reader.
  if (raw) userEnded_ = false;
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
  if (keys_.empty() && !ended_ && !userEnded_) readKeys();
  if (keys_.empty()) return false;
  *out = keys_.front();
  keys_.pop_front();
  return true;
}

bool K_linuxConsole::takeKey(bool (*matches)(const K_linuxKeyRecord&)) {
  if (!terminal_) return false;
  if (!ended_ && !userEnded_) readKeys();
  for (auto it = keys_.begin(); it != keys_.end(); ++it) {
    if (!matches(*it)) continue;
    keys_.erase(it);
    return true;
  }
  return false;
}

// Blocks of input, each byte looked at once: a line of a megabyte costs a
// few reads, not a million. What follows the lines taken stays buffered for
// the next line asked for, whoever asks.
bool K_linuxConsole::nextLine(std::string* out, bool* tooLong) {
  if (inputFd_ < 0 || (terminal_ && raw_)) return false;
  size_t end = std::string::npos;
  for (;;) {
    end = buffer_.find('\n', scanned_);
    if (end != std::string::npos) break;
    scanned_ = buffer_.size();
    if (buffer_.size() - head_ > kMaxLineBytes) {
      // Refused whole: what is left of it up to its line feed is skipped.
      partialTooLong_ = true;
      buffer_.clear();
      head_ = scanned_ = 0;
    }
    if (ended_) {
      if (head_ == buffer_.size() && !partialTooLong_) return false;
      end = buffer_.size();  // the last line, without a line feed
      break;
    }
    if (!readable(0)) return false;  // the rest of the line is still on its way
    if (head_ > 0) {
      buffer_.erase(0, head_);
      scanned_ -= head_;
      head_ = 0;
    }
    char block[kReadBlockBytes];
    ssize_t n = read(inputFd_, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return false;
    if (n <= 0) {
      ended_ = true;
      continue;
    }
    buffer_.append(block, size_t(n));
  }
  if (end - head_ > kMaxLineBytes) partialTooLong_ = true;
  *tooLong = partialTooLong_;
  if (partialTooLong_) out->clear();
  else out->assign(buffer_, head_, end - head_);
  head_ = end < buffer_.size() ? end + 1 : end;
  scanned_ = head_;
  if (!out->empty() && out->back() == '\r') out->pop_back();
  if (firstLine_ && out->compare(0, 3, "\xEF\xBB\xBF") == 0) out->erase(0, 3);
  firstLine_ = false;
  partialTooLong_ = false;
  return true;
}

bool K_linuxConsole::readLine(std::string* out, bool* tooLong) {
  if (terminal_ && raw_) return false;
  while (!nextLine(out, tooLong)) {
    // Only the input's own end: one the user asked for ended a conversation.
    if (inputFd_ < 0 || (ended_ && head_ == buffer_.size())) return false;
    readable(-1);
  }
  return true;
}

// The console: the line editor that turns typed keys into queued commands,
// its history, and console output.
#include <cstdio>

#include "k/win32/k_win32_platform.h"
#include "u/base/u_log.h"
#include "u/text/u_reader.h"
#include "u/value/u_symbols.h"

namespace {

constexpr char16_t kReplayCommand[] = u"[replay]";

bool controlWith(const K_linuxKeyRecord& key, char letter) {
  return key.virtualKey == static_cast<uint16_t>(letter) && (key.controlState & K_linuxKeyRecord::kControl);
}

}  // namespace

int K_win32Platform::writeConsole(const char16_t* text) {
  if (!console_.hasOutput()) return 1;
  if (text) U::writeConsole(text);
  return Ok;
}

void K_win32Platform::setConsoleInputMode(bool ctrlCAsInput) { console_.setRaw(ctrlCAsInput); }

void K_win32Platform::echo(const std::u16string& text) {
  if (echo_ && console_.hasOutput()) U::writeConsole(text.c_str());
}

std::u16string K_win32Platform::pendingConsoleLine() const {
  size_t feed = consoleLine_.rfind(u'\n');
  return feed == std::u16string::npos ? consoleLine_ : consoleLine_.substr(feed + 1);
}

void K_win32Platform::erasePending() {
  std::u16string pending = pendingConsoleLine();
  std::u16string erase;
  for (size_t i = 0; i < pending.size(); ++i) erase += u"\b \b";
  echo(erase);
  consoleLine_.resize(consoleLine_.size() - pending.size());
}

void K_win32Platform::appendTyped(char16_t c) {
  consoleLine_.push_back(c);
  echo(std::u16string(1, c));
  browsing_ = false;
}

void K_win32Platform::submitText(const std::u16string& text) {
  consoleLine_ += text;
  consoleLine_ += u'\n';
  echo(text + u"\r\n");
}

// The entry Up shows next, without moving there.
bool K_win32Platform::nextHistoryIndexBack(uint32_t* out) const {
  uint32_t n = static_cast<uint32_t>(consoleHistory_.size());
  if (n == 0) return false;
  if (!browsing_ || historyIndex_ >= n) {
    *out = 0;
    return true;
  }
  if (historyIndex_ + 1 >= n) return false;
  *out = historyIndex_ + 1;
  return true;
}

void K_win32Platform::showHistoryEntry(uint32_t target) {
  std::u16string pending = pendingConsoleLine();
  std::u16string erase;
  for (size_t i = 0; i < pending.size(); ++i) erase += u"\b \b";
  echo(erase);
  if (!browsing_) {
    savedLine_ = pending;
    browsing_ = true;
  }
  consoleLine_.resize(consoleLine_.size() - pending.size());
  const std::u16string& shown = target < consoleHistory_.size() ? consoleHistory_[target] : savedLine_;
  consoleLine_ += shown;
  echo(shown);
  historyIndex_ = target;
}

void K_win32Platform::historyBack() {
  uint32_t target = 0;
  if (nextHistoryIndexBack(&target)) showHistoryEntry(target);
}

void K_win32Platform::historyForward() {
  uint32_t n = static_cast<uint32_t>(consoleHistory_.size());
  if (!browsing_ || historyIndex_ >= n) return;
  showHistoryEntry(historyIndex_ == 0 ? n : historyIndex_ - 1);
}

void K_win32Platform::applyKey(const K_linuxKeyRecord& key) {
  char16_t c = key.character;
  if (controlWith(key, 'F')) {
    submitText(kReplayCommand);
  } else if (controlWith(key, 'G')) {
    uint32_t index = 0;
    if (nextHistoryIndexBack(&index) && consoleHistory_[index] != kReplayCommand)
      submitText(u"[saveForReplay '" + consoleHistory_[index] + u"]");
  } else if (controlWith(key, 'D')) {
    // A terminal's end of input: only on an empty line, as shells do.
    if (pendingConsoleLine().empty()) console_.markEnded();
  } else if (c == u'\n') {
  } else if (c == u'\r') {
    consoleLine_ += u'\n';
    echo(u"\r\n");
    browsing_ = false;
  } else if (c == 8 || c == 127) {
    if (consoleLine_.empty()) return;
    consoleLine_.pop_back();
    echo(u"\b \b");
    browsing_ = false;
  } else if (key.virtualKey == K_linuxKeyRecord::kUp) {
    historyBack();
  } else if (key.virtualKey == K_linuxKeyRecord::kDown) {
    historyForward();
  } else if (key.virtualKey == K_linuxKeyRecord::kEscape) {
    erasePending();
    browsing_ = false;
  } else if (c != 0) {
    appendTyped(c);
  }
}

void K_win32Platform::pasteClipboard() {
  char16_t* text = newClipboardWcs();
  if (!text) return;
  for (const char16_t* p = text; *p; ++p) {
    if (*p == u'\r') {
      consoleLine_ += u' ';
      echo(u" ");
      continue;
    }
    K_linuxKeyRecord key;
    key.character = *p;
    applyKey(key);
  }
  delete[] text;
}

void K_win32Platform::copyPendingLine() {
  std::u16string pending = pendingConsoleLine();
  std::u16string marks;
  for (size_t i = 0; i < pending.size(); ++i) marks += u"\b.\b";
  echo(marks + pending);
  writeClipboardWchars(pending.c_str(), static_cast<uint32_t>(pending.size()));
}

void K_win32Platform::takeCompletedLines(U_array* commandQueue) {
  for (size_t feed = consoleLine_.find(u'\n'); feed != std::u16string::npos; feed = consoleLine_.find(u'\n')) {
    std::u16string line = consoleLine_.substr(0, feed);
    consoleLine_.erase(0, feed + 1);
    echo(u"\n");
    handleConsoleLine(line.c_str(), commandQueue);
  }
}

void K_win32Platform::handleConsoleLine(const char16_t* line, U_array* commandQueue) {
  if (consoleHistory_.size() >= kHistoryLength) consoleHistory_.pop_back();
  consoleHistory_.insert(consoleHistory_.begin(), std::u16string(line));
  U_val command;
  if (U::readStatus(line, &command) != Ok) command = U_val(S::error.get());
  commandQueue->push(command);
  browsing_ = false;
}

void K_win32Platform::handleConsoleKey(const K_linuxKeyRecord& key, U_array* commandQueue) {
  if (key.keyDown && controlWith(key, 'V')) {
    pasteClipboard();
  } else if (key.keyDown && controlWith(key, 'C')) {
    copyPendingLine();
  } else if (key.keyDown) {
    for (int i = 0; i < (key.repeatCount == 0 ? 1 : key.repeatCount); ++i) applyKey(key);
  }
  takeCompletedLines(commandQueue);
}

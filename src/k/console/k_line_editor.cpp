// The console line editor: editing keys, history browsing, and the echo that
// shows them on a terminal (a backspace-blank-backspace erases one unit).
#include "k/console/k_line_editor.h"

namespace {

// Shared by control F, which enters it, and control G, which compares with it so that a replay
// command is not itself saved for replay.
constexpr char16_t kReplayCommand[] = u"[replay]";

std::u16string repeated(const char16_t* unit, size_t count) {
  std::u16string out;
  for (size_t i = 0; i < count; ++i) out += unit;
  return out;
}

}  // namespace

bool K_lineEditor::isControl(const K_linuxKeyRecord& key, char letter) {
  return key.virtualKey == static_cast<uint16_t>(letter) && (key.controlState & K_linuxKeyRecord::kControl);
}

// With "ab\ncd" in text_ this gives "cd", and with "ab\n" an empty text. While lineFeeds_ is 0 the
// whole text is pending and no search is made.
std::u16string K_lineEditor::pendingLine() const {
  if (lineFeeds_ == 0) return text_;
  size_t feed = text_.rfind(u'\n');
  return feed == std::u16string::npos ? text_ : text_.substr(feed + 1);
}

void K_lineEditor::applyKey(const K_linuxKeyRecord& key) {
  if (!key.keyDown) return;
  // A repeat count of 0 still means one press.
  for (int i = 0; i < (key.repeatCount == 0 ? 1 : key.repeatCount); ++i) applyKeyOnce(key);
}

void K_lineEditor::applyKeyOnce(const K_linuxKeyRecord& key) {
  char16_t c = key.character;
  // The control letters are tested before the character, so that whatever character their record
  // carries is not typed into the line.
  if (isControl(key, 'F')) {
    submitText(kReplayCommand);
  } else if (isControl(key, 'G')) {
    uint32_t index = 0;
    // Nothing is entered when the history is empty or the oldest entry is already shown, since Up
    // would then have no entry to show.
    if (nextHistoryIndexBack(&index) && history_[index] != kReplayCommand)
      submitText(u"[saveForReplay '" + history_[index] + u"]");
  } else if (isControl(key, 'D')) {
    // A terminal's end of input: only on an empty line, as shells do.
    if (pendingLine().empty()) endRequested_ = true;
  } else if (c == u'\n') {
  } else if (c == u'\r') {
    echo_ += u"\r\n";
    browsing_ = false;
    if (overLong_) {
      // What was kept of it goes; the line counts as refused.
      text_.resize(text_.size() - pendingLine().size());
      overLong_ = false;
      ++refusedLines_;
      return;
    }
    text_ += u'\n';
    ++lineFeeds_;
  } else if (c == 8 || c == 127) {
    if (text_.empty()) return;
    // The count must follow the text, because pendingLine and takeLine rely on it to know whether
    // a completed line is there.
    if (text_.back() == u'\n') --lineFeeds_;
    text_.pop_back();
    echo_ += u"\b \b";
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

// A pasted "a\r\nb" becomes "a b": the carriage return adds the blank, and the line feed is then
// ignored by applyKeyOnce. A paste therefore completes no line by its line breaks.
void K_lineEditor::typeText(const char16_t* text) {
  if (!text) return;
  for (const char16_t* p = text; *p; ++p) {
    if (*p == u'\r') {
      text_ += u' ';
      echo_ += u' ';
      continue;
    }
    K_linuxKeyRecord key;
    key.character = *p;
    applyKeyOnce(key);
  }
}

std::u16string K_lineEditor::copyPendingLine() {
  std::u16string pending = pendingLine();
  // Each unit steps back, prints a dot over the character and steps back again. For "abc" three of
  // them bring the cursor to the start of the line, and the text is then printed over the dots.
  echo_ += repeated(u"\b.\b", pending.size()) + pending;
  return pending;
}

// From "ab\ncd" this hands out "ab" and leaves "cd" as the pending line, with the count going from
// 1 to 0.
bool K_lineEditor::takeLine(std::u16string* out) {
  if (lineFeeds_ == 0) return false;
  size_t feed = text_.find(u'\n');
  if (feed == std::u16string::npos) return false;
  *out = text_.substr(0, feed);
  text_.erase(0, feed + 1);
  --lineFeeds_;
  return true;
}

bool K_lineEditor::takeRefusedLine() {
  if (refusedLines_ == 0) return false;
  --refusedLines_;
  return true;
}

void K_lineEditor::remember(const std::u16string& line) {
  // The oldest entry goes before the new one enters, so the length stays at kHistoryLength.
  if (history_.size() >= kHistoryLength) history_.pop_back();
  history_.insert(history_.begin(), line);
  browsing_ = false;
}

std::u16string K_lineEditor::takeEcho() {
  std::u16string shown;
  shown.swap(echo_);
  return shown;
}

void K_lineEditor::submitText(const std::u16string& text) {
  text_ += text;
  text_ += u'\n';
  ++lineFeeds_;
  echo_ += text + u"\r\n";
}

void K_lineEditor::appendTyped(char16_t c) {
  browsing_ = false;
  if (overLong_) return;
  // With no completed line waiting, text_ is just the pending line, so its size is the line's
  // length. The unit that would pass the limit sets the flag, and later ones are dropped without
  // echo until the flag is cleared by Enter or by erasePending.
  if (lineFeeds_ == 0 && text_.size() >= kMaxLineUnits) {
    overLong_ = true;
    return;
  }
  text_.push_back(c);
  echo_ += c;
}

void K_lineEditor::erasePending() {
  overLong_ = false;
  size_t n = pendingLine().size();
  echo_ += repeated(u"\b \b", n);
  text_.resize(text_.size() - n);
}

// The entry Up shows next, without moving there.
bool K_lineEditor::nextHistoryIndexBack(uint32_t* out) const {
  uint32_t n = static_cast<uint32_t>(history_.size());
  if (n == 0) return false;
  // The first Up starts at the newest entry, 0. An index equal to the history's size stands for
  // the saved line, from which Up also starts at 0.
  if (!browsing_ || historyIndex_ >= n) {
    *out = 0;
    return true;
  }
  if (historyIndex_ + 1 >= n) return false;
  *out = historyIndex_ + 1;
  return true;
}

// Takes an entry's index, or the history's size for the line that was being typed. That line must
// be saved before erasePending removes it, and only on the first step, or a history entry would
// replace it.
void K_lineEditor::showHistoryEntry(uint32_t target) {
  if (!browsing_) {
    savedLine_ = pendingLine();
    browsing_ = true;
  }
  erasePending();
  const std::u16string& shown = target < history_.size() ? history_[target] : savedLine_;
  text_ += shown;
  echo_ += shown;
  historyIndex_ = target;
}

void K_lineEditor::historyBack() {
  uint32_t target = 0;
  if (nextHistoryIndexBack(&target)) showHistoryEntry(target);
}

void K_lineEditor::historyForward() {
  uint32_t n = static_cast<uint32_t>(history_.size());
  if (!browsing_ || historyIndex_ >= n) return;
  // From entry 3 Down shows entry 2; from entry 0 it passes the history's size, which brings the
  // saved line back.
  showHistoryEntry(historyIndex_ == 0 ? n : historyIndex_ - 1);
}

// K_lineEditor: the console's line editor as pure logic. Keys go in; what the
// typing shows (its echo), the completed lines and the history come out. It
// makes no system call and owns no terminal: the platform reads the keys,
// decides where the echo goes and runs the lines.
// Invariants: the history holds at most kHistoryLength lines, newest first;
// completed lines wait in order until taken, and what follows the last of
// them is the pending line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "k/win32/linux/k_linux_key_decoder.h"

class K_lineEditor {
 public:
  // Lines kept for Up and Down, newest first.
  static constexpr uint32_t kHistoryLength = 6;
  // A pending line longer than this many units is refused whole when it is
  // entered, as piped lines are.
  static constexpr size_t kMaxLineUnits = size_t(1) << 20;

  // True for the key of the letter ('A'..'Z') typed with control.
  static bool isControl(const K_linuxKeyRecord& key, char letter);

  // One key record: a key press applied once per repeat, a release ignored.
  // Enter completes the pending line; Backspace, Escape, Up and Down edit it;
  // control F enters "[replay]", control G saves the entry Up would show for
  // replay, control D on an empty line asks for the end of input.
  void applyKey(const K_linuxKeyRecord& key);
  // Text typed as keys (a paste): a carriage return types a blank.
  void typeText(const char16_t* text);
  // The pending line, for a copy; the echo marks it as copied.
  std::u16string copyPendingLine();

  // The oldest completed line, without its line feed; false when none waits.
  bool takeLine(std::u16string* out);
  // True once for each line entered and refused for its length.
  bool takeRefusedLine();
  // Enters a line run from the console in the history and ends browsing it.
  void remember(const std::u16string& line);
  // What the editing showed since the last call.
  std::u16string takeEcho();
  // Control D was typed on an empty line.
  bool endRequested() const { return endRequested_; }

  const std::vector<std::u16string>& history() const { return history_; }
  std::u16string pendingLine() const;

 private:
  void applyKeyOnce(const K_linuxKeyRecord& key);
  void submitText(const std::u16string& text);
  void appendTyped(char16_t c);
  void erasePending();
  bool nextHistoryIndexBack(uint32_t* out) const;
  void showHistoryEntry(uint32_t target);
  void historyBack();
  void historyForward();

  std::u16string text_;  // completed lines, each with its line feed, then the pending line
  // Line feeds in text_: with none, no key needs to search it.
  size_t lineFeeds_ = 0;
  // The pending line outgrew kMaxLineUnits; refused lines not yet taken.
  bool overLong_ = false;
  uint32_t refusedLines_ = 0;
  std::vector<std::u16string> history_;
  std::u16string savedLine_;  // the pending line while the history is browsed
  uint32_t historyIndex_ = 0;
  bool browsing_ = false;
  bool endRequested_ = false;
  std::u16string echo_;
};

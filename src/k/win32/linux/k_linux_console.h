// The process's console: standard input and output. A terminal is read key by
// key in raw mode (the platform edits the line itself); a terminal in its
// own line mode and any other input (a pipe, a file) are read a whole line
// at a time, in blocks. Only readLine blocks. The process keeps one on its
// standard streams (K_console::standard()), which every reader of standard
// input shares: what one leaves buffered is the next one's.
#pragma once

#include <termios.h>

#include <deque>
#include <string>
#include <vector>

#include "k/win32/linux/k_linux_key_decoder.h"

class K_linuxConsole {
 public:
  // Lines longer than this are refused whole (the rest up to the line feed is
  // skipped).
  static constexpr size_t kMaxLineBytes = 1 << 20;
  // How long an escape byte waits for the rest of an arrow key's sequence.
  static constexpr int kEscapeWaitMs = 30;
  // Other input is read in blocks of this many bytes.
  static constexpr size_t kReadBlockBytes = 64 * 1024;

  K_linuxConsole(int inputFd, int outputFd);
  ~K_linuxConsole();
  K_linuxConsole(const K_linuxConsole&) = delete;
  K_linuxConsole& operator=(const K_linuxConsole&) = delete;

  bool hasInput() const { return inputFd_ >= 0; }
  bool hasOutput() const { return outputFd_ >= 0; }
  bool isTerminal() const { return terminal_; }
  int inputFd() const { return inputFd_; }
  // True once the input ended (or, for a terminal, the user ended the
  // conversation in raw mode) and no line read before the end is left.
  bool ended() const { return (ended_ || userEnded_) && head_ == buffer_.size(); }
  // From now on the console reads nothing: a program started from the
  // desktop takes its commands from its windows, and whatever its standard
  // input is must neither feed nor end its loop.
  void detachInput();
  // The user ended the conversation; the next setRaw(true) starts another.
  void markEnded() { userEnded_ = true; }

  // Terminal only: keys arrive one by one, unechoed, with control keys as
  // keys; false puts the terminal back as it was.
  void setRaw(bool raw);
  // Terminal: the next key already typed. False when none is waiting.
  bool nextKey(K_linuxKeyRecord* out);
  // Terminal: reads the keys typed so far and takes out the first one that
  // matches; the others stay queued for nextKey. False when none matches.
  bool takeKey(bool (*matches)(const K_linuxKeyRecord&));
  // Other input, and a terminal out of raw mode: the next whole line (UTF-8,
  // without its line feed); the last line counts even without one. False
  // when no whole line is waiting. *tooLong tells a refused line (out is then
  // empty). A UTF-8 byte-order mark at the start of the input is skipped.
  bool nextLine(std::string* out, bool* tooLong);
  // nextLine, waiting for the line as long as it takes; false only at the
  // end of the input.
  bool readLine(std::string* out, bool* tooLong);

 private:
  bool readable(int timeoutMs) const;
  // Reads what the terminal has now into the decoder.
  void readKeys();

  int inputFd_ = -1;
  int outputFd_ = -1;
  bool terminal_ = false;
  bool ended_ = false;
  bool userEnded_ = false;
  bool raw_ = false;
  bool haveSavedMode_ = false;
  termios savedMode_{};
  K_linuxKeyDecoder decoder_;
  std::deque<K_linuxKeyRecord> keys_;
  // Bytes read, of which those from head_ on are not yet taken; none before
  // scanned_ is a line feed.
  std::string buffer_;
  size_t head_ = 0;
  size_t scanned_ = 0;
  bool partialTooLong_ = false;
  bool firstLine_ = true;
};

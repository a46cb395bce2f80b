// The process's console: standard input and output. A terminal is read key by
// key in raw mode (the platform edits the line itself); any other input
// (a pipe, a file) is read a whole line at a time. Reads never block, and
// never read past the line they return, so whatever follows stays for the
// next reader of standard input.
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
  // True once the input ended (or, for a terminal, the user ended it) and
  // no line read before the end is left.
  bool ended() const { return ended_ && head_ == buffer_.size(); }
  void markEnded() { ended_ = true; }

  // Terminal only: keys arrive one by one, unechoed, with control keys as
  // keys; false puts the terminal back as it was.
  void setRaw(bool raw);
  // Terminal: the next key already typed. False when none is waiting.
  bool nextKey(K_linuxKeyRecord* out);
  // Terminal: reads the keys typed so far and takes out the first one that
  // matches; the others stay queued for nextKey. False when none matches.
  bool takeKey(bool (*matches)(const K_linuxKeyRecord&));
  // Other input: the next whole line (UTF-8, without its line feed); the last
  // line counts even without one. False when no whole line is waiting.
  // *tooLong tells a refused line (out is then empty). A UTF-8 byte-order
  // mark at the start of the input is skipped.
  bool nextLine(std::string* out, bool* tooLong);
  // Other input: the bytes read but not yet taken as lines, which the
  // console no longer holds; and such bytes put back before the rest.
  std::string takeUnread();
  void putBackUnread(const std::string& bytes);

 private:
  bool readable(int timeoutMs) const;
  // Reads what the terminal has now into the decoder.
  void readKeys();

  int inputFd_ = -1;
  int outputFd_ = -1;
  bool terminal_ = false;
  bool ended_ = false;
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

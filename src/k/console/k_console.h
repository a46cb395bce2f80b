// K_console: the console conversation of the program, from bytes or keys in
// to the loop's results out. It owns what comes in on standard input (keys
// of a terminal in raw mode, whole lines of a pipe or of a terminal in its
// own line mode), the line editor and its echo, the reading of each finished
// line as a command into its queue, and the loop's output. It asks the
// platform only for its message pump, whose run loop hands the console the
// input it finds ready, and for the clipboard (paste and copy keys). The
// process has one console on its standard streams (standard()), which the
// menu reads its commands from too: what one reader leaves buffered is
// simply the next line the other asks for.
#pragma once

#include <functional>
#include <string>

#include "k/console/k_line_editor.h"
#include "k/platform/k_conversation_api.h"
#include "k/win32/linux/k_linux_console.h"

class K_platformApi;

// The queue, the wait on the platform's pump and the output to standard
// output are the headless conversation's; the console adds the input.
class K_console : public K_headlessConversation {
 public:
  K_console(int inputFd, int outputFd);
  K_console(const K_console&) = delete;
  K_console& operator=(const K_console&) = delete;

  // The console on descriptors 0 and 1, made on first use.
  static K_console& standard();

  K_linuxConsole& streams() { return streams_; }
  // The history, newest first, and the line being typed.
  const K_lineEditor& lineEditor() const { return editor_; }
  // Echo of typing goes to standard output; on for a terminal.
  void setEcho(bool echo) { echo_ = echo; }

  // ---- The loop's conversation -------------------------------------------------
  // waitForCommand: the platform's pump hands this console's input to
  // takeInput, so the platform asked is the one the console belongs to.
  // write: the loop's answers go to standard output like the echo, but
  // whether or not this console echoes: a pipe's reader wants them too.
  // Piped input is read in blocks whatever the mode: the lines after the
  // loop's end stay here for the next reader (the menu).
  void setRawInput(bool raw) override { streams_.setRaw(raw); }
  // One key of the terminal: edits the pending line, and queues each line it
  // completes (read as a value, or the symbol error when it does not read).
  // Control-V pastes and Control-C copies through the platform's clipboard.
  void handleKey(K_platformApi& platform, const K_linuxKeyRecord& key);
  // One whole line of non-terminal input, queued the same way.
  void handleLine(const char16_t* line);
  // The input ready now, one record at a time, each followed by a look at the
  // predicate. True when the predicate held; *ended when the input is over.
  bool takeInput(K_platformApi& platform, const std::function<bool()>& predicate, bool* ended);
  // A terminal's Control-C typed while a command runs; other keys wait.
  bool takeInterruptKey();

  // ---- The menu ------------------------------------------------------------------
  // One line as internal text, without its line feed (nor a carriage return
  // before it), waiting for it as long as it takes. 1 with the line in the
  // buffer; 0 for a line refused whole (it does not fit the capacity, in
  // characters with the terminator, or the console's limit); -1 at the end of
  // the input. A refusal and the end are reported on standard output as the
  // menu always reported them.
  int readLine(char16_t* buffer, int capacity);

 private:
  void echo(const std::u16string& text);

  K_linuxConsole streams_;
  K_lineEditor editor_;
  bool echo_ = false;
};

// The console conversation: keys and lines in, the line editor and its
// echo, each finished line read as a command into the queue, the loop's
// output, and the menu's lines.
#include "k/console/k_console.h"

#include <cstdio>
#include <string>

#include "k/platform/k_platform_api.h"
#include "k/platform/k_repl.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/text/u_char.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

K_console::K_console(int inputFd, int outputFd) : streams_(inputFd, outputFd), echo_(streams_.isTerminal()) {}

K_console& K_console::standard() {
  static K_console console(0, 1);
  return console;
}

void K_console::echo(const std::u16string& text) {
  if (echo_ && streams_.hasOutput() && !text.empty()) U::writeConsole(text.c_str());
}

void K_console::handleLine(const char16_t* line) {
  editor_.remember(line);
  U_val command;
  bool trailing = false;
  if (U::readStatus(line, &command, &trailing) != Ok) {
    const char16_t* missing = U::missingAtEnd(line);
    command = missing ? U_val(false, new U_array{U_val(U::readErrorCommand()), U_val::newText(missing)})
                      : U_val(S::error.get());
  } else if (trailing) command = U_val(U::textAfterExpressionCommand());
  commandQueue()->push(command);
}

void K_console::handleKey(K_platformApi& platform, const K_linuxKeyRecord& key) {
  if (key.keyDown && K_lineEditor::isControl(key, 'V')) {
    char16_t* text = platform.newClipboardWcs();
    editor_.typeText(text);
    delete[] text;
  } else if (key.keyDown && K_lineEditor::isControl(key, 'C')) {
    std::u16string pending = editor_.copyPendingLine();
    platform.writeClipboardWchars(pending.c_str(), static_cast<uint32_t>(pending.size()));
  } else {
    editor_.applyKey(key);
  }
  if (editor_.endRequested()) streams_.markEnded();
  // The echo of plain keys waits for the end of the batch the caller reads
  // (one write for a whole paste); a finished line shows before its feed.
  std::u16string line;
  while (editor_.takeLine(&line)) {
    echo(editor_.takeEcho());
    echo(u"\n");
    handleLine(line.c_str());
  }
  while (editor_.takeRefusedLine()) commandQueue()->push(U_val(S::error.get()));
}

// Console records, one at a time, each followed by a look at the predicate.
bool K_console::takeInput(K_platformApi& platform, const std::function<bool()>& predicate, bool* ended) {
  if (streams_.isTerminal()) {
    K_linuxKeyRecord key;
    while (streams_.nextKey(&key)) {
      handleKey(platform, key);
      if (predicate()) {
        echo(editor_.takeEcho());
        return true;
      }
    }
    echo(editor_.takeEcho());
  } else {
    std::string line;
    bool tooLong = false;
    while (streams_.nextLine(&line, &tooLong)) {
      // A NUL byte would end the line early, silently: the line is refused.
      // Bytes that are not UTF-8 show as U+FFFD rather than vanish.
      if (tooLong || line.find('\0') != std::string::npos) {
        commandQueue()->push(U_val(S::error.get()));
      } else {
        char16_t* text = U_char::newWcsFromUtf8Replacing(reinterpret_cast<const uint8_t*>(line.data()), line.size());
        handleLine(text);
        delete[] text;
      }
      if (predicate()) return true;
    }
  }
  *ended = streams_.ended();
  return false;
}

bool K_console::takeInterruptKey() {
  return streams_.isTerminal() &&
         streams_.takeKey([](const K_linuxKeyRecord& key) { return key.keyDown && K_lineEditor::isControl(key, 'C'); });
}

namespace {

int reportRead(bool ended) {
  std::printf("_getws_s() or fgetws() failed.  ferror(stdin): 0 feof(stdin): %d\n", ended ? 1 : 0);
  std::fflush(stdout);
  return ended ? -1 : 0;
}

}  // namespace

int K_console::readLine(char16_t* buffer, int capacity) {
  if (!buffer || capacity < 1) return reportRead(false);
  // What the program wrote must be out before it waits for the answer.
  std::fflush(stdout);
  std::string line;
  bool tooLong = false;
  if (!streams_.readLine(&line, &tooLong)) return reportRead(true);
  const std::u16string text = U_string::fromUtf8String(line);
  // A cut line would run as a different command: refuse it whole.
  if (tooLong || text.size() + 1 > static_cast<size_t>(capacity)) return reportRead(false);
  text.copy(buffer, text.size());
  buffer[text.size()] = 0;
  return 1;
}

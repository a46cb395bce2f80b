// The platform's console: terminal keys through the line editor (with the
// clipboard for paste and copy), piped lines, the commands they queue, and
// the echo of what the editor shows. Results go out through U::writeConsole.
#include "k/win32/k_win32_console.h"

#include <cstdio>
#include <string>

#include "k/platform/k_repl.h"
#include "k/win32/k_win32_platform.h"
#include "u/base/u_log.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

// Piped input is read in blocks by the one console of the standard streams:
// the lines after the loop's end stay in it for the next reader (the menu).
void K_win32Platform::setConsoleInputMode(bool ctrlCAsInput) {
  console_->setRaw(ctrlCAsInput);
  consoleRaw_ = ctrlCAsInput;
}

void K_win32Platform::echo(const std::u16string& text) {
  if (echo_ && console_->hasOutput() && !text.empty()) U::writeConsole(text.c_str());
}

void K_win32Platform::handleConsoleLine(const char16_t* line, U_array* commandQueue) {
  editor_.remember(line);
  U_val command;
  bool trailing = false;
  if (U::readStatus(line, &command, &trailing) != Ok) command = U_val(S::error.get());
  else if (trailing) command = U_val(U::textAfterExpressionCommand());
  commandQueue->push(command);
}

void K_win32Platform::handleConsoleKey(const K_linuxKeyRecord& key, U_array* commandQueue) {
  if (key.keyDown && K_lineEditor::isControl(key, 'V')) {
    char16_t* text = newClipboardWcs();
    editor_.typeText(text);
    delete[] text;
  } else if (key.keyDown && K_lineEditor::isControl(key, 'C')) {
    std::u16string pending = editor_.copyPendingLine();
    writeClipboardWchars(pending.c_str(), static_cast<uint32_t>(pending.size()));
  } else {
    editor_.applyKey(key);
  }
  if (editor_.endRequested()) console_->markEnded();
  // The echo of plain keys waits for the end of the batch the caller reads
  // (one write for a whole paste); a finished line shows before its feed.
  std::u16string line;
  while (editor_.takeLine(&line)) {
    echo(editor_.takeEcho());
    echo(u"\n");
    handleConsoleLine(line.c_str(), commandQueue);
  }
  while (editor_.takeRefusedLine()) commandQueue->push(U_val(S::error.get()));
}

namespace {

int reportRead(bool ended) {
  std::printf("_getws_s() or fgetws() failed.  ferror(stdin): 0 feof(stdin): %d\n", ended ? 1 : 0);
  std::fflush(stdout);
  return ended ? -1 : 0;
}

}  // namespace

int K_win32Console::readStandardLine(char16_t* buffer, int capacity) {
  if (!buffer || capacity < 1) return reportRead(false);
  K_linuxConsole& console = K_linuxConsole::standard();
  // What the program wrote must be out before it waits for the answer.
  std::fflush(stdout);
  std::string line;
  bool tooLong = false;
  if (!console.readLine(&line, &tooLong)) return reportRead(true);
  const std::u16string text = U_string::fromUtf8String(line);
  // A cut line would run as a different command: refuse it whole.
  if (tooLong || text.size() + 1 > static_cast<size_t>(capacity)) return reportRead(false);
  text.copy(buffer, text.size());
  buffer[text.size()] = 0;
  return 1;
}

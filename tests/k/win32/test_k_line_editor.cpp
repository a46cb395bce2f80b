// The console line editor on its own: keys in, the echo, the pending and
// completed lines and the history out, with no terminal behind it.
#include <catch.hpp>

#include <string>
#include <vector>

#include "k/console/k_line_editor.h"
#include "k/win32/key_record_test_support.h"
#include "test_support.h"

namespace {

// Types the text; every line it completes is taken and remembered, as the
// platform does when it runs the line.
std::vector<std::string> enter(K_lineEditor& editor, const std::u16string& text) {
  // All keys are applied before any line is taken, so several completed lines can be waiting at
  // once. Text after the last \r stays pending in the editor for the caller to look at.
  for (char16_t c : text) editor.applyKey(typed(c));
  std::vector<std::string> lines;
  std::u16string line;
  while (editor.takeLine(&line)) {
    lines.push_back(u8(line));
    // Lines are remembered in the order they were typed, which makes the last one the first that
    // Up shows.
    editor.remember(line);
  }
  return lines;
}

}  // namespace

TEST_CASE("line editor: keys edit the pending line and show on the echo", "[win32][console]") {
  struct Case {
    const char* name;
    std::u16string keys;
    const char* pending;
    const char* echo;
  };
  // A backspace shows as "\b \b": step back, print a space over the character, step back again. On
  // an empty line it must echo nothing, or it would wipe what stands before the line.
  const Case cases[] = {
      {"typing", u"ab", "ab", "ab"},
      {"backspace", u"ab\b", "a", "ab\b \b"},
      {"delete as backspace", u"ab\x7f", "a", "ab\b \b"},
      {"backspace on an empty line", u"\b", "", ""},
      {"a line feed is ignored", u"a\nb", "ab", "ab"},
      {"enter completes the line", u"ab\rc", "c", "ab\r\nc"},
  };
  for (const Case& c : cases) {
    INFO(c.name);
    K_lineEditor editor;
    for (char16_t unit : c.keys) editor.applyKey(typed(unit));
    CHECK(u8(editor.pendingLine()) == c.pending);
    CHECK(u8(editor.takeEcho()) == c.echo);
    // Taking the echo empties it, so a second take finds nothing.
    CHECK(editor.takeEcho().empty());
  }
}

TEST_CASE("line editor: key releases are ignored and repeats apply the key again", "[win32][console]") {
  K_lineEditor editor;
  K_linuxKeyRecord x = typed(u'x');
  // The release below carries the same count of 3, so an editor that acted on it would show six
  // x's.
  x.repeatCount = 3;
  editor.applyKey(x);
  x.keyDown = false;
  editor.applyKey(x);
  CHECK(u8(editor.pendingLine()) == "xxx");
}

TEST_CASE("line editor: completed lines are taken in order", "[win32][console]") {
  K_lineEditor editor;
  CHECK((enter(editor, u"one\rtwo\rpart") == std::vector<std::string>{"one", "two"}));
  CHECK(u8(editor.pendingLine()) == "part");
  std::u16string line;
  // enter() has drained both completed lines, and "part" has had no \r, so it must not be handed
  // out.
  CHECK_FALSE(editor.takeLine(&line));
}

TEST_CASE("line editor: Up and Down walk the six latest lines", "[win32][console]") {
  K_lineEditor editor;
  // Seven lines go in, one more than the history keeps, so "1" drops out.
  enter(editor, u"1\r2\r3\r4\r5\r6\r7\rnow");
  std::vector<std::string> history;
  for (const std::u16string& line : editor.history()) history.push_back(u8(line));
  CHECK((history == std::vector<std::string>{"7", "6", "5", "4", "3", "2"}));
  std::vector<std::string> shown;
  // Seven presses against six entries: the last one stays on "2" instead of wrapping round or
  // going blank.
  for (int i = 0; i < 7; ++i) {
    editor.applyKey(key(K_linuxKeyRecord::kUp));
    shown.push_back(u8(editor.pendingLine()));
  }
  CHECK((shown == std::vector<std::string>{"7", "6", "5", "4", "3", "2", "2"}));
  // From "2", five presses pass "3" to "7" and the sixth leaves the history.
  for (int i = 0; i < 6; ++i) editor.applyKey(key(K_linuxKeyRecord::kDown));
  CHECK(u8(editor.pendingLine()) == "now");  // the line being typed comes back
}

TEST_CASE("line editor: control keys", "[win32][console]") {
  K_lineEditor editor;
  editor.applyKey(control('D'));
  CHECK(editor.endRequested());
  K_lineEditor typing;
  // "[foo]" is remembered here for control G further down, while "ab" stays pending.
  enter(typing, u"[foo]\rab");
  typing.applyKey(control('D'));  // not on a line being typed
  CHECK_FALSE(typing.endRequested());
  typing.applyKey(key(K_linuxKeyRecord::kEscape));
  CHECK(typing.pendingLine().empty());
  // With the line cleared by Escape, G completes a line that wraps the latest remembered one, and
  // F completes "[replay]". Both come out through takeLine like typed lines.
  typing.applyKey(control('G'));
  typing.applyKey(control('F'));
  std::vector<std::string> lines;
  std::u16string line;
  while (typing.takeLine(&line)) lines.push_back(u8(line));
  CHECK((lines == std::vector<std::string>{"[saveForReplay '[foo]]", "[replay]"}));
}

TEST_CASE("line editor: paste and copy", "[win32][console]") {
  K_lineEditor editor;
  // A \r in pasted text becomes a space and does not complete the line.
  editor.typeText(u"a\rb");
  editor.typeText(nullptr);
  CHECK(u8(editor.pendingLine()) == "a b");
  // The echo of the paste is dropped, so that the next take holds only what the copy wrote.
  editor.takeEcho();
  CHECK(u8(editor.copyPendingLine()) == "a b");
  // "\b.\b" once for each of the three characters puts dots over the line from its end to its
  // start, then the text is printed again and the cursor is back where it was.
  CHECK(u8(editor.takeEcho()) == "\b.\b\b.\b\b.\ba b");
}

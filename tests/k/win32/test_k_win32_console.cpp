// The platform's console: lines from a pipe, keys from a terminal, the line
// editor and its history, the key decoder under it, and the loop's whole
// conversation through it.
#include <catch.hpp>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "console_test_support.h"
#include "k/platform/k_repl.h"
#include "k/win32/k_win32_platform.h"
#include "k/win32/key_record_test_support.h"
#include "k/win32/linux/k_linux_key_decoder.h"
#include "test_support.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_symbols.h"

namespace {

// Reads the queue without emptying it. Commands are shown as written forms, not evaluated: [+ 1 2]
// stays "[+ 1 2]".
std::vector<std::string> printedElements(const U_array& a) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < a.length(); ++i) out.push_back(stringified(a.valAtIndex(i)));
  return out;
}

struct Pipe {
  // -1 marks an end that is not open. Tests declare the pipe before the platform, so the platform
  // is gone before the reading end is closed.
  int fds[2] = {-1, -1};
  Pipe() { REQUIRE(pipe(fds) == 0); }
  ~Pipe() {
    closeWriter();
    if (fds[0] >= 0) close(fds[0]);
  }
  // Blocks once the pipe is full, so input larger than the pipe holds needs a reader running at
  // the same time.
  void write(const std::string& s) { REQUIRE(::write(fds[1], s.data(), s.size()) == ssize_t(s.size())); }
  // Closing the writing end is what gives the reader its end of input. The -1 keeps the destructor
  // from closing it a second time.
  void closeWriter() {
    if (fds[1] >= 0) close(fds[1]);
    fds[1] = -1;
  }
};

// Hands each character straight to the conversation as a key, so the editor is tested with no
// terminal and no decoder in between.
void type(K_win32Platform& p, const std::u16string& text) {
  for (char16_t c : text) p.conversation().handleKey(p, typed(c));
}

// An editor on no real console, echoing to standard output.
struct EditorPlatform : K_win32Platform {
  // The echo is switched on because several tests compare or search the exact characters the
  // editor prints.
  EditorPlatform() : K_win32Platform(-1, 1) { conversation().setEcho(true); }
};

}  // namespace

TEST_CASE("console pipe: each whole line becomes one command", "[win32][console]") {
  Pipe in;
  K_win32Platform platform(in.fds[0], -1);
  REQUIRE_FALSE(platform.console().isTerminal());
  // Covers four ways a line can come: plain, one that does not read, one ended by \r\n, and a last
  // one with no line end, which the end of the input completes.
  in.write("[+ 1 2]\n{1}\n\"text\"\r\nlast");
  in.closeWriter();
  U_array& queue = *platform.conversation().commandQueue();
  const char* expected[] = {"[+ 1 2]", "error", "\"text\"", "last"};
  for (const char* command : expected) {
    INFO(command);
    REQUIRE(platform.conversation().waitForCommand(platform) == Ok);
    // One wait queues one command, even though the whole input is already in the pipe.
    REQUIRE(queue.length() == 1);
    CHECK(stringified(queue.valAtIndex(0)) == command);
    queue.popFront();
  }
  // The end of the input ends the loop.
  CHECK(platform.conversation().waitForCommand(platform) == 1);
  CHECK(queue.length() == 0);
}

TEST_CASE("console conversation: piped lines in, the loop's answers out, through the one console", "[win32][console]") {
  struct Case {
    const char* name;
    std::string input;
    std::string output;
  };
  // Each prompt is "> " and a line end, and each answer is followed by an empty line. So "7" gives
  // the prompt, 7, an empty line and a last prompt, at which the input ends.
  const Case cases[] = {
      {"a result, then q", "[+ 1 2]\nq\n", "> \n3\n\n> \n"},
      {"a line that does not read runs nothing of itself", "{1}\n\"two words\"\nq\n",
       "> \nRead error.\n\n> \ntwo words\n\n> \n"},
      {"a line that ends inside a form says what it waits for", "[+ 1 2\n{[a 1]\n{[a [1\nq\n",
       "> \nRead error: a closing ] is missing.\n\n> \nRead error: a closing } is missing.\n\n> \n"
       "Read error: a closing ] is missing.\n\n> \n"},
      {"a head that is no function is named", "[corvel]\n[1 2]\nq\n",
       "> \nEvaluation error: Applying non-function: corvel\n\n> \nEvaluation error: Applying non-function.\n\n> \n"},
      {"text after the expression", "[+ 1 1] 3\n[]\nq\n",
       "> \nRead error: text after the expression.\n\n> \nEvaluation error: Evaluating empty expression.\n\n> \n"},
      {"the end of the input ends the loop", "7\n", "> \n7\n\n> \n"},
  };
  for (const Case& c : cases) {
    INFO(c.name);
    Pipe in;
    K_win32Platform platform(in.fds[0], -1);
    // Without q the loop runs to the end of the input; with it the line
    // after q is not the loop's.
    const bool quits = c.input.find("q\n") != std::string::npos;
    in.write(quits ? c.input + "left for the menu\n" : c.input);
    // With q the writer stays open, so the loop has to stop because of q and cannot stop because
    // the input ended.
    if (!quits) in.closeWriter();
    U_evaluator ev;
    StdoutCapture out;
    // The last argument is the word that ends the loop when it comes as a line.
    U::repl(&platform, &ev, &platform.conversation(), u"q");
    CHECK(out.finish() == c.output);
    CHECK(platform.conversation().commandQueue()->length() == 0);
    if (!quits) continue;
    // The loop took its lines and no more: the menu reads the next one.
    std::string line;
    bool tooLong = false;
    // The loop and this read share one console. Had the loop read ahead and kept the surplus, the
    // line would be missing here.
    REQUIRE(platform.console().readLine(&line, &tooLong));
    CHECK(line == "left for the menu");
  }
}

TEST_CASE("console pipe: the lines after the loop's end stay in the console for the next reader", "[win32][console]") {
  Pipe in;
  K_win32Platform platform(in.fds[0], -1);
  // Raw input is on while the loop takes lines and off while another reader does; the test
  // switches it at both handovers.
  platform.conversation().setRawInput(true);
  // Both lines go in with one write, so the second may already have been read when the first is
  // taken.
  in.write("1\nrest of the input\n");
  U_array& queue = *platform.conversation().commandQueue();
  REQUIRE(platform.conversation().waitForCommand(platform) == Ok);
  CHECK(printedElements(queue) == std::vector<std::string>{"1"});
  queue.popFront();
  // The loop ends: what was read beyond its last line is the menu's, read
  // from the same console.
  platform.conversation().setRawInput(false);
  std::string line;
  bool tooLong = false;
  REQUIRE(platform.console().readLine(&line, &tooLong));
  CHECK(line == "rest of the input");
  CHECK_FALSE(tooLong);
  // Lines written meanwhile come when the loop starts again, in their order.
  in.write("2\n3\n");
  platform.conversation().setRawInput(true);
  REQUIRE(platform.conversation().waitForCommand(platform) == Ok);
  // The first command was not removed, so after the second wait the queue holds both and shows
  // their order.
  REQUIRE(platform.conversation().waitForCommand(platform) == Ok);
  CHECK((printedElements(queue) == std::vector<std::string>{"2", "3"}));
  platform.conversation().setRawInput(false);
  // nextLine comes back at once when no whole line is there; the writer is still open, so a reader
  // that waited would hang here.
  CHECK_FALSE(platform.console().nextLine(&line, &tooLong));
}

TEST_CASE("console pipe: a line of a MiB is taken whole, one just over the cap is refused", "[win32][console]") {
  Pipe in;
  K_win32Platform platform(in.fds[0], -1);
  const size_t cap = K_linuxConsole::kMaxLineBytes;
  // The quotes count: cap - 2 letters and two quotes make a line of exactly the cap, its line end
  // not included. The next line, of cap + 1 bytes, is the shortest one that is refused.
  std::string text = "\"" + std::string(cap - 2, 'a') + "\"";
  std::string input = text + "\n" + std::string(cap + 1, 'b') + "\n[+ 1 1]\n";
  // Written from a second thread: the pipe holds far less than the input.
  std::thread writer([&] {
    in.write(input);
    // Without this the loop below would wait for a fourth line instead of getting 1.
    in.closeWriter();
  });
  U_array& queue = *platform.conversation().commandQueue();
  std::vector<std::string> taken;
  while (platform.conversation().waitForCommand(platform) == Ok) {
    // Long texts are noted by their length alone, so a failed check does not print the whole line.
    // The refused line comes as the symbol error and is written out.
    U_val command = queue.valAtIndex(0);
    const char16_t* units = command.isWcs() ? command.getWcsPermissive() : nullptr;
    taken.push_back(units ? "text of " + std::to_string(std::char_traits<char16_t>::length(units))
                          : stringified(command));
    queue.popFront();
  }
  // The thread uses the pipe and the input by reference, so it has to finish before they go away.
  writer.join();
  std::string shown;
  for (const std::string& t : taken) shown += t.substr(0, 80) + "\n";
  INFO(shown);
  // The length is cap - 2 since reading the text drops its quotes. The third command shows that
  // nothing of the refused line spilled into the next.
  CHECK((taken == std::vector<std::string>{"text of " + std::to_string(cap - 2), "error", "[+ 1 1]"}));
}

TEST_CASE("console pipe: a line arriving in pieces is taken once whole", "[win32][console]") {
  Pipe in;
  K_win32Platform platform(in.fds[0], -1);
  U_array& queue = *platform.conversation().commandQueue();
  in.write("[+ 4");
  std::string line;
  bool tooLong = false;
  // The first piece alone is no line yet.
  CHECK_FALSE(platform.console().nextLine(&line, &tooLong));
  in.write(" 5]\n");
  REQUIRE(platform.conversation().waitForCommand(platform) == Ok);
  CHECK(printedElements(queue) == std::vector<std::string>{"[+ 4 5]"});
}

TEST_CASE("console editor: typing, erasing and entering a line", "[win32][console]") {
  EditorPlatform platform;
  U_array& queue = *platform.conversation().commandQueue();
  StdoutCapture out;
  type(platform, u"ab");
  // Character 8 is backspace. It is echoed as \b, a blank and \b: back over the b, wipe it, and
  // back again.
  platform.conversation().handleKey(platform, typed(8));
  type(platform, u"c\r");
  CHECK(out.finish() == "ab\b \bc\r\n\n");
  CHECK(printedElements(queue) == std::vector<std::string>{"ac"});
  CHECK(platform.conversation().lineEditor().pendingLine().empty());
}

TEST_CASE("console editor: a typed line over the cap is refused whole, the next goes on", "[win32][console]") {
  K_win32Platform p(-1, -1);
  U_array& queue = *p.conversation().commandQueue();
  // The letters alone fill the cap and the two quotes take the line over it by two.
  std::u16string longLine = u"\"" + std::u16string(K_lineEditor::kMaxLineUnits, u'a') + u"\"";
  type(p, longLine + u"\r");
  type(p, u"[+ 1 1]\r");
  // The long line gives a single error, and the keys after its Enter start an empty line.
  CHECK((printedElements(queue) == std::vector<std::string>{"error", "[+ 1 1]"}));
  // A line of the cap itself is taken.
  queue.setLength(0);
  // Two letters fewer make room for the quotes, so the line is exactly the cap and is read as a
  // text.
  std::u16string atCap = u"\"" + std::u16string(K_lineEditor::kMaxLineUnits - 2, u'b') + u"\"";
  type(p, atCap + u"\r");
  REQUIRE(queue.length() == 1);
  CHECK(queue.valAtIndex(0).isWcs());
}

TEST_CASE("console editor: lines that do not read queue error and still enter the history", "[win32][console]") {
  EditorPlatform platform;
  U_array& queue = *platform.conversation().commandQueue();
  StdoutCapture out;
  type(platform, u"{1}\r");
  out.finish();
  CHECK(printedElements(queue) == std::vector<std::string>{"error"});
  // The history keeps the line as typed, not the error that was queued for it, so it can be
  // brought back and corrected.
  REQUIRE(platform.conversation().lineEditor().history().size() == 1);
  CHECK(u8(platform.conversation().lineEditor().history()[0]) == "{1}");
}

TEST_CASE("console editor: Up and Down walk the history", "[win32][console]") {
  EditorPlatform platform;
  U_array& queue = *platform.conversation().commandQueue();
  StdoutCapture out;
  platform.conversation().handleKey(platform, key(K_linuxKeyRecord::kUp));  // empty history: nothing
  CHECK(platform.conversation().lineEditor().pendingLine().empty());
  // Two entered lines and one begun: "par" has no Enter, so it is not in the history, yet Down has
  // to bring it back.
  type(platform, u"1\r2\rpar");
  // Clears the commands 1 and 2, so that the line entered at the end is the only one in the queue.
  queue.setLength(0);
  // Up from "par" gives 2, then 1; Down gives 2, then the unfinished "par" again.
  const char* shown[] = {"2", "1", "2", "par"};
  const uint16_t keys[] = {K_linuxKeyRecord::kUp, K_linuxKeyRecord::kUp, K_linuxKeyRecord::kDown,
                           K_linuxKeyRecord::kDown};
  for (int i = 0; i < 4; ++i) {
    platform.conversation().handleKey(platform, key(keys[i]));
    CHECK(u8(platform.conversation().lineEditor().pendingLine()) == shown[i]);
  }
  // Past either end nothing moves.
  platform.conversation().handleKey(platform, key(K_linuxKeyRecord::kDown));
  CHECK(u8(platform.conversation().lineEditor().pendingLine()) == "par");
  platform.conversation().handleKey(platform, key(K_linuxKeyRecord::kUp));
  platform.conversation().handleKey(platform, key(K_linuxKeyRecord::kUp));
  // One Up more than the history has lines: the third stays on 1, the oldest.
  platform.conversation().handleKey(platform, key(K_linuxKeyRecord::kUp));
  CHECK(u8(platform.conversation().lineEditor().pendingLine()) == "1");
  platform.conversation().handleKey(platform, typed(u'\r'));
  CHECK(printedElements(queue) == std::vector<std::string>{"1"});
  std::string echo = out.finish();
  // The first Up wipes p, a and r one by one, each with \b, blank, \b, before it prints the 2.
  CHECK(echo.find("par\b \b\b \b\b \b2") != std::string::npos);
}

TEST_CASE("console editor: the history keeps the six latest lines", "[win32][console]") {
  EditorPlatform platform;
  U_array& queue = *platform.conversation().commandQueue();
  StdoutCapture out;
  // Seven lines for six places: the oldest, 1, drops out, and the list runs from the newest to the
  // oldest.
  for (char c = '1'; c <= '7'; ++c) type(platform, std::u16string(1, char16_t(c)) + u"\r");
  out.finish();
  std::vector<std::string> history;
  for (const std::u16string& line : platform.conversation().lineEditor().history()) history.push_back(u8(line));
  CHECK((history == std::vector<std::string>{"7", "6", "5", "4", "3", "2"}));
}

TEST_CASE("console editor: Escape, replay and save-for-replay keys", "[win32][console]") {
  EditorPlatform platform;
  U_array& queue = *platform.conversation().commandQueue();
  StdoutCapture out;
  type(platform, u"abc");
  // Throws the begun line away; nothing is queued for it.
  platform.conversation().handleKey(platform, key(K_linuxKeyRecord::kEscape));
  CHECK(platform.conversation().lineEditor().pendingLine().empty());

  platform.conversation().handleKey(platform, control('G'));  // no history yet: nothing
  CHECK(queue.length() == 0);
  type(platform, u"[foo]\r");
  platform.conversation().handleKey(platform, control('G'));
  // Ctrl+G has queued the latest line, quoted, inside saveForReplay; Ctrl+F queues [replay]. The
  // second Ctrl+G then adds nothing, which leaves three commands.
  platform.conversation().handleKey(platform, control('F'));
  platform.conversation().handleKey(platform, control('G'));  // after [replay]: nothing
  out.finish();
  CHECK((printedElements(queue) == std::vector<std::string>{"[foo]", "[saveForReplay '[foo]]", "[replay]"}));
}

TEST_CASE("console editor: paste types the clipboard, carriage returns as blanks", "[win32][console]") {
  struct ClipboardPlatform : EditorPlatform {
    // Stands in for the system's clipboard, so the result does not depend on what was last copied.
    // The \r would enter the line if it were typed as it is.
    char16_t* newClipboardWcs() override { return U_string::newWcsFromWchars(u"a\rb", 3); }
  } platform;
  U_array& queue = *platform.conversation().commandQueue();
  StdoutCapture out;
  platform.conversation().handleKey(platform, control('V'));
  out.finish();
  CHECK(u8(platform.conversation().lineEditor().pendingLine()) == "a b");
}

TEST_CASE("key decoder: terminal bytes to keys", "[win32][console]") {
  struct Case {
    const char* name;
    std::string bytes;
    // Plain characters have virtual key 0, and arrow keys have character 0: Up is 38, Right 39,
    // Down 40.
    std::vector<std::pair<uint16_t, char16_t>> keys;  // virtual key, character
  };
  // A character beyond 16 bits comes as two records: U+1F386 gives D83C and DF86. Bytes that are
  // not valid UTF-8 give FFFD, one for the pair C0 80, and after a broken C3 the x is still
  // delivered.
  const Case cases[] = {
      {"letters", "ab", {{0, u'a'}, {0, u'b'}}},
      {"enter and backspace", "\r\x7f", {{0, u'\r'}, {0, 127}}},
      {"arrow keys", "\x1b[A\x1b[B\x1bOA", {{38, 0}, {40, 0}, {38, 0}}},
      {"control letters", "\x06\x07\x16\x03", {{'F', 6}, {'G', 7}, {'V', 22}, {'C', 3}}},
      {"UTF-8", "\xc3\xa9\xe2\x82\xac", {{0, u'\u00e9'}, {0, u'\u20ac'}}},
      {"beyond the basic plane", "\xf0\x9f\x8e\x86", {{0, char16_t(0xD83C)}, {0, char16_t(0xDF86)}}},
      {"broken UTF-8", "\xc3x", {{0, char16_t(0xFFFD)}, {0, u'x'}}},
      {"overlong UTF-8", "\xc0\x80", {{0, char16_t(0xFFFD)}}},
      {"unused sequences are dropped", "\x1b[1;5Cz", {{39, 0}, {0, u'z'}}},
      {"escape then a letter", "\x1bx", {{27, 27}, {0, u'x'}}},
  };
  for (const Case& c : cases) {
    INFO(c.name);
    K_linuxKeyDecoder decoder;
    std::vector<K_linuxKeyRecord> out;
    // Fed byte by byte, so the decoder itself has to remember a sequence or a character that is
    // not complete.
    for (char b : c.bytes) decoder.feed(static_cast<uint8_t>(b), &out);
    REQUIRE(out.size() == c.keys.size());
    for (size_t i = 0; i < out.size(); ++i) {
      CHECK(int(out[i].virtualKey) == int(c.keys[i].first));
      CHECK(int(out[i].character) == int(c.keys[i].second));
    }
  }
  K_linuxKeyDecoder decoder;
  std::vector<K_linuxKeyRecord> out;
  // A lone 27 may be the start of an arrow key, so it is held back and marked pending. When no
  // more bytes follow, flushEscape turns it into the Escape key.
  decoder.feed(27, &out);
  CHECK(out.empty());
  CHECK(decoder.escapePending());
  decoder.flushEscape(&out);
  REQUIRE(out.size() == 1);
  CHECK(out[0].virtualKey == K_linuxKeyRecord::kEscape);
}

TEST_CASE("console terminal: raw keys are edited into commands", "[win32][console]") {
  int master = -1, slave = -1;
  // The platform reads the slave end as its terminal; what the test writes to the master end
  // arrives there like typed keys.
  REQUIRE(openpty(&master, &slave, nullptr, nullptr, nullptr) == 0);
  {
    // Lives in its own block, so the platform is gone before the two descriptors are closed.
    K_win32Platform platform(slave, -1);
    REQUIRE(platform.console().isTerminal());
    StdoutCapture echo;
    platform.conversation().setRawInput(true);
    // Split in two because a hex escape takes in every hex digit after it: in one literal, \x7f
    // followed by c would be read as \x7fc. The sizes below leave out the closing zero.
    const char typedKeys[] =
        "ab\x7f"
        "c\r";
    REQUIRE(write(master, typedKeys, sizeof typedKeys - 1) == ssize_t(sizeof typedKeys - 1));
    U_array& queue = *platform.conversation().commandQueue();
    REQUIRE(platform.conversation().waitForCommand(platform) == Ok);
    CHECK(printedElements(queue) == std::vector<std::string>{"ac"});
    // Up brings the line back; Ctrl+D on a non-empty line is no end.
    const char again[] = "\x1b[A\x04\r";
    REQUIRE(write(master, again, sizeof again - 1) == ssize_t(sizeof again - 1));
    queue.setLength(0);
    REQUIRE(platform.conversation().waitForCommand(platform) == Ok);
    CHECK(printedElements(queue) == std::vector<std::string>{"ac"});
    // Ctrl+D on an empty line ends the input.
    const char end[] = "\x04";
    REQUIRE(write(master, end, 1) == 1);
    queue.setLength(0);
    CHECK(platform.conversation().waitForCommand(platform) == 1);
    // Switched back while the platform and the terminal are both still there.
    platform.conversation().setRawInput(false);
  }
  close(slave);
  close(master);
}

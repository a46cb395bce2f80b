// What scripts and input can do to the console program: each case pipes its
// commands into the program (a child process, so that a crash fails the case
// instead of the test run), checks what the commands print, and then checks
// that the program still answers [+ 2 2] with 4.
#include <catch.hpp>

#include <string>
#include <vector>

#include "console_program.h"

namespace {

struct Case {
  const char* name;
  std::string input;                  // commands, each ending in a line feed
  std::vector<std::string> expected;  // texts the output holds, in this order
};

// The last part of a long output, for the failure message.
std::string tail(const std::string& s) { return s.size() > 3000 ? "..." + s.substr(s.size() - 3000) : s; }

void checkCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    INFO(c.name);
    ConsoleRun run = runConsole(c.input + "[+ 2 2]\n");
    INFO("standard output:\n" << tail(run.out));
    INFO("standard error:\n" << tail(run.err));
    CHECK(run.exitedCleanly());
    size_t at = 0;
    for (const std::string& piece : c.expected) {
      INFO("expected: " << piece);
      size_t found = run.out.find(piece, at);
      CHECK(found != std::string::npos);
      if (found != std::string::npos) at = found + piece.size();
    }
    CHECK(run.out.find("> \n4\n", at) != std::string::npos);
  }
}

// The commands that build a in n steps of [array a], from the empty array.
std::string nestedArray(const char* name, int n) {
  return "[setq " + std::string(name) + " [array]]\n[doTimes [i " + std::to_string(n) + "] [setq " + name + " [array " +
         name + "]]]\n";
}

}  // namespace

TEST_CASE("console: values that hold themselves compare, order and sort", "[console][robust]") {
  const std::string selfHolding = "[setq a [array 1]]\n[setf [valueAt a 0] a]\n";
  const std::string otherSelfHolding = "[setq b [array [array 1]]]\n[setf [valueAt [valueAt b 0] 0] b]\n";
  const std::string selfHoldingMaps =
      "[setq m [map]]\n[setf [valueAt m 1] [array m]]\n"
      "[setq n [map]]\n[setf [valueAt n 1] [array n]]\n";
  checkCases({
      {"compare with itself", selfHolding + "[compare a a]\n", {"> \n0\n"}},
      {"less than itself", selfHolding + "[< a a]\n", {"> \nfalse\n"}},
      {"sorted with itself and another array", selfHolding + "[sort [array a a [array 1]]]\n[+ 1 1]\n", {"> \n2\n"}},
      {"two different arrays that hold themselves",
       selfHolding + otherSelfHolding + "[compare a b]\n[compare b a]\n",
       {"> \n0\n", "> \n0\n"}},
      {"a cycle through arrays against a plain array",
       selfHolding + "[compare a [array [array [array 2]]]]\n[compare [array [array [array 2]]] a]\n",
       {"> \n1\n", "> \n-1\n"}},
      {"maps that hold themselves, sorted", selfHoldingMaps + "[length [sort [array m n m]]]\n", {"> \n3\n"}},
  });
}

TEST_CASE("console: values nested far deeper than the reader allows", "[console][robust]") {
  checkCases({
      {"printed 50,000 deep, with the elision stated",
       nestedArray("a", 50000) + "a\n",
       {"> \n[[[[[[[[[[", "#<DEEPER THAN 1000>]]]]]]]]]]"}},
      {"compared 70,000 deep",
       nestedArray("a", 70000) + nestedArray("b", 70000) + "[compare a b]\n[< a b]\n",
       {"> \n0\n", "> \nfalse\n"}},
      {"different at the bottom, 70,000 deep",
       "[setq a [array 1]]\n[doTimes [i 70000] [setq a [array a]]]\n"
       "[setq b [array 2]]\n[doTimes [i 70000] [setq b [array b]]]\n[compare a b]\n",
       {"> \n-1\n"}},
      {"freed 200,000 deep", nestedArray("a", 200000) + "[setq a 0]\n", {"> \n0\n"}},
      {"freed 200,000 deep through maps",
       "[setq a [map]]\n[doTimes [i 200000] [setq a [map [array 'x a]]]]\n[setq a 0]\n",
       {"> \n0\n"}},
      {"evaluated 1,000,000 deep",
       "[setq e 1]\n[doTimes [i 1000000] [setq e [array '+ e 1]]]\n[eval e]\n[setq e 0]\n",
       {"> \n1000001\n"}},
  });
}

TEST_CASE("console: a runaway script ends in an error, not in the machine's memory", "[console][robust]") {
  checkCases({
      {"endless recursion",
       "[setq g [lambda [n] [+ 1 [g n]]]]\n[g 1]\n",
       {"> \nEvaluation error: Out of memory: the evaluation stack is full at this many frames: "}},
      {"a recursion 1,000,000 deep still runs",
       "[setq f [lambda [n] [if [= n 0] 0 [+ 1 [f [- n 1]]]]]]\n[f 1000000]\n",
       {"> \n1000000\n"}},
      {"an array doubled by concat past the limit",
       "[setq b [array 1 2]]\n[doTimes [i 40] [setq b [concat b b]]]\n",
       {"> \nEvaluation error: Out of memory: U_array: no memory for an array of this many bytes: "}},
      {"an array grown by setf past the limit",
       "[setq a [array]]\n[doTimes [i 2000] [setf [valueAt a [+ [length a] 65536]] 1]]\n"
       "[and [< 30000000 [length a]] [< [length a] 70000000]]\n",
       {"> \nEvaluation error: Out of memory: U_array: no memory for an array of this many bytes: ", "> \ntrue\n"}},
  });
}

// The shutdown walks what scripts left in the environment to count the
// objects still held: after memory ran out on millions of small arrays, that
// walk must neither ask for memory without bound nor end the program with
// an uncaught std::bad_alloc.
TEST_CASE("console: quit after memory ran out ends cleanly", "[console][robust]") {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's shadow memory needs more address space than any limit
  // that lets memory run out early.
  WARN("not run under AddressSanitizer: it cannot run under an address-space limit");
#else
  ConsoleRun run =
      runConsole("[setq a [array]]\n[doTimes [i 100000000] [pushEnd a [array i]]]\n[< 1000000 [length a]]\n", 600,
                 rlim_t(1500) << 20);
  INFO("standard output:\n" << tail(run.out));
  INFO("standard error:\n" << tail(run.err));
  CHECK(run.out.find("> \nEvaluation error: Out of memory") != std::string::npos);
  CHECK(run.out.find("> \ntrue\n") != std::string::npos);
  CHECK(run.err.find("uncaught exception") == std::string::npos);
  CHECK(run.exitedCleanly());
#endif
}

TEST_CASE("console: numbers read as what they say", "[console][robust]") {
  checkCases({
      {"a long real converts whole",
       "1234567890123456789012345.0\n[= 1234567890123456789012345.0 1.2345678901234568e24]\n",
       {"> \n1.23456789012346e24\n", "> \ntrue\n"}},
      {"an integer past 64 bits is a real",
       "99999999999999999999\n[< 99999999999999999998 0]\n",
       {"> \n1.0e20\n", "> \nfalse\n"}},
      {"an integer just past 32 bits is a real",
       "2147483648\n-2147483649\n[- 2147483648 1]\n",
       {"> \n2147483648.0\n", "> \n-2147483649.0\n", "> \n2147483647.0\n"}},
      {"the 32-bit ints stay ints", "2147483647\n-2147483648\n", {"> \n2147483647\n", "> \n-2147483648\n"}},
  });
}

TEST_CASE("console: format pads reals before the exponent", "[console][robust]") {
  checkCases({
      {"zero padding of a real with an exponent",
       "[format \"~000000f\" 1.0e21]\n[format \"~000000f\" 1.5e-7]\n",
       {"> \n1.000000e21\n", "> \n0.000000\n"}},
      {"zero padding without an exponent", "[format \"~000f\" 2.5]\n", {"> \n2.500\n"}},
  });
}

TEST_CASE("console: input quirks are errors or visible, never silent", "[console][robust]") {
  using namespace std::string_literals;
  checkCases({
      {"a NUL byte is an error in its line", "[+ 5\0 6]\n[+ 1 6]\n"s, {"> \nRead error.\n", "> \n7\n"}},
      {"invalid UTF-8 shows as U+FFFD",
       "\"a\xFF"
       "b\"\n[= \"\xC3\" \"\xEF\xBF\xBD\"]\n",
       {"> \na\xEF\xBF\xBD"
        "b\n",
        "> \ntrue\n"}},
      {"a byte-order mark at the start is skipped", "\xEF\xBB\xBF[+ 1 1]\n", {"> \n2\n"}},
      {"text after the first form",
       "[+ 1 2] [+ 3 4]\n[setq x 1] [setq x 2]\nx\n",
       {"> \nRead error: text after the expression.\n", "> \nRead error: text after the expression.\n",
        "> \nundefined\n"}},
      {"a comment after the form is no text", "[+ 1 1] // one and one\n", {"> \n2\n"}},
  });
}

TEST_CASE("console: at the end of piped input the queued commands still run", "[console][robust]") {
  checkCases({
      {"a command a script queued, then a line already read",
       "[setq queued [pushEnd commandQueue_ '[+ 40 2]]]\n[+ 1 1]\n",
       {"> \n42\n", "> \n2\n"}},
      {"several commands queued by the last line",
       "[progn [pushEnd commandQueue_ '[+ 40 3]] [pushEnd commandQueue_ '[+ 40 4]] 0]\n",
       {"> \n0\n", "> \n43\n", "> \n44\n"}},
  });
  // The [+ 2 2] the cases end with is itself a line read after the queued
  // commands; this case also ends on a queued command.
  ConsoleRun run = runConsole("[progn [pushEnd commandQueue_ '[+ 40 5]] 0]\n");
  CHECK(run.exitedCleanly());
  CHECK(run.out.find("> \n0\n\n> \n45\n") != std::string::npos);
}

TEST_CASE("console: long lines are read whole or refused whole", "[console][robust]") {
  const std::string mebibyteText = "\"" + std::string((1 << 20) - 3, 'a') + "\"";
  checkCases({
      {"a text of nearly a MiB", "[setq t " + mebibyteText + "]\n[= t t]\n", {"> \ntrue\n"}},
      {"a line of 50 MB", "\"" + std::string(50 << 20, 'b') + "\"\n", {"> \nRead error.\n"}},
  });
}

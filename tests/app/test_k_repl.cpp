// The read-eval-print loop on a conversation double that hands out scripted
// commands and keeps what the loop writes, and a platform double that records
// session events and runs a clock the test drives.
#include <catch.hpp>

#include <deque>
#include <string>
#include <vector>

#include "console_test_support.h"
#include "k/k_test_support.h"
#include "k/platform/k_conversation_api.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_repl.h"
#include "test_support.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val.h"

namespace {

// Each wait queues the next batch (one command, or several at once); with
// none left it fails, as a console whose input ended does.
class ScriptedConversation : public K_conversationApi {
 public:
  std::deque<std::vector<U_val>> batches;
  std::string written;
  std::vector<bool> rawModes;

  U_array* commandQueue() override { return &queue_; }
  int waitForCommand(K_platformApi&) override {
    if (batches.empty()) return 1;
    for (const U_val& command : batches.front()) queue_.push(command);
    batches.pop_front();
    return Ok;
  }
  void write(const char16_t* text) override { written += u8(text); }
  void setRawInput(bool raw) override { rawModes.push_back(raw); }

 private:
  U_array queue_;
};

class RecordingPlatform : public K_platformApi {
 public:
  ScriptedConversation conversation;
  std::vector<std::pair<std::string, std::string>> events;
  // The clock advances by tick on every reading.
  double clock = 0;
  double tick = 0;
  std::vector<double> pumpTimes;
  std::vector<int> pumpBudgets;
  int sleeps = 0;

  void queue(const char16_t* text) { conversation.batches.push_back({U::read(text)}); }

  void recordSessionEvent(U_symbol* eventName, const U_val& data) override {
    events.push_back({u8(eventName->name_), stringified(data)});
  }
  int nowSeconds(double* out) override {
    clock += tick;
    *out = clock;
    return Ok;
  }
  void pumpMessage(int milliseconds) override {
    pumpTimes.push_back(clock);
    pumpBudgets.push_back(milliseconds);
  }
  void sleep(int) override { ++sleeps; }
  std::vector<double> waitTimes;
  std::vector<int> waitLimits;
  void waitForMessages(int milliseconds) override {
    waitTimes.push_back(clock);
    waitLimits.push_back(milliseconds);
  }
};

// A native that waits for the user as a dialog does: a step that pushes
// itself again until the countdown runs out, then answers.
int waitingStepsLeft = 0;
void countdownStep(U_val& value, const U_val&, U_evaluator* ev) {
  if (--waitingStepsLeft > 0) {
    ev->pushFrame(countdownStep, U_val(), ev->env_);
    value = U_val();
    return;
  }
  value = U_val(S::ok.get());
}
void waitForUser(U_array*, const U_val&, U_evaluator* ev) {
  ev->pushFrame(countdownStep, U_val(), ev->env_);
  ev->setValue(U_val());
}

// Runs the loop and answers what it wrote, all of it to the conversation:
// nothing goes around it to standard output.
std::string runRepl(RecordingPlatform& platform, U_evaluator& ev) {
  StdoutCapture out;
  U::repl(&platform, &ev, &platform.conversation, u"q");
  CHECK(out.finish().empty());
  std::string written = platform.conversation.written;
  platform.conversation.written.clear();
  return written;
}

U_val global(U_evaluator& ev, const char16_t* name) { return ev.globalEnv_->valAtKey(U::internSymbol(name)); }

}  // namespace

TEST_CASE("repl: a command, its result, then q", "[repl]") {
  RecordingPlatform platform;
  platform.queue(u"[+ 1 2]");
  platform.queue(u"q");
  U_evaluator ev;
  CHECK(runRepl(platform, ev) == "> \n3\n\n> \n");
  REQUIRE(platform.events.size() == 2);
  CHECK(platform.events[0] == std::make_pair(std::string("replCommand"), std::string("+")));
  CHECK(platform.events[1] == std::make_pair(std::string("replCommand"), std::string("q")));
  CHECK(platform.conversation.commandQueue()->length() == 0);
  CHECK((platform.conversation.rawModes == std::vector<bool>{true, false}));
}

TEST_CASE("repl: the headless platform queues nothing and the loop ends", "[repl]") {
  K_platformApi platform;
  K_headlessConversation conversation;
  U_evaluator ev;
  LogCapture log;
  StdoutCapture out;
  U::repl(&platform, &ev, &conversation, u"q");
  CHECK(out.finish() == "> \n");
  CHECK(log.contains("waitForCommand() did not queue a command, terminate repl"));
}

TEST_CASE("repl: a script's commands queued on the headless conversation run, then the loop ends", "[repl]") {
  K_platformApi platform;
  K_headlessConversation conversation;
  conversation.commandQueue()->push(U::read(u"[+ 2 3]"));
  conversation.commandQueue()->push(U_val(S::error.get()));
  U_evaluator ev;
  StdoutCapture out;
  U::repl(&platform, &ev, &conversation, u"q");
  CHECK(out.finish() == "> \n5\n\n> \nRead error.\n\n> \n");
  CHECK(conversation.commandQueue()->length() == 0);
}

TEST_CASE("repl: what each kind of command writes", "[repl]") {
  struct Case {
    const char* name;
    U_val command;
    std::string output;  // between the first prompt and the next
    std::string eventData;
  };
  const Case cases[] = {
      {"a text result is written bare", U::read(u"\"two words\""), "two words\n", "\"two words\""},
      {"an array result in display form", U::read(u"[quote [1 \"a\"]]"), "[1 \"a\"]\n", "quote"},
      {"a failing command", U::read(u"[]"), "Evaluation error: Evaluating empty expression.\n", "[]"},
      {"a line the reader refused", U_val(S::error.get()), "Read error.\n", "error"},
      {"a number evaluates to itself", U_val(42), "42\n", "42"},
  };
  for (const Case& c : cases) {
    INFO(c.name);
    RecordingPlatform platform;
    platform.conversation.batches.push_back({c.command});
    platform.queue(u"q");
    U_evaluator ev;
    CHECK(runRepl(platform, ev) == "> \n" + c.output + "\n> \n");
    REQUIRE(platform.events.size() == 2);
    CHECK(platform.events[0].second == c.eventData);
  }
}

TEST_CASE("repl: q drops the commands still queued, and a pump without commands ends the loop", "[repl]") {
  RecordingPlatform platform;
  platform.conversation.batches.push_back({U::read(u"q"), U_val(1), U_val(2)});
  U_evaluator ev;
  LogCapture log;
  CHECK(runRepl(platform, ev) == "> \n");
  CHECK(platform.conversation.commandQueue()->length() == 0);
  CHECK(platform.events.size() == 1);
  CHECK_FALSE(log.contains("terminate repl"));
}

TEST_CASE("repl: the result history", "[repl]") {
  RecordingPlatform platform;
  platform.queue(u"5");
  platform.queue(u"7");
  U_evaluator ev;
  runRepl(platform, ev);  // ends without q: the history stays
  CHECK(stringified(global(ev, u"!")) == "7");
  CHECK(stringified(global(ev, u"!!")) == "5");
  CHECK(global(ev, u"!!!").isUndefined());

  RecordingPlatform more;
  more.queue(u"[setq ! 5]");
  more.queue(u"[progn [setq !!! 5] [setq a !!!] [+ a !!! !!!]]");
  more.queue(u"[]");  // an error shifts nothing
  CHECK(runRepl(more, ev) == "> \n5\n\n> \n15\n\n> \nEvaluation error: Evaluating empty expression.\n\n> \n");
  CHECK(stringified(global(ev, u"!")) == "15");
  CHECK(stringified(global(ev, u"!!")) == "5");

  RecordingPlatform quitting;
  quitting.queue(u"q");
  runRepl(quitting, ev);
  CHECK(global(ev, u"!").isUndefined());
  CHECK(global(ev, u"!!").isUndefined());
}

TEST_CASE("repl: shifting keeps the eight latest results", "[repl]") {
  U_evaluator ev;
  for (int i = 1; i <= 10; ++i) U::shiftReplHistory(ev.globalEnv_, U_val(i));
  std::u16string name;
  for (int marks = 1; marks <= 8; ++marks) {
    name += u'!';
    INFO(u8(name));
    CHECK(stringified(global(ev, name.c_str())) == std::to_string(11 - marks));
  }
  CHECK(global(ev, u"!!!!!!!!!").isUndefined());
  U::clearReplHistory(ev.globalEnv_);
  name.clear();
  for (int marks = 1; marks <= 8; ++marks) {
    name += u'!';
    CHECK(global(ev, name.c_str()).isUndefined());
  }
}

TEST_CASE("repl: a long command shares the thread with messages after its first second", "[repl]") {
  RecordingPlatform platform;
  platform.tick = 0.001;  // each clock reading is a millisecond later
  platform.queue(u"[progn [setq count [lambda [n] [if [< n 1] 0 [+ 1 [count [- n 1]]]]]] [count 3000]]");
  platform.queue(u"q");
  U_evaluator ev;
  CHECK(runRepl(platform, ev) == "> \n3000\n\n> \n");
  INFO("clock readings " << platform.clock * 1000);
  REQUIRE(platform.pumpTimes.size() >= 2);
  CHECK(platform.sleeps == 0);
  // The command started at the first reading after the prompt.
  CHECK(platform.pumpTimes.front() >= 1.0);
  for (size_t i = 1; i < platform.pumpTimes.size(); ++i)
    CHECK(platform.pumpTimes[i] - platform.pumpTimes[i - 1] >= 0.05 - 1e-9);
  for (int budget : platform.pumpBudgets) CHECK((budget > 0 && budget <= 50));
}

TEST_CASE("repl: a short command pumps nothing", "[repl]") {
  RecordingPlatform platform;
  platform.tick = 0.001;
  platform.queue(u"[+ 1 2]");
  platform.queue(u"q");
  U_evaluator ev;
  runRepl(platform, ev);
  CHECK(platform.pumpTimes.empty());
}

TEST_CASE("repl: a step that waits for the user waits for input from the first step on", "[repl]") {
  RecordingPlatform platform;
  platform.tick = 0.001;
  U::registerWaitingStep(countdownStep);
  U_evaluator ev;
  ev.defineFunction(U::internSymbol(u"waitForUser"), waitForUser, true);
  waitingStepsLeft = 5;
  platform.queue(u"[waitForUser]");
  platform.queue(u"q");
  CHECK(runRepl(platform, ev) == "> \nok\n\n> \n");
  // One wait of at most 10 ms after each step that left the waiting step on
  // top, the first long before the loop's first second; no flat-out pumping.
  REQUIRE(platform.waitTimes.size() == 5);
  CHECK(platform.waitTimes.front() < 0.1);
  for (int limit : platform.waitLimits) CHECK(limit == 10);
  CHECK(platform.pumpTimes.empty());
}

// The read-eval-print loop and its result history.
#include "k/platform/k_repl.h"

#include <algorithm>
#include <vector>

#include "k/platform/k_conversation_api.h"
#include "k/platform/k_platform_api.h"
#include "u/array/u_array.h"
#include "u/base/u_interrupt.h"
#include "u/base/u_log.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

constexpr int kHistoryLength = 8;

// A command that has run this long starts sharing the thread with the
// platform's messages, so that windows stay alive under a long script.
constexpr double kQuietSeconds = 1.0;
// From then on, messages are pumped once per this much stepping, with a small
// budget, and never a fixed pause: a long command still gets nearly all of
// the thread.
constexpr double kPumpEverySeconds = 0.05;
constexpr int kPumpBudgetMilliseconds = 10;
// The longest wait for input between two steps of a waiting step.
constexpr int kWaitingMilliseconds = 10;

std::vector<U_stepFunction>& waitingSteps() {
  static std::vector<U_stepFunction> steps;
  return steps;
}

// !, !!, ... up to eight exclamation marks.
U_symbol* historySymbol(int marks) {
  static U_symbol* symbols[kHistoryLength] = {};
  if (!symbols[marks - 1]) {
    char16_t name[kHistoryLength + 1] = {};
    for (int i = 0; i < marks; ++i) name[i] = u'!';
    symbols[marks - 1] = U::internSymbol(name);
  }
  return symbols[marks - 1];
}

// The platform's clock when it has one: a host may run the loop on its own
// notion of time.
double now(K_platformApi* platform) {
  double seconds = 0;
  return platform->nowSeconds(&seconds) == Ok ? seconds : U::nowSeconds();
}

// Raw console input for the loop's lifetime, however the loop ends.
class RawInput {
 public:
  explicit RawInput(K_conversationApi* conversation) : conversation_(conversation) { conversation_->setRawInput(true); }
  ~RawInput() { conversation_->setRawInput(false); }
  RawInput(const RawInput&) = delete;
  RawInput& operator=(const RawInput&) = delete;

 private:
  K_conversationApi* conversation_;
};

void writeResult(K_conversationApi* conversation, const U_val& result) {
  U_array* text = U::newPrintifiedText(result);
  conversation->write(text->stringBuffer());
  U_array::release(text);
  conversation->write(u"\n");
}

void evaluateCommand(K_platformApi* platform, K_conversationApi* conversation, U_evaluator* ev, const U_val& command) {
  U::takeInterruptRequest();  // one made before this command started is stale
  ev->start(command);
  double start = now(platform);
  double lastPump = start - kPumpEverySeconds;
  while (!ev->isDone()) {
    ev->step();
    if (U::isWaitingStep(ev)) {
      // Nothing to compute until the user acts: sleep on the input.
      platform->waitForMessages(kWaitingMilliseconds);
      lastPump = now(platform);
      if (U::takeInterruptRequest()) ev->raise(command, u"interrupted");
      continue;
    }
    double t = now(platform);
    if (t - start >= kQuietSeconds && t - lastPump >= kPumpEverySeconds) {
      platform->pumpMessage(kPumpBudgetMilliseconds);
      lastPump = now(platform);
      if (U::takeInterruptRequest()) ev->raise(command, u"interrupted");
    }
  }
  if (ev->hasError()) {
    conversation->write(u"Evaluation error: ");
    conversation->write(ev->errorText());
    conversation->write(u"\n");
    return;
  }
  U_val result;
  ev->getValue(&result);
  U::shiftReplHistory(ev->globalEnv_, result);
  writeResult(conversation, result);
}

// What the session log keeps of a command: its head when it is a form.
U_val sessionEventData(const U_val& command) {
  if (!command.isArray() || command.u_.array->length() == 0) return command;
  return command.u_.array->valAtIndex(0);
}

// The closer a read-error command names, or null for any other command.
const char16_t* missingOfReadError(const U_val& command) {
  if (!command.isArray() || command.u_.array->length() != 2) return nullptr;
  const U_val head = command.u_.array->valAtIndex(0);
  if (!head.isSymbol() || head.u_.sym != U::readErrorCommand()) return nullptr;
  const U_val missing = command.u_.array->valAtIndex(1);
  const char16_t* text = missing.stringOrArrayStringBuffer();
  return text ? text : u"";
}

}  // namespace

U_symbol* U::readErrorCommand() {
  static U_symbol* symbol = U::internSymbol(u"\u0001readError");
  return symbol;
}

U_symbol* U::textAfterExpressionCommand() {
  static U_symbol* symbol = U::internSymbol(u"\u0001textAfterExpression");
  return symbol;
}

void U::registerWaitingStep(U_stepFunction step) {
  auto& steps = waitingSteps();
  if (step && std::find(steps.begin(), steps.end(), step) == steps.end()) steps.push_back(step);
}

bool U::isWaitingStep(const U_evaluator* ev) {
  for (U_stepFunction step : waitingSteps())
    if (ev->topStepIs(step)) return true;
  return false;
}

void U::shiftReplHistory(U_map* globalEnv, const U_val& result) {
  for (int marks = kHistoryLength; marks > 1; --marks)
    globalEnv->setAtKey(historySymbol(marks), globalEnv->valAtKey(historySymbol(marks - 1)));
  globalEnv->setAtKey(historySymbol(1), result);
}

void U::clearReplHistory(U_map* env) {
  for (int marks = 1; marks <= kHistoryLength; ++marks) env->setAtKey(historySymbol(marks), U_val());
}

void U::repl(K_platformApi* platform, U_evaluator* ev, K_conversationApi* conversation, const char16_t* quitName) {
  U_symbol* quit = U::internSymbol(quitName);
  U_array* commandQueue = conversation->commandQueue();
  RawInput rawInput(conversation);
  ev->setMode(U_evaluator::ModeMacroExpandAndEval);
  conversation->write(u"> \n");
  // A wait that claims success with an empty queue would spin here for ever;
  // it ends the loop like one that admits it queued nothing. A wait that
  // fails (the input ended) still leaves the commands already queued, by
  // scripts or from lines read before the end, to run.
  for (;;) {
    conversation->waitForCommand(*platform);
    if (commandQueue->length() == 0) break;
    U_val command = commandQueue->valAtIndex(0);
    commandQueue->popFront();
    platform->recordSessionEvent(S::replCommand, sessionEventData(command));
    if (command.isSymbol() && command.u_.sym == quit) {
      U::clearReplHistory(ev->globalEnv_);
      commandQueue->setLength(0);
      return;
    }
    if (command.isSymbol() && command.u_.sym == S::error.get()) conversation->write(u"Read error.\n");
    else if (const char16_t* missing = missingOfReadError(command)) {
      conversation->write(u"Read error: ");
      conversation->write(missing);
      conversation->write(u" is missing.\n");
    } else if (command.isSymbol() && command.u_.sym == U::textAfterExpressionCommand())
      conversation->write(u"Read error: text after the expression.\n");
    else evaluateCommand(platform, conversation, ev, command);
    conversation->write(u"\n> \n");
  }
  U_LOG(u"waitForCommand() did not queue a command, terminate repl");
}

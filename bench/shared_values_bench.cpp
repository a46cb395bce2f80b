// Times the comparisons of two values that share their parts (sixty levels,
// each holding the level below twice: 2^60 leaves unfolded), and how soon an
// interrupt ends a comparison that no memory can shorten (forty levels with
// the pair memory off). The targets: each comparison well under a second,
// the interrupt within one.
//   corvel_shared_values_bench [LEVELS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "u/base/u_interrupt.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_storage_limit.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Runs the text step by step, as the console does; its error or "".
std::string run(U_evaluator& ev, const std::u16string& text, double* seconds) {
  Clock::time_point t = Clock::now();
  ev.start(U::readTrusted(text.c_str()));
  while (!ev.isDone()) ev.step();
  *seconds = secondsSince(t);
  return ev.hasError() ? U_val(ev.errorText()).toStdString() : std::string();
}

std::u16string levels(int n) {
  std::string count = std::to_string(n);
  return u"[progn [setq a [array 1]] [setq b [array 1]] [doTimes [i " + std::u16string(count.begin(), count.end()) +
         u"] [setq a [array a a]] [setq b [array b b]]] 0]";
}

}  // namespace

int main(int argc, char** argv) {
  int n = argc > 1 ? std::atoi(argv[1]) : 60;
  if (n < 1 || n > 1000) n = 60;
  U_evaluator ev;
  double seconds = 0;
  run(ev, levels(n), &seconds);
  const char16_t* forms[] = {u"[compare a b]", u"[< a b]", u"[<= a b]", u"[!= a b]", u"[sort [array b a b a]]"};
  for (const char16_t* form : forms) {
    std::string error = run(ev, form, &seconds);
    std::printf("%d levels, %s: %.3f ms%s%s\n", n, U_val(form).toStdString().c_str(), seconds * 1e3,
                error.empty() ? "" : ", error ", error.c_str());
  }
  // The walk the pair memory cannot shorten, interrupted a moment after it
  // began.
  run(ev, levels(40), &seconds);
  size_t limit = U::setComparisonMemoLimit(0);
  std::thread interrupter([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    U::requestInterrupt();
  });
  Clock::time_point t = Clock::now();
  std::string error = run(ev, u"[compare a b]", &seconds);
  interrupter.join();
  double latency = secondsSince(t) - 0.2;
  U::setComparisonMemoLimit(limit);
  std::printf("40 levels without the pair memory: ended by \"%s\" %.3f ms after the interrupt\n", error.c_str(),
              latency * 1e3);
  return 0;
}

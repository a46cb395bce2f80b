// The crash triggers.
#include "k/win32/crash/k_crash.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "k/util/k_log_printf.h"
#include "u/base/u_base.h"
#include "u/base/u_log.h"
#include "u/value/u_symbols.h"

namespace {

U_val symbolValue(U_symbol* symbol) { return symbol ? U_val(symbol) : U_val(); }

[[noreturn]] void hang() {
  double start = U::nowSeconds();
  int logged = -1;
  for (;;) {
    int seconds = int(U::nowSeconds() - start);
    if (seconds > logged) {
      logged = seconds;
      U_LOG(u"CRASH_hang ~p seconds", U_val(int32_t(seconds)));
    }
    // Hung all the same, without spinning a processor.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

void CRASH(U_symbol* kind, U_symbol* where) {
  U_LOG(u"CRASH() crash_type: ~p crash_where: ~p", symbolValue(kind), symbolValue(where));
  if (where && where == S::kw_new_thread.get()) {
    U_LOG(u"launching crash thread");
    U_PANIC(u"thread launch not supported");
  }
  doCrash(kind);
}

// noinline: the crash log's stack names this function.
__attribute__((noinline)) void doCrash(U_symbol* kind) {
  U_LOG(u"doCrash(): ~p", symbolValue(kind));
  if (kind && kind == S::kw_dereference_null.get()) {
    // Read at run time: the compiler may not turn a store through a known
    // null pointer into a trap instruction.
    volatile char* volatile nowhere = nullptr;
    *nowhere = 0x2A;
  } else if (kind && kind == S::kw_call_die.get()) {
    die("CRASH_call_die()");
  } else if (kind && kind == S::kw_throw_std_exception.get()) {
    throw std::runtime_error("CRASH_throw_std_exception");
  } else if (kind && kind == S::kw_hang.get()) {
    hang();
  } else if (kind && kind == S::kw_throw_0.get()) {
    throw 0;
  } else {
    U_LOG(u"unhandled crash_type, we'll just :call_die");
  }
  die("CRASH_call_die()");
}

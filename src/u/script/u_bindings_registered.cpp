// Built-ins that add themselves to every evaluator through the registration
// list: pointers, bit operations, printing to texts, reading, appending,
// copy logging, formatting and division. Most answer the symbol error for
// bad arguments and let the evaluation go on.
#include "u/script/u_evaluator_builtins.h"
#include "u/text/u_format.h"
#include "u/text/u_reader.h"
#include "u/text/u_writer.h"
#include "u/value/u_collection.h"
#include "u/value/u_symbols.h"

using namespace U_builtins;

U::U_builtinRegistration::U_builtinRegistration(U_symbol* s, U_nativeFunction f, bool isPure)
    : symbol(s), function(f), next(nullptr), pure(isPure) {
  if (tail) {
    tail->next = this;
  } else {
    head = this;
  }
  tail = this;
}

void U::defineRegisteredBuiltins(U_map* env) {
  for (U::U_builtinRegistration* r = U::U_builtinRegistration::head; r; r = r->next) {
    U_map::defineBuiltin(env, r->symbol, r->function, true, U::macroExpandArgs, U_val());
    if (r->pure) U::registerNativeHandle(U::functionPointerValue(r->function), U::RolePure);
  }
}

namespace {

U_val errorSymbol() { return U_val(S::error.get()); }

// An int, or a real truncated toward zero.
bool numberAsInt(const U_val& v, int32_t* out) {
  if (v.isInt()) {
    *out = v.u_.i;
    return true;
  }
  if (v.isDouble()) {
    *out = U::truncateDoubleToInt(v.u_.d);
    return true;
  }
  return false;
}

void pointer(U_array* args, const U_val&, U_evaluator* ev) {
  if (args->length() == 1) {
    const U_val& v = argAt(args, 0);
    if (v.isMap()) return ev->setValue(U_val(static_cast<void*>(v.u_.map)));
    if (v.isArray()) return ev->setValue(U_val(static_cast<void*>(v.u_.array)));
    if (v.isPointer()) return ev->setValue(v);
  }
  ev->raise(U_val(args), u"Bad args to pointer().");
}

enum class Bits { And, Ior, Xor };

void fold(U_array* args, U_evaluator* ev, Bits op) {
  uint32_t acc = op == Bits::And ? 0xFFFFFFFFu : 0u;
  for (uint32_t i = 0; i < args->length(); ++i) {
    int32_t x;
    if (!numberAsInt(argAt(args, i), &x)) return ev->setValue(errorSymbol());
    uint32_t u = static_cast<uint32_t>(x);
    acc = op == Bits::And ? acc & u : op == Bits::Ior ? acc | u : acc ^ u;
  }
  ev->setValue(U_val(static_cast<int>(static_cast<int32_t>(acc))));
}

void logIor(U_array* args, const U_val&, U_evaluator* ev) { fold(args, ev, Bits::Ior); }
void logXor(U_array* args, const U_val&, U_evaluator* ev) { fold(args, ev, Bits::Xor); }
void logAnd(U_array* args, const U_val&, U_evaluator* ev) { fold(args, ev, Bits::And); }

void logNot(U_array* args, const U_val&, U_evaluator* ev) {
  int32_t x;
  if (args->length() != 1 || !numberAsInt(argAt(args, 0), &x)) return ev->setValue(errorSymbol());
  ev->setValue(U_val(static_cast<int>(~x)));
}

void zero(U_array* args, const U_val&, U_evaluator* ev) {
  if (args->length() != 1 || !argAt(args, 0).isNumber()) return ev->setValue(errorSymbol());
  const U_val& v = argAt(args, 0);
  ev->setValue(U_val(v.isInt() ? v.u_.i == 0 : v.u_.d == 0.0));
}

template <U_val (*Print)(const U_val&)>
void printer(U_array* args, const U_val&, U_evaluator* ev) {
  ev->setValue(args->length() == 1 ? Print(argAt(args, 0)) : errorSymbol());
}

void read(U_array* args, const U_val&, U_evaluator* ev) {
  if (args->length() != 1) return ev->setValue(errorSymbol());
  ev->setValue(U::read(argAt(args, 0)));
}

// The value is appended and answered from where it lies in args.
void pushEnd(U_array* args, const U_val&, U_evaluator* ev) {
  if (args->length() != 2 || !argAt(args, 0).isArray()) return ev->setValue(errorSymbol());
  const U_val& value = argAt(args, 1);
  argAt(args, 0).u_.array->push(value);
  ev->setValue(value);
}

void debug(U_array* args, const U_val&, U_evaluator* ev) { ev->setValue(U_map::setCopyLogging(*args)); }

// The register takes the text once it is made: its old value goes only
// after the arguments have been read.
void format(U_array* args, const U_val&, U_evaluator* ev) { U::formatArgs(&ev->value_, *args); }

}  // namespace

// The list's order is the order of these statements.
static U::U_builtinRegistration registerPointer(S::pointer, pointer);
static U::U_builtinRegistration registerLogIor(S::logIor, logIor, true);
static U::U_builtinRegistration registerLogXor(S::logXor, logXor, true);
static U::U_builtinRegistration registerLogAnd(S::logAnd, logAnd, true);

// The machine applies the three to two integers itself, as they would.
namespace {
struct BitOperations {
  BitOperations() {
    U::registerIntegerOperation(U::functionPointerValue(logIor), U::IntegerLogIor);
    U::registerIntegerOperation(U::functionPointerValue(logXor), U::IntegerLogXor);
    U::registerIntegerOperation(U::functionPointerValue(logAnd), U::IntegerLogAnd);
  }
} bitOperations;
}  // namespace
static U::U_builtinRegistration registerLogNot(S::logNot, logNot, true);
static U::U_builtinRegistration registerZero(S::zero, zero, true);
static U::U_builtinRegistration registerPprint(S::pprint, printer<U::pprint>);
static U::U_builtinRegistration registerMprint(S::mprint, printer<U::mprint>);
static U::U_builtinRegistration registerQprint(S::qprint, printer<U::qprint>);
static U::U_builtinRegistration registerSprint(S::sprint, printer<U::sprint>);
static U::U_builtinRegistration registerRead(S::n_read, read);
static U::U_builtinRegistration registerPushEnd(S::pushEnd, pushEnd);
static U::U_builtinRegistration registerDebug(S::debug, debug);
static U::U_builtinRegistration registerFormat(S::format, format, true);
static U::U_builtinRegistration registerDiv(S::n_div, U_builtins::divide);

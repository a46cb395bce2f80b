// The script evaluator: a machine that evaluates S-expression forms on an
// explicit continuation stack of four-slot frames, in environments that are
// maps chained through U_parentEnv. Native code continues an evaluation by
// pushing frames and asking for sub-evaluations, never by recursing, so a
// host can step an evaluation, pump messages between steps and drop it at an
// error without unwinding.
#pragma once

#include <new>
#include <unordered_set>

#include "u/value/u_val.h"

class U_writer;

// A step function receives the value register (the result of the work since
// its frame was pushed), the datum of its frame and the evaluator. It reads or
// copies the register before setting it.
using U_stepFunction = void (*)(U_val& value, const U_val& datum, U_evaluator* ev);

class U_evaluator {
 public:
  enum Mode : int32_t {
    ModeMacroExpand1 = 1,
    ModeMacroExpand = 2,
    ModeMacroExpandAndEval = 3,
    ModeEval = 4,
  };
  // The head of an application read once: its value and, when that is a
  // function map, the entries a call needs. Borrowed from the binding and the
  // map, so valid only until a binding changes.
  struct Callee {
    const U_val* value = nullptr;  // null: an unbound symbol or a keyword
    void* pointer = nullptr;
    const U_val* config = nullptr;
    uint8_t roles = 0;
    uint8_t integerOperation = 0;  // a U::IntegerOperation
    bool evalArgs = true;
    bool resolved = false;  // the head form needed no frames and was read
  };
  static constexpr uint32_t kLiveMark = 0x12345;
  static constexpr uint32_t kDeadMark = 0x77777;
  // Both halves of a working copy's slot are 16-bit element indices.
  static constexpr uint32_t kMaxApplicationLength = 65535;
  // Evaluations started from inside a running one (each saves the outer one
  // on the native stack).
  static constexpr int32_t kMaxNestedEvaluations = 32;
  // Work the machine nests natively within one step (applications made at
  // once, sub-forms expanded in place) before it continues from a frame
  // instead, so that deep forms cannot exhaust the native stack.
  static constexpr int32_t kMaxNativeDepth = 48;
  // A form whose parts are shared many times over (sixty levels, each
  // holding the one below twice) would be copied by an expansion pass into a
  // tree until memory is gone. Past a first number of elements a pass notes
  // the forms it reaches, and refuses to go on once the forms it reached
  // before add up to the most elements it copies again; a form as large as
  // memory holds, with no part shared, still expands.
  static constexpr uint64_t kExpansionWatchElements = uint64_t(1) << 16;
  static constexpr uint64_t kMaxRepeatedExpansionElements = uint64_t(1) << 20;

  int32_t refCount_ = 1;
  U_map* env_ = nullptr;
  U_map* globalEnv_ = nullptr;
  int32_t mode_ = ModeMacroExpandAndEval;
  U_array* stack_ = nullptr;
  U_array* cycleCandidates_ = nullptr;
  U_val value_;
  bool hasError_ = false;
  // The symbol an application's head was read from while its value is no
  // function, with the working copy of that application: the error it ends
  // in names the symbol.
  U_array* nonFunctionCopy_ = nullptr;
  U_symbol* nonFunctionHead_ = nullptr;
  U_val errorForm_;
  bool expanded_ = false;
  U_val errorMessage_;
  int32_t numEnvironmentsCreated_ = 0;
  uint32_t liveness_ = kLiveMark;
  // Machine bookkeeping beyond the frames.
  int32_t nestedEvaluations_ = 0;
  int32_t completing_ = 0;
  int32_t stepping_ = 0;
  int32_t nativeDepth_ = 0;
  // The expansion pass that runs now: the elements of the forms it reached,
  // the forms once watching, and the elements of those reached again.
  uint64_t expansionElements_ = 0;
  uint64_t expansionRepeated_ = 0;
  std::unordered_set<const U_array*> expansionSeen_;
  // Closure activations (calls that are not tail calls) the current step may
  // still make at once: one per step, so that a step stays a bounded piece
  // of work and every activation shows between steps.
  static constexpr int32_t kActivationsPerStep = 1;
  int32_t activationsLeft_ = kActivationsPerStep;
  // The first tail call under a frame runs its body in a loop
  // (U::evalLambda), and a later tail call made while that frame is on top
  // leaves its own body to that loop instead of running it deeper in the
  // native stack: a chain of tail calls then runs at a constant native
  // depth. The loop runs each body at the native depth the call would have
  // run it at, so steps, frames and depths are as if every body ran inside
  // its call.
  struct TailLoop {
    const U_array* stack = nullptr;  // the stack the loop's frame is on
    uint32_t frames = 0;             // the frames, its own on top
  };
  TailLoop tailLoop_;
  // A body left to the loop, and the native depth to run it at.
  bool tailPending_ = false;
  int32_t tailDepth_ = 0;
  U_val tailBody_;
  // Argument lists applications at once handed back unshared, kept for the
  // next ones (see takeList in u_evaluator.cpp): as many as the applications the machine
  // nests natively hold at once.
  static constexpr uint32_t kMaxSpareArguments = 2 * kMaxNativeDepth + 16;
  // Argument lists up to this many slots are kept for reuse.
  static constexpr uint32_t kSpareArgumentsCapacity = 8;
  U_array* spareArguments_[kMaxSpareArguments] = {};
  uint32_t numSpareArguments_ = 0;
  // Applications of pure built-ins nested deeper than this go the general way.
  static constexpr int32_t kMaxPureNesting = 8;
  // The argument list of a pure application at each nesting depth, owned by
  // the machine and emptied after every call (see valueAtOnce).
  U_array* pureArguments_[kMaxPureNesting] = {};

  U_evaluator();
  // An evaluator on the stack or inside another object is torn down here
  // unless teardown ran already.
  ~U_evaluator();
  U_evaluator(const U_evaluator&) = delete;
  U_evaluator& operator=(const U_evaluator&) = delete;

  // ---- Life of the object (u_evaluator.cpp) --------------------------------
  void init();
  void retain() { ++refCount_; }
  // At the last reference: clear, dead mark, and the object is deleted (it
  // must have been made with new).
  void release();
  void teardown();
  void clear();
  int collectGarbage();

  // ---- Running an evaluation (u_evaluator.cpp) -----------------------------
  void setMode(int32_t mode) { mode_ = mode; }
  void start(const U_val& expression);
  void step();
  bool isDone() const { return hasError_ || !stack_ || stack_->length() < 4; }
  // True while evaluate (or its forms) runs an evaluation to its end: nobody
  // else gets the thread between its steps, so a step that waits for the
  // user must wait for input itself.
  bool runsToCompletion() const { return completing_ > 0; }
  // Inside a step these run a nested evaluation: the outer one's frames,
  // register, error state and environment are put aside and restored.
  U_val& evaluate(U_val* out, const U_val& expression);
  // As evaluate; *error becomes the evaluation's error message (a new text),
  // or undefined when it raised none. A nested evaluation's error is gone
  // once the outer one is restored, so this is how a host learns of it.
  U_val& evaluateReportingError(U_val* out, const U_val& expression, U_val* error);
  U_val& evaluateText(U_val* out, const char16_t* text);
  U_val& evaluateFormat(U_val* out, const char16_t* format, const U_val& arg);
  void getValue(U_val* out) const { *out = value_; }
  void setValue(const U_val& v) { value_ = v; }
  bool hasError() const { return hasError_; }
  const char16_t* errorText();
  void setError(const U_val& form, const U_val& message);
  // setError, then the register becomes undefined: how natives fail.
  void raise(const U_val& form, const char16_t* message);

  // ---- Frames and sub-evaluations (u_evaluator.cpp, u_evaluator_expand.cpp)
  // Inline (below): every application and activation pushes frames.
  void pushFrame(U_stepFunction function, const U_val& datum, U_map* env);
  // The same, taking the datum over instead of adding a count to it.
  void pushFrame(U_stepFunction function, U_val&& datum, U_map* env);
  void evalValue(const U_val& v);
  void macroExpand1Value(const U_val& v);
  // A new expansion pass begins: its copies count from 0.
  void beginExpansionPass();
  // Counts a form the pass reaches; false once it is past the budget.
  bool chargeExpansion(const U_array* form);
  void macroExpandValue(const U_val& v);
  void macroExpandAndEvalValue(const U_val& v);
  void topFrameDatum(U_val* out) const;
  // Evaluates form with the frame (step, datum) waiting for its value. True
  // when the value came at once: the frame is taken back as if it had run
  // (its environment current again) and the register holds the value; false
  // when the evaluation goes on on the stack (or failed).
  bool evalUnder(U_stepFunction then, const U_val& datum, const U_val& form);
  // evalUnder for a form valueAtOnce has just refused, with the head it read
  // (if it read one: a head it did not read is read as evalValue reads it).
  bool evalUnderRead(U_stepFunction then, const U_val& datum, const U_val& form, const Callee& head);
  void noteExpansion() { expanded_ = true; }
  // Frames on the stack now.
  uint32_t numFrames() const { return stack_ ? stack_->length() / 4 : 0; }

  // ---- Environments (u_evaluator_env.cpp) ----------------------------------
  U_map* newEnvironment(U_map* parent);
  void setEnvironment(U_map* env);
  static void releaseEnvironment(U_map*& env);
  void keepForCycleCollection(U_map* map);
  int setVariable(U_symbol* symbol, const U_val& value, bool local);
  int32_t numEnvironmentsCreated() const { return numEnvironmentsCreated_; }

  // ---- Lookups from the current environment (u_evaluator_env.cpp) ---------
  void lookup(U_val* out, U_symbol* symbol) const;
  // The innermost binding's value, borrowed (valid until the environments
  // change), or null when unbound. Keywords are not special here.
  const U_val* boundValue(U_symbol* symbol) const;
  int lookupInto(U_val* out, U_symbol* symbol) const;
  int lookupBool(U_symbol* symbol, bool* out) const;
  int lookupInt(U_symbol* symbol, int32_t* out) const;
  int lookupDouble(U_symbol* symbol, double* out) const;
  int lookupPointer(void** out, U_symbol* symbol) const;
  U_array* lookupArray(U_symbol* symbol) const;
  U_map* lookupMap(U_symbol* symbol) const;
  const char16_t* lookupWideText(U_symbol* symbol) const;
  U_symbol* lookupSymbol(U_symbol* symbol) const;

  // ---- Native definitions and traces (u_evaluator_native.cpp, _trace.cpp) -
  void defineFunction(U_symbol* name, U_nativeFunction function, bool evalArgs);
  void defineFunctionWithConfig(U_symbol* name, U_nativeFunction function, bool evalArgs, const U_val& config);
  void printTrace(U_writer* writer) const;
  // Binds every function of the platform function list (u_platform_functions.h)
  // in the current environment; definePlatformFunctions also binds those
  // defined beside the list.
  void definePlatformFunctionTable();
  void definePlatformFunctions();

  // ---- Registered self-tests (u_evaluator_self_tests.cpp) ------------------
  static int testPerformance();
  static int testBasics();
  static int testKeywordSymbols();
  static int testExpressions();
  static int testQuote();
  static int testFormsThatEvaluateToThemselves();
  static int testMap();
  static int testPointer();
  static int testReadAndEvalMap();
  static int testValueAt();
  static int testSetf();
  static int testTestForCycles();
  static int testLength();
  static int testRemoveAtIndex();
  static int testArray();
  static int testBackquote();
  static int testMapInBackquote();
  static int testLookup();
  static int testComma();
  static int testDeepCommas();
  static int testLet();
  static int testDoTimes();
  static int testCond();
  static int testIf();
  static int testMacroExpand1();
  static int testMacroExpand();
  static int testLambda();
  static int testLambdaClosures();
  static int testSetq();
  static int testRecursion();
  static int testCycles();
  static int testGarbageCollect();
  static int testComparisons();
  static int testSort();
  static int testCompare();
  static int testSortMaps();
  static int testPrintify();
  static int testShortCircuitOr();
  static int testShortCircuitAnd();
  static int testNot();
  static int testHistory();
  static int testEmbeddedObjects();

  // ---- Machine internals shared by the evaluator's source files ------------
  // The function a map holds under U_funcPointer when it was registered as a
  // native function; null for anything else.
  static U_nativeFunction nativeFunctionOf(const U_map* f);
  static U_macroFunction macroFunctionOf(const U_map* f, bool* present);
  // Reads the head form when it needs no frames (false, nothing read, when it
  // is itself an application).
  bool resolveHead(const U_val& headForm, Callee* out) const;
  void evalArray(U_array* form);
  // Evaluates a form whose head has been read (form non-empty, of values, not
  // too long): a native function is applied at once as far as its arguments
  // allow; anything else goes the general way.
  void evalResolved(U_array* form, const Callee& callee);
  // Evaluates a form that needs no frame: a value, a symbol, or an
  // application of a pure built-in (one that only computes its value from
  // its arguments) to such forms. False when the form needs frames or its
  // evaluation failed: the register and the error state are then as if
  // nothing had run, and the general path does the same work with frames (and
  // reports an error with them); pure built-ins have no effects to repeat.
  // *head (when given) gets the form's head as read, for the general path to
  // go on with (resolved false when it was not read).
  bool valueAtOnce(const U_val& form, int32_t depth = 0, Callee* head = nullptr);
  void dropSpareArguments();
  // A list of values with room for n, empty, laid out from slot 0 on: one
  // the machine kept for reuse when it has one (see handBackArguments).
  U_array* takeArguments(uint32_t n);
  // Lets go of a list's reference: a list nothing else holds lets its values
  // go and is kept for takeArguments (when its layout and size allow).
  void handBackArguments(U_array* list);
  // Pops the top frame without running it, making its environment current.
  void resumeOwnFrame();
  void continueApplication(U_array* copy, uint32_t i);
  // The same for a copy that held stays holding until it returns.
  void continueHeld(const U_val& held, uint32_t i);
  void macroExpand1Array(U_array* form);
  void continueExpansion(U_array* copy, uint32_t i);
  // Expands target's elements from index i on, in place. An element that
  // needs frames continues under the frame (step, datum), whose step stores
  // the register at the index this puts into element indexAt of the datum
  // array and calls this again from the next index. True when every element
  // is done now (the register then holds nothing of meaning).
  // Elements from end on (UINT32_MAX: the length) are left as they are.
  bool expandElements(U_array* target, uint32_t i, uint32_t end, U_stepFunction then, const U_val& datum,
                      uint32_t indexAt);
  // Pops the top frame into its parts; false on a stack without a frame.
  bool popFrame(U_stepFunction* function, U_val* datum, U_map** env);
  // The top frame's parts, borrowed; false on a stack without a frame.
  // Inline (below): the tail-call test of every closure call reads it.
  bool peekFrame(U_stepFunction* function, const U_val** datum, U_map** env) const;
  // True when the top frame runs this step function.
  bool topStepIs(U_stepFunction function) const;

 private:
  struct Saved;
  void enterEnv(U_map* env);
  // Whether the stack has room for one frame at its end as pushFrame keeps
  // it (values from slot 0 on, four free slots after its length); growStack
  // makes that room.
  bool hasFrameRoom() const {
    const U_array* s = stack_;
    return s && s->kind() == U_array::KindValues && s->slotOf(0) == 0 && s->length() + 4 <= s->physicalLength();
  }
  // A frame into that room (the stack must have it).
  void placeFrame(U_array* s, U_stepFunction function, U_val&& datum, U_map* env);
  // pushFrame when the stack must grow first: the datum, which may be a value
  // the stack itself holds, is copied before the stack moves.
  void pushFrameGrowing(U_stepFunction function, const U_val& datum, U_map* env);
  U_array* growStack();
  // resumeOwnFrame's work: the top frame's slots are let go where they lie,
  // its environment becoming current again.
  void dropOwnFrame();
  // evalUnder's work after valueAtOnce refused the form (head as it read it;
  // evalUnderUnread when it read none).
  bool evalUnderRefused(U_stepFunction then, const U_val& datum, const U_val& form, const Callee& head);
  // evalUnderRead's work, inline where the machine itself calls it.
  bool evalUnderHead(U_stepFunction then, const U_val& datum, const U_val& form, const Callee& head);
  bool evalUnderUnread(U_stepFunction then, const U_val& datum, const U_val& form);
  // The application with a working copy on the stack, one element per step
  // as far as values do not come at once; head is the head's value when it
  // is known already (null or undefined: evaluate the head form), borrowed.
  void evalWithFrames(U_array* form, const U_val* head);
  void runToCompletion();
  void saveEvaluation(Saved* saved);
  void restoreEvaluation(Saved* saved);
  void abandonStack();
  // Ends the evaluation with "Out of memory: " what and the amount (when
  // above 0), dropping its frames.
  void failForStorage(const U_val& form, const char16_t* what, double amount);
  // Ends the evaluation with the message after an exception unwound a step.
  void failUnwound(const U_val& form, const U_val& message);
  void dropStack();
};

inline void U_evaluator::pushFrame(U_stepFunction function, const U_val& datum, U_map* env) {
  if (!hasFrameRoom()) {
    pushFrameGrowing(function, datum, env);
    return;
  }
  U_array* s = stack_;
  U_val* slots = s->valueSlots() + s->length();
  new (&slots[0]) U_val(reinterpret_cast<void*>(function));
  new (&slots[1]) U_val(datum);
  new (&slots[2]) U_val(env);
  new (&slots[3]) U_val(static_cast<void*>(nullptr));
  s->commitLength(s->length() + 4);
}

inline void U_evaluator::pushFrame(U_stepFunction function, U_val&& datum, U_map* env) {
  if (!hasFrameRoom()) {
    pushFrameGrowing(function, datum, env);
    return;
  }
  placeFrame(stack_, function, std::move(datum), env);
}

inline void U_evaluator::placeFrame(U_array* s, U_stepFunction function, U_val&& datum, U_map* env) {
  U_val* slots = s->valueSlots() + s->length();
  new (&slots[0]) U_val(reinterpret_cast<void*>(function));
  new (&slots[1]) U_val(std::move(datum));
  new (&slots[2]) U_val(env);
  new (&slots[3]) U_val(static_cast<void*>(nullptr));
  s->commitLength(s->length() + 4);
}

inline bool U_evaluator::peekFrame(U_stepFunction* function, const U_val** datum, U_map** env) const {
  const U_array* s = stack_;
  if (!s || s->length() < 4 || s->kind() != U_array::KindValues) return false;
  uint32_t n = s->length();
  const U_val* slots = s->valueSlots();
  // The stack as pushFrame keeps it: from slot 0 on, the frames one after
  // another; any other layout is read slot by slot.
  uint32_t start = s->slotOf(0);
  const U_val* top = start + n <= s->physicalLength() ? slots + start + (n - 4) : nullptr;
  const U_val& f = top ? top[0] : slots[s->slotOf(n - 4)];
  const U_val& e = top ? top[2] : slots[s->slotOf(n - 2)];
  *function = f.isPointer() ? reinterpret_cast<U_stepFunction>(f.u_.ptr) : nullptr;
  *datum = top ? &top[1] : &slots[s->slotOf(n - 3)];
  *env = e.isMap() ? e.u_.map : nullptr;
  return true;
}

inline bool U_evaluator::topStepIs(U_stepFunction function) const {
  U_stepFunction top;
  const U_val* datum;
  U_map* env;
  return peekFrame(&top, &datum, &env) && top == function;
}

namespace U {

// Step functions of the machine (their labels are their names).
void evalExpr(U_val& value, const U_val& datum, U_evaluator* ev);
void macroExpand1Expr(U_val& value, const U_val& datum, U_evaluator* ev);
void macroExpand1NestedExpr(U_val& value, const U_val& datum, U_evaluator* ev);
void initialEval(U_val& value, const U_val& datum, U_evaluator* ev);
void initialMacroExpand1(U_val& value, const U_val& datum, U_evaluator* ev);
void initialMacroExpand(U_val& value, const U_val& datum, U_evaluator* ev);
void initialMacroExpandAndEval(U_val& value, const U_val& datum, U_evaluator* ev);
void macroExpandIterate(U_val& value, const U_val& datum, U_evaluator* ev);
void macroExpandAndEvalIterate(U_val& value, const U_val& datum, U_evaluator* ev);

void deleteEvaluator(U_evaluator*& ev);
void resetOwnedEvaluator(U_evaluator*& ev);

// Two 16-bit indices in one int: low in bits 0-15, high in bits 16-31.
inline int32_t packIndexPair(uint32_t low, uint32_t high) {
  return static_cast<int32_t>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16));
}
inline void unpackIndexPair(int32_t packed, uint32_t* low, uint32_t* high) {
  *low = static_cast<uint32_t>(packed) & 0xFFFFu;
  *high = static_cast<uint32_t>(packed) >> 16;
}

// ---- Environments (u_evaluator_env.cpp) --------------------------------------
U_map* findBindingEnvironment(U_symbol* symbol, U_map* env);
U_map* parentEnvironment(const U_map* env);
U_map* rootEnvironment(U_map* env);
void bindParameters(U_map* env, U_array* parameters, U_array* arguments);
bool isBindableFormal(const U_symbol* symbol);
// A symbol whose name begins with ':'.
inline bool isKeyword(const U_symbol* symbol) { return symbol && symbol->keyword_; }
void lookupInEnvironments(U_val* out, U_symbol* symbol, U_map* env);
int lookupBoolInEnvironments(U_symbol* symbol, U_map* env, bool* out);
int lookupIntInEnvironments(U_symbol* symbol, U_map* env, int32_t* out);
int lookupDoubleInEnvironments(U_symbol* symbol, U_map* env, double* out);
U_map* lookupMapInEnvironments(U_symbol* symbol, U_map* env);

// ---- Native definitions (u_evaluator_native.cpp) ----------------------------
// The process-wide record of functions the machine may call: a pointer found
// in a function map is called only when it was registered with that role.
// RolePure marks native functions that only compute the register (or raise)
// from their arguments (values, or forms for one that does not evaluate its
// arguments): no frames, environments, evaluations or effects.
enum NativeRole : uint8_t { RoleNative = 1, RoleMacro = 2, RoleStep = 4, RolePure = 8 };
void registerNativeHandle(const void* function, NativeRole role);
bool isNativeHandle(const void* function, NativeRole role);
// Every role the function was registered with (0 for none).
uint8_t nativeRoles(const void* function);
// Built-ins whose application to two integers the machine computes itself,
// with the very value the built-in gives: sums, differences and products wrap
// at 32 bits, comparisons answer true or false.
enum IntegerOperation : uint8_t {
  IntegerNone,
  IntegerAdd,
  IntegerSubtract,
  IntegerMultiply,
  IntegerEqual,
  IntegerNotEqual,
  IntegerLess,
  IntegerLessOrEqual,
  IntegerGreater,
  IntegerGreaterOrEqual,
  IntegerLogAnd,
  IntegerLogIor,
  IntegerLogXor,
};
void registerIntegerOperation(const void* function, IntegerOperation operation);
IntegerOperation integerOperationOf(const void* function);
template <class F>
inline void* functionPointerValue(F f) {
  return reinterpret_cast<void*>(f);
}
U_val& newFunctionMap(U_val* out, const U_val& config, U_nativeFunction function);
U_array* newClosureConfig(U_map* env, const U_val& body, U_array* parameters);
void unpackClosureConfig(const U_val& config, U_map** env, U_val* body, U_array** parameters);
void registerStepLabel(U_map* env, const void* function, U_symbol* name);
void registerEvaluatorLabels(U_map* env);

// ---- Built-ins (u_bindings*.cpp, u_evaluator_forms*.cpp, _quote.cpp) ---------
void defineArithmeticBuiltins(U_map* env);
void defineRegisteredBuiltins(U_map* env);
void defineCoreBuiltins(U_map* env);
void defineSpecialForms(U_map* env);
void defineQuoteBuiltins(U_map* env);
void registerSpecialFormLabels(U_map* env);
void registerMacroLabels(U_map* env);
// The default macro function: expands every argument, never the head.
void macroExpandArgs(U_array* form, const U_val& config, U_evaluator* ev);
// The application of closures.
void evalLambda(U_array* args, const U_val& config, U_evaluator* ev);
void evalLambdaBody(U_val& value, const U_val& datum, U_evaluator* ev);
// True when applying the closure now would be a tail call of its running
// activation (its body is the top frame's datum).
bool isTailCall(const U_evaluator* ev, const U_evaluator::Callee& callee);

// A built-in that a source unit adds to every evaluator without editing a
// central table: a static node links itself into the list at start-up.
struct U_builtinRegistration {
  U_symbol* symbol;
  U_nativeFunction function;
  U_builtinRegistration* next;
  // Registered with RolePure as well.
  bool pure;

  U_builtinRegistration(U_symbol* s, U_nativeFunction f, bool isPure = false);
  static inline U_builtinRegistration* head = nullptr;
  static inline U_builtinRegistration* tail = nullptr;
};

// ---- Harness (u_evaluator_self_test_support.cpp) ------------------------------
// Evaluates the text on a private evaluator for at most 200 steps and
// compares the readable form of the result with the expected text: true when
// they differ or an error was raised. *outText (when given) gets the interned
// readable form of the result.
bool testEvaluate(bool verbose, const char16_t* expression, const char16_t* expected, const char16_t** outText,
                  U_array* bindings);
int32_t lastTestMaxFrames();
int32_t lastTestEnvironmentsCreated();
constexpr int32_t kTestEvaluateStepLimit = 200;

// Self-tests of built-ins (u_bindings_self_tests.cpp).
int testPprint();
int testQprint();
int testSprint();
int testLogIor();
int testLogXor();
int testLogAnd();
int testLogNot();
int testZero();
int testMprint();

}  // namespace U

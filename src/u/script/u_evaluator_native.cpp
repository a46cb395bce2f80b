// Native definitions: function maps and closure records, the labels traces
// print for native functions, and the record of the functions the machine
// may call. Function maps are ordinary maps that scripts can build and edit,
// so a pointer found in one is called only when the program registered that
// very function for that role; anything else (an address read from text, a
// pointer made by a script) never becomes a jump.
#include <cstdlib>
#include <cstring>

#include "u/script/u_evaluator.h"
#include "u/script/u_evaluator_lists.h"
#include "u/script/u_evaluator_maps.h"
#include "u/script/u_evaluator_symbols.h"

namespace {

// Open addressing over a power-of-two table; entries are never removed.
struct HandleTable {
  struct Entry {
    const void* function;
    uint8_t roles;
    U::IntegerOperation integerOperation;
  };
  Entry* entries = nullptr;
  uint32_t capacity = 0;
  uint32_t count = 0;

  static uint32_t hashOf(const void* p) {
    uint64_t x = reinterpret_cast<uintptr_t>(p);
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    return static_cast<uint32_t>(x);
  }

  Entry* find(const void* p) const {
    if (!capacity) return nullptr;
    for (uint32_t i = hashOf(p) & (capacity - 1);; i = (i + 1) & (capacity - 1)) {
      if (entries[i].function == p) return &entries[i];
      if (!entries[i].function) return nullptr;
    }
  }

  void grow() {
    uint32_t fresh = capacity ? capacity * 2 : 256;
    auto* table = static_cast<Entry*>(std::calloc(fresh, sizeof(Entry)));
    if (!table) U_PANIC(u"U_evaluator: out of memory for the native function table");
    for (uint32_t i = 0; i < capacity; ++i) {
      if (!entries[i].function) continue;
      uint32_t j = hashOf(entries[i].function) & (fresh - 1);
      while (table[j].function) j = (j + 1) & (fresh - 1);
      table[j] = entries[i];
    }
    std::free(entries);
    entries = table;
    capacity = fresh;
  }

  Entry* add(const void* p, uint8_t role) {
    if (Entry* e = find(p)) {
      e->roles |= role;
      return e;
    }
    if ((count + 1) * 2 > capacity) grow();
    uint32_t i = hashOf(p) & (capacity - 1);
    while (entries[i].function) i = (i + 1) & (capacity - 1);
    entries[i] = Entry{p, role, U::IntegerNone};
    ++count;
    return &entries[i];
  }
};

// Constant-initialised, so that the check on every call needs no guard.
constinit HandleTable handleTable;

HandleTable& handles() { return handleTable; }

void* pointerAtKey(const U_map* f, U_symbol* key) {
  const U_mapSlot* slot = f->findSlot(U_mapKey(static_cast<const U_symbol*>(key)));
  return slot && slot->value.isPointer() ? slot->value.u_.ptr : nullptr;
}

// The roles of the functions asked about lately, by address: a call needs
// them every time, and a few functions make up most calls.
struct RoleMemo {
  const void* function;
  uint8_t roles;
};
constexpr uint32_t kRoleMemoSize = 64;
constinit RoleMemo roleMemo[kRoleMemoSize]{};

RoleMemo& roleMemoOf(const void* function) {
  return roleMemo[(reinterpret_cast<uintptr_t>(function) >> 4) & (kRoleMemoSize - 1)];
}

}  // namespace

// Kept with the function's roles; read only when a function map is decoded
// afresh.
void U::registerIntegerOperation(const void* function, IntegerOperation operation) {
  if (!function) return;
  handles().add(function, 0)->integerOperation = operation;
}

U::IntegerOperation U::integerOperationOf(const void* function) {
  const HandleTable::Entry* e = function ? handles().find(function) : nullptr;
  return e ? e->integerOperation : IntegerNone;
}

void U::registerNativeHandle(const void* function, NativeRole role) {
  if (!function) return;
  handles().add(function, role);
  roleMemoOf(function) = RoleMemo{nullptr, 0};
}

bool U::isNativeHandle(const void* function, NativeRole role) { return (nativeRoles(function) & role) != 0; }

uint8_t U::nativeRoles(const void* function) {
  if (!function) return 0;
  RoleMemo& memo = roleMemoOf(function);
  if (memo.function == function) return memo.roles;
  const HandleTable::Entry* e = handles().find(function);
  memo = RoleMemo{function, e ? e->roles : uint8_t(0)};
  return memo.roles;
}

U_nativeFunction U_evaluator::nativeFunctionOf(const U_map* f) {
  void* p = U_evaluatorMaps::pointerOf(U_evaluatorMaps::functionSlots(f));
  return U::isNativeHandle(p, U::RoleNative) ? reinterpret_cast<U_nativeFunction>(p) : nullptr;
}

// *present tells whether the map names a macro at all (a non-null pointer),
// so that a forged one can be reported instead of being taken for none.
U_macroFunction U_evaluator::macroFunctionOf(const U_map* f, bool* present) {
  void* p = pointerAtKey(f, ES::U_macroFuncPointer);
  *present = p != nullptr;
  return U::isNativeHandle(p, U::RoleMacro) ? reinterpret_cast<U_macroFunction>(p) : nullptr;
}

// ---- Function maps -------------------------------------------------------------------

void U_evaluator::defineFunction(U_symbol* name, U_nativeFunction function, bool evalArgs) {
  U_map::defineBuiltin(env_, name, function, evalArgs, U::macroExpandArgs, U_val());
}

void U_evaluator::defineFunctionWithConfig(U_symbol* name, U_nativeFunction function, bool evalArgs,
                                           const U_val& config) {
  U_map::defineBuiltin(env_, name, function, evalArgs, U::macroExpandArgs, config);
}

U_val& U::newFunctionMap(U_val* out, const U_val& config, U_nativeFunction function) {
  U::registerNativeHandle(functionPointerValue(function), RoleNative);
  U_val f(false, new U_map);
  U_map* m = f.u_.map;
  m->setAtKey(S::u_name.get(), U_val(ES::lambda.get()));
  m->setAtKey(ES::U_funcPointer.get(), U_val(functionPointerValue(function)));
  m->setAtKey(ES::U_funcEvalArgs.get(), U_val(true));
  m->setAtKey(ES::U_funcConfig.get(), config);
  m->giveFunctionSerial();
  *out = std::move(f);
  return *out;
}

U_array* U::newClosureConfig(U_map* env, const U_val& body, U_array* parameters) {
  auto* record = new U_array;
  record->push(U_val(env));
  record->push(body);
  record->push(U_val(parameters));
  return record;
}

void U::unpackClosureConfig(const U_val& config, U_map** env, U_val* body, U_array** parameters) {
  U_array* record = config.isArray() ? config.u_.array : nullptr;
  *env = record ? record->mapAtIndexZ(0) : nullptr;
  *body = record ? record->valAtIndex(1) : U_val();
  *parameters = record ? record->arrayAtIndexZ(2) : nullptr;
}

// ---- Labels ----------------------------------------------------------------------------

void U::registerStepLabel(U_map* env, const void* function, U_symbol* name) {
  if (!env || !function) return;
  U_map* root = rootEnvironment(env);
  U_map* labels = root->mapAtKey(ES::U_labels.get());
  if (!labels) {
    U_val fresh(false, new U_map);
    labels = fresh.u_.map;
    root->setAtKey(ES::U_labels.get(), fresh);
  }
  labels->setAtKey(const_cast<void*>(function), U_val(name));
}

namespace {

void registerStep(U_map* env, U_stepFunction step, U_symbol* name) {
  U::registerNativeHandle(U::functionPointerValue(step), U::RoleStep);
  U::registerStepLabel(env, U::functionPointerValue(step), name);
}

}  // namespace

void U::registerEvaluatorLabels(U_map* env) {
  registerStep(env, U::evalExpr, ES::evalExpr);
  registerStep(env, U::macroExpand1Expr, ES::macroExpand1Expr);
  registerStep(env, U::macroExpand1NestedExpr, ES::macroExpand1NestedExpr);
  registerStep(env, U::initialEval, ES::initialEval);
  registerStep(env, U::initialMacroExpand1, ES::initialMacroExpand1);
  registerStep(env, U::initialMacroExpand, ES::initialMacroExpand);
  registerStep(env, U::initialMacroExpandAndEval, ES::initialMacroExpandAndEval);
  registerStep(env, U::macroExpandIterate, ES::macroExpandIterate);
  registerStep(env, U::macroExpandAndEvalIterate, ES::macroExpandAndEvalIterate);
}

// ---- Lists the machine keeps for reuse, for the forms' own data ----------------------
// (Here rather than beside the machine's own hand-backs in u_evaluator.cpp,
// whose hot paths the compiler lays out better without these.)

U_array* U_evaluator::takeArguments(uint32_t n) {
  return U_evaluatorLists::takeList(spareArguments_, numSpareArguments_, n);
}

// The machine's hand-back of an argument list (see handBackList in
// u_evaluator.cpp) for lists whose counted values are maps and arrays (the lists
// of let and its datum); a list with any other counted value is let go
// whole.
void U_evaluator::handBackArguments(U_array* list) {
  if (list->refCount() != 1 || list->kind() != U_array::KindValues || !list->hasStorage() ||
      list->physicalLength() > kSpareArgumentsCapacity || list->slotOf(0) != 0 ||
      numSpareArguments_ >= kMaxSpareArguments) {
    U_array::release(list);
    return;
  }
  U_val* slots = list->valueSlots();
  uint32_t n = list->length();
  for (uint32_t i = 0; i < n; ++i) {
    int32_t tag = slots[i].tag_;
    if (U_val::isCountedTag(tag) && tag != U_val::TagArray && tag != U_val::TagMap) {
      U_array::release(list);
      return;
    }
  }
  list->commitLength(0);
  for (uint32_t i = 0; i < n; ++i) {
    if (slots[i].tag_ == U_val::TagArray) {
      U_array::release(slots[i].u_.array);
    } else if (slots[i].tag_ == U_val::TagMap) {
      U_map::release(slots[i].u_.map);
    }
  }
  // Letting the values go may have run code that kept lists of its own.
  if (numSpareArguments_ >= kMaxSpareArguments) {
    U_array::release(list);  // empty: freed at once
    return;
  }
  spareArguments_[numSpareArguments_++] = list;
}

// Environments of the evaluator: maps from symbols to values chained through
// U_parentEnv up to the global environment; making and switching them,
// binding parameters and variables, and the lookup family. Scripts can
// rebind U_parentEnv like any variable, so every walk up a chain is bounded
// and a chain that runs in a circle ends as if the symbol were unbound.
#include "u/script/u_evaluator.h"
#include "u/script/u_evaluator_builtins.h"
#include "u/script/u_evaluator_maps.h"
#include "u/script/u_evaluator_symbols.h"

namespace {

using U_evaluatorMaps::appendNewSymbol;
using U_evaluatorMaps::findBinding;
using U_evaluatorMaps::findSymbol;
using U_evaluatorMaps::kMaxChainLength;

}  // namespace

bool U::isBindableFormal(const U_symbol* symbol) { return symbol && symbol != ES::rest.get(); }

U_map* U::parentEnvironment(const U_map* env) { return env ? U_evaluatorMaps::parentOf(env) : nullptr; }

U_map* U::rootEnvironment(U_map* env) {
  uint32_t depth = 0;
  for (U_map* parent; (parent = parentEnvironment(env)) && depth < kMaxChainLength; ++depth) env = parent;
  return env;
}

U_map* U::findBindingEnvironment(U_symbol* symbol, U_map* env) {
  if (!symbol) return nullptr;
  U_mapKey key(static_cast<const U_symbol*>(symbol));
  uint32_t depth = 0;
  for (U_map* e = env; e && depth < kMaxChainLength; e = parentEnvironment(e), ++depth)
    if (e->findSlot(key)) return e;
  return nullptr;
}

// ---- Making and switching environments ------------------------------------------------

void U_builtins::bindSymbol(U_map* env, U_symbol* symbol, const U_val& value) {
  if (symbol && env->numBuckets_ == 0) {
    if (U_mapSlot* slot = const_cast<U_mapSlot*>(findSymbol(env, symbol))) {
      U_evaluatorMaps::assignCopy(slot->value, value);
      return;
    }
    U_mapNode& node = env->inlineNode_;
    if (node.used_ < U_mapNode::kNumSlots && node.used_ == env->count_) {
      appendNewSymbol(node, symbol, value);
      ++env->count_;
      return;
    }
  }
  env->setAtKey(symbol, value);
}

U_map* U_evaluator::newEnvironment(U_map* parent) {
  U_map* env = U_map::newRecycled();
  if (parent) U_evaluatorMaps::placeParentFirst(env, parent);
  ++numEnvironmentsCreated_;
  return env;
}

void U_evaluator::setEnvironment(U_map* env) {
  if (env == env_) return;
  if (env) env->refCount_++;
  U_map* old = env_;
  env_ = env;
  if (old) U_map::release(old);
}

void U_evaluator::releaseEnvironment(U_map*& env) {
  if (!env) return;
  U_map* doomed = env;
  env = nullptr;
  U_map::release(doomed);
}

void U_evaluator::keepForCycleCollection(U_map* map) {
  if (!map) return;
  if (!cycleCandidates_) cycleCandidates_ = new U_array;
  U_array* c = cycleCandidates_;
  for (uint32_t i = 0; i < c->length(); ++i) {
    const U_val& e = c->valueSlots()[c->slotOf(i)];
    if (e.isMap() && e.u_.map == map) return;
  }
  c->push(U_val(map));
}

int U_evaluator::setVariable(U_symbol* symbol, const U_val& value, bool local) {
  U_map* env = local ? env_ : globalEnv_;
  if (!env_ || !env || !symbol) return 1;
  env->setAtKey(symbol, value);
  return Ok;
}

// Formal i takes argument i (undefined when missing); the formal after rest
// takes an array of the remaining arguments. Extra arguments are ignored.
// (Closure calls bind the common cases themselves; see U::evalLambda.)
void U::bindParameters(U_map* env, U_array* parameters, U_array* arguments) {
  if (!env || !parameters) return;
  uint32_t numArgs = arguments ? arguments->length() : 0;
  uint32_t n = parameters->length();
  U_symbol* rest = ES::rest.get();
  for (uint32_t i = 0; i < n; ++i) {
    U_symbol* formal = parameters->symbolAtIndexZ(i);
    if (!formal) continue;
    if (formal == rest) {
      U_symbol* target = parameters->symbolAtIndexZ(i + 1);
      if (!target) return;
      U_val remaining(false, new U_array);
      for (uint32_t j = i; j < numArgs; ++j) remaining.u_.array->push(arguments->elementAsValue(j));
      env->setAtKey(target, remaining);
      return;
    }
    U_val value = i < numArgs ? arguments->elementAsValue(i) : U_val();
    // Binding again in an activation (a tail call): the key is there.
    U_mapSlot* slot = const_cast<U_mapSlot*>(findSymbol(env, formal));
    if (slot) {
      slot->value = std::move(value);
    } else {
      env->setAtKey(formal, value);
    }
  }
}

// ---- Lookups -----------------------------------------------------------------------------

void U::lookupInEnvironments(U_val* out, U_symbol* symbol, U_map* env) {
  if (isKeyword(symbol)) {
    *out = U_val(symbol);
    return;
  }
  const U_mapSlot* s = findBinding(symbol, env);
  if (s) {
    U_evaluatorMaps::assignCopy(*out, s->value);
  } else {
    *out = U_val();
  }
}

int U::lookupBoolInEnvironments(U_symbol* symbol, U_map* env, bool* out) {
  const U_mapSlot* s = findBinding(symbol, env);
  if (!s) return 1;
  *out = s->value.isTruthy();
  return Ok;
}

int U::lookupIntInEnvironments(U_symbol* symbol, U_map* env, int32_t* out) {
  const U_mapSlot* s = findBinding(symbol, env);
  if (!s) return 1;
  if (s->value.isInt()) {
    *out = s->value.u_.i;
  } else if (s->value.isDouble()) {
    *out = U::truncateDoubleToInt(s->value.u_.d);
  } else {
    return 1;
  }
  return Ok;
}

int U::lookupDoubleInEnvironments(U_symbol* symbol, U_map* env, double* out) {
  const U_mapSlot* s = findBinding(symbol, env);
  return s ? s->value.doublePermissive(out) : 1;
}

U_map* U::lookupMapInEnvironments(U_symbol* symbol, U_map* env) {
  const U_mapSlot* s = findBinding(symbol, env);
  return s && s->value.isMap() ? s->value.u_.map : nullptr;
}

void U_evaluator::lookup(U_val* out, U_symbol* symbol) const { U::lookupInEnvironments(out, symbol, env_); }

const U_val* U_evaluator::boundValue(U_symbol* symbol) const {
  const U_mapSlot* s = findBinding(symbol, env_);
  return s ? &s->value : nullptr;
}

int U_evaluator::lookupInto(U_val* out, U_symbol* symbol) const { return out->setFromBinding(symbol, env_); }

int U_evaluator::lookupBool(U_symbol* symbol, bool* out) const {
  return U::lookupBoolInEnvironments(symbol, env_, out);
}

int U_evaluator::lookupInt(U_symbol* symbol, int32_t* out) const {
  return U::lookupIntInEnvironments(symbol, env_, out);
}

int U_evaluator::lookupDouble(U_symbol* symbol, double* out) const {
  return U::lookupDoubleInEnvironments(symbol, env_, out);
}

int U_evaluator::lookupPointer(void** out, U_symbol* symbol) const {
  const U_mapSlot* s = findBinding(symbol, env_);
  if (!s || !s->value.isPointer()) return 1;
  *out = s->value.u_.ptr;
  return Ok;
}

U_array* U_evaluator::lookupArray(U_symbol* symbol) const {
  if (U::isKeyword(symbol)) return nullptr;
  const U_mapSlot* s = findBinding(symbol, env_);
  return s && s->value.isArray() ? s->value.u_.array : nullptr;
}

U_map* U_evaluator::lookupMap(U_symbol* symbol) const {
  if (U::isKeyword(symbol)) return nullptr;
  return U::lookupMapInEnvironments(symbol, env_);
}

const char16_t* U_evaluator::lookupWideText(U_symbol* symbol) const {
  if (U::isKeyword(symbol)) return nullptr;
  const U_mapSlot* s = findBinding(symbol, env_);
  return s && s->value.isWcs() ? s->value.u_.wcs : nullptr;
}

// Passes over bindings that hold something else, outward along the chain.
U_symbol* U_evaluator::lookupSymbol(U_symbol* symbol) const {
  if (!symbol) return nullptr;
  U_mapKey key(static_cast<const U_symbol*>(symbol));
  uint32_t depth = 0;
  for (U_map* e = env_; e && depth < kMaxChainLength; e = U::parentEnvironment(e), ++depth) {
    const U_mapSlot* s = e->findSlot(key);
    if (s && s->value.isSymbol()) return s->value.u_.sym;
  }
  return nullptr;
}

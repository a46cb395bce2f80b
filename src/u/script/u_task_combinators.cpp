// The all and any combinators over lists of promises. A combined promise
// holds itself and its inputs through its step function until it completes,
// so it stays alive while pending even when nobody else holds it.
#include "u/script/u_task.h"
#include "u/value/u_symbols.h"

namespace {

// The input promise at index i, or null for an input already collected.
std::shared_ptr<U_promise> inputAt(const U_val& promises, uint32_t i) {
  std::shared_ptr<U_promise> p;
  promises.u_.array->valAtIndex(i).getSharedPtr(&p);
  return p;
}

U_val newPromiseArray(const std::vector<std::shared_ptr<U_promise>>& promises) {
  U_val array = U_val::newArray();
  for (const auto& p : promises) array.push(U_val(p));
  return array;
}

}  // namespace

std::shared_ptr<U_promise> U_promise::waitForAll(const std::vector<std::shared_ptr<U_promise>>& promises) {
  std::shared_ptr<U_promise> combined = U::makePromise();
  uint32_t n = uint32_t(promises.size());
  U_val results = U_val::newArray();
  for (uint32_t i = 0; i < n; ++i) results.push(U_val());
  U_val state = U_val::newMap({U_val(S::result.get()), results, U_val(S::promises.get()), newPromiseArray(promises)});
  combined->setStepFunction([self = combined, state, n, counter = uint32_t(0)]() mutable -> bool {
    ++counter;
    U_val inputs = state[U_val(S::promises.get())];
    U_val values = state[U_val(S::result.get())];
    uint32_t done = 0;
    for (uint32_t i = 0; i < n; ++i) {
      std::shared_ptr<U_promise> p = inputAt(inputs, i);
      if (!p) {
        ++done;
      } else if (p->isComplete()) {
        Result2 r = p->getResult();
        if (!r.isOk()) {
          state = U_val(false);
          self->complete(r);
          return false;
        }
        inputs.setAtIndex(i, U_val(false));
        values.setAtIndex(i, r.value_);
        ++done;
      }
    }
    if (done == n) {
      state = U_val(false);
      self->complete(Result2::Ok(values));
      return false;
    }
    // The pass starts one further each step, so no input is starved.
    for (uint32_t j = 0; j < n; ++j) {
      std::shared_ptr<U_promise> p = inputAt(inputs, (counter + j) % n);
      if (p && !p->isComplete() && p->hasStepFunction() && p->stepOnce()) return true;
    }
    return false;
  });
  return combined;
}

std::shared_ptr<U_promise> U_promise::waitForAny(const std::vector<std::shared_ptr<U_promise>>& promises) {
  std::shared_ptr<U_promise> combined = U::makePromise();
  uint32_t n = uint32_t(promises.size());
  // Nothing can complete it: no step function, so that it does not hold
  // itself alive for ever.
  if (n == 0) return combined;
  U_val state = U_val::newMap({U_val(S::promises.get()), newPromiseArray(promises)});
  combined->setStepFunction([self = combined, state, n]() mutable -> bool {
    U_val inputs = state[U_val(S::promises.get())];
    for (uint32_t i = 0; i < n; ++i) {
      std::shared_ptr<U_promise> p = inputAt(inputs, i);
      if (!p) continue;  // a missing input never completes
      if (p->isComplete()) {
        Result2 r = p->getResult();
        state = U_val(false);
        self->complete(r);
        return false;
      }
      if (p->hasStepFunction() && p->stepOnce()) return true;
    }
    return false;
  });
  return combined;
}

// Forms whose value comes without a frame: values, variables and
// applications of pure built-ins to such forms, evaluated at once.
#include <new>

#include "u/script/u_evaluator_heads.h"

using namespace U_evaluatorHeads;

namespace {

// The argument list of a pure application at a nesting depth: the machine's
// own list for that depth, emptied when the call is over and kept unless the
// call left it shared or laid out otherwise (then it is let go, and the next
// application at that depth makes a new one). Pure built-ins never start
// evaluations, so a depth's list is free whenever an application at that
// depth begins.
struct PureArguments {
  U_array*& own;
  U_array* args;

  PureArguments(U_evaluator* ev, int32_t depth, uint32_t n) : own(ev->pureArguments_[depth]), args(own) {
    if (!args || args->physicalLength() < n) {
      if (args) U_array::release(args);
      args = own = new U_array;
      args->toValueStorage();
      args->reserve(n < 4 ? 4 : n);
    }
  }
  [[gnu::always_inline]] ~PureArguments() {
    U_array* a = args;
    const U_val* slots = a->kind() == U_array::KindValues ? contiguousValues(a) : nullptr;
    if (a->refCount() != 1 || slots != a->valueSlots()) {
      own = nullptr;
      U_array::release(a);
      return;
    }
    uint32_t n = a->length();
    a->commitLength(0);
    for (uint32_t i = 0; i < n; ++i) {
      const U_val& v = slots[i];
      if (v.tag_ == U_val::TagMap || v.tag_ == U_val::TagArray || v.tag_ == U_val::TagSharedPtr)
        const_cast<U_val&>(v).release();
    }
  }
  PureArguments(const PureArguments&) = delete;
  PureArguments& operator=(const PureArguments&) = delete;
};

}  // namespace

bool U_evaluator::valueAtOnce(const U_val& form, int32_t depth, Callee* headOut) {
  if (!needsFrames(form)) {
    setImmediate(this, form);
    return true;
  }
  if (hasError_ || depth >= kMaxPureNesting) return false;
  U_array* f = form.u_.array;
  uint32_t n = f->length();
  if (n == 0 || n > kMaxApplicationLength || f->kind() != U_array::KindValues) return false;
  const U_val* elements = contiguousValues(f);
  if (!elements) return false;
  Callee local;
  Callee& head = headOut ? *headOut : local;
  // Borrowed: nothing below changes a binding before the call, and the
  // call needs only the function and its configuration.
  if (!resolveHead(elements[0], &head) || !isPure(head)) return false;
  // These read the form before they set the register.
  if (applyIntegerOperation(this, head, elements, n) || applyQuote(this, head, elements, n)) return true;
  U_val hold(f);  // form may live only in the register
  PureArguments lease(this, depth, n - 1);
  U_array* a = lease.args;
  for (uint32_t i = 1; i < n; ++i) {
    const U_val& element = elements[i];
    U_val* slot = a->valueSlots() + (i - 1);
    if (!head.evalArgs) {
      new (slot) U_val(element);
    } else if (needsFrames(element)) {
      if (!valueAtOnce(element, depth + 1)) return false;
      new (slot) U_val(std::move(value_));
    } else {
      constructImmediate(this, element, slot);
    }
    a->commitLength(i);
  }
  ++nativeDepth_;
  // Borrowed: a pure built-in changes no map.
  reinterpret_cast<U_nativeFunction>(head.pointer)(a, head.config ? *head.config : kUndefinedValue, this);
  --nativeDepth_;
  if (hasError_) {
    // The general path raises it again, with its frames.
    hasError_ = false;
    value_ = U_val();
    return false;
  }
  return true;
}

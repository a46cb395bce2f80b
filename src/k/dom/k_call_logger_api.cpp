// The call log: recording calls with interned texts, and looking them up.
#include "k/dom/k_call_logger_api.h"

#include "u/text/u_string.h"
#include "u/value/u_intern.h"

namespace {

// Two null texts are equal, and null differs from any text, the empty one included.
bool sameText(const char16_t* a, const char16_t* b) {
  if (!a || !b) return a == b;
  while (*a && *a == *b) ++a, ++b;
  // The loop stops at the first difference or at the end of a, so a prefix is told apart here:
  // "ab" against "abc" compares the terminator with 'c' and is unequal.
  return *a == *b;
}

// A borrowed wide text becomes its interned copy; other values stay.
U_val stable(const U_val& v) { return v.isWcs() ? U_val(U::internString(v.u_.wcs)) : v; }

}  // namespace

K_callLoggerApi::K_callLoggerApi()
    : arguments_(new U_array), names_(new U_array), records_(new U_array), empty_(new U_array) {}

K_callLoggerApi::~K_callLoggerApi() {
  U_array::release(arguments_);
  U_array::release(names_);
  U_array::release(records_);
  U_array::release(empty_);
}

void K_callLoggerApi::record(const char16_t* name, std::initializer_list<U_val> values) {
  if (countingOnly_) {
    // A null name is filed as the empty text, as in the recording branch below, so both share one
    // count.
    name = name ? name : u"";
    for (auto& [counted, count] : counts_)
      if (counted == name || sameText(counted, name)) {
        ++count;
        return;
      }
    // Interned because the entry outlives the call, while the caller's text need not.
    counts_.emplace_back(U::internString(name), 1);
    return;
  }
  const char16_t* interned = U::internString(name ? name : u"");
  names_->push(U_val(interned));
  U_array* args = empty_;
  if (values.size() > 0) {
    args = new U_array;
    for (const U_val& v : values) args->push(stable(v));
  }
  arguments_->push(U_val(args));
  // The list's reference now keeps the new array alive for the loop below. The shared empty array
  // is left alone: that reference belongs to the log until its destructor.
  if (args != empty_) U_array::release(args);
  U_array* recordArray = new U_array;
  recordArray->push(U_val(interned));
  for (uint32_t i = 0; i < args->length(); ++i) recordArray->push(args->valAtIndex(i));
  records_->push(U_val(false, recordArray));
}

U_array* K_callLoggerApi::renderOpArguments(const char16_t* name, int32_t n) const {
  int32_t seen = 0;
  for (uint32_t i = 0; i < names_->length(); ++i) {
    if (!sameText(names_->wcsAtIndexZ(i), name)) continue;
    // Only matching names advance seen: for n = 1 the first match compares 0 and is passed over,
    // the second compares 1 and is returned. A negative n never matches and ends at the empty
    // array.
    if (seen++ == n) return arguments_->arrayAtIndexZ(i);
  }
  return empty_;
}

int32_t K_callLoggerApi::renderOpCount(const char16_t* name) const {
  int32_t count = 0;
  // Both sources are summed because the mode can change during a log's life: two recorded calls
  // followed by three counted ones give 5.
  for (const auto& [counted, n] : counts_)
    if (sameText(counted, name)) count += n;
  for (uint32_t i = 0; i < names_->length(); ++i)
    if (sameText(names_->wcsAtIndexZ(i), name)) ++count;
  return count;
}

int32_t K_callLoggerApi::countRenderOps(const char16_t* name, const U_array* records) {
  int32_t count = 0;
  for (uint32_t i = 0; records && i < records->length(); ++i) {
    U_val record = records->valAtIndex(i);
    if (!record.isArray() || record.u_.array->length() == 0) continue;
    U_val first = record.u_.array->valAtIndex(0);
    const char16_t* text =
        (first.isWcs() || (first.isArray() && first.u_.array->isString())) ? first.getWcsPermissive() : nullptr;
    if (text && sameText(text, name)) ++count;
  }
  return count;
}

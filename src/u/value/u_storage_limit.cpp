// Refused storage requests (see u_storage_limit.h).
#include "u/value/u_storage_limit.h"

#include "u/value/u_val.h"

void U::refuseStorage(const char* file, int line, const char16_t* what, double amount) {
  if (U_storageRefusalScope::active()) throw U_storageRefused{what, amount};
  U::panic(file, line, U_array{U_val(what), U_val(amount)});
}

void U::checkScriptAllocation(const char* file, int line, size_t bytes, const char16_t* what) {
  if (bytes > kMaxScriptAllocationBytes && U_storageRefusalScope::active())
    refuseStorage(file, line, what, double(bytes));
}

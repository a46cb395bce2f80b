// Map storage.
#include "u/u_val.h"

U_map::U_map() = default;
U_map::~U_map() = default;

void U_map::free(U_map* m) { delete m; }

// The registration records of the platform script functions: one static
// record per built-in of the built-in table, linked into one list before main
// by the table's generated registrations. The evaluator installs the list
// (U_evaluator::definePlatformFunctionTable); nothing changes it after
// start-up.
#pragma once

#include "u/value/u_val.h"

struct K_platformFunctionNode {
  U_symbol* name;
  U_nativeFunction function;
  // true: the arguments are evaluated before the call; false: the function
  // receives the argument forms as written.
  bool evaluateArgs;
  K_platformFunctionNode* next;
};

struct K_platformFunctionList {
  // Stores the values in the record (static storage, so next is null), links
  // it behind the last record and answers it.
  static K_platformFunctionNode* append(K_platformFunctionNode* record, U_symbol* name, U_nativeFunction function,
                                        bool evaluateArgs);
  // Constant-initialised: registrations run during static initialisation, in
  // whatever order the units' initialisers come.
  static constinit inline K_platformFunctionNode* first = nullptr;
  static constinit inline K_platformFunctionNode* last = nullptr;
};

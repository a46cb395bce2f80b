// Vey_sessionChains: the chains and groups of a script session: binding
// the selected events into one chain and breaking it, grouping them below
// the edit group, dissolving and renaming that level, entering and leaving
// groups, and the answers about the selection's chains.
#pragma once

#include <cstdint>
#include "u/math/u_math.h"
#include "u/value/u_val.h"

class K_table;
class U_array;
class U_map;
class Vey_sessionCore;

class Vey_sessionChains {
 public:
  explicit Vey_sessionChains(Vey_sessionCore& core) : core_(core) {}
  Vey_sessionChains(const Vey_sessionChains&) = delete;
  Vey_sessionChains& operator=(const Vey_sessionChains&) = delete;

  // ---- Chains and groups (vey_session_chains.cpp) ------------------------------------
  // Script session. Each change is one undo step, then a rebuild of the rows.
  // The selected rows take the smallest chain number no row uses; 0 without
  // change when they form one chain already; 1 without a selection.
  int combineAsChain();
  // The chained selected rows lose chainRef, externalDelay and
  // chainDeviceVdl; 1 without a selection.
  int breakApartChain();
  // The selected events go into a group of the name just below the edit
  // level; 1 for a null name or one that is not plain symbol text.
  int combineAsGroup(U_symbol* name);
  // The command's form: a text or a symbol, trimmed and lower-cased; 1 for
  // a name that is then empty or holds a blank or a quoting character.
  int combineAsGroupNamed(const U_val& name);
  // *out a new path: the common prefix of the row's path and the edit group,
  // the name, the rest of the row's path. 1 for a bad name.
  static int newGroupPathWithGroup(U_array** out, U_array* path, U_array* editGroup, U_symbol* name);
  // The group of the sid (-1: the groups of the selected events) dissolves
  // one level below the edit group.
  int breakApartGroup(int32_t sid);
  // The edit group goes one level down, into the event's effective group.
  int editGroup(int32_t sid);
  // The edit group goes one level up (the innermost group is left), the
  // filter bar following, with the collapse sound; 1 at top level.
  int popEditGroup();
  // The group of the sid, one level below the edit group, takes the name.
  int renameGroup(int32_t sid, const char16_t* name);
  // 0 and the effective group (null at the edit level) of the event.
  int nonNullEffectiveGroupSignature(U_symbol** out, int32_t sid);
  // A new map: group = a copy of the edit group when asked and there is one.
  U_val newEditGroupProperties(bool withEditGroup);
  // A new map of numEvents, numChainRefs and
  // numChainRefsWithFactoryChainPartNumbers over the selected rows.
  U_val eventSelectionMetrics();

 private:
  Vey_sessionCore& core_;
};

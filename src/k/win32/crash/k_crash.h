// Crashes of chosen kinds, caused on request, so that the whole crash path
// (handler, crash log, named events, the agent's report) can be exercised on
// a running program. Kinds are keyword symbols compared by identity:
// :dereference_null, :call_die, :throw_std_exception, :hang, :throw_0; any
// other kind is taken as :call_die after a warning.
#pragma once

class U_symbol;

// Logs the kind and the place, then crashes here, or with the place
// :new_thread ends the program through a panic (crashing on another thread
// is not offered). Never returns.
[[noreturn]] void CRASH(U_symbol* kind, U_symbol* where);
// Logs the kind and acts on it. Every kind ends the process; :hang only by a
// kill from outside.
[[noreturn]] void doCrash(U_symbol* kind);

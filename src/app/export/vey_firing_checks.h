// The firing checks of an export. A controller next to live product fires
// what its script says, so before any bucket is made every row a script
// would fire is checked against its controller: its address must be one the
// module type's template and the controller's sections can hold, written
// as the check read it, and its time must read and lie between the show's
// start and the controller's longest show. A pin fired at several times is
// no fault here: controllers fire a cue again (flames, DMX devices, re-fired
// cues), and each exporter writes it as its controller takes it (a cue a
// time, or the first time reported). A row that breaks a rule is named in a
// message of its own and the script is refused: nothing of it is written
// and the previous file stays.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class Vey_exportShowApi;
struct Vey_exportRun;
struct Vey_exportStageValues;

namespace Vey_firingChecks {

// The rules' messages.
inline constexpr const char16_t* kInvalidAddress = u"||Invalid address";
inline constexpr const char16_t* kBeforeShowStart = u"||Time before the show's start";
inline constexpr const char16_t* kPastControllerLimit = u"||Time past the controller's limit";
inline constexpr const char16_t* kTimeUnreadable = u"||Time that could not be read";

// Checks the run's rows (the validated copy) and the rows whose addresses
// did not read (unreadable, may be null): every offending row is taken out
// of run.rows and named in run.problems with the rule it breaks, and the run
// is refused. Rows of module types whose rails and pins name channels (DMX
// devices) are not held to the module's range. True when a row broke a rule.
bool checkRows(Vey_exportRun& run, const Vey_exportStageValues& values, U_array* unreadable);

// Whether a rail number read under the template names a module the
// controller has: the module field's range, or, for a controller with
// sections of sectionOffset modules, that range in one of sections 1 to 9.
// Templates of one field have no module and always pass.
bool moduleInRange(const char16_t* templateText, uint32_t rail, int32_t sectionOffset);

// A message naming the row by its time (as the script table shows it, else
// in milliseconds), position, part and address, then the rule:
// "||<time> (position P, part N, rail R, pin Q) <rule>". Without a show
// the row is not named: "Show=NULL (test case) <rule>".
U_val rowRuleMessage(Vey_exportShowApi* show, const char16_t* rule, U_map* row);

}  // namespace Vey_firingChecks

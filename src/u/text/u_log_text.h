// The text a log line made of values logs as.
#pragma once

#include "u/value/u_val.h"

namespace U {

// The text a parts array logs as (before encoding), new (count 1): a leading
// wide-text format applied to the rest, or every part in display form one
// after another.
U_array* newLogText(const U_array& parts);

}  // namespace U

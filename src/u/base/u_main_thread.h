// The thread that ran the program's start-up, recorded while static values
// are made (before main), so any thread can ask whether it is that one.
#pragma once

#include <cstdint>

namespace U {

uint32_t mainThreadId();

}  // namespace U

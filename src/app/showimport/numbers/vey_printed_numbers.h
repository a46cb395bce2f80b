// The printed texts ("~p") of the numbers the show imports write into their
// tables, each distinct number printed once per thread: times, delays,
// device counts and chain numbers repeat over thousands of rows.
#pragma once

#include <cstdint>
#include <string>

namespace Vey_showImport {

std::u16string printedInt(int32_t n);
// Reals are told apart by their bits: 0.0 and -0.0 print apart.
std::u16string printedReal(double d);

}  // namespace Vey_showImport

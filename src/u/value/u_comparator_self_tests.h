// The built-in self-test of the order of standard angles.
#pragma once

namespace K {
int testCompareOptionalStandardAngle();
}  // namespace K

// Checks both platforms' self-tests run on the text conversions at the
// operating-system boundary: the byte texts newMultiByteText answers, code
// points counted in UTF-16 and UTF-8, and wide text encoded as UTF-8. Each
// answers 0 when every expectation holds, else logs what differed and
// answers the number of failures.
#pragma once

#include <cstddef>

class K_platformApi;

namespace K_textSelfTests {

// Compares a new byte text (0-terminated) with the expected bytes and frees
// it; a null text fails.
int expectNewBytes(const char16_t* what, char* bytes, const char* expected, size_t expectedLength);
// 7-bit text through every encoding the caller names, and back, unchanged.
int checkAsciiRoundTrips(K_platformApi& platform, const char16_t* const* encodings, size_t count);
// What every platform answers alike: the empty text, and null for a
// missing text or name or a negative length.
int checkMultiByteArguments(K_platformApi& platform);
int checkCodePointCounts();
int checkUtf8Encoding();

}  // namespace K_textSelfTests

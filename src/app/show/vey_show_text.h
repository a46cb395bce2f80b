// Small text helpers of the show's fixed-size buffers (hover texts, labels,
// group names): copies that cut at a whole character.
#pragma once

#include <cstddef>

namespace Vey_showText {

// Copies the text into out (capacity in units, terminator included), cut
// where it does not fit, never between the two halves of a surrogate pair.
// Answers the units written; *outCut (may be null) tells whether it was cut.
size_t copyCutWhole(char16_t* out, size_t capacity, const char16_t* text, bool* outCut = nullptr);

}  // namespace Vey_showText

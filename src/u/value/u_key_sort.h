// Stable sorts of plain values (32-bit ints or 64-bit words) in step with a
// parallel array of keys (reals or wide texts): both arrays are permuted
// together so that the keys ascend. Each call works on buffers of its own, so
// the sorts may run inside one another and on several threads at once.
#pragma once

#include <cstdint>

namespace U {

// Reals numerically; a comparison with NaN on either side counts as in order.
int sortIntsByDoubleKeys(int32_t* values, double* keys, uint32_t count);
int sortWordsByDoubleKeys(uint64_t* values, double* keys, uint32_t count);
// Texts by UTF-16 code units taken as unsigned, a text before every longer
// text that begins with it. A null key orders as the empty text.
int sortIntsByWcsKeys(int32_t* values, const char16_t** keys, uint32_t count);
int sortWordsByWcsKeys(uint64_t* values, const char16_t** keys, uint32_t count);

}  // namespace U

// Standard Base64 (the RFC 4648 alphabet, "=" filling the last group) decoded
// from untrusted text, and encoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace U {

// The most encoded bytes a decode takes; longer text is refused.
constexpr size_t kMaxBase64Length = 64 * 1024;

// Decodes count bytes of Base64 into out. Only the alphabet is accepted, with
// "=" only as the last one or two characters of the last group; a count that
// is not a whole number of groups, a stray character or text over the limit
// gives false and an empty out. A count of 1 or less is reported on standard
// output as too short.
bool unbase64(const char* bytes, size_t count, std::vector<uint8_t>* out);

// The Base64 text of count bytes, "=" filling the last group.
std::string base64(const uint8_t* bytes, size_t count);

}  // namespace U

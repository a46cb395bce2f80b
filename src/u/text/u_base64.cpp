// Base64 decoding: every character is looked up by range, never by indexing a
// table with the raw byte, and the output is sized from the checked length.
// The text comes from outside (files, the network): a refusal goes to the
// log, never to standard output, which belongs to the console's user.
#include "u/text/u_base64.h"

#include <utility>

#include "u/value/u_val.h"

namespace {

// The six-bit value of an alphabet character; -1 for anything else.
int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

bool U::unbase64(const char* bytes, size_t count, std::vector<uint8_t>* out) {
  out->clear();
  if (!bytes || count <= 1) {
    U_LOG(u"ERROR: You passed an invalid base64 string (too short). You get NULL back.");
    return false;
  }
  if (count % 4 != 0 || count > kMaxBase64Length) return false;
  size_t fill = 0;
  if (bytes[count - 1] == '=') fill = bytes[count - 2] == '=' ? 2 : 1;
  std::vector<uint8_t> decoded;
  decoded.reserve(count / 4 * 3 - fill);
  for (size_t group = 0; group < count; group += 4) {
    const bool last = group + 4 == count;
    uint32_t bits = 0;
    for (size_t k = 0; k < 4; ++k) {
      const size_t at = group + k;
      int value = sextet(bytes[at]);
      if (value < 0) {
        // "=" only fills the end of the last group.
        if (!(last && bytes[at] == '=' && at >= count - fill)) return false;
        value = 0;
      }
      bits = bits << 6 | uint32_t(value);
    }
    const size_t take = last ? 3 - fill : 3;
    for (size_t k = 0; k < take; ++k) decoded.push_back(uint8_t(bits >> (16 - 8 * k)));
  }
  *out = std::move(decoded);
  return true;
}

std::string U::base64(const uint8_t* bytes, size_t count) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((count + 2) / 3 * 4);
  for (size_t i = 0; i < count; i += 3) {
    const size_t have = count - i < 3 ? count - i : 3;
    uint32_t bits = uint32_t(bytes[i]) << 16;
    if (have > 1) bits |= uint32_t(bytes[i + 1]) << 8;
    if (have > 2) bits |= uint32_t(bytes[i + 2]);
    for (size_t k = 0; k < 4; ++k) out += k <= have ? alphabet[(bits >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

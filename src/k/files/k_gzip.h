// Inflating gzip data held in memory, and whole files read inflated. The sizes a gzip file states about
// itself are not trusted: the output is capped and checked as it is made.
#pragma once

#include <cstdint>

class K_platformApi;

namespace K_gzip {

// The most an inflated file may hold.
constexpr uint32_t kMaxInflatedSize = uint32_t(1) << 30;

// True when the bytes are long enough for a gzip file (7 or more) and begin
// with its magic and the deflate method (1F 8B 08).
bool looksGzipped(const uint8_t* bytes, uint64_t length);

// The inflated bytes of a gzip file of one or more members that ends where the
// bytes end, in a new block (delete[]) of exactly the output's size, grown as
// the output arrives rather than allocated up front. 1 (the outputs untouched)
// for corrupt data, a member whose trailer size does not match, output beyond
// the cap (at most kMaxInflatedSize), trailing bytes that are not a member,
// or a failed allocation.
int newGunzipped(const uint8_t* bytes, uint64_t length, uint8_t** outBytes, uint32_t* outLength,
                 uint32_t cap = kMaxInflatedSize);

// As the platform's newReadBinaryFile, but a gzip file is answered inflated;
// 1 when the file, plain or inflated, would hold more than cap bytes.
int readFileGunzipping(K_platformApi& platform, uint8_t** outBytes, uint32_t* outLength, const char16_t* pathname,
                       uint32_t cap = kMaxInflatedSize);

}  // namespace K_gzip

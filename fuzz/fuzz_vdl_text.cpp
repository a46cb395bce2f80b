// libFuzzer target for the description normaliser and its buffer rewrites.
// The first byte picks the normaliser's three flags, the second seeds the
// capacities the rewrites get; the rest is the description in UTF-8. The
// normaliser must give a text for any input, and every rewrite, given a
// buffer of exactly its capacity (so that AddressSanitizer sees any write
// past it), must leave a terminated text inside it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "u/text/u_char.h"
#include "u/value/u_val.h"
#include "vdl/tokens/vdl_tokens.h"
#include "vdl/vdl_functions.h"
#include "vdl/vdl_parser.h"

namespace {

// A deterministic stream of capacities from the seed byte.
struct Capacities {
  uint32_t state;
  size_t next(size_t low, size_t high) {
    state = state * 1103515245u + 12345u;
    return low + (state >> 8) % (high - low + 1);
  }
};

// The text in a buffer of exactly capacity units (capacity > length).
std::unique_ptr<char16_t[]> bufferWith(const std::u16string& text, size_t capacity) {
  std::unique_ptr<char16_t[]> buffer(new char16_t[capacity]);
  std::memcpy(buffer.get(), text.c_str(), (text.size() + 1) * sizeof(char16_t));
  return buffer;
}

void requireTerminated(const char16_t* buffer, size_t capacity) {
  for (size_t i = 0; i < capacity; ++i)
    if (buffer[i] == 0) return;
  std::abort();
}

using InPlace = int (*)(char16_t*, size_t);

int addPlus(char16_t* b, size_t n) { return Vdl_tokens::addSpacesAroundLetter(b, n, u'+'); }
int rowDigits(char16_t* b, size_t n) { return Vdl_tokens::insertSpacesBetweenWordsAndDigits(b, n, u"row"); }
int markA(char16_t* b, size_t n) { return Vdl_tokens::markLoneLetter(b, n, u'a', u"lita"); }
int wToWi(char16_t* b, size_t) { return Vdl_tokens::convertWSlashToWi(b); }
int cSlash(char16_t* b, size_t) { return Vdl_functions::convertCSlashAndSlashCAndSlashWToWSlash(b); }

const InPlace kInPlace[] = {
    Vdl_tokens::convertLoneWToWithSlash,
    Vdl_tokens::fixSlashAsterisk,
    Vdl_tokens::convertMSlashMToMm,
    markA,
    Vdl_tokens::convertGreaterThanToTo,
    Vdl_tokens::convertDecimalCommasToDots,
    Vdl_tokens::fixProblematicDots,
    Vdl_tokens::convertSecondsWordsToS,
    wToWi,
    Vdl_tokens::convertQuoteMarks,
    Vdl_tokens::dropSecondsSuffixBeforePrefireWords,
    addPlus,
    rowDigits,
    Vdl_tokens::fixNByM,
    Vdl_tokens::addShapeToSingletonLettersThatCouldOnlyBeShapes,
    Vdl_tokens::fixFirstRowToken,
    Vdl_tokens::addMissingPlusses,
    cSlash,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  uint8_t flags = data[0];
  Capacities capacities{data[1]};
  char16_t* decoded = U_char::newWcsFromUtf8(data + 2, size - 2);
  std::u16string text(decoded ? decoded : u"");
  delete[] decoded;

  static Vdl_parser parser(nullptr);
  U_array* ready = Vdl_tokens::newReadyToReadString(parser.vocabulary(), flags & 1, text.c_str(), flags & 2, flags & 4);
  if (!ready || !ready->isString()) std::abort();
  U_array::release(ready);

  size_t n = text.size();
  for (InPlace rewrite : kInPlace) {
    size_t capacity = capacities.next(n + 1, 3 * n + 16);
    auto buffer = bufferWith(text, capacity);
    rewrite(buffer.get(), capacity);
    requireTerminated(buffer.get(), capacity);
  }
  for (auto copy :
       {Vdl_tokens::blessSlash, Vdl_tokens::blessWithSlash, Vdl_tokens::fixMissingTubeLabelsInRowDescriptions}) {
    size_t capacity = capacities.next(1, 2 * n + 16);
    std::unique_ptr<char16_t[]> out(new char16_t[capacity]);
    out[0] = 0;
    copy(out.get(), capacity, text.c_str());
    requireTerminated(out.get(), capacity);
  }
  size_t position = 0;
  Vdl_tokens::bareFiringPatternCodePosition(text.c_str(), n, &position);
  if (!(flags & 8)) {
    std::u16string count(text);
    Vdl_functions::replaceSingletonAsciiLettersNotFollowingDigits(count.data(), count.size(), u' ', u"()", u"zx");
    Vdl_functions::replaceWcharBetweenSingleLetterNotFollowingDigitsAndCaseInsensitiveWord(
        count.data(), count.size(), u' ', u'*', u"()", u"def", u"shape");
  }
  U_val array = U_val::newText(text.c_str());
  Vdl_tokens::convertCAndTAndLAndDToShotAndMtToM(array);
  return 0;
}

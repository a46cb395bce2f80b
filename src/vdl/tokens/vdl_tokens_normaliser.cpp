// The description normaliser: the fixed sequence of rewrites that turns a
// description as people type it into one line of blank-separated words ready
// for the value reader. Each step relies on the ones before it (seconds
// words are shortened before numbers and units are split, quote marks are
// unified before inches and feet become words), so the order is the design.
#include "vdl/tokens/vdl_tokens.h"

#include <string>
#include <vector>

#include "u/text/u_char.h"
#include "u/text/u_string.h"
#include "vdl/tokens/vdl_text_buffer.h"
#include "vdl/vdl_functions.h"

namespace {

struct LetterMarker {
  char16_t letter;
  const char16_t* marker;
};

// Letters that are words of their own in some language, in the order they
// are marked; z and w only where no shape may be meant.
constexpr LetterMarker kWordLetters[] = {
    {u'a', u"lita"}, {u'e', u"lite"}, {u'y', u"lity"}, {u'i', u"liti"}, {u'o', u"lito"}};
constexpr LetterMarker kShapeLetters[] = {{u'z', u"litz"}, {u'w', u"litw"}};

void replaceUnits(char16_t* text, char16_t from, char16_t to) {
  for (; *text; ++text)
    if (*text == from) *text = to;
}

// Replaces every occurrence of the pattern, writing back only when it fits.
void replaceAllIfFits(char16_t* buffer, size_t capacity, const char16_t* pattern, const char16_t* replacement) {
  U_array* replaced = U_string::newReplaceAll(buffer, pattern, replacement);
  Vdl_text::writeIfFits(buffer, capacity, replaced->stringBuffer());
  U_array::release(replaced);
}

// Step 34: numbers apart from the words after them, and stray "*" blanked,
// until a pass blanks no "*".
U_array* newSeparatedNumbers(const char16_t* text, bool keepSlashGroups) {
  U_val exceptions = U_val::newArray({U_val::newText(u"/"), U_val::newText(u"in/"), U_val::newText(u"mm/")});
  std::u16string current(text);
  for (;;) {
    U_array* separated = keepSlashGroups
                             ? U_string::newInsertSpacesAfterNumbersExcept(current.c_str(), exceptions.getArrayZ())
                             : U_string::newInsertSpacesAfterNumbers(current.c_str());
    current = separated->stringBuffer();
    U_array::release(separated);
    bool blanked = false;
    for (size_t i = 0; i < current.size(); ++i) {
      if (current[i] != u'*') continue;
      bool stray = i == 0 || (current[i - 1] == u' ' && i + 1 < current.size() && current[i + 1] != u' ');
      if (stray) {
        current[i] = u' ';
        blanked = true;
      }
    }
    if (!blanked) return U_array::newStringFromWcs(current.c_str());
  }
}

}  // namespace

U_array* Vdl_tokens::newReadyToReadString(const Vdl_vocabulary&, bool keepSlashGroups, const char16_t* text,
                                          bool markSingleLetters, bool lowerCase) {
  const char16_t* source = text ? text : u"";
  // Room for the longest growth of any step: a lone letter "a " becomes
  // "lita " and a ">" becomes " to ", so four units for each unit given can
  // never run out, and no step ever has to drop the end of the text.
  size_t capacity = 4 * Vdl_text::length(source) + 64;
  std::vector<char16_t> first(capacity, 0);
  char16_t* buffer = first.data();

  fixMissingTubeLabelsInRowDescriptions(buffer, capacity, source);  // 1
  replaceUnits(buffer, u'\\', u'/');                                // 2
  bool polish = Vdl_functions::mightBePolish(buffer);               // 3
  bool shapes = Vdl_functions::mightContainSingletonLetterInShapePhrase(buffer);
  if (!polish && !shapes) convertLoneWToWithSlash(buffer, capacity);  // 4
  fixSlashAsterisk(buffer, capacity);                                 // 5
  Vdl_functions::convertCSlashAndSlashCAndSlashWToWSlash(buffer);     // 6
  convertMSlashMToMm(buffer, capacity);                               // 7
  if (markSingleLetters) {                                            // 8
    for (const LetterMarker& m : kWordLetters) markLoneLetter(buffer, capacity, m.letter, m.marker);
    if (!shapes)
      for (const LetterMarker& m : kShapeLetters) markLoneLetter(buffer, capacity, m.letter, m.marker);
  }
  convertGreaterThanToTo(buffer, capacity);   // 9
  std::vector<char16_t> second(capacity, 0);  // 10
  int blessed =
      keepSlashGroups ? blessWithSlash(second.data(), capacity, buffer) : blessSlash(second.data(), capacity, buffer);
  if (blessed != 0) Vdl_text::writeCut(second.data(), capacity, buffer);
  first.clear();
  buffer = second.data();
  convertDecimalCommasToDots(buffer, capacity);                                    // 11
  fixProblematicDots(buffer, capacity);                                            // 12
  convertSecondsWordsToS(buffer, capacity);                                        // 13
  convertWSlashToWi(buffer);                                                       // 14
  convertQuoteMarks(buffer, capacity);                                             // 15
  fixNByM(buffer, capacity);                                                       // 16
  U_string::removeNonAsciiExceptLetters(buffer, capacity, buffer);                 // 17
  if (lowerCase) U_string::toLowerCaseUnicodeInPlace(buffer);                      // 18
  if (!polish) addShapeToSingletonLettersThatCouldOnlyBeShapes(buffer, capacity);  // 19
  dropSecondsSuffixBeforePrefireWords(buffer, capacity);                           // 20
  addSpacesAroundLetter(buffer, capacity, u'+');                                   // 21
  for (size_t i = 0; buffer[i]; ++i)                                               // 22
    if (std::u16string_view(buffer + i).starts_with(u" rows")) buffer[i + 4] = u' ';
  insertSpacesBetweenWordsAndDigits(buffer, capacity, u"row");  // 23
  replaceUnits(buffer, u',', u' ');                             // 24
  if (markSingleLetters)                                        // 25
    Vdl_functions::replaceSingletonAsciiLettersNotFollowingDigits(buffer, Vdl_text::rowPartStart(buffer), u' ', u"",
                                                                  shapes ? u"zxcwvZXCWV" : u"");
  replaceUnits(buffer, u'(', u' ');  // 26
  replaceUnits(buffer, u')', u' ');
  replaceUnits(buffer, u'{', u'[');
  replaceUnits(buffer, u'}', u']');
  U_string::removeWchars(buffer, capacity, buffer, u"|\\!@#$%^=`~?><;:{}");  // 27
  replaceUnits(buffer, u'-', u'_');                                          // 28
  fixFirstRowToken(buffer, capacity);                                        // 29
  addMissingPlusses(buffer, capacity);                                       // 30
  {                                                                          // 31
    std::u16string inches;
    for (size_t i = 0; buffer[i]; ++i) {
      if (buffer[i] != u'"') {
        inches += buffer[i];
      } else {
        inches += keepSlashGroups && buffer[i + 1] == u'/' ? u"in" : u" in";
      }
    }
    Vdl_text::writeIfFits(buffer, capacity, inches);
  }
  if (std::u16string_view(buffer).find(u"shape") != std::u16string_view::npos)  // 32
    replaceAllIfFits(buffer, capacity, u" c shape", u" c_shape");
  if (std::u16string_view(buffer).find(u'\'') != std::u16string_view::npos) {  // 33
    replaceAllIfFits(buffer, capacity, u" d'", u" litdapos ");
    replaceAllIfFits(buffer, capacity, u"'", u" ft");
  }
  U_array* result = newSeparatedNumbers(buffer, keepSlashGroups);  // 34
  convertCAndTAndLAndDToShotAndMtToM(U_val(result));               // 35
  return result;
}

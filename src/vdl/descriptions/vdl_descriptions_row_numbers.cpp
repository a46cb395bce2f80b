// Missing row numbers: cakes and candles whose rows are listed as bare tube
// labels ("cake 9 shot aaa bbb cc") get their row words, numbers and a row
// count that matches ("cake 9 shot 3 rows row 1 aaa row 2 bbb row 3 cc").
// Works word by word on the text, before any tokenizing.
#include "vdl/descriptions/vdl_descriptions.h"

#include <set>
#include <string>
#include <vector>

#include "k/text/k_number_text.h"
#include "u/text/u_format.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"
#include "vdl/tokens/vdl_tokens.h"
#include "vdl/vdl_functions.h"

namespace {

// Row numbers from this one on are taken as something else than a row.
constexpr int32_t kMaxRowNumber = 1000;
// Words of this length or more are not looked up in the vocabulary, and a run of digits is cut to
// one unit less before it is read.
constexpr size_t kWordCapacity = 100;

// The zero counts as blank because the word loop uses it to mark the end of the input.
bool isBlank(char16_t c) { return c == 0 || c == u' ' || c == u'\t' || c == u'\n'; }

bool isAllDigits(std::u16string_view word) {
  for (char16_t c : word)
    if (c < u'0' || c > u'9') return false;
  return !word.empty();
}

std::u16string formatted(const char16_t* format, int32_t n, const char16_t* text) {
  U_val out;
  U::formatVal(&out, format, U_val(n), U_val::newText(text));
  return out.stringOrArrayStringBuffer();
}

}  // namespace

// Follows the translation property until it gives a symbol. An array is followed through its first
// item, and the limit on passes ends translations that lead back to each other.
U_val Vdl_descriptions::translatedWord(const Vdl_vocabulary& vocab, const U_val& token) {
  U_val current = token;
  for (int step = 0; step < Vdl_tokens::kMaxTranslationPasses; ++step) {
    U_val translation;
    if (Vdl_tokens::tokenProperty(vocab, current, S::translation.get(), &translation) != Ok) return current;
    if (translation.isSymbol()) return translation;
    // Text, an empty array or any other value cannot be followed, so the term reached so far is
    // the answer.
    if (!translation.isArray() || translation.getArrayZ()->isString() || translation.length() == 0) return current;
    current = translation[0];
  }
  return current;
}

// One pass over the words copies the input to the output and puts "row ##" before each row that
// lacks a number; the numbers and the row count are filled in afterwards. In "cake 9 shot aaa bbb
// cc" the three label words make rowTotal 3, the placeholders become 1, 2 and 3, and "3 rows "
// goes in where the first row starts.
U_array* Vdl_descriptions::newAddMissingRowNumbers(const Vdl_vocabulary& vocab, const char16_t* text) {
  if (!text) text = u"";
  const std::u16string_view input(text);
  enum Class { Other, Number, RowWord, RowNumber };
  // Label letters that stand alone as words before any row word; the scan of row words is given
  // them.
  std::u16string declared;
  int components = 1;
  bool cakeOrCandle = false;
  bool rowWordSeen = false;
  Class previous = Other;
  // These are positions in the input, yet they are used on the output at the end. That works
  // because "row ##" is only inserted where no "row" follows in the input, so no insertion comes
  // before either position that is used.
  size_t firstRow = std::u16string::npos;
  size_t numberBeforeRow = std::u16string::npos;
  size_t lastNumber = std::u16string::npos;
  int numbersAfterRowWord = 0;
  std::set<int32_t> rowNumbers;
  int32_t rowTotal = 0;
  std::u16string output;
  size_t copied = 0;
  std::vector<size_t> placeholders;

  auto endWord = [&](size_t h, size_t n) {
    std::u16string_view word = input.substr(h, n);
    if (word.back() == u'+') {
      ++components;
      previous = Other;
      return;
    }
    // Clears the number before it, so that the 9 of "9 shot row 1" is not taken for a row count.
    if (word == u"shot" || word == u"shots") {
      previous = Other;
    } else if (word == u"row" || word == u"rows") {
      if (firstRow == std::u16string::npos) firstRow = h;
      // A number directly before a row word, as in "3 rows", is an existing count, and the first
      // such number is the one rewritten at the end.
      if (previous == Number && numberBeforeRow == std::u16string::npos) numberBeforeRow = lastNumber;
      rowWordSeen = true;
      numbersAfterRowWord = 0;
      previous = RowWord;
    } else if (!rowWordSeen && n == 1 && Vdl_functions::isTubeLabelLetter(word[0])) {
      declared += word[0];
      previous = Other;
    } else if (isAllDigits(word)) {
      // Numbers in a run after a row word all name rows, so "rows 1 2 3" records three of them.
      if (cakeOrCandle && (previous == RowWord || previous == RowNumber)) {
        ++numbersAfterRowWord;
        std::u16string digits(word.substr(0, kWordCapacity - 1));
        int32_t value = 0;
        if (K_string::readIntStrict(&value, digits.c_str()) == Ok) {
          rowNumbers.insert(value);
          // The total follows the highest row named. A number at or above the limit stays in
          // rowNumbers but does not raise the total.
          if (value > rowTotal && value < kMaxRowNumber) rowTotal = value;
        }
        previous = RowNumber;
      } else {
        lastNumber = h;
        previous = Number;
      }
    } else if (int run = 0; cakeOrCandle &&
                            Vdl_functions::scanRowDescriptionWord(text + h, n, declared.c_str(), 2, components, &run) &&
                            input.find(u"row", h) == std::u16string::npos) {
      // Labels that already have a number are left alone, and the reset below makes the next ones
      // need their own: in "row 1 aaa bbb" only bbb gets a new row.
      if (numbersAfterRowWord == 0) {
        if (firstRow == std::u16string::npos) firstRow = h;
        output.append(input.substr(copied, h - copied));
        // The marks start four units on, just after "row ", so the position is taken before the
        // text is appended.
        placeholders.push_back(output.size() + 4);
        output += u"row ##";
        copied = h;
        ++rowTotal;
      }
      numbersAfterRowWord = 0;
      previous = Other;
    } else {
      if (n < kWordCapacity) {
        // The word is translated first, so a cake or candle word in another language counts too.
        // Once set, the flag stays set, and only words after it can be numbered as rows.
        U_val translated = translatedWord(vocab, U_val(U::internSymbol(std::u16string(word).c_str())));
        if (!cakeOrCandle)
          cakeOrCandle = Vdl_tokens::tokenHasProperty(vocab, translated, S::impliesCake.get()) ||
                         Vdl_tokens::tokenHasProperty(vocab, translated, S::impliesCandle.get());
      }
      previous = Other;
    }
  };

  size_t start = std::u16string::npos;
  // Runs one step past the end, where c is 0, so that the last word is closed as well.
  for (size_t i = 0; i <= input.size(); ++i) {
    char16_t c = i < input.size() ? input[i] : 0;
    // A plus ends the word before it and forms a word of its own, so "a+b" reaches endWord as "a",
    // "+" and "b".
    bool afterPlus = start != std::u16string::npos && i > start && input[i - 1] == u'+';
    if (start != std::u16string::npos && (isBlank(c) || c == u'+' || afterPlus)) {
      endWord(start, i - start);
      start = std::u16string::npos;
      if (!isBlank(c)) previous = Other;
    }
    if (!isBlank(c) && start == std::u16string::npos) start = i;
  }
  output.append(input.substr(copied));

  // Each placeholder takes the next number no row names; written from the
  // last so that a number of three digits keeps the earlier positions.
  std::vector<int32_t> numbers;
  // With rows 1 and 3 already named, two placeholders get 2 and 4.
  for (int32_t n = 0; numbers.size() < placeholders.size();) {
    do ++n;
    while (rowNumbers.count(n));
    numbers.push_back(n);
  }
  for (size_t k = placeholders.size(); k-- > 0;) {
    std::u16string number = formatted(u"~p", numbers[k], u"");
    if (numbers[k] < 10) number += u' ';
    output.replace(placeholders[k], 2, number);
  }

  // A total of 0 means no row was named or added, and the text goes back as it came. Otherwise
  // firstRow has been set, since both ways of raising the total set it first.
  if (rowTotal != 0) {
    if (numberBeforeRow == std::u16string::npos) {
      // A single row gets no count when the text had none.
      if (rowTotal != 1) output.insert(firstRow, formatted(u"~p rows ", rowTotal, u""));
    } else {
      size_t end = numberBeforeRow;
      while (end < output.size() && ((output[end] >= u'0' && output[end] <= u'9') || isBlank(output[end]))) ++end;
      // The longer word is tried first, since "row" would also match "rows" and leave its "s"
      // behind.
      if (output.compare(end, 4, u"rows") == 0) {
        end += 4;
      } else if (output.compare(end, 3, u"row") == 0) {
        end += 3;
      }
      output.replace(numberBeforeRow, end - numberBeforeRow,
                     formatted(u"~p row~p", rowTotal, rowTotal >= 2 ? u"s" : u""));
    }
  }
  return U_array::newStringFromWcs(output.c_str());
}

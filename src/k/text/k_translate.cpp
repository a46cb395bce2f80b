// Translation tables, "||" texts with {{...}} holes, and phrase translation
// (see k_translate.h).
#include "k/text/k_translate.h"

#include <cstdio>
#include <string>
#include <vector>

#include "u/base/u_log.h"
#include "u/text/u_char.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace K_translate {

namespace {

using Text = std::u16string;

// The text must not be null. An empty one is fine, because the second unit is read only when the
// first is a bar.
bool hasBars(const char16_t* text) { return text[0] == u'|' && text[1] == u'|'; }

// The text stored under the symbol, or null.
const char16_t* entryText(U_map* table, U_symbol* symbol) {
  // The type test also keeps the integer under k_keyMaxWords from being taken for a text.
  const U_mapSlot* slot = table->findSlot(U_mapKey(symbol));
  return slot && slot->value.isWcs() ? slot->value.u_.wcs : nullptr;
}

const char16_t* store(U_map* table, U_symbol* symbol, const char16_t* text) {
  // Callers pass buffers of temporary strings, so the text is interned before the table and the
  // caller keep a pointer to it.
  const char16_t* stable = U::internString(text);
  table->setAtKey(symbol, U_val(stable));
  return stable;
}

// One piece of a text with holes, translated by itself.
Text translatePiece(const Text& piece, U_map* table, bool fill) {
  U_symbol* symbol = U::internSymbol(piece.c_str());
  if (const char16_t* found = entryText(table, symbol)) return found;
  // The result without bars is stored, so the next lookup of this piece ends at the entry above. A
  // piece with neither an entry nor bars, such as "7", comes back unchanged.
  if (fill && hasBars(piece.c_str())) return store(table, symbol, piece.c_str() + 2);
  return piece;
}

// Literals and holes, each translated; a "{{" without its "}}" leaves the
// rest as a literal.
Text translatePieces(const Text& text, U_map* table, bool fill) {
  Text out;
  size_t pos = 0;
  for (;;) {
    size_t open = text.find(u"{{", pos);
    // The first "}}" after the opening ends the hole, so holes do not nest. Searching from open +
    // 2 keeps the opening braces out of the match.
    size_t close = open == Text::npos ? Text::npos : text.find(u"}}", open + 2);
    if (close == Text::npos) break;
    // Pieces are joined in the order of the source, so a translation can change the words around a
    // hole but not move the hole. With kHoles in the self-tests, "||Unhide columns ({{7}})" splits
    // into "||Unhide columns (", "7" and ")" and gives "Unhidesy columnssy (7)".
    if (open > pos) out += translatePiece(text.substr(pos, open - pos), table, fill);
    out += translatePiece(text.substr(open + 2, close - open - 2), table, fill);
    pos = close + 2;
  }
  return out + translatePiece(text.substr(pos), table, fill);
}

int32_t maxWords(U_map* table) {
  const U_mapSlot* slot = table->findSlot(U_mapKey(S::k_keyMaxWords.get()));
  // A missing, non-integer or non-positive entry counts as 1, so translatePhrase always tries at
  // least single words, and its conversion to size_t cannot turn a negative number into a huge
  // limit.
  return slot && slot->value.isInt() && slot->value.u_.i > 0 ? slot->value.u_.i : 1;
}

// A half-open range of indexes into the phrase: end is the first unit after the word.
struct Word {
  size_t start;
  size_t end;
};

// This must split as countWords does, on U+0020 only, because the limit that countWords puts in
// the table is applied to the words found here.
std::vector<Word> splitWords(const Text& text) {
  std::vector<Word> words;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == u' ') {
      ++i;
      continue;
    }
    size_t start = i;
    while (i < text.size() && text[i] != u' ') ++i;
    words.push_back({start, i});
  }
  return words;
}

// The translation of a sequence of words, or null when it translates to
// itself. A sequence without holes that was never interned has no entry:
// looking it up without interning keeps tried phrases out of the symbol table.
const char16_t* sequenceTranslation(const Text& sequence, U_map* table) {
  U_symbol* symbol = nullptr;
  if (sequence.find(u"{{") == Text::npos) {
    U_map* symbols = U::symbolTable();
    symbol = symbols ? symbols->findSymbolKeyByName(sequence.c_str()) : nullptr;
    if (!symbol) return nullptr;
  } else {
    // A text with holes can translate without an entry of its own, since its pieces may have
    // entries, so it has to be interned and tried.
    symbol = U::internSymbol(sequence.c_str());
  }
  const char16_t* t = translateSymbol(symbol, table, false);
  // Compared by content, not by pointer: an entry equal to its own phrase counts as no
  // translation, and the search in translatePhrase goes on.
  return sequence == t ? nullptr : t;
}

void logUnreadable(const char* pathname, const char16_t* format) { U_LOG(format, U_val::newTextFromUtf8(pathname)); }

}  // namespace

int32_t countWords(const char16_t* text) {
  if (!text) return 0;
  int32_t n = 0;
  while (*text) {
    while (*text == u' ') ++text;
    if (!*text) break;
    ++n;
    while (*text && *text != u' ') ++text;
  }
  return n;
}

U_map* newTranslationTable(const U_map* phrases) {
  U_map* table = new U_map();
  int32_t most = 1;
  if (phrases) {
    for (U_mapIterator it = phrases->begin(); !it.atEnd(); it.next()) {
      U_val key = it.getKey();
      if (!key.isWcs() || !key.u_.wcs) continue;
      U_val value = it.getValue();
      const char16_t* phrase = key.u_.wcs;
      // A text value is taken as it is. With any other value the phrase stands for itself, without
      // its bars: "||grape" with undefined is stored as "grape".
      const char16_t* translation = value.isWcs() && value.u_.wcs ? value.u_.wcs
                                    : hasBars(phrase)             ? phrase + 2
                                                                  : phrase;
      store(table, U::internSymbol(phrase), translation);
      int32_t words = countWords(phrase);
      // The longest phrase bounds the search in translatePhrase. With too small a count, a long
      // phrase whose shorter beginnings have no entries would never be found.
      if (words > most) most = words;
    }
  }
  table->setAtKey(S::k_keyMaxWords.get(), U_val(int(most)));
  return table;
}

U_map* newTranslationTableFromFile(const char* pathname) {
  std::FILE* f = pathname ? std::fopen(pathname, "rb") : nullptr;
  if (!f) {
    logUnreadable(pathname, u"Translations file ~p could not be opened: no translations");
    return newTranslationTable(nullptr);
  }
  std::string bytes;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.append(chunk, n);
  std::fclose(f);
  char16_t* text = U_string::newInternalWcsFromEncodedText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                                           0, nullptr, nullptr, nullptr);
  U_val value;
  // A text that could not be decoded gets a failing status here, so it ends in the same log entry
  // and empty table as one that does not parse.
  int status = text ? U::readStatus(text, &value) : 1;
  U_string::releaseWcs(&text);
  if (status != 0 || !value.isMap()) {
    logUnreadable(pathname, u"Translations file ~p does not read as a map of phrases: no translations");
    return newTranslationTable(nullptr);
  }
  // The new table holds interned phrases and translations, so it does not depend on the map just
  // read, which goes away with value.
  return newTranslationTable(value.u_.map);
}

const char16_t* translateSymbol(U_symbol* symbol, U_map* table, bool fill) {
  if (!symbol) return u"";
  const char16_t* text = symbol->name_;
  if (!table) return text;
  // An entry for the whole text wins over its holes. This is also where a text with holes, once
  // assembled and stored, is found again without being split.
  if (const char16_t* found = entryText(table, symbol)) return found;
  Text t(text);
  if (t.find(u"{{") != Text::npos) return store(table, symbol, translatePieces(t, table, fill).c_str());
  // The test for a third unit leaves a text of nothing but bars as it is, where dropping them
  // would make it empty.
  if (fill && hasBars(text) && text[2] != 0) return store(table, symbol, text + 2);
  return text;
}

const char16_t* translate(const char16_t* text, U_map* table) {
  return translateSymbol(U::internSymbol(text ? text : u""), table, true);
}

const char16_t* translateWithHoles(U_symbol* symbol, U_map* table) { return translateSymbol(symbol, table, true); }

U_array* translatePhrase(const char16_t* phrase, U_map* table) {
  Text text(phrase ? phrase : u"");
  if (!table) return U_array::newStringFromWcs(text.c_str());
  std::vector<Word> words = splitWords(text);
  size_t limit = size_t(maxWords(table));
  // The sequence is cut from the phrase with its inner spaces as written, so two words separated
  // by two spaces do not match an entry that has one.
  auto sequence = [&](size_t a, size_t b) { return text.substr(words[a].start, words[b].end - words[a].start); };
  Text out;
  size_t copied = 0;
  for (size_t cur = 0; cur < words.size();) {
    size_t last = cur;
    const char16_t* translation = nullptr;
    // Tries one word, then two, up to the limit, and stops at the first sequence that translates.
    // The loop still increments last after a hit, which is why it is stepped back below.
    for (; last < words.size() && last - cur < limit && !translation; ++last)
      translation = sequenceTranslation(sequence(cur, last), table);
    if (!translation) {
      // Nothing is copied for a word without a translation; it goes out later with the text
      // between copied and the next hit, or with the tail.
      ++cur;
      continue;
    }
    --last;
    // Extends the hit one word at a time for as long as each longer sequence also translates. With
    // kLetters in the self-tests, "a b c" goes from "a1" to "a2 b2" to "A B C".
    while (last + 1 < words.size()) {
      const char16_t* longer = sequenceTranslation(sequence(cur, last + 1), table);
      if (!longer) break;
      translation = longer;
      ++last;
    }
    // Emits everything since the last hit, spaces included, which keeps the original spacing
    // around replaced words.
    out += text.substr(copied, words[cur].start - copied);
    out += translation;
    copied = words[last].end;
    cur = last + 1;
  }
  out += text.substr(copied);
  return U_array::newStringFromWcs(out.c_str());
}

// ---- Script functions ---------------------------------------------------------

namespace {

const char16_t* textOf(const U_val& v) {
  // A null wide text counts as empty. Null is returned only for values that are not texts, which
  // the script functions answer with error.
  if (v.isWcs()) return v.u_.wcs ? v.u_.wcs : u"";
  if (v.isArray() && v.u_.array->isString()) return v.stringOrArrayStringBuffer();
  return nullptr;
}

}  // namespace

U_val localizeWithTable(const U_val& text, U_map* table) {
  const char16_t* t = textOf(text);
  if (!t) return U_val(S::error.get());
  return U_val(translate(t, table));
}

U_val translatePhrase(const U_val& text, const U_val& table) {
  const char16_t* t = textOf(text);
  if (!t) return U_val(S::error.get());
  // A table argument that is not a map is no error here: the phrase comes back unchanged as a new
  // text.
  return U_val(false, translatePhrase(t, table.isMap() ? table.u_.map : nullptr));
}

U_val translationTable(const U_val& phrases) {
  if (!phrases.isMap()) return U_val(S::error.get());
  return U_val(false, newTranslationTable(phrases.u_.map));
}

// Symbols are compared by address, so the code must be an interned symbol. A language added here
// belongs in the header's list too.
bool isSupportedLanguageCode(const U_symbol* code) {
  if (!code) return false;
  const U_symbol* const codes[] = {S::ja.get(), S::zhHans.get(), S::zhHant.get(), S::ru.get(), S::de.get(), S::fr.get(),
                                   S::es.get(), S::pt.get(),     S::it.get(),     S::qc.get(), S::en.get(), S::fi.get(),
                                   S::mt.get(), S::nl.get(),     S::tr.get(),     S::pl.get()};
  for (const U_symbol* known : codes)
    if (code == known) return true;
  return false;
}

}  // namespace K_translate

// The vocabulary's translation table: one row per base term and subtype, one
// column per language the dictionary names, then video and notes; built for
// the people who keep the vocabulary. Building it checks the rules that tie
// language terms, correction terms and reformulations together.
#include "vdl/vocabulary/vdl_translation_table.h"

#include <algorithm>
#include <string>
#include <vector>

#include "u/base/u_log.h"
#include "u/text/u_format.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"
#include "u/value/u_value_at_key.h"
#include "vdl/tokens/vdl_tokens.h"
#include "vdl/vdl_symbol_lists.h"

using Vdl_value::symbolsOf;

namespace {

// Counts the closing zero, so translationTableText keeps at most 999 units of a text.
constexpr size_t kCellCapacity = 1000;

// Tests that the key is present, not what it holds, so a property set to false still counts. A
// null map answers false, which lets the table builder ask about a target the dictionary does not
// hold.
bool has(U_map* properties, const U_symbolConstant& key) { return properties && properties->containsKey(key.get()); }

// A list under the key of the map, made when missing.
U_val listAt(const U_val& map, U_symbol* key) {
  U_val list = U::valueAtKeyOf(map, U_val(key));
  // A value of another kind under the key is replaced by the new list. The list is stored in the
  // map before it is returned, so names the caller pushes later show up in the map.
  if (!list.isArray()) {
    list = U_val::newArray();
    map.setAtKey(U_val(key), list);
  }
  return list;
}

std::u16string textOf(const U_val& cell) {
  const char16_t* text = cell.isArray() ? cell.stringOrArrayStringBuffer() : nullptr;
  return text ? text : u"";
}

// An empty text is blank too, since all_of holds for an empty range. The "---" filler is not
// blank, so such cells get no palette colour.
bool isBlankText(const std::u16string& text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; });
}

bool isDelimiter(char16_t c) { return c == 0 || c == u'_' || c == u' ' || c == u','; }

}  // namespace

// Firing patterns are settled by the first test and never reach the later ones: a three-unit name
// other than "fan" is kept, any other is open to translation. For the remaining terms the spelling
// decides: "ft", "row", one of the single signs, or l or r followed by a digit, as in "l15".
bool Vdl_translationTable::isDoNotTranslateTerm(const Vdl_vocabulary& vocab, U_symbol* term) {
  std::u16string_view text(term->name_);
  if (Vdl_tokens::tokenHasProperty(vocab, U_val(term), S::impliesRowFiringPatterns.get()))
    return text.size() == 3 && text != u"fan";
  if (text == u"ft" || text == u"row") return true;
  if (text.size() == 1 && std::u16string_view(u"&*+/").find(text[0]) != std::u16string_view::npos) return true;
  return text.size() >= 2 && (text[0] == u'l' || text[0] == u'r') && text[1] >= u'0' && text[1] <= u'9';
}

U_val Vdl_translationTable::translationTableText(const char16_t* text) {
  std::u16string out(text ? text : u"");
  if (out == u"wi") return U_val::newText(u"with");
  if (out.size() > kCellCapacity - 1) out.resize(kCellCapacity - 1);
  static const std::pair<std::u16string_view, std::u16string_view> kMarkers[] = {
      {u"litdapos", u"d'"}, {u"lita", u"a"}, {u"lite", u"e"}, {u"liti", u"i"},
      {u"lity", u"y"},      {u"litz", u"z"}, {u"litw", u"w"}, {u"lito", u"o"},
  };
  for (const auto& [marker, letter] : kMarkers) {
    // Delimiters on both sides keep parts of words intact: "lita_la" becomes "a_la", while in
    // "solita" the marker follows an "o" and stays. Both branches move the position forward, so
    // the loop ends and a replaced letter is not searched again.
    for (size_t at = out.find(marker); at != std::u16string::npos; at = out.find(marker, at)) {
      char16_t before = at ? out[at - 1] : 0;
      char16_t after = at + marker.size() < out.size() ? out[at + marker.size()] : 0;
      if (isDelimiter(before) && isDelimiter(after)) {
        out.replace(at, marker.size(), letter);
        at += letter.size();
      } else {
        at += marker.size();
      }
    }
  }
  return U_val::newText(out.c_str());
}

int Vdl_translationTable::checkLanguageTermProperties(const Vdl_vocabulary& vocab, const U_val& translations,
                                                      U_map* properties, U_symbol* term,
                                                      const std::vector<U_symbol*>& propertyList) {
  int errors = 0;
  for (U_symbol* property : propertyList) {
    if (properties->containsKey(property)) continue;
    for (U_symbol* translation : symbolsOf(translations))
      if (Vdl_tokens::tokenHasProperty(vocab, U_val(translation), property)) {
        U_LOG(u"ERROR. Language term ~p missing ~p present in translation.", U_val(term), U_val(property));
        ++errors;
        // A missing property counts once, however many of the translations have it.
        break;
      }
  }
  return errors;
}

// Fills one column of the rows already in rowMap with the dictionary's value for the same name;
// dictionary terms without a row are passed over. The rows must therefore exist before this is
// called, and appendTranslationTableRows must come after it.
void Vdl_translationTable::fillTranslationTableColumn(const Vdl_vocabulary& vocab, const U_val& rowMap,
                                                      U_symbol* column) {
  U_map* dictionary = vocab.vdlProps();
  if (!dictionary) return;
  for (U_mapIterator it = dictionary->begin(); !it.atEnd(); it.next()) {
    U_val key = it.getKey();
    U_val row = U::valueAtKeyOf(rowMap, key);
    if (!row.isMap()) continue;
    U_val value = U::valueAtKeyOf(it.getValue(), U_val(column));
    U_val cell = U_val::newArray();
    if (value.isSymbol() || value.isWcs() || (value.isArray() && value.getArrayZ()->isString()))
      cell.push(U_val::newText(value.getWcsPermissive()));
    row.setAtKey(U_val(column), cell);
  }
}

// Turns a map of rows (term, then language, then a list of names) into text rows pushed onto rows,
// so that two calls can fill one table. Cells follow the order of languages, which has to be the
// order of the header. rowMap must be a map with symbol keys.
int Vdl_translationTable::appendTranslationTableRows(const Vdl_vocabulary& vocab, const U_val& rowMap,
                                                     const U_val& languages, const U_val& rows) {
  int errors = 0;
  U_map* dictionary = vocab.vdlProps();
  for (U_mapIterator it = rowMap.getMapZ()->begin(); !it.atEnd(); it.next()) {
    U_symbol* term = it.getKey().getSymbolZ();
    U_val columns = it.getValue();
    std::u16string name(term->name_);
    U_map* entry = dictionary ? dictionary->mapAtKey(term) : nullptr;
    std::u16string label = name;
    if (isDoNotTranslateTerm(vocab, term)) {
      label += u" (do not translate)";
    } else if (Vdl_tokens::tokenHasProperty(vocab, U_val(term), S::impliesRowFiringPatterns.get())) {
      label += u" (firing pattern)";
    }
    U_val row = U_val::newArray({translationTableText(label.c_str())});
    std::vector<U_symbol*> sameAs =
        entry ? symbolsOf(entry->valAtKey(S::sameAsLanguages.get())) : std::vector<U_symbol*>();
    for (uint32_t l = 0; l < languages.length(); ++l) {
      U_symbol* language = languages.getArrayZ()->symbolAtIndexZ(l);
      bool english = language == S::english.get();
      bool same = std::find(sameAs.begin(), sameAs.end(), language) != sameAs.end();
      U_val list = U::valueAtKeyOf(columns, U_val(language));
      std::u16string cell;
      for (uint32_t k = 0; list.isArray() && k < list.length(); ++k) {
        if (k) cell += u", ";
        U_val printed(false, U::newPrintifiedText(list[int(k)]));
        cell += printed.stringOrArrayStringBuffer();
      }
      if (cell.empty()) {
        // An empty cell that needs no translation is filled with "---"; any other stays empty,
        // which is how newTranslationTableCellFormats tells a gap from a cell that is complete.
        if (english || has(entry, S::nonLocalized) || same) cell = u"---";
      } else if (english) {
        // The base term's own name joins the English names, at the end: for "comet" the text ends
        // in ", comet". A subtype row's name is a label and not a word, so it is left out.
        if (name.find(u"(subtype)") == std::u16string::npos) cell += u", " + name;
      } else if (has(entry, S::nonLocalized)) {
        U_LOG(u"ERROR: non-localized term has translations: ~p", U_val(term));
        ++errors;
      } else if (same) {
        cell += u", " + name;
      }
      row.push(translationTableText(cell.c_str()));
    }
    rows.push(row);
  }
  return errors;
}

// Works in passes whose order matters. Language terms come first and give the columns and the
// names under each target; base terms still without a row are then added; subtypes follow, using
// the translations stored in the first pass. Only then are video and notes filled in, both row
// maps turned into texts, and the rows sorted and put under the header.
U_val Vdl_translationTable::newLanguageTranslationTableCsv(const Vdl_vocabulary& vocab, bool includeDoNotTranslateTerms,
                                                           int* errorCount) {
  int errors = 0;
  auto error = [&errors](const char16_t* format, U_symbol* a, U_symbol* b = nullptr) {
    if (b) {
      U_LOG(format, U_val(a), U_val(b));
    } else {
      U_LOG(format, U_val(a));
    }
    ++errors;
  };
  // Stands in for the dictionary when the vocabulary has none: the passes then find nothing, and
  // the table comes out as the header and the rack subtype row.
  U_val none = U_val::newMap();
  U_map* dictionary = vocab.vdlProps() ? vocab.vdlProps() : none.getMapZ();
  U_val languages = U_val::newArray();
  U_val translationOf = U_val::newMap();
  U_val rowMap = U_val::newMap();
  const std::vector<U_symbol*> inherited = {
      S::isPieceToken.get(), S::isPartToken.get(),  S::isSpecialDimensionalProperty.get(),
      S::isShot.get(),       S::impliesChain.get(), S::impliesCake.get()};
  for (U_mapIterator it = dictionary->begin(); !it.atEnd(); it.next()) {
    if (!it.getValue().isMap() || !it.getKey().isSymbol()) continue;
    U_symbol* term = it.getKey().getSymbolZ();
    U_map* P = it.getValue().getMapZ();
    if (has(P, S::translation) && has(P, S::subtype) && !has(P, S::reformulation) && !has(P, S::language))
      error(u"ERROR. Correction term has subtype: ~p", term);
    if (has(P, S::reformulation) && !has(P, S::translation))
      error(u"ERROR. Can't be reformulation without a translation: ~p", term);
    std::vector<U_symbol*> termLanguages = symbolsOf(P->valAtKey(S::language.get()));
    if (termLanguages.empty()) continue;
    for (U_symbol* language : termLanguages)
      if (languages.getArrayZ()->indexOf(U_val(language)) < 0) languages.push(U_val(language));
    U_val translation = P->valAtKey(S::translation.get());
    if (translation.isUndefined()) {
      error(u"ERROR. Missing translation for language term: ~p", term);
    } else {
      translationOf.setAtKey(U_val(term), translation);
      if (has(P, S::reformulation)) error(u"ERROR. Language term has a reformulation: ~p", term);
    }
    if (has(P, S::subtype)) error(u"ERROR. Language term has subtype: ~p", term);
    std::vector<U_symbol*> translations = symbolsOf(translation);
    errors += checkLanguageTermProperties(vocab, translation, P, term, inherited);
    bool impliesCakeOrCandle = false;
    for (U_symbol* target : translations) {
      U_map* T = dictionary->mapAtKey(target);
      // At most one of these errors is logged per target, and none stops the target from getting a
      // row. A target that has a translation itself is accepted when it is a reformulation.
      if (!T) {
        error(u"ERROR. Language term ~p translates to an unrecognized term: ~p", term, target);
      } else if (has(T, S::language)) {
        error(u"ERROR. Language term ~p translates to another language term: ~p", term, target);
      } else if (has(T, S::translation) && !has(T, S::reformulation)) {
        error(u"ERROR. Language term ~p translates to correction term: ~p", term, target);
      }
      if (has(T, S::impliesCake) || has(T, S::impliesCandle)) impliesCakeOrCandle = true;
      U_val columns = U::valueAtKeyOf(rowMap, U_val(target));
      if (!columns.isMap()) {
        columns = U_val::newMap();
        rowMap.setAtKey(U_val(target), columns);
      }
      for (U_symbol* language : termLanguages) {
        // A term that translates to several targets is a name for none of them alone, so it is not
        // pushed. With targets a and b, both get an empty list for the language; with a alone, a's
        // list gets the term.
        U_val list = listAt(columns, language);
        if (translations.size() == 1) list.push(U_val(term));
      }
    }
    if (impliesCakeOrCandle && !has(P, S::impliesCake) && !has(P, S::impliesCandle))
      error(u"ERROR. Language term ~p but missing impliesCake/impliesCandle in translation.", term);
  }

  // Base terms: correction terms, which translate without reformulating,
  // get no row of their own.
  for (U_mapIterator it = dictionary->begin(); !it.atEnd(); it.next()) {
    if (!it.getValue().isMap() || !it.getKey().isSymbol()) continue;
    U_symbol* term = it.getKey().getSymbolZ();
    U_map* P = it.getValue().getMapZ();
    // The do-not-translate filter works just on the rows added in this pass; a term that some
    // language term translates to already has its row.
    if (has(P, S::isNonVdlTerm) || (!includeDoNotTranslateTerms && isDoNotTranslateTerm(vocab, term))) continue;
    std::u16string_view name(term->name_);
    // The whole name is searched, so "SYSTEM_" or "test_" keeps a term out wherever it stands, not
    // just at the start.
    if (rowMap.getMapZ()->containsKey(term) || has(P, S::language) || name.find(u"SYSTEM_") != name.npos ||
        name.find(u"test_") != name.npos)
      continue;
    if (!has(P, S::translation) || P->valAtKey(S::reformulation.get()).isTruthy())
      rowMap.setAtKey(U_val(term), U_val::newMap());
  }

  // Subtypes, named in the languages subtypeTranslations gives.
  U_val subtypes = U_val::newArray();
  auto addSubtype = [&](U_symbol* subtype) {
    if (rowMap.getMapZ()->containsKey(subtype) || subtypes.getArrayZ()->indexOf(U_val(subtype)) >= 0) return;
    subtypes.push(U_val(subtype));
  };
  for (U_mapIterator it = dictionary->begin(); !it.atEnd(); it.next()) {
    if (!it.getValue().isMap()) continue;
    U_map* P = it.getValue().getMapZ();
    U_symbol* subtype = P->symbolAtKey(S::subtype.get());
    if (!subtype) continue;
    U_symbol* language = P->symbolAtKey(S::language.get());
    // For a term of another language its own subtype is not listed; the subtypes of the terms it
    // translates to are taken instead.
    if (language && language != S::english.get()) {
      for (U_symbol* target : symbolsOf(U::valueAtKeyOf(translationOf, it.getKey()))) {
        U_map* T = dictionary->mapAtKey(target);
        if (U_symbol* targetSubtype = T ? T->symbolAtKey(S::subtype.get()) : nullptr) addSubtype(targetSubtype);
      }
    } else {
      addSubtype(subtype);
    }
  }
  // Added without the test in addSubtype, so rack has a subtype row even when it also has a row as
  // a term.
  if (subtypes.getArrayZ()->indexOf(U_val(S::rack.get())) < 0) subtypes.push(U_val(S::rack.get()));
  U_map* system = dictionary->mapAtKey(S::SYSTEM_PROPERTIES.get());
  U_map* subtypeNames = system ? system->mapAtKey(S::subtypeTranslations.get()) : nullptr;
  U_val subtypeRows = U_val::newMap();
  for (uint32_t i = 0; i < subtypes.length(); ++i) {
    U_symbol* subtype = subtypes.getArrayZ()->symbolAtIndexZ(i);
    // The suffix keeps the row apart from a term of the same name, and appendTranslationTableRows
    // looks for it when it fills the English cell.
    U_val key(false, U::format(u"~p (subtype)", U_val(subtype)));
    U_val columns = U_val::newMap();
    U_map* names = subtypeNames ? subtypeNames->mapAtKey(subtype) : nullptr;
    if (!names) {
      subtypeRows.setAtKey(U_val(U::internSymbol(key.stringOrArrayStringBuffer())), columns);
      continue;
    }
    for (U_mapIterator n = names->begin(); !n.atEnd(); n.next()) {
      if (!n.getValue().isSymbol() || !n.getKey().isSymbol()) continue;
      char16_t lower[kCellCapacity];
      // A name that cannot be converted is passed over. Names in a language that no language term
      // uses are stored but do not show, since only the entries of languages become columns.
      if (U_string::toLowerCaseUnicode(lower, kCellCapacity, n.getValue().getSymbolZ()->name_) != Ok) continue;
      columns.setAtKey(n.getKey(), U_val::newArray({U_val(U::internSymbol(lower))}));
    }
    subtypeRows.setAtKey(U_val(U::internSymbol(key.stringOrArrayStringBuffer())), columns);
  }

  languages.push(U_val(S::video.get()));
  languages.push(U_val(S::notes.get()));
  fillTranslationTableColumn(vocab, rowMap, S::video.get());
  fillTranslationTableColumn(vocab, rowMap, S::notes.get());
  fillTranslationTableColumn(vocab, subtypeRows, S::video.get());
  fillTranslationTableColumn(vocab, subtypeRows, S::notes.get());
  U_val rows = U_val::newArray();
  errors += appendTranslationTableRows(vocab, rowMap, languages, rows);
  errors += appendTranslationTableRows(vocab, subtypeRows, languages, rows);

  // Sorted by label, in code-unit order; equal labels keep their order.
  std::vector<std::pair<std::u16string, U_val>> sorted;
  for (uint32_t i = 0; i < rows.length(); ++i) sorted.emplace_back(textOf(rows[int(i)][0]), rows[int(i)]);
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  U_val header = U_val::newArray({U_val::newText(u"VDL")});
  for (uint32_t l = 0; l < languages.length(); ++l)
    header.push(U_val::newText(languages.getArrayZ()->symbolAtIndexZ(l)->name_));
  U_val table = U_val::newArray({header});
  for (const auto& [label, row] : sorted) table.push(row);
  if (errorCount) *errorCount = errors;
  return table;
}

// Gives one list per table row, the header included, and one entry per cell, so formats and table
// share their indices. A value that is no table, or an empty one, gives an empty list.
U_val Vdl_translationTable::newTranslationTableCellFormats(const U_val& table) {
  static const int32_t kPalette[] = {0xFFE080, 0xFFC0E0, 0xE0FF80, 0xC0FFC0, 0xE0E0FF};
  U_val formats = U_val::newArray();
  if (!table.isArray() || table.length() == 0) return formats;
  U_val header = table[0];
  auto columnIs = [&](uint32_t i, const char16_t* name) {
    return i < header.length() && textOf(header[int(i)]) == name;
  };
  auto colour = [](int32_t rgb) { return U_val::newMap(S::backgroundColor.get(), U_val(rgb)); };
  for (uint32_t r = 0; r < table.length(); ++r) {
    U_val row = table[int(r)];
    U_val rowFormats = U_val::newArray();
    for (uint32_t i = 0; row.isArray() && i < row.length(); ++i) {
      bool blank = isBlankText(textOf(row[int(i)]));
      if (columnIs(i, u"video")) {
        rowFormats.push(blank ? U_val() : colour(0xC02020));
      } else if (columnIs(i, u"notes")) {
        rowFormats.push(blank ? U_val() : colour(0xC08020));
      } else if (i >= 2 && blank) {
        // The five colours repeat by column: column 2 takes entry 0, column 6 entry 4, and column
        // 7 entry 0 again.
        rowFormats.push(colour(kPalette[(i - 2) % 5]));
      } else {
        rowFormats.push(U_val());
      }
    }
    formats.push(rowFormats);
  }
  return formats;
}

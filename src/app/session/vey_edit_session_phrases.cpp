// The session's table phrase: the filter-bar text, normalised through the
// table (which writes the filter and the sort in its own form) with the
// addressing clauses put back after it.
#include "app/addressing/vey_table_phrase.h"
#include "app/session/vey_edit_session.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"

namespace {

// Owns the texts a split hands out and releases those still held when it goes out of scope, so
// early returns need no cleanup of their own.
struct Texts {
  U_array *sort = nullptr, *filter = nullptr, *editGroup = nullptr, *pin = nullptr, *slat = nullptr, *module = nullptr,
          *rck = nullptr;
  ~Texts() {
    for (U_array** a : {&sort, &filter, &editGroup, &pin, &slat, &module, &rck}) U::releaseArray(a);
  }
};

const char16_t* textOf(U_array* a) { return a ? a->stringBuffer() : u""; }

// Strips spaces, tabs and newlines from both ends and keeps inner ones: " a b\n" ends with b = 1
// and e = 4, giving "a b". Null or all-blank text gives an empty string.
std::u16string trimmed(const char16_t* text) {
  std::u16string s(text ? text : u"");
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; };
  size_t b = 0, e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Moves a text to the caller, who then owns it. With a null out the text stays where it is, for
// its Texts to release.
void give(U_array** out, U_array*& text) {
  if (!out) return;
  *out = text;
  // Without this the Texts destructor would release the array the caller has just received.
  text = nullptr;
}

}  // namespace

// Takes the text apart, has the table rewrite filter, sort and edit group with the requested
// change, then adds the addressing clauses. On failure it returns 1 and leaves outPhrase
// untouched.
int Vey_editSession::currentTablePhrase(U_array** outPhrase, const char16_t* text, const PhraseChange& change) {
  Texts parts;
  splitFilterBarPhrase(text, &parts.sort, &parts.filter, &parts.editGroup, &parts.pin, &parts.slat, &parts.module,
                       &parts.rck, nullptr);
  std::u16string sort = trimmed(textOf(parts.sort)), group = trimmed(textOf(parts.editGroup));
  // The separator goes in even when the filter is empty; sort and edit group follow only when they
  // have text. Filter "a" with sort "b" gives "a // sort( b ) ".
  std::u16string head = trimmed(textOf(parts.filter)) + u" // ";
  if (!sort.empty()) head += u"sort( " + sort + u" ) ";
  if (!group.empty()) head += u"editgroup( " + group + u" ) ";

  U_array* tablePhrase = nullptr;
  if (tableView_->phraseOps().newModifiedFilterPhrase(&tablePhrase, head.c_str(), change.replaceEditGroup,
                                                      change.editGroup, change.replaceSort, change.sortKeys,
                                                      change.sortReversals, change.operation, change.column, change.row,
                                                      change.values, change.valuesKey, false) != Ok)
    return 1;

  // The addressing clauses come from the text passed in, since head, the phrase given to the
  // table, leaves them out.
  std::u16string clauses[4] = {trimmed(textOf(parts.pin)), trimmed(textOf(parts.slat)), trimmed(textOf(parts.module)),
                               trimmed(textOf(parts.rck))};
  const char16_t* overrides[4] = {change.pin, change.slat, change.module, change.rck};
  // Overrides count only with the flag set. A null override keeps the text's own clause, while an
  // empty one replaces it with nothing.
  if (change.useAddressingOverrides)
    for (int i = 0; i < 4; ++i)
      if (overrides[i]) clauses[i] = overrides[i];
  U_array* phrase = formatAddressingClauses(tablePhrase->stringBuffer(), clauses[0].c_str(), clauses[1].c_str(),
                                            clauses[2].c_str(), clauses[3].c_str());
  // Released only now, because the formatting above reads its buffer.
  U::releaseArray(&tablePhrase);
  if (outPhrase) *outPhrase = phrase;
  else U::releaseArray(&phrase);
  return Ok;
}

// Splits the normalised phrase rather than the raw text. The caller owns each text it receives and
// may pass null for those it doesn't want; on failure no out parameter is written.
int Vey_editSession::splitCurrentFilterBarPhrase(const char16_t* text, U_array** outSort, U_array** outFilter,
                                                 U_array** outEditGroup, U_array** outPin, U_array** outSlat,
                                                 U_array** outModule, U_array** outRck) {
  U_array* phrase = nullptr;
  if (currentTablePhrase(&phrase, text, PhraseChange()) != Ok) return 1;
  Texts parts;
  splitFilterBarPhrase(phrase->stringBuffer(), &parts.sort, &parts.filter, &parts.editGroup, &parts.pin, &parts.slat,
                       &parts.module, &parts.rck, nullptr);
  U::releaseArray(&phrase);
  give(outSort, parts.sort);
  give(outFilter, parts.filter);
  give(outEditGroup, parts.editGroup);
  give(outPin, parts.pin);
  give(outSlat, parts.slat);
  give(outModule, parts.module);
  give(outRck, parts.rck);
  return Ok;
}

// The filter is the first element even when empty, and non-empty clauses follow in a fixed order,
// as in "a", "sort( b )". A failed split gives an empty value instead of an array.
U_val Vey_editSession::splitCurrentFilterBarPhrase(const char16_t* phrase) {
  Texts parts;
  if (splitCurrentFilterBarPhrase(phrase, &parts.sort, &parts.filter, &parts.editGroup, &parts.pin, &parts.slat,
                                  &parts.module, &parts.rck) != Ok)
    return U_val();
  U_val clauses = U_val::newArray({U_val::newText(textOf(parts.filter))});
  const std::pair<const char16_t*, U_array*> named[] = {{u"sort", parts.sort},     {u"editgroup", parts.editGroup},
                                                        {u"pin", parts.pin},       {u"slat", parts.slat},
                                                        {u"module", parts.module}, {u"rck", parts.rck}};
  for (const auto& [name, contents] : named)
    if (*textOf(contents))
      clauses.getArrayZ()->push(U_val::newText((std::u16string(name) + u"( " + textOf(contents) + u" )").c_str()));
  return clauses;
}

// The caller owns the new array; currentFilterBarPhrase passes that ownership to the value it
// returns.
U_array* Vey_editSession::newFilterBarTextCopy() {
  const char16_t* text = tablePhrase_.getWcsPermissive();
  return U_array::newStringFromWcs(text ? text : u"");
}

U_val Vey_editSession::currentFilterBarPhrase() { return U_val(false, newFilterBarTextCopy()); }

// Stores the phrase as given, without normalising it; null becomes empty text.
void Vey_editSession::setTablePhrase(const char16_t* phrase) { tablePhrase_ = U_val::newText(phrase ? phrase : u""); }

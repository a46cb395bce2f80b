// Splitting table phrases into their filter and clauses, and composing them.
#include "app/addressing/vey_table_phrase.h"

#include <string>
#include <string_view>

#include "u/array/u_array.h"

namespace {

using View = std::u16string_view;
constexpr size_t npos = View::npos;

View viewOf(const char16_t* text) { return text ? View(text) : View(); }
bool present(const char16_t* text) { return text && *text; }

bool isTrimmed(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }
bool isAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

View trimmed(View v) {
  size_t b = 0, e = v.size();
  while (b < e && isTrimmed(v[b])) ++b;
  while (e > b && isTrimmed(v[e - 1])) --e;
  return v.substr(b, e - b);
}

View withoutTrailingBlanks(View v) {
  size_t e = v.size();
  while (e > 0 && v[e - 1] == u' ') --e;
  return v.substr(0, e);
}

// The view is copied first because it need not end in a zero, while the called constructor takes a
// bare pointer and gets no length.
U_array* newText(View v) { return U_array::newStringFromWcs(std::u16string(v).c_str()); }

// A null out pointer means the part is not wanted, so no text is made for it;
// splitFilterSortEditGroup passes five of them.
void give(U_array** out, View v) {
  if (out) *out = newText(v);
}

// The first occurrence of the name that touches no ASCII letter, or npos.
// Each find starts after the occurrence before it, so the walk is linear.
size_t findClauseName(View text, View name) {
  // An empty name would be found at the same position again, since the step at + name.size() would
  // not move, and the loop could run forever.
  if (name.empty()) return npos;
  for (size_t at = text.find(name); at != npos; at = text.find(name, at + name.size())) {
    // In "spin( 3 ) pin( 4 )" the name pin is found first at 1, where the s before it rules it
    // out, then at 10, which is returned. Only ASCII letters rule a match out; a digit or an
    // underscore beside the name does not.
    bool before = at > 0 && isAsciiLetter(text[at - 1]);
    size_t end = at + name.size();
    bool after = end < text.size() && isAsciiLetter(text[end]);
    if (!before && !after) return at;
  }
  return npos;
}

View clauseContents(View text, View name) {
  size_t at = findClauseName(text, name);
  if (at == npos) return View();
  // The search starts at the name, not after the "(", so "pin)" gives a close that lies before
  // start and counts as empty. The first ")" ends the contents, even one that belongs to an inner
  // pair: "pin( a(b) c )" gives "a(b".
  size_t close = text.find(u')', at);
  size_t start = at + name.size() + 1;
  if (close == npos || start > close) return View();
  return trimmed(text.substr(start, close - start));
}

// Views into the phrase given to split, so they hold only as long as that text does;
// splitFilterBarPhrase copies them into new texts before it returns.
struct Parts {
  View sort, filter, editGroup, pin, slat, module, rck, head;
};

Parts split(View phrase) {
  Parts p;
  size_t slashes = phrase.find(u"//");
  size_t sort = phrase.find(u"sort(");
  size_t group = phrase.find(u"editgroup(");
  if (slashes != npos) {
    // The filter ends at whichever marker comes first, so a sort or edit group written before the
    // "//" is a clause too: "F sort( S ) // pin( P )" has the filter "F".
    size_t start = slashes;
    if (sort != npos && sort < start) start = sort;
    if (group != npos && group < start) start = group;
    p.filter = trimmed(phrase.substr(0, start));
    View clauses = phrase.substr(start);
    p.sort = clauseContents(clauses, u"sort");
    p.editGroup = clauseContents(clauses, u"editgroup");
    p.pin = clauseContents(clauses, u"pin");
    p.slat = clauseContents(clauses, u"slat");
    p.module = clauseContents(clauses, u"module");
    p.rck = clauseContents(clauses, u"rck");
    // The head must keep a sort or edit group that follows the "//", so it runs to the ")" after
    // the later of them: "F // sort( S ) pin( P )" gives "F // sort( S )". With neither after the
    // slashes, "F // pin( P )" gives just "F".
    size_t last = slashes;
    if (sort != npos && sort > last) last = sort;
    if (group != npos && group > last) last = group;
    if (last == slashes) {
      p.head = withoutTrailingBlanks(phrase.substr(0, slashes));
    } else {
      size_t close = phrase.find(u')', last);
      p.head = close == npos ? phrase : phrase.substr(0, close + 1);
    }
  } else if (sort != npos || group != npos) {
    // This is the form newFilterBarPhrase writes for a sort or edit group without filter and
    // addressing. No filter is given, and the whole phrase is the head.
    p.sort = clauseContents(phrase, u"sort");
    p.editGroup = clauseContents(phrase, u"editgroup");
    p.head = phrase;
  } else {
    // Without any marker the phrase is all filter, and its outer blanks stay.
    p.filter = phrase;
    p.head = phrase;
  }
  return p;
}

// The blanks inside the parentheses are trimmed off again by clauseContents, so contents without
// outer blanks or a ")" read back unchanged.
void appendClause(std::u16string* out, const char16_t* name, const char16_t* contents) {
  *out += name;
  *out += u"( ";
  *out += contents;
  *out += u" )";
}

}  // namespace

int extractPhraseClause(const char16_t* text, const char16_t* name, U_array** outContents) {
  give(outContents, clauseContents(viewOf(text), viewOf(name)));
  return Ok;
}

int splitFilterBarPhrase(const char16_t* phrase, U_array** outSort, U_array** outFilter, U_array** outEditGroup,
                         U_array** outPin, U_array** outSlat, U_array** outModule, U_array** outRck,
                         U_array** outHead) {
  Parts p = split(viewOf(phrase));
  give(outSort, p.sort);
  give(outFilter, p.filter);
  give(outEditGroup, p.editGroup);
  give(outPin, p.pin);
  give(outSlat, p.slat);
  give(outModule, p.module);
  give(outRck, p.rck);
  give(outHead, p.head);
  return Ok;
}

int splitFilterSortEditGroup(const char16_t* phrase, U_array** outSort, U_array** outFilter, U_array** outEditGroup) {
  return splitFilterBarPhrase(phrase, outSort, outFilter, outEditGroup, nullptr, nullptr, nullptr, nullptr, nullptr);
}

U_array* newFilterBarPhrase(const char16_t* filter, const char16_t* sort, const char16_t* editGroup,
                            const char16_t* pin, const char16_t* slat, const char16_t* module, const char16_t* rck) {
  bool f = present(filter), s = present(sort), e = present(editGroup);
  const std::pair<const char16_t*, const char16_t*> addressing[] = {
      {u"pin", pin}, {u"slat", slat}, {u"module", module}, {u"rck", rck}};
  bool anyAddressing = false;
  for (const auto& clause : addressing) anyAddressing = anyAddressing || present(clause.second);

  std::u16string out;
  auto appendAddressing = [&] {
    for (const auto& [name, contents] : addressing) {
      if (!present(contents)) continue;
      out += u' ';
      appendClause(&out, name, contents);
    }
  };
  if (f) out = filter;
  if (!s && !e && !anyAddressing) return newText(out);
  if (!anyAddressing) {
    // Only the sort and the edit group: the sort follows "//" directly.
    if (f) out += u" //";
    if (s) appendClause(&out, u"sort", sort);
    if (e) {
      // After a filter the text ends in "//" or in the sort clause and needs a blank, as in "F //
      // editgroup( E )"; an edit group alone starts the phrase without one.
      if (!out.empty()) out += u' ';
      appendClause(&out, u"editgroup", editGroup);
    }
    return newText(out);
  }
  if (f) {
    out += u" //";
    if (s) out += u' ', appendClause(&out, u"sort", sort);
    if (e) out += u' ', appendClause(&out, u"editgroup", editGroup);
  } else {
    // Without a filter the clauses stand before the "//", each followed by one blank: "sort( S )
    // editgroup( E ) //". With addressing alone the phrase starts with "//".
    if (s) appendClause(&out, u"sort", sort);
    if (e) {
      if (s) out += u' ';
      appendClause(&out, u"editgroup", editGroup);
      out += u' ';
    } else if (s) {
      out += u' ';
    }
    out += u"//";
  }
  appendAddressing();
  return newText(out);
}

U_array* formatAddressingClauses(const char16_t* head, const char16_t* pin, const char16_t* slat,
                                 const char16_t* module, const char16_t* rck) {
  const std::pair<const char16_t*, const char16_t*> addressing[] = {
      {u"pin", pin}, {u"slat", slat}, {u"module", module}, {u"rck", rck}};
  bool anyAddressing = false;
  for (const auto& clause : addressing) anyAddressing = anyAddressing || present(clause.second);
  std::u16string out(viewOf(head));
  if (!anyAddressing) return newText(out);
  // A head from splitFilterBarPhrase may have lost its slashes: "F // pin( P )" has the head "F",
  // and a new pin Q then gives "F //  pin( Q )". Without the slashes, split would take the whole
  // result for a filter.
  if (out.find(u"//") == std::u16string::npos) out += out.empty() ? u"//" : u" //";
  for (const auto& [name, contents] : addressing) {
    if (!present(contents)) continue;
    out += u"  ";
    appendClause(&out, name, contents);
  }
  return newText(out);
}

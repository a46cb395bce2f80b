// The vocabulary checks: kinds of property values across terms, translation
// cycles, and the line check of the property file.
#include "vdl/vocabulary/vdl_vocabulary_check.h"

#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include "k/files/k_file_text.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "os/os_files.h"
#include "u/base/u_log.h"
#include "u/text/u_char.h"
#include "u/text/u_lexer.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// Refuses a term dictionary the stages could not walk, finds the line of a fault in the file's
// text, and counts malformed entries in the file itself. Vdl_vocabulary::check first compares the
// kind of each property path with its first use, noted in a map that the terms share, then follows
// the translations, again with one shared state. The second pass takes each key as a symbol, which
// the first has shown. The keys left in *where at a fault are the ones lineOfEntry follows down
// the text. checkVdlPropsLines works apart from these, on the entries as a plain list.
enum Kind { KindNumber, KindMap, KindOther };

const char16_t* kindName(Kind kind) {
  switch (kind) {
    case KindNumber: return u"a number";
    case KindMap: return u"a map";
    default: return u"neither number nor map";
  }
}

// Symbols, texts and lists share KindOther, so a property that is a symbol in one term and a list
// in another passes.
Kind kindOf(const U_val& v) { return v.isNumber() ? KindNumber : v.isMap() ? KindMap : KindOther; }

std::u16string display(const U_val& v) {
  const char16_t* text = nullptr;
  U_val::internedText(v, &text);
  return text ? text : u"";
}

struct FirstUse {
  Kind kind;
  U_symbol* term;
};

// Walks one term's properties, recording the kind each property path holds
// first; 1 with the fault at the first path another term used differently,
// and in *where the keys down to it.
int checkKinds(U_map* properties, const std::u16string& prefix, U_symbol* term,
               std::map<std::u16string, FirstUse>* seen, std::u16string* fault, std::vector<U_val>* where) {
  for (U_mapIterator it = properties->begin(); !it.atEnd(); it.next()) {
    U_val value = it.getValue();
    // An undefined value has no kind; recorded as KindOther it would clash with a number in
    // another term.
    if (value.isUndefined()) continue;
    // Paths are dotted: with x {y 1} in one term and x {y {...}} in another, the fault is at
    // "x.y", a number in the first but a map in the second.
    std::u16string path = prefix + display(it.getKey());
    where->push_back(it.getKey());
    Kind kind = kindOf(value);
    // emplace leaves an existing entry alone, so later terms are compared with the first user of
    // the path, which the message names.
    auto [entry, added] = seen->emplace(path, FirstUse{kind, term});
    if (!added && entry->second.kind != kind) {
      *fault = u"property " + path + u" is " + kindName(entry->second.kind) + u" in " + entry->second.term->name_ +
               u" but " + kindName(kind) + u" in " + term->name_;
      return 1;
    }
    // A fault returns before the pop below, which leaves the keys down to it in *where.
    if (kind == KindMap && checkKinds(value.getMapZ(), path + u".", term, seen, fault, where) != Ok) return 1;
    where->pop_back();
  }
  return Ok;
}

// The terms a term's translation names (a symbol, or a list of symbols).
std::vector<U_symbol*> translationsOf(U_map* properties) {
  std::vector<U_symbol*> out;
  U_val t = properties->valAtKey(S::translation.get());
  if (t.isSymbol()) out.push_back(t.getSymbolZ());
  // A string is an array too and must not be taken for a list of symbols.
  if (t.isArray() && !t.getArrayZ()->isString())
    for (uint32_t i = 0; i < t.length(); ++i)
      if (U_symbol* s = t.getArrayZ()->symbolAtIndexZ(i)) out.push_back(s);
  return out;
}

// Depth-first over the translation graph; 1 with the cycle written out.
int findCycle(U_map* dictionary, U_symbol* term, std::map<U_symbol*, int>* state, std::vector<U_symbol*>* path,
              std::u16string* fault, std::vector<U_val>* where) {
  (*state)[term] = 1;
  // State 1 is a term on the current path, 2 one fully followed, and 0, which operator[] gives a
  // term not met before, one still to visit.
  path->push_back(term);
  U_map* properties = dictionary->mapAtKey(term);
  for (U_symbol* next : properties ? translationsOf(properties) : std::vector<U_symbol*>()) {
    // A translation that is no term of the dictionary leads nowhere, so it cannot be part of a
    // cycle.
    if (!dictionary->mapAtKey(next)) continue;
    int s = (*state)[next];
    if (s == 1) {
      *fault = u"translation cycle:";
      // The path may begin with terms that only lead into the cycle: for a to b to c to b the
      // message is "b -> c -> b", without a.
      bool inCycle = false;
      for (U_symbol* p : *path) {
        inCycle = inCycle || p == next;
        if (inCycle) *fault += std::u16string(u" ") + p->name_ + u" ->";
      }
      *fault += std::u16string(u" ") + next->name_;
      // The translation that closes the cycle.
      *where = {U_val(term), U_val(S::translation.get())};
      return 1;
    }
    if (s == 0 && findCycle(dictionary, next, state, path, fault, where) != Ok) return 1;
  }
  path->pop_back();
  (*state)[term] = 2;
  return Ok;
}

}  // namespace

int Vdl_vocabulary::check(const U_val& vdlProps, std::u16string* fault, std::vector<U_val>* where) {
  std::u16string ignored;
  std::vector<U_val> ignoredWhere;
  if (!fault) fault = &ignored;
  if (!where) where = &ignoredWhere;
  where->clear();
  if (!vdlProps.isMap()) {
    *fault = u"does not read as a map of terms";
    return 1;
  }
  U_map* dictionary = vdlProps.getMapZ();
  std::map<std::u16string, FirstUse> seen;
  for (U_mapIterator it = dictionary->begin(); !it.atEnd(); it.next()) {
    U_val key = it.getKey();
    *where = {key};
    if (!key.isSymbol()) {
      *fault = u"has a key that is not a symbol: " + display(key);
      return 1;
    }
    U_symbol* term = key.getSymbolZ();
    // A key of 99 units passes, one of 100 is refused.
    if (U_char::wcsLength(term->name_) >= kMaxKeyLength) {
      *fault = u"has a key of 100 or more characters: " + std::u16string(term->name_);
      return 1;
    }
    U_val value = it.getValue();
    if (!value.isMap()) {
      *fault = std::u16string(u"term ") + term->name_ + u" is not a map";
      return 1;
    }
    // Settings are not properties of a term, so their kinds are not compared here;
    // checkEffectTables checks them.
    if (term == S::SYSTEM_PROPERTIES.get()) continue;
    if (checkKinds(value.getMapZ(), u"", term, &seen, fault, where) != Ok) return 1;
  }
  where->clear();
  // Sharing the state between starting terms means each term is followed once, however many others
  // translate to it.
  std::map<U_symbol*, int> state;
  for (U_mapIterator it = dictionary->begin(); !it.atEnd(); it.next()) {
    U_symbol* term = it.getKey().getSymbolZ();
    std::vector<U_symbol*> path;
    if (state[term] == 0 && findCycle(dictionary, term, &state, &path, fault, where) != Ok) return 1;
  }
  return Ok;
}

int Vdl_vocabulary::lineAt(const char16_t* text, const char16_t* position) {
  int line = 1;
  for (const char16_t* p = text; p && p < position && *p; ++p) line += *p == u'\n';
  return line;
}

// Walks the text rather than the dictionary, because the values read from it carry no positions.
// Each key narrows the search to the map that follows the key found before it.
int Vdl_vocabulary::lineOfEntry(const char16_t* text, const std::vector<U_val>& where) {
  if (!text) return 0;
  const char16_t* at = text;
  const char16_t* found = nullptr;
  for (const U_val& key : where) {
    at = U_lexer::skipSpaceAndComments(at);
    if (*at != u'{') break;
    const char16_t* entry = nullptr;
    for (++at;;) {
      at = U_lexer::skipSpaceAndComments(at);
      if (*at != u'[') break;
      // The key first; the whole entry is read only to step over it.
      U_reader keyReader(at + 1);
      U_val read;
      keyReader.readValue(&read);
      if (keyReader.hasError()) break;
      if (U_val::equalShallow(read, key)) {
        entry = at;
        // Stopping just behind the key leaves the position at its value, where the next key
        // expects a "{".
        at = keyReader.lexer_.pos_;
        break;
      }
      U_reader entryReader(at);
      entryReader.readValue(&read);
      if (entryReader.hasError()) break;
      at = entryReader.lexer_.pos_;
    }
    if (!entry) break;
    found = entry;
  }
  return found ? lineAt(text, found) : 0;
}

int checkVdlPropsLines(K_platformApi* platform, const char16_t* path, bool verbose, int* faults) {
  if (!platform || !path) return 1;
  char16_t* resolved = K_pathname::newAppRelativePathname(*platform, path);
  // A file past the loader's limit is no vocabulary: it is not read.
  Os::FileInfo info;
  if (resolved && Os::stat(U_string::toUtf8String(resolved), &info) == 0 && info.size > Vdl_vocabulary::kMaxFileBytes) {
    delete[] resolved;
    return 1;
  }
  char16_t* text = resolved ? K_fileText::newDecodedFileText(*platform, resolved, 0) : nullptr;
  delete[] resolved;
  if (!text) return 1;
  const std::unique_ptr<char16_t[]> owned(text);
  // The entries are read where they lie, the text cut at the last "}".
  const std::u16string_view whole(text);
  // Text before the first "{" and behind the last "}" is ignored.
  const size_t open = whole.find(u'{');
  const size_t close = whole.rfind(u'}');
  if (open == std::u16string_view::npos || close == std::u16string_view::npos || close < open) return 1;
  text[close] = 0;
  U_val entries = U_val::newArray();
  if (U::readAll(text + open + 1, entries.getArrayZ()) != Ok) return 1;
  int count = 0;
  // Holds the index of the first entry with each key; a third use is reported against the first,
  // not the second.
  std::map<U_symbol*, uint32_t> keys;
  for (uint32_t i = 0; i < entries.length(); ++i) {
    U_val entry = entries[int(i)];
    U_symbol* key = entry.isArray() ? entry.getArrayZ()->symbolAtIndexZ(0) : nullptr;
    if (!entry.isArray()) {
      ++count;
      if (verbose) U_LOG(u"ERROR. Line ~p is not a key/value pair: ~p", U_val(int(i)), entry);
    } else if (!key) {
      ++count;
      if (verbose) U_LOG(u"ERROR. Line ~p does not have a valid key: ~p", U_val(int(i)), entry);
    } else if (auto found = keys.find(key); found != keys.end()) {
      ++count;
      if (verbose)
        U_LOG(u"ERROR. Line ~p has duplicate key with line ~p: ~p ORIGINAL = ~p", U_val(int(i)),
              U_val(int(found->second)), entry, entries[int(found->second)]);
    } else {
      keys.emplace(key, i);
    }
  }
  // Written only when the entries were read; on a return of 1 *faults keeps its old value.
  if (faults) *faults = count;
  return Ok;
}

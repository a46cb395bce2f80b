// A show for the addressing tests: tables read from value texts, settings in
// a map, a row store that applies props and counts undo steps and changes,
// and phrases of the form "filter // sort(keys) pin(...) slat(...)
// module(...) rck(...)" ("-key" sorts descending; a filter is a position
// name, empty for all rows).
#pragma once

#include <string>

#include "app/addressing/vey_addressing_run.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

// Stands in for a show by keeping its tables as plain values that a test fills and the ShowApi
// calls read and change. The row getters hand out the arrays held here, not copies, so a change
// made through them is seen by later calls. Writes go through setScriptRowsProps and
// setAddressingDefaults, which raise the counters a test checks afterwards, and combineUndoSteps
// lowers the same undo count.
class FakeAddressingShow : public Vey_addressing::ShowApi {
 public:
  U_val script = U_val::newArray(), positions = U_val::newArray(), layout = U_val::newArray();
  U_val blueprints = U_val::newArray(), parts = U_val::newMap(), settings = U_val::newMap();
  // Nothing in this class raises layoutChanges, so a test that alters the layout has to raise it
  // itself.
  int scriptChanges = 0, layoutChanges = 0, undoSteps = 0, combined = 0, writes = 0;

  // Rows get sids from 1 in order.
  void setScript(const char16_t* text) {
    script = U::read(text);
    // Overwrites any sid in the text: the row at index 0 gets sid 1. scriptChanges stays as it
    // was.
    for (uint32_t i = 0; i < script.length(); ++i)
      script.getArrayZ()->valAtIndex(i).setAtKey(S::sid.get(), U_val(int(i + 1)));
  }
  U_map* scriptRow(uint32_t i) { return script.getArrayZ()->valAtIndex(i).getMapZ(); }

  U_array* scriptRows() override { return script.getArrayZ(); }
  int scriptRowsAndChangeCount(U_array** rows, int* count) override {
    *rows = script.getArrayZ();
    *count = scriptChanges;
    return 0;
  }
  int layoutRowsAndChangeCount(U_array** rows, int* count) override {
    *rows = layout.getArrayZ();
    *count = layoutChanges;
    return 0;
  }
  U_array* positionRows() override { return positions.getArrayZ(); }
  U_array* blueprintRows() override { return blueprints.getArrayZ(); }
  U_map* partsMap() override { return parts.getMapZ(); }
  U_val perShowSetting(U_symbol* name) override { return settings.getMapZ()->valAtKey(name); }
  // Returns a new array for the caller to own, but its entries are the script's own row maps, so
  // writing to them changes the script.
  U_array* newScriptRowsPassingFilter(const char16_t* filter) override {
    U_array* out = new U_array();
    std::u16string f = trim(filter);
    for (uint32_t i = 0; i < script.length(); ++i) {
      U_map* row = scriptRow(i);
      U_symbol* position = row->symbolAtKey(S::position.get());
      // The whole position name must match, case included. A row without a position passes only
      // the empty filter.
      if (f.empty() || (position && f == position->name_)) out->push(U_val(true, row));
    }
    return out;
  }
  int sortFromFilterPhrase(const char16_t* phrase, U_val* keys, U_val* flags) override {
    std::u16string p(phrase);
    size_t open = p.find(u"sort("), close = p.rfind(u')');
    // Without a sort clause the result is 1, and keys and flags are left untouched.
    if (open == std::u16string::npos || close == std::u16string::npos) return 1;
    *keys = U_val::newArray();
    *flags = U_val::newArray();
    // The added blank ends the last word, so the loop needs no extra step after it. "-eventTime
    // position" gives the keys eventTime and position with the flags true and false.
    std::u16string words = p.substr(open + 5, close - open - 5) + u" ";
    size_t start = 0;
    for (size_t at; (at = words.find(u' ', start)) != std::u16string::npos; start = at + 1) {
      std::u16string w = words.substr(start, at - start);
      if (w.empty()) continue;
      bool down = w[0] == u'-';
      keys->push(U_val(U::internSymbol(w.substr(down ? 1 : 0).c_str())));
      flags->push(U_val(down));
    }
    return 0;
  }
  U_val sortFunctions(U_array*) override { return U_val(); }
  U_map* newTranslationTableCopy() override { return new U_map(); }
  U_array* newColumnKeysCopy() override {
    U_val keys = U::read(u"[eventTime position size universe section chainRef partNumber]");
    // The local value gives up its reference on return; the extra one keeps the array alive for
    // the caller.
    keys.getArrayZ()->retain();
    return keys.getArrayZ();
  }
  int splitFilterBarPhrase(const char16_t* phrase, Vey_addressing::PhraseClauses* out) override {
    std::u16string p(phrase);
    size_t slashes = p.find(u"//");
    out->filter = trim(p.substr(0, slashes).c_str());
    // A phrase without slashes is all filter, and the other clauses stay as the caller passed
    // them.
    if (slashes == std::u16string::npos) return 0;
    std::u16string rest = p.substr(slashes + 2);
    // Finds the name directly followed by "(" and takes the trimmed text up to the next ")". In
    // "P1 // sort(eventTime) pin(a)" sort is "eventTime", pin is "a" and slat is empty.
    auto clause = [&](const char16_t* name) {
      size_t at = rest.find(std::u16string(name) + u"(");
      if (at == std::u16string::npos) return std::u16string();
      size_t start = at + std::u16string(name).size() + 1, end = rest.find(u')', start);
      return trim(rest.substr(start, end - start).c_str());
    };
    out->sort = clause(u"sort");
    out->pin = clause(u"pin");
    out->slat = clause(u"slat");
    out->module = clause(u"module");
    out->rck = clause(u"rck");
    return 0;
  }
  // Row i takes the props at index i, so props must be at least as long as rows.
  int setScriptRowsProps(U_array* rows, U_array* props, bool) override {
    for (uint32_t i = 0; i < rows->length(); ++i) {
      U_map* row = rows->valAtIndex(i).getMapZ();
      U_map* p = props->valAtIndex(i).getMapZ();
      for (U_mapIterator it = p->begin(); !it.atEnd(); it.next()) {
        // An undefined value removes the key instead of storing undefined.
        if (it.getValue().isUndefined()) row->clearAtKey(it.getKey(), false);
        else row->setAtKey(it.getKey(), it.getValue());
      }
    }
    // Counted once per call, however many rows were written.
    ++writes;
    ++scriptChanges;
    ++undoSteps;
    return 0;
  }
  int numUndoSteps() override { return undoSteps; }
  // n steps become one: with 5 steps, combining 3 leaves 3. combined adds up the n of all calls.
  int combineUndoSteps(int n) override {
    combined += n;
    undoSteps -= n - 1;
    return n;
  }
  void invalidateScriptRows() override {}
  int setAddressingDefaults(U_array* rows) override {
    for (uint32_t i = 0; i < rows->length(); ++i) {
      U_val pair = rows->valAtIndex(i);
      // Only [name value] pairs are stored and other entries are skipped, yet the call still
      // counts as one undo step.
      if (pair.isArray() && pair.length() == 2) settings.setAtKey(pair[U_val(0)], pair[U_val(1)]);
    }
    ++undoSteps;
    return 0;
  }
  // The phrase is the same for any rows; only an empty array gives undefined.
  U_val addressingDefaultsPhrase(U_array* rows) override {
    return rows->length() == 0 ? U_val() : U_val::newText(u" // sort( eventTime )");
  }
  std::u16string translate(const char16_t* phrase) override {
    std::u16string p(phrase);
    // Gets a text unlike its phrase, so a test can tell it was translated. Other phrases just lose
    // their leading bars.
    if (p == u"||blank") return u"(leer)";
    return p.rfind(u"||", 0) == 0 ? p.substr(2) : p;
  }

 private:
  // Null counts as empty, and only blanks are cut, not tabs. For a text of blanks alone the first
  // loop empties it, and substr(0) is still valid.
  static std::u16string trim(const char16_t* text) {
    std::u16string s(text ? text : u"");
    while (!s.empty() && s.back() == u' ') s.pop_back();
    size_t i = 0;
    while (i < s.size() && s[i] == u' ') ++i;
    return s.substr(i);
  }
};

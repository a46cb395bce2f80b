// A show of real sessions for the timing and sequence tests: script rows in
// the value text form, the selection by row index, per-show settings and
// parts, and the action times read back in store order.
#pragma once

#include <catch.hpp>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/show/vey_table_templates.h"
#include "session/real_show_fixture.h"
#include "u/array/u_array.h"
#include "u/value/u_symbols.h"

struct TimingShow : RealShow {
  static constexpr int kScript = Vey_tables::KindScript;
  // The script rows, all selected unless the indexes are given.
  explicit TimingShow(const char16_t* rows) { add(kScript, rows); }
  Vey_editSession* script() { return session(kScript); }
  void selectAll() {
    for (uint32_t i = 0; i < count(kScript); ++i) store(kScript)->selectRow(storedRow(store(kScript), i));
  }
  void selectOnly(std::initializer_list<uint32_t> indexes) { select(kScript, indexes); }
  // The key's values in the order the rows were added (by sid): the store
  // keeps its rows in an order of its own.
  std::string bySid(const char* key) {
    std::vector<std::pair<int32_t, std::string>> values;
    U_array* rows = store(kScript)->rows();
    U_symbol* k = U::internSymbolFromChars(key);
    for (uint32_t i = 0; rows && i < rows->length(); ++i)
      values.push_back({storedRowSid(store(kScript), i), stringified(rows->mapAtIndexZ(i)->valAtKey(k))});
    std::sort(values.begin(), values.end());
    std::string out;
    for (const auto& [sid, v] : values) out += (out.empty() ? "" : " ") + v;
    return out;
  }
  std::string times() { return bySid("actionTime"); }
  std::string chains() { return bySid("chainRef"); }
  void setting(const char16_t* name, const char16_t* value) {
    add(Vey_tables::KindPerShowSettings,
        (u"[{[settingName " + std::u16string(name) + u"] [settingValue " + value + u"]}]").c_str());
  }
  void part(const char16_t* fields) { add(Vey_tables::KindParts, (u"[{" + std::u16string(fields) + u"}]").c_str()); }
  int steps() { return store(kScript)->numUndoSteps(); }
};

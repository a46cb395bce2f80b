// Times the consolidation of a show's script rows as the script table's
// report does it: rows sorted by position and part merged with about 25
// column rules, then the tally row.
//   corvel_consolidation_bench [ROWS]   (default 10,000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "k/script/k_row_consolidation.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"

namespace {

U_symbol* sym(const std::string& name) { return U::internSymbolFromChars(name.c_str()); }

U_val text(const std::string& s) { return U_val::newTextFromUtf8(s.c_str()); }

// Runs of four rows share a position and a part.
U_array* newScriptRows(int n) {
  U_array* rows = new U_array;
  for (int i = 0; i < n; ++i) {
    U_map* row = new U_map;
    const int run = i / 4;
    row->setAtKey(sym("position"), text("P" + std::to_string(run)));
    row->setAtKey(sym("part"), sym("part" + std::to_string(run % 50)));
    row->setAtKey(sym("address"), text("1:" + std::to_string(i % 64 + 1)));
    row->setAtKey(sym("pin"), text(std::to_string(i % 32 + 1)));
    row->setAtKey(sym("event"), sym("e" + std::to_string(i)));
    row->setAtKey(sym("angle"), text("| " + std::to_string(i % 90) + "°"));
    row->setAtKey(sym("quantity"), U_val(1));
    row->setAtKey(sym("price"), U_val(2.5));
    row->setAtKey(sym("time"), U_val(i * 100));
    row->setAtKey(sym("flags"), U_val(7));
    row->setAtKey(sym("effect"), text("Red peony"));
    row->setAtKey(sym("size"), sym("s75mm"));
    row->setAtKey(sym("notes"), U_val::newArray({U_val(i)}));
    row->setAtKey(sym("category"), U_val::newArray({U_val(sym("shell"))}));
    rows->push(U_val(false, row));
  }
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
  U_val rules = U::read(
      u"{[position firstRow] [part mixRows] [address rangifyRowsStringy] [pin rangifyRowsOptionalStringy] "
      u"[event firstAndCountOptionalSymbol] [angle angleGraphics] [quantity sumRows] [price sumRows] [count countRows] "
      u"[time firstRow] [flags intersectOptionalBits] [effect mixRowsStringy] [size unionRowsOptionalSymbol] "
      u"[notes concatRows] [k_originals concatOrAddRows] [category intersectOptionalSymbolArrayFirstElement] "
      u"[effect2 mixRowsStringy] [size2 firstAndCountOptionalSymbol] [angleHpr angleGraphicsHpr] [notes2 "
      u"mixRowsArray1] "
      u"[time2 mixRows] [quantity2 sumRows] [position2 rangifyRowsStringy] [flags2 intersectOptionalBits] "
      u"[part2 unionRowsOptionalSymbol]}");
  U_val tally = U::read(u"{[quantity sumRows] [price sumRows] [count countRows] [notes emptyArray]}");
  U_array* keys = new U_array;
  keys->push(U_val(sym("position")));
  keys->push(U_val(sym("part")));
  // The first pass also pays for the allocator's first touch of its fresh
  // memory; the second is what a running program sees.
  for (const char* pass : {"first", "second"}) {
    U_array* rows = newScriptRows(n);
    const auto start = std::chrono::steady_clock::now();
    K_rowConsolidation::consolidateAdjacentRows(rows, keys, rules.getMapZ(), K_rowConsolidation::Context());
    K_rowConsolidation::appendTallyRow(rows, tally.getMapZ());
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s pass: %d rows consolidated to %u and tallied in %.2f ms\n", pass, n, rows->length(), ms);
    U_array::release(rows);
  }
  U_array::release(keys);
  return 0;
}

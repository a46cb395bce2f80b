// Times the table model on the show's script table (46 columns): ROWS
// events (default 10,000) added as one step and assembled; the first text
// filter ("red", which builds the filter text indexes); a changed phrase
// ("red peony", indexes kept); a change of sort; undo and redo of the
// addition; and a show's nine stores and tables made on one data map. The
// column functions no built-in binds yet stand in as the value text form.
//   corvel_table_bench [ROWS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/show/vey_table_templates.h"
#include "k/table/k_table.h"
#include "table_stand_ins.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

void report(const char* what, double ms, double target) {
  std::printf("%-48s %9.1f ms  (target under %.0f ms)%s\n", what, ms, target, ms < target ? "" : "  SLOW");
}

// The kind's template with its form texts read into forms, as a session
// sets it, and stand-ins for the functions not bound.
void setKindTemplate(K_table* table, int kind) {
  U_map* t = newTableTemplateForKind(kind);
  for (const U_symbolConstant* key : {&S::extensionForm, &S::assemblyForm}) {
    const char16_t* text = t->wcsAtKey(key->get());
    if (text) t->setAtKey(key->get(), U::read(text));
  }
  installTableStandIns(table->evaluator(), t);
  table->setTableTemplate(t);
  U_map::release(t);
}

// Events of a show: every seventh a red peony, the rest other effects.
U_val newEvents(int count) {
  const char16_t* effects[] = {u"red peony",    u"blue chrysanthemum", u"green comet", u"gold willow",
                               u"white strobe", u"purple palm",        u"red comet"};
  U_val rows = U_val::newArray();
  for (int i = 0; i < count; ++i) {
    U_val row = U_val::newMap();
    U_map* m = row.getMapZ();
    m->setAtKey(S::eventTime.get(), U_val(i * 250));
    m->setAtKey(S::actionTime.get(), U_val(i * 250 + 100));
    std::u16string part =
        u"P" + std::u16string(1, char16_t(u'0' + i % 10)) + u"-" + std::u16string(1, char16_t(u'A' + i % 26));
    m->setAtKey(S::partNumber.get(), U_val(U::internSymbol(part.c_str())));
    m->setAtKey(S::description.get(), U_val::newText(effects[i % 7]));
    std::u16string position = u"pos" + std::u16string(1, char16_t(u'0' + i % 8));
    m->setAtKey(S::position.get(), U_val(U::internSymbol(position.c_str())));
    m->setAtKey(S::pan.get(), U_val(double(i % 90)));
    m->setAtKey(S::duration.get(), U_val(2000 + i % 500));
    rows.getArrayZ()->push(row);
  }
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
  if (count <= 0) {
    std::fprintf(stderr, "usage: corvel_table_bench [ROWS]\n");
    return 1;
  }
  K_table* table = new K_table();
  setKindTemplate(table, Vey_tables::KindScript);
  std::printf("script table: %u columns, %d events\n", table->numColumns(), count);
  U_val events = newEvents(count);

  Clock::time_point t = Clock::now();
  table->addRows(events.getArrayZ(), nullptr);
  U_array* rows = table->assembledRows();
  report("rows added as one step, first assembly", millisecondsSince(t), 300);

  t = Clock::now();
  table->setFilterPhrase(u"red");
  rows = table->assembledRows();
  report("first text filter \"red\" (indexes built)", millisecondsSince(t), 1000);
  const uint32_t red = rows ? rows->length() : 0;

  t = Clock::now();
  table->setFilterPhrase(u"red peony");
  rows = table->assembledRows();
  report("changed phrase \"red peony\" (indexes kept)", millisecondsSince(t), 100);
  std::printf("  shown: %u rows for \"red\", %u for \"red peony\"\n", red, rows ? rows->length() : 0);

  t = Clock::now();
  table->setSortPair(U::read(u"[[partNumber sid] [true false]]"));
  table->assembledRows();
  report("change of sort", millisecondsSince(t), 200);

  t = Clock::now();
  table->undo();
  table->assembledRows();
  report("undo of the addition", millisecondsSince(t), 300);

  t = Clock::now();
  table->redo();
  table->assembledRows();
  report("redo of the addition", millisecondsSince(t), 300);
  table->release();

  // A show's nine tables share one data map: one history, one sid counter.
  t = Clock::now();
  U_map* data = new U_map;
  K_table* tables[Vey_tables::kNumKinds] = {};
  for (int kind = 1; kind <= Vey_tables::kNumKinds; ++kind) {
    Vey_tables::KindInfo info = Vey_tables::kindInfo(kind);
    K_rowStoreApi* store = new K_rowStoreApi();
    store->setStateMap(data);
    store->init(info.rowsKey, info.selectionCountKey, info.keyIndexMapKey, info.keyProperty, S::undoStack.get(),
                S::redoStack.get(), S::undoState.get());
    store->initState();
    K_table* shown = new K_table();
    shown->setRowStore(store);
    store->release();
    setKindTemplate(shown, kind);
    shown->assembledRows();
    tables[kind - 1] = shown;
  }
  report("a show's nine stores and tables made", millisecondsSince(t), 20);
  for (K_table* shown : tables) shown->release();
  U_map::release(data);
  return 0;
}

// Times the comparison of two network inventories of 20,000 rows and 30
// columns of which 1 % of the rows changed, as a synchronisation compares
// an inventory with its cached text (chunks of 100), and the loading of a
// per-user cache of ten inventories of 5,000 rows into the application's
// collections (broadcastBlobs, as after a synchronisation): the first load,
// which creates them, and the median of the later ones, which refresh them;
// once with the cells read through the evaluator and once with the native
// readers the tables use. Prints the medians; the targets are 200 ms and 1 s
// (the native load). With "native" only the native load runs (for a
// profiler); a file name after it receives the readable form of every
// inventory's rows after the last load, to compare the rows two builds load.
//   corvel_inventory_sync_bench [RUNS] [native [ROWS_FILE]]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/collections/vey_collections_install.h"
#include "app/collections/vey_parts_registry.h"
#include "app/core/vey_app_factories.h"
#include "app/network/vey_sync_manager.h"
#include "app/show/parts/vey_aux_parts.h"
#include "app/show/vey_edit_session_api.h"
#include "bench_app_support.h"
#include "bench_timing.h"
#include "k/table/k_cell_readers.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "parts_bench_support.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val.h"

namespace {

// The medians of the runs' wall time and of the CPU time the process took,
// in ms: on a busy machine the CPU time is what the step costs when it has
// a core to itself.
struct Times {
  double wallMs = 0, cpuMs = 0;
};

double cpuMs() { return double(std::clock()) * 1e3 / CLOCKS_PER_SEC; }

template <class F>
Times medianTimes(int runs, F step) {
  std::vector<double> cpu;
  const double wall = benchTiming::medianMs(runs, [&](int i) {
    const double begin = cpuMs();
    step(i);
    cpu.push_back(cpuMs() - begin);
  });
  std::sort(cpu.begin(), cpu.end());
  return {wall, cpu[cpu.size() / 2]};
}

constexpr int kRows = 20000;
constexpr int kColumns = 30;

std::u16string ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The inventory text; rows whose index is a multiple of changedEvery (when
// not 0) carry another description.
std::u16string inventory(int changedEvery) {
  std::string text = "partNumber";
  for (int c = 1; c < kColumns; ++c) text += "\tcolumn" + std::to_string(c);
  text += '\n';
  for (int r = 0; r < kRows; ++r) {
    text += "P" + std::to_string(r);
    for (int c = 1; c < kColumns; ++c) {
      bool changed = c == 1 && changedEvery && r % changedEvery == 0;
      text += '\t' + (changed ? std::string("changed") : "value" + std::to_string(r % 97) + "_" + std::to_string(c));
    }
    text += '\n';
  }
  return ascii(text);
}

constexpr int kInventories = 10;
constexpr int kInventoryRows = 5000;

// One cached inventory structure: its rows in the columns an inventory
// sends, the descriptions taken from a few the parser reads.
U_val inventoryStructure(int index) {
  static const char* const descriptions[] = {"3 in red peony", "25 shot gold willow cake", "2.5 in blue comet",
                                             "1.5 in green crossette mine", "4 in silver crackling palm"};
  std::string text =
      "partNumber\tdescription\tsize\tpartType\tduration\theight\tprefire\tnumDevices\tqoh\t"
      "available\tprice\tmaker\n";
  for (int r = 0; r < kInventoryRows; ++r) {
    text += "I" + std::to_string(index) + "-" + std::to_string(r) + '\t' + descriptions[r % 5] + "\t76200\tshell\t" +
            std::to_string(2000 + r % 7 * 100) + "\t120\t300\t1\t" + std::to_string(r % 40) + '\t' +
            std::to_string(r % 30) + "\t" + std::to_string(5 + r % 11) + ".50\tMaker " + std::to_string(r % 13) + '\n';
  }
  std::string name = "Inventory " + std::to_string(index);
  return U_val::newMap({S::name.get(), U_val(U::internSymbol(ascii(name).c_str())), S::blobData.get(),
                        U_val::newText(ascii(text).c_str()), S::isOwnCompany.get(), U_val(true),
                        S::isMasterInventory.get(), U_val(index == 0)});
}

// The rows the application's inventories hold in all.
uint32_t inventoryRows(Vey_app* app) {
  uint32_t n = 0;
  for (const auto& inventory : app->collections()->partsRegistry()->networkInventories())
    if (Vey_editSessionApi* session = inventory->editSession()) n += session->table()->rowStore()->rows()->length();
  return n;
}

// For each inventory its number of rows, its undo steps and whether it
// holds unsaved changes, then its rows in readable form, one line each.
bool writeRows(Vey_app* app, const char* path) {
  std::ofstream out(path, std::ios::binary);
  for (const auto& inventory : app->collections()->partsRegistry()->networkInventories()) {
    K_rowStoreApi* store = inventory->editSession()->table()->rowStore();
    U_array* rows = store->rows();
    out << rows->length() << ' ' << store->numUndoSteps() << ' ' << inventory->hasUnsavedChanges() << '\n';
    for (uint32_t i = 0; i < rows->length(); ++i)
      out << U_val(false, U::newStringifiedText(rows->valAtIndex(i))).toStdString() << '\n';
  }
  return bool(out);
}

// The per-user cache of the inventories loaded into a windowless
// application (with its settings database in a scratch folder): the first
// load and the median of the later ones, in ms; false when the loads did
// not give the inventories' rows.
bool timeBroadcast(int runs, Times* first, Times* later, const char* rowsFile) {
  std::string folder = (std::filesystem::temp_directory_path() / "corvel_inventory_sync_bench_XXXXXX").string();
  if (!mkdtemp(folder.data())) return false;
  setenv("CORVEL3D_USER_DIR", folder.c_str(), 1);
  Vey_effectCollections::install(Vey_appFactories::installed());
  installAppSyncManager(Vey_appFactories::installed());
  K_platformApi* platform = new partsBench::FolderPlatform();
  bool good = false;
  {
    U_evaluator ev;
    Vey_app* app = newWindowlessBenchApp(platform, ev);
    if (app) {
      U_val structures = U_val::newArray();
      for (int i = 0; i < kInventories; ++i) structures.push(inventoryStructure(i));
      good = app->settings()->writeUserBlob(U_val(S::networkPartsCollections.get()), structures) == 0;
      U_val rest = U_val::newArray();
      auto load = [&]() {
        good = good && app->collections()->loadCachedNetworkPartsForScript(rest.getArrayZ()) == U_val(S::ok.get());
      };
      *first = medianTimes(1, [&](int) { load(); });
      good = good && inventoryRows(app) == uint32_t(kInventories * kInventoryRows);
      *later = medianTimes(runs, [&](int) { load(); });
      good = good && inventoryRows(app) == uint32_t(kInventories * kInventoryRows) &&
             app->collections()->partsRegistry()->networkInventories().size() == size_t(kInventories);
      if (rowsFile) good = good && writeRows(app, rowsFile);
    }
    ev.setVariable(S::corvel_.get(), U_val(), false);
  }
  K_platformApi::releasePlatform(&platform);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return good;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const bool nativeOnly = argc > 2 && std::string(argv[2]) == "native";
  const char* rowsFile = nativeOnly && argc > 3 ? argv[3] : nullptr;
  U_val oldText = U_val::newText(inventory(0).c_str());
  U_val newText = U_val::newText(inventory(100).c_str());
  int mods = 0;
  Times diff = medianTimes(runs, [&](int) {
    U_val changes;
    if (Vey_syncManager::diffInventoryTexts(oldText, newText, 100, &changes) != 0) std::exit(1);
    U_val n = U_val::access(U_val(), changes, U_val(S::mod_count.get()));
    mods = n.isInt() ? n.getIntZ() : -1;
  });
  std::printf("diffInventoryTexts %d x %d, %d changed rows: %.1f ms, cpu %.1f ms (target 200 ms)\n", kRows, kColumns,
              mods, diff.wallMs, diff.cpuMs);
  bool loaded = true;
  for (bool native : {false, true}) {
    if (nativeOnly && !native) continue;
    K_cellReaders::setEnabled(native);
    Times first, later;
    const bool good = timeBroadcast(runs, &first, &later, native ? rowsFile : nullptr);
    loaded = loaded && good;
    std::printf(
        "broadcastBlobs of %d inventories of %d rows, cells read %s: first %.1f ms (cpu %.1f), later %.1f ms (cpu "
        "%.1f)%s%s\n",
        kInventories, kInventoryRows, native ? "natively" : "through the evaluator", first.wallMs, first.cpuMs,
        later.wallMs, later.cpuMs, native ? " (target 1000 ms)" : "", good ? "" : " NOT LOADED");
  }
  return mods == kRows / 100 && loaded ? 0 : 1;
}

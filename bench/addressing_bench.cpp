// Times a whole-show addressing run: EVENTS shells (default 10000) at
// POSITIONS positions (default 100) in four universes, each position with its
// own blueprint (sorted by event time, a new module on a change of position)
// and one of the module types fireone_fm, apex_m144 and cobra_18m_10ths, on
// the tests' show double. Makes the run, steps it to the end, and prints the
// groups, the steps and the time of each of five runs and the best, against
// the target (5 s for 10,000 events, in proportion for other sizes; SLOW
// when missed), and a digest of the addresses written.
//   corvel_addressing_bench [EVENTS [POSITIONS]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "addressing_fake_show.h"
#include "app/addressing/vey_addressing_run.h"
#include "app/addressing/vey_firing_catalogue.h"
#include "u/text/u_reader.h"

namespace {

std::u16string number(int x) {
  std::string text = std::to_string(x);
  return std::u16string(text.begin(), text.end());
}

// A fresh show of the sizes asked: every run writes its addresses into it.
void fill(FakeAddressingShow& show, int events, int positions) {
  const char16_t* moduleTypes[] = {u"fireone_fm", u"apex_m144", u"cobra_18m_10ths"};
  std::u16string positionRows = u"[", blueprintRows = u"[";
  for (int p = 0; p < positions; ++p) {
    positionRows += u"{[position p" + number(p) + u"] [universe U" + number(p % 4) + u"] [moduleType " +
                    moduleTypes[p % 3] + u"] [addressingBlueprint bp" + number(p) + u"]}";
    blueprintRows += u"{[blueprint bp" + number(p) +
                     u"] [type addressing] [sort \"eventTime\"] [railModuleIncrementsOnChangeOf \"position\"]}";
  }
  show.positions = U::read((positionRows + u"]").c_str());
  show.blueprints = U::read((blueprintRows + u"]").c_str());
  std::u16string script = u"[";
  for (int i = 0; i < events; ++i)
    script += u"{[eventTime " + number(i * 10) + u"] [position p" + number(i % positions) + u"] [partNumber s75]}";
  show.setScript((script + u"]").c_str());
  show.parts = U::read(u"{[s75 {[partType shell] [size 75000.2]}]}");
  show.settings.setAtKey(S::defaultModuleType.get(), U_val(S::fireone_fm.get()));
}

// A digest of the addresses the run wrote (FNV-1a over the rail and pin
// texts in row order), to compare two builds' results.
uint64_t addressDigest(FakeAddressingShow& show) {
  uint64_t h = 1469598103934665603ull;
  for (uint32_t i = 0; i < show.script.length(); ++i) {
    for (U_symbol* key : {S::railAddress.get(), S::pinAddress.get()}) {
      U_val v = show.scriptRow(i)->valAtKey(key);
      const char16_t* t = v.isDefined() ? v.getWcsPermissive() : u"-";
      for (; t && *t; ++t) h = (h ^ uint64_t(*t)) * 1099511628211ull;
      h = (h ^ 0x1f) * 1099511628211ull;
    }
  }
  return h;
}

}  // namespace

int main(int argc, char** argv) {
  const int events = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
  const int positions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
  Vey_firingCatalogue catalogue;
  double best = -1;
  uint64_t digest = 0;
  for (int round = 0; round < 5; ++round) {
    FakeAddressingShow show;
    fill(show, events, positions);
    auto start = std::chrono::steady_clock::now();
    std::unique_ptr<Vey_addressing::Run> run =
        Vey_addressing::newAddressingRun(catalogue, &show, Vey_addressing::RunOptions());
    uint32_t steps = 0;
    while (run->run() == 0) ++steps;
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    best = best < 0 ? ms : std::min(best, ms);
    digest = addressDigest(show);
    uint32_t done = 0, total = 0;
    run->stepCounts(&done, &total);
    std::printf("%d events, %d positions, 4 universes: %zu groups, %u steps (%u of %u), wrote %s, %.1f ms\n", events,
                positions, run->groupOrder().size(), steps, done, total, run->wroteResults() ? "yes" : "no", ms);
  }
  const double target = 5000.0 * events / 10000;
  std::printf("best of 5: %.1f ms (target < %.0f ms)%s; addresses digest %016llx\n", best, target,
              best < target ? "" : "  SLOW", static_cast<unsigned long long>(digest));
  return 0;
}

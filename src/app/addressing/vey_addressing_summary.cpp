// The summary of an addressing run: one of 18 whole phrases, each its own
// entry for the translators.
#include <algorithm>
#include <string>

#include "app/addressing/vey_addressing_run.h"
#include "app/addressing/vey_firing_catalogue.h"
#include "u/text/u_format.h"
#include "u/value/u_symbols.h"

namespace Vey_addressing {

namespace {

// clang-format off
// [blueprint line: none, one, several][universes line: none, sections, both][positions line: no, yes]
const char16_t* const kSummaries[3][3][2] = {
    {{u"||Summary of addressing\nModule types: {{~p}}\nUsed modules: {{~p}}\nUsed pins: {{~p}}; unused pins: {{~p}}\nEmatches: {{~p}}\nWiring errors: {{~p}}\nRacking errors: {{~p}}",
      u"||Summary of addressing\nModule types: {{~p}}\nUsed modules: {{~p}}\nUsed pins: {{~p}}; unused pins: {{~p}}\nEmatches: {{~p}}\nWiring errors: {{~p}}\nRacking errors: {{~p}}\nPositions with errors: {{~p}}"},
     {u"||Summary of addressing\nSections: {{~p}}\nModule types: {{~p}}\nUsed modules: {{~p}}\nUsed pins: {{~p}}; unused pins: {{~p}}\nEmatches: {{~p}}\nWiring errors: {{~p}}\nRacking errors: {{~p}}",
      u"||Summary of addressing\nSections: {{~p}}\nModule types: {{~p}}\nUsed modules: {{~p}}\nUsed pins: {{~p}}; unused pins: {{~p}}\nEmatches: {{~p}}\nWiring errors: {{~p}}\nRacking errors: {{~p}}\nPositions with errors: {{~p}}"},
     {u"||Summary of addressing\nUniverses: {{~p}}; sections: {{~p}}\nModule types: {{~p}}\nUsed modules: {{~p}}\nUsed pins: {{~p}}; unused pins: {{~p}}\nEmatches: {{~p}}\nWiring errors: {{~p}}\nRacking errors: {{~p}}",
      u"||Summary of addressing\nUniverses: {{~p}}; sections: {{~p}}\nModule types: {{~p}}\nUsed modules: {{~p}}\nUsed pins: {{~p}}; unused pins: {{~p}}\nEmatches: {{~p}}\nWiring errors: {{~p}}\nRacking errors: {{~p}}\nPositions with errors: {{~p}}"}},
    {{u"||Summary of addressing\nBlueprint: {{~p}}\nModule types: {{~p}}\nUsed modules: {{~p}}\nUsed pins: {{~p}}; unused pins: {{~p}}\nEmatches: {{~p}}\nWiring errors: {{~p}}\nRacking errors: {{~p}}",
      u"||Summary of addressing\nBlueprint: {{~p}}\nModule types: {{~p}}\nUsed modules: {{~p}}\nUsed pins: {{~p}}; unused pins: {{~p}}\nEmatches: {{~p}}\nWiring errors: {{~p}}\nRacking errors: {{~p}}\nPositions with errors: {{~p}}"},
     {u"||Summary of addressing\nBlueprint: {{~p}}\nSections: {{~p}}\nModule types: {{~p}}\nUsed modules: {{~p}}\nUsed pins: {{~p}}; unused pins: {{~p}}\nEmatches: {{~p}}\nWiring errors: {{~p}}\nRacking errors: {{~p}}",
      u"||Summary of addressing\nBlueprint: {{~p}}\nSections: {{~p}}\nModule types: {{~p}}\nUsed modules: {{~p}}\nUsed pins: {{~p}}; unused pins: {{~p}}\nEmatches: {{~p}}\nWiring errors: {{~p}}\nRacking errors: {{~p}}\nPositions with errors: {{~p}}"},
     {u"||Summary of addressing\nBlueprint: {{~p}}\nUniverses: {{~p}}; sections: {{~p}}\nModule types: {{~p}}\nUsed modules: {{~p}}\nUsed pins: {{~p}}; unused pins: {{~p}}\nEmatches: {{~p}}\nWiring errors: {{~p}}\nRacking errors: {{~p}}",
      u"||Summary of addressing\nBlueprint: {{~p}}\nUniverses: {{~p}}; sections: {{~p}}\nModule types: {{~p}}\nUsed modules: {{~p}}\nUsed pins: {{~p}}; unused pins: {{~p}}\nEmatches: {{~p}}\nWiring errors: {{~p}}\nRacking errors: {{~p}}\nPositions with errors: {{~p}}"}},
    {{u"||Summary of addressing\nBlueprints used: {{~p}}\nModule types: {{~p}}\nUsed modules: {{~p}}\nUsed pins: {{~p}}; unused pins: {{~p}}\nEmatches: {{~p}}\nWiring errors: {{~p}}\nRacking errors: {{~p}}",
      u"||Summary of addressing\nBlueprints used: {{~p}}\nModule types: {{~p}}\nUsed modules: {{~p}}\nUsed pins: {{~p}}; unused pins: {{~p}}\nEmatches: {{~p}}\nWiring errors: {{~p}}\nRacking errors: {{~p}}\nPositions with errors: {{~p}}"},
     {u"||Summary of addressing\nBlueprints used: {{~p}}\nSections: {{~p}}\nModule types: {{~p}}\nUsed modules: {{~p}}\nUsed pins: {{~p}}; unused pins: {{~p}}\nEmatches: {{~p}}\nWiring errors: {{~p}}\nRacking errors: {{~p}}",
      u"||Summary of addressing\nBlueprints used: {{~p}}\nSections: {{~p}}\nModule types: {{~p}}\nUsed modules: {{~p}}\nUsed pins: {{~p}}; unused pins: {{~p}}\nEmatches: {{~p}}\nWiring errors: {{~p}}\nRacking errors: {{~p}}\nPositions with errors: {{~p}}"},
     {u"||Summary of addressing\nBlueprints used: {{~p}}\nUniverses: {{~p}}; sections: {{~p}}\nModule types: {{~p}}\nUsed modules: {{~p}}\nUsed pins: {{~p}}; unused pins: {{~p}}\nEmatches: {{~p}}\nWiring errors: {{~p}}\nRacking errors: {{~p}}",
      u"||Summary of addressing\nBlueprints used: {{~p}}\nUniverses: {{~p}}; sections: {{~p}}\nModule types: {{~p}}\nUsed modules: {{~p}}\nUsed pins: {{~p}}; unused pins: {{~p}}\nEmatches: {{~p}}\nWiring errors: {{~p}}\nRacking errors: {{~p}}\nPositions with errors: {{~p}}"}},
};
// clang-format on

std::u16string decimal(int64_t n) {
  // std::to_string writes only digits and a minus sign, so widening char by char keeps the text
  // exact.
  std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}
// A prefix test: rfind from position 0 looks nowhere else. The blank and bracket after the 1
// matter, since "12 (a, b)" must not count as one; "0" does not count as one either. "1 (<blank>)"
// does.
bool startsWithOne(const std::u16string& text) { return text.rfind(u"1 (", 0) == 0; }
U_val text(const std::u16string& s) { return U_val::newText(s.c_str()); }

// Empty stands for every kind of miss: no map, no key, no record under the key, or a record
// without a name. shownModuleType relies on this to tell whether the catalogue knows an entry.
std::u16string capitalNameIn(U_map* records, U_symbol* key) {
  U_map* record = records && key ? records->mapAtKey(key) : nullptr;
  const char16_t* name = record ? record->wcsAtKey(S::capitalName.get()) : nullptr;
  return name ? name : u"";
}

// The module type as the firing-system lists show it, after its
// controller's name where its own does not begin with it ("RJ Equipamentos
// RJ Equip MDRX8"), so that the summary says which firing system was used;
// its key when the catalogue does not know it.
std::u16string shownModuleType(const Vey_firingCatalogue* catalogue, U_symbol* moduleType) {
  if (!moduleType) return u"";
  const std::u16string name = catalogue ? capitalNameIn(catalogue->moduleTypes(), moduleType) : u"";
  // Past this line the name is not empty, which proves that the catalogue, its module type map and
  // the record for this key all exist. The lookups below therefore go without null checks.
  if (name.empty()) return moduleType->name_;
  U_map* record = catalogue->moduleTypes()->mapAtKey(moduleType);
  // The controller is found through the module type's own record, not through the run's groups. A
  // record without a controller, or with an unknown one, gives an empty name, and the module type
  // is then shown alone.
  const std::u16string controller =
      capitalNameIn(catalogue->controllers(), record->symbolAtKey(S::controllerType.get()));
  // Folds ASCII letters only; any other letter has to match exactly. The parameter is a copy, so
  // the names that get shown keep their case.
  auto lower = [](std::u16string s) {
    for (char16_t& c : s)
      if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return s;
  };
  // The test ignores case: with controller "Alpha", a module type named "ALPHA 32" is shown as it
  // is, while "Pin 32" becomes "Alpha Pin 32".
  if (controller.empty() || lower(name).rfind(lower(controller), 0) == 0) return name;
  return controller + u" " + name;
}

}  // namespace

// Composes the summary by choosing one phrase with three indices and then filling its placeholders
// by position. The conditions that choose an index and the ones that add an argument must
// therefore stay in step; a change to one line of the phrases needs the same change in the
// argument list below.
U_val Run::newSummary(ShowApi* show, const Totals& totals, const std::function<bool(U_symbol*)>& hasUsableTemplate,
                      const Vey_firingCatalogue* catalogue) {
  const size_t n = totals.blueprints.size();
  // The first index: 0 leaves the blueprint line out, 1 names the only blueprint, 2 gives just
  // their number.
  const int blueprintLine = n == 0 ? 0 : n == 1 ? 1 : 2;
  const std::u16string universes = countedNamesText(show, totals.universes);
  const std::u16string sections = countedNamesText(show, totals.sections);
  // The second index. One universe is not worth a mention, so its line appears only for some other
  // number, zero included, and then brings the sections along. With universes "1 (A)" and sections
  // "3 (x, y, z)" the index is 1, sections alone; with one of each it is 0.
  const int universesLine = !startsWithOne(universes) ? 2 : !startsWithOne(sections) ? 1 : 0;

  std::u16string moduleTypes;
  for (const auto& [moduleType, count] : totals.modulesPerModuleType) {
    // A module type can be listed with a count of zero; it is left out, and since the separator is
    // added after this test, no stray comma remains.
    if (count == 0) continue;
    if (!moduleTypes.empty()) moduleTypes += u", ";
    // The blank is added after the translation, so the translated text itself needs no trailing
    // blank. The show is used here without a check and must not be null.
    if (!hasUsableTemplate(moduleType)) moduleTypes += show->translate(u"||(Invalid)") + u" ";
    moduleTypes += shownModuleType(catalogue, moduleType) + u" (" + decimal(count) + u")";
  }

  // The names are copied out so that they are sorted by their text; sorting the symbols themselves
  // would order them by pointer and change from run to run. The order is by code unit, so "Z"
  // comes before "a".
  std::vector<std::u16string> names;
  for (U_symbol* s : totals.troublePositions) names.push_back(s->name_);
  std::sort(names.begin(), names.end());
  std::u16string positions;
  // At most four names are written, the first four in sorted order.
  for (size_t i = 0; i < names.size() && i < 4; ++i) positions += (i ? u", " : u"") + names[i];
  // With six names A to F the text becomes "(6) A, B, C, D, ...", so the user still sees the full
  // number.
  if (names.size() > 4) positions = u"(" + decimal(int64_t(names.size())) + u") " + positions + u", ...";

  // The arguments follow the placeholders from top to bottom. The shortest phrase takes seven: the
  // module types and six numbers. The longest takes eleven, with a blueprint, universes, sections
  // and positions added.
  std::vector<U_val> args;
  if (blueprintLine == 1) args.push_back(text(totals.blueprints[0]->name_));
  // Several blueprints are passed as a number, not as text, to match the "Blueprints used" line.
  if (blueprintLine == 2) args.push_back(U_val(int32_t(n)));
  // Index 2 pushes both texts, universes first, and index 1 only the sections, as the phrases have
  // them.
  if (universesLine == 2) args.push_back(text(universes));
  if (universesLine >= 1) args.push_back(text(sections));
  args.push_back(text(moduleTypes));
  // The order of this list is the order of the lines in the phrases. totals.usedRails is counted
  // but has no placeholder, so it must not be added here alone.
  for (int32_t v : {totals.usedModules, totals.usedPins, totals.unusedPins, totals.ematches, totals.wiringErrors,
                    totals.rackingErrors})
    args.push_back(U_val(v));
  // The same emptiness test sets the third index below, so the extra argument is there exactly
  // when the phrase has the positions line.
  if (!positions.empty()) args.push_back(text(positions));
  U_array list;
  for (const U_val& a : args) list.push(a);
  const char16_t* format = kSummaries[blueprintLine][universesLine][positions.empty() ? 0 : 1];
  return U_val(false, U::formatArray(format, list));
}

}  // namespace Vey_addressing

// The doubles' answers to the show's commands, hover and script context:
// the sessions' new rows and additions, the views' hover and triggered
// events, the addresser's module choices, the description parser and the
// rack placer (see show_doubles.h).
#include <algorithm>
#include <cmath>

#include "app/addressing/vey_firing_catalogue.h"
#include "app/application/scene/vey_render_model_object.h"
#include "app/show/parts/vey_part_columns.h"
#include "show_doubles.h"
#include "test_support.h"
#include "u/text/u_char.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// Keeps the vector's order and any duplicates. An empty vector gives an empty array, not
// undefined, so a caller can read its length either way.
U_val sidsArray(const std::vector<int>& sids) {
  U_val out = U_val::newArray();
  for (int sid : sids) out.getArrayZ()->pushInt(sid);
  return out;
}

std::string tableNameOf(int kind) { return nameOf(Vey_tables::kindInfo(kind).tableName); }

}  // namespace

// ---- Sessions
// ---------------------------------------------------------------------

U_val RecordingSession::newPositionRows(int count, int digits, const U_dvec3& point, bool avoidOthers) {
  // The wish to avoid other positions shows up in this log line alone; the rows built below are
  // the same with or without it.
  log_->add("newPositionRows " + std::to_string(count) + " " + std::to_string(digits) +
            (avoidOthers ? " avoiding" : " at"));
  U_array* all = store_->rows();
  // Numbering goes on from the store's row count: with three rows stored and two digits, the next
  // names are P04 and P05. A store without rows starts at 1.
  int first = all ? int(all->length()) + 1 : 1;
  U_val rows = U_val::newArray();
  for (int i = 0; i < count; ++i) {
    std::string name = std::to_string(first + i);
    while (int(name.size()) < digits) name = "0" + name;
    // The P goes on after the padding, so digits counts the number alone. A number already longer
    // than digits is left whole.
    name = "P" + name;
    // Each new row lies one unit further along x than the one before, so the rows of one call do
    // not share a point. From x = 2, three rows get 2, 3 and 4.
    rows.getArrayZ()->push(
        U_val::newMap({S::position.get(), U_val(U::internSymbolFromChars(name.c_str())), S::coordinates.get(),
                       U_val::newArray({U_val(point.x + i), U_val(point.y), U_val(point.z)})}));
  }
  return rows;
}

// Success is judged by the rows the store hands back in added, not by the status of its call: if
// none come back, the result is 1. The old selection and the edit box are given up first, even if
// nothing is added afterwards.
int RecordingSession::addRowsReplacingSelection(U_array* rows) {
  log_->add("addRows " + tableNameOf(kind_) + " " + std::to_string(rows ? rows->length() : 0));
  table_->unselectAll();
  table_->leaveBox();
  U_val added;
  store_->addRows(&added, rows);
  return added.isArray() && added.getArrayZ()->length() > 0 ? Ok : 1;
}

int RecordingSession::addPart(U_map* row, bool fillSuggestions, bool quiet) {
  U_symbol* number = row ? row->symbolAtKey(S::partNumber.get()) : nullptr;
  // Logged before the part number is checked, so a refused row still leaves a line, with "null"
  // for its number.
  log_->add("addPart " + nameOf(number) + (fillSuggestions ? " fill" : "") + (quiet ? " quiet" : ""));
  if (!number) return 1;
  // The suggested fields are filled into a clone, which leaves the caller's row as it was.
  U_val copy(false, row->newClone());
  if (fillSuggestions) params.show->parts().fillSuggestedPartFields(copy.getMapZ());
  // A part number the store already holds updates that row instead of adding a second one with the
  // same key. setRowsProps must give a positive result for this to count as Ok.
  U_map* index = store_->keyIndex();
  if (U_map* existing = index ? index->mapAtKey(number) : nullptr) {
    U_val rows = U_val::newArray({U_val(existing)});
    U_val props = U_val::newArray({copy});
    return store_->setRowsProps(rows.getArrayZ(), props.getArrayZ(), false) > 0 ? Ok : 1;
  }
  // For a new part number the status comes straight from the store.
  U_val rows = U_val::newArray({copy});
  return store_->addRows(nullptr, rows.getArrayZ());
}

namespace {

// Each coordinate to hundredths ("-1.25"), without the process locale.
std::string hundredths(const U_dvec3& v) {
  // Works on whole hundredths with the sign held apart. For -1.25, n is -125 and a is 125, which
  // gives "-", "1", "." and "25". For -0.05 the whole part is 0 and could not carry the minus
  // itself, and the cents "5" are padded to "05".
  std::string out;
  for (double c : {v.x, v.y, v.z}) {
    // Rounding comes before the sign test, so -0.001 becomes 0 and is written "0.00", without a
    // minus.
    const long long n = std::llround(c * 100);
    const long long a = n < 0 ? -n : n;
    const std::string cents = std::to_string(a % 100);
    out += std::string(out.empty() ? "" : " ") + (n < 0 ? "-" : "") + std::to_string(a / 100) + "." +
           (cents.size() < 2 ? "0" : "") + cents;
  }
  return out;
}

}  // namespace

// Records the offset and moves nothing; a test checks the request through the log, and the flags
// and models passed are not logged.
int RecordingSession::moveSelectedPositionsBy(const U_dvec3& offset, bool, bool, bool,
                                              const std::vector<Vey_representedModel*>*) {
  log_->add("moveSelectedPositionsBy " + hundredths(offset));
  return Ok;
}

// Of all the arguments just the drop point reaches the log. No row changes, and the answer is Ok
// whatever the selection.
int RecordingSession::dropSelectedPositionsOnSurface(const U_dvec3&, const U_dvec3& dropPoint, const U_fori&,
                                                     const U_fori&, const U_dvec3&, const U_fori&, int32_t,
                                                     const U_dvec3&) {
  log_->add("dropSelectedPositionsOnSurface " + hundredths(dropPoint));
  return Ok;
}

// Spreads the selected rows evenly along x from 0 to length, with y and z set to 0. Unlike the
// move and the drop above, this one writes to the store.
int RecordingSession::arrangePositions(double length) {
  log_->add("arrangePositions " + std::to_string(int(std::lround(length))));
  U_array* selected = store_->newSelectedRows();
  U_val props = U_val::newArray();
  uint32_t n = selected->length();
  for (uint32_t i = 0; i < n; ++i) {
    // The n - 1 gaps put the last row exactly at length: three rows over 10 get 0, 5 and 10. A
    // single row goes to 0, which also avoids a division by zero.
    double x = n > 1 ? length * i / (n - 1) : 0;
    props.getArrayZ()->push(U_val::newMap(S::coordinates.get(), U_val::newArray({U_val(x), U_val(0.0), U_val(0.0)})));
  }
  // An empty selection gives 1 without calling the store.
  int status = n && store_->setRowsProps(selected, props.getArrayZ(), false) > 0 ? Ok : 1;
  // The array of selected rows belongs to this method, so it is released once the store has used
  // it.
  U_array::release(selected);
  return status;
}

// The map serves as a set whose keys are the chain numbers in use; rows that share a chain number
// end up as one key.
U_val RecordingSession::newUsedChainNumbersMap() {
  U_val used = U_val::newMap();
  U_array* all = store_->rows();
  for (uint32_t i = 0; all && i < all->length(); ++i) {
    int chain = 0;
    U_map* row = all->mapAtIndexZ(i);
    // A chain reference that does not read as an integer is skipped, and so are zero and negative
    // numbers.
    if (row && row->intAtKeyPermissive(S::chainRef.get(), &chain) == Ok && chain > 0)
      used.getMapZ()->setAtKey(chain, U_val(true));
  }
  return used;
}

int RecordingSession::applyBlueprint(U_map* blueprint, bool quiet) {
  // The blueprint is read here for its name, so it must not be null. No row is changed.
  log_->add("applyBlueprint " + tableNameOf(kind_) + " " + nameOf(blueprint->symbolAtKey(S::blueprint.get())) +
            (quiet ? " quiet" : ""));
  return Ok;
}

// Each choice is a pair of key and title, in the order of the table's columns, with the blank
// choice first if it is asked for.
U_val RecordingSession::columnChoices(bool withBlank) {
  U_val choices = U_val::newArray();
  if (withBlank) choices.getArrayZ()->push(U_val::newArray({U_val(S::blank.get()), U_val::newText(u"---")}));
  const U_array* columns = tableColumnsOfKind(kind_);
  for (uint32_t i = 0; columns && i < columns->length(); ++i) {
    Vey_tables::Column c = Vey_tables::Column::fromMap(columns->mapAtIndexZ(i));
    // A column without a property key has nothing to name it by in a choice, and computed parts
    // columns are left out as well.
    if (!c.propertyKey || isComputedPartsColumn(c.propertyKey)) continue;
    U_array* title = params.app->newLocalized(c.name);
    choices.getArrayZ()->push(U_val::newArray({U_val(c.propertyKey), U_val::newText(title->stringBuffer())}));
    // The localized title is a new array of this loop's own, released after the choice has been
    // made from its text.
    U_array::release(title);
  }
  return choices;
}

// Splits "sort( size ) // pin( 2 ) slat( size )" into "sort( size ) ", "pin( 2 )" and "slat( size
// )". The part before the slashes comes first and keeps its blanks, and it is there even when
// empty.
U_val RecordingSession::splitCurrentFilterBarPhrase(const char16_t* phrase) {
  std::u16string text = phrase ? phrase : u"";
  U_val clauses = U_val::newArray();
  size_t slashes = text.find(u"//");
  clauses.getArrayZ()->push(U_val::newText(text.substr(0, slashes).c_str()));
  // Without slashes the whole phrase is the one clause, since substr up to npos takes all the
  // text.
  if (slashes == std::u16string::npos) return clauses;
  size_t at = slashes + 2;
  while (true) {
    size_t open = text.find(u'(', at);
    // No further opening parenthesis ends the split; text left after the last clause is dropped.
    if (open == std::u16string::npos) break;
    size_t close = text.find(u')', open);
    // An unclosed parenthesis, as in "// pin( 3", makes the whole result undefined, so that
    // callers can tell an unreadable phrase from one with few clauses.
    if (close == std::u16string::npos) return U_val();
    std::u16string clause = text.substr(at, close + 1 - at);
    // The clause holds at least its parenthesis, so a character that is not a blank is found and
    // the erase cannot take the whole text.
    clause.erase(0, clause.find_first_not_of(u' '));
    clauses.getArrayZ()->push(U_val::newText(clause.c_str()));
    at = close + 1;
  }
  return clauses;
}

U_val RecordingSession::readTableBlueprint(U_map* blueprint) {
  // A test makes the read fail by setting this key in the blueprint itself.
  if (blueprint->boolAtKey(U::internSymbol(u"readTableBlueprintFails"))) return U_val();
  const char16_t* filter = blueprint->valAtKey(S::filter.get()).getWcsPermissive();
  const char16_t* sort = blueprint->valAtKey(S::sort.get()).getWcsPermissive();
  std::u16string phrase = filter ? filter : u"";
  // The sort is stored bare and gets its wrapper here: the filter "a" with the sort "size" gives
  // "a sort( size )", and without a filter just "sort( size )".
  if (sort && *sort) phrase += (phrase.empty() ? u"sort( " : u" sort( ") + std::u16string(sort) + u" )";
  return U_val::newText(phrase.c_str());
}

void RecordingSession::refreshWindow() { log_->add("refreshWindow " + tableNameOf(kind_)); }
void RecordingSession::redrawDocument() { log_->add("redrawDocument " + tableNameOf(kind_)); }

int RecordingSession::updateWindowContent(K_domApi*) {
  log_->add("updateWindowContent " + tableNameOf(kind_));
  return 0;
}

int RecordingSession::testAndUpdateWindowContent() {
  log_->add("testAndUpdateWindowContent " + tableNameOf(kind_));
  return 0;
}

// ---- Views
// ------------------------------------------------------------------------

U_val RecordingTimeline::lastTriggeredEventSids(int32_t) { return sidsArray(triggered); }

// Looks for the exact millisecond a test has set; any other time gives an empty array, not the
// nearest events.
U_val RecordingTimeline::eventSidsAtTime(int32_t timeMs) {
  auto it = sidsAtTime.find(timeMs);
  return sidsArray(it == sidsAtTime.end() ? std::vector<int>() : it->second);
}

void RecordingDesignWindow::setNewEventSids(U_map* sids) {
  log_->add("designView newEventSids " + std::to_string(sids ? sids->length() : 0));
}

// ---- Addresser, parser, placer
// -------------------------------------------------------------

U_val RecordingAddresser::moduleTypeChoices(U_symbol* controllerType) const {
  U_val choices = U_val::newArray();
  for (const std::string& module : moduleOrder) {
    auto controller = moduleControllers.find(module);
    // A module type is dropped only if it is known to belong to another controller. One with no
    // controller on record stays in the list, and a null controllerType lets all of them through.
    if (controllerType && controller != moduleControllers.end() && controller->second != controllerType) continue;
    auto capital = capitalNames.find(module);
    choices.getArrayZ()->push(
        U_val::newArray({U_val(U::internSymbolFromChars(module.c_str())),
                         U_val::newText(capital == capitalNames.end() ? u"" : capital->second.c_str())}));
  }
  return choices;
}

U_val RecordingAddresser::newModuleTypeToIsHexMap() {
  U_val map = U_val::newMap();
  // A module type counts as hex if its address template holds a dollar sign. Types that are listed
  // in moduleOrder but have no template get no entry.
  for (const auto& [module, rat] : moduleTemplates)
    map.getMapZ()->setAtKey(U::internSymbolFromChars(module.c_str()), U_val(rat.find(u'$') != std::u16string::npos));
  return map;
}

U_val RecordingAddresser::controllerChoices() const {
  U_val choices = U_val::newArray();
  // The order is the one the test set, and a controller without a capital name gets an empty
  // title.
  for (const std::string& controller : controllerOrder) {
    auto capital = capitalNames.find(controller);
    choices.getArrayZ()->push(
        U_val::newArray({U_val(U::internSymbolFromChars(controller.c_str())),
                         U_val::newText(capital == capitalNames.end() ? u"" : capital->second.c_str())}));
  }
  return choices;
}

int RecordingAddresser::moduleTypeFromName(U_symbol** out, const char16_t* text) const {
  std::string name = text ? u8(text) : "";
  // Either a template or a place in moduleOrder makes a name known. On failure *out is left alone,
  // which nextRailAddress relies on.
  if (moduleTemplates.count(name) == 0 && std::find(moduleOrder.begin(), moduleOrder.end(), name) == moduleOrder.end())
    return 1;
  *out = U::internSymbolFromChars(name.c_str());
  return Ok;
}

const char16_t* RecordingAddresser::railAddressTemplate(const char16_t* customTemplate, U_symbol* defaultModuleType,
                                                        U_symbol* moduleType, bool allowDefault) const {
  // A custom module does not look at moduleTemplates: it takes the caller's template, or the stock
  // one where a default is allowed.
  if (nameOf(moduleType) == "custom_module") return customTemplate ? customTemplate : allowDefault ? u"Z-#50" : nullptr;
  // The module type's own template wins over the default module type's. The pointer returned
  // points into the map's string, so it holds until that entry is changed or removed.
  auto own = moduleTemplates.find(nameOf(moduleType));
  if (own != moduleTemplates.end()) return own->second.c_str();
  if (!allowDefault) return nullptr;
  auto fallback = moduleTemplates.find(nameOf(defaultModuleType));
  // The last resort when neither module type has a template, so with allowDefault set the result
  // is not null.
  return fallback != moduleTemplates.end() ? fallback->second.c_str() : Vey_functions::kDefaultRailAddressTemplate;
}

U_val RecordingAddresser::nextRailAddress(const char16_t* customTemplate, U_symbol* defaultModuleType,
                                          const char16_t* railText, int32_t count,
                                          const char16_t* moduleTypeName) const {
  U_symbol* moduleType = nullptr;
  // The status is ignored on purpose: an unknown or empty name leaves moduleType null, and the
  // template then comes from the default module type.
  moduleTypeFromName(&moduleType, moduleTypeName);
  const char16_t* t = railAddressTemplate(customTemplate, defaultModuleType, moduleType, true);
  uint32_t rail = 0;
  // The text is tried first as a rail number and then as a module's rail number; if neither reads,
  // there is no next address.
  if (Vey_functions::readRailNumber(railText, t, &rail) != Ok &&
      Vey_functions::readModuleRailNumber(railText, t, &rail) != Ok)
    return U_val();
  int32_t pin = 0;
  // A count of 0 steps nowhere and gives back the same rail, written in the template's form. A
  // step that fails ends the call with undefined rather than a partial advance.
  for (int32_t i = 0; i < count; ++i)
    if (Vey_firingCatalogue::advanceRailToNextModule(&pin, &rail, t) != Ok) return U_val();
  return U_val::newText(Vey_functions::formatRailNumber(rail, t).c_str());
}

int RecordingAddresser::parseConstraintClauses(Vey_constraintClauses* out, U_array* columnKeys, const char16_t* pin,
                                               const char16_t* slat, const char16_t* module,
                                               const char16_t* rack) const {
  // Built on the first call and then shared by all addressers, so it must not come to hold
  // anything that belongs to one test.
  static Vey_firingCatalogue catalogue;
  return catalogue.parseConstraintClauses(out, columnKeys, pin, slat, module, rack);
}

// ---- Application
// -------------------------------------------------------------------

namespace {
// Stands in where a test needs a render object but no proxy from it; the proxy it gives is
// undefined.
class InertRenderObject : public Vey_renderObject {
 public:
  U_val newRenderProxy(const U_dvec3&, const U_fori&, double, bool, const U_val&) override { return U_val(); }
};
}  // namespace

std::shared_ptr<Vey_renderObject> RecordingApp::newRenderObject(const Vey_meshList& meshes, void*) {
  // Counted before the kind is chosen, so real and inert objects both add to the total.
  ++renderObjectsMade;
  if (realRenderObjects) return Vey_renderModelObject::newFromMeshList(meshes);
  return std::make_shared<InertRenderObject>();
}

int RecordingApp::addToPerShowParts(U_array* partNumbers) {
  U_array* text = U::newStringifiedText(U_val(partNumbers));
  // The part numbers are logged as one stringified text, which keeps their order visible to a
  // test.
  log.add("app addToPerShowParts " + u8(text->stringBuffer()));
  U_array::release(text);
  return Ok;
}

std::vector<uint8_t> RecordingApp::waveformPeaks(const std::vector<uint8_t>& waveform, double binsPerSecond) {
  ++peakRequests;
  std::vector<uint8_t> peaks;
  // Takes the waveform as 1000 samples a second: 10 bins a second make 100 samples a bin. A rate
  // of zero or less falls back to 1000 samples a bin, which keeps the step below above zero and
  // the loop finite.
  double perBin = binsPerSecond > 0 ? 1000.0 / binsPerSecond : 1000.0;
  for (double start = 0; start < double(waveform.size()); start += perBin) {
    size_t from = size_t(start);
    // The last bin is cut at the waveform's end, so 250 samples at 100 a bin give three peaks, the
    // third from 50 samples.
    size_t to = std::min(waveform.size(), size_t(start + perBin));
    uint8_t top = 0;
    for (size_t i = from; i < to; ++i) top = std::max(top, waveform[i]);
    peaks.push_back(top);
  }
  return peaks;
}

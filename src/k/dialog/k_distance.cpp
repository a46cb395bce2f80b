// Reading typed distances.
#include "k/dialog/k_distance.h"

#include <string>

#include "k/text/k_number_text.h"
#include "k/text/k_time_text.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_writer.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

constexpr double kMetresPerFoot = 0.3048;
constexpr double kMetresPerInch = 0.0254;

bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

void skipSpaces(std::u16string_view* text) {
  while (!text->empty() && isSpace(text->front())) text->remove_prefix(1);
}

// The number at the front (digits, one decimal mark, a sign, an exponent),
// read as the number readers read it; the text keeps what follows.
bool takeNumber(std::u16string_view* text, double* out) {
  skipSpaces(text);
  size_t end = 0;
  const std::u16string_view t = *text;
  if (end < t.size() && (t[end] == u'-' || t[end] == u'+')) ++end;
  while (end < t.size() && (isDigit(t[end]) || t[end] == u'.' || t[end] == u',')) ++end;
  // An exponent only where one follows: 1e3, 2.5E-2.
  if (end < t.size() && (t[end] == u'e' || t[end] == u'E')) {
    size_t after = end + 1;
    if (after < t.size() && (t[after] == u'-' || t[after] == u'+')) ++after;
    if (after < t.size() && isDigit(t[after])) {
      end = after;
      while (end < t.size() && isDigit(t[end])) ++end;
    }
  }
  if (end == 0) return false;
  std::u16string number(t.substr(0, end));
  double value = 0;
  if (K_string::readDoubleStrict(&value, number.c_str()) != Ok) return false;
  *out = value;
  text->remove_prefix(end);
  return true;
}

// The unit at the front (a quote mark, or a run of letters) as metres per
// unit; 0 for a word that is no unit, -1 for none at all.
double takeUnit(std::u16string_view* text) {
  skipSpaces(text);
  if (text->empty()) return -1;
  char16_t first = text->front();
  if (first == u'\'' || first == u'"') {
    text->remove_prefix(1);
    return first == u'\'' ? kMetresPerFoot : kMetresPerInch;
  }
  size_t end = 0;
  while (end < text->size() && isLetter((*text)[end])) ++end;
  std::u16string word(text->substr(0, end));
  for (char16_t& c : word)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  text->remove_prefix(end);
  if (word == u"mm") return 0.001;
  if (word == u"cm") return 0.01;
  if (word == u"m") return 1;
  if (word == u"km") return 1000;
  if (word == u"in") return kMetresPerInch;
  if (word == u"ft") return kMetresPerFoot;
  return 0;
}

// [text flag?]: the text and the units its bare number reads in.
const char16_t* distanceArguments(const U_array* args, int* units) {
  const char16_t* text = args && args->length() > 0 ? K_string::scriptText(args->valAtIndex(0)) : nullptr;
  U_val flag = args && args->length() > 1 ? args->valAtIndex(1) : U_val();
  *units = flag.isBool() ? (flag.getBoolZ() ? K_dialog::UnitsMetres : K_dialog::UnitsFeet) : K_dialog::UnitsOfStation;
  return text;
}

}  // namespace

bool K_dialog::stationUsesFeet(U_evaluator* ev) {
  U_map* prefs = ev ? ev->lookupMap(S::stationPrefs_.get()) : nullptr;
  bool metric = true;
  return prefs && prefs->boolAtKeyPermissive(S::distanceUnitsMetric.get(), &metric) == Ok && !metric;
}

int K_dialog::readDistanceText(U_evaluator* ev, double* out, const char16_t* text, int units) {
  if (!text) return 1;
  std::u16string_view rest(text);
  double number = 0;
  if (!takeNumber(&rest, &number)) return 1;
  double factor = takeUnit(&rest);
  if (factor == 0) return 1;
  if (factor < 0) {
    bool feet = units == UnitsFeet || (units == UnitsOfStation && stationUsesFeet(ev));
    factor = feet ? kMetresPerFoot : 1;
  }
  double metres = number * factor;
  // Feet may be followed by inches: 5 ft 6 in, 10'6".
  skipSpaces(&rest);
  if (factor == kMetresPerFoot && !rest.empty()) {
    double inches = 0;
    if (!takeNumber(&rest, &inches) || takeUnit(&rest) != kMetresPerInch) return 1;
    metres += (number < 0 ? -inches : inches) * kMetresPerInch;
    skipSpaces(&rest);
  }
  if (!rest.empty()) return 1;
  *out = metres;
  return Ok;
}

U_val K_dialog::readDistance(U_evaluator* ev, const U_array* args) {
  int units = UnitsOfStation;
  const char16_t* text = distanceArguments(args, &units);
  double metres = 0;
  if (readDistanceText(ev, &metres, text, units) != Ok) return U_val(S::error.get());
  return U_val(metres);
}

// The station's own display of a distance in feet divides the metres by the
// length of a foot; so does this.
U_val K_dialog::toImplicitStationPrefsDistanceUnits(U_evaluator* ev, const U_array* args) {
  U_val metres = readDistance(ev, args);
  if (!metres.isDouble()) return metres;
  double shown = metres.doublePermissiveZ();
  if (stationUsesFeet(ev)) shown /= kMetresPerFoot;
  return U_val(false, U::newPrintifiedText(U_val(shown)));
}

// The loader's check of what the effect builders and the renderer read from
// the vocabulary: the system records and the maps inside SYSTEM_default
// (tip, trails, flashes, break definitions, category launch maps), the curve
// tables, the colour map and the named curves, and every curve, emit curve,
// emit style and colour name the builders can hand to the renderer. Both
// would otherwise stop the program in the middle of a parse or a render.
// Also the kinds and ranges of the settings and of the counts terms give,
// which would otherwise be taken for zero or run a loop for ever.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "u/text/u_format.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"
#include "vdl/vocabulary/vdl_vocabulary_check.h"

namespace {

// Decides whether a dictionary holds what the builders and the renderer read without asking, and
// stops at the first fault. Checker::run goes from the settings to the curve tables, colour map
// and named curves, then to the system records, and last over every term. That order matters:
// color() looks into colorMap and curve() into the set of curve names, and both must be checked
// and filled before a term's names are looked up. The member current follows the keys down to the
// entry in hand, and fail() copies it out with the message. The small tests before Checker judge
// the shape of one value.
std::u16string nameOf(const U_val& v) {
  const char16_t* text = nullptr;
  U_val::internedText(v, &text);
  return text ? text : u"?";
}

// The size test comes first, since the subtraction would wrap round for a text shorter than the
// tail.
bool endsWith(const std::u16string& text, const std::u16string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Strings are arrays as well in this value type, so isArray() alone would let a text pass as a
// list.
bool isList(const U_val& v) { return v.isArray() && !v.getArrayZ()->isString(); }

// At least two numbers are needed: [0 1] is a curve table, [1] and the empty list are not.
bool isCurveTable(const U_val& v) {
  if (!isList(v) || v.length() < 2) return false;
  for (uint32_t i = 0; i < v.length(); ++i)
    if (!v.getArrayZ()->valAtIndex(i).isNumber()) return false;
  return true;
}

bool isRgb(const U_val& v) {
  if (!isList(v) || v.length() != 3) return false;
  for (uint32_t i = 0; i < 3; ++i)
    if (!v.getArrayZ()->valAtIndex(i).isNumber()) return false;
  return true;
}

// [name [x y] ... looping], as the renderer's static data reads it.
bool isNamedCurve(const U_val& v) {
  // The length test guards the read of the name and asks for something behind it. [name looping]
  // still passes here and is refused by namedCurvePointsFault for want of a point.
  if (!isList(v) || v.length() < 2 || !v.getArrayZ()->valAtIndex(0).isSymbol()) return false;
  for (uint32_t i = 1; i < v.length(); ++i) {
    U_val point = v.getArrayZ()->valAtIndex(i);
    // The symbol looping may stand anywhere behind the name; another symbol in its place is no
    // point and fails the next test.
    if (point.isSymbol() && point.getSymbolZ() == S::looping.get()) continue;
    if (!isList(point) || point.length() != 2 || !point[0].isNumber() || !point[1].isNumber()) return false;
  }
  return true;
}

// What the renderer samples a well-formed named curve from: at least one
// control point, their x increasing (the samples between two points of one
// x would divide by nothing). Empty when it holds.
std::u16string namedCurvePointsFault(const U_val& v) {
  bool any = false;
  double lastX = 0;
  for (uint32_t i = 1; i < v.length(); ++i) {
    U_val point = v.getArrayZ()->valAtIndex(i);
    // After isNamedCurve the only symbol here can be looping, which has no x.
    if (point.isSymbol()) continue;
    double x = 0;
    point[0].doublePermissive(&x);
    // Written as a negated "greater" so that a NaN behind another point fails as well. Points at x
    // 0, 0.5, 0.5 are refused at the third; the first point has nothing to compare with, hence the
    // flag.
    if (any && !(x > lastX)) return u" has control points whose x do not increase";
    // Catches a first x that is NaN or infinite, and a later plus infinity, which the comparison
    // above lets through.
    if (!std::isfinite(x)) return u" has a control point whose x is not finite";
    any = true;
    lastX = x;
  }
  return any ? std::u16string() : u" has no control point";
}

const std::set<std::u16string>& emitCurveNames() {
  static const std::set<std::u16string> names = {u"C_EmitCurve_Linear",  u"C_EmitCurve_Linear20",
                                                 u"C_EmitCurve_Taper1",  u"C_EmitCurve_Farfalle",
                                                 u"C_EmitCurve_Spinner", u"C_EmitCurve_GroundStrobe"};
  return names;
}

// The renderer's own curves: the emit curves and four more.
std::set<std::u16string> builtInCurves() {
  // A copy, so the insertions below do not reach the static set that isEmitCurve tests against.
  std::set<std::u16string> names = emitCurveNames();
  names.insert({u"zero", u"one", u"gaussian", u"gaussian_sigma"});
  return names;
}

// Null means the key has no limit, which is how count() tells counts from ordinary numbers.
const Vdl_vocabulary::CountLimit* countLimit(const std::u16string& key) {
  for (size_t i = 0; i < Vdl_vocabulary::kNumCountLimits; ++i)
    if (key == Vdl_vocabulary::kCountLimits[i].key) return &Vdl_vocabulary::kCountLimits[i];
  return nullptr;
}

// A value in a message: a scalar as written, a list or map by its kind.
std::u16string shown(const U_val& v) {
  if (v.isMap()) return u"a map";
  if (v.isArray() && !v.getArrayZ()->isString()) return u"a list";
  U_val text;
  U::formatVal(&text, u"~s", v);
  const char16_t* written = text.getWcsPermissive();
  return written ? written : u"?";
}

// Made for one call of checkEffectTables. The int methods return 0 when all is well and 1 after
// fail(), so a caller passes a 1 straight up and the first message stands.
struct Checker {
  U_map* dictionary = nullptr;
  U_map* colorMap = nullptr;
  // Starts with the built-in names; run() adds those of namedCurves before anything calls curve().
  std::set<std::u16string> curves = builtInCurves();
  std::u16string* fault = nullptr;
  // The keys from the dictionary down to the entry being checked.
  std::vector<U_val> current;
  // Like fault, set by checkEffectTables before the first check and never null by then, so fail()
  // writes through both without asking.
  std::vector<U_val>* faultPath = nullptr;

  int fail(const std::u16string& text) {
    *fault = text;
    *faultPath = current;
    return 1;
  }

  // A count (of shots, stars, times) within its limits; any other number
  // passes.
  int count(const std::u16string& key, const U_val& value, const std::u16string& here) {
    const Vdl_vocabulary::CountLimit* limit = countLimit(key);
    // Values that are no numbers pass here; for a setting, the number check in settingKinds has
    // refused them before it calls this.
    if (!limit || !value.isNumber()) return 0;
    double d = 0;
    value.doublePermissive(&d);
    // The negated range also refuses NaN. With a limit of 100 for numTimes, 0 and 100 pass, while
    // -1 and 101 fail.
    if (!(d >= 0 && d <= limit->most))
      return fail(key + u" " + shown(value) + u" (" + here + u") is not a count from 0 to " +
                  shown(U_val(int(limit->most))));
    return 0;
  }

  // The settings other than curves, each of its kind when present: a
  // missing one stays 0 or null, but a text read as 0 hides a mistake.
  int settingKinds(U_map* settings) {
    // The three lambdas return 0 or 1 like the methods. Each sets current before it can fail, so
    // the fault path names the setting.
    auto number = [&](U_symbol* key) {
      U_val v = settings->valAtKey(key);
      current = {U_val(S::SYSTEM_PROPERTIES.get()), U_val(key)};
      const std::u16string name = key->name_;
      if (v.isUndefined()) return 0;
      double d = 0;
      if (!v.isNumber() || v.doublePermissive(&d) != 0 || !std::isfinite(d))
        return fail(u"setting " + name + u" is not a finite number: " + shown(v));
      return count(name, v, u"SYSTEM_PROPERTIES." + name);
    };
    auto symbol = [&](U_symbol* key) {
      U_val v = settings->valAtKey(key);
      current = {U_val(S::SYSTEM_PROPERTIES.get()), U_val(key)};
      if (v.isDefined() && !v.isSymbol())
        return fail(std::u16string(u"setting ") + key->name_ + u" is not a symbol: " + shown(v));
      return 0;
    };
    auto list = [&](U_symbol* key) {
      U_val v = settings->valAtKey(key);
      current = {U_val(S::SYSTEM_PROPERTIES.get()), U_val(key)};
      if (v.isDefined() && !isList(v))
        return fail(std::u16string(u"setting ") + key->name_ + u" is not a list: " + shown(v));
      return 0;
    };
// The settings list is included with these macros, so each setting runs the check of its kind and
// one added to the list is checked without a change here.
#define VDL_INT_SETTING(name) \
  if (number(S::name.get())) return 1;
#define VDL_REAL_SETTING(name) \
  if (number(S::name.get())) return 1;
#define VDL_SYMBOL_SETTING(name) \
  if (symbol(S::name.get())) return 1;
#define VDL_LIST_SETTING(name) \
  if (list(S::name.get())) return 1;
// Empty because run() checks the curve settings, which must be present, unlike the settings
// handled here.
#define VDL_CURVE_SETTING(name)
#include "vdl/vocabulary/vdl_vocabulary_settings.inc"
#undef VDL_INT_SETTING
#undef VDL_REAL_SETTING
#undef VDL_SYMBOL_SETTING
#undef VDL_LIST_SETTING
#undef VDL_CURVE_SETTING
    current.clear();
    return 0;
  }

  // The where text is for the message only; the keys reported to the caller come from current. A
  // symbol passes only with a colorMap entry of three numbers.
  int color(const U_val& c, const std::u16string& where) {
    if (c.isSymbol() && colorMap && isRgb(colorMap->valAtKey(c))) return 0;
    return fail(u"colour " + nameOf(c) + u" (" + where + u") has no colorMap entry of three numbers");
  }

  int curve(const U_val& c, const std::u16string& where) {
    if (c.isSymbol() && curves.count(nameOf(c))) return 0;
    return fail(u"curve " + nameOf(c) + u" (" + where + u") is neither built in nor in namedCurves");
  }

  // Every renderer name at any depth of the map.
  int names(U_map* map, const std::u16string& where) {
    static const std::set<std::u16string> curveKeys = {u"sparkAnimation",
                                                       u"emitSparkAnimation",
                                                       u"flamePuffSizeCurve",
                                                       u"flamePuffTempCurve",
                                                       u"flamePuffAlphaCurve",
                                                       u"smokeEmitRateAnimation",
                                                       u"smokePuffSizeAnimation",
                                                       u"smokeDecimationAnimation",
                                                       u"puffSizeAnimation",
                                                       u"animation",
                                                       u"smokeEmitRateAnimationAdjustment",
                                                       u"smokePuffSizeAnimationAdjustment",
                                                       u"smokeDecimationAnimationAdjustment"};
    static const std::set<std::u16string> colorKeys = {u"sparkColor", u"emitColor", u"convertsToTipColor",
                                                       u"trailColorDefault", u"tipColorDefault"};
    for (U_mapIterator it = map->begin(); !it.atEnd(); it.next()) {
      const std::u16string key = nameOf(it.getKey());
      const U_val value = it.getValue();
      const std::u16string here = where + u"." + key;
      current.push_back(it.getKey());
      // Counts are looked for at every depth, so a numTimes inside a nested map is held to the
      // same limit as one at the top of a term.
      if (count(key, value, here)) return 1;
      // Emitters (smoke emitters too) take their rate over time from the
      // renderer's emit curves only.
      static const std::set<std::u16string> emitCurveKeys = {u"emitRateAnimation", u"smokeEmitRateAnimation",
                                                             u"smokeEmitRateAnimationAdjustment",
                                                             u"smokeEmitRateAnimationDefault"};
      // Stricter than the curve test below: gaussian is a built-in curve, but as an
      // emitRateAnimation it is refused.
      if (emitCurveKeys.count(key) && !Vdl_vocabulary::isEmitCurve(value))
        return fail(key + u" " + nameOf(value) + u" (" + here + u") is not a C_EmitCurve_ curve");
      if (key == u"emitStyle" && !Vdl_vocabulary::isEmitStyle(value))
        return fail(u"emitStyle " + nameOf(value) + u" (" + here + u") is not helix, uniform, turbulent or fountain");
      // The ending takes in the default settings, such as smokeEmitRateAnimationDefault, because
      // run() passes SYSTEM_PROPERTIES through here like any term.
      if ((curveKeys.count(key) || endsWith(key, u"AnimationDefault")) && curve(value, here)) return 1;
      // The symbol null is accepted for convertsToTipColor alone; under the other colour keys it
      // would need a colorMap entry of its own.
      if (colorKeys.count(key) && !(key == u"convertsToTipColor" && value == U_val(S::null.get())) &&
          color(value, here))
        return 1;
      // Each element must be a colour by itself; one without a colorMap entry refuses the whole
      // term.
      if ((key == u"multipleTipColors" || key == u"polyColors") && isList(value))
        for (uint32_t i = 0; i < value.length(); ++i)
          if (color(value.getArrayZ()->valAtIndex(i), here)) return 1;
      if (value.isMap() && names(value.getMapZ(), here)) return 1;
      // Reached only when the entry passed; after a fault current is left as it is, since fail()
      // has copied it already.
      current.pop_back();
    }
    return 0;
  }

  int requiredMaps(U_map* record, const char16_t* recordName) {
    const U_val recordKey(U::internSymbol(recordName));
    current = {recordKey};
    // Leaves current at the map when it is found, ready for faults inside it, and at the record
    // when it is missing, since a missing key has no place in the file.
    auto need = [&](const char16_t* key) {
      current = {recordKey, U_val(U::internSymbol(key))};
      U_map* found = record->mapAtKey(U::internSymbol(key));
      if (!found) current = {recordKey};
      return found;
    };
    for (const char16_t* key :
         {u"tip", u"charcoalTrail", u"passiveTrail", u"activeTrail", u"fuseTrail", u"fountainTrail", u"report",
          u"breakFlash", u"reportCrackle", u"particleSizeCurveTable"})
      if (!need(key)) return fail(std::u16string(recordName) + u" lacks the map " + key);
    // reportCrackle is in the list above too: there it only has to be a map, here it must also
    // hold the two values of a break definition.
    for (const char16_t* key : {u"shell", u"mamaShell", u"splittingStar", u"mine", u"reportCrackle"}) {
      U_map* definition = need(key);
      if (!definition) return fail(std::u16string(recordName) + u" lacks the break definition " + key);
      // breakChildDuration must be stored as a real, while starSize may be any kind of number.
      if (!definition->valAtKey(S::breakChildDuration.get()).isDouble())
        return fail(std::u16string(u"break definition ") + key + u" lacks a real breakChildDuration");
      if (!definition->valAtKey(S::starSize.get()).isNumber())
        return fail(std::u16string(u"break definition ") + key + u" lacks a starSize");
    }
    for (const char16_t* key : {u"shell", u"rising", u"mine", u"ground", u"rocket"}) {
      U_map* launch = need(key);
      if (!launch) return fail(std::u16string(recordName) + u" lacks the launch map " + key);
      if (!launch->valAtKey(S::effectHeight.get()).isDouble())
        return fail(std::u16string(u"launch map ") + key + u" lacks a real effectHeight");
      U_val reduction = launch->valAtKey(S::speedReductionAtApogee.get());
      double r = 0;
      // A missing value passes. A given one must be above 0 and at most 1: 1 passes, 0 and 1.5 do
      // not.
      if (reduction.isDefined() && !(reduction.isNumber() && reduction.doublePermissive(&r) == 0 && r > 0 && r <= 1))
        return fail(std::u16string(u"speedReductionAtApogee of ") + key + u" is not in (0, 1]");
    }
    // Cannot be null here, as the first loop has refused a record without this map.
    U_map* curveTable = need(u"particleSizeCurveTable");
    for (U_mapIterator it = curveTable->begin(); !it.atEnd(); it.next())
      if (current = {recordKey, U_val(S::particleSizeCurveTable.get()), it.getKey()}; !isCurveTable(it.getValue()))
        return fail(std::u16string(recordName) + u" particleSizeCurveTable " + nameOf(it.getKey()) +
                    u" is not a curve");
    return 0;
  }

  // Expects a map that has passed Vdl_vocabulary::check. The steps build on each other, so a new
  // check that looks up a colour or a curve belongs behind the loop over namedCurves.
  int run(const U_val& vdlProps) {
    dictionary = vdlProps.getMapZ();
    U_map* settings = dictionary->mapAtKey(S::SYSTEM_PROPERTIES.get());
    if (!settings) return fail(u"lacks SYSTEM_PROPERTIES");
    if (settingKinds(settings)) return 1;
    const U_val system(S::SYSTEM_PROPERTIES.get());
// A second pass over the settings list, this time for the curves alone. A missing curve is
// reported at SYSTEM_PROPERTIES, one of the wrong shape at its own key.
#define VDL_INT_SETTING(name)
#define VDL_REAL_SETTING(name)
#define VDL_SYMBOL_SETTING(name)
#define VDL_LIST_SETTING(name)
#define VDL_CURVE_SETTING(name) \
  current = {system, U_val(S::name.get())}; \
  if (!isCurveTable(settings->valAtKey(S::name.get()))) { \
    if (!settings->containsKey(U_val(S::name.get()))) current = {system}; \
    return fail(u"setting " #name " is not a curve"); \
  }
#include "vdl/vocabulary/vdl_vocabulary_settings.inc"
#undef VDL_INT_SETTING
#undef VDL_REAL_SETTING
#undef VDL_SYMBOL_SETTING
#undef VDL_LIST_SETTING
#undef VDL_CURVE_SETTING
    current = {system};
    // Set before the first call of color(), which refuses every colour while this is null.
    colorMap = settings->mapAtKey(S::colorMap.get());
    if (!colorMap) return fail(u"SYSTEM_PROPERTIES lacks the map colorMap");
    for (U_mapIterator it = colorMap->begin(); !it.atEnd(); it.next())
      if (current = {system, U_val(S::colorMap.get()), it.getKey()}; !isRgb(it.getValue()))
        return fail(u"colorMap " + nameOf(it.getKey()) + u" is not three numbers");
    current = {system};
    U_val named = settings->valAtKey(S::namedCurves.get());
    if (!isList(named)) return fail(u"SYSTEM_PROPERTIES lacks the list namedCurves");
    current = {system, U_val(S::namedCurves.get())};
    // 1014 curves pass, 1015 are refused.
    if (named.length() > uint32_t(Vdl_vocabulary::kMaxNamedCurves))
      return fail(u"namedCurves lists more than " + shown(U_val(int(Vdl_vocabulary::kMaxNamedCurves))) + u" curves");
    for (uint32_t i = 0; i < named.length(); ++i) {
      U_val entry = named.getArrayZ()->valAtIndex(i);
      // An entry that is a list is named by its first element, any other by itself.
      if (!isNamedCurve(entry))
        return fail(u"namedCurves entry " + nameOf(isList(entry) ? entry.getArrayZ()->valAtIndex(0) : entry) +
                    u" is not [name [x y] ... looping]");
      const std::u16string points = namedCurvePointsFault(entry);
      if (!points.empty()) return fail(u"namedCurves entry " + nameOf(entry.getArrayZ()->valAtIndex(0)) + points);
      // The set keeps a name once, so a curve listed twice, or named like a built-in one, is no
      // fault.
      curves.insert(nameOf(entry.getArrayZ()->valAtIndex(0)));
    }
    current.clear();
    // Must come before requiredMaps, which uses the SYSTEM_default record without a null test.
    for (const char16_t* record : {u"SYSTEM_default", u"SYSTEM_isShell", u"SYSTEM_isFountain", u"SYSTEM_isInducedTip",
                                   u"SYSTEM_isInclusionBreak"})
      if (!dictionary->mapAtKey(U::internSymbol(record))) return fail(std::u16string(u"lacks the record ") + record);
    if (requiredMaps(dictionary->mapAtKey(S::SYSTEM_default.get()), u"SYSTEM_default")) return 1;
    current.clear();
    // "one" is built in, but "constant" is not, so a vocabulary passes only when its namedCurves
    // defines it.
    for (const char16_t* c : {u"constant", u"one"})
      if (curve(U_val(U::internSymbol(c)), u"the builders' default")) return 1;
    for (const char16_t* c : {u"gold", u"gold_tip", u"silver", u"white", u"pink", u"red"})
      if (color(U_val(U::internSymbol(c)), u"a builders' colour")) return 1;
    for (U_mapIterator it = dictionary->begin(); !it.atEnd(); it.next()) {
      if (!it.getValue().isMap()) continue;
      U_map* properties = it.getValue().getMapZ();
      const std::u16string term = nameOf(it.getKey());
      current = {it.getKey()};
      if (names(properties, term)) return 1;
      // A word with a list of colours needs no colorMap entry under its own name; names() has
      // already checked the colours in the list.
      const bool colorList =
          properties->containsKey(S::multipleTipColors.get()) || properties->containsKey(S::polyColors.get());
      for (U_symbol* p :
           {S::isTipColor.get(), S::isTrailColor.get(), S::isCharcoalTrailColor.get(), S::isActiveTrailColor.get()})
        if (!colorList && properties->containsKey(p) && color(it.getKey(), u"a colour word")) return 1;
      if (rowWords(properties, term)) return 1;
    }
    return 0;
  }

  // The row patterns a word sets name firing-pattern codes (a row would
  // otherwise fire every tube straight up at once), and the rising tail a
  // word defaults to is a token list.
  int rowWords(U_map* properties, const std::u16string& term) {
    for (U_symbol* key : {S::oddRowFiringPattern.get(), S::evenRowFiringPattern.get()}) {
      U_val code = properties->valAtKey(key);
      U_map* codeTerm = code.isSymbol() ? dictionary->mapAtKey(code.getSymbolZ()) : nullptr;
      // Cuts current back to the term, dropping the key of the round before.
      current.resize(1);
      current.push_back(U_val(key));
      // The test asks for the key, not for a defined value, so a pattern that is present but
      // undefined is refused. Of the code's own term only the presence of isFiringPattern counts,
      // not its value.
      if (properties->containsKey(U_val(key)) && !(codeTerm && codeTerm->containsKey(U_val(S::isFiringPattern.get()))))
        return fail(u"row firing pattern " + nameOf(code) + u" (" + term + u"." + key->name_ +
                    u") is no word with isFiringPattern");
    }
    current.resize(1);
    current.push_back(U_val(S::defaultTailPhrase.get()));
    if (properties->containsKey(U_val(S::defaultTailPhrase.get())) &&
        !isList(properties->valAtKey(S::defaultTailPhrase.get())))
      return fail(u"defaultTailPhrase of " + term + u" is not a list of words");
    return 0;
  }
};

}  // namespace

// Counts run loops and size records: a vocabulary may ask for as many shots
// as a description may (1000), and for as many children or repeats as a
// renderer can draw in one break.
const Vdl_vocabulary::CountLimit Vdl_vocabulary::kCountLimits[] = {
    {u"chainLengthDefault", 100},
    {u"cakeOrCandleNumShotsDefault", 1000},
    {u"maxShotsPerRowIfUnspecified", 1000},
    {u"reportSparkyNumStarsDefault", 10000},
    {u"risingFlowersNumTimesDefault", 100},
    {u"breakSmokeNumChildrenDefault", 10000},
    {u"shellOfShellsNumChildShells", 1000},
    {u"numTimes", 100},
    {u"minSubShots", 100},
    {u"breakNumChildren", 10000},
};
// Taken from the array itself, so a row added above is searched by countLimit() without a number
// to keep in step.
const size_t Vdl_vocabulary::kNumCountLimits = sizeof(kCountLimits) / sizeof(kCountLimits[0]);

int Vdl_vocabulary::checkEffectTables(const U_val& vdlProps, std::u16string* fault, std::vector<U_val>* where) {
  std::u16string ignored;
  std::vector<U_val> ignoredWhere;
  Checker checker;
  checker.fault = fault ? fault : &ignored;
  checker.faultPath = where ? where : &ignoredWhere;
  checker.faultPath->clear();
  if (!vdlProps.isMap()) return checker.fail(u"does not read as a map of terms");
  return checker.run(vdlProps);
}

bool Vdl_vocabulary::isEmitCurve(const U_val& v) { return v.isSymbol() && emitCurveNames().count(nameOf(v)); }

bool Vdl_vocabulary::isEmitStyle(const U_val& v) {
  return v.isSymbol() && (v.getSymbolZ() == S::helix.get() || v.getSymbolZ() == S::uniform.get() ||
                          v.getSymbolZ() == S::turbulent.get() || v.getSymbolZ() == S::fountain.get());
}

// Usable without a Checker, at the cost of a walk through namedCurves on each call. Built-in names
// are answered first, so they hold even when vdlProps has no such list.
bool Vdl_vocabulary::isCurveName(const U_val& vdlProps, const U_val& v) {
  if (!v.isSymbol()) return false;
  static const std::set<std::u16string> builtIn = builtInCurves();
  if (builtIn.count(nameOf(v))) return true;
  U_val named = U_val::access(U_val(), vdlProps, S::SYSTEM_PROPERTIES.get(), S::namedCurves.get());
  // The list test in the condition ends the loop at once when namedCurves is missing or no list,
  // and the answer is then false.
  for (uint32_t i = 0; isList(named) && i < named.length(); ++i) {
    U_val entry = named.getArrayZ()->valAtIndex(i);
    // Malformed entries are passed over, so a name counts only when its entry has the shape of a
    // curve.
    if (isNamedCurve(entry) && entry.getArrayZ()->valAtIndex(0) == v) return true;
  }
  return false;
}

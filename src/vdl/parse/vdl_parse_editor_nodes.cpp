// The effect editor's view of a parse: every shot, launch definition, star
// record, particle, emitter and break gets a node numbered in walk order (e1,
// e2, ...) with the panel values as parsed and as overridden. Override rows
// come from descriptions, show files, collections and imports, so each is
// checked against what the record already holds before it is merged: the
// renderer and the timing step read these records without checking.
#include "vdl/parse/vdl_parse.h"

#include <cmath>
#include <string>

#include "u/base/u_base.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val_build.h"
#include "vdl/parse/vdl_parse.h"
#include "vdl/vdl_parser.h"
#include "vdl/vdl_value_access.h"
#include "vdl/vocabulary/vdl_vocabulary_check.h"

using Vdl_value::at;

namespace {

// The bound is inclusive: an override of 10000 children is accepted, 10001 is dropped.
constexpr int32_t kMaxNumChildren = 10000;

// Text can also be held as an array, so such arrays are excluded here and checkedValue does not go
// through a string element by element.
bool isList(const U_val& v) { return v.isArray() && !v.getArrayZ()->isString(); }
bool isText(const U_val& v) { return v.isWcs() || (v.isArray() && v.getArrayZ()->isString()); }

// The NAN fallback makes a failed read count as not finite, so infinities and NaN do not reach a
// record.
bool isFiniteNumber(const U_val& v) { return v.isNumber() && std::isfinite(Vdl_value::numberOr(v, NAN)); }

// The values under these keys name curves, so a matching kind is not enough: checkedValue looks
// the name up in the vocabulary's properties.
bool isCurveKey(U_symbol* key) {
  for (U_symbol* k : {S::animation.get(), S::flamePuffSizeCurve.get(), S::flamePuffTempCurve.get(),
                      S::flamePuffAlphaCurve.get(), S::puffSizeAnimation.get(), S::decimationAnimation.get()})
    if (key == k) return true;
  return false;
}

// The override value as the record will hold it, or undefined when it does
// not have the kind of the value it replaces (old): numbers stay numbers (a
// real stays a real, an integer an integer), lists keep their length and
// element kinds, maps are checked key by key, the renderer's names come
// from their sets.
U_val checkedValue(const U_val& vdlProps, U_symbol* key, const U_val& old, const U_val& value);

// All or nothing: one bad entry rejects the whole map. The result holds just the overridden keys,
// not the rest of old, which is why applyOverrides merges it instead of storing it.
U_val checkedMap(const U_val& vdlProps, const U_val& old, const U_val& value) {
  U_val merged = U_val::newMap();
  for (U_mapIterator it = value.getMapZ()->begin(); !it.atEnd(); it.next()) {
    U_val k = it.getKey();
    // An override may change fields the old map has but not add any.
    if (!k.isSymbol() || !old.getMapZ()->containsKey(k)) return U_val();
    U_val v = checkedValue(vdlProps, k.getSymbolZ(), old[k], it.getValue());
    if (v.isUndefined()) return U_val();
    merged.setAtKey(k, v);
  }
  return merged;
}

// Rules tied to a key come before rules by kind, because a symbol or number of the right kind can
// still be one the readers do not know. The key is passed down through lists and maps, so these
// rules hold for nested values too.
U_val checkedValue(const U_val& vdlProps, U_symbol* key, const U_val& old, const U_val& value) {
  // Records are told apart by this tag, as the particle walk below does, so it cannot be
  // overridden at any depth.
  if (key == S::t.get()) return U_val();
  if (key == S::numChildren.get()) {
    if (!isFiniteNumber(value)) return U_val();
    const int32_t n = Vdl_value::intOr(value, -1);
    // A real is accepted if it is whole: 12.0 is stored as the integer 12, while 12.5 differs from
    // its integer form and is rejected. Zero is allowed.
    return n >= 0 && n <= kMaxNumChildren && double(n) == Vdl_value::numberOr(value, -1) ? U_val(int(n)) : U_val();
  }
  if (key == S::emitStyle.get()) return Vdl_vocabulary::isEmitStyle(value) ? value : U_val();
  if (key == S::emitRateAnimation.get()) return Vdl_vocabulary::isEmitCurve(value) ? value : U_val();
  if (isCurveKey(key)) return Vdl_vocabulary::isCurveName(vdlProps, value) ? value : U_val();
  if (old.isNumber()) {
    if (!isFiniteNumber(value)) return U_val();
    // The record's number kind wins: 3 over a real is stored as 3.0, and 3.7 over an integer is
    // cut to 3.
    return old.isDouble() ? U_val(Vdl_value::numberOr(value, 0)) : U_val(int(Vdl_value::intOr(value, 0)));
  }
  if (old.isBool()) return value.isBool() ? value : U_val();
  if (old.isSymbol()) return value.isSymbol() ? value : U_val();
  // The text may be a mutable array, so the record gets a clone and not the override's own value.
  if (isText(old)) return isText(value) ? value.clone(2) : U_val();
  if (old.isMap()) return value.isMap() ? checkedMap(vdlProps, old, value) : U_val();
  if (isList(old)) {
    // A list of three numbers can be replaced by three numbers and nothing else; one unsuitable
    // element rejects the whole list.
    if (!isList(value) || value.length() != old.length()) return U_val();
    U_val list = U_val::newArray();
    for (uint32_t i = 0; i < value.length(); ++i) {
      U_val v = checkedValue(vdlProps, key, old[int(i)], value[int(i)]);
      if (v.isUndefined()) return U_val();
      list.push(v);
    }
    return list;
  }
  // A field that is present but undefined ends here, as there is no kind to check against, unless
  // one of the key rules above has already decided.
  return U_val();
}

// Merges the node's checked overrides into the target; the rest are logged
// and dropped.
void applyOverrides(const U_val& vdlProps, const U_val& target, const U_val& nodeId, const U_val& overrides) {
  // The rows come back as a map even when there are no overrides, so the loop needs no check of
  // its own.
  U_val rows = Vdl_parse::overridesForNode(overrides, nodeId);
  for (U_mapIterator it = rows.getMapZ()->begin(); !it.atEnd(); it.next()) {
    U_val key = it.getKey(), value = it.getValue();
    // A row without a value is skipped without a log line. As later rows win, [e3 intensity] after
    // [e3 intensity 2.0] cancels the earlier row and the parsed value stays.
    if (value.isUndefined()) continue;
    U_val checked;
    if (key.isSymbol() && target.getMapZ()->containsKey(key))
      checked = checkedValue(vdlProps, key.getSymbolZ(), target[key], value);
    // This covers both an unknown key, for which no check ran, and a value that failed its check.
    if (checked.isUndefined()) {
      U_LOG(u"effect editor override [~p ~p ~s] dropped: not a value the record can hold", nodeId, key, value);
      continue;
    }
    // Merging in place keeps the entries the override does not mention; setting the checked map
    // directly would lose them.
    if (checked.isMap()) {
      U_val into = target[key];
      into.mergeDeep(checked);
    } else {
      target.setAtKey(key, checked);
    }
  }
}

// The values are cloned because applyOverrides changes the target's maps in place, which would
// otherwise show up in the panel taken before it. A target that is not a map still gives every
// listed key, undefined.
U_val newPanel(const U_val& target, std::initializer_list<U_symbol*> keys) {
  U_val panel = U_val::newMap();
  for (U_symbol* k : keys) panel.setAtKey(U_val(k), target.isMap() ? at(target, k).clone(2) : U_val());
  return panel;
}

// The members are references and a pointer, so what they refer to must outlive the maker. Makers
// created during the recursion share one counter, which keeps the ids unique within a walk.
struct NodeMaker {
  const U_val& vdlProps;
  const U_val& overrides;
  uint32_t* counter;

  // The node of the record, its panel read from the target (undefined for
  // a record without a panel or overrides) before and after the overrides.
  void make(const U_val& record, const U_val& name, const U_val& target, std::initializer_list<U_symbol*> keys) const {
    // Every record takes a number, even one without a panel. Skipping or reordering a call would
    // shift all later ids, and stored override rows would then land on other records.
    ++*counter;
    const std::u16string id = u"e" + U_string::fromUtf8String(std::to_string(*counter));
    U_val nodeId(U::internSymbol(id.c_str()));
    U_val before = newPanel(target, keys);
    if (target.isMap()) applyOverrides(vdlProps, target, nodeId, overrides);
    U_val after = newPanel(target, keys);
    // The node goes on the record while overrides go to the target. Where both are the same map,
    // as for particles, adding the node last keeps it out of reach of that record's own override
    // rows.
    record.setAtKey(U_val(S::effect_editor_node.get()),
                    U_val::newMap({S::node_id.get(), nodeId, S::name.get(), name, S::panel_from_vdl.get(), before,
                                   S::panel_current.get(), after}));
  }
};

}  // namespace

// Rows that are malformed, belong to another node or have an unusable key are passed over without
// a log line. A row of two elements counts, with an undefined value.
U_val Vdl_parse::overridesForNode(const U_val& overrides, const U_val& nodeId) {
  U_val result = U_val::newMap();
  for (uint32_t i = 0; isList(overrides) && i < overrides.length(); ++i) {
    U_val row = overrides[int(i)];
    if (!isList(row) || row.length() < 2) continue;
    if (row[0].isUndefined() || U_val::compareWithFlags(row[0], nodeId, 3) != 0) continue;
    if (!U_map::isValidKey(row[1])) continue;
    result.setAtKey(row[1], row.length() > 2 ? row[2] : U_val());
  }
  return result;
}

// The walk is depth first: the record, its particles, then each emitter followed at once by its
// whole child record, then the breaks in the same way. Counting from 0, a record with one spark
// and one emitter, whose child has one flame, gives e1 particle, e2 spark, e3 emit, e4 particle,
// e5 flame; a break would be e6.
void Vdl_parse::addStarRecordEditorNodes(const Vdl_vocabulary& vocab, const U_val& starRecord, uint32_t* counter,
                                         const U_val& overrides) {
  U_VERIFY(starRecord[U_val(S::t.get())] == U_val(S::StarRecord.get()));
  const U_val dictionary = vocab.vdlProps() ? U_val(true, vocab.vdlProps()) : U_val();
  NodeMaker node{dictionary, overrides, counter};
  // The star record itself has no target, so rows naming its id have no effect and are not logged.
  node.make(starRecord, U_val::newText(u"particle"), U_val(), {});
  U_val infos = starRecord[U_val(S::particle_infos.get())];
  for (uint32_t i = 0; i < infos.length(); ++i) {
    U_val info = infos[int(i)];
    U_val kind = info[U_val(S::t.get())];
    if (kind == U_val(S::SparkProps.get())) {
      // The key list sets what the panel shows, not what may be overridden: a row can address any
      // field the info holds, subject to checkedValue.
      node.make(info, U_val::newText(u"spark"), info,
                {S::color.get(), S::animation.get(), S::intensity.get(), S::radiusGaussian.get()});
    } else if (kind == U_val(S::FlameProps.get())) {
      node.make(info, U_val::newText(u"flame"), info,
                {S::flamePuffStartSize.get(), S::flamePuffEndSize.get(), S::flamePuffSizeCurve.get(),
                 S::flamePuffTempCurve.get(), S::flamePuffAlphaCurve.get()});
    } else if (kind == U_val(S::SmokeProps.get())) {
      node.make(info, U_val::newText(u"smoke"), info,
                {S::density.get(), S::startSize.get(), S::endSize.get(), S::duration.get(), S::puffSizeAnimation.get(),
                 S::decimationAnimation.get()});
    } else {
      // A new kind of particle info needs a branch above, or the walk stops here.
      U_PANIC(u"unhandled particle_info ~p", info);
    }
  }
  U_val emitters = starRecord[U_val(S::emitter_infos.get())];
  for (uint32_t i = 0; i < emitters.length(); ++i) {
    U_val emitter = emitters[int(i)];
    U_VERIFY(emitter[U_val(S::t.get())] == U_val(S::EmitterInfo.get()));
    // The node sits on the emitter, but its overrides change the emit_props map inside it.
    node.make(emitter, U_val::newText(u"emit"), emitter[U_val(S::emit_props.get())],
              {S::childDurationGaussian.get(), S::childWindFrictionGaussian.get(), S::childInitialSpeedGaussian.get(),
               S::emitInheritVelocityGaussian.get(), S::emitVelTaper.get(), S::emitDiscRadius.get(),
               S::emitAngleDegreesSigma.get(), S::emitRate.get(), S::emitRateAnimation.get(),
               S::emitHelixSpinRate.get(), S::emitStyle.get()});
    addStarRecordEditorNodes(vocab, emitter[U_val(S::emit_star_record.get())], counter, overrides);
  }
  U_val breaks = starRecord[U_val(S::break_infos.get())];
  for (uint32_t i = 0; i < breaks.length(); ++i) {
    U_val record = breaks[int(i)];
    // An override of numChildren changes the stored count alone; the child records walked below
    // are not rebuilt to match.
    node.make(record, U_val::newText(u"break"), record[U_val(S::break_props.get())],
              {S::childDurationGaussian.get(), S::childWindFrictionGaussian.get(), S::childInitialSpeedGaussian.get(),
               S::breakInheritVelocityGaussian.get(), S::breakShape.get(), S::breakGhostArgument.get(),
               S::breakMotion.get(), S::numChildren.get(), S::breakReorientGravity.get(),
               S::randomizeBreakPatternOrientation.get(), S::breakRandomTweak.get()});
    U_val children = record[U_val(S::break_star_records.get())];
    for (uint32_t c = 0; c < children.length(); ++c)
      addStarRecordEditorNodes(vocab, children[int(c)], counter, overrides);
  }
}

// The parse calls this before computePieceTiming, so overridden durations and speeds are in place
// when the timing is computed. The counter starts at 0 for each parse, so equal descriptions get
// equal ids.
void Vdl_parse::addEffectEditorNodes(const Vdl_vocabulary& vocab, const U_val& parse, const U_val& overrides) {
  uint32_t counter = 0;
  const U_val dictionary = vocab.vdlProps() ? U_val(true, vocab.vdlProps()) : U_val();
  NodeMaker node{dictionary, overrides, &counter};
  // A piece of no shots has no definitions.
  U_val defs = at(parse, S::effectDefs.get());
  for (uint32_t d = 0; defs.isArray() && d < defs.length(); ++d) {
    U_val shotDesc = defs[int(d)][U_val(S::shot_desc.get())];
    U_val tokens = shotDesc[U_val(S::tokens.get())];
    U_VERIFY(tokens.isArray());
    std::u16string words;
    for (uint32_t i = 0; i < tokens.length(); ++i) {
      if (i > 0) words += u' ';
      U_val shown = U::printified(tokens[int(i)]);
      if (const char16_t* text = shown.stringOrArrayStringBuffer()) words += text;
    }
    node.make(shotDesc, U_val::newFormatted(u"shot_desc: ~p", U_val::newText(words.c_str())), U_val(), {});
    U_val parts = shotDesc[U_val(S::shot_part_descs.get())];
    for (uint32_t p = 0; p < parts.length(); ++p) {
      U_val launchDescs = parts[int(p)][U_val(S::launch_descs.get())];
      for (uint32_t l = 0; l < launchDescs.length(); ++l) {
        U_val launchDefs = launchDescs[int(l)][U_val(S::launch_defs.get())];
        for (uint32_t j = 0; j < launchDefs.length(); ++j) {
          U_val launchDef = launchDefs[int(j)];
          // The launch takes its number before its star record: with one shot and one launch, the
          // shot is e1, the launch e2 and the star record e3.
          node.make(launchDef, U_val::newText(u"launch"), launchDef[U_val(S::spawn_info.get())],
                    {S::launchDuration.get(), S::launchDurationKappa.get(), S::launchSpeed.get(),
                     S::launchSpeedKappa.get(), S::rotateShotAngleOffsetHack.get(), S::launchAngleOffset.get(),
                     S::launchAngleDegreesSigma.get(), S::windFriction.get(), S::randomGroupId.get(),
                     S::breakFlashIntensity.get(), S::breakFlashDuration.get(), S::risingMotion.get()});
          addStarRecordEditorNodes(vocab, launchDef[U_val(S::launch_star_record.get())], &counter, overrides);
        }
      }
    }
  }
}

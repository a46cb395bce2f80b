// Value macros: the macro table's definitions and the structural expansion of
// constant macros, parameterised calls and map entries named after macros.
// Style sheets are edited by users, so an expansion that would never end or
// would swamp memory is cut off and reported instead of followed.
#include "u/script/u_macros.h"

#include "u/base/u_log.h"

namespace {

constexpr const char16_t* kRecursion = u"macro recursion";
constexpr const char16_t* kTooLarge = u"macro expansion too large";
constexpr const char16_t* kTooDeep = u"macro expansion too deep";

// Arrays whose elements are values in their own right (a text or byte array
// is one value).
bool isElementArray(const U_val& v) {
  return v.isArray() && v.u_.array->kind() != U_array::KindText && v.u_.array->kind() != U_array::KindBytes;
}

class Expander {
 public:
  explicit Expander(const U_map* table) : table_(table) {}

  // Ok and the values of v's expansion appended to out; 1 when v is not a
  // macro use (nothing appended). Once an error is set nothing expands.
  int value(const U_val& v, U_array* out);
  const char16_t* error() const { return error_; }

 private:
  // Counts one level of some kind of nesting for as long as it lives.
  class Level {
   public:
    Level(Expander* e, int32_t* counter, int32_t limit, const char16_t* reason) : counter_(counter) {
      if (++*counter_ > limit) e->fail(reason);
    }
    ~Level() { --*counter_; }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

   private:
    int32_t* counter_;
  };

  const U_array* definitionOf(const U_val& name) const;
  static bool isParameterised(const U_array* definition) { return definition->valAtIndex(1).isArray(); }
  int symbol(const U_val& name, U_array* out);
  int call(const U_array* definition, const U_array* use, U_array* out);
  int elements(const U_array* a, U_array* out);
  int map(const U_map* m, U_array* out);
  void entriesFromMacro(const U_array* definition, const U_val& key, const U_val& args, U_map* into);
  static void bind(const U_array* params, const U_array* use, U_map* bindings);
  void expandBody(const U_array* definition, const U_map* bindings, U_array* out);
  // Appends v's expansion, or v itself when it does not expand.
  void splice(const U_val& v, U_array* out);
  void fail(const char16_t* reason) {
    if (!error_) error_ = reason;
  }

  const U_map* table_;
  const char16_t* error_ = nullptr;
  int32_t macroDepth_ = 0;
  int32_t nesting_ = 0;
  uint32_t steps_ = 0;
};

const U_array* Expander::definitionOf(const U_val& name) const {
  if (!table_ || !name.isSymbol()) return nullptr;
  const U_array* definition = table_->arrayAtKey(name.u_.sym);
  return definition && definition->length() >= 2 ? definition : nullptr;
}

int Expander::value(const U_val& v, U_array* out) {
  if (error_) return 1;
  if (++steps_ > U_macros::kMaxSteps) {
    fail(kTooLarge);
    return 1;
  }
  if (v.isSymbol()) return symbol(v, out);
  if (v.isMap()) return map(v.u_.map, out);
  if (!v.isArray() || v.u_.array->kind() != U_array::KindValues) return 1;
  const U_array* a = v.u_.array;
  if (a->length() > 0) {
    const U_array* definition = definitionOf(a->valAtIndex(0));
    if (definition && isParameterised(definition)) return call(definition, a, out);
  }
  return elements(a, out);
}

int Expander::symbol(const U_val& name, U_array* out) {
  const U_array* definition = definitionOf(name);
  if (!definition || isParameterised(definition)) return 1;
  Level level(this, &macroDepth_, U_macros::kMaxExpansionDepth, kRecursion);
  expandBody(definition, nullptr, out);
  return error_ ? 1 : Ok;
}

int Expander::call(const U_array* definition, const U_array* use, U_array* out) {
  Level level(this, &macroDepth_, U_macros::kMaxExpansionDepth, kRecursion);
  U_val bindings(false, new U_map);
  bind(definition->valAtIndex(1).u_.array, use, bindings.u_.map);
  expandBody(definition, bindings.u_.map, out);
  return error_ ? 1 : Ok;
}

// Parameters that cannot be map keys bind nothing; a missing argument binds
// undefined and extra arguments are ignored.
void Expander::bind(const U_array* params, const U_array* use, U_map* bindings) {
  for (uint32_t i = 1; i < params->length(); ++i) {
    U_val param = params->valAtIndex(i);
    if (!U_map::isValidKey(param)) continue;
    bindings->setAtKey(param, i < use->length() ? use->valAtIndex(i) : U_val());
  }
}

// The body is copied for every use, and the arguments copied again after
// substitution, so that no part of the result is shared with the table, the
// input or another part of the result.
void Expander::expandBody(const U_array* definition, const U_map* bindings, U_array* out) {
  for (uint32_t i = 2; i < definition->length() && !error_; ++i) {
    U_val copy = definition->valAtIndex(i).clone(2);
    if (bindings && bindings->length() > 0) {
      U_val::applySubstitutionsDeep(copy, bindings, &copy);
      copy = copy.clone(2);
    }
    splice(copy, out);
  }
}

void Expander::splice(const U_val& v, U_array* out) {
  if (value(v, out) != Ok && !error_) out->push(v);
}

int Expander::elements(const U_array* a, U_array* out) {
  Level level(this, &nesting_, U_macros::kMaxNesting, kTooDeep);
  U_val built(false, new U_array);
  for (uint32_t i = 0; i < a->length() && !error_; ++i) splice(a->valAtIndex(i), built.u_.array);
  if (error_) return 1;
  out->push(built);
  return Ok;
}

int Expander::map(const U_map* m, U_array* out) {
  // A map that carries a native object is that object's handle, not data.
  if (U_map::isApiObject(m)) return 1;
  Level level(this, &nesting_, U_macros::kMaxNesting, kTooDeep);
  U_val built(false, new U_map);
  for (U_mapIterator it = m->begin(); !it.atEnd() && !error_; it.next()) {
    U_val key = it.getKey(), v = it.getValue();
    if (const U_array* definition = definitionOf(key)) {
      entriesFromMacro(definition, key, v, built.u_.map);
      continue;
    }
    U_array expansion;
    if (value(v, &expansion) != Ok) {
      built.u_.map->setAtKey(key, v);
    } else {
      built.u_.map->setAtKey(key, expansion.length() > 0 ? expansion.valAtIndex(0) : U_val());
    }
  }
  if (error_) return 1;
  out->push(built);
  return Ok;
}

// {[NAME [arg...]]} calls a parameterised macro and {[NAME []]} uses a
// constant one; every [key value] array of the expansion becomes an entry.
// Other shapes contribute nothing.
void Expander::entriesFromMacro(const U_array* definition, const U_val& key, const U_val& args, U_map* into) {
  if (!isElementArray(args)) return;
  const U_array* list = args.u_.array;
  U_array expansion;
  if (isParameterised(definition) && list->length() > 0) {
    U_val use(false, new U_array);
    use.u_.array->push(key);
    for (uint32_t i = 0; i < list->length(); ++i) use.u_.array->push(list->valAtIndex(i));
    call(definition, use.u_.array, &expansion);
  } else if (!isParameterised(definition) && list->length() == 0) {
    symbol(key, &expansion);
  } else {
    return;
  }
  for (uint32_t i = 0; i < expansion.length() && !error_; ++i) {
    U_val pair = expansion.valAtIndex(i);
    if (!isElementArray(pair) || pair.u_.array->length() == 0) continue;
    U_val entryKey = pair.u_.array->valAtIndex(0);
    if (!U_map::isValidKey(entryKey)) continue;
    into->setAtKey(entryKey, pair.u_.array->length() > 1 ? pair.u_.array->valAtIndex(1) : U_val());
  }
}

U_val unexpanded(const U_val& value, const char16_t* reason, U_val* error) {
  if (error) {
    *error = U_val(reason);  // a static text
  } else {
    U_LOG(u"U_macros::expand(): ~p, value left unexpanded: ~s", U_val(reason), value);
  }
  return value;
}

}  // namespace

int U_macros::defineMacro(const U_array* definition, U_map* table) {
  if (!definition || !table || definition->length() < 2) return 1;
  U_val head = definition->valAtIndex(1);
  U_val name;
  if (head.isSymbol()) {
    name = head;
  } else if (isElementArray(head) && head.u_.array->length() >= 2 && head.u_.array->valAtIndex(0).isSymbol()) {
    name = head.u_.array->valAtIndex(0);
  } else {
    return 1;
  }
  // A copy, so that later changes to the rule list cannot change the table;
  // a definition that contains itself cannot be copied and is refused.
  U_val copy = U_val(const_cast<U_array*>(definition)).clone(2);
  if (!copy.isArray()) return 1;
  table->setAtKey(name, copy);
  return Ok;
}

U_val U_macros::expand(const U_val& value, const U_map* table, U_val* error) {
  if (error) *error = U_val();
  U_val copy = value.clone(2);
  if (copy.isUndefined() && !value.isUndefined()) return unexpanded(value, kTooDeep, error);
  Expander expander(table);
  U_array expansion;
  int status = expander.value(copy, &expansion);
  if (expander.error()) return unexpanded(value, expander.error(), error);
  if (status != Ok) return value;
  return expansion.length() > 0 ? expansion.valAtIndex(0) : U_val();
}

// Filing KSS rules in a document (simple, compound and macro rules), the
// rule matcher with its scope items and ancestor filters, styling one node
// from the rules of its tag, and the search of nodes by selector.
#include "k/dom/k_style_rules.h"

#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_renderer_api.h"
#include "k/dom/k_kml.h"
#include "k/dom/k_nob.h"
#include "u/base/u_log.h"
#include "u/script/u_macros.h"
#include "u/text/u_reader.h"
#include "u/value/u_symbols.h"

namespace {

U_symbol* symbolAt(const U_array* array, uint32_t index) {
  if (!array || index >= array->length()) return nullptr;
  U_val v = array->valAtIndex(index);
  return v.isSymbol() ? v.u_.sym : nullptr;
}

U_array* arrayAt(const U_array* array, uint32_t index) {
  if (!array || index >= array->length()) return nullptr;
  U_val v = array->valAtIndex(index);
  return v.isArray() ? v.u_.array : nullptr;
}

bool startsWithTag(const U_array* selector) { return isElementTag(symbolAt(selector, 0)); }

// The array of rules under the tag, made when missing.
U_array* rulesOfTag(U_map* rules, U_symbol* tag) {
  U_array* list = rules->arrayAtKey(tag);
  if (!list) {
    rules->setAtKey(tag, U_val(false, new U_array));
    list = rules->arrayAtKey(tag);
  }
  return list;
}

// Whether a class counts as carried by the node for the scope items: any
// value but undefined or false.
bool carries(const U_val& value) { return !value.isFalseOrUndefined(); }

U_map* classMapOf(const K_nob* nob) { return nob && nob->node_ ? nob->node_->mapAtKey(S::n_class.get()) : nullptr; }

// The 0-based index of the layout node among its parent's layout children;
// before the first structure pass, its index among the node map's children.
int32_t layoutIndex(const K_nob* parent, const K_nob* child) {
  for (size_t i = 0; parent && i < parent->children_.size(); ++i)
    if (parent->children_[i] == child) return static_cast<int32_t>(i);
  return child->node_ ? nodeIndexInParent(child->node_) : -1;
}

bool hasAllClasses(const K_nob* nob, const U_array* filter) {
  if (!nob || !nob->node_) return false;
  for (uint32_t i = 0; i < filter->length(); ++i) {
    U_symbol* c = symbolAt(filter, i);
    if (c && !nodeHasClass(nob->node_, c)) return false;
  }
  return true;
}

// The depth at which the filter matches, from depth n (and upwards when up
// is allowed), or -1.
int32_t matchStyleFilter(const U_val& item, const K_selectorContext& context, int32_t n, bool up) {
  if (!item.isArray() || n < 0) return -1;
  const U_array* filter = item.u_.array;
  if (filter->length() == 0) return n;
  U_symbol* head = symbolAt(filter, 0);
  if (!head || head == S::hover.get()) return -1;
  int32_t last = up ? 0 : n;
  if (head == S::trOdd.get() || head == S::trEven.get()) {
    int parity = head == S::trOdd.get() ? 1 : 0;
    for (int32_t d = n; d >= last; --d) {
      const K_nob* nob = context.ancestors[d];
      if (nob->tag_ != S::tr.get()) continue;
      int32_t at = d;
      if (filter->length() > 1) at = matchStyleFilter(filter->valAtIndex(1), context, d, up);
      if (at <= 0) continue;
      int32_t index = layoutIndex(context.ancestors[at - 1], context.ancestors[at]);
      if (index >= 0 && index % 2 == parity) return at;
    }
    return -1;
  }
  for (int32_t d = n; d >= last; --d)
    if (hasAllClasses(context.ancestors[d], filter)) return d;
  return -1;
}

// The trOdd/trEven filters of a filed rule turn sibling sharing off for rows.
void noteRowParityFilters(const U_array* rule, U_map** ruleFunctionTags) {
  for (uint32_t i = 1; i + 1 < rule->length(); ++i) {
    U_symbol* head = symbolAt(arrayAt(rule, i), 0);
    if (head != S::trOdd.get() && head != S::trEven.get()) continue;
    if (!*ruleFunctionTags) *ruleFunctionTags = new U_map;
    (*ruleFunctionTags)->setAtKey(S::tr.get(), U_val(true));
  }
}

// Two nodes carry the same classes when each class map holds a value other
// than undefined or false for exactly the classes the other does.
bool sameClasses(const U_map* a, const U_map* b) {
  auto covered = [](const U_map* from, const U_map* in) {
    if (!from) return true;
    for (U_mapIterator it = from->begin(); !it.atEnd(); it.next()) {
      if (!carries(it.getValue())) continue;
      U_val other;
      if (!in || in->getValAtKey(it.getKey(), &other) != Ok || !carries(other)) return false;
    }
    return true;
  };
  return covered(a, b) && covered(b, a);
}

}  // namespace

// ---- The selector context ------------------------------------------------------------

void K_selectorContext::enter(K_nob* nob, uint32_t depth) {
  if (ancestors.size() <= depth) ancestors.resize(depth + 1);
  ancestors[depth] = nob;
  if (U_map* classes = classMapOf(nob))
    for (U_mapIterator it = classes->begin(); !it.atEnd(); it.next())
      if (carries(it.getValue()) && it.getKey().isSymbol()) ++classCounts[it.getKey().u_.sym];
}

void K_selectorContext::leave(K_nob* nob) {
  if (U_map* classes = classMapOf(nob))
    for (U_mapIterator it = classes->begin(); !it.atEnd(); it.next())
      if (carries(it.getValue()) && it.getKey().isSymbol()) --classCounts[it.getKey().u_.sym];
}

// ---- Predicates and matching ------------------------------------------------------------

bool looksLikeStyleRules(const U_val& value) {
  if (!value.isArray()) return false;
  const U_array* rules = value.u_.array;
  for (uint32_t i = 0; i < rules->length(); ++i) {
    const U_array* rule = arrayAt(rules, i);
    if (!rule) return false;
    if (!startsWithTag(rule) && !startsWithTag(arrayAt(rule, 0))) return false;
  }
  return true;
}

bool matchStyleRule(K_nob* nob, const U_array* rule, const K_selectorContext& context, uint32_t depth) {
  if (!nob || !rule || rule->length() < 2 || symbolAt(rule, 0) != nob->tag_) return false;
  uint32_t j = 1;
  for (; j + 1 < rule->length(); ++j) {
    const U_array* item = arrayAt(rule, j);
    U_symbol* head = symbolAt(item, 0);
    if (head != S::scope.get() && head != S::antiScope.get()) break;
    bool wanted = head == S::scope.get();
    for (uint32_t k = 1; k < item->length(); ++k) {
      U_symbol* c = symbolAt(item, k);
      if (!c) continue;
      auto found = context.classCounts.find(c);
      bool onPath = found != context.classCounts.end() && found->second != 0;
      if (onPath != wanted) return false;
    }
  }
  uint32_t last = rule->length() - 1;
  if (j == last) return true;
  int32_t at = matchStyleFilter(rule->valAtIndex(last - 1), context, static_cast<int32_t>(depth), false);
  for (uint32_t f = last - 1; at >= 0 && f > j; --f) at = matchStyleFilter(rule->valAtIndex(f - 1), context, at, true);
  return at >= 0;
}

void applyStyleRules(const U_map* styleRules, const U_map* ruleFunctionTags, K_nob* nob, K_nob* previousSibling,
                     K_nobStyle* style, const K_selectorContext& context, uint32_t depth, const K_nobStyle* parentStyle,
                     const K_styleUnits& units) {
  bool shared = styleRules && previousSibling && previousSibling->node_ && nob->node_ &&
                previousSibling->tag_ == nob->tag_ && !(ruleFunctionTags && ruleFunctionTags->containsKey(nob->tag_)) &&
                !previousSibling->node_->containsKey(S::style.get()) &&
                sameClasses(classMapOf(previousSibling), classMapOf(nob));
  if (shared) {
    *style = previousSibling->style_;
  } else if (const U_array* rules = styleRules ? styleRules->arrayAtKey(nob->tag_) : nullptr) {
    for (uint32_t i = 0; i < rules->length(); ++i) {
      const U_array* rule = arrayAt(rules, i);
      if (!matchStyleRule(nob, rule, context, depth)) continue;
      U_val properties = rule->valAtIndex(rule->length() - 1);
      if (properties.isMap()) applyStyleProperties(properties.u_.map, style, parentStyle, units);
    }
  }
  if (U_map* own = nob->node_ ? nob->node_->mapAtKey(S::style.get()) : nullptr)
    applyStyleProperties(own, style, parentStyle, units);
  finishStyle(style);
}

// ---- Filing rules in a document ----------------------------------------------------------

int K_domApi::addStyleRule(U_array* rule) {
  if (!rule || rule->length() < 2) return 1;
  if (symbolAt(rule, 0) == S::macro.get()) {
    if (!styleMacros_) styleMacros_ = new U_map;
    return U_macros::defineMacro(rule, styleMacros_);
  }
  U_val expanded(rule);
  if (styleMacros_) {
    U_val error;
    expanded = U_macros::expand(U_val(rule), styleMacros_, &error);
    // A rule whose macros cannot be expanded would style by names nobody
    // meant as selectors: it is skipped like any other malformed rule.
    if (error.isDefined() || !expanded.isArray()) return 1;
  }
  U_array* filed = expanded.u_.array;
  if (filed->length() < 2 || !filed->valAtIndex(filed->length() - 1).isMap()) return 1;
  if (!styleRules_) styleRules_ = new U_map;
  U_val properties = filed->valAtIndex(filed->length() - 1);
  U_val first = filed->valAtIndex(0);
  if (!first.isSymbol()) {
    for (uint32_t i = 0; i + 1 < filed->length(); ++i) {
      U_array* selector = arrayAt(filed, i);
      if (!startsWithTag(selector)) continue;
      U_array* simple = selector->newClone();
      simple->push(properties);
      rulesOfTag(styleRules_, symbolAt(selector, 0))->push(U_val(false, simple));
      noteRowParityFilters(simple, &ruleFunctionTags_);
    }
  } else if (isElementTag(first.u_.sym)) {
    rulesOfTag(styleRules_, first.u_.sym)->push(expanded);
    noteRowParityFilters(filed, &ruleFunctionTags_);
  }
  return Ok;
}

int K_domApi::addStyleRules(const U_array* rules, bool notify) {
  for (uint32_t i = 0; rules && i < rules->length(); ++i)
    if (U_array* rule = arrayAt(rules, i)) addStyleRule(rule);
  ++styleChangeCount_;
  if (notify) invalidateRenderer();
  return Ok;
}

int K_domApi::addStyleRulesFromKml(U_map* root, bool notify) {
  if (!root || nodeTag(root) != S::kml.get()) return 1;
  U_map* head = root->mapAtKey(S::head.get());
  U_array* rules = head ? head->arrayAtKey(S::styleRules.get()) : nullptr;
  return rules ? addStyleRules(rules, notify) : Ok;
}

int K_domApi::clearStyleRules(bool notify) {
  U::releaseMap(&styleRules_);
  U::releaseMap(&styleMacros_);
  U::releaseMap(&ruleFunctionTags_);
  ++styleChangeCount_;
  if (notify) invalidateRenderer();
  return Ok;
}

// ---- Searching by selector ------------------------------------------------------------------

namespace {

void collectMatches(K_nob* nob, const U_array* rule, K_selectorContext& context, uint32_t depth, U_array* found) {
  context.enter(nob, depth);
  if (nob->node_ && nob->tag_ != S::tx_hash_hash_text.get() && matchStyleRule(nob, rule, context, depth))
    found->push(U_val(nob->node_));
  // The layout children may be stale before the first render: walk the
  // node maps, which are always current.
  if (nob->node_) {
    for (uint32_t i = 0; i < nodeNumChildren(nob->node_); ++i)
      if (K_nob* child = K_nob::of(nodeChildAt(nob->node_, i))) collectMatches(child, rule, context, depth + 1, found);
  }
  context.leave(nob);
}

}  // namespace

U_array* K_domApi::findNodesMatchingSelector(const char16_t* selector) const {
  K_nob* rootNob = K_nob::of(root_);
  if (!rootNob || !selector) return nullptr;
  U_val parsed;
  if (U::readStatus(selector, &parsed) != Ok || !parsed.isArray() || !startsWithTag(parsed.u_.array)) return nullptr;
  U_array* rule = parsed.u_.array->newClone();
  rule->push(U_val::newMap());
  U_array* found = new U_array;
  K_selectorContext context;
  collectMatches(rootNob, rule, context, 0, found);
  U_array::release(rule);
  return found;
}

// KSS style rules as the style pass and the selector search use them: the
// selector context of one pass, the matcher, and the step that styles one
// node from the rules of its tag (or shares its previous sibling's style).
// Filing rules is K_domApi's (k_style_rules.cpp).
//
// A filed simple rule is [tag scopeItem... filter... properties]; the rule
// table maps a tag to its rules in the order they were added, and order alone
// decides precedence. The selector context holds the path from the root to
// the node being styled and, per class, how many nodes on that path carry it.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "k/dom/k_nob_style.h"
#include "u/value/u_val.h"

class K_nob;

struct K_selectorContext {
  // Layout nodes by depth, 0 the root.
  std::vector<K_nob*> ancestors;
  std::unordered_map<U_symbol*, int32_t> classCounts;

  // Stores the node at its depth and counts the classes it carries.
  void enter(K_nob* nob, uint32_t depth);
  void leave(K_nob* nob);
};

// An array each of whose elements is an array beginning with an element tag,
// or beginning with such an array. Null: false; []: true.
bool looksLikeStyleRules(const U_val& value);

// Whether the simple rule applies to the node at the depth (the context holds
// the node and its ancestors).
bool matchStyleRule(K_nob* nob, const U_array* rule, const K_selectorContext& context, uint32_t depth);

// The rule properties for the node: a copy of the previous sibling's final
// style when the two may share it, else every matching rule of the node's tag
// in order; then the node's own style map, and the record finished.
void applyStyleRules(const U_map* styleRules, const U_map* ruleFunctionTags, K_nob* nob, K_nob* previousSibling,
                     K_nobStyle* style, const K_selectorContext& context, uint32_t depth, const K_nobStyle* parentStyle,
                     const K_styleUnits& units);

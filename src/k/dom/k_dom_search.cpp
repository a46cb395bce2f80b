// The searches of a document's tree: depth first, a node before its children,
// children in order; the first match wins. Iterative, so that a deep tree
// cannot exhaust the native stack.
#include <vector>

#include "k/dom/k_dom_api.h"
#include "u/value/u_symbols.h"

namespace {

// Calls visit on every node from start in pre-order until it answers true;
// answers that node, or null.
template <class Visit>
U_map* walkPreOrder(U_map* start, Visit visit) {
  // The pending nodes live in this vector on the heap. For a with children b and c, and d under b,
  // the stack runs [a], [c b], [c d], [c], so the visits go a, b, d, c.
  std::vector<U_map*> stack;
  if (start) stack.push_back(start);
  while (!stack.empty()) {
    U_map* node = stack.back();
    stack.pop_back();
    if (visit(node)) return node;
    // Children go on last to first, so the first one is popped next. Testing i before using i - 1
    // keeps the unsigned index from wrapping.
    for (uint32_t i = nodeNumChildren(node); i > 0; --i)
      if (U_map* child = nodeChildAt(node, i - 1)) stack.push_back(child);
  }
  return nullptr;
}

bool tagIn(const U_map* node, const U_array* tags) {
  // Symbols compare by pointer. A node without a tag and a null list both match nothing.
  U_symbol* tag = nodeTag(node);
  for (uint32_t i = 0; tag && tags && i < tags->length(); ++i)
    if (tags->symbolAtIndexZ(i) == tag) return true;
  return false;
}

}  // namespace

// A null start means the document's root; with no root either, the walk ends at once with null.
U_map* K_domApi::findNodeWithClass(U_map* start, U_symbol* className) const {
  return walkPreOrder(start ? start : root_, [&](U_map* n) { return nodeHasClass(n, className); });
}

U_map* K_domApi::findNodeWithTag(U_map* start, U_symbol* tag) const {
  // The check on tag keeps a null tag from matching a node that has none.
  return walkPreOrder(start ? start : root_, [&](U_map* n) { return tag && nodeTag(n) == tag; });
}

U_map* K_domApi::findNodeWithTagAndClass(U_map* start, U_symbol* tag, U_symbol* className) const {
  return walkPreOrder(start ? start : root_,
                      [&](U_map* n) { return tag && nodeTag(n) == tag && nodeHasClass(n, className); });
}

U_map* K_domApi::findNodeWithTagIn(U_map* start, const U_array* tags) const {
  return walkPreOrder(start ? start : root_, [&](U_map* n) { return tagIn(n, tags); });
}

U_map* K_domApi::findNodeWithAttribute(U_map* start, U_symbol* name) const {
  return walkPreOrder(start ? start : root_, [&](U_map* n) {
    U_val v;
    // A present 0 counts as a match, while false and undefined count as absent.
    return nodeAttribute(n, name, &v) == Ok && !v.isFalseOrUndefined();
  });
}

U_map* K_domApi::findTextNode(U_map* start) const {
  return walkPreOrder(start ? start : root_, [](U_map* n) { return nodeTag(n) == S::tx_hash_hash_text.get(); });
}

U_map* K_domApi::findNodeWithId(U_symbol* id) const {
  if (!id) return nullptr;
  return walkPreOrder(root_, [&](U_map* n) { return n->symbolAtKey(S::id.get()) == id; });
}

U_array* K_domApi::findAllNodesWithClass(U_map* start, U_symbol* className) const {
  U_array* found = new U_array;
  walkPreOrder(start ? start : root_, [&](U_map* n) {
    // The visitor answers false even on a match, so the walk covers the whole tree and the matches
    // are collected in pre-order.
    if (nodeHasClass(n, className)) found->push(U_val(n));
    return false;
  });
  return found;
}

U_array* K_domApi::findAllNodesWithTagIn(U_map* start, const U_array* tags) const {
  U_array* found = new U_array;
  walkPreOrder(start ? start : root_, [&](U_map* n) {
    if (tagIn(n, tags)) found->push(U_val(n));
    return false;
  });
  // With no match this is an empty array, not null.
  return found;
}

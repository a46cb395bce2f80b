// KML values to node trees and back. Building never stores an attribute the
// tag does not accept, so the reserved keys of node maps (tag, childNodes,
// parentNode, the object keys) cannot come from a KML value.
#include "k/dom/k_dom_api.h"
#include "k/dom/k_kml.h"
#include "u/text/u_reader.h"
#include "u/value/u_deep_walk.h"
#include "u/value/u_symbols.h"

namespace {

bool isText(const U_val& v) { return (v.isWcs() && v.u_.wcs) || (v.isArray() && v.u_.array->isString()); }

bool isElementArray(const U_val& v) { return v.isArray() && isElementTag(v.u_.array->symbolAtIndexZ(0)); }

// Without share, maps and arrays (texts included) are copied one level so
// that later changes to the tree never reach the caller's value.
U_val ownValue(const U_val& v, bool share) {
  if (share) return v;
  if (v.isMap()) return U_val(false, v.u_.map->newClone());
  if (v.isArray()) return U_val(false, v.u_.array->newClone());
  return v;
}

}  // namespace

U_map* K_domApi::newNodeFromKml(const U_val& kml, bool share) { return buildNode(kml, share, 0); }

// Subtrees deeper than the value library's nesting limit are refused rather
// than risking the native stack on a hostile document.
U_map* K_domApi::buildNode(const U_val& kml, bool share, uint32_t depth) {
  if (isText(kml)) return newTextNode(kml);
  if (!kml.isArray() || depth > U_deep::kMaxNesting) return nullptr;
  U_array* items = kml.u_.array;
  U_map* element = newElement(items->symbolAtIndexZ(0));
  if (!element) return nullptr;
  U_symbol* tag = items->symbolAtIndexZ(0);
  uint32_t n = items->length();
  uint32_t i = 1;
  bool failed = false;
  for (; i < n && !failed; ++i) {
    U_val item = items->valAtIndex(i);
    if (isText(item) || isElementArray(item)) break;
    U_array* pair = item.isArray() ? item.u_.array : nullptr;
    U_symbol* name = pair ? pair->symbolAtIndexZ(0) : nullptr;
    if (!name) {
      failed = true;
    } else if (name == S::style.get() || name == S::n_class.get()) {
      U_val map = pair->valAtIndex(1);
      if (map.isMap()) element->setAtKey(name, ownValue(map, share));
      else failed = true;
    } else if (isKnownAttribute(tag, name)) {
      element->setAtKey(name, ownValue(pair->valAtIndex(1), share));
    } else {
      failed = true;
    }
  }
  for (; i < n && !failed; ++i) {
    U_val item = items->valAtIndex(i);
    U_map* child = isText(item)           ? newTextNode(item)
                   : isElementArray(item) ? buildNode(item, share, depth + 1)
                                          : nullptr;
    if (!child || insertChild(element, child, true, true, false) != Ok) failed = true;
    if (child) releaseNode(&child);
  }
  if (failed) releaseNode(&element);
  return element;
}

U_map* K_domApi::newNodeFromKmlText(const char16_t* text) {
  if (!text) return nullptr;
  U_val kml = U::read(text);
  return newNodeFromKml(kml, true);
}

U_val K_domApi::newKmlFromNode(const U_map* node) {
  U_symbol* tag = nodeTag(node);
  if (!tag) return U_val();
  if (tag == S::tx_hash_hash_text.get()) return node->valAtKey(S::data.get());
  U_val kml(false, new U_array{U_val(tag)});
  U_array* out = kml.u_.array;
  for (U_mapIterator it = node->begin(); !it.atEnd(); it.next()) {
    U_val key = it.getKey();
    if (!key.isSymbol() || key.u_.sym == S::style.get() || !isKnownAttribute(tag, key.u_.sym)) continue;
    out->push(U_val(false, new U_array{key, it.getValue()}));
  }
  if (U_map* style = node->mapAtKey(S::style.get())) {
    U_val written(false, new U_map);
    for (U_mapIterator it = style->begin(); !it.atEnd(); it.next()) {
      U_val value = it.getValue();
      if (value.isDefined()) written.u_.map->setAtKey(it.getKey(), value);
    }
    if (written.u_.map->length() > 0) out->push(U_val(false, new U_array{U_val(S::style.get()), written}));
  }
  uint32_t count = nodeNumChildren(node);
  for (uint32_t i = 0; i < count; ++i) out->push(newKmlFromNode(nodeChildAt(node, i)));
  return kml;
}

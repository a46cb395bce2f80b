// K_customSelectorBar: the row of selector buttons in a filter bar, one per
// property that the owner's current row filter extracts. Each selector is a
// span of class customSelector after the filter input, holding a text span
// (the owner's text for the property) and a turnDown span; pressing it runs
// [handleDomEvent handler event_] with the owner's selector handler, which
// opens its menu under the selector's context type "key##collectionId".
// The bar keeps five parallel arrays, one entry per shown selector: the
// selector, turnDown and text nodes (borrowed: the document holds them, and
// a counted reference from here would keep the document's chooser alive
// through its own bar), the property keys and the context types. Used by the chooser and by the filter bars of table
// views. UI thread only.
#pragma once

#include <cstdint>
#include <vector>

class K_domApi;
class U_array;
class U_map;
class U_symbol;

// The interned "key##collectionId" (cut to 199 code units).
U_symbol* customSelectorContextMenuType(U_symbol* key, int32_t collectionId);

class K_customSelectorBar {
 public:
  // The nodes, the document and the handler are borrowed: the document
  // holds them for as long as the bar lives.
  K_customSelectorBar(U_map* filterGroup, U_map* filterInput, K_domApi* dom, int32_t collectionId, U_map* handler);
  K_customSelectorBar(const K_customSelectorBar&) = delete;
  K_customSelectorBar& operator=(const K_customSelectorBar&) = delete;
  ~K_customSelectorBar();

  // Brings the selectors in line with the row filter's extractables (the
  // terms of its first clause, naming their key by a symbol or by an index
  // into the ordered keys): new keys get a selector, selectors whose key has
  // no extractable or no text go, texts and the beingChanged class follow
  // the owner's, and the selectors stand in the order of their keys. When
  // any came or went, the width fraction w is shared: the input alone w, one
  // selector w / 3 beside an input of 2w / 3, n selectors w / (n + 1) each.
  // Ok; 1 without a filter group or document.
  int update(double widthFraction, U_array* rowFilter, U_symbol* beingChangedType, U_array* orderedKeys,
             U_array* texts);

  // The position of the key among the shown selectors; -1 when absent.
  int32_t indexOfKey(U_symbol* key) const;
  // Ok and the selector node at the index; 1 out of range.
  int selectorNodeAt(uint32_t index, U_map** out) const;
  uint32_t numSelectors() const;
  // The context types, parallel to the selectors (borrowed).
  U_array* contextTypes() const { return contextTypes_; }
  int32_t collectionId() const { return collectionId_; }

 private:
  void addSelector(U_symbol* key, const U_array* expression);
  void removeAt(uint32_t index);
  void sortByKeyOrder(U_array* orderedKeys);

  U_map* filterGroup_;
  U_map* filterInput_;
  K_domApi* dom_;
  int32_t collectionId_;
  U_map* handler_;
  std::vector<U_map*> selectorNodes_;
  std::vector<U_map*> turnDownNodes_;
  std::vector<U_map*> textNodes_;
  U_array* keys_;
  U_array* contextTypes_;
};

// The custom selector bar: selectors added, re-labelled, removed and sorted
// as the owner's row filter changes, and the widths they share.
#include "k/dialog/k_custom_selector_bar.h"

#include <algorithm>
#include <vector>

#include "k/dialog/k_chooser_text.h"
#include "k/dom/k_dom_api.h"
#include "u/array/u_array.h"
#include "u/text/u_format.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Keeps one selector in the filter group for each key that the row filter's first clause names and
// that has a text. update drives it all: it adds selectors for new keys, refreshes marks and
// labels, removes those no longer wanted, sorts after an addition and finally shares out the
// width. The three node lists, keys_ and contextTypes_ are parallel, one index meaning the same
// selector in all five, so addSelector, removeAt and sortByKeyOrder each change them together.
constexpr uint32_t kContextTypeCapacity = 199;

// The key an extractable names: a symbol first, or an index into the
// ordered keys; null for anything else.
U_symbol* extractableKey(const U_val& entry, const U_array* orderedKeys) {
  // With the ordered keys a b c, an entry starting with 2 names c, while one starting with 3 or -1
  // gives null, as does an empty entry.
  if (!entry.isArray() || entry.getArrayZ()->length() == 0) return nullptr;
  U_val first = entry.getArrayZ()->valAtIndex(0);
  if (first.isSymbol()) return first.getSymbolZ();
  int index = -1;
  if (first.isInt() && first.intStrict(&index) == Ok && orderedKeys && index >= 0 &&
      uint32_t(index) < orderedKeys->length())
    return orderedKeys->symbolAtIndexZ(uint32_t(index));
  return nullptr;
}

// The extractables: the entries of the row filter's first clause.
const U_array* extractables(const U_array* rowFilter) {
  return rowFilter && rowFilter->length() > 0 ? rowFilter->arrayAtIndexZ(0) : nullptr;
}

// Resolves each entry the way update does when adding, so a key counts as present whether the
// filter names it by symbol or by index.
bool hasExtractableFor(const U_array* rowFilter, U_symbol* key, const U_array* orderedKeys) {
  const U_array* list = extractables(rowFilter);
  for (uint32_t i = 0; list && i < list->length(); ++i)
    if (extractableKey(list->valAtIndex(i), orderedKeys) == key) return true;
  return false;
}

int32_t indexIn(const U_array* keys, U_symbol* key) { return keys && key ? keys->indexOf(U_val(key)) : -1; }

}  // namespace

// Joins the key and the collection id with ## into one symbol, so the same key in two collections
// gets two types. Because the symbol is interned, update can recognise the type by comparing
// pointers. A null key gives null.
U_symbol* customSelectorContextMenuType(U_symbol* key, int32_t collectionId) {
  if (!key) return nullptr;
  U_array* text = U::format(u"~p##~p", U_val(key), U_val(int(collectionId)));
  if (!text) return nullptr;
  U_symbol* type = U::internSymbolPrefix(text->stringBuffer(), kContextTypeCapacity);
  U_array::release(text);
  return type;
}

// The two arrays created here belong to the bar and are released in its destructor; the node lists
// hold plain pointers that rely on the filter group keeping the nodes.
K_customSelectorBar::K_customSelectorBar(U_map* filterGroup, U_map* filterInput, K_domApi* dom, int32_t collectionId,
                                         U_map* handler)
    : filterGroup_(filterGroup),
      filterInput_(filterInput),
      dom_(dom),
      collectionId_(collectionId),
      handler_(handler),
      keys_(new U_array),
      contextTypes_(new U_array) {}

K_customSelectorBar::~K_customSelectorBar() {
  U_array::release(keys_);
  U_array::release(contextTypes_);
}

uint32_t K_customSelectorBar::numSelectors() const { return uint32_t(selectorNodes_.size()); }

int32_t K_customSelectorBar::indexOfKey(U_symbol* key) const { return indexIn(keys_, key); }

// Answers 1 past the end and leaves *out untouched. The node handed out is borrowed, with no
// reference added for the caller.
int K_customSelectorBar::selectorNodeAt(uint32_t index, U_map** out) const {
  if (index >= selectorNodes_.size()) return 1;
  if (out) *out = selectorNodes_[index];
  return Ok;
}

// Appends to the end of the group and of all five lists; the place by key order comes later from
// sortByKeyOrder. The key must be non-null and not yet listed, which update checks first.
void K_customSelectorBar::addSelector(U_symbol* key, const U_array* expression) {
  U_map* selector = dom_->newElementWithClass(S::span.get(), S::customSelector.get());
  U_map* text = dom_->newElementWithClass(S::span.get(), S::text.get());
  U_map* turnDown = dom_->newElementWithClass(S::span.get(), S::turnDown.get());
  dom_->setAttribute(selector, S::buttonDown.get(), U_val(const_cast<U_array*>(expression)));
  dom_->appendChild(selector, text);
  dom_->appendChild(selector, turnDown);
  dom_->appendChild(filterGroup_, selector);
  selectorNodes_.push_back(selector);
  turnDownNodes_.push_back(turnDown);
  textNodes_.push_back(text);
  keys_->push(U_val(key));
  contextTypes_->push(U_val(customSelectorContextMenuType(key, collectionId_)));
  // The nodes now hang in the tree, so the creating references are dropped and the pointers in the
  // lists stay as borrowed ones.
  K_domApi::releaseNode(&turnDown);
  K_domApi::releaseNode(&text);
  K_domApi::releaseNode(&selector);
}

// The index must be in range, as it is not checked. The node pointer is read first because the
// erase below drops its entry.
void K_customSelectorBar::removeAt(uint32_t index) {
  U_map* selector = selectorNodes_[index];
  for (auto* nodes : {&selectorNodes_, &turnDownNodes_, &textNodes_}) nodes->erase(nodes->begin() + index);
  keys_->removeAtIndex(index);
  contextTypes_->removeAtIndex(index);
  // A selector that has already left the group is dropped from the lists without touching the
  // tree.
  if (selector && nodeParent(selector) == filterGroup_) {
    U_map* held = selector;
    dom_->removeChild(filterGroup_, &held);
  }
}

// Works out one permutation and applies it to the lists and then to the nodes. With keys c a and
// the ordered keys a b c, the positions are 2 and 0, so order becomes 1 0 and each list is rebuilt
// as a c.
void K_customSelectorBar::sortByKeyOrder(U_array* orderedKeys) {
  const uint32_t n = uint32_t(selectorNodes_.size());
  std::vector<uint32_t> order(n);
  for (uint32_t i = 0; i < n; ++i) order[i] = i;
  // The comparison reads keys_, so the order must be complete before keys_ itself is rearranged
  // below. Keys at equal positions keep their present order.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return indexIn(orderedKeys, keys_->symbolAtIndexZ(a)) < indexIn(orderedKeys, keys_->symbolAtIndexZ(b));
  });
  for (auto* nodes : {&selectorNodes_, &turnDownNodes_, &textNodes_}) {
    std::vector<U_map*> sorted;
    for (uint32_t i : order) sorted.push_back((*nodes)[i]);
    *nodes = sorted;
  }
  for (U_array** values : {&keys_, &contextTypes_}) {
    U_array* sorted = new U_array;
    for (uint32_t i : order) sorted->push((*values)->valAtIndex(i));
    U_array::release(*values);
    *values = sorted;
  }
  // Position 0 is the filter input; the selectors follow in their order.
  for (uint32_t i = 0; i < n; ++i) {
    U_map* selector = selectorNodes_[i];
    // Going from left to right, the places before this one are already right, so a selector in its
    // place can stay. For input c a, a is moved to position 1, after which c is found at position
    // 2 and left alone.
    if (nodeChildAt(filterGroup_, i + 1) == selector) continue;
    // Holds the node while it is out of the tree, because the lists have no reference to it.
    U_val keep(selector);
    U_map* held = selector;
    dom_->removeChild(filterGroup_, &held);
    dom_->insertChildAt(filterGroup_, selector, std::min(i + 1, nodeNumChildren(filterGroup_)));
  }
}

// Answers 1 without a group or dom, else 0. A null or empty row filter adds nothing and fails
// every selector in the second pass, so the bar ends up empty.
int K_customSelectorBar::update(double w, U_array* rowFilter, U_symbol* beingChangedType, U_array* orderedKeys,
                                U_array* texts) {
  if (!filterGroup_ || !dom_) return 1;
  bool added = false;
  U_val expression;
  const U_array* list = extractables(rowFilter);
  for (uint32_t i = 0; list && i < list->length(); ++i) {
    U_symbol* key = extractableKey(list->valAtIndex(i), orderedKeys);
    // addSelector records the key at once, so a key named twice in the clause, say by symbol and
    // by index, gets a single selector.
    if (!key || indexOfKey(key) >= 0) continue;
    if (!expression.isDefined())
      expression = U_val::newArray({U_val(S::handleDomEvent.get()), U_val(handler_), U_val(S::event_.get())});
    addSelector(key, expression.getArrayZ());
    added = true;
  }

  std::vector<uint32_t> doomed;
  for (uint32_t i = 0; i < selectorNodes_.size(); ++i) {
    U_map* selector = selectorNodes_[i];
    // A null type matches no selector, so passing null clears the mark wherever it is set. The
    // class is touched only when it differs, which avoids needless redraws.
    const bool changing = beingChangedType && contextTypes_->symbolAtIndexZ(i) == beingChangedType;
    if (changing != nodeHasClass(selector, S::beingChanged.get())) {
      if (changing) dom_->addClass(selector, S::beingChanged.get());
      else dom_->removeClass(selector, S::beingChanged.get());
      dom_->invalidate();
    }
    U_symbol* key = keys_->symbolAtIndexZ(i);
    const int32_t at = indexIn(orderedKeys, key);
    // The texts run parallel to the ordered keys. A key missing from them, or lying past the end
    // of the texts, leaves the text undefined.
    U_val text = at >= 0 && texts && uint32_t(at) < texts->length() ? texts->valAtIndex(uint32_t(at)) : U_val();
    // Selectors added above pass through here too: this is where they get their label, or are
    // removed again in the same call when they have no text.
    if (!hasExtractableFor(rowFilter, key, orderedKeys) || !K_chooserText::isText(text)) {
      doomed.push_back(i);
      continue;
    }
    if (K_chooserText::replaceSpanText(dom_, textNodes_[i], text)) dom_->invalidate();
  }
  // Goes from the highest index down, since a removal shifts what follows: with 1 and 3 doomed,
  // taking 3 first leaves 1 valid.
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) removeAt(*it);

  // Removal keeps the remaining selectors in order, so sorting is tied to additions. It runs after
  // the removals and so handles just the selectors that stay.
  if (added) sortByKeyOrder(orderedKeys);
  // The widths depend on the number of selectors and are set again only when one was added or
  // removed.
  if (!added && doomed.empty()) return Ok;

  dom_->invalidate();
  const uint32_t n = uint32_t(selectorNodes_.size());
  // The fractions add up to w. With w = 0.9 the input gets 0.9 alone, 0.6 beside one selector of
  // 0.3, and 0.3 like each of two selectors; from two on, all shares are equal.
  double inputFraction = w;
  double selectorFraction = 0;
  if (n == 1) {
    inputFraction = 2 * w / 3;
    selectorFraction = w / 3;
  } else if (n >= 2) {
    inputFraction = selectorFraction = w / double(n + 1);
  }
  if (filterInput_) dom_->setStyleProperty(filterInput_, S::widthFraction.get(), U_val(inputFraction), true);
  for (uint32_t i = 0; i < n; ++i)
    dom_->setStyleProperty(selectorNodes_[i], S::widthFraction.get(), U_val(selectorFraction), true);
  return Ok;
}

// The filter bar's selector tokens: read from the filter text by the
// table's selector columns, shown as clickable spans beside the filter
// input, each with the context type of its menu.
#include "k/table/k_filter_bar_layout.h"

#include <algorithm>

#include "k/dom/k_dom_api.h"
#include "k/table/k_filter.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// The part of the share the tokens take: a fifth for each, at most half.
double tokenShareOf(size_t count) { return count ? std::min(0.5, 0.2 * double(count)) : 0; }

// A null array, an index past the end or an element without text all give the empty string, so
// callers can compare and join the result without a null check.
const char16_t* textAt(U_array* a, uint32_t i) {
  const char16_t* t = a && i < a->length() ? a->valAtIndex(i).getWcsPermissive() : nullptr;
  return t ? t : u"";
}

}  // namespace

// Only stores the pointers; the container and the token nodes are made by the first layout() that
// has a token to show.
K_filterBarLayout::K_filterBarLayout(U_map* scriptObject, U_map* filterGroup, U_map* filterInput, int kind,
                                     K_domApi* dom)
    : scriptObject_(scriptObject), filterGroup_(filterGroup), filterInput_(filterInput), kind_(kind), dom_(dom) {}

// The tokens go first: clearTokens() takes them out of container_, so that reference must still be
// held. The references are released even without a dom_.
K_filterBarLayout::~K_filterBarLayout() {
  clearTokens();
  if (container_ && dom_ && filterGroup_) {
    // removeChild() takes the address of a node pointer, so it gets a copy and container_ still
    // holds the reference to release below.
    U_map* c = container_;
    dom_->removeChild(filterGroup_, &c);
  }
  K_domApi::releaseNode(&container_);
}

// Empties the container but keeps it, so layout() can fill it again.
void K_filterBarLayout::clearTokens() {
  for (Token& t : tokens_) {
    if (dom_ && container_) {
      U_map* n = t.node;
      dom_->removeChild(container_, &n);
    }
    K_domApi::releaseNode(&t.node);
  }
  tokens_.clear();
}

// A null node is skipped, but dom_ is not checked here; layout() returns before reaching this when
// it has none.
void K_filterBarLayout::setWidth(U_map* node, double fraction) {
  if (node) dom_->setStyleProperty(node, S::widthFraction.get(), U_val(fraction), true);
}

// Interning gives equal keys and values the same symbol, so layout() and contextTypeOfNode() can
// work with plain pointers.
U_symbol* K_filterBarLayout::tokenContextType(U_symbol* key, const char16_t* values) {
  std::u16string name(key ? key->name_ : u"");
  name += u"##";
  name += values ? values : u"";
  return U::internSymbol(name.c_str());
}

// A value that is no array counts as empty, so undefined equals an empty list. An entry that is
// not itself an array makes the lists differ.
bool K_filterBarLayout::sameTokens(const U_val& a, const U_val& b) {
  U_array* x = a.isArray() ? a.getArrayZ() : nullptr;
  U_array* y = b.isArray() ? b.getArrayZ() : nullptr;
  const uint32_t n = x ? x->length() : 0;
  if (n != (y ? y->length() : 0)) return false;
  for (uint32_t i = 0; i < n; ++i) {
    U_array* s = x->arrayAtIndexZ(i);
    U_array* t = y->arrayAtIndexZ(i);
    if (!s || !t || s->symbolAtIndexZ(0) != t->symbolAtIndexZ(0)) return false;
    // The strings are built to compare the characters, not the two pointers.
    if (std::u16string(textAt(s, 1)) != textAt(t, 1)) return false;
  }
  return true;
}

// On success the caller owns *out, which may be empty; on failure *out is left as it was.
int K_filterBarLayout::newSelectorTokens(U_array** out, K_table* table, const char16_t* filterText) {
  if (!out || !table) return 1;
  U_array* terms = nullptr;
  if (table->phraseOps().splitSelectorTerms(filterText ? filterText : u"", false, false, nullptr, nullptr, &terms) !=
      Ok)
    return 1;
  U_array* tokens = new U_array;
  // Only the first clause is read; terms of later clauses give no tokens.
  U_array* clause = terms && terms->length() ? terms->arrayAtIndexZ(0) : nullptr;
  for (uint32_t i = 0; clause && i < clause->length(); ++i) {
    U_array* term = clause->arrayAtIndexZ(i);
    if (!term || term->length() < 2) continue;
    const U_val column = term->valAtIndex(0);
    U_symbol* key = column.isSymbol() ? column.getSymbolZ() : nullptr;
    int32_t index = -1;
    // A term may name its column by symbol or by index; an index is turned into the key here, and
    // a term still without a key is skipped below.
    if (!key && column.intPermissive(&index) == Ok && index >= 0) table->columnKeyAt(uint32_t(index), &key);
    U_array* values = nullptr;
    if (!key || K_filter::newTermValuesPhrase(&values, term, u"all") != Ok) continue;
    // The token takes over the reference to values, which is why values is not released here.
    U_val token = U_val::newArray({U_val(key), U_val(false, values)});
    tokens->push(token);
  }
  U::releaseArray(&terms);
  *out = tokens;
  return Ok;
}

// Works out the wanted texts first, returns early if nothing differs from what is shown, and
// otherwise rebuilds all the tokens.
int K_filterBarLayout::layout(double share, U_array* tokens, U_symbol* openContextType, U_array* columnKeys,
                              U_array* displayNames) {
  if (!dom_ || !filterGroup_) return 1;
  // The texts and context types wanted.
  std::vector<Token> wanted;
  for (uint32_t i = 0; tokens && i < tokens->length(); ++i) {
    U_array* token = tokens->arrayAtIndexZ(i);
    U_symbol* key = token ? token->symbolAtIndexZ(0) : nullptr;
    // Entries without a key are dropped, so the index of tokenNode() counts shown tokens, not
    // entries of the array passed in.
    if (!key) continue;
    const char16_t* values = textAt(token, 1);
    std::u16string name(key->name_);
    // An empty display name is ignored and the key stays; if a key occurs twice, its last nonempty
    // name wins.
    for (uint32_t c = 0; columnKeys && c < columnKeys->length(); ++c)
      if (columnKeys->symbolAtIndexZ(c) == key && *textAt(displayNames, c)) name = textAt(displayNames, c);
    Token t;
    t.contextType = tokenContextType(key, values);
    t.text = name + u": " + values;
    wanted.push_back(t);
  }
  bool same = wanted.size() == tokens_.size() && openContextType == openShown_ && share == shareShown_;
  for (size_t i = 0; same && i < wanted.size(); ++i)
    same = wanted[i].contextType == tokens_[i].contextType && wanted[i].text == tokens_[i].text;
  if (same) return Ok;

  clearTokens();
  openShown_ = openContextType;
  shareShown_ = share;
  // With a share of 0.8, two tokens take 0.4 * 0.8 = 0.32 and leave the input 0.48; three reach
  // the cap of one half and take 0.4.
  const double tokenShare = tokenShareOf(wanted.size()) * share;
  if (wanted.empty()) {
    if (container_) {
      U_map* c = container_;
      dom_->removeChild(filterGroup_, &c);
      K_domApi::releaseNode(&container_);
    }
    // Give the input back the whole share it had before tokens took part.
    if (inputWidthSet_ >= 0 && filterInput_) {
      setWidth(filterInput_, share);
      // The value stays at zero or above from here on, so a later change of share without tokens
      // still reaches the input.
      inputWidthSet_ = share;
    }
    return Ok;
  }
  if (!container_) {
    container_ = dom_->newElementWithClass(S::span.get(), S::filterTokens.get());
    // Right after the filter input, before the group's selector.
    const int32_t at = filterInput_ && nodeParent(filterInput_) == filterGroup_ ? nodeIndexInParent(filterInput_) : -1;
    // If the input is not a child of the group, the container goes at the end instead.
    if (at >= 0) dom_->insertChildAt(filterGroup_, container_, uint32_t(at + 1));
    else dom_->appendChild(filterGroup_, container_);
  }
  setWidth(container_, tokenShare);
  if (filterInput_) {
    setWidth(filterInput_, share - tokenShare);
    inputWidthSet_ = share - tokenShare;
  }
  const U_val action =
      U_val::newArray({U_val(S::handleDomEvent.get()), U_val(true, scriptObject_), U_val(S::event_.get())});
  for (Token& t : wanted) {
    t.node = dom_->newElementWithClass(S::span.get(), S::selectorToken.get());
    // Tokens with equal key and values share a context type, so both are marked while its menu is
    // open.
    if (t.contextType == openContextType) dom_->addClass(t.node, S::beingChanged.get());
    if (scriptObject_) dom_->setAttribute(t.node, S::buttonDown.get(), action);
    // This is a fraction of the container, not of the group: two tokens get 0.5 each.
    setWidth(t.node, 1.0 / double(wanted.size()));
    U_map* label = dom_->newElementWithClass(S::span.get(), S::text.get());
    U_map* text = dom_->newTextNode(U_val::newText(t.text.c_str()));
    dom_->appendChild(label, text);
    dom_->appendChild(t.node, label);
    U_map* mark = dom_->newElementWithClass(S::span.get(), S::turnDown.get());
    U_map* glyph = dom_->newTextNode(U_val::newText(u"\u25BE"));
    dom_->appendChild(mark, glyph);
    dom_->appendChild(t.node, mark);
    // t.node is left out because tokens_ keeps that reference until clearTokens().
    for (U_map** n : {&text, &label, &glyph, &mark}) K_domApi::releaseNode(n);
    dom_->appendChild(container_, t.node);
    tokens_.push_back(t);
  }
  return Ok;
}

U_map* K_filterBarLayout::tokenNode(uint32_t i) const { return i < tokens_.size() ? tokens_[i].node : nullptr; }

U_symbol* K_filterBarLayout::contextType(uint32_t i) const {
  return i < tokens_.size() ? tokens_[i].contextType : nullptr;
}

// Matches the outer span only; the label or mark inside a token gives null.
U_symbol* K_filterBarLayout::contextTypeOfNode(U_map* node) const {
  for (const Token& t : tokens_)
    if (node && t.node == node) return t.contextType;
  return nullptr;
}

std::u16string K_filterBarLayout::tokenText(uint32_t i) const { return i < tokens_.size() ? tokens_[i].text : u""; }

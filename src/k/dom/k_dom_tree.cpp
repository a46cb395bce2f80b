// Building nodes, the tree operations with their change counting, attributes,
// classes and style, and the free functions that read nodes.
#include "k/dom/k_dom_api.h"
#include "k/dom/k_kml.h"
#include "k/dom/k_nob.h"
#include "k/platform/k_canvas_api.h"
#include "k/platform/k_platform_api.h"
#include "u/value/u_symbols.h"

namespace {

U_array* childNodesOf(const U_map* node) { return node ? node->arrayAtKey(S::childNodes.get()) : nullptr; }

// Index of the child by identity, or -1.
int32_t indexOfChild(const U_array* children, const U_map* child) {
  for (uint32_t i = 0; children && i < children->length(); ++i)
    if (children->mapAtIndexZ(i) == child) return static_cast<int32_t>(i);
  return -1;
}

bool isAttached(const U_map* node) { return node->mapAtKey(S::parentNode.get()) != nullptr; }

// True when the node is the map or one of its ancestors.
bool isSelfOrAncestor(const U_map* node, const U_map* of) {
  for (const U_map* m = of; m; m = m->mapAtKey(S::parentNode.get()))
    if (m == node) return true;
  return false;
}

// Adds a reference that the caller gives back later.
void retainMap(U_map* map) {
  U_val held(map);
  held.tag_ = U_val::TagUndefined;  // the reference stays when held goes
}

void markDirty(const U_map* node) {
  if (K_nob* nob = K_nob::of(node)) nob->paintDirty_ = 1;
}

// Where a child may go: a parent with a layout node, a child not attached
// anywhere, and no cycle.
bool canAdopt(const U_map* parent, const U_map* child) {
  return parent && child && K_nob::of(parent) && !isAttached(child) && !isSelfOrAncestor(child, parent);
}

U_array* ensureChildNodes(U_map* parent) {
  U_array* children = childNodesOf(parent);
  if (!children) {
    parent->setAtKey(S::childNodes.get(), U_val(false, new U_array));
    children = childNodesOf(parent);
  }
  return children;
}

}  // namespace

// ---- Building ---------------------------------------------------------------------

U_map* K_domApi::newElement(U_symbol* tag) {
  if (!isElementTag(tag)) return nullptr;
  U_map* node = new U_map;
  node->setAtKey(S::tag.get(), U_val(tag));
  K_nob* nob = new K_nob(this, node);
  if (tag == S::canvas.get() && platform_) nob->canvas_ = platform_->createCanvas();
  node->attachObject(S::nob, nob, nob);
  return node;
}

U_map* K_domApi::newElementWithClass(U_symbol* tag, U_symbol* className) {
  if (!className) return nullptr;
  U_map* node = newElement(tag);
  if (node) setClass(node, className, true);
  return node;
}

// A borrowed text that may not outlive the caller becomes a text array of its
// own; literals and interned texts are kept as they are.
U_map* K_domApi::newTextNode(const U_val& text) {
  U_val data;
  if (text.isWcs() && text.u_.wcs) {
    data = U_map::isStableWcs(text.u_.wcs) ? text : U_val(false, U_array::newStringFromWcs(text.u_.wcs));
  } else if (text.isArray() && text.u_.array->isString()) {
    data = U_val(false, text.u_.array->newClone());
  } else {
    return nullptr;
  }
  U_map* node = new U_map;
  node->setAtKey(S::tag.get(), U_val(S::tx_hash_hash_text.get()));
  node->setAtKey(S::data.get(), data);
  K_nob* nob = new K_nob(this, node);
  node->attachObject(S::nob, nob, nob);
  return node;
}

// ---- The tree ----------------------------------------------------------------------

int K_domApi::insertChild(U_map* parent, U_map* child, bool count, bool mark, bool notify) {
  if (!canAdopt(parent, child)) return 1;
  U_array* children = ensureChildNodes(parent);
  child->setAtKey(S::parentNode.get(), U_val(parent));
  children->push(U_val(child));
  if (count) countAll();
  if (mark) markDirty(parent);
  if (notify) invalidateRenderer();
  return Ok;
}

int K_domApi::insertChildAt(U_map* parent, U_map* child, uint32_t index) {
  if (!canAdopt(parent, child) || index > nodeNumChildren(parent)) return 1;
  U_array* children = ensureChildNodes(parent);
  children->insertAtIndex(index, U_val(child));
  child->setAtKey(S::parentNode.get(), U_val(parent));
  markDirty(parent);
  countAll();
  invalidateRenderer();
  return Ok;
}

int K_domApi::removeChild(U_map* parent, U_map** child) {
  if (!parent || !child || !*child || !K_nob::of(parent)) return 1;
  U_array* children = childNodesOf(parent);
  int32_t index = indexOfChild(children, *child);
  if (index < 0) return 1;
  // A reference of our own keeps the child alive while the tree lets go of
  // it; once it is detached, that reference goes with cycle collection, so a
  // subtree nothing else holds is freed.
  U_map* removed = *child;
  retainMap(removed);
  children->removeAtIndex(static_cast<uint32_t>(index));
  removed->setAtKey(S::parentNode.get(), U_val());
  *child = nullptr;
  U::releaseMapCollecting(&removed, true);
  markDirty(parent);
  countAll();
  invalidateRenderer();
  return Ok;
}

int K_domApi::removeChildAt(U_map* parent, uint32_t index) {
  U_map* child = nodeChildAt(parent, index);
  if (!child || !K_nob::of(parent)) return 1;
  // The variable borrows the child: removeChild clears it and gives back the
  // reference the tree held.
  return removeChild(parent, &child);
}

int K_domApi::replaceChild(U_map* parent, U_map** oldChild, U_map* newChild) {
  if (!parent || !oldChild || !*oldChild || !newChild || !K_nob::of(parent)) return 1;
  U_array* children = childNodesOf(parent);
  int32_t index = indexOfChild(children, *oldChild);
  // The new child must be free to go there before anything is removed.
  if (index < 0 || !canAdopt(parent, newChild) || newChild == *oldChild) return 1;
  if (removeChild(parent, oldChild) != Ok) return 1;
  if (static_cast<uint32_t>(index) == nodeNumChildren(parent)) return appendChild(parent, newChild);
  return insertChildAt(parent, newChild, static_cast<uint32_t>(index));
}

int K_domApi::releaseNode(U_map** node) {
  if (!node || !*node) return 1;
  U::releaseMapCollecting(node, !isAttached(*node));
  *node = nullptr;
  return Ok;
}

int K_domApi::setDocument(U_map* root, bool notify) {
  if (root && !K_nob::of(root)) return 1;
  // The new reference first: the old root may be the new one.
  U_map* old = root_;
  root_ = root;
  if (root_) retainMap(root_);
  if (old) releaseNode(&old);
  countAll();
  if (notify) invalidateRenderer();
  return Ok;
}

// ---- Attributes, classes and style --------------------------------------------------

int K_domApi::setAttribute(U_map* node, U_symbol* name, const U_val& value, bool notify) {
  U_symbol* tag = nodeTag(node);
  if (!isElementTag(tag) || !isKnownAttribute(tag, name)) return 1;
  node->setAtKey(name, value);
  if (!notify) {
    if (name == S::n_class.get() || name == S::style.get()) noteRestyled(node, false);
    return Ok;
  }
  if (isStructureAttribute(tag, name)) ++structureChangeCount_;
  else ++styleChangeCount_;
  invalidateRenderer();
  return Ok;
}

namespace {

U_map* ensureMapAt(U_map* node, U_symbol* key) {
  U_map* m = node->mapAtKey(key);
  if (!m) {
    node->setAtKey(key, U_val(false, new U_map));
    m = node->mapAtKey(key);
  }
  return m;
}

}  // namespace

int K_domApi::setClass(U_map* node, U_symbol* className, bool notify) {
  if (!node || !className) return 1;
  ensureMapAt(node, S::n_class)->setAtKey(className, U_val(true));
  if (!notify) {
    noteRestyled(node, false);
    return Ok;
  }
  if (className == S::focus.get() && nodeTag(node) == S::input.get()) {
    ++structureChangeCount_;
  } else {
    ++styleChangeCount_;
    noteRestyled(node, true);
  }
  invalidateRenderer();
  return Ok;
}

int K_domApi::removeClass(U_map* node, U_symbol* className) {
  if (!node || !className) return 1;
  U_map* classes = node->mapAtKey(S::n_class.get());
  if (!classes) return Ok;
  classes->setAtKey(className, U_val());
  if (className == S::focus.get() && nodeTag(node) == S::input.get()) {
    ++structureChangeCount_;
  } else {
    ++styleChangeCount_;
    noteRestyled(node, true);
  }
  invalidateRenderer();
  return Ok;
}

int K_domApi::setStyleProperty(U_map* node, U_symbol* property, const U_val& value, bool notify) {
  if (!node || !property || !isElementTag(nodeTag(node))) return 1;
  ensureMapAt(node, S::style)->setAtKey(property, value);
  ++styleChangeCount_;
  noteRestyled(node, true);
  if (notify) invalidateRenderer();
  return Ok;
}

// ---- The restyled nodes ----------------------------------------------------------------

void K_domApi::noteRestyled(U_map* node, bool counted) {
  if (restyledStyleBase_ == kNoRestyledList) return;
  U_map* top = node;
  while (U_map* parent = nodeParent(top)) top = parent;
  const bool inDocument = top == root_ && root_;
  if (!counted) {
    // A node being built is not styled until it joins a tree, which counts
    // the structure; a silent change to a node already in one would be missed.
    if (top != node || inDocument) {
      restyledNodes_.clear();
      restyledStyleBase_ = kNoRestyledList;
    }
    return;
  }
  if (!inDocument || restyledNodes_.size() >= kMaxRestyledNodes) {
    restyledNodes_.clear();
    restyledStyleBase_ = kNoRestyledList;
    return;
  }
  restyledNodes_.push_back(node);
}

bool K_domApi::takeRestyledNodes(int32_t styleSeen, int32_t structureSeen, std::vector<U_map*>* out) {
  const bool valid = restyledStyleBase_ != kNoRestyledList && restyledStyleBase_ == styleSeen &&
                     restyledStructureBase_ == structureSeen && structureChangeCount_ == structureSeen &&
                     int64_t(styleChangeCount_) - int64_t(restyledStyleBase_) == int64_t(restyledNodes_.size());
  out->clear();
  if (valid) out->swap(restyledNodes_);
  restyledNodes_.clear();
  restyledStyleBase_ = styleChangeCount_;
  restyledStructureBase_ = structureChangeCount_;
  return valid;
}

// ---- Reading nodes --------------------------------------------------------------------

U_symbol* nodeTag(const U_map* node) { return node ? node->symbolAtKey(S::tag.get()) : nullptr; }

U_map* nodeParent(const U_map* node) { return node ? node->mapAtKey(S::parentNode.get()) : nullptr; }

U_map* nodeFirstChild(const U_map* node) { return nodeChildAt(node, 0); }

U_map* nodeChildAt(const U_map* node, uint32_t index) {
  U_array* children = childNodesOf(node);
  return children ? children->mapAtIndexZ(index) : nullptr;
}

uint32_t nodeNumChildren(const U_map* node) {
  U_array* children = childNodesOf(node);
  return children ? children->length() : 0;
}

int32_t nodeIndexInParent(const U_map* node) { return node ? indexOfChild(childNodesOf(nodeParent(node)), node) : -1; }

int nodeAttribute(const U_map* node, U_symbol* name, U_val* out) {
  if (!node || !name) return 1;
  return node->getValAtKey(name, out);
}

bool nodeHasClass(const U_map* node, U_symbol* className) {
  U_map* classes = node ? node->mapAtKey(S::n_class.get()) : nullptr;
  return classes && className && classes->boolAtKey(className);
}

U_val nodeStyleProperty(const U_map* node, U_symbol* property) {
  if (!node || !property) return U_val(S::error.get());
  U_map* style = node->mapAtKey(S::style.get());
  return style ? style->valAtKey(property) : U_val();
}

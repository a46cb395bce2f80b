// The reader's rewriting forms: backquote and its expansion into the forms
// the evaluator runs, value accessors written with a point, the maps built
// inside evaluated backquote elements, and re-attaching native objects to the
// maps read.
#include "u/text/u_reader.h"
#include "u/text/u_reader_support.h"
#include "u/value/u_intern.h"
#include "u/value/u_live_objects.h"

using namespace U_readerSupport;

// ---- Backquote ---------------------------------------------------------------

// After `: an array or a map is expanded; any other value becomes
// [U_backquote value]. Backquotes do not nest among backquoted elements.
U_reader::Status U_reader::parseBackquote(U_val* out) {
  if (backquoteDepth_ > 0) return fail();
  int32_t height = 0;
  {
    Nest nest(this);
    if (!nest.ok()) return fail();
    Restore<bool> accessors(allowAccessors_, false);
    U_val tokenValue;
    int token = lexer_.nextToken(tokenValue);
    U_val operand;
    Status st;
    bool level = token == U_lexer::TokenOpenBracket || token == U_lexer::TokenOpenBrace;
    if (level) {
      Restore<int32_t> inside(backquoteDepth_, backquoteDepth_ + 1);
      st = parseArray(token == U_lexer::TokenOpenBrace ? StatusCloseBrace : StatusCloseBracket, false, &operand);
    } else {
      st = parseValue(token, tokenValue, &operand);
    }
    if (st != StatusValue || (level && !operand.isArray())) return fail();
    if (level) {
      // Each level of the expansion wraps its elements at most twice more.
      height = 2 * height_ + 1;
      expandBackquote(operand.u_.array, 0, token == U_lexer::TokenOpenBrace, out);
      if (hasError_) return StatusFailed;
    } else {
      height = height_ + 1;
      *out = newArray({U_val(U::readerSymbols().backquoteHead), operand});
    }
  }
  if (!fits(height)) return StatusFailed;
  return allowAccessors_ ? parsePostfix(out) : StatusValue;
}

// A level without "@" among its own elements evaluates each element into one
// place; a level with it concatenates the elements' arrays.
void U_reader::expandBackquote(U_array* level, uint32_t from, bool isMap, U_val* out) {
  const U_readerSymbols& s = U::readerSymbols();
  bool splicing = false;
  for (uint32_t i = from; i < level->length() && !splicing; ++i) splicing = isSymbol(level->elementAsValue(i), s.at);
  U_symbol* head =
      splicing ? (isMap ? s.bqMapEvalAndConcat : s.bqArrayEvalAndConcat) : (isMap ? s.bqMapEval : s.bqArrayEval);
  U_val result = newArray({U_val(head)});
  if (splicing) {
    expandSplicing(level, from, result.u_.array);
  } else {
    expandEvaluating(level, from, result.u_.array);
  }
  *out = hasError_ ? U_val() : std::move(result);
}

void U_reader::expandEvaluating(U_array* level, uint32_t from, U_array* out) {
  const U_readerSymbols& s = U::readerSymbols();
  uint32_t n = level->length();
  for (uint32_t i = from; i < n && !hasError_; ++i) {
    U_val e = level->elementAsValue(i);
    U_val x;
    if (isSymbol(e, s.comma) && i + 1 < n) {
      buildMaps(level->elementAsValue(++i), &x);
    } else if (isElementArray(e)) {
      expandNested(e, &x);
    } else {
      x = newArray({U_val(s.bqQuote), e});
    }
    out->setAtIndex(out->length(), x);
  }
}

void U_reader::expandSplicing(U_array* level, uint32_t from, U_array* out) {
  const U_readerSymbols& s = U::readerSymbols();
  uint32_t n = level->length();
  for (uint32_t i = from; i < n && !hasError_; ++i) {
    U_val e = level->elementAsValue(i);
    U_val x;
    if (isSymbol(e, s.comma) && i + 2 < n && isSymbol(level->elementAsValue(i + 1), s.at)) {
      buildMaps(level->elementAsValue(i + 2), &x);  // spliced in at run time
      i += 2;
    } else if (isSymbol(e, s.comma) && i + 1 < n) {
      U_val built;
      buildMaps(level->elementAsValue(++i), &built);
      x = newArray({U_val(s.bqArray), built});
    } else if (isElementArray(e)) {
      U_val expanded;
      expandNested(e, &expanded);
      x = newArray({U_val(s.bqArray), expanded});
    } else {
      x = newArray({U_val(s.bqArray), newArray({U_val(s.bqQuote), e})});
    }
    out->setAtIndex(out->length(), x);
  }
}

// An array among the elements: a map written in the backquote (marker in
// front) expands as a map level, any other array as an array level.
void U_reader::expandNested(const U_val& element, U_val* out) {
  U_array* a = element.u_.array;
  bool isMap = a->length() > 0 && isSymbol(a->elementAsValue(0), U::readerSymbols().bqMapUnexpanded);
  expandBackquote(a, isMap ? 1 : 0, isMap, out);
}

// ---- Maps inside evaluated elements --------------------------------------------

void U_reader::buildMaps(const U_val& in, U_val* out) {
  U_val built;
  if (buildMapsAt(in, &built, 0)) {
    *out = std::move(built);
  } else {
    hasError_ = true;
    *out = U_val();
  }
}

bool U_reader::buildMapsAt(const U_val& in, U_val* out, int32_t depth) {
  if (depth > kMaxNesting) return false;
  U_array* a = in.isArray() ? in.u_.array : nullptr;
  if (!a || a->kind() != U_array::KindValues || a->length() == 0) {
    *out = in;
    return true;
  }
  if (!isSymbol(a->elementAsValue(0), U::readerSymbols().bqMapUnexpanded)) {
    U_val result(false, new U_array);
    for (uint32_t i = 0; i < a->length(); ++i) {
      U_val e;
      if (!buildMapsAt(a->elementAsValue(i), &e, depth + 1)) return false;
      appendByKind(result.u_.array, e);
    }
    *out = std::move(result);
    return true;
  }
  MapHolder holder{new U_map};
  for (uint32_t i = 1; i < a->length(); ++i) {
    U_val pair;
    if (!buildMapsAt(a->elementAsValue(i), &pair, depth + 1)) return false;
    if (!isElementArray(pair) || pair.u_.array->length() != 2) return false;
    U_val key = pair.u_.array->elementAsValue(0);
    if (!U_map::isValidKey(key)) return false;
    if (key.isWcs()) key = U_val(U::internString(key.u_.wcs));
    if (holder.map->setAtKey(key, pair.u_.array->elementAsValue(1)) != Ok) return false;
  }
  reattachObjectMap(&holder.map);
  *out = U_val(false, holder.take());
  return true;
}

// ---- Native objects -------------------------------------------------------------

namespace {

void* pointerAt(U_map* m, U_symbol* key) {
  U_mapSlot* slot = m->findSlot(U_mapKey(key));
  return slot && slot->value.isPointer() ? slot->value.u_.ptr : nullptr;
}

}  // namespace

// Only a registered pair of object and handler is dereferenced later: the
// pointers of a text printed elsewhere, or before, are dropped.
void U_reader::reattachObjectMap(U_map** map) {
  const U_readerSymbols& s = U::readerSymbols();
  U_map* m = *map;
  if (!m->findSlot(U_mapKey(s.objectType))) return;
  void* object = pointerAt(m, s.objectPointer);
  void* api = pointerAt(m, s.objectApi);
  if (!object || !api) return;
  if (U::isLiveObject(object, api)) {
    U_map* copy = m->newClone();
    m->setAtKey(s.objectPointer, U_val(static_cast<void*>(nullptr)));
    U_map::release(m);
    *map = copy;
  } else {
    m->setAtKey(s.objectPointer, U_val(static_cast<void*>(nullptr)));
    m->setAtKey(s.objectApi, U_val(static_cast<void*>(nullptr)));
  }
}

// ---- Accessors --------------------------------------------------------------------

// value.key, value.[key] and their chains, left to right. A point followed by
// digits is a real, not an accessor.
U_reader::Status U_reader::parsePostfix(U_val* value) {
  const U_readerSymbols& s = U::readerSymbols();
  int32_t height = height_;
  while (!hasError_ && U_lexer::accessorMayFollow(lexer_.pos_)) {
    peekLexer_.pos_ = lexer_.pos_;
    peekLexer_.mode_ = U_lexer::ModeNormal;
    U_val peeked;
    if (peekLexer_.nextToken(peeked) != U_lexer::TokenSymbol || peeked.u_.sym != s.dot) break;
    if (peekLexer_.nextToken(peeked) == U_lexer::TokenSymbol &&
        (peeked.u_.sym == s.comma || peeked.u_.sym == s.quote || peeked.u_.sym == s.backquote))
      return fail();
    lexer_.nextToken(peeked);  // the point
    U_val key;
    Status st;
    {
      Nest nest(this);
      if (!nest.ok()) return fail();
      Restore<bool> accessors(allowAccessors_, false);
      st = parseToken(&key);
    }
    if (st != StatusValue) return fail();
    int32_t keyHeight = key.isSymbol() ? 1 : height_;
    if (applyAccessor(value, key) != StatusValue) return StatusFailed;
    height = std::max(height, keyHeight) + 1;
    if (!fits(height)) return StatusFailed;
  }
  height_ = height;
  return hasError_ ? StatusFailed : StatusValue;
}

// A symbol is a literal key; a one-element array holds a key evaluated at run
// time (inside a backquote also "," and what it marks).
U_reader::Status U_reader::applyAccessor(U_val* value, const U_val& key) {
  const U_readerSymbols& s = U::readerSymbols();
  if (key.isSymbol()) {
    *value = newArray({U_val(s.valueAt), *value, newArray({U_val(s.vaQuote), key})});
    return StatusValue;
  }
  if (!isElementArray(key) || key.u_.array->length() == 0) return fail();
  U_array* k = key.u_.array;
  U_val first = k->elementAsValue(0);
  bool single = k->length() == 1 && !isSymbol(first, s.bqMapUnexpanded);
  bool unquoted = backquoteDepth_ > 0 && isSymbol(first, s.comma);
  if (!single && !unquoted) return fail();
  U_val form = newArray({U_val(s.valueAt), *value});
  for (uint32_t i = 0; i < k->length(); ++i) form.u_.array->setAtIndex(form.u_.array->length(), k->elementAsValue(i));
  *value = std::move(form);
  return StatusValue;
}

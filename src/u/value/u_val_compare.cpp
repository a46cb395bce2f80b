// Equality and ordering of values, arrays and maps.
//
// NaN: a NaN real equals no value (itself included) and orders after every
// number on either side; two NaNs order as equal. That keeps the orders total,
// so sorts and de-duplication agree with them.
#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>
#include <vector>

#include "u/value/u_storage_limit.h"
#include "u/value/u_val.h"

namespace {

int cmpNum(double a, double b) {
  bool na = std::isnan(a), nb = std::isnan(b);
  if (na || nb) return na == nb ? 0 : (na ? 1 : -1);
  return a < b ? -1 : (a > b ? 1 : 0);
}

template <class T>
int cmpPlain(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

int cmpText(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    uint16_t x = static_cast<uint16_t>(*a), y = static_cast<uint16_t>(*b);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

bool isNum(const U_val& v) { return v.isNumber(); }
double asReal(const U_val& v) { return v.isInt() ? double(v.u_.i) : v.u_.d; }
bool isNaN(const U_val& v) { return v.isDouble() && std::isnan(v.u_.d); }

// The units of a text: a wide text with a pointer, or a text array.
const char16_t* textOf(const U_val& v) {
  if (v.isWcs()) return v.u_.wcs;
  if (v.isArray() && v.u_.array->kind() == U_array::KindText) return v.u_.array->stringBuffer();
  return nullptr;
}

// A null wide text reads as the empty text.
const char16_t* wcsOrEmpty(const U_val& v) { return v.u_.wcs ? v.u_.wcs : u""; }

uintptr_t sharedAddress(const U_val& v) { return reinterpret_cast<uintptr_t>(v.u_.box->object.get()); }

// Same kind, kinds whose order does not depend on flags.
int compareSameKindScalar(const U_val& a, const U_val& b) {
  switch (a.tag()) {
    case U_val::TagInt: return cmpPlain(a.u_.i, b.u_.i);
    case U_val::TagDouble: return cmpNum(a.u_.d, b.u_.d);
    case U_val::TagBool: return cmpPlain(int(a.u_.b), int(b.u_.b));
    case U_val::TagSymbol: return a.u_.sym == b.u_.sym ? 0 : cmpText(a.u_.sym->name_, b.u_.sym->name_);
    case U_val::TagWcs: return cmpText(wcsOrEmpty(a), wcsOrEmpty(b));
    case U_val::TagMap: return cmpPlain(reinterpret_cast<uintptr_t>(a.u_.map), reinterpret_cast<uintptr_t>(b.u_.map));
    case U_val::TagPointer:
      return cmpPlain(reinterpret_cast<uintptr_t>(a.u_.ptr), reinterpret_cast<uintptr_t>(b.u_.ptr));
    case U_val::TagSharedPtr: return cmpPlain(sharedAddress(a), sharedAddress(b));
    default: return 0;
  }
}

U_val elementAt(U_array* a, uint32_t i) {
  if (i >= a->length() || a->kind() == U_array::KindNone) return U_val();
  return a->elementAsValue(i);
}

}  // namespace

// ---- The walk -----------------------------------------------------------------------
//
// Equality and the orders walk nested arrays and maps with a stack of their
// own, so that any depth that fits in memory compares. The first pair of
// elements that differs decides; a pair of containers whose elements all
// agree counts as equal and the walk goes on with its parent. The same
// object is equal to itself at once.
//
// Once the walk is deep enough that a cycle may be under way, or has entered
// enough pairs that parts may be shared, it notes the pairs of containers it
// is inside of and the pairs it has finished. A pair met again while it is
// being walked is a cycle: it counts as equal and is not walked again, so
// values that hold themselves compare without end. A pair met again after it
// was finished is known equal (a pair that differed would have ended the
// walk): values that share their parts (an array of sixty levels, each
// holding the one below twice) compare in time linear in the parts, not in
// the leaves they unfold to. The finished pairs are noted up to a limit on
// their memory; past it, and for pairs whose parts are shared in ways no
// table could hold, a long walk inside a script looks for the user's
// interrupt every so many pairs.

namespace {

enum class Rule { Equal, Order, Flags };

bool isContainer(const U_val& v) { return v.isArray() || v.isMap(); }

// The default order of a pair that is not two arrays.
int compareOrderLeaf(const U_val& a, const U_val& b) {
  if (isNum(a) && isNum(b) && a.tag_ != b.tag_) return cmpNum(asReal(a), asReal(b));
  const char16_t* ta = textOf(a);
  const char16_t* tb = textOf(b);
  if (ta && tb) return cmpText(ta, tb);
  if (a.tag_ != b.tag_) return cmpPlain(a.tag_, b.tag_);
  return compareSameKindScalar(a, b);
}

// The order with flags of a pair that is not two maps or two arrays.
int compareFlagsLeaf(const U_val& a, const U_val& b, int flags) {
  if ((flags & 1) && isNum(a) && isNum(b)) return cmpNum(asReal(a), asReal(b));
  if (flags & 2) {
    const char16_t* ta = textOf(a);
    const char16_t* tb = textOf(b);
    if (ta && tb) return cmpText(ta, tb);
  }
  if (a.tag_ != b.tag_) return cmpPlain(a.tag_, b.tag_);
  return compareSameKindScalar(a, b);
}

// Deeper than this, or past this many pairs of containers entered, the walk
// starts noting the pairs it enters.
constexpr size_t kCycleWatchDepth = 64;
constexpr uint64_t kShareWatchPairs = 1024;
// Between two looks for an interrupt, in pairs of elements.
constexpr uint32_t kPairsPerInterruptCheck = 4096;

size_t gFinishedPairLimit = size_t(1) << 21;

struct PairHash {
  size_t operator()(const std::pair<const void*, const void*>& p) const {
    return std::hash<const void*>()(p.first) * 31 + std::hash<const void*>()(p.second);
  }
};

struct Frame {
  U_array* xa = nullptr;
  U_array* ya = nullptr;
  const U_map* xm = nullptr;
  const U_map* ym = nullptr;
  uint32_t i = 0;
  int phase = 0;  // maps under Flags: 0 x's keys in y, 1 y's keys in x
  bool onePhase = false;
  U_mapIterator it;
  U_mapIterator jt;  // y's entries, under Equal
};

class Walk {
 public:
  Walk(Rule rule, int flags) : rule_(rule), flags_(flags) {}

  int run(const U_val& a, const U_val& b) { return drain(begin(a, b)); }

  // The keys of m against other, as one phase of the Flags rule's maps.
  int runKeys(const U_map* m, const U_map* other, int sign) {
    Frame& f = frames_.emplace_back();
    f.xm = sign > 0 ? m : other;
    f.ym = sign > 0 ? other : m;
    f.phase = sign > 0 ? 0 : 1;
    f.onePhase = true;
    f.it = m->begin();
    return drain(kEntered);
  }

 private:
  static constexpr int kEntered = 2;  // a frame was pushed
  static constexpr int kChild = 3;    // advance handed out a pair

  using Pair = std::pair<const void*, const void*>;
  using PairSet = std::unordered_set<Pair, PairHash>;

  Rule rule_;
  int flags_;
  std::vector<Frame> frames_;
  bool watching_ = false;
  uint64_t entered_ = 0;
  uint32_t untilInterruptCheck_ = kPairsPerInterruptCheck;
  PairSet onPath_;    // pairs being walked, once watching
  PairSet finished_;  // pairs walked to the end and found equal, once watching

  static Pair pairOf(const Frame& f) { return f.xa ? Pair(f.xa, f.ya) : Pair(f.xm, f.ym); }

  // Walks the frames on the stack until a pair decides or none is left.
  int drain(int r) {
    while (r == kEntered) {
      if (--untilInterruptCheck_ == 0) {
        untilInterruptCheck_ = kPairsPerInterruptCheck;
        U::checkScriptInterrupt();
      }
      U_val x, y;
      r = advance(frames_.back(), &x, &y);
      if (r == kChild) {
        r = begin(x, y);
        if (r == 0) r = kEntered;
      } else if (r == 0) {
        finish(frames_.back());
        frames_.pop_back();
        if (!frames_.empty()) r = kEntered;
      }
    }
    return r;
  }

  void finish(const Frame& f) {
    if (!watching_) return;
    Pair p = pairOf(f);
    onPath_.erase(p);
    if (finished_.size() < gFinishedPairLimit) finished_.insert(p);
  }

  // False when the pair need not be walked: it is being walked (a cycle met
  // again) or was found equal before.
  bool firstVisit(const void* x, const void* y) {
    ++entered_;
    if (!watching_) {
      if (frames_.size() < kCycleWatchDepth && entered_ < kShareWatchPairs) return true;
      watching_ = true;
      for (const Frame& f : frames_) onPath_.insert(pairOf(f));
    }
    Pair p(x, y);
    if (finished_.count(p)) return false;
    return onPath_.insert(p).second;
  }

  int enterArrays(U_array* x, U_array* y) {
    if (!firstVisit(x, y)) return 0;
    Frame& f = frames_.emplace_back();
    f.xa = x;
    f.ya = y;
    return kEntered;
  }

  int enterMaps(const U_map* x, const U_map* y) {
    if (!firstVisit(x, y)) return 0;
    Frame& f = frames_.emplace_back();
    f.xm = x;
    f.ym = y;
    f.it = x->begin();
    if (rule_ == Rule::Equal) f.jt = y->begin();
    return kEntered;
  }

  // The result when the pair decides at once, else kEntered.
  int begin(const U_val& a, const U_val& b) {
    switch (rule_) {
      case Rule::Equal: return beginEqual(a, b);
      case Rule::Order: return beginOrder(a, b);
      default: return beginFlags(a, b);
    }
  }

  int beginEqual(const U_val& a, const U_val& b) {
    if (a.isMap() && b.isMap()) return a.u_.map == b.u_.map ? 0 : enterMaps(a.u_.map, b.u_.map);
    if (!(a.isArray() && b.isArray())) return U_val::equalShallow(a, b) ? 0 : 1;
    U_array* x = a.u_.array;
    U_array* y = b.u_.array;
    if (x == y) return 0;
    if (x->length() != y->length()) return 1;
    U_array::Kind kx = x->kind(), ky = y->kind();
    bool mixedNumbers =
        (kx == U_array::KindReals && ky == U_array::KindInts) || (kx == U_array::KindInts && ky == U_array::KindReals);
    if (kx == U_array::KindValues || ky == U_array::KindValues || mixedNumbers) return enterArrays(x, y);
    if (kx != ky) return 1;
    if (kx == U_array::KindNone) return 0;
    size_t sz = U_array::slotSize(kx);
    for (uint32_t i = 0; i < x->length(); ++i) {
      const char* p = static_cast<const char*>(x->rawSlots()) + size_t(x->slotOf(i)) * sz;
      const char* q = static_cast<const char*>(y->rawSlots()) + size_t(y->slotOf(i)) * sz;
      if (std::memcmp(p, q, sz) != 0) return 1;
    }
    return 0;
  }

  int beginOrder(const U_val& a, const U_val& b) {
    if (!(a.isArray() && b.isArray())) return compareOrderLeaf(a, b);
    const char16_t* ta = textOf(a);
    const char16_t* tb = textOf(b);
    if (ta && tb) return cmpText(ta, tb);
    U_array* x = a.u_.array;
    U_array* y = b.u_.array;
    if (x == y) return 0;
    U_array::Kind k = x->kind();
    if (k != y->kind() ||
        !(k == U_array::KindInts || k == U_array::KindBytes || k == U_array::KindReals || k == U_array::KindPointers))
      return enterArrays(x, y);
    uint32_t n = std::min(x->length(), y->length());
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t sx = x->slotOf(i), sy = y->slotOf(i);
      int r = 0;
      switch (k) {
        case U_array::KindInts: r = cmpPlain(x->intSlots()[sx], y->intSlots()[sy]); break;
        case U_array::KindBytes: r = cmpPlain(x->byteSlots()[sx], y->byteSlots()[sy]); break;
        case U_array::KindReals: r = cmpNum(x->doubleSlots()[sx], y->doubleSlots()[sy]); break;
        default:
          r = cmpPlain(reinterpret_cast<uintptr_t>(x->pointerSlots()[sx]),
                       reinterpret_cast<uintptr_t>(y->pointerSlots()[sy]));
          break;
      }
      if (r != 0) return r;
    }
    return cmpPlain(x->length(), y->length());
  }

  int beginFlags(const U_val& a, const U_val& b) {
    if (!(a.tag_ == b.tag_ && isContainer(a))) return compareFlagsLeaf(a, b, flags_);
    if (a.isMap()) return a.u_.map == b.u_.map ? 0 : enterMaps(a.u_.map, b.u_.map);
    if (a.isArray()) return a.u_.array == b.u_.array ? 0 : enterArrays(a.u_.array, b.u_.array);
    return compareSameKindScalar(a, b);
  }

  // The frame's next pair of elements (kChild), or its result when its
  // elements are used up.
  int advance(Frame& f, U_val* x, U_val* y) {
    if (f.xa) return advanceArrays(f, x, y);
    if (rule_ == Rule::Equal) return advanceEqualMaps(f, x, y);
    return advanceMapKeys(f, x, y);
  }

  int advanceArrays(Frame& f, U_val* x, U_val* y) {
    uint32_t nx = f.xa->length(), ny = f.ya->length();
    uint32_t i = f.i;
    if (rule_ == Rule::Flags) {
      if (i >= nx) return nx < ny ? -1 : 0;
      if (i >= ny) return 1;
    } else if (i >= nx || i >= ny) {
      return rule_ == Rule::Order ? cmpPlain(nx, ny) : 0;
    }
    *x = elementAt(f.xa, i);
    *y = elementAt(f.ya, i);
    ++f.i;
    return kChild;
  }

  int advanceEqualMaps(Frame& f, U_val* x, U_val* y) {
    if (f.it.atEnd()) return f.jt.atEnd() ? 0 : 1;
    if (f.jt.atEnd()) return 1;
    if (!U_val::equalShallow(f.it.getKey(), f.jt.getKey())) return 1;
    *x = f.it.getValue();
    *y = f.jt.getValue();
    f.it.next();
    f.jt.next();
    return kChild;
  }

  // Under Flags: every key of one map must be in the other, x's first (a
  // missing key orders x after y), then y's (x before y); a value of y's
  // phase is compared as (y's value, x's value).
  int advanceMapKeys(Frame& f, U_val* x, U_val* y) {
    const U_map* other = f.phase == 0 ? f.ym : f.xm;
    int sign = f.phase == 0 ? 1 : -1;
    if (f.it.atEnd()) {
      if (f.phase == 1 || f.onePhase) return 0;
      f.phase = 1;
      f.it = f.ym->begin();
      return advanceMapKeys(f, x, y);
    }
    U_mapKey key;
    if (!U_mapKey::fromVal(f.it.getKey(), &key)) return sign;
    const U_mapSlot* slot = other->findSlot(key);
    if (!slot) return sign;
    *x = f.it.getValue();
    *y = slot->value;
    f.it.next();
    return kChild;
  }
};

}  // namespace

size_t U::setComparisonMemoLimit(size_t pairs) {
  size_t old = gFinishedPairLimit;
  gFinishedPairLimit = pairs;
  return old;
}

// ---- Equalities -------------------------------------------------------------------

bool U_val::equalShallow(const U_val& a, const U_val& b) {
  if (isNum(a) && isNum(b) && a.tag_ != b.tag_) return asReal(a) == asReal(b);
  if (a.tag_ != b.tag_) return false;
  switch (a.tag()) {
    case TagInt: return a.u_.i == b.u_.i;
    case TagDouble: return a.u_.d == b.u_.d;
    case TagBool: return a.u_.b == b.u_.b;
    case TagWcs: return cmpText(wcsOrEmpty(a), wcsOrEmpty(b)) == 0;
    case TagSymbol: return a.u_.sym == b.u_.sym;
    case TagMap: return a.u_.map == b.u_.map;
    case TagArray: return a.u_.array == b.u_.array;
    case TagPointer: return a.u_.ptr == b.u_.ptr;
    case TagSharedPtr: return sharedAddress(a) == sharedAddress(b);
    default: return true;
  }
}

bool U_val::equalCastingUndefinedToZero(const U_val& a, const U_val& b) {
  if (a.isUndefined() && b.isUndefined()) return true;
  if (a.isUndefined() && isNum(b)) return asReal(b) == 0.0;
  if (b.isUndefined() && isNum(a)) return asReal(a) == 0.0;
  return equalShallow(a, b);
}

bool U_val::equalDeep(const U_val& a, const U_val& b) {
  if (!(isContainer(a) && isContainer(b))) return equalShallow(a, b);
  return Walk(Rule::Equal, 0).run(a, b) == 0;
}

bool U_map::equal(const U_map* m, const U_map* n) {
  return Walk(Rule::Equal, 0).run(U_val(const_cast<U_map*>(m)), U_val(const_cast<U_map*>(n))) == 0;
}

bool U_val::operator==(const U_val& other) const {
  if (isNaN(*this) || isNaN(other)) return false;
  return compareWithFlags(*this, other, 3) == 0;
}

// ---- Orders ------------------------------------------------------------------------

int U_val::compare(const U_val& a, const U_val& b) {
  // Two ints, the commonest pair of sort keys, order as numbers.
  if (a.tag_ == TagInt && b.tag_ == TagInt) return cmpPlain(a.u_.i, b.u_.i);
  if (!(a.isArray() && b.isArray())) return compareOrderLeaf(a, b);
  return Walk(Rule::Order, 0).run(a, b);
}

int U_val::compareWithFlags(const U_val& a, const U_val& b, int flags) {
  if (!(a.tag_ == b.tag_ && isContainer(a))) return compareFlagsLeaf(a, b, flags);
  return Walk(Rule::Flags, flags).run(a, b);
}

int U_map::compareKeysFrom(const U_map* other, int sign, int flags) const {
  return Walk(Rule::Flags, flags).runKeys(this, other, sign);
}

int U_val::compareNumericalInterpretingUndefinedAsZero(const U_val& a, const U_val& b, int* out) {
  if (!(isNum(a) || a.isUndefined()) || !(isNum(b) || b.isUndefined())) return 1;
  U_val x = a.isUndefined() ? U_val(0) : a;
  U_val y = b.isUndefined() ? U_val(0) : b;
  *out = (x.isInt() && y.isInt()) ? cmpPlain(x.u_.i, y.u_.i) : cmpNum(asReal(x), asReal(y));
  return Ok;
}

bool U_map::isBooleanSubsetOf(const U_map* other) const {
  for (U_mapIterator it = begin(); !it.atEnd(); it.next()) {
    if (it.getValue().isFalseOrUndefined()) continue;
    U_mapKey key;
    if (!U_mapKey::fromVal(it.getKey(), &key)) return false;
    const U_mapSlot* slot = other->findSlot(key);
    if (!slot || slot->value.isFalseOrUndefined()) return false;
  }
  return true;
}

namespace {

// The real a row sorts by: its element at index 2, 0 when there is none.
double thirdElement(const U_val& v) {
  double d = 0;
  if (v.isArray()) v.u_.array->getDoubleAtIndex(2, &d);
  return d;
}

}  // namespace

// Undefined sits between the rows that sort by a positive real and all the
// rest, which keeps the order total.
int U_val::compareByThirdElement(const U_val& a, const U_val& b) {
  if (a.isUndefined() || b.isUndefined()) {
    if (a.isUndefined() && b.isUndefined()) return 0;
    bool otherFirst = thirdElement(a.isUndefined() ? b : a) > 0;
    int undefinedSide = otherFirst ? 1 : -1;
    return a.isUndefined() ? undefinedSide : -undefinedSide;
  }
  double x = thirdElement(a), y = thirdElement(b);
  if (x > y) return -1;
  if (x < y) return 1;
  return U_val::compare(a, b);
}

// The built-in self-tests of reference cycles. Every map and array of a case
// carries a tracer, a shared object that notes its end, so a case can tell
// exactly which objects were freed; the counts of the survivors are checked
// after every release, and each case ends with everything freed.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "u/base/u_log.h"
#include "u/base/u_unit_test.h"
#include "u/value/u_cycles_self_test_support.h"

namespace {

// Names of the objects whose tracers are alive.
std::string& liveNames() {
  static std::string names;
  return names;
}

struct Tracer {
  char name;
  explicit Tracer(char n) : name(n) { liveNames().push_back(n); }
  ~Tracer() { liveNames().erase(liveNames().find(name), 1); }
};

// How the objects of a case are made: a letter of the kinds text per object.
// 'a' array, 'p' map holding its children under their addresses, 'i' map
// holding them under ints.
struct CaseObject {
  char kind = 'a';
  U_array* array = nullptr;
  U_map* map = nullptr;
  int32_t nextKey = 1;

  int32_t count() const { return array ? array->refCount() : map->refCount_; }
  U_val value() const { return array ? U_val(array) : U_val(map); }
};

// A step releases one object collecting, through one of the entry points:
// 'v' a value, 'h' a holder, 'd' the class operation; or filters an array
// ('f' expecting 0 and the array's new length, 'F' expecting the refusal).
// Then the live objects must be exactly `alive`, each with the count at its
// place in `counts` (a filtered array drops its own tracer with the rest).
struct CycleStep {
  char object;
  char how;
  const char* alive;
  const char* counts;
  uint32_t length = 0;
};

struct CycleCase {
  const char* label;
  const char* kinds;  // '*' takes the kind the run asks for
  const char* edges;  // pairs: the first holds the second
  const char* kept;   // the creator's references kept after building (the
                      // steps release them)
  CycleStep steps[5];
};

// The catalogue of cases; the holding paths differ per step on purpose.
// clang-format off
constexpr CycleCase kCycleCases[] = {
    {"single", "*", "", "A", {{'A', 'd', "", ""}}},
    {"chain of three", "***", "ABBC", "A", {{'A', 'v', "", ""}}},
    {"cycle of three", "***", "ABBCCA", "A", {{'A', 'h', "", ""}}},
    {"holder of a pair", "***", "ABBCCB", "A", {{'A', 'd', "", ""}}},
    {"holder of a pair, pair kept", "***", "ABBCCB", "AB",
     {{'A', 'v', "BC", "21"}, {'B', 'h', "", ""}}},
    {"two pairs, one kept", "*****", "ABBCCBADDEED", "AE",
     {{'A', 'd', "DE", "12"}, {'E', 'v', "", ""}}},
    {"array map array", "apa", "ABBC", "A", {{'A', 'v', "", ""}}},
    {"mixed triangle", "apa", "ABACBCBACBCA", "A", {{'A', 'd', "", ""}}},
    {"mixed triangle kept", "apa", "ABACBCBACBCA", "ABC",
     {{'A', 'h', "ABC", "233"}, {'B', 'd', "ABC", "223"}, {'C', 'v', "", ""}}},
    {"array over a pair", "apa", "ABACBCCB", "ABC",
     {{'A', 'd', "BC", "22"}, {'B', 'h', "BC", "12"}, {'C', 'v', "", ""}}},
};
// clang-format on

// clang-format off
constexpr CycleCase kFilterCases[] = {
    // R holds A; A holds B, C and D; B holds A; D holds C; E holds D.
    {"filter example", "a****a", "ABBCBDBECBEDFE", "AF",
     {{'A', 'f', "DEF", "111", 0}, {'F', 'd', "", ""}, {'A', 'd', "", ""}}},
    {"filter keeps held elements in order", "a***", "ABACAD", "ACD",
     {{'A', 'f', "CD", "22", 2}, {'C', 'v', "CD", "12"}, {'A', 'h', "D", "1"}, {'D', 'd', "", ""}}},
    {"filter of an array holding itself", "a", "AA", "A", {{'A', 'F', "A", "2"}, {'A', 'd', "", ""}}},
};
// clang-format on

class CycleRun {
 public:
  CycleRun(const CycleCase& c, char kind) : case_(c) {
    for (size_t i = 0; c.kinds[i]; ++i) makeObject(c.kinds[i] == '*' ? kind : c.kinds[i], char('A' + i));
    for (const char* e = c.edges; e[0] && e[1]; e += 2) link(e[0], e[1]);
    for (size_t i = 0; i < numObjects_; ++i)
      if (!std::strchr(c.kept, char('A' + i))) release(objects_[i], 'p');
  }

  int run() {
    int failures = 0;
    for (const CycleStep& s : case_.steps) {
      if (!s.object) break;
      CaseObject& o = objects_[s.object - 'A'];
      if (s.how == 'f' || s.how == 'F') {
        failures += filter(o, s);
      } else {
        release(o, s.how);
      }
      failures += check(s);
    }
    return failures;
  }

 private:
  const CycleCase& case_;
  CaseObject objects_[8];
  size_t numObjects_ = 0;

  void makeObject(char kind, char name) {
    CaseObject& o = objects_[numObjects_++];
    o.kind = kind;
    U_val tracer(std::make_shared<Tracer>(name));
    if (kind == 'a') {
      o.array = new U_array;
      o.array->push(tracer);
    } else {
      o.map = new U_map;
      o.map->setAtKey(int32_t(0), tracer);
    }
  }

  void link(char from, char to) {
    CaseObject& f = objects_[from - 'A'];
    const CaseObject& t = objects_[to - 'A'];
    if (f.array) {
      f.array->push(t.value());
    } else if (f.kind == 'i') {
      f.map->setAtKey(f.nextKey++, t.value());
    } else {
      f.map->setAtKey(t.array ? static_cast<void*>(t.array) : static_cast<void*>(t.map), t.value());
    }
  }

  int filter(CaseObject& o, const CycleStep& s) const {
    int status = o.array->filterExternalReferences();
    bool ok = s.how == 'F' ? status == 1 : status == 0 && o.array->length() == s.length;
    if (!ok) U_LOG(u"cycles, ~p: filter gave ~p, length ~p", text(case_.label), status, int(o.array->length()));
    return ok ? 0 : 1;
  }

  // 'p' is the plain release of the creator's reference.
  static void release(CaseObject& o, char how) {
    switch (how) {
      case 'p': o.array ? U_array::release(o.array) : U_map::release(o.map); break;
      case 'v': {
        U_val v(false, o.array);
        if (o.map) v = U_val(false, o.map);
        v.releaseCollecting(true);
        v.tag_ = U_val::TagUndefined;
        break;
      }
      case 'h': {
        U_array* a = o.array;
        U_map* m = o.map;
        U::releaseArrayCollecting(&a, true);
        U::releaseMapCollecting(&m, true);
        break;
      }
      default: o.array ? U_array::releaseCollectingCycles(o.array) : U_map::releaseCollectingCycles(o.map); break;
    }
  }

  int check(const CycleStep& s) const {
    std::string alive = liveNames();
    std::sort(alive.begin(), alive.end());
    if (alive != s.alive) {
      U_LOG(u"cycles, ~p, after releasing ~p: alive ~s, expected ~s", text(case_.label), text(std::string(1, s.object)),
            text(alive), text(s.alive));
      return 1;
    }
    int failures = 0;
    for (size_t i = 0; s.alive[i]; ++i) {
      int32_t count = objects_[s.alive[i] - 'A'].count();
      if (count != s.counts[i] - '0') {
        U_LOG(u"cycles, ~p: count of ~p is ~p, expected ~p", text(case_.label), text(std::string(1, s.alive[i])), count,
              int(s.counts[i] - '0'));
        ++failures;
      }
    }
    return failures;
  }

  static U_val text(const std::string& s) {
    std::u16string wide(s.begin(), s.end());
    return U_val(false, U_array::newStringFromWcs(wide.c_str()));
  }
};

template <size_t N>
int runCases(const CycleCase (&cases)[N], const char* runKinds) {
  int failures = 0;
  for (const char* k = runKinds; *k; ++k) {
    for (const CycleCase& c : cases) {
      bool mixed = !std::strchr(c.kinds, '*');
      if (mixed && k != runKinds) continue;  // mixed cases once per run
      failures += CycleRun(c, *k).run();
    }
  }
  if (!liveNames().empty()) {
    U_LOG(u"cycles: objects left alive: ~p", int(liveNames().size()));
    ++failures;
  }
  return failures;
}

}  // namespace

int U_cycleSelfTest::runCycleCases(const char* runKinds) { return runCases(kCycleCases, runKinds); }
int U_cycleSelfTest::runFilterCases(const char* runKinds) { return runCases(kFilterCases, runKinds); }

int U_map::testCycles() { return U_cycleSelfTest::runCycleCases("pi"); }

U_REGISTER_SELF_TEST(U_map, testCycles);

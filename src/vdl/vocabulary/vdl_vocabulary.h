// Vdl_vocabulary: the effect vocabulary every stage of the parser reads. The
// term dictionary read from app/vdl_props.txt, the settings taken from its
// SYSTEM_PROPERTIES, and the tables derived from it when it is made: the
// compound-term table, the nominal-colour table, the cake-term list, the six
// system records and the letter labels a to z (vdl_vocabulary.cpp). Also the
// checks a dictionary passes before a vocabulary is made of it
// (vdl_vocabulary_check.cpp, vdl_vocabulary_effect_tables.cpp).
//
// Invariants: a vocabulary never changes after it is made; the stages hold it
// by const reference, the parser and the builder by shared pointer to const,
// so a parser keeps the vocabulary it was made with however often the
// builder loads another. The curve tables and list settings are borrowed from
// the dictionary the vocabulary holds. Made and dropped on the UI thread;
// reading it is safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "u/value/u_val.h"

class K_platformApi;

class Vdl_vocabulary {
 public:
  // Holds the dictionary (one reference) and derives the settings and tables
  // from it; a null dictionary gives the empty vocabulary (every setting 0 or
  // null, the tables empty, the system records undefined).
  explicit Vdl_vocabulary(U_map* vdlProps);
  ~Vdl_vocabulary();
  Vdl_vocabulary(const Vdl_vocabulary&) = delete;
  Vdl_vocabulary& operator=(const Vdl_vocabulary&) = delete;

  // A new vocabulary of the dictionary, shared (null gives the empty one).
  static std::shared_ptr<const Vdl_vocabulary> make(U_map* vdlProps);

  U_map* vdlProps() const { return vdlProps_.isMap() ? vdlProps_.getMapZ() : nullptr; }

  // First word of every multi-word term -> [tail term tail term ...], longest
  // tails first (a one-word tail a symbol, a longer one a list of words).
  // Logs keys that are not lower case. With a platform and a path, also
  // writes the unexpanded table there (a path under temp/ goes to the
  // per-user folder). A new map, not yet expanded.
  static U_map* newCompoundTermTable(K_platformApi* platform, U_map* vdlProps, const char16_t* path);
  // Where a file written for people to read goes: a path under temp/ in the
  // per-user folder (made when missing), any other relative to the
  // application folder. A text, or undefined.
  static U_val newByProductPathname(K_platformApi* platform, const char16_t* path);
  // Each tail followed by its full term symbol, in place.
  static void expandCompoundTermTable(U_map* table);
  static U_symbol* compoundTermSymbol(U_symbol* firstWord, const U_val& tail);
  // Colour term -> {language localised-name ...}, and other -> {language word}.
  static U_map* newNominalColorTable(U_map* vdlProps);
  // The terms whose impliesCake is true, written with blanks, as symbols.
  static U_array* newCakeTermList(U_map* vdlProps);

  // Null for the empty vocabulary.
  U_map* compoundTermTable() const { return mapOf(compoundTermTable_); }
  U_map* nominalColorTable() const { return mapOf(nominalColorTable_); }
  U_array* cakeTermList() const { return arrayOf(cakeTermList_); }
  // The interned labels "a" to "z", made with every vocabulary.
  static constexpr int kNumLetterLabels = 26;
  U_array* letterLabels() const { return arrayOf(letterLabels_); }
  // The label of letter index 0 ("a") to 25 ("z"); an index out of range
  // takes the nearest end.
  U_symbol* letterLabel(int index) const;

  // The six system records: the token-list properties of the one-term lists
  // SYSTEM_default ... SYSTEM_isCakeOrCandle; undefined in the empty
  // vocabulary.
  enum SystemRecord {
    SystemDefault,
    SystemIsShell,
    SystemIsFountain,
    SystemIsInclusionBreak,
    SystemIsInducedTip,
    SystemIsCakeOrCandle,
    NumSystemRecords
  };
  const U_val& systemRecord(SystemRecord which) const { return systemRecords_[which]; }

  // The settings, each under its key's name.
#define VDL_INT_SETTING(name) \
  int32_t name() const { return name##_; }
#define VDL_REAL_SETTING(name) \
  double name() const { return name##_; }
#define VDL_SYMBOL_SETTING(name) \
  U_symbol* name() const { return name##_; }
#define VDL_LIST_SETTING(name) \
  U_array* name() const { return name##_; }
#define VDL_CURVE_SETTING(name) \
  U_array* name() const { return name##_; }
#include "vdl/vocabulary/vdl_vocabulary_settings.inc"
#undef VDL_INT_SETTING
#undef VDL_REAL_SETTING
#undef VDL_SYMBOL_SETTING
#undef VDL_LIST_SETTING
#undef VDL_CURVE_SETTING

  // ---- Checks of a dictionary (vdl_vocabulary_check.cpp, vdl_vocabulary_effect_tables.cpp)
  // What the stages rely on without checking (a map of terms, each term a
  // map, one kind of value per property, translations that end) is verified
  // here, so that a broken file is refused with a message instead of stopping
  // the program in the middle of a parse.

  // Term keys are symbols shorter than this many code units.
  static constexpr size_t kMaxKeyLength = 100;
  // 0 when the value can serve as the term dictionary: a map whose keys are
  // symbols under kMaxKeyLength units, whose values are maps, in which every
  // property key holds one kind of value (number, map or other) in every term,
  // at every depth, and whose translations never lead back to a term they
  // started from. Else 1, and *fault (when given) names the first fault found
  // and *where (when given) the keys down to the entry at fault (empty when
  // the fault is the whole value's, or an entry is missing).
  static int check(const U_val& vdlProps, std::u16string* fault, std::vector<U_val>* where = nullptr);
  // 0 when a vocabulary that passed check() holds what the effect builders and
  // the renderer read without checking: the system records SYSTEM_default,
  // SYSTEM_isShell, SYSTEM_isFountain, SYSTEM_isInducedTip and
  // SYSTEM_isInclusionBreak; in SYSTEM_default the tip, the five trail kinds,
  // the three flashes, the five break definitions (each with a real
  // breakChildDuration and a starSize), the five category launch maps (each
  // with a real effectHeight, any speedReductionAtApogee in (0, 1]) and
  // particleSizeCurveTable; every curve-table setting, colorMap (three numbers
  // per colour) and namedCurves (at most kMaxNamedCurves entries [name [x y]
  // ... looping], at least one point, x increasing); and every curve,
  // emit curve (of emitters and smoke emitters), emit style and colour name
  // the builders can pass on; every odd- and even-row firing pattern a
  // firing-pattern code, every defaultTailPhrase a list. Else 1, and *fault
  // (when given) names the first fault found.
  // Also refused: a setting of the wrong kind (a text for a number, a number
  // for a symbol or a list), a real that is not finite, a count setting or a
  // count property of a term (numTimes, minSubShots, breakNumChildren)
  // below 0 or above its limit (kCountLimits).
  static int checkEffectTables(const U_val& vdlProps, std::u16string* fault, std::vector<U_val>* where = nullptr);

  // The largest count each count setting and count property may hold; the
  // shots of a piece as a description may give them.
  struct CountLimit {
    const char16_t* key;
    int32_t most;
  };
  static const CountLimit kCountLimits[];
  static const size_t kNumCountLimits;
  // The most named curves: the renderer's curve table has 1024 rows, ten of
  // them its own.
  static constexpr int32_t kMaxNamedCurves = 1014;
  // The largest vocabulary file read; a larger one is refused unread.
  static constexpr int64_t kMaxFileBytes = 8 << 20;
  // The line (from 1) in the file's text of the entry that the keys of
  // where name, from the top level of the dictionary down (the deepest one
  // found, when a later key is not there); 0 when not even the first is.
  static int lineOfEntry(const char16_t* text, const std::vector<U_val>& where);
  // The line (from 1) of the position in the text.
  static int lineAt(const char16_t* text, const char16_t* position);
  // The renderer's names a value may hold: an emit curve (C_EmitCurve_...),
  // an emit style (helix, uniform, turbulent, fountain), a curve (built in, or named in
  // the vocabulary's namedCurves).
  static bool isEmitCurve(const U_val& v);
  static bool isEmitStyle(const U_val& v);
  static bool isCurveName(const U_val& vdlProps, const U_val& v);

 private:
  static U_map* mapOf(const U_val& v) { return v.isMap() ? v.getMapZ() : nullptr; }
  static U_array* arrayOf(const U_val& v) { return v.isArray() ? v.getArrayZ() : nullptr; }
  void readSettings(U_map* systemProperties);
  void readCurveTables(U_map* systemProperties);

  U_val vdlProps_;
  U_val letterLabels_;
  U_val compoundTermTable_;
  U_val nominalColorTable_;
  U_val cakeTermList_;
  U_val systemRecords_[NumSystemRecords];

#define VDL_INT_SETTING(name) int32_t name##_ = 0;
#define VDL_REAL_SETTING(name) double name##_ = 0;
#define VDL_SYMBOL_SETTING(name) U_symbol* name##_ = nullptr;
#define VDL_LIST_SETTING(name) U_array* name##_ = nullptr;
#define VDL_CURVE_SETTING(name) U_array* name##_ = nullptr;
#include "vdl/vocabulary/vdl_vocabulary_settings.inc"
#undef VDL_INT_SETTING
#undef VDL_REAL_SETTING
#undef VDL_SYMBOL_SETTING
#undef VDL_LIST_SETTING
#undef VDL_CURVE_SETTING
};

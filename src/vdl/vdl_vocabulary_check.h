// Checks of the effect vocabulary (app/vdl_props.txt) before a parser takes
// it: what the parser relies on without checking (a map of terms, each term a
// map, one kind of value per property, translations that end) is verified
// here, so that a broken file is refused with a message instead of stopping
// the program in the middle of a parse. Also the line check of the file's
// entries (pairs, symbol keys, no key twice).
#pragma once

#include <string>

#include "u/value/u_val.h"

class K_platformApi;

namespace Vdl_vocabulary {

// Term keys are symbols shorter than this many code units.
constexpr size_t kMaxKeyLength = 100;

// 0 when the value can serve as the term dictionary: a map whose keys are
// symbols under kMaxKeyLength units, whose values are maps, in which every
// property key holds one kind of value (number, map or other) in every term,
// at every depth, and whose translations never lead back to a term they
// started from. Else 1, and *fault (when given) names the first fault found.
int check(const U_val& vdlProps, std::u16string* fault);

// 0 when a vocabulary that passed check() holds what the effect builders and
// the renderer read without checking: the system records SYSTEM_default,
// SYSTEM_isShell, SYSTEM_isFountain, SYSTEM_isInducedTip and
// SYSTEM_isInclusionBreak; in SYSTEM_default the tip, the five trail kinds,
// the three flashes, the five break definitions (each with a real
// breakChildDuration and a starSize), the five category launch maps (each
// with a real effectHeight, any speedReductionAtApogee in (0, 1]) and
// particleSizeCurveTable; every curve-table setting, colorMap (three numbers
// per colour) and namedCurves ([name [x y] ... looping]); and every curve,
// emit curve (of emitters and smoke emitters), emit style and colour name
// the builders can pass on; every
// odd- and even-row firing pattern a firing-pattern code, every
// defaultTailPhrase a list. Else 1,
// and *fault (when given) names the first fault found.
int checkEffectTables(const U_val& vdlProps, std::u16string* fault);

// The renderer's names a value may hold: an emit curve (C_EmitCurve_...),
// an emit style (helix, uniform, turbulent), a curve (built in, or named in
// the vocabulary's namedCurves).
bool isEmitCurve(const U_val& v);
bool isEmitStyle(const U_val& v);
bool isCurveName(const U_val& vdlProps, const U_val& v);

}  // namespace Vdl_vocabulary

// The line check of a property file: 0 and in *faults the number of entries
// between the first "{" and the last "}" that are no list, have no symbol
// key, or repeat an earlier key (each logged when verbose); 1 when the file
// cannot be read, has no braces in order, or its entries do not read.
int checkVdlPropsLines(K_platformApi* platform, const char16_t* path, bool verbose, int* faults);

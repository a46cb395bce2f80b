// Vdl_rows: the fifth stage of the parser, the rows of cakes and candles.
// The row clauses of a piece's tokens, tube labels and the firing-pattern
// layouts of a row's tubes (vdl_rows.cpp), and the multi-shot layout that
// shares a piece's time over its rows, lays out every tube's firing and
// gathers the firings into instance sequences, building the launch
// definitions of the effects it fires (vdl_rows_multi_shot.cpp). Every
// function reads the vocabulary it is given. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "u/value/u_val.h"
#include "vdl/vocabulary/vdl_vocabulary.h"

namespace Vdl_rows {

// ---- Rows, tube labels and firing patterns (vdl_rows.cpp) ---------------------------
// Row descriptions {rows delay caliber tubeLabels firingPattern duration
// asterisk} of a piece's tokens, in text order; a new array.
U_val newRowDescriptionsFromPieceTokens(const Vdl_vocabulary& vocab, const U_val& pieceTokens);
// number x the unit's caliberMeters, to whole millimetres; 1 without one.
int caliberFromNumberAndUnit(const Vdl_vocabulary& vocab, double* out, double number, const U_val& unit);
bool isFiringPatternToken(const Vdl_vocabulary& vocab, const U_val& token);
// A symbol of the letters a to z only (the empty one included).
bool isTubeLabelWord(const U_val& token);
// The index in labels of the shot label tube tubeIndex of a row fires
// (rowLabels the row's label symbol or undefined); 1 when there is none.
int tubeLabelIndex(int* out, const U_val& labels, const U_val& rowLabels, int tubeIndex);
// A tube's time offset from the row's start and its angle (degrees), and
// the number of distinct firing times of the row; code a symbol or
// undefined.
void firingPatternLayout(const U_val& code, double duration, double spread, int count, int index, double* time,
                         double* angle, int* numTimes);
void centreOutLayout(int count, int index, double duration, double* ringTime, double* span, int* numRings);
// "5 Rows, Rows 1,3 (ababa/FNT), ..." as a new text.
U_val newRowDescriptionsText(const U_val& rowDescriptions, int numRows);

// ---- Multi-shot layout (vdl_rows_multi_shot.cpp) ------------------------------------
// One row of a multi-shot piece as it is laid out.
struct LayoutRow {
  int shotCount = 0;
  double caliber = 0;
  std::optional<double> delay, duration;  // unset until the piece's time is shared out
  U_val code;                             // firing-pattern symbol, or undefined for none
  U_val tubeLabels;                       // the row's label symbol, or undefined
  bool hoisted = false;                   // starts from the previous row's base time
};
// The distinct effects a piece fires (caliber and shot label index each, in
// order of first use) and every tube's firing.
struct EffectLayout {
  std::vector<double> defCalibers;
  std::vector<int> defLabelIndices;
  std::vector<double> angles, times;
  std::vector<int32_t> defIndices;
};
// The tokens before the row clauses begin (all of them when none do).
U_val newTokensBeforeRowDescriptions(const Vdl_vocabulary& vocab, const U_val& tokens);
// The default firing-pattern code of row rowIndex (from 0) and whether it
// is hoisted, as the first token implying row patterns says.
void rowFiringPatternFromTokens(const Vdl_vocabulary& vocab, const U_val& tokens, int rowIndex, U_val* code,
                                bool* hoisted);
// Shares duration out over the rows' unset delays and durations; the first
// row gets delay 0 and is never hoisted. 1 when there are no rows.
int distributeRowTimes(const Vdl_vocabulary& vocab, std::vector<LayoutRow>& rows, double duration, bool pieceAllAtOnce);
EffectLayout newEffectDefsAndEffectInstancesFromRows(const Vdl_vocabulary& vocab, double fanSpread, const U_val& labels,
                                                     const std::vector<LayoutRow>& rows);
// [time angle def] per firing, [time angle def timeStep angleStep count]
// per run, grouped by definition and in time order within each.
U_val newEffectInstanceSequences(const EffectLayout& layout);

// A piece that is neither a chain nor a single shot, as the parse has read
// it.
struct MultiShotPiece {
  U_val info;       // the parse's piece_info (caliber, height, duration, prefire)
  U_val tokens;     // the piece tokens, row clauses included
  U_val shotDescs;  // the shot descriptions
  U_val labels;     // their labels (Vdl_shots::newShotDescLabels)
  double fanSpread = 0;
  int32_t numShots = 0;
  int32_t numRows = 0;
  bool durationFromCount = false;  // the piece's duration follows from its shot count
};
// What the layout tells the piece timing: the longest shell launch duration
// of the last shot fired, and whether that shot fires later than the first.
struct MultiShotLift {
  double liftTime = 0;
  bool spread = false;
};
// The body {numShots numRows rowDescriptions effectInstanceSequences
// effectDefs} of the piece, its effect definitions' launch definitions
// built, and its lift.
U_val newMultiShotParse(const Vdl_vocabulary& vocab, uint32_t& breakRandomTweak, const MultiShotPiece& piece,
                        MultiShotLift* lift);
// The longest launchDuration of the shot's shell launch definitions; 0
// when it has none.
double maxShellLaunchDuration(const U_val& shotDesc);

}  // namespace Vdl_rows

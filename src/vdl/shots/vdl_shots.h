// Vdl_shots: the second stage of the parser, from a token list to the
// piece, its shots and their phrases. The piece tokens moved out of a list
// with their sizes and counts (vdl_shots_piece_tokens.cpp), the piece's
// measurements: kind, shots, rows, size, height and durations
// (vdl_shots_piece_measurements.cpp), the shot categories and shot parts
// (vdl_shots_categories.cpp), the shot descriptions' labels and parts
// (vdl_shots_descs.cpp), and the phrases a clause is cut into, with their
// fixes (vdl_shots_phrases.cpp). Every function reads the vocabulary it is
// given and changes nothing but the lists it is handed. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "u/value/u_val.h"
#include "vdl/vocabulary/vdl_vocabulary.h"

namespace Vdl_shots {

// ---- Piece tokens, sizes and counts (vdl_shots_piece_tokens.cpp) --------------------
// Moves the piece tokens out of the list into a new one, in order.
U_val newExtractedPieceTokens(const Vdl_vocabulary& vocab, const U_val& tokens, bool partTokensOnly,
                              bool keepRowDescriptions, bool extractDimensions);
// A count followed by a qualifier ("5 tubes"), both cut out of the text.
int extractedQualifiedUintFromFront(int32_t* count, U_array* text, const char16_t* qualifier,
                                    const char16_t* longerQualifier);
// A leading size ("1.23\"" or "1.23mm") as a new text, cut off the text.
U_array* newExtractedFixedSizeFromFront(const U_val& text);

// ---- Piece measurements (vdl_shots_piece_measurements.cpp) --------------------------
int classifyPiece(const Vdl_vocabulary& vocab, bool* isCake, bool* isCandle, bool* isChain, int32_t* numShots,
                  U_symbol** missingToken, const U_val& tokens);
int getCountBeforeTokenWithProperty(const Vdl_vocabulary& vocab, int32_t* count, U_symbol* property, uint32_t cap,
                                    const U_val& tokens);
int getChainLengthAfterChainToken(const Vdl_vocabulary& vocab, int32_t* count, const U_val& tokens);
int getNumberBeforeTokenWithProperty(const Vdl_vocabulary& vocab, double* number, U_symbol* property, double low,
                                     double high, const U_val& tokens);
int32_t numRows(const Vdl_vocabulary& vocab, const U_val& tokens, int32_t numShots);
U_val newHeightFromTokens(const Vdl_vocabulary& vocab, const U_val& tokens);
U_val prefireFromTokens(const Vdl_vocabulary& vocab, const U_val& tokens);
double caliberFromTokens(const Vdl_vocabulary& vocab, const U_val& tokens);
// explicitDuration and intervalFlag may be null.
double durationFromTokens(const Vdl_vocabulary& vocab, const U_val& tokens, int32_t numShots, int32_t numRowsOfPiece,
                          bool isChain, U_val* explicitDuration, bool* intervalFlag);
U_val shotDurationFromTokens(const Vdl_vocabulary& vocab, const U_val& tokens);
double fanSpreadDegreesFromTokens(const Vdl_vocabulary& vocab, const U_val& tokens);
void removeTokensWithProperty(const Vdl_vocabulary& vocab, const U_val& tokens, U_symbol* property);

// ---- Shot categories (vdl_shots_categories.cpp) -------------------------------------
U_symbol* nominalShotCategoryFromShotTokens(const Vdl_vocabulary& vocab, const U_val& tokens, bool cakeOrCandle);
// Shot descriptions {tokens shot_category}: one, or one per run between
// plus words when any flag is set.
U_val newShotPartsFromShotTokens(const Vdl_vocabulary& vocab, const U_val& tokens, bool isCake, bool isCandle,
                                 bool isChain);

// ---- Shot description labels and parts (vdl_shots_descs.cpp) ------------------------
U_val newShotDescsExpandedByProperty(const Vdl_vocabulary& vocab, const U_val& shotDesc, U_symbol* property);
U_val newShotDescsFromTipColorRun(const Vdl_vocabulary& vocab, const U_val& shotDesc);
U_val newShotDescLabels(const Vdl_vocabulary& vocab, const U_val& shotDescs);
// The last lone letter a to z of the list, removed with every other one.
U_val extractLabelFromShotDesc(const Vdl_vocabulary& vocab, const U_val& tokens);
void blessShotDescLabels(const Vdl_vocabulary& vocab, const U_val& labels);
U_val newPartsFromShotDesc(const Vdl_vocabulary& vocab, const U_val& shotDesc);

// ---- Phrases (vdl_shots_phrases.cpp) ------------------------------------------------
void processPhrases(const Vdl_vocabulary& vocab, const U_val& phrases);
void fixCrackleFlowersInPistil(const Vdl_vocabulary& vocab, const U_val& phrases);
void fixFatSingletonReportPhrases(const Vdl_vocabulary& vocab, const U_val& phrases);
void addDarkBeforeSingletonReport(const Vdl_vocabulary& vocab, const U_val& phrases);
void convertCompoundColorsToSameColor(const Vdl_vocabulary& vocab, const U_val& phrase);
void hoistTrailColorsAndExtras(const Vdl_vocabulary& vocab, const U_val& previous, const U_val& phrase);
void removeTipColorsAndExtras(const Vdl_vocabulary& vocab, const U_val& phrase);
void fixSingletonReportClauses(const Vdl_vocabulary& vocab, const U_val& clauses);
int numPrefixPhrases(const Vdl_vocabulary& vocab, const U_val& phrases);

}  // namespace Vdl_shots

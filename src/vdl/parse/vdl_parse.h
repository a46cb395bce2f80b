// Vdl_parse: the last stage of the parser, a description's text to its
// parse map. The effect editor's blob cut out of a description
// (vdl_parse_blobs.cpp), the whole parse through the earlier stages
// (vdl_parse.cpp), the effect editor's nodes with their checked overrides
// (vdl_parse_editor_nodes.cpp), and the renderer's item info of a parse map
// (vdl_parse_item_info.cpp). Every function reads the vocabulary it is given;
// a parse numbers its sphere breaks from 0 in a count of its own, so equal
// inputs give equal maps. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "u/value/u_val.h"
#include "vdl/vocabulary/vdl_vocabulary.h"

namespace Vdl_parse {

// ---- Effect editor blobs (vdl_parse_blobs.cpp) --------------------------------------
// Cuts every "{...}" segment out of the text array (in place, ends trimmed)
// and answers the last one, braces included, as a new text; undefined when
// there is none.
U_val extractBlobText(const U_val& string_array);
// The override list a blob text holds: Base64 of an array's text form
// between the braces. Undefined when the blob is undefined, does not decode
// or does not read as an array.
U_val newOverridesFromBlobText(const U_val& blobText);

// ---- The whole parse (vdl_parse.cpp) ------------------------------------------------
// The parse map of a description (any value; shown as text) and the
// measurements the caller knows (a map, or undefined): piece_info, the
// effect definitions with their launch definitions and editor nodes, and
// the instance sequences. Never fails on its text; equal inputs give
// equal maps. Input measurements of the wrong kind count as not given.
//
// How much of the map is built: all of it, or what a part row takes of it
// (piece_info, the row descriptions and counts, the effect definitions and
// instance sequences). For part fields each launch definition's star record
// holds only what the timing reads (its breaks with their child durations
// and child records, and the kinds of its lit particles: no emitters, smoke,
// colours or sizes) and the editor nodes are left out; a description whose
// blob holds override rows is built in full. Both give the same piece_info,
// counts, rows, sequences and launch categories.
enum class Reach { Full, PartFields };
U_val parse(const Vdl_vocabulary& vocab, const U_val& description, const U_val& inputParams, Reach reach = Reach::Full);
// The entry's clamp of a chain's device count.
constexpr int32_t kMaxChainDevices = 1000;

// ---- Item info (vdl_parse_item_info.cpp) --------------------------------------------
// {t itemDefProps launchDefInfos launchInstances} of a parse map, for the
// renderer.
U_val newItemInfo(const U_val& parse);

// ---- Effect editor nodes and overrides (vdl_parse_editor_nodes.cpp) -----------------
// Gives every record of the parse its effect_editor_node and applies the
// override rows [node key value] (an array, or undefined) that pass the
// checks; the rest are logged and dropped.
void addEffectEditorNodes(const Vdl_vocabulary& vocab, const U_val& parse, const U_val& overrides);
void addStarRecordEditorNodes(const Vdl_vocabulary& vocab, const U_val& starRecord, uint32_t* counter,
                              const U_val& overrides);
// key -> value of the rows for the node, later rows winning; unchecked.
U_val overridesForNode(const U_val& overrides, const U_val& nodeId);

}  // namespace Vdl_parse

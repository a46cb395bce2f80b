// Vey_effectEditorModel: one effect description held while a designer edits
// it from the console. The text is parsed with the platform's shared
// description parser; the parse's editor nodes (effect_editor_node of the
// parsed records) become a flat tree view, and single values of a node's
// current panel can be changed. The changes come back as text: the base
// description, a blank and "{<base64 of the change list>}", which the parser
// reads back into panel_current over the description's own panel_from_vdl.
//
// Tree view: {[nodes [<node> ...]]}, each node a deep copy of the parser's
// node map {node_id name panel_from_vdl panel_current} plus its nesting
// depth `indent`; a node is listed before the nodes nested in its record.
// A parse without effectDefs gives no nodes; a node without node_id, or
// whose panels are not maps, is left out (and logged). Edits change only
// the tree view; a new setVdlText drops them.
//
// Made with shared ownership; no window; UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "u/script/u_task.h"
#include "u/value/u_val.h"

class K_platformApi;

class Vey_effectEditorModel {
 public:
  explicit Vey_effectEditorModel(K_platformApi* platform);
  Vey_effectEditorModel(const Vey_effectEditorModel&) = delete;
  Vey_effectEditorModel& operator=(const Vey_effectEditorModel&) = delete;

  // Parses the text and builds a fresh tree view. Always Ok (undefined).
  Result2 setVdlText(const U_val& vdl);
  // The live tree view (undefined before the first setVdlText).
  U_val treeView() const { return treeView_; }
  // The first node whose node_id equals the identifier; undefined when none.
  U_val findNode(const U_val& nodeId) const;
  // Stores the value under a name the node's panel_current already holds.
  // Err "tree_view is undefined", "no node named <id>" or
  // "no value named <name> on node <id>"; nothing changes then.
  Result2 setPanelValue(const U_val& nodeId, const U_val& name, const U_val& value);
  // [[node_id name current] ...] of every value that differs from the
  // description, in node and panel order; undefined without a tree view.
  U_val changes() const;
  // "{<base64>}" of the change list's display text; undefined when nothing
  // changed, or when the encoding cannot be allocated.
  U_val encodedChanges() const;
  // The base description, followed by " " and the encoded changes when
  // there are any; undefined when the parse holds no base text.
  U_val vdlWithChanges() const;
  // The listing "VDL  : <text>\n-----:-----\n", then one line a node:
  // identifier filled to 4, " : ", two blanks a level, the name, the line
  // filled to 40 (never cut); with panels, panel_current follows.
  U_val newTreeView(bool withPanels) const;

  const U_val& vdl() const { return vdl_; }
  const U_val& parsed() const { return parsed_; }

 private:
  void buildTreeView();

  K_platformApi* platform_;
  U_val vdl_;
  U_val parsed_;
  U_val treeView_;
};

// The Base64 (RFC 4648, "=" filled, no line breaks) of count bytes as a new
// NUL-terminated buffer the caller frees with free(), its length (without
// the NUL) in *outCount; null, and *outCount 0, when it cannot be allocated.
char* base64_encode(const uint8_t* bytes, size_t count, size_t* outCount);

namespace Vey_effectEditor {
// The encoder encodedChanges uses (base64_encode; tests put a failing one).
using Encoder = char* (*)(const uint8_t* bytes, size_t count, size_t* outCount);
void setEncoder(Encoder encoder);
}  // namespace Vey_effectEditor

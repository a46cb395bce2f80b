// The effect editor's console commands (see vey_effect_editor_commands.h).
#include "app/appcommand/vey_effect_editor_commands.h"

#include <memory>

#include "app/preview/vey_effect_editor_model.h"
#include "k/platform/k_platform_api.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

using Model = Vey_effectEditorModel;

// Both widths are minimums: a shorter key or command form is filled up with blanks, a longer one
// is kept whole and pushes the rest of its line to the right.
constexpr size_t kKeyColumns = 35;
constexpr size_t kCommandColumns = 40;

U_val ok() { return U_val(S::ok.get()); }
U_val message(const char16_t* text) { return U_val::newText(text); }

// An index past the end and a null array both read as the undefined value, so callers test a
// missing argument in the same way as an undefined one.
U_val at(U_array* args, uint32_t index) { return args && index < args->length() ? args->valAtIndex(index) : U_val(); }

// The characters are copied into the returned string while the formatted value is still in scope;
// a null text becomes an empty string.
std::u16string displayed(const char16_t* format, const U_val& a) {
  U_val text = U_val::newFormatted(format, a);
  const char16_t* t = text.getWcsPermissive();
  return t ? t : u"";
}
std::u16string displayed(const char16_t* format, const U_val& a, const U_val& b) {
  U_val text = U_val::newFormatted(format, a, b);
  const char16_t* t = text.getWcsPermissive();
  return t ? t : u"";
}

U_val state(U_evaluator* evaluator) { return Vey_effectEditorCommands::stateOf(evaluator); }

// Null both for a state that is no map and for a map without a model under effect_editor, so
// callers need a single test. The result shares ownership of the model with the map.
std::shared_ptr<Model> modelOf(const U_val& stateMap) {
  if (!stateMap.isMap()) return nullptr;
  std::shared_ptr<Model> model;
  if (stateMap.getMapZ()->valAtKey(S::effect_editor.get()).getSharedPtr(&model) != 0) return nullptr;
  return model;
}

// The description as it stands, the edits included.
U_val descriptionOf(const Model& model) {
  U_val current = model.vdlWithChanges();
  return current.isDefined() ? current : model.vdl();
}

// "Selected node: '<id>", a rule, then each value of the node's current
// panel: the key in 35 columns, then "= " and the value ('quoted for a
// symbol).
std::u16string nodeText(const U_val& nodeId, const U_val& node) {
  std::u16string text = displayed(u"Selected node: '~s\n----------\n", nodeId);
  U_val panel = node.isMap() ? node.getMapZ()->valAtKey(S::panel_current.get()) : U_val();
  if (!panel.isMap()) return text;
  for (U_mapIterator it = panel.getMapZ()->begin(); !it.atEnd(); it.next()) {
    std::u16string key = displayed(u"~p", it.getKey());
    // The sign lines up in column 37: a key shown in 11 characters gets 24 blanks, then the format
    // adds one more before "=".
    if (key.size() < kKeyColumns) key.append(kKeyColumns - key.size(), u' ');
    const U_val value = it.getValue();
    text += displayed(value.isSymbol() ? u"~p = '~p\n" : u"~p = ~p\n", U_val::newText(key.c_str()), value);
  }
  return text;
}

// The state must be a map, which run has established by finding a model in it. The id is written
// into that map, and logState reads it from the state it looks up again.
void selectNode(const U_val& stateMap, const U_val& nodeId) {
  stateMap.getMapZ()->setAtKey(S::selected_node_id.get(), nodeId);
}

}  // namespace

const char16_t* Vey_effectEditorCommands::textOfValue(const U_val& value) {
  if (value.isWcs()) return value.stringOrArrayStringBuffer();
  // The kind is tested so that an array of other values is not read as characters.
  if (value.isArray() && value.getArrayZ()->kind() == U_array::KindText) return value.stringOrArrayStringBuffer();
  if (value.isSymbol()) return value.getSymbolZ()->name_;
  return nullptr;
}

std::u16string Vey_effectEditorCommands::commandList() {
  static const char16_t* const kCommands[][2] = {
      {u"[ee 'setVdl \"red to blue peony\"]", u"reset the vdl"},
      {u"[ee 'copyVdl]", u"copy the current vdl to your clipboard"},
      {u"[ee 'selectNode 'e2]", u"show the contents of a node"},
      {u"[ee 'setValue 'e2 'launchSpeed 200]", u"set a value in a node"},
      {u"[ee 'setValue 'e2]", u"another way to show the contents of a node"},
  };
  std::u16string text = u"Available commands:\n";
  for (const auto& command : kCommands) {
    std::u16string form = command[0];
    // "[ee 'copyVdl]" has 13 characters and so gets 27 blanks.
    if (form.size() < kCommandColumns) form.append(kCommandColumns - form.size(), u' ');
    text += form + u"-- " + command[1] + u"\n";
  }
  return text;
}

// The state is looked up afresh rather than passed in, so the log shows what the command has just
// stored.
void Vey_effectEditorCommands::logState(U_evaluator* evaluator) {
  const U_val commands = U_val::newText(commandList().c_str());
  const U_val stateMap = state(evaluator);
  std::shared_ptr<Model> model = modelOf(stateMap);
  if (!model) {
    U_LOG(u"\n~p", commands);
    return;
  }
  const U_val nodeId = stateMap.getMapZ()->valAtKey(S::selected_node_id.get());
  // After a new description no node is selected, so the search is skipped and the node's part of
  // the log stays empty, as it does for an id that is not found.
  const U_val node = nodeId.isDefined() ? model->findNode(nodeId) : U_val();
  const U_val nodeLines = U_val::newText(node.isDefined() ? nodeText(nodeId, node).c_str() : u"");
  const U_val vdlLine = U_val::newText(displayed(u"VDL  : ~p\n", descriptionOf(*model)).c_str());
  U_LOG(u"\n\n~p\n~p\n~p\n~p", model->newTreeView(false), nodeLines, vdlLine, commands);
}

// 'setVdl is handled before the model is asked for, because it is the command that makes one; all
// later commands rely on the model check that follows it.
U_val Vey_effectEditorCommands::run(K_platformApi* platform, U_evaluator* evaluator, U_array* args) {
  U_val stateMap = state(evaluator);
  U_val command = at(args, 0);
  if (!command.isSymbol()) {
    logState(evaluator);
    return ok();
  }
  U_symbol* name = command.getSymbolZ();
  if (name == S::setVdl.get()) {
    const char16_t* text = textOfValue(at(args, 1));
    // textOfValue would answer a symbol's name, so symbols are turned away separately: [ee 'setVdl
    // 'peony] counts as a missing argument.
    if (!text || at(args, 1).isSymbol()) return message(u"Missing vdl argument.");
    auto model = std::make_shared<Model>(platform);
    U_val fresh =
        U_val::newMap({U_val(S::effect_editor.get()), U_val(model), U_val(S::selected_node_id.get()), U_val()});
    // The stored map and this function share one model, so the text set on the next line is
    // already in the state when logState looks it up.
    setState(evaluator, fresh);
    model->setVdlText(U_val::newText(text));
    logState(evaluator);
    return ok();
  }
  std::shared_ptr<Model> model = modelOf(stateMap);
  if (!model)
    return message(u"Missing effect description.  Set the vdl first, like [ee 'setVdl \"red to blue peony\"].");
  if (name == S::copyVdl.get()) {
    const char16_t* text = textOfValue(descriptionOf(*model));
    if (platform) platform->setClipboardText(text ? text : u"");
    return ok();
  }
  if (name == S::selectNode.get() || name == S::setValue.get()) {
    const U_val nodeId = at(args, 1);
    if (!nodeId.isDefined()) return message(u"Missing node_id argument.");
    // The node is looked for before the selection changes, so an unknown id leaves the former
    // selection in place.
    if (!model->findNode(nodeId).isDefined()) return U_val::newFormatted(u"No node named ~s", nodeId);
    selectNode(stateMap, nodeId);
    // The command symbol counts as an element: [ee 'setValue 'e2 'launchSpeed 200] has four and
    // sets the value, while two or three elements only select the node and log it. args cannot be
    // null here, since the command came out of it.
    if (name == S::setValue.get() && args->length() > 3) {
      Result2 set = model->setPanelValue(nodeId, at(args, 2), at(args, 3));
      if (!set.isOk()) return set.errValue();
    }
    logState(evaluator);
    return ok();
  }
  return message(u"Unrecognized command.");
}

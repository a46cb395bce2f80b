// The effect editor model: the tree view of a parse's editor nodes, its
// edits, the change list and its Base64 block, and the text listing.
#include "app/preview/vey_effect_editor_model.h"

#include <cstdlib>
#include <string>

#include "k/platform/k_platform_api.h"
#include "render/definitions/vey_parse_cache.h"
#include "u/base/u_log.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val_build.h"

namespace {

// Identifiers and values: numbers across int and real, texts across forms.
constexpr int kCompareBoth = 3;
// Deeper than any parse nests; a map past it is not walked.
constexpr int kMaxWalkDepth = 256;

Vey_effectEditor::Encoder encoder = base64_encode;

bool same(const U_val& a, const U_val& b) { return U_val::compareWithFlags(a, b, kCompareBoth) == 0; }

U_val at(const U_val& map, U_symbol* key) { return U_val::access(U_val(), map, U_val(key)); }

std::u16string displayText(const U_val& v) {
  const U_val text = U::printified(v);
  const char16_t* units = text.getWcsPermissive();
  return units ? std::u16string(units) : std::u16string();
}

void padRight(std::u16string* text, size_t width) {
  if (text->size() < width) text->append(width - text->size(), u' ');
}

// Appends a deep copy of a usable editor node with its indent; false when
// the node is left out.
bool appendNode(const U_val& nodes, const U_val& node, int indent) {
  const bool usable = at(node, S::node_id.get()).isDefined() && at(node, S::panel_from_vdl.get()).isMap() &&
                      at(node, S::panel_current.get()).isMap();
  U_val copy = usable ? node.clone(2) : U_val();
  if (!copy.isMap()) {
    U_LOG(u"Vey_effectEditorModel: an editor node without node_id or panel maps is left out: ~p", node);
    return false;
  }
  copy.setAtKey(U_val(S::indent.get()), U_val(indent));
  nodes.push(copy);
  return true;
}

void collectNodes(const U_val& nodes, const U_val& value, int indent, int depth) {
  if (depth > kMaxWalkDepth) return;
  if (value.isArray()) {
    for (uint32_t i = 0; i < value.length(); ++i) collectNodes(nodes, value[U_val(int(i))], indent, depth + 1);
    return;
  }
  if (!value.isMap()) return;
  const U_val node = at(value, S::effect_editor_node.get());
  if (node.isDefined() && appendNode(nodes, node, indent)) ++indent;
  for (U_mapIterator it = value.getMapZ()->begin(); !it.atEnd(); it.next())
    collectNodes(nodes, it.getValue(), indent, depth + 1);
}

}  // namespace

void Vey_effectEditor::setEncoder(Encoder e) { encoder = e ? e : base64_encode; }

char* base64_encode(const uint8_t* bytes, size_t count, size_t* outCount) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (outCount) *outCount = 0;
  const size_t groups = count / 3 + (count % 3 ? 1 : 0);
  if (groups > (SIZE_MAX - 1) / 4) return nullptr;
  const size_t length = groups * 4;
  char* out = static_cast<char*>(std::malloc(length + 1));
  if (!out) return nullptr;
  size_t o = 0;
  for (size_t i = 0; i < count; i += 3) {
    const size_t left = count - i;
    const uint32_t v = uint32_t(bytes[i]) << 16 | (left > 1 ? uint32_t(bytes[i + 1]) << 8 : 0u) |
                       (left > 2 ? uint32_t(bytes[i + 2]) : 0u);
    out[o++] = kAlphabet[(v >> 18) & 63];
    out[o++] = kAlphabet[(v >> 12) & 63];
    out[o++] = left > 1 ? kAlphabet[(v >> 6) & 63] : '=';
    out[o++] = left > 2 ? kAlphabet[v & 63] : '=';
  }
  out[o] = 0;
  if (outCount) *outCount = length;
  return out;
}

Vey_effectEditorModel::Vey_effectEditorModel(K_platformApi* platform) : platform_(platform) {}

Result2 Vey_effectEditorModel::setVdlText(const U_val& vdl) {
  vdl_ = vdl;
  parsed_ = U_val();
  std::shared_ptr<Vey_parseCache> cache = platform_ ? platform_->parseCache() : nullptr;
  if (cache) parsed_ = cache->parseText(vdl, U_val::newMap());
  buildTreeView();
  return Result2::Ok(U_val());
}

void Vey_effectEditorModel::buildTreeView() {
  U_val nodes = U_val::newArray();
  treeView_ = U_val::newMap({S::nodes.get(), nodes});
  collectNodes(nodes, at(parsed_, S::effectDefs.get()), 0, 0);
}

U_val Vey_effectEditorModel::findNode(const U_val& nodeId) const {
  const U_val nodes = at(treeView_, S::nodes.get());
  if (!nodes.isArray()) return U_val();
  for (uint32_t i = 0; i < nodes.length(); ++i) {
    U_val node = nodes[U_val(int(i))];
    if (same(at(node, S::node_id.get()), nodeId)) return node;
  }
  return U_val();
}

Result2 Vey_effectEditorModel::setPanelValue(const U_val& nodeId, const U_val& name, const U_val& value) {
  if (treeView_.isUndefined()) return Result2::Err(U_val(u"tree_view is undefined"));
  const U_val node = findNode(nodeId);
  if (node.isUndefined()) return Result2::Err(U_val::newFormatted(u"no node named ~s", nodeId));
  const U_val panel = at(node, S::panel_current.get());
  if (!panel.isMap() || !panel.getMapZ()->containsKey(name))
    return Result2::Err(U_val::newFormatted(u"no value named ~s on node ~s", name, nodeId));
  panel.setAtKey(name, value);
  return Result2::Ok(U_val());
}

U_val Vey_effectEditorModel::changes() const {
  const U_val nodes = at(treeView_, S::nodes.get());
  if (!nodes.isArray()) return U_val();
  U_val list = U_val::newArray();
  for (uint32_t i = 0; i < nodes.length(); ++i) {
    const U_val node = nodes[U_val(int(i))];
    const U_val from = at(node, S::panel_from_vdl.get()), current = at(node, S::panel_current.get());
    if (!from.isMap() || !current.isMap() || same(from, current)) continue;
    for (U_mapIterator it = from.getMapZ()->begin(); !it.atEnd(); it.next()) {
      const U_val key = it.getKey();
      const U_val now = U_val::access(U_val(), current, key);
      if (!same(it.getValue(), now)) list.push(U_val::newArray({at(node, S::node_id.get()), key, now}));
    }
  }
  return list;
}

U_val Vey_effectEditorModel::encodedChanges() const {
  const U_val list = changes();
  if (!list.isArray() || list.length() == 0) return U_val();
  const std::string bytes = U::printified(list).toStdString();
  size_t count = 0;
  char* text = encoder(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &count);
  if (!text) {
    U_LOG(u"Vey_effectEditorModel: the changes could not be encoded (out of memory)");
    return U_val();
  }
  U_val encoded = U_val::newFormatted(u"{~p}", U_val::newTextFromUtf8(text, int(count)));
  std::free(text);
  return encoded;
}

U_val Vey_effectEditorModel::vdlWithChanges() const {
  const U_val base = U_val::access(U_val(), parsed_, U_val(S::piece_info.get()), U_val(S::input_params.get()),
                                   U_val(S::base_vdl.get()));
  const U_val encoded = encodedChanges();
  if (encoded.isUndefined()) return base;
  return U_val::newFormatted(u"~p ~p", base, encoded);
}

U_val Vey_effectEditorModel::newTreeView(bool withPanels) const {
  std::u16string text = displayText(U_val::newFormatted(u"VDL  : ~p\n-----:-----\n", vdlWithChanges()));
  const U_val nodes = at(treeView_, S::nodes.get());
  for (uint32_t i = 0; nodes.isArray() && i < nodes.length(); ++i) {
    const U_val node = nodes[U_val(int(i))];
    const U_val indent = at(node, S::indent.get());
    int levels = indent.isInt() ? indent.getIntZ() : indent.isDouble() ? int(indent.getDoubleZ()) : 0;
    if (levels < 0) levels = 0;
    std::u16string line = displayText(at(node, S::node_id.get()));
    padRight(&line, 4);
    line += u" : ";
    line.append(size_t(levels) * 2, u' ');
    line += displayText(at(node, S::name.get()));
    padRight(&line, 40);
    if (withPanels) line += displayText(at(node, S::panel_current.get()));
    text += line;
    text += u'\n';
  }
  return U_val::newText(text.c_str(), int(text.size()));
}

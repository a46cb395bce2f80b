// The effect editor model: its Base64, the errors of edits, the tree view
// listing's layout, and descriptions or parse maps it must survive.
#include <catch.hpp>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/preview/vey_effect_editor_model.h"
#include "k/platform/k_platform_services.h"
#include "k/win32/k_win32_platform.h"
#include "render/definitions/vey_parse_cache.h"
#include "render/definitions/vey_particle_services.h"
#include "u/base/u_log.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val_build.h"

namespace {

U_val key(const char16_t* name) { return U_val(U::internSymbol(name)); }
std::string shown(const U_val& v) { return U::printified(v).toStdString(); }

struct Platform {
  // The platform is owned by this struct and released in its destructor. Copying is deleted
  // because two copies would release the same pointer.
  K_platformApi* platform = newWin32Platform();
  Platform() {
    REQUIRE(platform);
    // The particle services are installed only where the platform does not already bring a parse
    // cache, so an existing one is not replaced.
    if (!platform->services().makeParseCache) installParticleServices(platform->services());
  }
  ~Platform() { K_platformApi::releasePlatform(&platform); }
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;
};

std::string encoded(const char* bytes) {
  // The count starts at 99 so that an encoder that leaves it unset is caught, also for the empty
  // input, whose count has to be 0.
  size_t count = 99;
  char* text = base64_encode(reinterpret_cast<const uint8_t*>(bytes), std::strlen(bytes), &count);
  REQUIRE(text);
  std::string out(text);
  CHECK(out.size() == count);
  // The encoder hands over a buffer that its caller frees with std::free, after the text has been
  // copied.
  std::free(text);
  return out;
}

// Stands in for base64_encode with the same parameters and reports failure in the same way, with a
// null buffer and a count of 0.
char* failingEncoder(const uint8_t*, size_t, size_t* outCount) {
  *outCount = 0;
  return nullptr;
}

// The lines of a listing after its two header lines.
std::vector<std::string> nodeLines(const std::string& listing) {
  // A line counts only if a newline ends it, so text after the last newline is dropped.
  // "a\nb\nc\n" gives one line, c; a listing of fewer than two lines is returned uncut.
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = listing.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(listing.substr(start, end - start));
  if (lines.size() >= 2) lines.erase(lines.begin(), lines.begin() + 2);
  return lines;
}

}  // namespace

TEST_CASE("Base64 follows RFC 4648 with its fill", "[effect_editor]") {
  // One, two and three bytes cover two fill characters, one and none. The last row has bytes above
  // 127: ff fe fd splits into the six-bit values 63, 63, 59 and 61, which are written //79.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"", ""},        {"M", "TQ=="},        {"Ma", "TWE="},
               {"Man", "TWFu"}, {"Many", "TWFueQ=="}, {"\xff\xfe\xfd", "//79"}};
  for (const auto& c : cases) {
    INFO(c.in);
    CHECK(encoded(c.in) == c.out);
  }
  // A count whose text cannot be sized answers no buffer.
  size_t count = 7;
  uint8_t byte = 0;
  // Four characters for each three bytes of SIZE_MAX do not fit a size_t. Just one byte exists
  // behind the pointer, so the refusal has to come before the input is read. The count of 7 must
  // be overwritten with 0.
  CHECK(base64_encode(&byte, SIZE_MAX, &count) == nullptr);
  CHECK(count == 0);
}

TEST_CASE("Edits answer their errors and change nothing", "[effect_editor]") {
  Platform p;
  Vey_effectEditorModel model(p.platform);
  // No text has been set yet, so there is no tree. In this state the changes are undefined,
  // whereas after setVdlText they are an empty list, which the later length check relies on.
  Result2 none = model.setPanelValue(key(u"e4"), key(u"color"), U_val(1));
  REQUIRE_FALSE(none.isOk());
  CHECK(shown(none.errValue()) == "tree_view is undefined");
  CHECK(model.findNode(key(u"e1")).isUndefined());
  CHECK(model.changes().isUndefined());
  CHECK(model.encodedChanges().isUndefined());

  REQUIRE(model.setVdlText(U_val(u"red comet")).isOk());
  Result2 noNode = model.setPanelValue(key(u"e99"), key(u"color"), U_val(1));
  REQUIRE_FALSE(noNode.isOk());
  CHECK(shown(noNode.errValue()) == "no node named e99");
  Result2 noValue = model.setPanelValue(key(u"e4"), key(u"zzz"), U_val(1));
  REQUIRE_FALSE(noValue.isOk());
  CHECK(shown(noValue.errValue()) == "no value named zzz on node e4");
  CHECK(model.changes().length() == 0);
  // No name is ever added to a panel.
  CHECK_FALSE(
      U_val::access(U_val(), model.findNode(key(u"e4")), key(u"panel_current")).getMapZ()->containsKey(key(u"zzz")));
}

TEST_CASE("A change that cannot be encoded leaves the model as it was", "[effect_editor]") {
  Platform p;
  Vey_effectEditorModel model(p.platform);
  REQUIRE(model.setVdlText(U_val(u"red comet")).isOk());
  // One change has to succeed first, or there would be nothing to encode and the failure would not
  // be reached.
  REQUIRE(model.setPanelValue(key(u"e4"), key(u"color"), U_val::newArray({U_val(0.1), U_val(1.0), U_val(0.1)})).isOk());
  // The encoder is set through a static function and so outlasts this model. The results are
  // therefore taken into locals and the normal encoder is brought back with nullptr before they
  // are checked.
  Vey_effectEditor::setEncoder(failingEncoder);
  const U_val failed = model.encodedChanges();
  const U_val text = model.vdlWithChanges();
  Vey_effectEditor::setEncoder(nullptr);
  CHECK(failed.isUndefined());
  // When encoding fails, the description comes back as the plain text without the change, while
  // the change itself stays recorded and can be encoded afterwards.
  CHECK(shown(text) == "red comet");
  CHECK(model.changes().length() == 1);
  CHECK(model.encodedChanges().isDefined());
}

TEST_CASE("The tree view listing pads identifiers and lines and never cuts them", "[effect_editor]") {
  Platform p;
  Vey_effectEditorModel model(p.platform);
  // Before any description: the header alone.
  const std::string empty = shown(model.newTreeView(false));
  CHECK(empty.rfind("VDL  : ", 0) == 0);
  CHECK(nodeLines(empty).empty());

  REQUIRE(model.setVdlText(U_val(u"red comet")).isOk());
  const std::string listing = shown(model.newTreeView(false));
  CHECK(listing.rfind("VDL  : red comet\n-----:-----\n", 0) == 0);
  const std::vector<std::string> lines = nodeLines(listing);
  const U_val nodes = U_val::access(U_val(), model.treeView(), key(u"nodes"));
  // The listing has one line for each node in the same order, which is what lets the loop use one
  // index for both.
  REQUIRE(lines.size() == nodes.length());
  for (uint32_t i = 0; i < nodes.length(); ++i) {
    INFO(lines[i]);
    // A line is the identifier padded to four columns, " : " in columns 4 to 6, then two blanks
    // for each indent level and the name, filled up to at least 40 columns.
    CHECK(lines[i].size() >= 40);
    CHECK(lines[i].substr(4, 3) == " : ");
    const int indent = U_val::access(U_val(), nodes, U_val(int(i)), key(u"indent")).getIntZ();
    const std::string name = shown(U_val::access(U_val(), nodes, U_val(int(i)), key(u"name")));
    CHECK(lines[i].substr(7, size_t(indent) * 2 + name.size()) == std::string(size_t(indent) * 2, ' ') + name);
  }

  // Long identifiers and names stay whole; indent 2 gives four blanks.
  const U_val node = model.findNode(key(u"e4"));
  // The value from findNode shares its map with the tree, so writing to it changes what the next
  // listing shows. Node e4 is the fourth line, index 3.
  node.setAtKey(key(u"node_id"), key(u"e12345"));
  node.setAtKey(key(u"name"), U_val(u"a name that is much longer than the forty columns"));
  node.setAtKey(key(u"indent"), U_val(2));
  const std::vector<std::string> edited = nodeLines(shown(model.newTreeView(false)));
  CHECK(edited[3] == "e12345 :     a name that is much longer than the forty columns");
  // A fractional indent is cut to its whole part, so 1.9 gives one level or two blanks; a value
  // that is no number, as below, counts as 0.
  node.setAtKey(key(u"indent"), U_val(1.9));
  CHECK(nodeLines(shown(model.newTreeView(false)))[3].rfind("e12345 :   a name", 0) == 0);
  node.setAtKey(key(u"indent"), key(u"deep"));
  CHECK(nodeLines(shown(model.newTreeView(false)))[3].rfind("e12345 : a name", 0) == 0);

  // With panels, the current panel follows the filled line.
  const std::vector<std::string> withPanels = nodeLines(shown(model.newTreeView(true)));
  const std::string panel = shown(U_val::access(U_val(), model.findNode(key(u"e1")), key(u"panel_current")));
  // The line of e1 is shorter than 40 columns before filling, so the panel starts exactly at
  // column 40.
  CHECK(withPanels[0].size() == 40 + panel.size());
  CHECK(withPanels[0].substr(40) == panel);
}

TEST_CASE("Texts the parser cannot make sense of give an empty or partial tree", "[effect_editor]") {
  Platform p;
  Vey_effectEditorModel model(p.platform);
  // 100 KB of words the vocabulary does not know.
  std::string big;
  while (big.size() < 100 * 1024) big += "abcdefgh ";
  // Copying char by char into UTF-16 is correct here because the text is plain ASCII.
  const std::u16string bigText(big.begin(), big.end());
  for (const U_val& text : {U_val(u""), U_val(bigText.c_str()), U_val(u"red comet {!!!}"), U_val(u"{"), U_val(3)}) {
    INFO(shown(text).substr(0, 40));
    // Setting a text succeeds even if nothing in it can be parsed, and even if it is a number; the
    // outcome shows in the nodes, which are an array in each case.
    REQUIRE(model.setVdlText(text).isOk());
    const U_val nodes = U_val::access(U_val(), model.treeView(), key(u"nodes"));
    CHECK(nodes.isArray());
    CHECK(shown(model.newTreeView(true)).rfind("VDL  : ", 0) == 0);
    CHECK(model.changes().length() == 0);
    CHECK_FALSE(model.setPanelValue(key(u"e99999"), key(u"color"), U_val(1)).isOk());
  }
  // A block that is not Base64 leaves the description's own values.
  REQUIRE(model.setVdlText(U_val(u"red comet {!!!}")).isOk());
  CHECK(model.findNode(key(u"e4")).isMap());
}

TEST_CASE("Parse maps of an unexpected shape give the nodes that can be used", "[effect_editor]") {
  // The parse the platform's cache answers, whatever the text.
  U_val answer;
  // The platform is declared after answer, so it is destroyed first and its cache function cannot
  // outlive the value it refers to.
  Platform p;
  // The factory has to be replaced before a model is built from this platform. The cache reads
  // answer at the time of the call, so assigning a new value changes the next parse.
  p.platform->services().makeParseCache = [&answer](K_platformApi*) {
    return std::make_shared<Vey_parseCache>([&answer](const U_val&, const U_val&) { return answer; });
  };
  const struct {
    const char16_t* parse;
    // The expected nodes as "id:indent" pairs. A node is left out if it has no id or if one of its
    // panels is no map, as with e1 and e4. The child e3 is still reached below e2 and sits one
    // level deeper, giving "e2:0 e3:1 ".
    const char* ids;
  } cases[] = {
      {u"undefined", ""},
      {u"{[piece_info {}]}", ""},
      {u"{[effectDefs 7]}", ""},
      {u"{[effectDefs [{[effect_editor_node {[name \"no id\"] [panel_from_vdl {}] [panel_current {}]}]}]]}", ""},
      {u"{[effectDefs [{[effect_editor_node {[node_id e1] [panel_from_vdl 3] [panel_current {}]}]}"
       u" {[effect_editor_node {[node_id e2] [panel_from_vdl {}] [panel_current {}]}]"
       u"  [child {[effect_editor_node {[node_id e3] [panel_from_vdl {[a 1]}] [panel_current {[a 1]}]}]}]}]]}",
       "e2:0 e3:1 "},
      {u"{[effectDefs [{[effect_editor_node 5]} {[effect_editor_node {[node_id e4] [panel_from_vdl {}]"
       u" [panel_current []]}]}]]}",
       ""},
  };
  for (const auto& c : cases) {
    INFO(U_val(c.parse).toStdString());
    answer = U::read(c.parse);
    Vey_effectEditorModel model(p.platform);
    REQUIRE(model.setVdlText(U_val(u"anything")).isOk());
    std::string ids;
    const U_val nodes = U_val::access(U_val(), model.treeView(), key(u"nodes"));
    REQUIRE(nodes.isArray());
    for (uint32_t i = 0; i < nodes.length(); ++i)
      ids += shown(U_val::access(U_val(), nodes, U_val(int(i)), key(u"node_id"))) + ":" +
             shown(U_val::access(U_val(), nodes, U_val(int(i)), key(u"indent"))) + " ";
    CHECK(ids == c.ids);
    // Without a base text the description is undefined, and the listing
    // still has its header.
    CHECK(model.vdlWithChanges().isUndefined());
    CHECK(shown(model.newTreeView(true)).find("-----:-----\n") != std::string::npos);
  }
  // The tree owns its copies: an edit does not reach the parse.
  answer = U::read(
      u"{[effectDefs [{[effect_editor_node {[node_id e1] [panel_from_vdl {[a 1]}] "
      u"[panel_current {[a 1]}]}]}]]}");
  Vey_effectEditorModel model(p.platform);
  REQUIRE(model.setVdlText(U_val(u"x")).isOk());
  // The edit sets a from 1 to 2 in the model's tree. The parse that the cache handed out must
  // still say 1, since a later model would be given the same value.
  REQUIRE(model.setPanelValue(key(u"e1"), key(u"a"), U_val(2)).isOk());
  CHECK(shown(U_val::access(U_val(), answer, key(u"effectDefs"), U_val(0), key(u"effect_editor_node"),
                            key(u"panel_current"), key(u"a"))) == "1");
  CHECK(shown(model.changes()) == "[[e1 a 2]]");
}

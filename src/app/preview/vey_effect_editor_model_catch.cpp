// The effect editor model's own case, kept in the product so that the
// console program's test run checks it against the shipped vocabulary.
#include <catch.hpp>

#include <memory>
#include <string>

#include "app/preview/vey_effect_editor_model.h"
#include "k/platform/desktop/k_desktop_platform.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_platform_services.h"
#include "render/definitions/vey_particle_services.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val_build.h"

namespace {

// Interned symbols serve here both as map keys (nodes, panel_current) and as identifiers and value
// names such as e4 and color.
U_val key(const char16_t* name) { return U_val(U::internSymbol(name)); }

// Comparing printed forms lets a value of any kind, symbol or text, be checked against a plain
// string literal.
std::string shown(const U_val& v) { return U::printified(v).toStdString(); }

// A desktop platform that parses with the shipped vocabulary.
struct EditorPlatform {
  K_platformApi* platform = K_desktopPlatform::newPlatform();
  EditorPlatform() {
    REQUIRE(platform);
    // Services that already bring a parse cache factory are kept as they are; the particle
    // services go in only when that slot is empty.
    if (!platform->services().makeParseCache) installParticleServices(platform->services());
  }
  ~EditorPlatform() { K_platformApi::releasePlatform(&platform); }
  EditorPlatform(const EditorPlatform&) = delete;
  EditorPlatform& operator=(const EditorPlatform&) = delete;
};

// Walks tree view, nodes, index, counting from 0, and starts from the model on each call, so a
// call after an edit reads the tree as it then stands.
U_val nodeAt(const Vey_effectEditorModel& model, int index) {
  return U_val::access(U_val(), model.treeView(), key(u"nodes"), U_val(index));
}

U_val panelValue(const U_val& node, const char16_t* panel, const char16_t* name) {
  return U_val::access(U_val(), node, key(panel), key(name));
}

// All three components differ from the red used below, 1.0 0.12 0.08, so a panel still holding red
// cannot pass for green.
U_val green() { return U_val::newArray({U_val(0.1), U_val(1.0), U_val(0.1)}); }

}  // namespace

// Catch runs the case from the top for each section, so every section gets its own platform and
// model and no edit leaks between them.
TEST_CASE("effect_editor", "[effect_editor]") {
  // Declared before the model, so it is destroyed after it: the model keeps a bare platform
  // pointer that must stay valid for its whole life.
  EditorPlatform p;
  auto model = std::make_shared<Vey_effectEditorModel>(p.platform);

  SECTION("log some effect trees") {
    // One model takes all three texts in turn, so each round also checks that setVdlText replaces
    // the previous parse.
    for (const char16_t* text : {u"red comet", u"red peony", u"red falling leaves"}) {
      INFO(U_val(text).toStdString());
      REQUIRE(model->setVdlText(U_val(text)).isOk());
      const U_val nodes = U_val::access(U_val(), model->treeView(), key(u"nodes"));
      REQUIRE(nodes.isArray());
      CHECK(nodes.length() > 0);
      const U_val listing = model->newTreeView(true);
      // rfind with position 0 matches only at the start, so this is a prefix test: the header must
      // be exact, while the node and panel lines after it are left open.
      CHECK(shown(listing).rfind("VDL  : " + U_val(text).toStdString() + "\n-----:-----\n", 0) == 0);
      // With no edit the text is the description itself.
      CHECK(shown(model->vdlWithChanges()) == U_val(text).toStdString());
      CHECK(model->encodedChanges().isUndefined());
    }
  }

  SECTION("change red comet to green") {
    REQUIRE(model->setVdlText(U_val(u"red comet")).isOk());
    // Index 3 is the fourth node in listing order. The identifier check after it stops the section
    // if the vocabulary ever moves e4, before colors of some other node are compared.
    U_val node = nodeAt(*model, 3);
    REQUIRE(shown(U_val::access(U_val(), node, key(u"node_id"))) == "e4");
    // The shipped vocabulary's red (app/vdl_props.txt).
    const U_val red = U_val::newArray({U_val(1.0), U_val(0.12), U_val(0.08)});
    CHECK(U_val::compareWithFlags(panelValue(node, u"panel_from_vdl", u"color"), red, 3) == 0);
    CHECK(U_val::compareWithFlags(panelValue(node, u"panel_current", u"color"), red, 3) == 0);

    REQUIRE(model->setPanelValue(key(u"e4"), key(u"color"), green()).isOk());
    // The node is fetched again after the edit, so the checks do not depend on whether a value
    // taken earlier follows changes to the tree.
    node = nodeAt(*model, 3);
    CHECK(U_val::compareWithFlags(panelValue(node, u"panel_current", u"color"), green(), 3) == 0);
    CHECK(U_val::compareWithFlags(panelValue(node, u"panel_from_vdl", u"color"), red, 3) == 0);
    const U_val changes = model->changes();
    REQUIRE(changes.isArray());
    // One edit must give exactly one entry, [e4 color [0.1 1.0 0.1]], with the whole color as a
    // single value and not one entry per component.
    CHECK(U_val::compareWithFlags(changes, U_val::newArray({U_val::newArray({key(u"e4"), key(u"color"), green()})}),
                                  3) == 0);

    // The text with the change block parses back to the edit over the base.
    const U_val encoded = model->encodedChanges();
    REQUIRE(encoded.isDefined());
    CHECK(shown(model->vdlWithChanges()) == "red comet " + shown(encoded));
    // A new text drops all edits in the tree view, so the green found below can only have come out
    // of the encoded block through the parser.
    REQUIRE(model->setVdlText(U_val::newFormatted(u"red comet ~p", encoded)).isOk());
    node = nodeAt(*model, 3);
    CHECK(U_val::compareWithFlags(panelValue(node, u"panel_from_vdl", u"color"), red, 3) == 0);
    CHECK(U_val::compareWithFlags(panelValue(node, u"panel_current", u"color"), green(), 3) == 0);

    // Set back to the description's value, the change is gone.
    REQUIRE(model->setVdlText(U_val(u"red comet")).isOk());
    REQUIRE(model->setPanelValue(key(u"e4"), key(u"color"), green()).isOk());
    // Changes are found by comparison with the description, not by counting edits: two calls that
    // end on red leave zero entries, not two.
    REQUIRE(model->setPanelValue(key(u"e4"), key(u"color"), red).isOk());
    CHECK(model->changes().length() == 0);
    CHECK(model->encodedChanges().isUndefined());
    CHECK(shown(model->vdlWithChanges()) == "red comet");
  }

  SECTION("change falling leaves to parachute flare") {
    REQUIRE(model->setVdlText(U_val(u"red falling leaves")).isOk());
    // setPanelValue refuses names the panel does not hold, so Ok here also shows that node e7 has
    // a numChildren value.
    REQUIRE(model->setPanelValue(key(u"e7"), key(u"numChildren"), U_val(1)).isOk());
    REQUIRE(model->changes().length() == 1);
    // A second description drops every edit of the first.
    REQUIRE(model->setVdlText(U_val(u"red falling leaves")).isOk());
    // The text is the same as before, so an empty list shows that setVdlText rebuilds the tree
    // even when the description has not changed.
    CHECK(model->changes().length() == 0);
    CHECK(model->encodedChanges().isUndefined());
  }
}

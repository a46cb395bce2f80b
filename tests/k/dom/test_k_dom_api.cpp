// The document object: construction (evaluator, script object, the prepared
// input expression, serial numbers), owner and sounds, dialogs and event
// evaluators, the platform script installer, invalidation without a
// renderer, and teardown.
#include <catch.hpp>

#include "dom_test_support.h"
#include "k/dom/k_platform_script_functions.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/platform/k_ui_sound_player_api.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_symbols.h"

// Checks how a document ties its evaluator, script map, owner and node tree together. All cases
// but the one about a destroyed document start from a DomFixture, which supplies the platform and
// the document. Interfaces are reached by asking a map for them through U::apiFromObjectMap, which
// gives null when the map has none to offer. The destroyed flag and the count of live layout nodes
// are static, so the cases that use them clear the flag or compare with a starting value.
TEST_CASE("A new document's evaluator, script object and input expression", "[dom]") {
  DomFixture f;
  U_val platform;
  f.dom.evaluator()->lookup(&platform, S::platform_);
  // The platform is bound as a bare address. The cast to K_platformApi* must come before the one
  // to void*, since a base class can sit at another address than the whole object.
  CHECK(platform == U_val(static_cast<void*>(static_cast<K_platformApi*>(f.platform.get()))));
  U_map* object = f.dom.domObject();
  REQUIRE(object);
  CHECK(object->symbolAtKey(U::objectTypeKey()) == S::dom.get());
  auto* handler = static_cast<K_handleInputEventApi*>(U::apiFromObjectMap(object, S::handleInputEventApi));
  REQUIRE(handler);
  // An event map without even an eventType is still answered with true.
  CHECK(handler->handleInputEvent(U_val::newMap()) == U_val(true));
  CHECK(U::apiFromObjectMap(object, S::uiSoundPlayerApi) == nullptr);
  // Copies of the script object carry no document.
  U_map* copy = object->newClone();
  CHECK(U::apiFromObjectMap(copy, S::handleInputEventApi) == nullptr);
  // The clone belongs to the test and is released here; the map from domObject() is only borrowed.
  U::releaseMap(&copy);
  U_array* expression = f.dom.inputEventExpression();
  REQUIRE(expression);
  CHECK(expression->length() == 3);
  CHECK(expression->symbolAtIndexZ(0) == S::handleInputEvent.get());
  // The expression holds the document's own map, compared by pointer; a copy would find no
  // document to call.
  CHECK(expression->mapAtIndexZ(1) == object);
  CHECK(expression->symbolAtIndexZ(2) == S::event_.get());
  CHECK(f.dom.root() == nullptr);
  CHECK(f.dom.dialogKind() == -1);
  CHECK(f.dom.isLive());
  K_domApi second(f.platform.get());
  // Each construction takes the next serial, so no other document may be made between the fixture
  // and this one.
  CHECK(second.serial() == f.dom.serial() + 1);
}

TEST_CASE("The script object of a destroyed document answers nothing", "[dom]") {
  auto platform = K_platformHolder<K_nullPlatform>(K_nullPlatform::create());
  // Declared outside the inner block so that the script map can still be asked after the
  // document's destructor has run.
  U_val held;
  // Documents of earlier cases may have left the static flag set.
  K_domApi::clearDocumentDestroyed();
  {
    K_domApi dom(platform.get());
    held = U_val(dom.domObject());
    CHECK_FALSE(K_domApi::documentDestroyed());
  }
  CHECK(K_domApi::documentDestroyed());
  // The map outlives its document but no longer leads to it: the lookup gives null instead of a
  // stale pointer.
  CHECK(U::apiFromObjectMap(held.u_.map, S::handleInputEventApi) == nullptr);
  K_domApi::clearDocumentDestroyed();
}

TEST_CASE("playUiSound asks the owner's sound player", "[dom]") {
  struct Player : U_objectApi, K_uiSoundPlayerApi {
    U_symbol* last = nullptr;
    void* queryInterface(U_symbol* name, U_map*, void*) override {
      // The cast picks the interface's own base. The caller gets a void* and could not correct the
      // address afterwards.
      return name == S::uiSoundPlayerApi.get() ? static_cast<K_uiSoundPlayerApi*>(this) : nullptr;
    }
    int playUiSound(U_symbol* sound, const U_val&) override {
      last = sound;
      return 0;
    }
  } player;
  DomFixture f;
  CHECK(f.dom.playUiSound(S::hoverOn, U_val()) == 1);  // no owner
  f.dom.setOwner(U_val(3));
  CHECK(f.dom.playUiSound(S::hoverOn, U_val()) == 1);  // not a map
  f.dom.setOwner(U_val::newMap());
  CHECK(f.dom.playUiSound(S::hoverOn, U_val()) == 1);  // no player
  // The owner map points at a stack object. Player is declared before the fixture, so the document
  // goes first.
  f.dom.setOwner(U_val::newObjectMap(S::a, &player, &player));
  CHECK(f.dom.playUiSound(S::hoverOn, U_val()) == 0);
  CHECK(player.last == S::hoverOn.get());
  f.dom.setOwner(U_val());
}

TEST_CASE("Dialog objects and event evaluators", "[dom]") {
  DomFixture f;
  struct Handler : K_callbackHandlerApi {
    int handleCallback(U_val*, int32_t, U_symbol*, const U_val&) override { return 1; }
  } dialog;
  CHECK(f.dom.setDialogObject(4, &dialog) == 0);
  CHECK(f.dom.dialogKind() == 4);
  CHECK(f.dom.dialogHandler() == &dialog);
  // The test owns the first reference. Setting the evaluator adds the document's, making 2, and
  // setting null gives that one back, so the final release() drops the last.
  auto* evaluator = new U_evaluator();
  CHECK(f.dom.setEventEvaluator(evaluator) == 0);
  CHECK(evaluator->refCount_ == 2);
  CHECK(f.dom.setEventEvaluator(nullptr) == 0);
  CHECK(evaluator->refCount_ == 1);
  CHECK(f.dom.eventEvaluator() == nullptr);
  evaluator->release();
}

TEST_CASE("Every document's evaluator gets the platform script functions", "[dom]") {
  DomFixture f;
  // A record of the platform library and a capability verb: the table is
  // installed whole.
  for (U_symbol* name : {S::window.get(), S::handleDomEvent.get(), S::handleInputEvent.get()}) {
    U_val bound;
    f.dom.evaluator()->lookup(&bound, name);
    REQUIRE(bound.isMap());
    // A bound function is a map that carries its own name under u_name, which shows that each name
    // leads to its own record.
    CHECK(bound.getMapZ()->symbolAtKey(S::u_name.get()) == name);
  }
}

TEST_CASE("Without a renderer changes are only counted", "[dom]") {
  DomFixture f;
  HeldNode div(f.dom.newElement(S::n_div));
  f.dom.requestContentUpdate();
  CHECK(f.dom.isContentUpdateRequested());
  // The result 1 reports that there is no renderer, yet the pending request is cleared all the
  // same.
  CHECK(f.dom.invalidate() == 1);
  CHECK_FALSE(f.dom.isContentUpdateRequested());
  // New nodes start dirty, so the flag has to be cleared before the next call can prove that it
  // sets it.
  K_nob::of(div)->paintDirty_ = 0;
  CHECK(f.dom.invalidateNode(div) == 1);  // no renderer to attach
  CHECK(K_nob::of(div)->paintDirty_ == 1);
  // The counter starts at -1, so one counted invalidation reads 0. The plain map below has no
  // layout node and leaves it there.
  CHECK(f.dom.nodeInvalidationCount() == 0);
  U_val plain = U_val::newMap();
  CHECK(f.dom.invalidateNode(plain.getMapZ()) == 1);
  CHECK(f.dom.nodeInvalidationCount() == 0);
  CHECK(f.dom.attachRenderer() == 1);
  CHECK(f.dom.detachRenderer() == 1);
}

TEST_CASE("A document frees its tree when it goes", "[dom]") {
  int32_t live = K_nob::liveCount();
  {
    DomFixture f;
    U_map* tree = f.dom.newNodeFromKmlText(u"[kml [body [p \"a\" [span \"b\"]] [canvas]]]");
    f.dom.setDocument(tree, true);
    K_domApi::releaseNode(&tree);
    // Seven nodes: kml, body, p, the text a, span, the text b and canvas. The test's own reference
    // is already gone, so the document alone keeps them alive.
    CHECK(K_nob::liveCount() == live + 7);
  }
  CHECK(K_nob::liveCount() == live);
}

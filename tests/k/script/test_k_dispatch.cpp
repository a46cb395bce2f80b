// The capability verbs as scripts call them: the argument forms, the failure
// answer, the platform object passed besides, the self-completing operations,
// and objects that are no object (a plain map, a forged platform_, an object
// that is gone).
#include <catch.hpp>

#include <string>
#include <vector>

#include "k/api/k_capability_apis.h"
#include "k/dom/k_kml.h"
#include "k/dom/k_platform_script_functions.h"
#include "k/platform/k_null_platform.h"
#include "k/script/k_builtin_catalogue.h"
#include "k/table/k_copy_api.h"
#include "k/window/k_window_capability_api.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_live_objects.h"
#include "u/value/u_object_api.h"
#include "u/value/u_symbols.h"

namespace {

std::string utf8(const char16_t* text) { return U_string::toUtf8String(text); }

// An object that offers the interfaces named at its making and writes down
// every operation it is asked to do.
class FakeObject : public U_objectApi,
                   public K_activeShowIdApi,
                   public K_setScrollPosXApi,
                   public K_setClosedApi,
                   public K_setEditCellActiveApi,
                   public K_copyApi,
                   public K_undoApi,
                   public K_saveApi,
                   public K_setVisibleApi,
                   public K_kmlApi {
 public:
  explicit FakeObject(std::vector<std::u16string> offered) : offered_(std::move(offered)) {}
  ~FakeObject() override { U::forgetLiveObject(this); }

  std::string log;
  K_platformApi* platformSeen = nullptr;

  void* queryInterface(U_symbol* name, U_map*, void*) override {
    std::u16string wanted(name->name_);
    for (const std::u16string& offered : offered_)
      if (offered == wanted) return pointerFor(wanted);
    return nullptr;
  }

  U_val activeShowIdForScript() override {
    log += "activeShowId;";
    return U_val(7);
  }
  U_val setScrollPosXForScript(int32_t x) override {
    log += "setScrollPosX " + std::to_string(x) + ";";
    return U_val(S::ok.get());
  }
  U_val setClosedForScript(bool closed) override {
    log += std::string("setClosed ") + (closed ? "true" : "false") + ";";
    return U_val(S::ok.get());
  }
  U_val setEditCellActiveForScript(bool active) override {
    log += std::string("setEditCellActive ") + (active ? "true" : "false") + ";";
    return U_val(S::ok.get());
  }
  int copy(U_val* out, K_platformApi* platform, U_array* options) override {
    log += "copy " + std::to_string(options->length()) + ";";
    platformSeen = platform;
    *out = U_val::newText(u"copied");
    return Ok;
  }
  // The table's undo answers through the evaluator, with what it undid.
  void undoForScript(U_evaluator* ev, U_array* rest) override {
    log += "undo;";
    ev->setValue(U_val::newArray({U_val(S::undo.get()), U_val(int32_t(rest->length()))}));
  }
  U_val saveForScript(K_platformApi* platform, U_evaluator* ev, U_array* rest) override {
    log += "save;";
    platformSeen = platform;
    return U_val(ev && rest ? S::ok.get() : S::error.get());
  }
  U_val setVisibleForScript(bool) override {
    log += "setVisible;";
    return U_val(S::ok.get());
  }
  U_val kml() override {
    log += "kml;";
    return U_val::newText(u"kml");
  }

 private:
  void* pointerFor(const std::u16string& name) {
    if (name == u"activeShowIdApi") return static_cast<K_activeShowIdApi*>(this);
    if (name == u"setScrollPosXApi") return static_cast<K_setScrollPosXApi*>(this);
    if (name == u"setClosedApi") return static_cast<K_setClosedApi*>(this);
    if (name == u"setEditCellActiveApi") return static_cast<K_setEditCellActiveApi*>(this);
    if (name == u"copyApi") return static_cast<K_copyApi*>(this);
    if (name == u"undoApi") return static_cast<K_undoApi*>(this);
    if (name == u"saveApi") return static_cast<K_saveApi*>(this);
    if (name == u"setVisibleApi") return static_cast<K_setVisibleApi*>(this);
    if (name == u"kmlApi") return static_cast<K_kmlApi*>(this);
    return nullptr;
  }
  std::vector<std::u16string> offered_;
};

// An evaluator with the built-in table, the objects bound to globals: app (the
// application's interfaces), t (a table's), w (a window's) and plain, a map
// that carries nothing.
struct Dispatch {
  FakeObject app{{u"activeShowIdApi", u"copyApi", u"undoApi"}};
  FakeObject table{{u"setScrollPosXApi", u"setEditCellActiveApi", u"copyApi", u"undoApi", u"saveApi"}};
  FakeObject window{{u"setClosedApi", u"setVisibleApi", u"kmlApi"}};
  K_platformHolder<K_nullPlatform> platform{K_nullPlatform::create()};
  U_evaluator* ev = new U_evaluator();

  Dispatch() {
    installPlatformScriptFunctions(ev);
    bind(u"app", U_val::newObjectMap(U::internSymbol(u"corvel"), &app, &app));
    bind(u"t", U_val::newObjectMap(S::table.get(), &table, &table));
    bind(u"w", U_val::newObjectMap(S::window.get(), &window, &window));
    bind(u"plain", U_val::newMap());
  }
  ~Dispatch() { ev->release(); }
  Dispatch(const Dispatch&) = delete;
  Dispatch& operator=(const Dispatch&) = delete;

  void bind(const char16_t* name, const U_val& value) { ev->setVariable(U::internSymbol(name), value, false); }
  void bindPlatform() { ev->setVariable(S::platform_, U_val(static_cast<void*>(platform.get())), false); }

  std::string run(const char16_t* text) {
    U_val out;
    ev->evaluateText(&out, text);
    CHECK_FALSE(ev->hasError_);
    return stringified(out);
  }
  std::string logs() const { return app.log + "|" + table.log + "|" + window.log; }
};

}  // namespace

TEST_CASE("capability verbs: forms, answers and what the object is asked", "[script][dispatch]") {
  struct Case {
    const char16_t* call;
    bool platformBound;
    const char* value;
    const char* asked;  // app | table | window logs
  };
  const Case cases[] = {
      {u"[activeShowId app]", false, "7", "activeShowId;||"},
      // The none form takes the object alone.
      {u"[activeShowId app 1]", false, "error", "||"},
      // A real truncates toward zero; a text is no number.
      {u"[setScrollPosX t 3.7]", false, "ok", "|setScrollPosX 3;|"},
      {u"[setScrollPosX t -3.7]", false, "ok", "|setScrollPosX -3;|"},
      {u"[setScrollPosX t \"3\"]", false, "error", "||"},
      {u"[setScrollPosX t]", false, "error", "||"},
      // An omitted flag is true; a given one is the truth of any value.
      {u"[setClosed w]", false, "ok", "||setClosed true;"},
      {u"[setClosed w false]", false, "ok", "||setClosed false;"},
      {u"[setClosed w 0]", false, "ok", "||setClosed false;"},
      {u"[setClosed w {}]", false, "ok", "||setClosed true;"},
      {u"[setClosed w '[]]", false, "ok", "||setClosed true;"},
      {u"[setClosed w true 1]", false, "error", "||"},
      // The boolean form takes true or false only.
      {u"[setEditCellActive t true]", false, "ok", "|setEditCellActive true;|"},
      {u"[setEditCellActive t 1]", false, "error", "||"},
      // The platform is passed besides; without one nothing is asked.
      {u"[copy t :all]", false, "error", "||"},
      {u"[copy t :all :noBox]", true, "#[\"copied\"]", "|copy 2;|"},
      {u"[copy app]", true, "#[\"copied\"]", "copy 0;||"},
      // save takes the platform and the evaluator.
      {u"[save t 1]", true, "ok", "|save;|"},
      {u"[save t]", false, "error", "||"},
      // The self-completing form: the value is what the operation set.
      {u"[undo t 1 2]", false, "[undo 2]", "|undo;|"},
      {u"[undo app]", false, "[undo 0]", "undo;||"},
      // An object that does not offer the interface.
      {u"[saveShow t]", false, "error", "||"},
      {u"[activeShowId t]", false, "error", "||"},
      {u"[setClosed t]", false, "error", "||"},
      // Verbs that no object answers, whatever it offers.
      {u"[setVisible w true]", false, "error", "||"},
      {u"[kml w]", false, "error", "||"},
      {u"[addAudio app 1]", false, "error", "||"},
      // No object at all.
      {u"[activeShowId plain]", false, "error", "||"},
      {u"[activeShowId 5]", false, "error", "||"},
      {u"[activeShowId]", false, "error", "||"},
  };
  for (const Case& c : cases) {
    Dispatch d;
    if (c.platformBound) d.bindPlatform();
    INFO(utf8(c.call));
    CHECK(d.run(c.call) == c.value);
    CHECK(d.logs() == c.asked);
    if (c.platformBound && std::string(c.value) != "error")
      CHECK((d.app.platformSeen ? d.app.platformSeen : d.table.platformSeen) == d.platform.get());
  }
}

TEST_CASE("capability verbs: a plain map is no object for any verb", "[script][dispatch]") {
  Dispatch d;
  d.bindPlatform();
  int verbs = 0;
  for (const K_builtinCatalogue::Entry& entry : K_builtinCatalogue::kEntries) {
    if (std::string(entry.section) != "dispatch") continue;
    ++verbs;
    std::u16string call = u"[" + std::u16string(entry.name) + u" plain 1 2]";
    std::u16string alone = u"[" + std::u16string(entry.name) + u" plain]";
    INFO(utf8(entry.name));
    CHECK(d.run(call.c_str()) == "error");
    CHECK(d.run(alone.c_str()) == "error");
  }
  CHECK(verbs == 228);
  CHECK(d.logs() == "||");
}

TEST_CASE("capability verbs: platform_ must name the live platform", "[script][dispatch]") {
  Dispatch d;
  // A script rebinds platform_ to another object's pointer (a table's
  // u_objectPointer, say): the verb answers error and the table is not
  // treated as a platform.
  d.ev->setVariable(S::platform_, U_val(static_cast<void*>(&d.table)), false);
  CHECK(d.run(u"[copy t]") == "error");
  d.ev->setVariable(S::platform_, U_val(7), false);
  CHECK(d.run(u"[copy t]") == "error");
  CHECK(d.logs() == "||");
  // The innermost binding decides: a local one hides the live global one.
  d.bindPlatform();
  CHECK(d.run(u"[let [[platform_ 5]] [copy t]]") == "error");
  CHECK(d.run(u"[copy t]") == "#[\"copied\"]");
  CHECK(d.logs() == "|copy 0;|");
  // The platform's own functions follow the same rule.
  d.ev->setVariable(S::platform_, U_val(static_cast<void*>(&d.table)), false);
  CHECK(d.run(u"[pwd]") == "error");
  CHECK(d.run(u"[window]") == "error");
}

TEST_CASE("capability verbs: an object that is gone is not called", "[script][dispatch]") {
  Dispatch d;
  auto* gone = new FakeObject({u"activeShowIdApi", u"setScrollPosXApi"});
  d.bind(u"gone", U_val::newObjectMap(S::table.get(), gone, gone));
  CHECK(d.run(u"[activeShowId gone]") == "7");
  delete gone;
  // Its map still holds both pointers; under the sanitizers a call through
  // them would be reported.
  CHECK(d.run(u"[activeShowId gone]") == "error");
  CHECK(d.run(u"[setScrollPosX gone 3]") == "error");
  // Nor is it told when its map goes.
  d.bind(u"gone", U_val());
}

// The script start-up: the globals it binds, the command it queues in GUI
// mode only, and the script-function file evaluated at start and again
// after each save, on a scratch application folder; a file that is broken,
// half written or holds more than one value leaves the definitions as they
// were, and says why.
#include <catch.hpp>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "app/application/startup/vey_script_startup.h"
#include "app/core/vey_gui_services.h"
#include "k/k_test_support.h"
#include "k/platform/k_conversation_api.h"
#include "k/win32/k_win32_platform.h"
#include "k/win32/win32_run_loop.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_format.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// Gives a value as text for comparing; with ~s in place of ~p, texts keep their quotes.
std::string shown(const U_val& v, const char16_t* format = u"~p") {
  U_val text(false, U::format(format, v));
  return u8(text.getWcsPermissive());
}

// A scratch application folder whose script-function file the test writes,
// a platform on it and an evaluator with the command queue bound.
struct ScriptFolder {
  // Declared before the platform and filled first, because the constructor writes the files under
  // this folder and then hands it to the platform.
  std::string root = newScratchFolder();
  std::unique_ptr<K_win32Platform> platform;
  U_evaluator* ev = new U_evaluator();
  U_array* queue = new U_array();
  Vey_guiServices* services = nullptr;

  explicit ScriptFolder(const std::string& functions) {
    writeText(root + "/k_sig", "");
    write(functions);
    platform = std::make_unique<K_win32Platform>(-1, -1, wide(root).c_str());
    // Bound before the test calls init_script_globals, which in GUI mode puts its command into
    // this queue. The fixture keeps its own reference and gives it up in the destructor.
    ev->setVariable(S::commandQueue_.get(), U_val(true, queue), false);
  }
  // The members are destroyed after this body, so the platform still exists while the services and
  // the evaluator go.
  ~ScriptFolder() {
    delete services;
    U::deleteEvaluator(ev);
    U_array::release(queue);
  }
  void write(const std::string& text) const { writeText(root + "/kml/vey_script_functions.us", text); }
  // Any evaluation error becomes the word "error". It does not stick: the next call starts afresh,
  // as when [playSound] fails and [probe] then gives 1.
  std::string eval(const char16_t* text) const {
    U_val out;
    ev->evaluateText(&out, text);
    return ev->hasError() ? "error" : shown(out);
  }
  // Turns the run loop until the condition holds; false when a generous
  // guard ran out first.
  bool runUntil(const std::function<bool()>& condition) const { return runLoopUntil(*platform, condition); }
};

size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  // Moves on by one character after each match, so overlapping matches count too.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Later saves redefine probe alone, so other, which stays 7, shows whether old definitions
// survive.
const char kFirst[] = "[progn [setq probe [lambda [] 1]] [setq other [lambda [] 7]]]";

}  // namespace

TEST_CASE("script start-up: the globals, and a queued command in GUI mode only", "[scriptStartup]") {
  for (bool gui : {false, true}) {
    INFO((gui ? "GUI mode" : "console mode"));
    ScriptFolder folder(kFirst);
    CHECK(Vey::init_script_globals(folder.ev, folder.platform.get(), gui, &folder.services) == 0);
    REQUIRE(folder.services);
    void* pointer = nullptr;
    // The script global must hold the very pointer that init_script_globals handed out; the caller
    // owns that object and deletes it.
    REQUIRE(folder.ev->lookupPointer(&pointer, S::internalCorvelGuiServices.get()) == Ok);
    CHECK(pointer == folder.services);
    if (gui) {
      REQUIRE(folder.queue->length() == 1);
      // The command waits in the queue as an unevaluated form; start-up itself does not run it.
      CHECK(shown(folder.queue->valAtIndex(0), u"~s") == "[progn [corvel]]");
    } else {
      CHECK(folder.queue->length() == 0);
    }
    U_val prefs;
    folder.ev->lookup(&prefs, S::stationPrefs_.get());
    REQUIRE(prefs.isMap());
    std::vector<std::string> keys;
    for (U_mapIterator it = prefs.getMapZ()->begin(); !it.atEnd(); it.next()) keys.push_back(it.getKey().toStdString());
    const std::vector<std::string> order = {"language", "distanceUnitsMetric", "moduleType", "username",
                                            "password", "emToPoints"};
    // The map gives its keys in the order they were put in, so this checks the order as well as
    // the names.
    CHECK(keys == order);
    CHECK(folder.eval(u"[valueAt stationPrefs_ 'language]") == "en");
    CHECK(folder.eval(u"[valueAt stationPrefs_ 'moduleType]") == "cobra18r2");
    // The key is present, as the list above shows, but its value is undefined.
    CHECK(folder.eval(u"[valueAt stationPrefs_ 'username]") == "undefined");
    U_val em;
    folder.ev->lookup(&em, S::emToPoints_.get());
    CHECK(em.isDouble());
    CHECK(shown(em) == "10.0");
    CHECK(u8(folder.ev->lookupWideText(S::pleaseCreateShow_.get())) == "||Please create a show and try again.");
    CHECK(u8(folder.ev->lookupWideText(S::eventIsNotAGroup_.get())) == "||Event is not a group.");
    std::string restricted = u8(folder.ev->lookupWideText(S::badRestrictedSymbolArrayCharacters_.get()));
    CHECK(restricted == " \"\\()<>#[],.'`{}|@");
    // The second set is the first without its final @: 18 characters against 17.
    CHECK(u8(folder.ev->lookupWideText(S::badSymbolArrayCharacters_.get())) == restricted.substr(0, 17));
    // The platform's built-ins, the entry built-ins and the file's functions.
    CHECK(folder.eval(u"[formatReference 12]") == "#12");
    CHECK(folder.eval(u"[playSound]") == "error");
    CHECK(folder.eval(u"[probe]") == "1");
    CHECK(folder.eval(u"[pwd]") != "error");
    U_val listener;
    folder.ev->lookup(&listener, S::apply_script_functions_listener.get());
    CHECK(listener.isDefined());
  }
}

TEST_CASE("emToPoints_ is the settings' number, and 5 when they lack one", "[scriptStartup]") {
  struct Case {
    const char16_t* prefs;
    double points;
  };
  // An integer is accepted and becomes a double. A text is not converted, so "10" gives 5, the
  // same as a missing key or settings that are undefined.
  const Case cases[] = {{u"{[emToPoints 10]}", 10.0},
                        {u"{[emToPoints 12.5]}", 12.5},
                        {u"{[emToPoints \"10\"]}", 5.0},
                        {u"{[language en]}", 5.0},
                        {u"undefined", 5.0}};
  for (const Case& c : cases) CHECK(Vey::emToPointsOf(U::read(c.prefs)) == c.points);
  CHECK(Vey::emToPointsOf(Vey::newDefaultStationPrefs()) == 10.0);
}

TEST_CASE("the script-function file is evaluated again after each save", "[scriptStartup][hotReload]") {
  ScriptFolder folder(kFirst);
  LogCapture log;
  Vey::init_script_globals(folder.ev, folder.platform.get(), false, &folder.services);
  CHECK(folder.eval(u"[probe]") == "1");
  // The evaluation at start has no file event, hence undefined; one made by a save logs a map
  // instead.
  CHECK(occurrences(log.text(), "apply_script_functions() evt: undefined") == 1);

  folder.write("[progn [setq probe [lambda [] 2]]]");
  // The change is noticed while the run loop turns, so the test has to turn it and cannot just
  // evaluate after writing.
  CHECK(folder.runUntil([&] { return folder.eval(u"[probe]") == "2"; }));
  CHECK(log.contains("apply_script_functions() evt: {"));
  // The new file does not mention other. It keeps its value because a save adds to the definitions
  // and does not clear them first.
  CHECK(folder.eval(u"[other]") == "7");

  struct Broken {
    const char* text;
    const char* why;
  };
  // The first text lacks its last closing bracket. The second holds two complete values, and
  // neither may take effect: probe must not become 4 nor other 5.
  const Broken broken[] = {
      {"[progn [setq probe [lambda [] 3]]", "does not read as a value"},
      {"[progn [setq probe [lambda [] 4]]] [setq other 5]", "holds more than one value"},
  };
  for (const Broken& b : broken) {
    INFO(b.text);
    // Marks the end of the log before the save, so that the searches below cannot match a message
    // from an earlier round.
    size_t before = log.text().size();
    folder.write(b.text);
    // Waits for the message, since a rejected save changes no value that could be waited for.
    CHECK(folder.runUntil([&] { return log.text().find(b.why, before) != std::string::npos; }));
    CHECK(log.text().find("kml/vey_script_functions.us not evaluated", before) != std::string::npos);
    CHECK(folder.eval(u"[probe]") == "2");
    CHECK(folder.eval(u"[other]") == "7");
  }

  // An error while the file is evaluated is logged with the file's name;
  // what was defined before stays.
  size_t before = log.text().size();
  // This file reads well, so it fails only when it runs. The unknown function comes first and
  // stops the progn before probe can become 6.
  folder.write("[progn [noSuchFunction 1] [setq probe [lambda [] 6]]]");
  CHECK(folder.runUntil(
      [&] { return log.text().find("evaluating kml/vey_script_functions.us failed", before) != std::string::npos; }));
  CHECK(folder.eval(u"[probe]") == "2");

  // A good save afterwards works as before.
  folder.write("[progn [setq probe [lambda [] 8]]]");
  // Shows that the failures before did not stop the watching of the file.
  CHECK(folder.runUntil([&] { return folder.eval(u"[probe]") == "8"; }));
}

TEST_CASE("a missing script-function file is reported and start-up goes on", "[scriptStartup]") {
  ScriptFolder folder("");
  // The fixture has written the file by now, so it is deleted before the start-up looks for it.
  std::remove((folder.root + "/kml/vey_script_functions.us").c_str());
  LogCapture log;
  CHECK(Vey::init_script_globals(folder.ev, folder.platform.get(), false, &folder.services) == 0);
  CHECK(log.contains("cannot be read"));
  // The built-in functions are bound although there was no file to evaluate.
  CHECK(folder.eval(u"[formatReference 3]") == "#3");
}

TEST_CASE("the tree's script-function file defines corvel, which hands its arguments to corvelApp", "[scriptStartup]") {
  std::string root = sourceTreeFile("");
  REQUIRE(!root.empty());
  // Drops the separator at the end of the root; the check above keeps size() - 1 from wrapping
  // round on an empty text.
  std::u16string folder = wide(root.substr(0, root.size() - 1));
  K_win32Platform platform(-1, -1, folder.c_str());
  U_evaluator* ev = new U_evaluator();
  LogCapture log;
  Vey_guiServices* services = nullptr;
  // No command queue is bound to this evaluator; none is needed, as nothing is queued outside GUI
  // mode.
  Vey::init_script_globals(ev, &platform, false, &services);
  CHECK_FALSE(log.contains("not evaluated"));
  CHECK_FALSE(log.contains("failed"));
  U_val out;
  // corvelApp is replaced by a function that returns its argument list, so the result of corvel
  // shows what was passed on. The arguments arrive evaluated: [array 1 2] has become [1 2].
  ev->evaluateText(&out, u"[progn [setq corvelApp [lambda [rest a] a]] [corvel 'noWindow [array 1 2] \"t\"]]");
  CHECK(shown(out, u"~s") == "[noWindow [1 2] \"t\"]");
  ev->evaluateText(&out, u"[corvel]");
  CHECK(shown(out, u"~s") == "[]");
  delete services;
  U::deleteEvaluator(ev);
}

TEST_CASE("the tree's script functions are redefined by a save, and kept over a broken one",
          "[scriptStartup][hotReload]") {
  const std::string path = sourceTreeFile("kml/vey_script_functions.us");
  REQUIRE(!path.empty());
  std::ifstream in(path, std::ios::binary);
  const std::string tree((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The new definition goes in just before this one, inside the file's outer form, so the file
  // still holds a single value.
  const std::string anchor = "  [setq safeGotoTime";
  REQUIRE(tree.find(anchor) != std::string::npos);
  auto withProbe = [&](int value) {
    std::string text = tree;
    text.insert(text.find(anchor), "  [setq corvelReloadProbe [lambda [] " + std::to_string(value) + "]]\n");
    return text;
  };

  // Works on a copy in the scratch folder, so the saves below leave the source tree alone.
  ScriptFolder folder(tree);
  LogCapture log;
  Vey::init_script_globals(folder.ev, folder.platform.get(), false, &folder.services);
  CHECK_FALSE(log.contains("not evaluated"));
  // Not defined before the first save, so the 2 seen later can only come from the reload.
  CHECK(folder.eval(u"[corvelReloadProbe]") == "error");
  CHECK(folder.eval(u"[safeDialogIfError undefined 5 \"unused\"]") == "5");

  folder.write(withProbe(2));
  CHECK(folder.runUntil([&] { return folder.eval(u"[corvelReloadProbe]") == "2"; }));

  // Saved half way: the file does not read, the error is logged and the
  // functions of the last good save stay.
  size_t before = log.text().size();
  std::string broken = withProbe(3);
  // Cuts from the last closing bracket to the end, which leaves the outer form open. The probe
  // giving 3 is complete inside it and still must not be applied.
  broken.erase(broken.rfind(']'));
  folder.write(broken);
  CHECK(folder.runUntil(
      [&] { return log.text().find("kml/vey_script_functions.us not evaluated", before) != std::string::npos; }));
  // That line alone says what is wrong with the file: the provider, which
  // reads it for the start-up, leaves its parse failure to it.
  const std::string since = log.text().substr(before);
  CHECK(since.find("failed to parse") == std::string::npos);
  // The first and the last match are the same place, so the message was logged once.
  CHECK(since.find("not evaluated") == since.rfind("not evaluated"));
  CHECK(folder.eval(u"[corvelReloadProbe]") == "2");
  U_val fan;
  folder.ev->lookup(&fan, U::internSymbol(u"safeMakeIntoFan"));
  CHECK(fan.isDefined());
}

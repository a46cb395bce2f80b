// The built-ins that format and read cell values, translate texts, reach the
// platform object's files, folders and clipboard, wait, read the clock, keep
// a command for replay and release native objects, called as scripts call
// them in an evaluator with the built-in table.
#include <catch.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "k/dom/k_platform_script_functions.h"
#include "k/script/k_operation_slots.h"
#include "k/script/k_timing_builtins.h"
#include "k/text/k_translate.h"
#include "k_test_support.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_live_objects.h"
#include "u/value/u_map.h"
#include "u/value/u_object_api.h"
#include "u/value/u_symbols.h"

namespace {

using K_operationSlots::Slot;

// A platform with a clipboard that keeps what was written and a desktop
// that writes down what it was asked to open.
class ScriptPlatform : public TestPlatform {
 public:
  // Starts empty, so reading before any write gives an empty text.
  std::u16string clipboardText;
  std::vector<std::u16string> opened;

  // Hands out a fresh new[] array with its own terminating 0, so a later write to the clipboard
  // cannot change a text already given out. An empty clipboard still gives a one-element array
  // holding the 0 and not null, which is how [clipboard] answers "" after [clearClipboard].
  char16_t* newClipboardWcs() override {
    char16_t* copy = new char16_t[clipboardText.size() + 1];
    std::copy(clipboardText.begin(), clipboardText.end(), copy);
    copy[clipboardText.size()] = 0;
    return copy;
  }
  // Takes exactly length units, so the text needs no terminating 0 and one inside it would be
  // kept.
  int writeClipboardWchars(const char16_t* text, uint32_t length) override {
    clipboardText.assign(text, length);
    return Ok;
  }
  // Copies the pathname, since the pointer is the caller's, and opens nothing. The answer ok
  // becomes the value of the script's exec call.
  void openFileWithDefaultApp(U_val* out, const char16_t* pathname) override {
    opened.emplace_back(pathname);
    *out = U_val(S::ok.get());
  }
};

// An evaluator with the built-in table; platform_ names the platform unless
// a case unbinds it.
struct Scripts {
  ScriptPlatform platform;
  U_evaluator* ev = new U_evaluator();

  Scripts() {
    installPlatformScriptFunctions(ev);
    bindPlatform();
  }
  // The evaluator is let go by release() and not by delete. This body runs before the members are
  // destroyed, so platform, to which platform_ may still point, is alive while the evaluator goes.
  ~Scripts() { ev->release(); }
  Scripts(const Scripts&) = delete;
  Scripts& operator=(const Scripts&) = delete;

  // The variable holds the bare address of the member, with no ownership. That is also why Scripts
  // cannot be copied: a copy would share ev, and its platform_ would still name the first object's
  // platform.
  void bindPlatform() { ev->setVariable(S::platform_, U_val(static_cast<void*>(&platform)), false); }
  // An undefined value takes the place of the pointer; the platform itself keeps its clipboard and
  // clock, so bindPlatform can bring the same one back.
  void unbindPlatform() { ev->setVariable(S::platform_, U_val(), false); }
  void bind(const char16_t* name, const U_val& value) { ev->setVariable(U::internSymbol(name), value, false); }

  // The answer in readable form, "!" and the message after an evaluation error.
  std::string run(const char16_t* text) {
    U_val out;
    U_val error;
    ev->evaluateReportingError(&out, U::read(text), &error);
    // The error is looked at before the answer, so a call that stopped evaluation reads "!Error."
    // while one that answers the symbol error reads plain error. The cases rely on this
    // difference.
    if (!error.isUndefined()) return "!" + U_string::toUtf8String(error.getWcsPermissive());
    // A text, however it is held, in quotes.
    if (const char16_t* held = out.isSymbol() ? nullptr : out.getWcsPermissive())
      return "\"" + U_string::toUtf8String(held) + "\"";
    return stringified(out);
  }
  // Gives the raw value for cases that bind it or look inside it. An evaluation error is not
  // reported here, so texts expected to fail belong in run.
  U_val value(const char16_t* text) {
    U_val out;
    ev->evaluateText(&out, text);
    return out;
  }

  // Starts the evaluation and counts the steps it takes to end.
  int steps(const char16_t* text, U_val* out) {
    ev->start(U::read(text));
    int n = 0;
    while (!ev->isDone() && n < 1000) {
      ev->step();
      ++n;
    }
    ev->getValue(out);
    return n;
  }
};

// A call and the answer expected in the form run() gives: texts in quotes, symbols bare,
// evaluation errors after "!".
struct Case {
  const char16_t* call;
  const char* answer;
};

// The cases run in order in one evaluator, so a later one sees what an earlier one did; the
// clipboard cases depend on that. CHECK lets the rest go on after a failure, and INFO names the
// call that failed.
void checkCases(Scripts& s, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    INFO(U_string::toUtf8String(c.call));
    CHECK(s.run(c.call) == c.answer);
  }
}

// Binary mode keeps the byte order mark and line ends as they are in the file. A file that cannot
// be opened reads as an empty string, so the checks on its content fail instead of this function.
std::string readFileBytes(const std::u16string& pathname) {
  std::ifstream in(U_string::toUtf8String(pathname.c_str()), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncation matters when a short text follows a long one: without it the tail of the earlier
// content would stay in the file. The stream closes on return, so the bytes are there for the next
// reader.
void writeFileBytes(const std::u16string& pathname, const std::string& bytes) {
  std::ofstream out(U_string::toUtf8String(pathname.c_str()), std::ios::binary | std::ios::trunc);
  out << bytes;
}

// An object that counts its releases.
class Releasable : public U_objectApi {
 public:
  int releases = 0;
  // Only counts and frees nothing, so the object can live on the test's stack and be asked for its
  // count after the release.
  int releaseObject(U_map*, void*) override {
    ++releases;
    return 0;
  }
  ~Releasable() override { U::forgetLiveObject(this); }
};

// An object that goes when its map lets it go, as native objects of scripts do.
class SelfDeleting : public U_objectApi {
 public:
  // The counter belongs to the test, because the object's own members cannot be read once it is
  // deleted.
  explicit SelfDeleting(int* deleted) : deleted_(deleted) {}
  int releaseObject(U_map*, void*) override {
    // Nothing may touch a member after this line; the constant returned below needs none. Objects
    // of this class must come from new.
    delete this;
    return 0;
  }
  // Answers itself for whatever name is asked. If a map still reached the object, a lookup would
  // therefore give a non-null pointer, so a null result shows that the map has let go.
  void* queryInterface(U_symbol*, U_map*, void*) override { return this; }
  ~SelfDeleting() override {
    ++*deleted_;
    U::forgetLiveObject(this);
  }

 private:
  int* deleted_;
};

}  // namespace

// Times are in milliseconds: 70009 is 70 s and 9 ms, so "70.009" or "01:10:009", and "3m15.5" is 3
// * 60000 + 15500 = 195500. "01:02:03:444" is 3600000 + 120000 + 3000 + 444 = 3723444.
TEST_CASE("format and read built-ins: edge cases by name", "[script][formats]") {
  Scripts s;
  // In these cases a time formatter answers an empty text for a value that is not a number, while
  // a reader follows its last argument: "" read as currency is 0.0 with :defaultIfInvalid and
  // error with :errorIfInvalid. A missing or extra argument also gives the symbol error and does
  // not stop the evaluation. Trimming takes the outer spaces and leaves the two between the words.
  checkCases(s, {
                    {u"[formatMsSf 70009]", "\"70.009\""},
                    {u"[formatMsSf 70000]", "\"70.0\""},
                    {u"[formatMsSf undefined]", "\"\""},
                    {u"[formatMsSf 'foo]", "\"\""},
                    {u"[formatMsOptionalHHcMMcSScFFF 70009]", "\"01:10:009\""},
                    {u"[formatMsOptionalHHcMMcSScFFF \"70009\"]", "\"\""},
                    {u"[formatCurrencyDashDollarPenny 10.999]", "\"$11.00\""},
                    {u"[formatCurrencyDashDollarPenny -10.999]", "\"-$11.00\""},
                    {u"[readCurrency \"\" :defaultIfInvalid]", "0.0"},
                    {u"[readCurrency \"\" :errorIfInvalid]", "error"},
                    {u"[readCurrency \"\"]", "error"},
                    {u"[readCurrency \"1\" :errorIfInvalid 3]", "error"},
                    {u"[readMsHHcMMcSScFFF \"01:02:03:444\" :defaultIfInvalid]", "3723444"},
                    {u"[readMsHHcMMcSScFFF \"3m15.5  \" :defaultIfInvalid]", "195500"},
                    {u"[readMsHHcMMcSScFFF \"15.5  \" :defaultIfInvalid]", "15500"},
                    {u"[readString \"  two  words \" :errorIfInvalid]", "\"two  words\""},
                    {u"[readOptionalString \"\" :errorIfInvalid]", "undefined"},
                    {u"[readOptionalString 99 :errorIfInvalid]", "error"},
                    {u"[readReference \"\" :errorIfInvalid]", "error"},
                    {u"[readOptionalReference \"#1.2\" :errorIfInvalid]", "undefined"},
                    {u"[isWhitespace \" \"]", "true"},
                    {u"[isWhitespace \" \" 1]", "error"},
                    {u"[removeWchars \"a-b-c\" \"-\"]", "\"abc\""},
                    {u"[removeWchars \"a-b-c\"]", "error"},
                    // A formatter of a column is handed the row after the value.
                    {u"[formatMsSf 70009 '{[time 1]}]", "\"70.009\""},
                    {u"[formatNumberArraySpecial [1 2] {[time 1]}]", "\"1 2\""},
                    {u"[formatSymbolArraySpecial [a b] {}]", "\"a b\""},
                });
}

TEST_CASE("format built-ins: the error cell and the formatters that take the value as written", "[script][formats]") {
  Scripts s;
  // The variable has a value on purpose: a formatter that evaluated its argument would put 7 in
  // the cell and not the symbol name.
  s.bind(u"name", U_val(7));
  U_val cell = s.value(u"[formatQuoteAsKmlTdTextWithErrorClass name]");
  REQUIRE(cell.isArray());
  U_array* td = cell.getArrayZ();
  // The cell is tag, attributes, content. The length must hold before the elements are read by
  // index, hence REQUIRE and not CHECK.
  REQUIRE(td->length() == 3);
  CHECK(td->symbolAtIndexZ(0) == S::td.get());
  // The symbol itself, not the variable's value.
  CHECK(U_string::toUtf8String(td->elementAsValue(2).getWcsPermissive()) == "name");
  U_array* attributes = td->elementAsValue(1).getArrayZ();
  REQUIRE(attributes);
  CHECK(attributes->symbolAtIndexZ(0) == S::n_class.get());
  // The attributes are themselves an array: the class symbol first, then a map of flags in which
  // error is true.
  U_map* flags = attributes->mapAtIndexZ(1);
  REQUIRE(flags);
  CHECK(stringified(flags->valAtKey(S::error.get())) == "true");
}

TEST_CASE("translation built-ins: tables, holes, phrases and bad arguments", "[script][translation]") {
  Scripts s;
  // A key starts with "||" and its translation does not. The entry with undefined is a hole:
  // "||grape" then answers "grape", the key without its mark.
  s.bind(u"fruit", s.value(u"[translationTable {[\"||apple\" \"pomme\"][\"||grape\" undefined]"
                           u"[\"||twinkie\" \"Sponge Cake\"]}]"));
  // Keys here are the pieces of text around a {{ }} part. "||Unhide columns (" and ") grape" are
  // looked up separately, and the part between them is handled on its own.
  s.bind(u"columns", s.value(u"[translationTable {[\"||Unhide columns (\" \"Unhidesy columnssy (\"]"
                             u"[\") grape\" \") grapesy\"][\"||apple\" \"pomme\"]}]"));
  // One key is the start of the other. In "Effect Effect Time" the second Effect must be taken
  // together with Time; matching the short key there would leave "Time" untranslated.
  s.bind(u"effects", s.value(u"[translationTable {[\"Effect Time\" \"EFFECT TIME\"][\"Effect\" \"EFFECT\"]}]"));
  // A value in {{ }} is put in as it is, so {{7}} gives 7, while {{||apple}} is translated first
  // and gives pomme. Text without an entry loses its mark and stays otherwise unchanged, and
  // phrases keep their runs of spaces. Bad arguments to these three stop the evaluation with a
  // message, whereas localize answers the symbol error.
  checkCases(s, {
                    {u"[translate \"||apple\" fruit]", "\"pomme\""},
                    {u"[translate \"||grape\" fruit]", "\"grape\""},
                    {u"[translate \"peach\" fruit]", "\"peach\""},
                    {u"[translatePhrase \"grape and ||apple pie\" fruit]", "\"grape and pomme pie\""},
                    {u"[translatePhrase \"  grape   and  ||apple   pie \" fruit]", "\"  grape   and  pomme   pie \""},
                    {u"[translate \"||Unhide columns ({{7}})\" columns]", "\"Unhidesy columnssy (7)\""},
                    {u"[translate \"||Hide columns ({{7}})\" columns]", "\"Hide columns (7)\""},
                    {u"[translate \"||Unhide columns ({{||apple}}) grape\" columns]",
                     "\"Unhidesy columnssy (pomme) grapesy\""},
                    {u"[translatePhrase \"Effect Effect Time\" effects]", "\"EFFECT EFFECT TIME\""},
                    {u"[translate \"||apple\"]", "!Bad arguments to translate()."},
                    {u"[translate {} fruit]", "!Bad arguments to translate()."},
                    {u"[translatePhrase \"apple\"]", "!Bad arguments to translatePhrase()."},
                    {u"[translationTable \"apple\"]", "!Bad arguments to translationTable()."},
                    {u"[localize 5]", "error"},
                });
  // localize uses the table of the context's handle.
  s.bind(u"translationTableHandle_", s.value(u"[array fruit 'fr]"));
  CHECK(s.run(u"[localize \"||apple\"]") == "\"pomme\"");
  // The handle stays bound, so the error that follows comes from the missing platform alone.
  s.unbindPlatform();
  CHECK(s.run(u"[localize \"||apple\"]") == "error");
}

TEST_CASE("supported language codes: the sixteen symbols and nothing else", "[script][translation]") {
  for (const char16_t* code : {u"ja", u"zhHans", u"zhHant", u"ru", u"de", u"fr", u"es", u"pt", u"it", u"qc", u"en",
                               u"fi", u"mt", u"nl", u"tr", u"pl"}) {
    INFO(U_string::toUtf8String(code));
    // The argument is an interned symbol, not a text, so each code is interned first.
    CHECK(K_translate::isSupportedLanguageCode(U::internSymbol(code)));
  }
  // A language's full name, a code outside the list and a null symbol are all refused; the last
  // shows that a caller may pass null without checking first.
  CHECK_FALSE(K_translate::isSupportedLanguageCode(U::internSymbol(u"english")));
  CHECK_FALSE(K_translate::isSupportedLanguageCode(U::internSymbol(u"ko")));
  CHECK_FALSE(K_translate::isSupportedLanguageCode(nullptr));
}

TEST_CASE("platform-object built-ins: shapes, platform_ and the clipboard", "[script][platform]") {
  Scripts s;
  // The first twelve calls have a wrong number or kind of arguments and answer error. The last
  // four form a sequence: set, read back, clear, read empty. The accented letter shows that a
  // character outside ASCII survives the way to the clipboard and back.
  checkCases(s, {
                    {u"[clipboard 1]", "error"},
                    {u"[pwd 1]", "error"},
                    {u"[appDirectory \"x\"]", "error"},
                    {u"[clearClipboard 1]", "error"},
                    {u"[cd 5]", "error"},
                    {u"[cd]", "error"},
                    {u"[setClipboard 5]", "error"},
                    {u"[readTextFile]", "error"},
                    {u"[readTextFile \"a\" 'utf8 3]", "error"},
                    {u"[readBinaryFile]", "error"},
                    {u"[csvFromFile 5]", "error"},
                    {u"[valueFromFile \"a\" 5]", "error"},
                    {u"[setClipboard \"h\u00e9llo\"]", "ok"},
                    {u"[clipboard]", "\"h\u00e9llo\""},
                    {u"[clearClipboard]", "ok"},
                    {u"[clipboard]", "\"\""},
                });
  s.unbindPlatform();
  // These calls are well formed, so platform_ being undefined is the one reason left for them to
  // fail.
  checkCases(s, {
                    {u"[cd \"folder\"]", "error"},
                    {u"[clipboard]", "error"},
                    {u"[absolutePath \"a\"]", "error"},
                    {u"[exec \"a.txt\"]", "error"},
                });
}

TEST_CASE("exec hands the desktop a file, never an option", "[script][platform]") {
  Scripts s;
  // A leading dash could be taken for an option by the program that opens the file, so both "-x"
  // and "--help" must be refused.
  CHECK(s.run(u"[exec \"-x\"]") == "error");
  CHECK(s.run(u"[exec \"--help\"]") == "error");
  CHECK(s.run(u"[exec \"\"]") == "error");
  CHECK(s.run(u"[exec 5]") == "error");
  // Checked before the good call: the refusals must happen ahead of openFileWithDefaultApp, which
  // would have noted the pathname.
  CHECK(s.platform.opened.empty());
  CHECK(s.run(u"[exec \"show.pdf\"]") == "ok");
  CHECK(s.platform.opened == std::vector<std::u16string>{u"show.pdf"});
}

TEST_CASE("operation slots: empty answers error and logs once, filled runs the owner's operation",
          "[script][platform]") {
  Scripts s;
  // Slots are filled without an object to hold them, so what another test put there would still be
  // in place. Emptying both and forgetting which were logged gives the test a known start.
  K_operationSlots::fill(Slot::effectEditorCommand, nullptr);
  K_operationSlots::fill(Slot::vdlPreviewer, nullptr);
  K_operationSlots::resetLoggedSlots();
  {
    LogCapture log;
    CHECK(s.run(u"[vdlPreviewer 1]") == "error");
    CHECK(s.run(u"[vdlPreviewer 1]") == "error");
    const std::string line = "vdlPreviewer: not available";
    size_t first = log.text().find(line);
    CHECK(first != std::string::npos);
    // The search goes on one character past the first hit and must find nothing: two calls, one
    // line in the log.
    CHECK(log.text().find(line, first + 1) == std::string::npos);
  }
  // ee and effectEditorCommand share the slot.
  std::vector<std::string> seen;
  // The operation holds a reference to seen, a local of this test, so the slot has to be emptied
  // before the test ends. It answers by setting the evaluator's value, not by returning one.
  K_operationSlots::fill(Slot::effectEditorCommand, [&seen](K_platformApi* platform, U_evaluator* ev, U_array* args) {
    seen.push_back(stringified(U_val(true, args)) + (platform ? " platform" : ""));
    ev->setValue(U_val(S::ok.get()));
  });
  CHECK(s.run(u"[ee 'setVdl \"x\"]") == "ok");
  CHECK(s.run(u"[effectEditorCommand 'setVdl \"x\"]") == "ok");
  REQUIRE(seen.size() == 2);
  CHECK(seen[0] == seen[1]);
  // The arguments arrive evaluated, so the quote before setVdl is gone, and without the name of
  // the built-in. That is why the two calls leave equal entries.
  CHECK(seen[0] == "[setVdl \"x\"] platform");
  // Without platform_ the operation is not asked.
  s.unbindPlatform();
  CHECK(s.run(u"[ee 'setVdl \"x\"]") == "error");
  CHECK(seen.size() == 2);
  K_operationSlots::fill(Slot::effectEditorCommand, nullptr);

  // The application object's slot has a setter of its own.
  K_operationSlots::setCorvelAppOperation(
      [](K_platformApi*, U_evaluator* ev, U_array*) { ev->setValue(U_val(S::ok.get())); });
  // Needed because the binding was removed above, and a filled slot is not asked without
  // platform_.
  s.bindPlatform();
  CHECK(s.run(u"[corvelApp]") == "ok");
  K_operationSlots::setCorvelAppOperation(nullptr);
  CHECK(s.run(u"[corvelApp]") == "error");
  // One text for the browser's address, before the slot is asked.
  CHECK(s.run(u"[openBrowserWithUrl 5]") == "error");
}

TEST_CASE("sleep waits a step at a time until the deadline", "[script][timing]") {
  Scripts s;
  U_val out;
  // The evaluator spends steps of its own on a call, so the count for sleep 0 serves as the
  // measure and the test need not know the number.
  int atOnce = s.steps(u"[sleep 0]", &out);
  CHECK(stringified(out) == "ok");
  // A negative time ends on the wait's first step: one step more.
  CHECK(s.steps(u"[sleep -1]", &out) == atOnce + 1);
  CHECK(stringified(out) == "ok");

  // With the clock held, the evaluation goes on step after step.
  s.platform.clock = 100.0;
  s.ev->start(U::read(u"[sleep 0.5]"));
  // Twenty steps are far more than the call needs by itself, so an evaluation still not done must
  // be waiting on the clock.
  for (int i = 0; i < 20; ++i) s.ev->step();
  CHECK_FALSE(s.ev->isDone());
  s.platform.clock = 100.5;  // deadline - now is 0: not yet
  s.ev->step();
  s.ev->step();
  CHECK_FALSE(s.ev->isDone());
  s.platform.clock = 100.6;
  // Bounded, so a wait that misses its deadline fails at the REQUIRE below and does not loop
  // forever.
  for (int i = 0; i < 5 && !s.ev->isDone(); ++i) s.ev->step();
  REQUIRE(s.ev->isDone());
  s.ev->getValue(&out);
  CHECK(stringified(out) == "ok");
  CHECK_FALSE(s.ev->hasError());

  // Unlike the file and clipboard built-ins, these two stop the evaluation when their arguments
  // are bad. The last case reads 100.6 because the clock still stands where the wait left it.
  checkCases(s, {
                    {u"[sleep \"x\"]", "!Error."},
                    {u"[sleep]", "!Error."},
                    {u"[elapsed 1]", "!Error."},
                    {u"[elapsed]", "100.6"},
                });
  // A clock that cannot be read stops the wait.
  s.platform.clockWorks = false;
  CHECK(s.run(u"[sleep 1]") == "!Error.");
  CHECK(s.run(u"[elapsed]") == "!Error.");
  // The clock works again, so the error after unbinding can come only from the missing platform.
  s.platform.clockWorks = true;
  s.unbindPlatform();
  CHECK(s.run(u"[sleep 1]") == "!Error.");
}

TEST_CASE("elapsed reads a clock that does not go back", "[script][timing]") {
  Scripts s;
  s.platform.clock = 5.0;
  double first = s.value(u"[elapsed]").getDoubleZ();
  s.platform.clock = 5.25;
  double second = s.value(u"[elapsed]").getDoubleZ();
  // 5.0 has an exact binary form, so comparing doubles for equality is sound here.
  CHECK(first == 5.0);
  CHECK(second >= first);
}

TEST_CASE("replay: a saved command comes back whole, a damaged file queues nothing", "[script][timing]") {
  Scripts s;
  const std::u16string pathname = K_timing::replayPathname();
  REQUIRE_FALSE(pathname.empty());
  // The path is the one the built-ins themselves use, so a file left by an earlier run would make
  // the first replay succeed.
  std::filesystem::remove(U_string::toUtf8String(pathname.c_str()));
  s.bind(u"commandQueue_", U_val::newArray());
  // Evaluates the variable anew on each call, so it shows the queue as it is at that moment.
  auto queued = [&s] { return stringified(s.value(u"commandQueue_")); };

  CHECK(s.run(u"[replay]") == "error");
  CHECK(queued() == "[]");

  CHECK(s.run(u"[saveForReplay '[print \"\u00e9\"]]") == "ok");
  std::string bytes = readFileBytes(pathname);
  // rfind with position 0 looks at the start only: the file must begin with the UTF-8 byte order
  // mark. The next check finds the accented letter as its two UTF-8 bytes.
  CHECK(bytes.rfind("\xEF\xBB\xBF", 0) == 0);
  CHECK(bytes.find("\xC3\xA9") != std::string::npos);
  // The per-user temp folder is the user's alone.
  std::filesystem::perms perms =
      std::filesystem::status(std::filesystem::path(U_string::toUtf8String(pathname.c_str())).parent_path())
          .permissions();
  // Masks out the two write bits that matter, so the folder's other permissions may be anything. A
  // folder others can write to would let them replace the command that replay queues.
  CHECK((perms & (std::filesystem::perms::group_write | std::filesystem::perms::others_write)) ==
        std::filesystem::perms::none);
  CHECK(s.run(u"[replay]") == "ok");
  // The command is added as one element and is not evaluated: the queue holds the list [print ...]
  // itself.
  CHECK(queued() == "[[print \"\u00e9\"]]");

  checkCases(s, {
                    {u"[saveForReplay 5]", "error"},
                    {u"[saveForReplay]", "error"},
                    {u"[saveForReplay '[a] '[b]]", "error"},
                });

  // Damaged files: cut short, more than one value, a huge line, nesting past
  // the reader's limit, and no file at all.
  const std::vector<std::string> damaged = {
      "\xEF\xBB\xBF[print \"x",
      "[print 1] [print 2]",
      "[print \"" + std::string(2 * 1024 * 1024, 'a') + "\"]",
      std::string(5000, '[') + std::string(5000, ']'),
      "",
  };
  // Each content replaces the file whole, and each must answer error without adding to the queue.
  // "[print 1] [print 2]" is the subtle one: its first value reads well, but a second follows it.
  for (const std::string& content : damaged) {
    // One of the contents is over two million characters long, so the message shows just its first
    // 40.
    INFO(content.substr(0, 40));
    writeFileBytes(pathname, content);
    CHECK(s.run(u"[replay]") == "error");
  }
  // Still the single command from the good replay, so none of the damaged files added even a part.
  CHECK(queued() == "[[print \"\u00e9\"]]");

  // Without a queue nothing is read into one.
  CHECK(s.run(u"[saveForReplay '[x]]") == "ok");
  s.bind(u"commandQueue_", U_val());
  CHECK(s.run(u"[replay]") == "error");
  std::filesystem::remove(U_string::toUtf8String(pathname.c_str()));
}

TEST_CASE("destroy releases the object once and leaves the map carrying nothing", "[script][timing]") {
  Scripts s;
  Releasable object;
  // The object is passed twice, once as the pointer the map carries and once as the api used to
  // release it. Both must be gone after destroy, and both are checked below.
  U_val map(false, U_map::newObjectMap(U::internSymbol(u"thing"), &object, &object));
  s.bind(u"thing", map);
  // The order matters: the second destroy of the same map finds nothing to release and answers
  // error, so the count stays at 1.
  checkCases(s, {
                    {u"[destroy {}]", "error"},
                    {u"[destroy]", "error"},
                    {u"[destroy thing]", "ok"},
                    {u"[destroy thing]", "error"},
                });
  CHECK(object.releases == 1);
  // Both variables start non-null, so the checks show that the calls wrote null and did not just
  // leave them alone.
  void* pointer = &object;
  U_objectApi* api = &object;
  CHECK(map.getMapZ()->getObjectPointer(&pointer) == Ok);
  CHECK(pointer == nullptr);
  map.getMapZ()->getObjectApi(&api);
  CHECK(api == nullptr);
  CHECK(U::apiFromObjectMap(map.getMapZ(), U::internSymbol(u"anyApi")) == nullptr);
}

TEST_CASE("destroy of an object that frees itself: the map reaches nothing afterwards", "[script][timing]") {
  Scripts s;
  int deleted = 0;
  // The test must not delete this object: destroy leads to releaseObject, which does.
  auto* object = new SelfDeleting(&deleted);
  U_val map(false, U_map::newObjectMap(U::internSymbol(u"thing"), object, object));
  s.bind(u"thing", map);
  // Both names refer to one map, so what destroy clears under thing is cleared under alias too.
  s.bind(u"alias", map);
  CHECK(s.run(u"[destroy thing]") == "ok");
  CHECK(deleted == 1);
  // The same map under another name: nothing to release, nothing to ask.
  CHECK(s.run(u"[destroy alias]") == "error");
  // A built-in that asks the object for an interface must find none. Had the map kept the old
  // pointer, this call would reach freed memory.
  CHECK(s.run(u"[activeShowId alias]") == "error");
  CHECK(U::apiFromObjectMap(map.getMapZ(), U::internSymbol(u"activeShowIdApi")) == nullptr);
  CHECK(deleted == 1);
}

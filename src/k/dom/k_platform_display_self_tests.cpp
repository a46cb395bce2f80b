// Built-in self-tests of the platform script functions that build documents:
// display and print on the headless platform, run as scripts. A platform of
// the tests records the files its providers read, the windows it makes and
// the save dialogs it shows (each one cancelled). Each test answers 0 when
// every check holds.
#include <string>
#include <vector>

#include "k/dom/k_call_logger_api.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_null_window.h"
#include "k/dom/k_platform_script_functions.h"
#include "k/platform/k_null_platform.h"
#include "u/base/u_unit_test.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_self_test_checks.h"
#include "u/value/u_map.h"
#include "u/value/u_object_api.h"
#include "u/value/u_symbols.h"

namespace {

// Runs script texts such as [display "hello"] and [print "hello"] in an interpreter bound to a
// headless platform, then checks the answered value, the window or document reached through it,
// and what the platform recorded. ScriptedPlatform ties the interpreter to the recording platform;
// testPrinterApi alone calls the C++ interfaces without a script. Each check adds to a failure
// sum, and a test returns early where later steps need what the check was for. Records add up over
// a platform's life, so the order of scripts and checks within a test matters.
class MyRecordingPlatform : public K_nullPlatform {
 public:
  // Pathnames in the order asked for, duplicates kept. The tests don't clear this list, so a count
  // covers the reads since the platform was made.
  std::vector<std::u16string> filesRead;
  // One entry for each createWindow call. A test clears it just before a script to find that
  // script's window at index 0.
  std::vector<uint32_t> windowStyles;
  int saveDialogs = 0;
  // The filter and extension of the latest dialog only; a null argument is kept as an empty text.
  std::u16string dialogFilter;
  std::u16string dialogExtension;

  int newReadBinaryFile(uint8_t** outBytes, uint32_t* outLength, const char16_t* pathname) override {
    // Recorded before the base class reads, so a file that turns out to be missing counts as asked
    // for too. A null pathname is passed on but can't be stored in a string.
    if (pathname) filesRead.emplace_back(pathname);
    return K_nullPlatform::newReadBinaryFile(outBytes, outLength, pathname);
  }
  K_windowApi* createWindow(bool visible, uint32_t styleFlags, K_windowApi* parent) override {
    // The flags are noted as requested, whatever the base class then answers.
    windowStyles.push_back(styleFlags);
    return K_nullPlatform::createWindow(visible, styleFlags, parent);
  }
  int getFilenameToSave(char16_t*, int, const char16_t* filter, const char16_t*, const char16_t*,
                        const char16_t* defaultExtension, const char16_t*, int, int*, K_windowApi*) override {
    // The count goes up before the cancelling answer of 1, and the name buffer and index are left
    // untouched. print turns that answer into error, which testPrintHeadless expects.
    ++saveDialogs;
    // Assigning a null pointer to a std::u16string is undefined, hence the empty text in its
    // place.
    dialogFilter = filter ? filter : u"";
    dialogExtension = defaultExtension ? defaultExtension : u"";
    return 1;
  }

  // How many files read so far end with the name.
  int readCount(const char16_t* name) const {
    const std::u16string suffix(name);
    int count = 0;
    // Comparing only the end lets a name match whatever directory stands in front:
    // "dir/kml/one.kss" has 15 characters and "kml/one.kss" 11, so the comparison starts at 4. The
    // size test must come first, because the unsigned subtraction would wrap for a shorter file
    // name.
    for (const std::u16string& file : filesRead)
      if (file.size() >= suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0)
        ++count;
    return count;
  }
};

// The platform with an interpreter that reaches it through platform_.
struct ScriptedPlatform {
  // The destructor body runs before the members are destroyed, so the evaluator is released while
  // the platform that platform_ points to still stands.
  K_platformHolder<MyRecordingPlatform> platform{new MyRecordingPlatform()};
  U_evaluator* evaluator = new U_evaluator();

  ScriptedPlatform() {
    // platform_ holds a bare pointer, not a reference. The script functions look the platform up
    // through this variable at each call, so it has to be set before the first run.
    evaluator->setVariable(S::platform_, U_val(static_cast<void*>(platform.get())), false);
    installPlatformScriptFunctions(evaluator, platform.get());
  }
  ~ScriptedPlatform() { evaluator->release(); }
  // A copy would release the same evaluator a second time.
  ScriptedPlatform(const ScriptedPlatform&) = delete;
  ScriptedPlatform& operator=(const ScriptedPlatform&) = delete;

  // Runs share one evaluator, so a variable such as S::a set between two runs is seen by the later
  // one.
  U_val run(const char16_t* text) {
    U_val out;
    evaluator->evaluateText(&out, text);
    return out;
  }
};

// Null when the script answered something other than a map, such as the symbol error. The pointer
// is borrowed from the object map, so callers keep the U_val in a local for as long as they use
// the window.
K_windowApi* windowOf(const U_val& value) {
  return value.isMap() ? static_cast<K_windowApi*>(U::apiFromObjectMap(value.getMapZ(), S::windowApi.get())) : nullptr;
}

// The same map that answers windowOf can answer here too: testDisplay asks one value for both its
// window and its document. The pointer is borrowed in the same way.
K_domApi* documentOf(const U_val& value) {
  return value.isMap() ? static_cast<K_domApi*>(U::apiFromObjectMap(value.getMapZ(), S::domApi.get())) : nullptr;
}

// The callers pass the lengths 4 and 3 by hand, so a sheet added to either list needs those counts
// changed as well.
const char16_t* const kTableSheets[] = {u"kml/k_scroll_bar_style.kss", u"kml/k_table_style01.kss",
                                        u"kml/k_table_style01b.kss", u"kml/k_table_style01c.kss"};
const char16_t* const kDialogSheets[] = {u"kml/k_dialog_style01.kss", u"kml/k_dialog_style01b.kss",
                                         u"kml/k_dialog_style01c.kss"};

// Each sheet read once (read: true) or never.
int expectSheets(const MyRecordingPlatform& platform, const char16_t* const* sheets, size_t count, bool read) {
  // The comparison is exact: with read true, a sheet read twice fails just as one not read at all.
  // The sheet's name is the label of its check.
  int failed = 0;
  for (size_t i = 0; i < count; ++i) failed += testInt(platform.readCount(sheets[i]), read ? 1 : 0, sheets[i]);
  return failed;
}

int recordedCount(const K_nullPlatform& platform, const char16_t* name) {
  const U_array* records = platform.lastWindowRecording();
  // -1 keeps a missing recording apart from a recording without the operation, which gives 0.
  return records ? K_callLoggerApi::countRenderOps(name, records) : -1;
}

}  // namespace

int K_platformScript::testPrintHeadless() {
  ScriptedPlatform s;
  // cd answers ok as well, so the text alone proves little; the two counts below show that print
  // did its work.
  int failed = testStringified(s.run(u"[progn [cd [appDirectory]] [print \"hello default kml!\" \"x.pdf\"]]"), u"ok");
  failed += testInt(recordedCount(*s.platform, u"beginPdfDocument"), 1, u"one PDF document begun");
  failed += testInt(recordedCount(*s.platform, u"addContentRenderOp"), 1, u"one text drawn");
  // The recording checked above stays readable although the printer's window no longer counts.
  failed += testInt(s.platform->windowCount(), 0, u"the printer made for it is gone");
  // Without a file name the save dialog asks once; cancelled, print fails.
  failed += testStringified(s.run(u"[print \"hello\"]"), u"error");
  // The count runs from the start of the test, so 1 also shows that the first print, which had a
  // file name, opened no dialog.
  failed += testInt(s.platform->saveDialogs, 1, u"one save dialog");
  // Each pair of backslashes in the literal is one character: the filter is a label, one
  // backslash, the pattern, then two closing backslashes.
  failed += testWcscmp(s.platform->dialogFilter.c_str(), u"PDF files\\*.pdf\\\\");
  failed += testWcscmp(s.platform->dialogExtension.c_str(), u"pdf");
  failed += testStringified(s.run(u"[print]"), u"error");
  failed += testStringified(s.run(u"[print 12 \"x.pdf\"]"), u"error");
  return failed ? 1 : 0;
}

// A printer of the platform lays a document of a text out on one PDF page.
int K_domApi::testPrinterApi() {
  K_platformHolder<K_nullPlatform> platform(K_nullPlatform::create());
  K_printerApi* printer = platform->createPrinter();
  if (testCheck(printer && printer->dom(), u"a printer with a document")) return 1;
  // The document is reached through the printer and is used only until the printer is released
  // below.
  K_domApi* document = printer->dom();
  U_map* node = nullptr;
  int failed = testInt(K_platformScript::newDisplayNode(*platform, document, &node, U_val(u"page one"), false, false),
                       Ok, u"a node");
  if (node) {
    // The document has to receive the node before this function gives up its own reference.
    document->setDocument(node, true);
    K_domApi::releaseNode(&node);
  }
  uint8_t* bytes = nullptr;
  // Starts at a value other than 0, so that the check below proves printToFile wrote the length.
  uint32_t length = 99;
  failed += testInt(printer->printToFile(&bytes, &length, S::en.get(), 1, 1), Ok, u"printToFile");
  failed += testInt(length, 0, u"the headless PDF is empty");
  delete[] bytes;
  // The log is another interface of the printer object itself, so it can be read only before
  // K_releasePrinter.
  auto* log = dynamic_cast<K_callLoggerApi*>(printer);
  failed += testCheck(log != nullptr, u"the printer logs its calls");
  if (log) {
    failed += testInt(log->renderOpCount(u"beginPdfDocument"), 1, u"one document");
    U_array* drawn = log->renderOpArguments(u"addContentRenderOp", 0);
    // A text value stringifies with its quotes, which is why they are part of the expected text.
    // Without a recorded call an undefined value is compared, and the check fails instead of
    // reading through null.
    failed += testStringified(drawn ? U_val(drawn->valAtIndex(0)) : U_val(), u"\"page one\"");
  }
  K_releasePrinter(&printer);
  // Only texts and kml arrays display; with one of document and node missing
  // nothing is built.
  failed += testInt(K_platformScript::newDisplayNode(*platform, nullptr, nullptr, U_val(u"x"), false, false), Ok,
                    u"a text checks");
  // With both document and node null, newDisplayNode only judges the value: the text and the kml
  // array answer Ok, the number answers 1.
  U_val kml = U_val::newArray({U_val(S::kml.get())});
  failed += testInt(K_platformScript::newDisplayNode(*platform, nullptr, nullptr, kml, false, false), Ok,
                    u"a kml array checks");
  failed += testInt(K_platformScript::newDisplayNode(*platform, nullptr, nullptr, U_val(5), false, false), 1,
                    u"a number does not");
  // The same text that passed above is refused here, because a node is asked for and there is no
  // document to build it in.
  failed += testInt(K_platformScript::newDisplayNode(*platform, nullptr, &node, U_val(u"x"), false, false), 1,
                    u"no document");
  return failed ? 1 : 0;
}

// print with the headless printer: the text drawn, quiet opens nothing.
int K_domApi::testPrintStringNullPrinter() {
  ScriptedPlatform s;
  int failed = testStringified(s.run(u"[print \"null printer\" \"a.pdf\" 'quiet 'de]"), u"ok");
  const U_array* records = s.platform->lastWindowRecording();
  failed += testCheck(records != nullptr, u"a recording kept");
  failed += testInt(recordedCount(*s.platform, u"addContentRenderOp"), 1, u"the line drawn once");
  failed += testInt(K_callLoggerApi::countRenderOps(u"beginPdfDocument", records), 1, u"one document");
  failed += testInt(s.platform->saveDialogs, 0, u"no dialog with a file name");
  return failed ? 1 : 0;
}

// One platform serves the whole test, and its sheet counts add up. The table sheets are therefore
// checked right after the first display, and the dialog sheets once before and once after the
// display that asks for them.
int K_domApi::testDisplay() {
  ScriptedPlatform s;
  int failed = testStringified(s.run(u"[display]"), u"error") + testStringified(s.run(u"[display 5]"), u"error");
  // Both failing calls must leave nothing behind, which also makes the later count of 1 belong to
  // "hello" alone.
  failed += testInt(s.platform->windowCount(), 0, u"no window for a failed display");
  U_val shown = s.run(u"[display \"hello\"]");
  K_windowApi* window = windowOf(shown);
  failed += testCheck(window != nullptr, u"display answers the window");
  failed += testInt(s.platform->windowCount(), 1, u"one window");
  failed += testCheck(window && window->visible(), u"the window is visible");
  failed += expectSheets(*s.platform, kTableSheets, 4, true);
  failed += expectSheets(*s.platform, kDialogSheets, 3, false);
  K_domApi* document = documentOf(shown);
  failed += testCheck(document && document->findNodeWithTag(nullptr, S::body.get()), u"a document with a body");
  U_val hidden = s.run(u"[display \"quiet\" :doNotSetVisible :dialogKss]");
  failed += testCheck(windowOf(hidden) && !windowOf(hidden)->visible(), u":doNotSetVisible");
  failed += expectSheets(*s.platform, kDialogSheets, 3, true);
  // The window options are style bits of the new window.
  s.platform->windowStyles.clear();
  U_val styled = s.run(u"[display \"x\" :noTitle :thinBorder]");
  failed += testInt(s.platform->windowStyles.size(), 1, u"one window made");
  // :noTitle is bit 1 and :thinBorder bit 4, so the flags are 5. The guard avoids reading index 0
  // of an empty list when the check before it has failed.
  if (!s.platform->windowStyles.empty()) failed += testInt(s.platform->windowStyles[0], 1 | 4, u"style bits");
  s.platform->windowStyles.clear();
  // The value after :visible belongs to that keyword. The four flags add up to 1 + 2 + 4 + 8 = 15.
  U_val made = s.run(u"[window :noTitle :noBorder :thinBorder :isParentRelative :visible false]");
  failed += testCheck(windowOf(made) && !windowOf(made)->visible(), u"window :visible false");
  if (!s.platform->windowStyles.empty()) failed += testInt(s.platform->windowStyles[0], 15, u"all four bits");
  // A document given as the target receives the node; no window is made.
  s.evaluator->setVariable(S::a, made, false);
  // Compared with the count after the call, since the windows of the earlier displays may still be
  // counted.
  int windows = s.platform->windowCount();
  U_val target = s.run(u"[display \"into the target\" a]");
  // Compares the map pointers: display must hand back the very map it was given, not an equal one.
  failed += testCheck(target.isMap() && target.getMapZ() == made.getMapZ(), u"the target answered");
  failed += testInt(s.platform->windowCount(), windows, u"no new window for a target");
  // Borrowed from made, which stays alive to the end of the test; the last check uses this pointer
  // again.
  K_domApi* targetDocument = documentOf(made);
  failed += testCheck(targetDocument && targetDocument->findTextNode(nullptr), u"the target shows the text");
  // A user's own div in a display window lets what is wider than itself
  // show (the window scrolls to it); the application's parts (with a class)
  // and a div asking to clip keep their clip.
  U_val divs = s.run(
      u"[display '[kml [body [div [p \"a\"]] [div [class {[panel true]}] [p \"b\"]] "
      u"[div [style {[clipContent true]}] [p \"c\"]]]]]");
  K_domApi* divDocument = documentOf(divs);
  U_map* body = divDocument ? divDocument->findNodeWithTag(nullptr, S::body.get()) : nullptr;
  failed += testCheck(body && nodeNumChildren(body) == 3, u"three divs displayed");
  // nodeChildAt is called only when all three children are there. The expected values are a false
  // set by display, nothing set, and the true that the script wrote.
  if (body && nodeNumChildren(body) == 3) {
    failed += testStringified(nodeStyleProperty(nodeChildAt(body, 0), S::clipContent), u"false");
    failed += testCheck(!nodeStyleProperty(nodeChildAt(body, 1), S::clipContent).isDefined(), u"a part keeps its clip");
    failed += testStringified(nodeStyleProperty(nodeChildAt(body, 2), S::clipContent), u"true");
  }
  U_val targetDivs = s.run(u"[display '[kml [body [div [p \"a\"]]]] a]");
  // The body is looked up again because the second display put new content into the target. Its
  // single child shows that the earlier text was replaced, not added to.
  body = targetDocument ? targetDocument->findNodeWithTag(nullptr, S::body.get()) : nullptr;
  failed += testCheck(
      body && nodeNumChildren(body) == 1 && !nodeStyleProperty(nodeChildAt(body, 0), S::clipContent).isDefined(),
      u"a target document's divs are left as they are");
  return failed ? 1 : 0;
}

// :reset leaves only the sheets given; rule arrays join them; Escape closes
// the window through the handler the body gets.
int K_domApi::testDisplayWithMultipleKssParameters() {
  ScriptedPlatform s;
  U_val shown = s.run(
      u"[display \"two sheets\" \"kml/one.kss\" '[[div {[color red]}]] \"not a sheet\" \"kml/two.kss\" "
      u":reset :escapeClosesWindow]");
  K_windowApi* window = windowOf(shown);
  int failed = testCheck(window != nullptr, u"a window");
  // The display in testDisplay reads each of these once, so the zero counts here are the effect of
  // :reset.
  failed += expectSheets(*s.platform, kTableSheets, 4, false);
  failed += testInt(s.platform->readCount(u"kml/one.kss"), 1, u"the first sheet");
  failed += testInt(s.platform->readCount(u"kml/two.kss"), 1, u"the second sheet");
  // A text that is no sheet name is passed over: it is not read, and the sheet after it still is.
  failed += testInt(s.platform->readCount(u"not a sheet"), 0, u"a text without .kss");
  K_domApi* document = documentOf(shown);
  U_map* rules = document ? document->styleRules() : nullptr;
  // The rules are a map with the tag symbol as key, so finding div's slot shows that the inline
  // array took effect.
  failed += testCheck(rules && rules->findSlot(U_mapKey(S::n_div.get())), u"the rule array applied");
  U_map* body = document ? document->findNodeWithTag(nullptr, S::body.get()) : nullptr;
  U_val handler;
  // The rest of the test takes this handler apart, so a missing one ends it here.
  if (testInt(nodeAttribute(body, S::specialKeyDown.get(), &handler), Ok, u"the body's specialKeyDown")) return 1;
  U_array* expression = handler.isArray() ? handler.getArrayZ() : nullptr;
  if (testCheck(expression && expression->length() == 4, u"[handleDomEventOptionalArgs object event_ id]")) return 1;
  failed += testCheck(expression->symbolAtIndexZ(0) == S::handleDomEventOptionalArgs.get(), u"the handler name");
  // The expression must carry the platform's own script object, so the map pointers are compared.
  failed += testCheck(expression->mapAtIndexZ(1) == s.platform->scriptObject(), u"the platform's object");
  failed += testCheck(expression->symbolAtIndexZ(2) == S::event_.get(), u"event_");
  failed += testInt(expression->intAtIndex(3), window ? window->id() : -1, u"the window's id");
  // The interface is taken from the object inside the expression, so the call below goes the way
  // the handler would, without evaluating the expression.
  auto* api = static_cast<K_handleDomEventOptionalArgsApi*>(
      U::apiFromObjectMap(expression->mapAtIndexZ(1), S::handleDomEventOptionalArgsApi.get()));
  if (testCheck(api != nullptr, u"the object handles events")) return 1;
  // Keys and values alternate. handleDomEvent acts only on a specialKeyDown event whose eventData
  // is a number, and 27 is the code on which it closes the window.
  U_val escape = U_val::newMap({U_val(S::eventType.get()), U_val(S::specialKeyDown.get()), U_val(S::eventData.get()),
                                U_val(27), U_val(S::deepestHandlerNode.get()), U_val(body)});
  // The arguments are the expression without its function name and object: the event map takes the
  // place of event_, and the window's id is carried over as it stands.
  U_array args{escape, expression->valAtIndex(3)};
  api->handleDomEventOptionalArgs(&args);
  // handleDomEvent answers true whether or not it acted, so the window's state is checked, not the
  // answer.
  failed += testCheck(window && window->closed(), u"Escape closed the window");
  return failed ? 1 : 0;
}

// print files the rule arrays given into the printer's document.
int K_domApi::testPrintWithMultipleKssParameters() {
  ScriptedPlatform s;
  K_printerApi* printer = s.platform->createPrinter();
  if (testCheck(printer != nullptr, u"a printer")) return 1;
  // The object map takes a reference of its own, so the creation's reference can go right after.
  // Released before the map exists, the printer could be gone.
  U_val printerValue = U_val::newObjectMap(S::printer.get(), static_cast<void*>(printer), printer);
  K_releasePrinter(&printer);
  s.evaluator->setVariable(S::a, printerValue, false);
  int failed = testStringified(
      s.run(u"[print \"styled\" a '[[div {[color red]}]] '[[span {[color green]}]] \"p.pdf\" 'quiet]"), u"ok");
  // Reached through printerValue, which keeps the printer and its document alive after print has
  // returned.
  K_domApi* document = documentOf(printerValue);
  U_map* rules = document ? document->styleRules() : nullptr;
  failed += testCheck(rules && rules->findSlot(U_mapKey(S::n_div.get())), u"the first rule array");
  // Finding both tags shows that the second array was added to the first and did not replace it.
  failed += testCheck(rules && rules->findSlot(U_mapKey(S::span.get())), u"the second rule array");
  failed += testCheck(document && document->findTextNode(nullptr), u"the printer's document holds the text");
  return failed ? 1 : 0;
}

// A text that looks like CSV becomes a table under the table sheets.
int K_domApi::testDisplayTableBorders() {
  ScriptedPlatform s;
  // Bound to a variable, so the line breaks reach display as real characters without escapes in
  // the script. The text is two rows of two fields.
  s.evaluator->setVariable(S::a, U_val::newText(u"a,b\nc,d\n"), false);
  U_val table = s.run(u"[display a :tableIfLooksLikeCsv]");
  K_domApi* document = documentOf(table);
  int failed = testCheck(document && document->findNodeWithTag(nullptr, S::table.get()), u"a table");
  // Checked before the second display, which may read the same sheets again and raise the counts
  // above one.
  failed += expectSheets(*s.platform, kTableSheets, 4, true);
  U_val plain = s.run(u"[display a]");
  document = documentOf(plain);
  failed += testCheck(document && !document->findNodeWithTag(nullptr, S::table.get()), u"no table unless asked");
  return failed ? 1 : 0;
}

U_REGISTER_SELF_TEST(K_domApi, testPrinterApi);
U_REGISTER_SELF_TEST(K_domApi, testPrintStringNullPrinter);
U_REGISTER_SELF_TEST(K_domApi, testDisplay);
U_REGISTER_SELF_TEST(K_domApi, testDisplayWithMultipleKssParameters);
U_REGISTER_SELF_TEST(K_domApi, testPrintWithMultipleKssParameters);
U_REGISTER_SELF_TEST(K_domApi, testDisplayTableBorders);

// The platform script functions that build documents: a value turned into a
// node tree, shown in a window (display) or laid out as a PDF (print).
#include "k/dom/k_dom_api.h"
#include "k/dom/k_kml.h"
#include "k/dom/k_platform_script_functions.h"
#include "k/dom/k_printer_print.h"
#include "k/dom/k_style_rules.h"
#include "k/files/k_file.h"
#include "k/files/k_file_dialogs.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "k/text/k_translate.h"
#include "k/window/k_printer_api.h"
#include "k/window/k_window_api.h"
#include "k/window/k_window_capability_api.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/value/u_map.h"
#include "u/value/u_object_api.h"
#include "u/value/u_symbols.h"

namespace {

U_val errorValue() { return U_val(S::error.get()); }

// The error answer, with its reason logged: the console shows the log.
U_val failure(const char16_t* reason) {
  // The reason is passed as an argument and not as the format, so a tilde in it, as a pathname may
  // hold, is not read as a directive.
  U_LOG(u"~p", U_val::newText(reason));
  return errorValue();
}

// A null argument array counts as empty, so the loops below run zero times and display and print
// answer their failure before they touch args.
uint32_t argumentCount(const U_array* args) { return args ? args->length() : 0; }

bool hasOption(const U_array* args, U_symbol* option) {
  // Argument 0 is the value to show or print, so a symbol standing there does not count as an
  // option. Symbols are compared by pointer.
  for (uint32_t i = 1; i < argumentCount(args); ++i)
    if (args->symbolAtIndexZ(i) == option) return true;
  return false;
}

bool isKeywordSymbol(const U_val& value) { return value.isSymbol() && value.getSymbolZ()->keyword_; }

// The document's language: the first symbol argument that is a supported
// language code; en without one.
U_symbol* printLanguage(const U_array* args) {
  // The first match in argument order wins: with de and then fr among the arguments, both
  // supported, the answer is de.
  for (uint32_t i = 1; i < argumentCount(args); ++i) {
    U_symbol* code = args->symbolAtIndexZ(i);
    if (K_translate::isSupportedLanguageCode(code)) return code;
  }
  return S::en.get();
}

// The style sheets of a displayed document: the scroll bars' and the table
// or dialog set unless :reset, then the rule arrays and .kss names given.
U_val displayStyleSources(const U_array* args) {
  // The order of the list is fixed: scroll bar sheet, table or dialog set, then the caller's
  // sources in argument order. With :reset it holds the caller's sources alone.
  U_val sources = U_val::newArray();
  if (!hasOption(args, S::kw_reset.get())) {
    sources.push(U_val(u"kml/k_scroll_bar_style.kss"));
    // The table set is the default and wins a tie: neither option gives table, :dialogKss alone
    // gives dialog, both together give table.
    bool dialog = hasOption(args, S::kw_dialogKss.get()) && !hasOption(args, S::kw_tableKss.get());
    if (dialog) {
      for (const char16_t* sheet :
           {u"kml/k_dialog_style01.kss", u"kml/k_dialog_style01b.kss", u"kml/k_dialog_style01c.kss"})
        sources.push(U_val(sheet));
    } else {
      for (const char16_t* sheet :
           {u"kml/k_table_style01.kss", u"kml/k_table_style01b.kss", u"kml/k_table_style01c.kss"})
        sources.push(U_val(sheet));
    }
  }
  for (uint32_t i = 1; i < argumentCount(args); ++i) {
    U_val argument = args->elementAsValue(i);
    // The text is null for an argument that is no text, such as a rule array or a window's map.
    // Rule arrays are recognised first and pushed as they are.
    const char16_t* text = K_file::fieldText(argument);
    if (looksLikeStyleRules(argument)) {
      sources.push(argument);
    } else if (text) {
      // The same .kss test in printFunction splits the text arguments: one that contains .kss is a
      // sheet here and is passed over there, while "out.pdf" is ignored here and names the output
      // file there.
      std::u16string_view view(text);
      if (view.find(u".kss") != std::u16string_view::npos) sources.push(U_val::newText(text));
    }
  }
  return sources;
}

// A display window scrolls what its document holds into view, so a user's
// own div (one without a class, which the application's parts all carry)
// lets content wider or taller than itself show rather than cutting it off
// where nobody can scroll to it. A div whose style asks to clip keeps that.
void letUserDivsOverflow(K_domApi* dom, U_map* node) {
  if (!node) return;
  if (nodeTag(node) == S::n_div.get()) {
    U_map* classes = node->mapAtKey(S::n_class.get());
    U_map* style = node->mapAtKey(S::style.get());
    bool classed = false;
    // A class map counts only if some value in it is truthy, so a div whose classes are all
    // switched off is treated as having none.
    if (classes)
      for (U_mapIterator it = classes->begin(); !it.atEnd(); it.next()) classed = classed || it.getValue().isTruthy();
    if (!classed && !(style && style->containsKey(S::clipContent.get())))
      dom->setStyleProperty(node, S::clipContent, U_val(false), false);
  }
  // The walk goes on below every node, whatever its tag or class, so a plain div inside a classed
  // one is reached too.
  for (uint32_t i = 0; i < nodeNumChildren(node); ++i) letUserDivsOverflow(dom, nodeChildAt(node, i));
}

}  // namespace

// Works in two modes. With dom and outNode both null it builds nothing and only tells whether the
// value is a text or a KML document. With both given it builds the tree and hands the caller a
// node to release with releaseNode.
int K_platformScript::newDisplayNode(K_platformApi&, K_domApi* dom, U_map** outNode, const U_val& value, bool table,
                                     bool build) {
  const char16_t* text = K_file::fieldText(value);
  if (!dom && !outNode) return text || isKmlDocument(value) ? Ok : 1;
  // One pointer without the other fits neither mode and is refused.
  if (!dom || !outNode) return 1;
  U_map* node = nullptr;
  if (text) {
    // A text is first turned into KML, with table passed on to that step. It is built with true
    // whatever the build parameter says; that parameter reaches only the two branches below.
    node = dom->newNodeFromKml(newDefaultKml(text, table), true);
  } else if (isKmlDocument(value)) {
    node = dom->newNodeFromKml(value, build);
  } else if (value.isMap()) {
    // An object's map can stand for a document if it offers kmlApi and its kml is an array.
    auto* kmlApi = static_cast<K_kmlApi*>(U::apiFromObjectMap(value.getMapZ(), S::kmlApi.get()));
    if (!kmlApi) return 1;
    U_val kml = kmlApi->kml();
    if (!kml.isArray()) return 1;
    node = dom->newNodeFromKml(kml, build);
  }
  // Reached with null when no branch took the value or the DOM made no node. outNode is left
  // untouched, so a caller's pointer that started as null stays null.
  if (!node) return 1;
  *outNode = node;
  return Ok;
}

U_val K_platformScript::displayFunction(K_platformApi& platform, const U_array* args) {
  if (argumentCount(args) == 0) return failure(u"display: nothing to display");
  const U_val value = args->elementAsValue(0);
  // The target: the first document among the arguments before the options.
  K_domApi* target = nullptr;
  U_val targetValue;
  // The search ends at the first keyword: in (value, window, :reset) the window is the target,
  // while in (value, :reset, window) it is not seen and a new window is opened.
  for (uint32_t i = 1; i < argumentCount(args) && !target; ++i) {
    U_val argument = args->elementAsValue(i);
    if (isKeywordSymbol(argument)) break;
    if (!argument.isMap()) continue;
    target = static_cast<K_domApi*>(U::apiFromObjectMap(argument.getMapZ(), S::domApi.get()));
    if (target) targetValue = argument;
  }
  // This check builds nothing and comes before a window is opened, so a refused value leaves no
  // window behind.
  if (newDisplayNode(platform, nullptr, nullptr, value, false, false) != Ok)
    return failure(u"display: the value is neither a text nor a KML document");
  U_val windowValue;
  // Stays null when the caller gave a document. The tests of it below therefore limit the scroll
  // bar, key handler, div overflow, showing and returned window to a window opened here.
  K_windowApi* window = nullptr;
  if (!target) {
    // The options are added to a copy, since pushing onto args would change the caller's array.
    // The window starts hidden and is shown at the end, once its document and styles are in place.
    U_val windowArgs = U_val(false, new U_array(*args));
    windowArgs.push(U_val(S::kw_visible.get()));
    windowArgs.push(U_val(false));
    windowValue = K_platformScript::windowFunction(platform, windowArgs.getArrayZ());
    if (!windowValue.isMap())
      return failure(u"display: no window could be opened (is there an X display? DISPLAY is the one used)");
    window = static_cast<K_windowApi*>(U::apiFromObjectMap(windowValue.getMapZ(), S::windowApi.get()));
    // A document taller than the window scrolls.
    if (window) window->setProperty(S::vertScrollBar.get(), U_val(true));
    target = window ? window->dom() : nullptr;
    targetValue = windowValue;
  }
  U_map* node = nullptr;
  bool built = target && newDisplayNode(platform, target, &node, value,
                                        hasOption(args, S::kw_tableIfLooksLikeCsv.get()), false) == Ok;
  if (built) {
    bool keys =
        hasOption(args, S::kw_escapeClosesWindow.get()) || hasOption(args, S::kw_tabFocusesFirstInputElement.get());
    if (window && keys) {
      if (U_map* body = target->findNodeWithTag(node, S::body.get())) {
        // The handler is data: a function symbol followed by its arguments. It names the window by
        // its id and holds no pointer to it. It goes onto the body before setDocument, and a
        // document without a body gets none.
        U_val handler = U_val::newArray({U_val(S::handleDomEventOptionalArgs.get()), U_val(platform.scriptObject()),
                                         U_val(S::event_.get()), U_val(static_cast<int>(window->id()))});
        target->setAttribute(body, S::specialKeyDown.get(), handler);
      }
    }
    if (window) letUserDivsOverflow(target, node);
    target->setDocument(node, true);
    // The reference from newDisplayNode is given up here; node must not be used after this.
    K_domApi::releaseNode(&node);
    K_domApi::applyHotReloadStyles(target, displayStyleSources(args));
  }
  // The repaint is asked for through the target's map, so it works alike for a new window and a
  // caller's document. A target without invalidateApi is passed over.
  if (targetValue.isMap())
    if (auto* invalidate =
            static_cast<K_invalidateApi*>(U::apiFromObjectMap(targetValue.getMapZ(), S::invalidateApi.get())))
      invalidate->invalidateForScript();
  if (window) {
    if (!hasOption(args, S::kw_doNotSetVisible.get())) window->setVisible(true);
    return windowValue;
  }
  return built ? targetValue : failure(u"display: the document could not be built (a tag KML lacks?)");
}

// Settles the output path first, then the printer, then builds, lays out, writes and opens the
// file. Once a path is known there is no early return: failures only set answer, so the releases
// at the end run on each route.
U_val K_platformScript::printFunction(K_platformApi& platform, const U_array* args) {
  if (argumentCount(args) == 0) return failure(u"print: nothing to print");
  const U_val value = args->elementAsValue(0);
  char16_t* pathname = nullptr;
  // Counting from 1 keeps the printed value out: with "hello" and "out.pdf", the text hello is
  // printed to out.pdf in the current directory. Only without such a name does the save dialog
  // open.
  for (uint32_t i = 1; i < argumentCount(args) && !pathname; ++i) {
    const char16_t* text = K_file::fieldText(args->elementAsValue(i));
    // A style sheet's name is no file to print to.
    if (!text || std::u16string_view(text).find(u".kss") != std::u16string_view::npos) continue;
    char16_t* current = platform.currentDirectory();
    pathname = K_pathname::newPathnameInDirectory(platform, current, text);
    delete[] current;
  }
  if (!pathname && K_fileDialogs::newFilenameToSave(platform, &pathname, u"PDF files\\*.pdf\\\\", nullptr, nullptr,
                                                    u"pdf", nullptr, 0, nullptr, nullptr) != Ok)
    return failure(u"print: no file to print to was chosen (the save dialog was cancelled or could not open)");
  // The printer: one given among the arguments, else a new one.
  K_printerApi* printer = nullptr;
  K_domApi* document = nullptr;
  // A map must offer both interfaces: a document that is no printer is passed over. Unlike
  // display's search, this one does not stop at a keyword.
  for (uint32_t i = 1; i < argumentCount(args) && !printer; ++i) {
    U_val argument = args->elementAsValue(i);
    if (!argument.isMap()) continue;
    auto* dom = static_cast<K_domApi*>(U::apiFromObjectMap(argument.getMapZ(), S::domApi.get()));
    auto* candidate = static_cast<K_printerApi*>(U::apiFromObjectMap(argument.getMapZ(), S::printerApi.get()));
    if (dom && candidate) {
      printer = candidate;
      document = dom;
    }
  }
  // Set only for a printer made here, so the release at the end leaves a caller's printer alive.
  K_printerApi* created = nullptr;
  if (!printer) {
    created = printer = platform.createPrinter();
    document = printer ? printer->dom() : nullptr;
  }
  U_val answer;
  U_map* node = nullptr;
  if (!document) {
    answer = failure(u"print: this platform has no printer");
  } else if (newDisplayNode(platform, document, &node, value, hasOption(args, S::kw_tableIfLooksLikeCsv.get()),
                            false) != Ok) {
    answer = failure(u"print: the value is neither a text nor a KML document (a tag KML lacks?)");
  } else {
    document->setDocument(node, true);
    // A caller's printer may have been printed on before, so its rules are cleared before this
    // document's sheets are applied.
    document->clearStyleRules(true);
    // The sheets a displayed document gets, the rule arrays and .kss names
    // given, then the document's own.
    K_domApi::applyHotReloadStyles(document, displayStyleSources(args));
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    K_domPrinting::Report report;
    // The symbols a4, landscape and quiet are looked up in their plain form, not as the keyword
    // symbols the other options use.
    int32_t paper = hasOption(args, S::a4.get()) ? 2 : 1;
    int32_t orientation = hasOption(args, S::landscape.get()) ? 2 : 1;
    if (K_domPrinting::printPages(*printer, &bytes, &length, printLanguage(args), orientation, paper, -1, &report) !=
        Ok) {
      // The whole PDF is in memory before the file is touched, so a failed layout leaves an
      // existing file at that path as it was.
      answer = failure(u"print: the document could not be laid out as a PDF");
    } else if (platform.writeBinaryFile(bytes, length, pathname) != Ok) {
      // The formatted temporary lives until the full expression ends, so its text is still valid
      // while failure logs it.
      answer =
          failure(U_val::newFormatted(u"print: ~p cannot be written (does its folder exist?)", U_val::newText(pathname))
                      .getWcsPermissive());
    } else {
      answer = U_val(S::ok.get());
      U_LOG(u"print: ~p page(s) written to ~p", report.pages, U_val::newText(pathname));
      // Missing characters only add a warning to the log; the answer stays ok.
      if (report.missingCharacters > 0)
        U_LOG(u"print: warning: ~p character(s) no installed font has were printed as ?", report.missingCharacters);
    }
    // bytes is still null if the layout gave none, and delete[] accepts that.
    delete[] bytes;
    K_domApi::releaseNode(&node);
  }
  // The file is opened only after a successful write. What the opening answers is dropped, so it
  // cannot turn ok into an error.
  if (answer.isSymbol() && answer.getSymbolZ() == S::ok.get() && !hasOption(args, S::quiet.get())) {
    U_val opened;
    platform.openFileWithDefaultApp(&opened, pathname);
  }
  delete[] pathname;
  // The document was reached through the printer, so the printer goes last, after the node has
  // been released.
  K_releasePrinter(&created);
  return answer;
}

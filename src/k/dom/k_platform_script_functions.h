// The platform script functions of every interpreter that needs them (each
// document's own, the console program's, among others): the built-in table
// (k/script/data/builtins.txt), whose records every library links in before
// main, so that one installation binds the application's functions too. The
// platform's own functions (window, display, print, cd, pwd, appDirectory,
// clipboard, setClipboard, clearClipboard, readBinaryFile, readTextFile,
// openFolder, parentDirectoryFromPath, profile and speed) are here; they find
// the platform in the interpreter's platform_.
#pragma once

class K_domApi;
class K_platformApi;
class U_array;
class U_evaluator;
class U_map;
class U_val;

// Binds every function of the built-in table in the interpreter's current
// environment (U_evaluator::definePlatformFunctions). The functions find the
// platform through platform_, not through the platform given, which callers
// may leave out.
void installPlatformScriptFunctions(U_evaluator* evaluator, K_platformApi* platform = nullptr);

// The platform's functions (k_platform_script_functions.cpp; the ones that
// build documents are in k_platform_display.cpp). Failures answer the symbol
// error, or undefined for the file readers. Options are keyword symbols
// anywhere among the arguments. Their entries in the table check the shape
// first: pwd, appDirectory, clipboard and clearClipboard take no argument,
// cd and setClipboard one text, readBinaryFile one argument and readTextFile
// one or two; any other call answers error.
namespace K_platformScript {

// The value as a new node tree in the document (*outNode, the caller's
// reference): a text becomes the default document around it (a table when
// the table flag is set and it looks like one), a kml array and the KML of
// an object map answering kmlApi are built with the build flag as share.
// With neither document nor out node only the kind is checked: Ok for a
// text or a kml array. 1 for anything else, a failed build, or only one of
// document and out node.
int newDisplayNode(K_platformApi& platform, K_domApi* dom, U_map** outNode, const U_val& value, bool table, bool build);
// [window option...]: a new window in an object map holding its only
// reference; :noTitle, :noBorder, :thinBorder and :isParentRelative are
// style bits 1, 2, 4 and 8, :visible takes the boolean after it (default
// true), :parent the windowApi of the object map after it.
U_val windowFunction(K_platformApi& platform, const U_array* args);
// [display value option-or-sheet... target]: the value as the root of the
// target's document, or of a new window's (whose object map is answered).
U_val displayFunction(K_platformApi& platform, const U_array* args);
// [print value option... file printer]: the value laid out as a one-page
// PDF written to the file (asked for when none is given); ok or error.
U_val printFunction(K_platformApi& platform, const U_array* args);
// [cd pathname]: the current directory moves (where the platform can); ok.
U_val cdFunction(K_platformApi& platform, const U_array* args);
U_val pwdFunction(K_platformApi& platform);
// A copy of the application directory's text.
U_val appDirectoryFunction(K_platformApi& platform);
U_val clipboardFunction(K_platformApi& platform);
// ok; error without a text.
U_val setClipboardFunction(K_platformApi& platform, const U_array* args);
U_val clearClipboardFunction(K_platformApi& platform);
// The bytes (or the decoded text) of the file; undefined when unreadable.
U_val readBinaryFileFunction(K_platformApi& platform, const U_array* args);
U_val readTextFileFunction(K_platformApi& platform, const U_array* args);
U_val openFolderFunction(K_platformApi& platform, U_evaluator* context, U_array* args);
// The text before the last separator; error without a text.
U_val parentDirectoryFromPathFunction(K_platformApi& platform, const U_array* args);
// Seconds the value library's workload took ([profile :long :map :array]);
// 1 when the platform has no timer.
int profileSeconds(K_platformApi& platform, double* out, bool longRun, bool mapOnly, bool arrayOnly);
// [profile ...] and [speed ...]: seconds, and the reference time over them.
U_val profileFunction(K_platformApi& platform, const U_array* args);
U_val speedFunction(K_platformApi& platform, const U_array* args);

// The platform's event operation on documents (handleDomEventOptionalArgs of
// its script object, args [event map, window id]): Escape closes the window,
// Tab gives the focus to the first focusable node when none holds it. Always
// true (k_platform_dom_events.cpp).
U_val handleDomEvent(K_platformApi* platform, U_array* args);

// print on the headless platform (k_platform_display_self_tests.cpp), which
// the desktop platform's print self-test runs before it prints through the
// desktop printer.
int testPrintHeadless();

}  // namespace K_platformScript

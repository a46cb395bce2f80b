// The table edit session: its self-tests, paste and added rows, saving and
// opening files read back byte by byte, and hostile files.
#include <catch.hpp>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "k/edit/k_table_edit_session.h"
#include "k/files/k_file.h"
#include "k/files/k_file_dialogs.h"
#include "k/platform/k_null_platform.h"
#include "k/table/k_linked_rows.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "k/window/k_window_api.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The headless platform with a clipboard the test sets and scripted dialogs.
struct EditScript {
  // Members are destroyed after the destructor's body has run, so the evaluator is released while
  // the platform it was opened with still exists.
  K_platformHolder<K_nullPlatform> platform{K_nullPlatform::create()};
  // The platform's services hold the same object, so an answer queued here is the one the
  // session's next dialog gets.
  std::shared_ptr<K_scriptedFileDialogs> files = std::make_shared<K_scriptedFileDialogs>();
  U_evaluator* ev = new U_evaluator();
  // The evaluator's variable and this member refer to one array, which is how a test sees the
  // commands a session pushes without asking the evaluator.
  U_val queue = U_val::newArray();
  U_val windows = U_val::newArray();
  std::string folder;

  EditScript() {
    // Must be in place before a session opens or saves, or the call would reach the platform's own
    // dialogs instead of the scripted ones.
    platform->services().fileDialogs = files;
    ev->setVariable(S::commandQueue_, queue, false);
    ev->setVariable(S::appWindows_, windows, false);
    // mkdtemp overwrites the six X's in place, so the pattern has to be a writable array and not a
    // pointer to a literal. The name it makes is unique, which keeps parallel runs out of each
    // other's files.
    char pattern[] = "/tmp/corvel_table_edit_XXXXXX";
    folder = mkdtemp(pattern);
  }
  ~EditScript() {
    ev->release();
    std::string command = "rm -rf '" + folder + "'";
    REQUIRE(std::system(command.c_str()) == 0);
  }
  // A copy would release the evaluator a second time and remove the folder under the other
  // object's feet.
  EditScript(const EditScript&) = delete;
  EditScript& operator=(const EditScript&) = delete;

  // The outermost brackets of the text are the argument list itself: "[]" opens with no arguments,
  // and a table needs one more pair around it. The local value keeps the array alive while the
  // borrowed pointer is in use.
  U_val open(const char16_t* args) {
    U_val a = U::read(args);
    return K_tableEdit::openTableEditSession(platform.get(), ev, a.getArrayZ());
  }
  std::string path(const std::string& name) const { return folder + "/" + name; }
  // Widens byte by byte, which is right for ASCII names only; a name with an accent would come out
  // as several wrong characters.
  std::u16string path16(const std::string& name) const {
    std::string p = path(name);
    return std::u16string(p.begin(), p.end());
  }
  // Binary mode keeps CR, LF and zero bytes as given. The temporary stream closes at the end of
  // the statement, so the file is complete before the next call opens it.
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  // A file that cannot be opened gives an empty text and no failure, which the check for a
  // left-over temporary file relies on.
  std::string read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The answer must be queued before the call, since the session asks for its file during it. The
  // filter is the index the dialog reports back.
  U_val openFile(const std::string& name, int filter = 0) {
    files->queueAnswer(path16(name), filter);
    U_val args = U_val::newArray();
    return K_tableEdit::openTableEditSessionFromFile(platform.get(), ev, args.getArrayZ());
  }
};

// The keys come from the table's template and so include the line number column, which is why each
// expected list begins with k_lineNumber.
std::string columnKeys(K_tableEditSession* s) {
  U_array* columns = s->table()->tableTemplate()->valAtKey(S::tableColumns.get()).getArrayZ();
  U_val keys = U_val::newArray();
  for (uint32_t i = 0; i < columns->length(); ++i) keys.push(columns->mapAtIndexZ(i)->valAtKey(S::propertyKey.get()));
  return stringified(keys);
}

// A text value as a plain wide text (borrowed), so that it prints in quotes.
U_val plain(const U_val& v) { return v.isArray() && v.getArrayZ()->isString() ? U_val(v.getWcsPermissive()) : v; }

// The shown rows' values of one key, in order.
std::string shownColumn(K_tableEditSession* s, const char16_t* key) {
  // Assembled rows are in display order, so this sees where a pasted row lands. A row without the
  // key contributes undefined, and the list always has one entry for each shown row.
  U_array* rows = s->table()->assembledRows();
  U_val out = U_val::newArray();
  for (uint32_t i = 0; i < rows->length(); ++i) out.push(plain(rows->mapAtIndexZ(i)->valAtKey(U::internSymbol(key))));
  return stringified(out);
}

// Tells which rows are selected by naming their values, so a test need not know row numbers after
// an insertion has shifted them.
std::string selectedColumn(K_tableEditSession* s, const char16_t* key) {
  U_array* rows = s->table()->assembledRows();
  U_val out = U_val::newArray();
  for (uint32_t i = 0; i < rows->length(); ++i)
    if (K_rowStoreApi::isRowSelected(rows->mapAtIndexZ(i)))
      out.push(plain(rows->mapAtIndexZ(i)->valAtKey(U::internSymbol(key))));
  return stringified(out);
}

// The weights are quoted, so they stay texts and keep spellings such as "13.0" and ".01" that a
// number would lose.
const char16_t kThree[] = u"[[[\"Animal\" \"Weight\"] [\"Cat\" \"13.0\"] [\"Dog\" \"33.0\"] [\"Rat\" \".01\"]]]";

}  // namespace

TEST_CASE("table edit session self-tests", "[k][edit]") {
  CHECK(K_tableEditSession::testSortIndexes() == 0);
  CHECK(K_tableEditSession::testNewTableTemplate() == 0);
  CHECK(K_tableEditSession::testBasics() == 0);
  CHECK(K_tableEditSession::testTableEdit() == 0);
  CHECK(K_tableEditSession::testEvents() == 0);
  CHECK(K_tableEditSession::testMenus() == 0);
  CHECK(K_tableEditSession::testEditCell() == 0);
}

TEST_CASE("a header's duplicate and reserved names are renamed", "[k][edit]") {
  EditScript t;
  // The replacement names start again at u0 for each table. Of two Animal columns the first keeps
  // its name and the second becomes u0, while sid and k_localSelected are both replaced, giving u0
  // and u1.
  struct Case {
    const char16_t* args;
    const char* keys;
  } cases[] = {
      {u"[[[\"Animal\" \"Animal\"] [\"a\" \"b\"]]]", "[k_lineNumber Animal u0]"},
      {u"[[[\"sid\" \"k_localSelected\"] [\"a\" \"b\"]]]", "[k_lineNumber u0 u1]"},
      {u"[[[\"k_sortIndex\" \"k_originals\" \"group\" \"k_lineNumber\"] [\"a\" \"b\" \"c\" \"d\"]]]",
       "[k_lineNumber u0 u1 u2 u3]"},
  };
  for (const Case& c : cases) {
    U_val b = t.open(c.args);
    K_tableEditSession* s = K_tableEdit::sessionOfMap(b);
    REQUIRE(s);
    CHECK(columnKeys(s) == c.keys);
    U_array* rows = s->table()->storeRows();
    REQUIRE(rows->length() == 1);
    // A column stored under sid would have put the text "a" where the row's own number belongs,
    // and one under k_localSelected could have made the row look selected.
    CHECK(rows->mapAtIndexZ(0)->valAtKey(S::sid.get()).isInt());
    CHECK(!K_rowStoreApi::isRowSelected(rows->mapAtIndexZ(0)));
  }
}

TEST_CASE("close and quit of the table editor", "[k][edit]") {
  EditScript t;
  SECTION("quit chains to the last window unless told not to") {
    U_val first = t.open(u"[]");
    U_val second = t.open(u"[]");
    // Sessions that make their own window enter it in the evaluator's window list, and quit looks
    // there for a next window to pass the command to.
    REQUIRE(t.windows.getArrayZ()->length() == 2);
    CHECK(stringified(K_tableEdit::sessionOfMap(second)->quitForScript()) == "ok");
    REQUIRE(t.queue.getArrayZ()->length() == 1);
    // The queued command has the form [quit b], with the map of the remaining session as its
    // argument, so running it would quit that one in turn.
    U_array* command = t.queue.getArrayZ()->arrayAtIndexZ(0);
    CHECK(command->symbolAtIndexZ(0) == S::quit.get());
    CHECK(K_tableEdit::sessionOfMap(command->valAtIndex(1)) == K_tableEdit::sessionOfMap(first));
    // The first session is still open here, so only the keyword explains why the queue stays at
    // one command.
    U_val third = t.open(u"[:doNotChainQuit]");
    CHECK(stringified(K_tableEdit::sessionOfMap(third)->quitForScript()) == "ok");
    CHECK(t.queue.getArrayZ()->length() == 1);
  }
  SECTION("on a caller's window close and quit answer error") {
    K_windowApi* window = t.platform->createWindow(false, 0, nullptr);
    REQUIRE(window);
    // A caller hands over its window as a map with the window under the window key. The false
    // makes the value take over the new map's reference instead of adding one.
    U_val windowValue(false, U_map::newObjectMap(S::window.get(), window, window));
    U_val args = U::read(kThree);
    args.push(windowValue);
    U_val b = K_tableEdit::openTableEditSession(t.platform.get(), t.ev, args.getArrayZ());
    K_tableEditSession* s = K_tableEdit::sessionOfMap(b);
    REQUIRE(s);
    // A window that belongs to the caller is not entered in the list, and closing it is not the
    // session's business: both verbs refuse and the session stays attached to it.
    CHECK(t.windows.getArrayZ()->length() == 0);
    CHECK(stringified(s->closeForScript()) == "error");
    CHECK(stringified(s->quitForScript()) == "error");
    CHECK(s->window() == window);
    CHECK(!s->menusAdded());
  }
}

TEST_CASE("adding empty rows", "[k][edit]") {
  EditScript t;
  struct Case {
    const char16_t* args;
    const char* answer;
    // No count means 10 rows and 0 is refused. The answer is capped at 100, so 500 gives 100, and
    // the negative count -5 gives 100 as well.
    uint32_t added;
  } cases[] = {{u"[]", "ok", 10}, {u"[0]", "error", 0}, {u"[500]", "ok", 100}, {u"[-5]", "ok", 100}};
  for (const Case& c : cases) {
    U_val b = t.open(kThree);
    K_tableEditSession* s = K_tableEdit::sessionOfMap(b);
    U_val args = U::read(c.args);
    CHECK(stringified(s->addEmptyRowsForScript(nullptr, args.getArrayZ())) == c.answer);
    CHECK(s->table()->storeRows()->length() == 3 + c.added);
    // Searching backwards from position 0 can match at the start only, so this is a prefix test:
    // the three old rows come first and the first added one has no Animal value.
    if (c.added) CHECK(shownColumn(s, u"Animal").rfind("[\"Cat\" \"Dog\" \"Rat\" undefined", 0) == 0);
  }
}

TEST_CASE("pasting rows", "[k][edit]") {
  EditScript t;
  U_val b = t.open(kThree);
  K_tableEditSession* s = K_tableEdit::sessionOfMap(b);
  REQUIRE(s);
  // Clears the selection first, so exactly one shown row is selected afterwards, or none for a
  // negative row. Rows count from 0: 1 is Dog.
  auto selectShown = [&](int32_t row) {
    s->table()->rowStore()->unselectAllRows();
    if (row >= 0) s->table()->setAssembledRowsSelected(row, row, true);
  };
  SECTION("before the selected row, alone selected afterwards") {
    selectShown(1);
    t.platform->writeClipboardWchars(u"Animal\tWeight\nWolf\t40.0\n", 25);
    CHECK(stringified(s->pasteForScript(t.platform.get(), nullptr)) == "ok");
    CHECK(shownColumn(s, u"Animal") == "[\"Cat\" \"Wolf\" \"Dog\" \"Rat\"]");
    CHECK(selectedColumn(s, u"Animal") == "[\"Wolf\"]");
    CHECK(shownColumn(s, u"Weight") == "[\"13.0\" \"40.0\" \"33.0\" \".01\"]");
  }
  SECTION("after the last row when none is selected") {
    selectShown(-1);
    // The clipboard has its columns in the opposite order to the table. Owl still ends up under
    // Animal because fields are matched by header name and not by position.
    t.platform->writeClipboardWchars(u"Weight\tAnimal\n1\tOwl\n", 20);
    CHECK(stringified(s->pasteForScript(t.platform.get(), nullptr)) == "ok");
    CHECK(shownColumn(s, u"Animal") == "[\"Cat\" \"Dog\" \"Rat\" \"Owl\"]");
  }
  SECTION("a header alone clears the selection") {
    selectShown(0);
    // A header without rows is a valid paste of nothing: it answers ok and adds no row, yet the
    // selected Cat row loses its selection as it would for any paste.
    t.platform->writeClipboardWchars(u"Animal\n", 7);
    CHECK(stringified(s->pasteForScript(t.platform.get(), nullptr)) == "ok");
    CHECK(s->table()->storeRows()->length() == 3);
    CHECK(selectedColumn(s, u"Animal") == "[]");
  }
  SECTION("a header that names no column changes nothing and answers error") {
    selectShown(2);
    // Neither name is a column, so the paste must be refused before the selection is touched; Rat
    // would otherwise be unselected by a command that failed.
    t.platform->writeClipboardWchars(u"Colour\tSize\nred\t2\n", 18);
    CHECK(stringified(s->pasteForScript(t.platform.get(), nullptr)) == "error");
    CHECK(s->table()->storeRows()->length() == 3);
    CHECK(selectedColumn(s, u"Animal") == "[\"Rat\"]");
  }
  SECTION("fields of a read-only column are ignored") {
    t.platform->writeClipboardWchars(u"k_lineNumber\tAnimal\n7\tEmu\n", 26);
    CHECK(stringified(s->pasteForScript(t.platform.get(), nullptr)) == "ok");
    U_array* rows = s->table()->storeRows();
    // The pasted row is the last one stored. Its k_lineNumber stays undefined because the 7 from
    // the clipboard was dropped, while Emu from the same line was kept.
    U_map* added = rows->mapAtIndexZ(rows->length() - 1);
    CHECK(added->valAtKey(U::internSymbol(u"Animal")).toStdString() == "Emu");
    CHECK(added->valAtKey(S::k_lineNumber.get()).isUndefined());
  }
  SECTION("without clipboard text") {
    t.platform->writeClipboardWchars(u"", 0);
    U_val answer = s->pasteForScript(t.platform.get(), nullptr);
    CHECK(s->table()->storeRows()->length() == 3);
    // Either answer is accepted, as long as no row was added. The extra parentheses pass the || to
    // CHECK as one value, since the macro cannot take such an expression apart.
    CHECK((stringified(answer) == "ok" || stringified(answer) == "error"));
  }
}

TEST_CASE("saving a table and reading the file back", "[k][edit]") {
  EditScript t;
  U_val b = t.open(u"[[[\"Name\" \"Note\"] [\"Cat\" \"says \\\"mew\\\", loud\"] [\"Dog\" \"33.0\"]]]");
  K_tableEditSession* s = K_tableEdit::sessionOfMap(b);
  REQUIRE(s);
  U_val edit = U::read(u"[{[Name \"Cow\"]}]");
  // setRowsProps pairs the two arrays by position: the first map of properties goes to the first
  // row listed, here the stored row of Dog.
  U_val one = U_val::newArray({U_val(s->table()->storeRows()->mapAtIndexZ(1))});
  s->table()->rowStore()->setRowsProps(one.getArrayZ(), edit.getArrayZ(), false);
  // The edit went straight to the row store, past the session, so the title gets its star only
  // when the session is told to compare again.
  s->updateTitleIfDirtyChanged();
  CHECK(U_val(false, s->window()->title()).toStdString() == "Unnamed file *");
  U_val args = U_val::newArray({U_val(S::csv.get()), U_val(S::utf8NoBom.get()), U_val(S::lf.get())});
  // The path ends in .txt but the format asked for is csv, and the format wins: the file is
  // written as x.csv.
  std::u16string target = t.path16("x.txt");
  args.push(U_val::newText(target.c_str()));
  CHECK(stringified(s->saveForScript(t.platform.get(), t.ev, args.getArrayZ())) == "ok");
  // The note holds a comma and quotes, so it is wrapped in quotes and its own quotes are doubled.
  // Plain fields such as 33.0 are written bare.
  CHECK(t.read("x.csv") == "Name,Note\nCat,\"says \"\"mew\"\", loud\"\nCow,33.0\n");
  CHECK(U_val(false, s->window()->title()).toStdString() == "x.csv");
  // Format, encoding and line ending are remembered from the save that succeeded, to be used when
  // a later save leaves them out.
  CHECK(s->fileType() == S::csv.get());
  CHECK(s->encoding() == S::utf8NoBom.get());
  CHECK(s->lineEnding() == S::lf.get());

  SECTION("a failed write keeps the session and leaves no temporary file") {
    // A folder where the file should go cannot be replaced by it.
    REQUIRE(mkdir(t.path("y.txt").c_str(), 0700) == 0);
    std::u16string folderTarget = t.path16("y.txt");
    U_val again = U_val::newArray({U_val(S::txt.get()), U_val::newText(folderTarget.c_str())});
    CHECK(stringified(s->saveForScript(t.platform.get(), t.ev, again.getArrayZ())) == "error");
    // The failed save asked for txt. The session still says csv and x.csv, so its settings may
    // change only once the file is in place.
    CHECK(s->fileType() == S::csv.get());
    CHECK(U_val(false, s->window()->title()).toStdString() == "x.csv");
    CHECK(t.read("y_tmp~.txt").empty());
    CHECK(t.read("x.csv") == "Name,Note\nCat,\"says \"\"mew\"\", loud\"\nCow,33.0\n");
  }
}

TEST_CASE("the save dialog's filters", "[k][edit]") {
  struct Index {
    U_symbol* format;
    // The numbers used for CSV encodings: 1 is UTF-8, 2 UTF-16, 3 ASCII and 4 code page 1252. Line
    // endings are 1 for CR, 2 for CR LF and 3 for LF.
    int kind;
    bool bom;
    int lineEnding;
    int index;
  } indexes[] = {{S::csv.get(), 1, false, 3, 14}, {S::txt.get(), 3, false, 1, 9}, {S::txt.get(), 1, true, 2, 0}};
  for (const Index& i : indexes) CHECK(K_file::saveFilterIndex(3, i.format, i.kind, i.bom, i.lineEnding) == i.index);

  EditScript t;
  U_val b = t.open(u"[[[\"Name\"] [\"Zo\\u00eb\"]]]");
  K_tableEditSession* s = K_tableEdit::sessionOfMap(b);
  REQUIRE(s);
  SECTION("a non-ASCII table saved as ascii asks, starting on UTF-8 with BOM") {
    // The keyword for not asking needs a path to fall back on, so the session gets one before the
    // save.
    s->setPathname(t.path16("a.txt").c_str());
    t.files->queueAnswer(t.path16("b.csv"), 15);
    U_val args = U_val::newArray({U_val(S::ascii.get()), U_val(S::kw_dontAskPathname.get())});
    CHECK(stringified(s->saveForScript(t.platform.get(), t.ev, args.getArrayZ())) == "ok");
    REQUIRE(t.files->requests().size() == 1);
    CHECK(t.files->requests()[0].filterIndex == 0);
    CHECK(s->fileType() == S::csv.get());
    CHECK(s->encoding() == S::utf8NoBom.get());
    CHECK(s->lineEnding() == S::cr.get());
    CHECK(t.read("b.csv") == "Name\rZo\xc3\xab\r");
  }
  SECTION("filter 13 and a cancelled dialog") {
    // The filter overrules the typed extension: c.txt with filter 13 is written as c.csv.
    t.files->queueAnswer(t.path16("c.txt"), 13);
    CHECK(stringified(s->saveForScript(t.platform.get(), t.ev, nullptr)) == "ok");
    CHECK(s->encoding() == S::utf8Bom.get());
    CHECK(s->lineEnding() == S::cr.get());
    CHECK(t.read("c.csv") == "\xef\xbb\xbfName\rZo\xc3\xab\r");
    t.files->queueCancel();
    CHECK(stringified(s->saveForScript(t.platform.get(), t.ev, nullptr)) == "error");
  }
}

TEST_CASE("opening table files", "[k][edit]") {
  EditScript t;
  SECTION("a UTF-16 file with a BOM and CR LF comes back identical") {
    std::string utf16 = std::string("\xff\xfe", 2);
    // An ASCII character followed by a zero byte is its UTF-16 unit in little-endian order,
    // matching the FF FE mark in front.
    for (char c : std::string("A\tB\r\nx\ty\r\n")) utf16 += std::string(1, c) + std::string(1, '\0');
    t.write("w.txt", utf16);
    U_val b = t.openFile("w.txt");
    K_tableEditSession* s = K_tableEdit::sessionOfMap(b);
    REQUIRE(s);
    CHECK(s->encoding() == S::utf16Bom.get());
    CHECK(s->lineEnding() == S::crLf.get());
    CHECK(U_val(false, s->window()->title()).toStdString() == "w.txt");
    // Nothing but the keyword is passed, so path, encoding, mark and line ending all have to come
    // from what was found on opening; any one lost would change the bytes.
    U_val args = U_val::newArray({U_val(S::kw_dontAskPathname.get())});
    CHECK(stringified(s->saveForScript(t.platform.get(), t.ev, args.getArrayZ())) == "ok");
    CHECK(t.read("w.txt") == utf16);
  }
  SECTION("an empty file opens the default grid named after the file") {
    t.write("empty.txt", "");
    U_val b = t.openFile("empty.txt");
    K_tableEditSession* s = K_tableEdit::sessionOfMap(b);
    REQUIRE(s);
    CHECK(s->table()->storeRows()->length() == 10);
    CHECK(U_val(false, s->window()->title()).toStdString() == "empty.txt");
  }
  SECTION("semicolon-separated pairs in a .csv give two columns") {
    t.write("pairs.csv", "a;b\n1;2\n3;4\n");
    U_val b = t.openFile("pairs.csv");
    K_tableEditSession* s = K_tableEdit::sessionOfMap(b);
    REQUIRE(s);
    CHECK(columnKeys(s) == "[k_lineNumber a b]");
    CHECK(shownColumn(s, u"b") == "[\"2\" \"4\"]");
  }
  SECTION("a cancelled dialog, a missing file and another type answer error") {
    t.files->queueCancel();
    U_val args = U_val::newArray();
    CHECK(stringified(K_tableEdit::openTableEditSessionFromFile(t.platform.get(), t.ev, args.getArrayZ())) == "error");
    CHECK(stringified(t.openFile("missing.txt")) == "error");
    // The content is readable text and would make a one-column table, so the refusal has to come
    // from the file's type.
    t.write("show.pdf", "%PDF-1.4\n");
    CHECK(stringified(t.openFile("show.pdf")) == "error");
  }
}

TEST_CASE("hostile table files", "[k][edit]") {
  EditScript t;
  const size_t windowsBefore = t.windows.getArrayZ()->length();
  // A refusal logs a line naming the file and why.
  std::string log;
  // The sink gets a pointer and a length, and appending by length does not depend on a closing
  // zero.
  U::setLogSink([&](const char* b, int n) { log.append(b, size_t(n)); });
  // The sink refers to the local log. This object is declared after it and so destroyed first,
  // also when a REQUIRE throws, and no later line can be written into a dead string.
  struct SinkReset {
    ~SinkReset() { U::setLogSink(U_logSink()); }
  } sinkReset;
  auto opened = [&](const std::string& name, const std::string& bytes) {
    t.write(name, bytes);
    return t.openFile(name);
  };
  SECTION("an odd-length UTF-16 file") {
    // The length is spelled out because the text holds zero bytes. The 17 bytes are the mark,
    // seven whole units and half of a last line feed. The literal is split after \xfe, since the
    // hex escape would otherwise swallow the a.
    U_val b = opened("odd.txt", std::string("\xff\xfe"
                                            "a\0\t\0b\0\n\0c\0\t\0d\0\n",
                                            17));
    K_tableEditSession* s = K_tableEdit::sessionOfMap(b);
    if (s) CHECK(columnKeys(s) == "[k_lineNumber a b]");
    else CHECK(t.windows.getArrayZ()->length() == windowsBefore);
  }
  SECTION("a PNG renamed .csv and NUL bytes in UTF-8") {
    for (const auto& [name, bytes] :
         {std::pair<std::string, std::string>{"image.csv", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20)},
          {"nul.txt", std::string("a\tb\nc\0d\te\n", 11)}}) {
      U_val b = opened(name, bytes);
      K_tableEditSession* s = K_tableEdit::sessionOfMap(b);
      if (!s) {
        CHECK(stringified(b) == "error");
        CHECK(log.find(name + ": ") != std::string::npos);
      } else {
        // Refusing and opening are both allowed for such bytes, but an opened table must still
        // have rows of equal width.
        U_val csv(false, s->table()->newCsvFromFormattedAssembledRows(false));
        CHECK(K_file::isRectangularCsv(csv.getArrayZ()) == true);
      }
    }
  }
  SECTION("a file over 64 MiB is refused before it is read") {
    std::string name = t.path("big.txt");
    FILE* f = std::fopen(name.c_str(), "wb");
    REQUIRE(f);
    // Seeking to 70 MiB and writing one byte gives a file of that size plus one, above the limit
    // of 64 MiB, without writing the data between.
    REQUIRE(std::fseek(f, 70L << 20, SEEK_SET) == 0);
    std::fputc('x', f);
    std::fclose(f);
    CHECK(stringified(t.openFile("big.txt")) == "error");
    CHECK(log.find("big.txt: larger than 64 MiB") != std::string::npos);
    CHECK(t.windows.getArrayZ()->length() == windowsBefore);
  }
  SECTION("a line of 2 MB is kept whole") {
    std::string longField(2 << 20, 'q');
    U_val b = opened("long.txt", "a\tb\n" + longField + "\tz\n");
    K_tableEditSession* s = K_tableEdit::sessionOfMap(b);
    REQUIRE(s);
    U_array* rows = s->table()->storeRows();
    REQUIRE(rows->length() == 1);
    // The field has 2,097,152 ASCII letters, so its length in code units equals its length in
    // bytes, and a cut at any buffer size would show.
    CHECK(rows->mapAtIndexZ(0)->valAtKey(U::internSymbol(u"a")).getArrayZ()->stringLength() == longField.size());
  }
  SECTION("ragged lines are padded, reserved header names renamed") {
    U_val b = opened("ragged.txt", "sid\tgroup\tk_localSelected\n1\n1\t2\t3\t4\n");
    K_tableEditSession* s = K_tableEdit::sessionOfMap(b);
    REQUIRE(s);
    // The lines have three, one and four fields. Only the start of the key list is compared,
    // leaving open what the column for the fourth field is called.
    CHECK(columnKeys(s).rfind("[k_lineNumber u0 u1 u2", 0) == 0);
    CHECK(s->table()->storeRows()->length() == 2);
  }
  SECTION("each reserved header name is renamed and keeps its field") {
    for (const char* name : {"sid", "k_localSelected", "k_originals", "k_sortIndex", "k_lineNumber", "group"}) {
      INFO(name);
      U_val b = opened(std::string(name) + ".csv", std::string(name) + ",x\nvalue,1\n");
      K_tableEditSession* s = K_tableEdit::sessionOfMap(b);
      REQUIRE(s);
      CHECK(columnKeys(s) == "[k_lineNumber u0 x]");
      U_array* rows = s->table()->storeRows();
      REQUIRE(rows->length() == 1);
      U_map* row = rows->mapAtIndexZ(0);
      // The text moves to the new key along with the column, while sid and k_sortIndex below still
      // hold the row's own values and not "value".
      CHECK(row->valAtKey(U::internSymbol(u"u0")).toStdString() == "value");
      CHECK(row->valAtKey(S::sid.get()).isInt());
      CHECK(!K_rowStoreApi::isRowSelected(row));
      // The table shows a linked copy; the stored row holds no k_originals
      // of the file's.
      U_map* stored = K_linkedRows::originalOf(row);
      REQUIRE(stored);
      CHECK(stored->valAtKey(S::k_originals.get()).isUndefined());
      CHECK(stringified(row->valAtKey(S::k_sortIndex.get())) == "[0]");
    }
  }
}

TEST_CASE("scripts reach the table editor through its verbs", "[k][edit]") {
  EditScript t;
  // The verbs find their platform through this variable, and they must be defined before the first
  // text is evaluated.
  t.ev->setVariable(S::platform_, U_val(static_cast<void*>(t.platform.get())), false);
  t.ev->definePlatformFunctions();
  K_tableEdit::installOperations();
  auto value = [&](const char16_t* text) {
    U_val out;
    t.ev->evaluateText(&out, text);
    return out;
  };
  auto run = [&](const char16_t* text) { return stringified(value(text)); };
  // The quote keeps the table from being evaluated as a call, and setq keeps the session in b for
  // the lines that follow.
  CHECK(K_tableEdit::sessionOfMap(value(
            u"[setq b [tableEdit '[[\"Animal\" \"Weight\"] [\"Cat\" \"13.0\"] [\"Dog\" \"33.0\"]] :noScrollBars]]")) !=
        nullptr);
  CHECK(run(u"[addEmptyRows b 2]") == "ok");
  // Adding rows selects just the new ones, so the count equals the number asked for.
  CHECK(run(u"[numSelectedRows b]") == "2");
  CHECK(run(u"[= [numSelectedRows [activeTable b]] [numSelectedRows b]]") == "true");
  CHECK(run(u"[tableEdit '[[\"a\" \"b\"] [\"c\"]]]") == "error");
  CHECK(run(u"[close b]") == "ok");
  // Closing twice is no error: the second call finds the work done and answers ok.
  CHECK(run(u"[close b]") == "ok");
  // No dialog answer is queued in this test, so there is no file to open.
  CHECK(run(u"[tableEditOpen]") == "error");
}

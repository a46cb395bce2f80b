// Effects files: the archive a save writes and the rows an open gives back,
// safe saves, refused files, and the parts operation's keywords, dialogs,
// imports and exports.
#include <catch.hpp>

#include "app/addressing/vey_import_readers.h"
#include "k/files/k_file.h"
#include "parts_files_fixture.h"

using namespace partsFilesTest;

// Drives effects files through the parts operation, using a temporary folder and queued dialog
// answers, and inspects the results as archives, bytes and rows. Saves are checked by reading the
// zip entries, by opening the file again and by making writes fail midway; opens are checked with
// damaged input that must leave the open files and the active collection alone. The dialog tests
// queue an answer before the call and then read the recorded request. Most commands act on the
// active collection, so the order of making, selecting, saving and closing files matters.
TEST_CASE("Effects files: a saved collection opens again with the same rows", "[app][partsFiles]") {
  PartsFilesFixture f;
  // The numbers are given out of order on purpose: the saved text has to list them as P1, P2, P3.
  Vey_auxParts* file = f.fileWith({u"P3", u"P1", u"P2"});
  // The cells are taken before the save and later compared with those of the opened file.
  const U_val before = f.table(file);
  REQUIRE(before.isArray());
  // The table view shows both computed columns the file leaves out.
  uint32_t column = 0;
  CHECK(sessionOf(file)->table()->columnIndexOfKey(S::insertButton.get(), &column) == Ok);
  CHECK(sessionOf(file)->table()->columnIndexOfKey(S::quota.get(), &column) == Ok);

  // A pathname ending in .txt saves the same stem as .fdb.
  REQUIRE(isSym(f.op(u":save", f.p("e.txt")), S::ok));
  CHECK_FALSE(fs::exists(f.p("e.txt")));
  REQUIRE(fs::exists(f.p("e.fdb")));
  CHECK_FALSE(file->hasUnsavedChanges());
  char16_t title[1000];
  file->title(title, 1000, false);
  CHECK(U_string::toUtf8String(title) == "e.fdb");

  K_zipImage::Reader archive(f.p("e.fdb"));
  REQUIRE(archive.isOpen());
  CHECK(archive.names() == (std::vector<std::string>{"version.txt", "parts.txt"}));
  // The entry is five digits and a zero byte. The length 6 is needed because a string built from
  // the literal alone would end before the zero.
  CHECK(entry(f.p("e.fdb"), "version.txt") == std::string("10100\0", 6));
  const std::string parts = entry(f.p("e.fdb"), "parts.txt");
  CHECK(parts.rfind("partNumber\t", 0) == 0);  // the header first, no byte-order mark
  CHECK(parts.find('\r') == std::string::npos);
  CHECK(parts.back() == '\n');
  const std::string header = parts.substr(0, parts.find('\n'));
  // Tabs are put around the header so that the first and last columns match too, and so that a
  // longer name containing insertButton or quota does not count.
  CHECK(("\t" + header + "\t").find("\tinsertButton\t") == std::string::npos);
  CHECK(("\t" + header + "\t").find("\tquota\t") == std::string::npos);
  CHECK(("\t" + header + "\t").find("\tdescription\t") != std::string::npos);
  const size_t p1 = parts.find("\nP1\t"), p2 = parts.find("\nP2\t"), p3 = parts.find("\nP3\t");
  // The last test is not redundant: npos is the largest value, so a missing P3 would pass p2 < p3.
  CHECK((p1 != std::string::npos && p1 < p2 && p2 < p3 && p3 != std::string::npos));

  // Opening it gives a new active collection with the same rows, cell for
  // cell, saved and titled with the file's name.
  const size_t count = f.registry->effectsFiles().size();
  REQUIRE(isSym(f.op(u":open", f.p("e.fdb")), S::ok));
  REQUIRE(f.registry->effectsFiles().size() == count + 1);
  Vey_auxParts* opened = f.registry->effectsFiles().back().get();
  CHECK(f.app->collections()->activePartsCollection() == opened);
  CHECK_FALSE(opened->hasUnsavedChanges());
  opened->title(title, 1000, false);
  CHECK(U_string::toUtf8String(title) == "e.fdb");
  const U_val after = f.table(opened);
  REQUIRE(after.isArray());
  REQUIRE(after.length() == before.length());
  for (uint32_t r = 0; r < before.length(); ++r) {
    REQUIRE(after[int(r)].length() == before[int(r)].length());
    for (uint32_t c = 0; c < before[int(r)].length(); ++c) {
      INFO("row " << r << " column " << c);
      // Cells are compared as text, so a value that is read back as another type with the same
      // text passes.
      CHECK(text(after[int(r)][int(c)]) == text(before[int(r)][int(c)]));
    }
  }
}

TEST_CASE("Effects files: a failed or interrupted save keeps the previous file", "[app][partsFiles]") {
  PartsFilesFixture f;
  f.fileWith({u"A1", u"A2"});
  REQUIRE(isSym(f.op(u":save", f.p("keep.fdb")), S::ok));
  const std::string previous = readFile(f.p("keep.fdb"));
  // A3 makes the collection differ from the file, so a write that got through would change the
  // bytes compared below.
  f.put(f.app->collections()->activePartsCollection(), u"A3", u"new");
  for (size_t after : {size_t(0), size_t(10), size_t(200)}) {
    INFO(after);
    K_zipImage::testHooks().failWritesAfterBytes = after;
    U_val answer = f.op(u":save", f.p("keep.fdb"));
    // The hook is shared by all archive writes, so it is reset before any check can end the test.
    K_zipImage::testHooks().failWritesAfterBytes = SIZE_MAX;
    CHECK(isSym(answer, S::error));
    CHECK(readFile(f.p("keep.fdb")) == previous);
    // The new archive is built under a second name next to the target; a failed save has to remove
    // it.
    CHECK_FALSE(fs::exists(f.p("keep_tmp~.fdb")));
    // The rows still count as unsaved, so the user is not told that A3 is on disk.
    CHECK(f.app->collections()->activePartsCollection()->hasUnsavedChanges());
  }
  // A kill at any step finds the previous file, or, from the rename on, the
  // complete new one.
  static std::string target, old;
  static std::vector<std::string> seen;
  // The hook's lambda captures nothing and can reach just static variables, which keep their
  // values between runs and so are set here.
  target = f.p("keep.fdb"), old = previous, seen.clear();
  // At each step of the save the target is read as another process would find it, and the step's
  // name is recorded with whether the old bytes are still there.
  K_zipImage::testHooks().pause = [](const char* step) {
    const std::string now = readFile(target);
    seen.push_back(std::string(step) + (now == old ? ":old" : ":other"));
  };
  U_val answer = f.op(u":save", f.p("keep.fdb"));
  K_zipImage::testHooks().pause = nullptr;
  REQUIRE(isSym(answer, S::ok));
  // Without this the loop below would pass on an empty list.
  REQUIRE(seen.size() >= 4);
  CHECK(seen.front().rfind("build:old", 0) == 0);
  for (const std::string& s : seen) {
    INFO(s);
    // Steps named "done" come after the rename. So "build:old" is cut at the colon to ":old" and
    // passes, while a "done" step has to end in ":other".
    const bool beforeRename = s.rfind("done", 0) != 0;
    CHECK(s.substr(s.find(':')) == (beforeRename ? ":old" : ":other"));
  }
  CHECK(readFile(f.p("keep.fdb")) != previous);
  CHECK(entry(f.p("keep.fdb"), "parts.txt").find("\nA3\t") != std::string::npos);
}

TEST_CASE("Effects files: damaged and foreign files are refused and change nothing", "[app][partsFiles]") {
  PartsFilesFixture f;
  f.fileWith({u"G1"});
  REQUIRE(isSym(f.op(u":save", f.p("good.fdb")), S::ok));
  const std::string good = readFile(f.p("good.fdb"));
  f.newShow();
  REQUIRE(isSym(f.base.api<K_saveShowApi>(u"saveShowApi")
                    ->saveShowForScript(U_val::newArray({U_val::newTextFromUtf8(f.p("show.vey").c_str())}).getArrayZ()),
                S::ok));
  // This is the valid version entry, zero byte included, so the cases that use it fail for another
  // reason.
  const std::string version("10100\0", 6);
  // The text is 27 bytes: 2 for the byte-order mark, 20 for partNumber, 2 for the line feed, 2 for
  // P and a single one for the digit, whose second byte is missing. The literal is split before
  // the 1 because \01 would be read as one octal escape. The explicit length keeps the zero bytes.
  std::string utf16(
      "\xff\xfep\0a\0r\0t\0N\0u\0m\0b\0e\0r\0\n\0P\0"
      "1",
      27);
  // The bytes range from no archive at all to a well-formed one with a wrong entry. The last case
  // holds 300u << 20, or 314572800, bytes of text, above the limit of 268435456.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"half a good file", good.substr(0, good.size() / 2)},
      {"0 bytes", ""},
      {"a show file", readFile(f.p("show.vey"))},
      {"a PNG", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
      {"a zip without parts.txt", archiveOf({{"version.txt", version}})},
      {"version.txt without its zero byte", archiveOf({{"version.txt", "10100"}, {"parts.txt", "partNumber\nP1\n"}})},
      {"parts.txt past 256 MB", archiveOf({{"version.txt", version}, {"parts.txt", std::string(300u << 20, 'a')}})},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    writeFile(f.p("bad.fdb"), c.bytes);
    // The file count and the active id are taken anew for each case, so that a case is judged by
    // its own effect.
    const size_t files = f.registry->effectsFiles().size();
    const int32_t active = f.app->activePartsCollectionId();
    CHECK(isSym(f.op(u":open", f.p("bad.fdb")), S::error));
    CHECK(f.registry->effectsFiles().size() == files);
    CHECK(f.app->activePartsCollectionId() == active);
    // A refused file must also stay as it was on disk.
    CHECK(readFile(f.p("bad.fdb")) == c.bytes);
  }
  // UTF-16 with an odd byte count: read up to its last whole character at
  // most (the sanitizer build watches the end).
  writeFile(f.p("odd.fdb"), archiveOf({{"version.txt", version}, {"parts.txt", utf16}}));
  const size_t files = f.registry->effectsFiles().size();
  U_val answer = f.op(u":open", f.p("odd.fdb"));
  // Both answers are accepted. If the file opens, it must give one row whose number begins with P,
  // since the cut digit may or may not leave a character behind.
  CHECK((isSym(answer, S::error) || isSym(answer, S::ok)));
  if (isSym(answer, S::ok)) {
    REQUIRE(f.registry->effectsFiles().size() == files + 1);
    U_array* rows = rowsOf(f.registry->effectsFiles().back()->editSession());
    REQUIRE(rows->length() == 1);
    CHECK(u8(rows->mapAtIndexZ(0)->symbolAtKey(S::partNumber.get())->name_).rfind("P", 0) == 0);
  }
}

TEST_CASE("Effects files: the operation's questions", "[app][partsFiles]") {
  PartsFilesFixture f;
  // No file is open while these run. :isFilePartsId therefore goes by the number alone: 4 and
  // 1000003 are the ends of the range for files, 3 and 1000004 lie just outside it. The questions
  // about a particular file answer error, and :updatePerShowParts without a show answers 0.
  struct Case {
    const char16_t* call;
    const char* answer;
  } cases[] = {
      {u"[:isFilePartsId 4]", "true"},
      {u"[:isFilePartsId 1000003]", "true"},
      {u"[:isFilePartsId 3]", "false"},
      {u"[:isFilePartsId 1000004]", "false"},
      {u"[:numPartsFiles]", "0"},
      {u"[:nthPartsFileTitle 0]", "error"},
      {u"[:nthPartsFileHasUnsavedChanges 0]", "error"},
      {u"[:activePartsId]", "1"},
      {u"[:activePartsHasUnsavedChanges]", "false"},
      {u"[:close]", "error"},
      {u"[:getSavePathname]", "error"},
      {u"[:getSaveAsPathname]", "error"},
      {u"[:nothing]", "error"},
      {u"[:updatePerShowParts true]", "0"},
      {u"[:importQuotas [[partNumber quota]]]", "error"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.call));
    // Answers are compared in printed form, so symbols, numbers and truth values fit one table.
    CHECK(u8(U_val(false, U::newStringifiedText(f.op(c.call))).stringOrArrayStringBuffer()) == c.answer);
  }

  REQUIRE(isSym(f.op(u"[:new]"), S::ok));
  CHECK(f.op(u"[:numPartsFiles]").getIntZ() == 1);
  CHECK(f.op(u"[:activePartsId]").getIntZ() == 4);
  CHECK(text(f.op(u"[:nthPartsFileTitle 0]")).size() > 0);
  // With one file open, index 1 is already past the end.
  CHECK(isSym(f.op(u"[:nthPartsFileTitle 1]"), S::error));
  f.put(f.app->collections()->activePartsCollection(), u"N1", u"n");
  CHECK(f.op(u"[:activePartsHasUnsavedChanges]").isTruthy());
  CHECK(f.op(u"[:nthPartsFileHasUnsavedChanges 0]").isTruthy());

  // An untitled file asks; a titled one answers its pathname without a
  // dialog.
  f.dialogs->queueCancel();
  CHECK(isSym(f.op(u"[:getSavePathname]"), S::cancel));
  REQUIRE(f.dialogs->requests().size() == 1);
  CHECK((f.dialogs->requests()[0].filter == u"Effects File\\*.fdb\\\\"));
  CHECK(f.dialogs->requests()[0].save);
  f.dialogs->queueAnswer(U_string::fromUtf8String(f.p("named.fdb")));
  // The file has no pathname yet, so this save asks for one and takes the queued answer.
  REQUIRE(isSym(f.op(u"[:saveNthPartsFile 0]"), S::ok));
  CHECK(fs::exists(f.p("named.fdb")));
  const size_t asked = f.dialogs->requests().size();
  CHECK(text(f.op(u"[:getSavePathname]")) == f.p("named.fdb"));
  CHECK(f.dialogs->requests().size() == asked);
  f.dialogs->queueAnswer(U_string::fromUtf8String(f.p("other.fdb")));
  // Save as asks even though the file has a pathname, and suggests that pathname.
  CHECK(text(f.op(u"[:getSaveAsPathname]")) == f.p("other.fdb"));
  CHECK(U_string::toUtf8String(f.dialogs->requests().back().suggestedName.c_str()) == f.p("named.fdb"));

  // Closing makes the generic effects active again.
  REQUIRE(isSym(f.op(u"[:close]"), S::ok));
  CHECK(f.op(u"[:numPartsFiles]").getIntZ() == 0);
  CHECK(f.op(u"[:activePartsId]").getIntZ() == 1);
}

TEST_CASE("Effects files: importing prepared rows", "[app][partsFiles]") {
  PartsFilesFixture f;
  auto importArgs = [&](const std::string& path, const char16_t* rows, const char16_t* id) {
    // The pathname is not written into the text to be read but set afterwards at index 0 of the
    // second element, so its characters need no escaping.
    U_val args = U::read((std::u16string(u"[:import [\"\" 0] ") + rows + u" " + id + u"]").c_str());
    args.getArrayZ()->valAtIndex(1).getArrayZ()->setAtIndex(0, U_val::newTextFromUtf8(path.c_str()));
    return args;
  };
  const char16_t* rows =
      u"[[\"partNumber\" \"description\" \"partType\"] [\"I1\" \"one\" \"shell\"] "
      u"[\"I2\" \"two\" \"shell\"]]";

  // An id that names no collection: a new one, titled with the file, modified.
  REQUIRE(isSym(f.op(importArgs(f.p("inv.csv"), rows, u"77")), S::ok));
  REQUIRE(f.registry->effectsFiles().size() == 1);
  Vey_auxParts* made = f.registry->effectsFiles()[0].get();
  CHECK(f.app->collections()->activePartsCollection() == made);
  // The first of the three prepared rows names the columns and does not become a part.
  CHECK(rowsOf(made->editSession())->length() == 2);
  // The collection carries the pathname of inv.csv, but its rows have not been saved as an effects
  // file, so it counts as modified.
  CHECK(made->hasUnsavedChanges());
  auto* collection = dynamic_cast<Vey_effectCollection*>(made);
  REQUIRE(collection->pathname());
  CHECK(U_string::toUtf8String(collection->pathname()->c_str()) == f.p("inv.csv"));

  // Into an existing collection: rows of the same part numbers are replaced,
  // the others added, as one undo step.
  Vey_auxParts* target = f.fileWith({u"I1", u"K1"});
  const int32_t id = target->collectionId();
  K_rowStoreApi* store = target->editSession()->table()->rowStore();
  const int steps = store->numUndoSteps();
  const std::u16string idText = U_string::fromUtf8String(std::to_string(id));
  // Another collection is made active first, so the check on the active collection below shows
  // that the import itself switches to the target.
  f.selectParts(1);
  REQUIRE(isSym(f.op(importArgs(f.p("inv.csv"), rows, idText.c_str())), S::ok));
  CHECK(store->numUndoSteps() == steps + 1);
  CHECK(f.app->collections()->activePartsCollection() == target);
  U_map* numbers = target->partNumberMap();
  REQUIRE(numbers);
  // The three rows are I1, replaced by the imported one, K1, untouched, and I2, added.
  CHECK(rowsOf(target->editSession())->length() == 3);
  CHECK(text(numbers->mapAtKey(sym(u"I1"))->valAtKey(S::description.get())) == "one");
  CHECK(numbers->mapAtKey(sym(u"K1")));
  // An empty import changes nothing.
  REQUIRE(isSym(f.op(importArgs(f.p("inv.csv"), u"[[\"partNumber\"]]", idText.c_str())), S::ok));
  CHECK(store->numUndoSteps() == steps + 1);
}

TEST_CASE("Effects files: exports and their remembered settings", "[app][partsFiles]") {
  PartsFilesFixture f;
  f.fileWith({u"X2", u"X1"});
  U_map* translations = f.app->translationTable();
  const std::u16string filter = [&] {
    // The text may be null and belongs to the caller, who frees it with delete[] once it is
    // copied.
    char16_t* t = K_file::newSaveFilterText(3, translations);
    std::u16string s = t ? t : u"";
    delete[] t;
    return s;
  }();

  // The first dialog preselects text, ASCII, CR LF.
  f.dialogs->queueCancel();
  CHECK(isSym(f.op(u"[:getExportPathname]"), S::cancel));
  REQUIRE(f.dialogs->requests().size() == 1);
  CHECK((f.dialogs->requests()[0].filter == filter));
  // The expected index comes from the same function the settings go through, so the test does not
  // depend on the order of the filter's entries.
  CHECK(f.dialogs->requests()[0].filterIndex == K_file::saveFilterIndex(3, S::txt.get(), 3, false, 2));

  // A CSV export writes x.csv whatever the extension given.
  U_val request = U::read(u"[:export [\"\" 3 utf8Bom csv]]");
  request.getArrayZ()->valAtIndex(1).getArrayZ()->setAtIndex(0, U_val::newTextFromUtf8(f.p("x.txt").c_str()));
  REQUIRE(isSym(f.op(request), S::ok));
  CHECK_FALSE(fs::exists(f.p("x.txt")));
  const std::string csv = readFile(f.p("x.csv"));
  CHECK(csv.rfind("\xef\xbb\xbfpartNumber", 0) == 0);
  CHECK(csv.find("\r") == std::string::npos);
  // The parts were entered as X2, X1; the export puts them in order of number.
  CHECK(csv.find("X1") < csv.find("X2"));

  // The next dialog preselects what was exported, and its answer is the
  // form :export takes.
  const int expected = K_file::saveFilterIndex(3, S::csv.get(), 1, true, 3);
  // The chosen index is turned back into settings: 2, false and 2 in this call come out as
  // utf16NoBom and 2 in the answer, next to csv. The pathname y is returned as given, without an
  // extension.
  f.dialogs->queueAnswer(U_string::fromUtf8String(f.p("y")), K_file::saveFilterIndex(3, S::csv.get(), 2, false, 2));
  U_val answer = f.op(u"[:getExportPathname]");
  CHECK(f.dialogs->requests().back().filterIndex == expected);
  REQUIRE(answer.isArray());
  REQUIRE(answer.length() == 4);
  CHECK(text(answer[0]) == f.p("y"));
  CHECK(answer[1].getIntZ() == 2);
  CHECK(isSym(answer[2], S::utf16NoBom.get()));
  CHECK(isSym(answer[3], S::csv.get()));

  // Text that ASCII cannot hold is refused, and nothing is written.
  f.put(f.app->collections()->activePartsCollection(), u"X3", u"Feuerwerk \u00fcber");
  U_val ascii = U::read(u"[:export [\"\" 2 ascii txt]]");
  ascii.getArrayZ()->valAtIndex(1).getArrayZ()->setAtIndex(0, U_val::newTextFromUtf8(f.p("z").c_str()));
  CHECK(isSym(f.op(ascii), S::error));
  // The refusal has to come before the file is created, or an empty z.txt would be left.
  CHECK_FALSE(fs::exists(f.p("z.txt")));
}

TEST_CASE("Effects files: the open dialogs and their encoding kinds", "[app][partsFiles]") {
  PartsFilesFixture f;
  writeFile(f.p("in.csv"), "partNumber\nP1\n");
  // An empty file is enough, since these commands answer a pathname and do not load the rows.
  writeFile(f.p("in.fdb"), "");
  // The entry is the filter line picked in the dialog. The encoding is not simply that number:
  // entry 5 of the import dialog gives 0, and entry 3 of the import-or-open dialog gives 1. A
  // length of 0 stands for a plain pathname instead of an array, and then the encoding of -1 is
  // not looked at.
  struct Case {
    const char16_t* keyword;
    int entry;
    const char* path;
    int encoding;
    int length;
  } cases[] = {
      {u"[:getImportPathname]", 2, "in.csv", 2, 2},       {u"[:getImportPathname]", 0, "in.csv", 0, 2},
      {u"[:getImportPathname]", 5, "in.csv", 0, 2},       {u"[:getQuotasPathname]", 4, "in.csv", 4, 2},
      {u"[:getImportOrOpenPathname]", 3, "in.csv", 1, 3}, {u"[:getImportOrOpenPathname]", 1, "in.fdb", 0, 3},
      {u"[:getOpenPathname]", 0, "in.fdb", -1, 0},
  };
  for (const Case& c : cases) {
    INFO(u8(c.keyword) << " entry " << c.entry);
    f.dialogs->queueAnswer(U_string::fromUtf8String(f.p(c.path)), c.entry);
    U_val answer = f.op(c.keyword);
    CHECK_FALSE(f.dialogs->requests().back().save);
    // The title as the show files' dialogs give it (the dialog drops the bars).
    CHECK(U_string::toUtf8String(f.dialogs->requests().back().title.c_str()) == "||Select File (And File Type)");
    if (c.length == 0) {
      CHECK(text(answer) == f.p(c.path));
      continue;
    }
    REQUIRE(answer.isArray());
    REQUIRE(answer.length() == uint32_t(c.length));
    CHECK(text(answer[0]) == f.p(c.path));
    CHECK(answer[1].getIntZ() == c.encoding);
    // The third element tells the caller whether to open the file as an effects file or import it.
    if (c.length == 3) CHECK(answer[2].isTruthy() == (std::string(c.path) == "in.fdb"));
  }
  // The filters are the import readers' texts.
  f.dialogs->queueAnswer(U_string::fromUtf8String(f.p("in.csv")), 0);
  f.op(u"[:getImportPathname]");
  U_val filter = Vey_functions::partsImportFileFilter(f.app->translationTable());
  CHECK((f.dialogs->requests().back().filter == filter.getWcsPermissive()));
  CHECK(f.dialogs->requests().back().filter.find(u"CSV/TXT (UTF-16)\\") != std::u16string::npos);
  // A cancelled open dialog answers error.
  f.dialogs->queueCancel();
  // The save and export dialogs answer cancel in the same situation, so a caller cannot treat the
  // two kinds alike.
  CHECK(isSym(f.op(u"[:getOpenPathname]"), S::error));
}

TEST_CASE("Effects files: the show's own parts from the active collection, and quotas", "[app][partsFiles]") {
  PartsFilesFixture f;
  Vey_show* show = f.newShow();
  f.putOwn(show, u"Q1", u"own Q1");
  f.putOwn(show, u"Q2", u"own Q2");
  Vey_auxParts* file = f.fileWith({u"Q1"});
  f.put(file, u"Q1", u"file Q1");
  // From the active collection: the part columns follow its row.
  CHECK(f.op(u"[:updatePerShowParts true]") == U_val(1));
  U_map* own = show->tables().partNumbersMap();
  REQUIRE(own);
  CHECK(text(own->mapAtKey(sym(u"Q1"))->valAtKey(S::description.get())) == "file Q1");
  CHECK(text(own->mapAtKey(sym(u"Q2"))->valAtKey(S::description.get())) == "own Q2");
  // Nothing differs any more.
  CHECK(f.op(u"[:updatePerShowParts true]") == U_val(0));

  // Quotas go to the show's own parts.
  REQUIRE(isSym(f.op(u"[:importQuotas [[\"partNumber\" \"quantity\"] [\"Q2\" \"12\"]]]"), S::ok));
  // The column is called quantity in the import but is stored under quota, and the text "12" has
  // to compare equal to the number 12.
  CHECK(own->mapAtKey(sym(u"Q2"))->valAtKey(S::quota.get()).doublePermissiveZ() == 12);
  // An argument that is not a list of rows is refused even with a show open.
  CHECK(isSym(f.op(u"[:importQuotas 5]"), S::error));
}

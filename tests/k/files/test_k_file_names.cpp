// Known extensions, format groups, names built with extensions, paths against
// the working, application and cache folders, and the dialog filter texts.
#include <catch.hpp>

#include <algorithm>
#include <string>

#include "k/files/k_file.h"
#include "k/files/k_file_names.h"
#include "k/platform/k_platform_api.h"
#include "k_test_support.h"
#include "u/value/u_intern.h"

namespace {

// Takes ownership of a returned name: copies it to a std::string and frees the array. Null becomes
// "<null>", so a refused call can be told from an empty name.
std::string taken(char16_t* text) {
  std::string out = text ? U_val(text).toStdString() : std::string("<null>");
  delete[] text;
  return out;
}

// Interning gives one symbol for equal text, which is why the tests can compare symbols by
// pointer.
U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

}  // namespace

TEST_CASE("The file self-tests pass", "[file]") {
  // Each self-test answers 0 when it passes.
  CHECK(K_file::testIsKnownExtension() == 0);
  CHECK(K_file::testNewPathnameFromParts() == 0);
  CHECK(K_file::testAbsolutePath() == 0);
  CHECK(K_file::testValueFromFile() == 0);
  CHECK(K_file::testXlsxExport() == 0);
}

TEST_CASE("Known extensions are whole entries of the list, in any letter case", "[file]") {
  // The refused texts are near misses that a plain substring search in a list joined by bars could
  // let through: "tx" is only the start of an entry, "shw|" includes a separator and "vey|hbs"
  // spans two entries.
  struct Case {
    const char16_t* text;
    bool known;
  };
  // clang-format off
  const Case cases[] = {
      {nullptr, false}, {u"txtdoc", false}, {u"txttxttxttxttxttxt", false}, {u"tx", false},  {u"", false},
      {u"shw|", false}, {u"|", false},      {u"vey|hbs", false},            {u"PSOFT", true}, {u"psoft", true},
      {u"Star", true},  {u"JPG", true},     {u"fdb", true},                 {u"Vey", true},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Null is named by hand, so no value is built from a null pointer just for the message.
    INFO((c.text ? U_val(c.text).toStdString() : "null"));
    CHECK(K_file::isKnownExtension(c.text) == c.known);
  }
}

TEST_CASE("The known extension is the first known remainder after a dot", "[file]") {
  TestPlatform platform;
  // In "foo/bar.banana.txt" the remainder "banana.txt" is unknown, so the search moves to the next
  // dot and finds "txt". In "foo/bar.txt.banana" neither "txt.banana" nor "banana" is known. A dot
  // in a folder name does not count either, because "vey/july" is not an entry as a whole.
  struct Case {
    const char16_t* path;
    const char* extension;  // "" for none
  };
  // clang-format off
  const Case cases[] = {
      {u"foo/bar.banana.txt", "txt"}, {u"foo/bar.txt.banana", ""}, {u"show.VEY", "VEY"},
      {u"shows.vey/july", ""},        {u"shows.vey\\july", ""},    {u"12:30 show.vey", "vey"},
      {u"archive.tar.xlsx", "xlsx"},  {u"noext", ""},              {u".csv", "csv"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(U_val(c.path).toStdString());
    // The extension keeps the letter case of the path, as "VEY" shows, and it is not freed here,
    // unlike the names that go through taken().
    const char16_t* ext = K_fileNames::knownExtension(c.path);
    CHECK((ext ? U_val(ext).toStdString() : std::string()) == c.extension);
  }
  U_symbol* out = nullptr;
  CHECK(K_fileNames::extensionSymbol(u"a/show.VEY", &out) == 0);
  // The symbol is in lower case whatever the path used, so "VEY" and "vey" give the same one.
  CHECK(out == sym(u"vey"));
  CHECK(K_fileNames::extensionSymbol(u"a/show.banana", &out) == 1);
  CHECK(K_fileNames::hasExtension(u"show.Csv", u"CSV"));
  CHECK_FALSE(K_fileNames::hasExtension(u"show.csv", u"txt"));
  // A name without an extension does not match the empty extension.
  CHECK_FALSE(K_fileNames::hasExtension(u"show", u""));
}

TEST_CASE("Extension symbols, kvg names and format groups", "[file]") {
  U_symbol* out = nullptr;
  CHECK(K_file::extensionSymbolFromText(u"BaNaNa", &out) == 0);
  // The text need not be a known extension to get a symbol: "banana" is accepted here, although it
  // is no known extension in a path.
  CHECK(out == sym(u"banana"));
  // Ten letters, a letter outside ASCII and null each answer 1, while the six letters above
  // passed.
  CHECK(K_file::extensionSymbolFromText(u"abcdefghij", &out) == 1);
  CHECK(K_file::extensionSymbolFromText(u"caf\u00e9", &out) == 1);
  CHECK(K_file::extensionSymbolFromText(nullptr, &out) == 1);

  CHECK(K_file::isKvgExtension(u"kvg"));
  CHECK(K_file::isKvgExtension(u"kVG"));
  // The match is not simply blind to case: "kVG" passes, but a capital first letter does not.
  CHECK_FALSE(K_file::isKvgExtension(u"Kvg"));
  CHECK_FALSE(K_file::isKvgExtension(u"kvgx"));
  CHECK_FALSE(K_file::isKvgExtension(nullptr));

  // Formats and extensions are separate lists. "xlsx" is a known extension in a path, yet it is
  // not a known format here. "vey" and "pdf" are known formats that belong to neither the table
  // nor the script group.
  struct Case {
    const char16_t* format;
    bool table, script, known;
  };
  // clang-format off
  const Case cases[] = {
      {u"txt", true, false, true},  {u"ptx", true, false, true},  {u"fir", false, true, true},
      {u"mdb", false, true, true},  {u"vey", false, false, true}, {u"pdf", false, false, true},
      {u"xlsx", false, false, false}, {u"png", false, false, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(U_val(c.format).toStdString());
    CHECK(K_file::isTableFileFormat(sym(c.format)) == c.table);
    CHECK(K_file::isScriptFileFormat(sym(c.format)) == c.script);
    CHECK(K_file::isKnownFileFormat(sym(c.format)) == c.known);
  }
  CHECK_FALSE(K_file::isKnownFileFormat(nullptr));
}

TEST_CASE("Names are built with a new or replaced extension", "[file]") {
  TestPlatform platform;
  CHECK(taken(K_file::newPathnameWithExtension(&platform, u"a/show", u"vey")) == "a/show.vey");
  // With an empty extension this version returns the name unchanged. The K_fileNames version below
  // removes the extension for the same arguments, so the two cannot be swapped.
  CHECK(taken(K_file::newPathnameWithExtension(&platform, u"a/show.csv", u"")) == "a/show.csv");
  CHECK(taken(K_file::newPathnameWithExtension(&platform, nullptr, u"vey")) == "<null>");
  CHECK(taken(K_file::newPathnameWithExtensionSymbol(&platform, u"a/show", sym(u"pdf"))) == "a/show.pdf");
  CHECK(taken(K_file::newPathnameWithExtensionSymbol(&platform, u"a/show", nullptr)) == "<null>");
  CHECK(taken(K_fileNames::newPathnameWithExtension(u"a/show.csv", u"txt")) == "a/show.txt");
  CHECK(taken(K_fileNames::newPathnameWithExtension(u"a/show.csv", u"")) == "a/show");
  CHECK(taken(K_fileNames::newPathnameWithoutExtension(u"a/show.banana.csv")) == "a/show.banana");
  // Only a known extension is removed, so the unknown "banana" stays part of the name.
  CHECK(taken(K_fileNames::newPathnameWithoutExtension(u"a/show.banana")) == "a/show.banana");
  // The mark goes before a known extension, so the temporary file keeps its type. After an unknown
  // extension, as on the next line, it goes at the very end.
  CHECK(taken(K_file::newTemporaryPathname(&platform, u"/srv/show.wav")) == "/srv/show_tmp~.wav");
  CHECK(taken(K_file::newTemporaryPathname(&platform, u"/srv/show.banana")) == "/srv/show.banana_tmp~");
}

TEST_CASE("Paths resolve against the working, application and cache folders", "[file]") {
  TestPlatform platform;
  platform.appDirectory = u"/opt/corvel3d";
  U_symbol* models = sym(u"models");
  U_symbol* cache = sym(u"cache");
  CHECK(taken(K_file::absolutePath(&platform, u"m.kml", models)) == "/opt/corvel3d/m.kml");
  // The cache folder is "temp" below the application folder.
  CHECK(taken(K_file::absolutePath(&platform, u"icons/a.png", cache)) == "/opt/corvel3d/temp/icons/a.png");
  // With the cache symbol even a path that starts with a slash is placed below the cache folder
  // and does not stay as it is.
  CHECK(taken(K_file::absolutePath(&platform, u"/srv/a.vey", cache)) == "/opt/corvel3d/temp/srv/a.vey");
  CHECK(taken(K_file::absolutePath(&platform, u"a.vey", nullptr)) == "/opt/corvel3d/a.vey");
  CHECK(taken(K_file::absolutePath(&platform, nullptr, models)) == "<null>");

  // Calls the script form, which takes its arguments as one array. The array is held in a local
  // value while the call uses the pointer from getArrayZ.
  auto script = [&](std::initializer_list<U_val> args) {
    U_val array(false, new U_array(args));
    return K_file::absolutePath(&platform, array.getArrayZ());
  };
  // The cache symbol wins over the models symbol in either order, as this line and the next show.
  CHECK(script({U_val(u"a.png"), U_val(models), U_val(cache)}).toStdString() == "/opt/corvel3d/temp/a.png");
  CHECK(script({U_val(u"a.png"), U_val(cache), U_val(models)}).toStdString() == "/opt/corvel3d/temp/a.png");
  CHECK(script({U_val(u"a.png"), U_val(models)}).toStdString() == "/opt/corvel3d/a.png");
  // The script form reports a failure as the symbol "error" and not as null: here for a number in
  // place of a path, below for a null platform.
  CHECK(script({U_val(7)}) == U_val(sym(u"error")));
  U_val args(false, new U_array{U_val(u"a.png")});
  CHECK(K_file::absolutePath(nullptr, args.getArrayZ()) == U_val(sym(u"error")));
}

TEST_CASE("Save filter texts list their entries, closed by a backslash", "[file][filters]") {
  // Each entry is a description, a backslash, a pattern and a backslash. One more backslash closes
  // the list, which is why the text ends in two.
  CHECK(taken(K_file::newSaveFilterText(4, nullptr)) == "PDF\\*.PDF\\\\");
  CHECK(taken(K_file::newSaveFilterText(5, nullptr)) == "XLSX\\*.XLSX\\\\");
  // Sets 1 to 6 have a text. The numbers on either side, 0 and 7, answer null.
  CHECK(taken(K_file::newSaveFilterText(0, nullptr)) == "<null>");
  CHECK(taken(K_file::newSaveFilterText(7, nullptr)) == "<null>");
  std::string set1 = taken(K_file::newSaveFilterText(1, nullptr));
  CHECK(set1.rfind("UTF8-BOM-CRLF\\*.*\\UTF8-BOM-CR\\*.*\\", 0) == 0);
  CHECK(set1.size() > 2);
  // The tail is 23 characters long: 17 for the description, 1 for the separator, 3 for the pattern
  // and 2 for the closing backslashes.
  CHECK(set1.substr(set1.size() - 23) == "CODE-PAGE-1252-CR\\*.*\\\\");

  // Entries are description and pattern pairs: count the backslashes.
  auto entries = [](const std::string& text) { return (std::count(text.begin(), text.end(), '\\') - 1) / 2; };
  // Twelve entries hold 24 backslashes and the closing one makes 25, so the count is (25 - 1) / 2
  // = 12.
  CHECK(entries(set1) == 12);
  std::string set2 = taken(K_file::newSaveFilterText(2, nullptr));
  CHECK(entries(set2) == 24);
  CHECK(set2 == taken(K_file::newSaveFilterText(3, nullptr)));
  // The EXCEL note belongs to the TXT entry of this encoding and must not appear on the CSV entry
  // with the same encoding.
  CHECK(set2.find("TXT (UTF16LE-BOM-CRLF) EXCEL\\*.*\\") != std::string::npos);
  CHECK(set2.find("CSV (UTF16LE-BOM-CRLF)\\*.*\\") != std::string::npos);
  CHECK(set2.find("CSV (UTF16LE-BOM-CRLF) EXCEL") == std::string::npos);
  std::string set6 = taken(K_file::newSaveFilterText(6, nullptr));
  CHECK(entries(set6) == 26);
  // Set 6 is the PDF and XLSX entries followed by all of set 2, so an entry at index n of set 2
  // has index n + 2 in set 6.
  CHECK(set6 == "PDF\\*.PDF\\XLSX\\*.XLSX\\" + set2);

  // The open text begins with two bars before its first entry, unlike the save texts above.
  CHECK(taken(K_file::newOpenCsvFilterText(nullptr)) ==
        "||Detect file type\\*.*\\UTF8\\*.*\\UTF16\\*.*\\ASCII\\*.*\\CODE-PAGE-1252\\*.*\\\\");
}

TEST_CASE("Save filter entries decode to choices and choices encode to entries", "[file][filters]") {
  U_symbol* txt = sym(u"txt");
  U_symbol* csv = sym(u"csv");
  U_symbol* pdf = sym(u"pdf");
  U_symbol* xlsx = sym(u"xlsx");
  // Twelve TXT entries come first in set 2, then twelve CSV entries, in the same order of
  // encodings. Index 17 is therefore CSV entry 17 - 12 = 5, which is UTF16 with a mark and CR, or
  // encoding 2, true, 1. In set 6 index 25 becomes 25 - 2 = 23, the last CSV entry, and 26 is past
  // the end. Sets 4 and 5 refuse even index 0.
  struct Case {
    int set, index, status;
    U_symbol* format;
    int encoding;
    bool mark;
    int lineEnding;
  };
  // clang-format off
  const Case cases[] = {
      {6, 0, 0, pdf, 0, false, 0},   {6, 1, 0, xlsx, 0, false, 0}, {6, 2, 0, txt, 1, true, 2},
      {6, 25, 0, csv, 4, false, 1},  {6, 26, 1, nullptr, 0, false, 0}, {2, 17, 0, csv, 2, true, 1},
      {2, 6, 0, txt, 2, false, 2},   {3, 23, 0, csv, 4, false, 1}, {1, 11, 0, txt, 4, false, 1},
      {1, 12, 1, nullptr, 0, false, 0}, {1, 9, 0, txt, 3, false, 1}, {2, 2, 0, txt, 1, false, 2},
      {4, 0, 1, nullptr, 0, false, 0}, {5, 0, 1, nullptr, 0, false, 0}, {2, -1, 1, nullptr, 0, false, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO("set " << c.set << " index " << c.index);
    K_file::SaveChoice choice;
    REQUIRE(K_file::decodeSaveFilterIndex(c.set, c.index, &choice) == c.status);
    if (c.status != 0) continue;
    CHECK(choice.format == c.format);
    CHECK(choice.encodingKind == c.encoding);
    CHECK(choice.byteOrderMark == c.mark);
    CHECK(choice.lineEnding == c.lineEnding);
    // Encoding the decoded choice must lead back to the same index, so the two functions have to
    // change together when an entry is added or moved.
    CHECK(K_file::saveFilterIndex(c.set, choice.format, choice.encodingKind, choice.byteOrderMark, choice.lineEnding) ==
          c.index);
  }
  CHECK(K_file::saveFilterIndex(2, csv, 2, true, 1) == 17);
  // A format that the set does not list gives index 0, and so does a set without such entries or
  // an unknown set number.
  CHECK(K_file::saveFilterIndex(3, sym(u"fir"), 2, true, 1) == 0);
  CHECK(K_file::saveFilterIndex(3, sym(u"scx"), 1, true, 2) == 0);
  CHECK(K_file::saveFilterIndex(4, csv, 2, true, 1) == 0);
  CHECK(K_file::saveFilterIndex(9, csv, 2, true, 1) == 0);
  // An unknown encoding counts as ASCII.
  CHECK(K_file::saveFilterIndex(1, txt, 0, false, 2) == 8);
}

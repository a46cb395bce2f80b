// Translation files: the checking reader in both modes, installing a file
// as a language's table, and merging the template into a translator's file,
// with writes that leave the previous file when they fail.
#include <catch.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/addressing/vey_translation_files.h"
#include "k/k_test_support.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

using namespace Vey_functions;

namespace {

// Every language of the list has a table.
struct Languages {
  // Each language starts with an empty table, so a header naming it is accepted while no phrase is
  // installed yet.
  U_val tables = U::read(
      u"{[nl {}] [en {}] [fr {}] [ja {}] [es {}] [ru {}] [de {}] [it {}] [pl {}] [pt {}] [tr {}] [zhHant {}] "
      u"[zhHans {}]}");
  // The context takes its map out of tables, so tables has to stay declared above it: members are
  // initialised in the order of their declaration.
  Vey_translationContext context{tables.getMapZ(), nullptr};
};

struct Read {
  U_val result;
  std::string language;
};

Read readFile(int mode, const std::string& text) {
  Languages languages;
  U_symbol* language = U::internSymbol(u"stale");
  std::u16string wideText = wide(text);
  Read r{readTranslationFile(mode, &language, wideText.c_str(), languages.context), ""};
  r.language = language ? u8(language->name_) : "<none>";
  return r;
}

// Reads a text that is expected to fail and returns its report. The REQUIRE stops the test if a
// map came back, since the line after it takes the result as a string.
std::string reportOf(const std::string& text) {
  Read r = readFile(TranslationLenient, text);
  CHECK(r.language == "<none>");
  REQUIRE(!r.result.isMap());
  return u8(r.result.stringOrArrayStringBuffer());
}

// Takes the message out of the map that installing and merging answer with, for successes and
// failures alike.
std::string messageOf(const U_val& result) {
  return u8(U_val::access(U_val(), result, {U_val(S::message.get())}).stringOrArrayStringBuffer());
}

// Replaces the file's contents. Binary mode keeps line ends and invalid bytes exactly as given,
// and the unnamed stream closes at the end of its statement, so the code under test finds the
// whole text on disk.
void writeFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// An application folder with its template, and a translator's folder.
struct Folders {
  // Declared first because the constructor body builds both the platform's folder and the
  // translations folder from it.
  std::string app = newScratchFolder();
  TestPlatform platform;
  Languages languages;
  Folders() {
    // Translation paths such as "translations/translations_tr.txt" are relative; this setting
    // makes them land in the scratch folder.
    platform.appDirectory = wide(app);
    std::filesystem::create_directories(app + "/translations");
  }
  void writeTemplate(const std::string& text) { writeFile(app + "/translations/translations_template.txt", text); }
};

}  // namespace

TEST_CASE("translation files: the first line names a language", "[addressing][translations]") {
  const std::string firstLine =
      "The first line must be:\nnl, en, fr, ja, es, ru, de, it, pl, pt, tr, zhHant, or zhHans.";
  CHECK(reportOf("xx\n1. ||Open\nAbrir\n") == firstLine);
  // The name alone is not enough: without a line end after it the header is refused, although "es"
  // is in the list.
  CHECK(reportOf("es") == firstLine);
  CHECK(reportOf("") == firstLine);
  // Spaces around the name are dropped, and a header with no entries still reads as a map.
  // Refusing a file without phrases is left to the installation.
  Read ok = readFile(TranslationLenient, " es \n");
  CHECK(ok.language == "es");
  CHECK(ok.result.isMap());
}

TEST_CASE("translation files: lenient and strict maps", "[addressing][translations]") {
  const std::string text =
      "es\n\n0. ||Open\nAbrir\n   \n1. ||Line one\\nLine ??? two\nL\xc3\xadnea uno\\nL\xc3\xadnea ??? dos\n"
      "NON-MATCHING. ||Old\nViejo\n2. ||??? files\n??? archivos\n";
  Read lenient = readFile(TranslationLenient, text);
  CHECK(lenient.language == "es");
  CHECK(stringified(lenient.result) ==
        "{[Open Abrir] [#<\"Line one\\\\nLine ??? two\"> #<\"L\xc3\xadnea uno\\\\nL\xc3\xadnea ??? dos\">] "
        "[Old Viejo] [#<\"??? files\"> #<\"??? archivos\">]}");
}

TEST_CASE("translation files: strict pieces", "[addressing][translations]") {
  Read strict = readFile(TranslationStrict,
                         "es\n0. ||Open\nAbrir\n1. ||Line\\none ??? two\nLinea\\nuno ??? dos\n"
                         "NON-MATCHING. ||Old\nViejo\n2. ||??? files\n??? archivos\n");
  CHECK(strict.language == "es");
  REQUIRE(strict.result.isMap());
  U_map* map = strict.result.getMapZ();
  auto at = [map](const char16_t* key) {
    U_val v = map->valAtKey(U::internString(key));
    return v.isUndefined() ? std::string("<none>") : u8(v.getWcsPermissive());
  };
  CHECK(at(u"||Open") == "Abrir");
  CHECK(at(u"||Line\none ") == "Linea\nuno ");
  CHECK(at(u" two") == " dos");
  CHECK(at(u" files") == " archivos");
  // Entries marked NON-MATCHING are left out of the strict map, though the lenient one has them.
  CHECK(at(u"||Old") == "<none>");
  CHECK(map->count_ == 4);
}

TEST_CASE("translation files: problems are reported by line label", "[addressing][translations]") {
  // Without bars the label is the whole line, "3. Open"; with them it is the part before the bars,
  // as in "1." below. Entry 4 reads normally, so one fault does not spoil the entries after it.
  CHECK(reportOf("es\n3. Open\nAbrir\n4. ||Save\nGuardar\n") == "[line 3. Open] Missing ||.");
  // After a missing "||" the next line is skipped, not taken as a translation.
  CHECK(reportOf("es\n3. Open\n5. ||Save\nGuardar\n") == "[line 3. Open] Missing ||.\n[line Guardar] Missing ||.");
  // The English line has one \n and its translation none. The correct entry 2 adds nothing to the
  // report.
  CHECK(reportOf("es\n1. ||a\\nb\nab\n2. ||c\nd\n") == "[line 1.] Mismatching number of \\n.");
  CHECK(reportOf("es\n1. ||a ??? b\nab\n") == "[line 1.] Mismatching number of ???.");
  CHECK(reportOf("es\n1. ||a/nb\nab\n2. ||c\nd\n") == "[line 1.] Line contains /n instead of \\n.");
  CHECK(reportOf("es\n1. ||a\\tb\nab\n2. ||c\nd\n") == "[line 1.] Line contains \\ other than \\n.");
  // A bad translation line drops its entry; the next line is a new entry.
  CHECK(reportOf("es\n1. ||a\nx/ny\n2. ||c\nd\n3. ||e\n") == "[line 1.] Line contains /n instead of \\n.");
  // A too-long translation line leaves the reader waiting for the translation.
  Read longLine = readFile(TranslationLenient, "es\n1. ||a\n" + std::string(10000, 'x') + "\nb\n");
  // With the long line passed over, "b" becomes the translation of entry 1. Had the entry been
  // dropped, "b" would be read as an English line and add a second report about missing bars.
  CHECK(u8(longLine.result.stringOrArrayStringBuffer()) == "[line 1.] Line too long.");
  std::string longEnglish = "es\n" + std::string(10000, 'y') + "||a\nz\n2. ||b\nc\n";
  CHECK(reportOf(longEnglish).rfind("[line yyy", 0) == 0);

  std::string eleven = "es\n";
  // Each faulty line is followed by one that the reader skips, so this makes exactly eleven
  // faults.
  for (int i = 0; i < 11; ++i) eleven += std::to_string(i) + ". no bars\nskipped\n";
  std::string report = reportOf(eleven);
  // A report holds at most ten faults: nine line ends separate them, the first is number 0 and the
  // last number 9, so number 10 must not appear.
  CHECK(std::count(report.begin(), report.end(), '\n') == 9);
  CHECK(report.rfind("[line 0. no bars] Missing ||.", 0) == 0);
  CHECK(report.find("10. no bars") == std::string::npos);
}

TEST_CASE("installing a translation file", "[addressing][translations]") {
  Folders folders;
  const std::string chosen = folders.app + "/mine.txt";
  writeFile(chosen, "fr\n0. ||Open\nOuvrir\n1. ||Save ??? now\nEnregistrer ??? maintenant\n");
  std::u16string path = wide(chosen);
  U_val result = installTranslationFile(path.c_str(), folders.languages.context, &folders.platform);
  // The answer is a map: result is the symbol ok or error, message the text for the user, data the
  // table and data2 the language's symbol.
  CHECK(U_val::access(U_val(), result, {U_val(S::result.get())}) == U_val(S::ok.get()));
  CHECK(messageOf(result) == "Success!");
  CHECK(U_val::access(U_val(), result, {U_val(S::data2.get())}) == U_val(U::internSymbol(u"fr")));
  REQUIRE(U_val::access(U_val(), result, {U_val(S::data.get())}).isMap());
  // The installed file is the written form of the strict map, not the translator's text, so it is
  // read back with U::read and looked up by piece: "||Open" and " now".
  std::string installed = fileText(folders.app + "/translations/translations_fr.txt");
  U_val reread = U::read(wide(installed).c_str());
  REQUIRE(reread.isMap());
  CHECK(u8(reread.getMapZ()->valAtKey(U::internString(u"||Open")).getWcsPermissive()) == "Ouvrir");
  CHECK(u8(reread.getMapZ()->valAtKey(U::internString(u" now")).getWcsPermissive()) == " maintenant");

  writeFile(chosen, "xx\n0. ||Open\nOuvrir\n");
  U_val bad = installTranslationFile(path.c_str(), folders.languages.context, &folders.platform);
  CHECK(U_val::access(U_val(), bad, {U_val(S::result.get())}) == U_val(S::error.get()));
  CHECK(messageOf(bad).rfind("The first line must be:", 0) == 0);
  CHECK(fileText(folders.app + "/translations/translations_fr.txt") == installed);

  std::u16string missing = wide(folders.app + "/none.txt");
  CHECK(messageOf(installTranslationFile(missing.c_str(), folders.languages.context, &folders.platform)) ==
        "Cannot open file.");

  // A translations folder that cannot take the new file keeps the old one.
  writeFile(chosen, "zhHans\n0. ||Open\nKai\n");
  // A directory that is not empty now stands at the target path, so a file can neither be opened
  // there nor take its place.
  std::filesystem::create_directories(folders.app + "/translations/translations_zh_hans.txt/blocked");
  U_val unwritable = installTranslationFile(path.c_str(), folders.languages.context, &folders.platform);
  CHECK(U_val::access(U_val(), unwritable, {U_val(S::result.get())}) == U_val(S::error.get()));
  CHECK(messageOf(unwritable) == "Cannot write file.");
  // Capitals inside the language's name become an underscore and a small letter, zhHant giving
  // zh_hant. A language outside the list has no path and gives undefined.
  CHECK(translationFilePath(U::internSymbol(u"zhHant")) == U_val(u"translations/translations_zh_hant.txt"));
  CHECK(translationFilePath(U::internSymbol(u"tr")) == U_val(u"translations/translations_tr.txt"));
  CHECK(translationFilePath(U::internSymbol(u"xx")).isUndefined());
}

TEST_CASE("merging the template into a translator's file", "[addressing][translations]") {
  Folders folders;
  // The template's order, Open, Close, Save, differs from the alphabetical one, so the expected
  // files below show which of the two the merge writes.
  folders.writeTemplate("en\n0. ||Open\nOpen\n1. ||Close\nClose\n2. ||Save\nSave\n");
  const std::string mine = folders.app + "/mine.txt";
  std::u16string path = wide(mine);

  // A complete file adds nothing, marks nothing, and is numbered from 0.
  writeFile(mine, "de\n7. ||Save\nSpeichern\n\n9. ||Open\nOffnen\n3. ||Close\nSchliessen\n");
  U_val complete = mergeTranslationTemplate(path.c_str(), folders.languages.context, &folders.platform);
  CHECK(U_val::access(U_val(), complete, {U_val(S::result.get())}) == U_val(S::ok.get()));
  CHECK(messageOf(complete) == "Success!\nPhrases added: 0.\nPhrases marked \"NON-MATCHING\": 0");
  // The old numbers 7, 9 and 3 are discarded. Entries come out ordered by English phrase, numbered
  // 0 to 2, with an empty line after each.
  CHECK(fileText(mine) == "de\n0. ||Close\nSchliessen\n\n1. ||Open\nOffnen\n\n2. ||Save\nSpeichern\n\n");

  // A phrase the template dropped is kept and marked; missing ones are added.
  writeFile(mine, "de\n1. ||Open\nOffnen\n2. ||Gone\nWeg\n");
  U_val merged = mergeTranslationTemplate(path.c_str(), folders.languages.context, &folders.platform);
  // Close and Save are in the template but not in the file, hence 2 added; Gone is in the file but
  // not in the template, hence 1 marked.
  CHECK(messageOf(merged) == "Success!\nPhrases added: 2.\nPhrases marked \"NON-MATCHING\": 1");
  // Added phrases carry the template's own second line, so Close is "translated" as Close. The
  // marked entry keeps its sorted place but uses up no number: Open after it is 1, not 2.
  CHECK(fileText(mine) ==
        "de\n0. ||Close\nClose\n\nNON-MATCHING. ||Gone\nWeg\n\n1. ||Open\nOffnen\n\n2. ||Save\nSave\n\n");

  // Faults leave the translator's file as it was.
  const std::string faulty = "de\n1. Open\nOffnen\n";
  writeFile(mine, faulty);
  U_val bad = mergeTranslationTemplate(path.c_str(), folders.languages.context, &folders.platform);
  CHECK(U_val::access(U_val(), bad, {U_val(S::result.get())}) == U_val(S::error.get()));
  CHECK(messageOf(bad) == "[line 1. Open] Missing ||.");
  CHECK(fileText(mine) == faulty);

  writeFile(mine, "de\n1. ||Open\nOffnen\n");
  folders.writeTemplate("en\n0. Open\nOpen\n");
  // Faults in the template give one general message instead of line labels, since the translator's
  // own file is not the cause.
  CHECK(messageOf(mergeTranslationTemplate(path.c_str(), folders.languages.context, &folders.platform)) ==
        "Template file contains errors.  Please contact Corvel or re-install app.");
  std::filesystem::remove(folders.app + "/translations/translations_template.txt");
  CHECK(messageOf(mergeTranslationTemplate(path.c_str(), folders.languages.context, &folders.platform)) ==
        "Cannot open template file.");
  CHECK(fileText(mine) == "de\n1. ||Open\nOffnen\n");
  // The template is still absent here, yet the message speaks of the translator's file, so that
  // file is the one checked first.
  std::u16string missing = wide(folders.app + "/none.txt");
  CHECK(messageOf(mergeTranslationTemplate(missing.c_str(), folders.languages.context, &folders.platform)) ==
        "Cannot open file.");
}

TEST_CASE("a translator's file that is not UTF-8 is refused naming its line", "[addressing][translations]") {
  Folders folders;
  const std::string chosen = folders.app + "/mine.txt";
  std::u16string path = wide(chosen);
  struct Case {
    const char* what;
    std::string text;
    const char* error;
  };
  // clang-format off
  const Case cases[] = {
      {"code page 1252 on line 3", "fr\n0. ||Open\nOuvrir le caf\xe9\n", "line 3 is not valid UTF-8"},
      {"a cut sequence on line 2", "fr\n0. ||Open \xc3\nOuvrir\n", "line 2 is not valid UTF-8"},
      {"an overlong form on line 5", "fr\n0. ||Open\nOuvrir\n\n1. ||\xc0\xafSave\nEnregistrer\n",
       "line 5 is not valid UTF-8"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.what);
    writeFile(chosen, c.text);
    // Installing and merging must refuse the same bytes with the same words.
    for (bool install : {true, false}) {
      U_val result = install ? installTranslationFile(path.c_str(), folders.languages.context, &folders.platform)
                             : mergeTranslationTemplate(path.c_str(), folders.languages.context, &folders.platform);
      CHECK(U_val::access(U_val(), result, {U_val(S::result.get())}) == U_val(S::error.get()));
      CHECK(messageOf(result) == c.error);
    }
    CHECK(fileText(chosen) == c.text);
    // Holds only because this folder starts without a French table and the one valid install comes
    // after the loop.
    CHECK(!std::filesystem::exists(folders.app + "/translations/translations_fr.txt"));
  }
  // UTF-8 beyond ASCII installs.
  writeFile(chosen, "fr\n0. ||Open\nOuvrir le caf\xc3\xa9\n");
  U_val ok = installTranslationFile(path.c_str(), folders.languages.context, &folders.platform);
  CHECK(messageOf(ok) == "Success!");
  U_val installed = U::read(wide(fileText(folders.app + "/translations/translations_fr.txt")).c_str());
  REQUIRE(installed.isMap());
  CHECK(u8(installed.getMapZ()->valAtKey(U::internString(u"||Open")).getWcsPermissive()) == "Ouvrir le caf\xc3\xa9");
}

TEST_CASE("installing a file of no or fewer phrases keeps every installed phrase", "[addressing][translations]") {
  Folders folders;
  const std::string chosen = folders.app + "/mine.txt", target = folders.app + "/translations/translations_de.txt";
  std::u16string path = wide(chosen);
  auto install = [&](const std::string& text) {
    writeFile(chosen, text);
    return installTranslationFile(path.c_str(), folders.languages.context, &folders.platform);
  };
  // Looks the phrase up in the file on disk, read anew at each call, so it shows what was stored
  // and not what the install answered.
  auto phrase = [&](const char16_t* key) {
    U_val table = U::read(wide(fileText(target)).c_str());
    REQUIRE(table.isMap());
    const char16_t* text = table.getMapZ()->valAtKey(U::internString(key)).getWcsPermissive();
    return text ? u8(text) : std::string("<none>");
  };
  REQUIRE(messageOf(install("de\n0. ||Open\nOffnen\n1. ||Save\nSichern\n2. ||Quit\nBeenden\n")) == "Success!");
  const std::string full = fileText(target);

  // No phrase at all: refused, the installed file as it was.
  for (const std::string& empty :
       {std::string("de\n"), std::string("de\n\n\n"), std::string("de\nNON-MATCHING. ||Old\nAlt\n")}) {
    // The third text does have an entry, but it is marked NON-MATCHING; the strict read leaves it
    // out, so it counts as no phrase too.
    U_val refused = install(empty);
    CHECK(U_val::access(U_val(), refused, {U_val(S::result.get())}) == U_val(S::error.get()));
    CHECK(messageOf(refused) == "The file holds no phrase.");
    CHECK(fileText(target) == full);
  }

  // Fewer phrases: the new ones replace theirs, the others stay.
  U_val fewer = install("de\n0. ||Save\nSpeichern\n");
  CHECK(messageOf(fewer) == "Success!");
  // Replaces "Sichern" from the first install, while the two phrases absent from the new file keep
  // their text.
  CHECK(phrase(u"||Save") == "Speichern");
  CHECK(phrase(u"||Open") == "Offnen");
  CHECK(phrase(u"||Quit") == "Beenden");
  U_val data = U_val::access(U_val(), fewer, {U_val(S::data.get())});
  REQUIRE(data.isMap());
  // The answer's data is the merged table of Open, Save and Quit, not just the one phrase in the
  // chosen file.
  CHECK(data.getMapZ()->length() == 3);
}

TEST_CASE("hostile translation files: a report or a refusal, the installed file kept", "[addressing][translations]") {
  const std::string good = "fr\n0. ||Open\nOuvrir\n1. ||Save ??? now\nEnregistrer ??? maintenant\n2. ||Quit\nQuitter\n";
  std::string utf16;  // little endian without a mark
  for (char c : good) {
    utf16 += c;
    utf16 += '\0';
  }
  std::string controls;
  // Zero is left out because it would end the text at once. Character 10 is a line end, so the
  // header is characters 1 to 9, which name no language.
  for (int i = 1; i < 32; ++i) controls += char(i);
  std::string thousandLines = "fr\n";
  // Gives far more faults than the ten a report can hold.
  for (int i = 0; i < 1000000; ++i) thousandLines += "x. no bars\n";
  const std::string firstLine =
      "The first line must be:\nnl, en, fr, ja, es, ru, de, it, pl, pt, tr, zhHant, or zhHans.";
  struct Case {
    const char* what;
    std::string text;
    const char* report;     // the start of the strict read's report; null: a map
    bool installs = false;  // the file's bytes install all the same
  };
  const Case cases[] = {
      {"empty", "", firstLine.c_str()},
      {"missing its header", "0. ||Open\nOuvrir\n", firstLine.c_str()},
      {"a quarter", good.substr(0, good.size() / 4), nullptr},
      {"a half", good.substr(0, good.size() / 2), "[line 1.] Mismatching number of ???."},
      {"three quarters", good.substr(0, good.size() * 3 / 4), nullptr},
      {"a PNG", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), firstLine.c_str()},
      {"a zip", std::string("PK\x03\x04\x14\0\0\0\x08\0fr.txt\n", 17), firstLine.c_str()},
      // As a text it ends at its first zero unit; as a file its zero bytes
      // make it read as UTF-16.
      {"UTF-16 without a mark", utf16, firstLine.c_str(), true},
      {"only control characters", controls, firstLine.c_str()},
      {"a line of 10 MB", "fr\n0. ||Open\n" + std::string(10 * 1024 * 1024, 'o') + "\n", "[line 0.] Line too long."},
      {"a header line of 10 MB", std::string(10 * 1024 * 1024, 'f') + "\n0. ||Open\nOuvrir\n", firstLine.c_str()},
      {"a million faulty entries", thousandLines, "[line x. no bars] Missing ||."},
  };
  Folders folders;
  const std::string chosen = folders.app + "/mine.txt";
  writeFile(chosen, good);
  std::u16string path = wide(chosen);
  REQUIRE(messageOf(installTranslationFile(path.c_str(), folders.languages.context, &folders.platform)) == "Success!");
  // The bytes that every install in the loop has to leave in place.
  const std::string installed = fileText(folders.app + "/translations/translations_fr.txt");
  for (const Case& c : cases) {
    INFO(c.what);
    Read strict = readFile(TranslationStrict, c.text);
    if (c.report) {
      CHECK(strict.language == "<none>");
      REQUIRE_FALSE(strict.result.isMap());
      CHECK(u8(strict.result.stringOrArrayStringBuffer()).rfind(c.report, 0) == 0);
      writeFile(chosen, c.text);
      U_val answer = installTranslationFile(path.c_str(), folders.languages.context, &folders.platform);
      // The UTF-16 case is the one that succeeds. It carries the same phrases as the installed
      // file, so merging them in leaves equal bytes and the comparison below holds for it as well.
      CHECK(U_val::access(U_val(), answer, {U_val(S::result.get())}) ==
            U_val(c.installs ? S::ok.get() : S::error.get()));
      CHECK(fileText(folders.app + "/translations/translations_fr.txt") == installed);
    } else {
      // The cut texts that read as maps are not installed: the longer one would replace "
      // maintenant" with " maintena" and change the file the other cases compare with.
      CHECK(strict.language == "fr");
      CHECK(strict.result.isMap());
    }
  }
}

TEST_CASE("a translator's file that is its own template merges without looping", "[addressing][translations]") {
  Folders folders;
  const std::string text = "de\n0. ||Open\nOffnen\n1. ||Save\nSpeichern\n";
  folders.writeTemplate(text);
  // One path serves as both inputs and as the output, so the merge must have what it needs from
  // the template before it replaces the file.
  std::u16string path = wide(folders.app + "/translations/translations_template.txt");
  U_val merged = mergeTranslationTemplate(path.c_str(), folders.languages.context, &folders.platform);
  CHECK(U_val::access(U_val(), merged, {U_val(S::result.get())}) == U_val(S::ok.get()));
  CHECK(messageOf(merged) == "Success!\nPhrases added: 0.\nPhrases marked \"NON-MATCHING\": 0");
  // Every phrase matches itself and the entries were already in order, so only the empty lines are
  // new.
  CHECK(fileText(folders.app + "/translations/translations_template.txt") ==
        "de\n0. ||Open\nOffnen\n\n1. ||Save\nSpeichern\n\n");
}

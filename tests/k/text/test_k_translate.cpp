// Translations: the self-tests, tables without entries, cached results,
// unclosed holes, and translation files good and bad.
#include <catch.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "k/k_test_support.h"
#include "k/text/k_translate.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// Parses the phrases from their literal form. Text that reads as something other than a map goes
// on as null instead of a value of the wrong kind. The caller owns the table that comes back and
// gives it up with U_map::release.
U_map* newTable(const char16_t* phrases) {
  U_val map = U::read(phrases);
  return K_translate::newTranslationTable(map.isMap() ? map.u_.map : nullptr);
}

// The conversion to UTF-8 has to come before the release, since stringBuffer() points into the
// array. A null table is passed on as it is.
std::string phrase(const char16_t* text, U_map* table) {
  U_array* out = K_translate::translatePhrase(text, table);
  std::string s = u8(out->stringBuffer());
  U_array::release(out);
  return s;
}

// Reads the length in words of the longest phrase, which the table keeps under a key of its own. A
// missing or non-integer entry gives -1, which cannot be mistaken for a count: even an empty table
// has 1.
int maxWords(U_map* table) {
  const U_mapSlot* slot = table->findSlot(U_mapKey(S::k_keyMaxWords.get()));
  return slot && slot->value.isInt() ? slot->value.u_.i : -1;
}

// Writes the bytes unchanged and answers the path, ready for a loader. An older file of the name
// is replaced, which lets a loop reuse one name. fputs stops at the first NUL, so content with an
// embedded "\x00" reaches the file only up to that byte.
std::string writeFile(const std::string& folder, const char* name, const char* content) {
  std::string path = folder + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fputs(content, f);
  std::fclose(f);
  return path;
}

std::string appFolderFile(const char* relative) { return sourceTreeFile(relative); }

}  // namespace

TEST_CASE("The translation self-tests pass", "[translate]") {
  CHECK(K_translate::testTranslation() == 0);
  CHECK(K_translate::testTranslationHoles() == 0);
  CHECK(K_translate::testFindingLongestTranslatedSequence() == 0);
  CHECK(K_translate::testMultiWordSequnce() == 0);
  CHECK(K_translate::testWordAtEnd() == 0);
}

TEST_CASE("Phrases keep their spacing around translated sequences", "[translate]") {
  U_map* table = newTable(
      u"{[\"Effect Time\" \"EFFECT TIME\"] [\"Effect\" \"EFFECT\"] [\"a b c\" \"A B C\"] [\"a b\" \"a2 b2\"] "
      u"[\"b c\" \"b2 c2\"] [\"a\" \"a1\"] [\"b\" \"b1\"] [\"c\" \"c1\"]}");
  CHECK(maxWords(table) == 3);
  // At the first a no three-word entry fits ("a b a"), so "a b" gives "a2 b2"; the next three
  // words match "a b c" whole. Taking the shorter entries first would give a1 and b1 instead. The
  // double blanks at both ends survive.
  CHECK(phrase(u"  a b a b c  ", table) == "  a2 b2 A B C  ");
  // The words are "c\ta" and "b": the first has no entry and stays, the second becomes b1. Split
  // at the tab, the text would have matched "c" and "a b".
  CHECK(phrase(u"c\ta b", table) == "c\ta b1");  // a tab belongs to the word
  CHECK(phrase(u"", table) == "");
  CHECK(phrase(u"      ", table) == "      ");
  U_map::release(table);
}

TEST_CASE("Without a table or an entry texts come back as they are", "[translate]") {
  for (const char16_t* t : {u"||File", u"plain", u"||", u"||x {{1}}"}) {
    CHECK(u8(K_translate::translate(t, nullptr)) == u8(t));
    CHECK(phrase(t, nullptr) == u8(t));
  }
  U_map* table = newTable(u"{}");
  CHECK(maxWords(table) == 1);
  CHECK(u8(K_translate::translate(u"||", table)) == "||");
  // This has to run before translate() stores a fallback under the same symbol. Until then the
  // table holds nothing for it, and the symbol's text keeps its prefix.
  CHECK(u8(K_translate::translateSymbol(U::internSymbol(u"||Open"), table, false)) == "||Open");
  CHECK(u8(K_translate::translate(u"||Open", table)) == "Open");
  // The fallback is cached in the table under the text's symbol.
  const U_mapSlot* cached = table->findSlot(U_mapKey(U::internSymbol(u"||Open")));
  REQUIRE(cached);
  CHECK(u8(cached->value.u_.wcs) == "Open");
  // A "{{" without its "}}" stays literal.
  CHECK(u8(K_translate::translate(u"||Count {{7", table)) == "Count {{7");
  // An empty hole is filled with nothing, which leaves the blank before it and the blank after it
  // side by side.
  CHECK(u8(K_translate::translate(u"||a {{}} b", table)) == "a  b");
  U_map::release(table);
}

TEST_CASE("Only text keys and text values make entries", "[translate]") {
  U_map phrases;
  phrases.setAtKey(U::internSymbol(u"symbolKey"), U_val(u"ignored"));
  phrases.setAtKey(u"||Three word phrase", U_val(3));
  U_map* table = K_translate::newTranslationTable(&phrases);
  // The 3 comes from the words of the text key, although its value is a number; the symbol key has
  // one word and could not account for it.
  CHECK(maxWords(table) == 3);
  CHECK(u8(K_translate::translate(u"||Three word phrase", table)) == "Three word phrase");
  CHECK(u8(K_translate::translate(u"symbolKey", table)) == "symbolKey");
  U_map::release(table);
}

TEST_CASE("The Spanish table reads the file dialogs' titles and the newer messages", "[translate]") {
  U_map* es = K_translate::newTranslationTableFromFile(appFolderFile("translations/translations_es.txt").c_str());
  struct Case {
    const char16_t* text;  // as the program hands it over, its holes filled
    const char* spanish;
  };
  // clang-format off
  const Case cases[] = {
    {u"||Save show as",        "Guardar espectáculo como"},
    {u"||Open show",           "Abrir espectáculo"},
    {u"||Export table as",     "Exportar tabla como"},
    {u"||Print table as",      "Imprimir tabla como"},
    {u"||Print to PDF file",   "Imprimir en archivo PDF"},
    {u"||Export show as",      "Exportar espectáculo como"},
    {u"||OK",                  "Aceptar"},
    {u"||Go to time",          "Ir al tiempo"},
    {u"||Go to time:",         "Ir al tiempo:"},
    {u"||Delete position",     "Eliminar posición"},
    {u"||Deleting the selected positions also deletes the {{18}} events at them.",
     "Al eliminar las posiciones seleccionadas también se eliminan los 18 eventos que hay en ellas."},
    {u"||Module types: {{Cobra 18M}}", "Tipos de módulo: Cobra 18M"},
    {u"||{{Show}}. Controller: FireTek; modules: {{3}}; pins: {{21}}",
     "Show. Controlador: FireTek; módulos: 3; pines: 21"},
    {u"||{{1}}. File: \"{{show.csv}}\"; controller: Cobra; modules: {{2}}; pins: {{9}}",
     "1. Archivo: \"show.csv\"; controlador: Cobra; módulos: 2; pines: 9"},
    {u"||{{1}}. File: \"{{s.fir}}\"; controller: RJ Equipamentos; modules: {{1}}; pins: {{4}}",
     "1. Archivo: \"s.fir\"; controlador: RJ Equipamentos; módulos: 1; pines: 4"},
    {u"||{{2}}. Controller: Pyromac; modules: {{5}}; pins: {{60}}", "2. Controlador: Pyromac; módulos: 5; pines: 60"},
    {u"||The file is cut short: it ends inside a row.", "El archivo está incompleto: termina dentro de una fila."},
    {u"||Timeline help",       "Ayuda de la línea de tiempo"},
    {u"||This template starts a new sheet of labels at each change of:",
     "Esta plantilla empieza una hoja de etiquetas nueva en cada cambio de:"},
    {u"||Sheets printed:",     "Hojas impresas:"},
    {u"||File type",           "Tipo de archivo"},
    {u"||CSV, comma-separated (.csv)", "CSV, separado por comas (.csv)"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(u8(c.text));
    // The filling of a hole is carried over as it stands while the text around it is translated:
    // {{18}} ends up as 18 inside the Spanish sentence, and {{Show}} stays Show.
    CHECK(u8(K_translate::translate(c.text, es)) == c.spanish);
  }
  U_map::release(es);
}

TEST_CASE("Translation files load, and bad ones give an empty table", "[translate]") {
  std::string folder = newScratchFolder();
  // An empty folder name would make the path "/bad.txt", in the root of the file system.
  REQUIRE(!folder.empty());
  U_map* es = K_translate::newTranslationTableFromFile(appFolderFile("translations/translations_es.txt").c_str());
  CHECK(u8(K_translate::translate(u"||File", es)) == "Archivo");
  CHECK(u8(K_translate::translate(u"||Unhide columns ({{7}})", es)) == "Mostrar columnas (7)");
  CHECK(u8(K_translate::translate(u"||Firing System", es)) == "Firing System");
  U_map::release(es);
  const char* bad[] = {"{[\"||File\" \"Archivo\"", "[1 2 3]", "\xFF\xFE\x00", ""};
  for (const char* content : bad) {
    // A new capture for each round, so that the message found below belongs to this content and
    // not to an earlier one.
    LogCapture log;
    U_map* table = K_translate::newTranslationTableFromFile(writeFile(folder, "bad.txt", content).c_str());
    CHECK(table->length() == 1);  // k_keyMaxWords only
    CHECK(u8(K_translate::translate(u"||File", table)) == "File");
    CHECK(log.contains("does not read as a map of phrases"));
    U_map::release(table);
  }
  LogCapture log;
  U_map* missing = K_translate::newTranslationTableFromFile((folder + "/absent.txt").c_str());
  CHECK(missing->length() == 1);
  CHECK(log.contains("could not be opened"));
  U_map::release(missing);
}

TEST_CASE("Words are separated by spaces only", "[translate]") {
  CHECK(K_translate::countWords(u"  dog    ") == 1);
  CHECK(K_translate::countWords(u"      ") == 0);
  CHECK(K_translate::countWords(u"  dog cow    ") == 2);
  // The tab joins the two into one word, in step with the phrase test above, where "c\ta" is
  // looked up as one.
  CHECK(K_translate::countWords(u"dog\tcow") == 1);
  CHECK(K_translate::countWords(nullptr) == 0);
}

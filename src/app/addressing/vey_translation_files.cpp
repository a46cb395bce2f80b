// Translation files: the checking reader, installing and merging.
#include "app/addressing/vey_translation_files.h"

#include <string>
#include <string_view>
#include <vector>

#include "k/files/k_file.h"
#include "k/files/k_file_text.h"
#include "k/files/k_gzip.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "k/text/k_translate.h"
#include "u/array/u_array.h"
#include "u/text/u_char.h"
#include "u/text/u_format.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace Vey_functions {

namespace {

// A line of this many UTF-16 units or more is refused, so the longest accepted one has 9999.
constexpr size_t kMaxLineLength = 10000;
constexpr size_t kMaxLabelLength = 9999;
constexpr size_t kMaxReports = 10;
constexpr const char16_t* kTemplatePath = u"translations/translations_template.txt";

// clang-format off
struct LanguageFile {
  const char16_t* code;
  const char16_t* path;
};
// A null path is built from the code by translationFilePath, so nl gives
// translations/translations_nl.txt. The two codes with a capital letter name their files
// themselves, as those are spelled differently.
constexpr LanguageFile kLanguageFiles[] = {
  {u"zhHans", u"translations/translations_zh_hans.txt"}, {u"zhHant", u"translations/translations_zh_hant.txt"},
  {u"nl", nullptr}, {u"en", nullptr}, {u"fr", nullptr}, {u"ja", nullptr}, {u"es", nullptr}, {u"ru", nullptr},
  {u"de", nullptr}, {u"it", nullptr}, {u"pl", nullptr}, {u"pt", nullptr}, {u"tr", nullptr},
};
// clang-format on

enum State { ExpectEnglish, ExpectTranslation, SkipNext };

bool isBlankLine(std::u16string_view line) {
  for (char16_t c : line)
    if (c != u' ' && c != u'\t' && c != u'\n') return false;
  return true;
}

std::u16string_view trimmed(std::u16string_view s) {
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

size_t occurrences(std::u16string_view text, std::u16string_view what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::u16string_view::npos; p = text.find(what, p + what.size())) ++n;
  return n;
}

// A backslash anywhere but before "n".
bool hasStrayBackslash(std::u16string_view line) {
  // A backslash at the end of the line is stray too, and so is the first of two in a row.
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] == u'\\' && (i + 1 >= line.size() || line[i + 1] != u'n')) return true;
  return false;
}

std::u16string withLineFeeds(std::u16string_view text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'n') {
      out += u'\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::vector<std::u16string_view> piecesOf(std::u16string_view text) {
  std::vector<std::u16string_view> pieces;
  for (size_t start = 0;;) {
    size_t end = text.find(u"???", start);
    pieces.push_back(text.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start));
    if (end == std::u16string_view::npos) return pieces;
    start = end + 3;
  }
}

std::u16string textOf(const U_val& v) {
  const char16_t* units = v.stringOrArrayStringBuffer();
  return units ? units : u"";
}

std::u16string message(const char16_t* text, const Vey_translationContext& context) {
  return context.messageTable ? K_translate::translate(text, context.messageTable) : text;
}

// The report with the label in place of its "~p"; the reports hold
// backslashes of their own, so they are not read as format texts.
std::u16string formattedReport(const char16_t* format, const std::u16string& label,
                               const Vey_translationContext& context) {
  std::u16string report = message(format, context);
  // Only the first "~p" is filled; a translated report without one is shown without its label.
  size_t hole = report.find(u"~p");
  if (hole != std::u16string::npos) report.replace(hole, 2, label);
  return report;
}

U_val resultMap(U_symbol* result, const std::u16string& text) {
  return U_val::newMap(
      {U_val(S::result.get()), U_val(result), U_val(S::message.get()), U_val::newText(text.c_str(), int(text.size()))});
}

U_val errorResult(const std::u16string& text) { return resultMap(S::error.get(), text); }

// Takes over the buffer and deletes it once copied. A null buffer, which is how the readers and
// path makers used here report failure, becomes undefined, and the callers test for that.
U_val takeText(char16_t* units) {
  if (!units) return U_val();
  U_val text = U_val::newText(units);
  delete[] units;
  return text;
}

// UTF-8 bytes of the text written over the file only once they are
// complete beside it.
int writeTextSafely(K_platformApi* platform, const std::u16string& text, const char16_t* destination) {
  uint8_t* bytes = nullptr;
  size_t size = 0;
  if (U_string::newUtf8EncodedTextFromInternalWchars(&bytes, &size, text.c_str(), text.size(), false,
                                                     U_char::LineEndingsNull) != Ok)
    return 1;
  // The size is checked before it is narrowed to 32 bits; a larger text counts as a failed write
  // instead of being cut short.
  int status = size <= UINT32_MAX ? K_file::writeFileSafely(platform, bytes, uint32_t(size), destination) : 1;
  delete[] bytes;
  return status;
}

// The checker's message (or "Unexpected error.") of a read that gave no map.
std::u16string failureOf(const U_val& read, const Vey_translationContext& context) {
  // A map can arrive here as well, when the reader gave no language; it has no message to show, so
  // the general one is used.
  if (!read.isMap() && read.stringOrArrayStringBuffer()) return textOf(read);
  return message(u"Unexpected error.", context);
}

// The number of the first line (from 1) that is not valid UTF-8; 0 when all are.
size_t firstLineNotUtf8(const uint8_t* bytes, size_t size) {
  // Lines count from 1, which leaves 0 free to mean that no line is bad. Two line feeds before the
  // bad bytes give 3.
  size_t line = 1;
  for (size_t pos = 0; pos < size;) {
    char32_t c;
    size_t used;
    if (U_char::readUtf8CodePoint(bytes, pos, size, &c, &used) != Ok) return line;
    line += c == U'\n';
    pos += used;
  }
  return 0;
}

// The text of a translator's file: UTF-16 when it is marked or looks so,
// else UTF-8. A file in another 8-bit encoding is refused rather than read
// as code page 1252, which would garble every phrase beyond ASCII while
// answering success: *error names the first line that is not UTF-8.
U_val translatorFileText(K_platformApi& platform, const char16_t* path, const Vey_translationContext& context,
                         std::u16string* error) {
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  if (K_gzip::readFileGunzipping(platform, &bytes, &length, path) != Ok) {
    *error = message(u"Cannot open file.", context);
    return U_val();
  }
  int encoding = U_string::EncodingUtf8;
  // This test has to come before the UTF-8 check, which would otherwise judge the bytes of a
  // UTF-16 file and could refuse it for its encoding.
  if (U_string::encodingFromBom(bytes, length) == U_string::EncodingUtf16 || U_string::zerosFitUtf16(bytes, length)) {
    encoding = U_string::EncodingDetect;
  } else if (size_t bad = firstLineNotUtf8(bytes, length)) {
    // This branch returns before the common delete below, so it frees the bytes itself.
    delete[] bytes;
    *error = message(u"line ~p is not valid UTF-8", context);
    size_t hole = error->find(u"~p");
    std::u16string number = textOf(U_val(false, U::format(u"~p", U_val(int(bad)))));
    if (hole != std::u16string::npos) error->replace(hole, 2, number);
    return U_val();
  }
  U_val text = takeText(U_string::newInternalWcsFromEncodedText(bytes, length, encoding, nullptr, nullptr, nullptr));
  delete[] bytes;
  if (text.isUndefined()) *error = message(u"not a UTF-16 file", context);
  return text;
}

// The translator's file read in the mode: Ok with its table and language,
// or 1 with the error result to give.
int readTranslatorFile(int mode, const char16_t* path, const Vey_translationContext& context, K_platformApi* platform,
                       U_val* table, U_symbol** language) {
  // On failure *table carries the finished error map instead of phrases, so that callers can
  // return it as it is. The same comma form sets it and gives 1 in each failing case.
  if (!platform || !path) return *table = errorResult(message(u"Cannot open file.", context)), 1;
  std::u16string error;
  U_val text = translatorFileText(*platform, path, context, &error);
  if (text.isUndefined()) return *table = errorResult(error), 1;
  *table = readTranslationFile(mode, language, text.stringOrArrayStringBuffer(), context);
  // Both tests are needed: the reader gives a text instead of a map when it has complaints, and it
  // sets the language only when it has none.
  if (!table->isMap() || !*language) return *table = errorResult(failureOf(*table, context)), 1;
  return Ok;
}

// Adds to the table each phrase of the installed translation file that it
// lacks. A missing or unreadable installed file adds nothing.
void keepInstalledPhrases(K_platformApi& platform, const char16_t* installedPath, U_map* table) {
  // The installed file is the printed map that installTranslationFile wrote, so it is read back as
  // a value and not as translator's lines.
  U_val text = takeText(K_fileText::newDecodedFileText(platform, installedPath, U_string::EncodingUtf8));
  U_val installed;
  if (text.isUndefined() || U::readStatus(text.stringOrArrayStringBuffer(), &installed) != Ok || !installed.isMap())
    return;
  // The loop walks the installed map and changes only the other one. Keys already in the table are
  // left alone, so the new file's translation wins.
  for (U_mapIterator it = installed.getMapZ()->begin(); !it.atEnd(); it.next())
    if (!table->containsKey(it.getKey())) table->setAtKey(it.getKey(), it.getValue());
}

}  // namespace

// Reads pairs of lines, an English phrase after "||" and then its translation, by a small state
// machine. The result is a map only if no line was reported; otherwise it is a text of complaints
// and *language stays null. Strict mode gives the table to install, lenient mode keeps the phrases
// as written so that mergeTranslationTemplate can write them out again.
U_val readTranslationFile(int mode, U_symbol** language, const char16_t* text, const Vey_translationContext& context) {
  *language = nullptr;
  std::u16string_view all(text ? text : u"");
  size_t firstEnd = all.find(u'\n');
  // A file without any line feed has no complete first line and is refused like one with an
  // unknown code. The code is interned because the language tables are looked up by symbol.
  U_symbol* code = firstEnd == std::u16string_view::npos
                       ? nullptr
                       : U::internSymbol(std::u16string(trimmed(all.substr(0, firstEnd))).c_str());
  if (!code || !context.languageTables || context.languageTables->valAtKey(U_val(code)).isUndefined()) {
    std::u16string m =
        message(u"The first line must be:\nnl, en, fr, ja, es, ru, de, it, pl, pt, tr, zhHant, or zhHans.", context);
    return U_val::newText(m.c_str(), int(m.size()));
  }

  U_val phrases = U_val::newMap();
  std::vector<std::u16string> reports;
  State state = ExpectEnglish;
  std::u16string label;
  std::u16string_view english;
  size_t englishLineFeeds = 0, englishHoles = 0;
  auto report = [&](const char16_t* format) { reports.push_back(formattedReport(format, label, context)); };

  // The last line may lack its line feed: end is then the text's size, and pos moves past it and
  // ends the loop. A file that does end in a line feed leaves one empty line at the very end,
  // which the break below drops.
  for (size_t pos = firstEnd + 1; pos <= all.size();) {
    size_t end = all.find(u'\n', pos);
    if (end == std::u16string_view::npos) end = all.size();
    std::u16string_view line = all.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty() && end == all.size()) break;
    // The label is what stands before the "||", so "12. ||Open" is reported as "12.". It changes
    // only while an English line is awaited, so a complaint about a translation names the phrase
    // it belongs to.
    if (state == ExpectEnglish) {
      size_t bars = line.find(u"||");
      label = std::u16string(trimmed(bars == std::u16string_view::npos ? line : line.substr(0, bars)))
                  .substr(0, kMaxLabelLength);
    }
    if (line.size() >= kMaxLineLength) {
      report(u"[line ~p] Line too long.");
      // The translation of a refused English line must be passed over, or it would be read as the
      // next English line.
      if (state == ExpectEnglish) state = SkipNext;
      continue;
    }
    // Blank lines leave the state alone, so they may stand between pairs and also between a phrase
    // and its translation.
    if (isBlankLine(line)) continue;
    if (state != SkipNext) {
      bool slashN = line.find(u"/n") != std::u16string_view::npos;
      // A line with both mistakes gets one report, for the "/n". Lines being skipped are not
      // checked at all.
      if (slashN) report(u"[line ~p] Line contains /n instead of \\n.");
      else if (hasStrayBackslash(line)) report(u"[line ~p] Line contains \\ other than \\n.");
      if (slashN || hasStrayBackslash(line)) {
        // A bad English line takes its translation with it; after a bad translation the next pair
        // starts afresh.
        state = state == ExpectEnglish ? SkipNext : ExpectEnglish;
        continue;
      }
    }
    if (state == ExpectEnglish) {
      size_t bars = line.find(u"||");
      if (bars == std::u16string_view::npos) {
        report(u"[line ~p] Missing ||.");
        state = SkipNext;
      } else if (mode == TranslationStrict && line.starts_with(u"NON-MATCHING")) {
        state = SkipNext;
      } else {
        // The phrase is a view into the caller's text and is not trimmed, so blanks after the "||"
        // are part of it.
        english = line.substr(bars + 2);
        englishLineFeeds = occurrences(english, u"\\n");
        englishHoles = occurrences(english, u"???");
        state = ExpectTranslation;
      }
    } else if (state == ExpectTranslation) {
      if (occurrences(line, u"\\n") != englishLineFeeds) {
        report(u"[line ~p] Mismatching number of \\n.");
      } else if (occurrences(line, u"???") != englishHoles) {
        report(u"[line ~p] Mismatching number of ???.");
      } else if (mode == TranslationStrict) {
        std::vector<std::u16string_view> from = piecesOf(english), to = piecesOf(line);
        for (size_t i = 0; i < from.size() && i < to.size(); ++i) {
          if (from[i].empty()) continue;
          std::u16string key = (i == 0 ? u"||" : u"") + withLineFeeds(from[i]);
          std::u16string value = withLineFeeds(to[i]);
          phrases.getMapZ()->setAtKey(U::internString(key.c_str()), U_val(U::internString(value.c_str())));
        }
      } else {
        // Here the whole phrase is one entry, and each \n stays the two characters typed. Both
        // sides are symbols, unlike the strings of strict mode; the merge reads their names.
        phrases.setAtKey(U_val(U::internSymbol(std::u16string(english).c_str())),
                         U_val(U::internSymbol(std::u16string(line).c_str())));
      }
      state = ExpectEnglish;
    } else {
      state = ExpectEnglish;
    }
  }
  // One report is enough to withhold the phrases, including those that were read without
  // complaint.
  if (reports.empty()) {
    *language = code;
    return phrases;
  }
  std::u16string joined;
  // Only the first ten reports are shown, one to a line; the others are dropped without a note.
  for (size_t i = 0; i < reports.size() && i < kMaxReports; ++i) joined += (i ? u"\n" : u"") + reports[i];
  return U_val::newText(joined.c_str(), int(joined.size()));
}

U_val translationFilePath(U_symbol* language) {
  if (!language) return U_val();
  for (const LanguageFile& f : kLanguageFiles) {
    // A language that is not in the list gives undefined, as null does, and installTranslationFile
    // then answers that it cannot write.
    if (std::u16string_view(f.code) != language->name_) continue;
    std::u16string path = f.path ? f.path : u"translations/translations_" + std::u16string(f.code) + u".txt";
    return U_val::newText(path.c_str(), int(path.size()));
  }
  return U_val();
}

U_val installTranslationFile(const char16_t* path, const Vey_translationContext& context, K_platformApi* platform) {
  U_val table;
  U_symbol* language = nullptr;
  // Success here also means that the platform is not null, which the code below relies on when it
  // dereferences it.
  if (readTranslatorFile(TranslationStrict, path, context, platform, &table, &language) != Ok) return table;

  // A file that yields no phrase would leave the language untranslated.
  if (table.getMapZ()->length() == 0) return errorResult(message(u"The file holds no phrase.", context));

  U_val relative = translationFilePath(language);
  U_val destination =
      relative.isDefined()
          ? takeText(K_pathname::newAppRelativePathname(*platform, relative.stringOrArrayStringBuffer()))
          : U_val();
  // Phrases of the installed table that the new file lacks stay: a partial
  // file adds to the language and never takes translations away.
  if (destination.isDefined())
    keepInstalledPhrases(*platform, destination.stringOrArrayStringBuffer(), table.getMapZ());
  // Printing has to follow the merge with the installed phrases, because this text replaces the
  // whole file and whatever is not in the table by now is gone from it.
  U_writer writer(true, false, false, true);
  writer.print(table);
  U_val printed(false, writer.newText());
  if (destination.isUndefined() ||
      writeTextSafely(platform, textOf(printed), destination.stringOrArrayStringBuffer()) != Ok)
    return errorResult(message(u"Cannot write file.", context));
  // The map returned under data is the merged table, with the kept phrases, and data2 is the
  // language it belongs to; both are set only after the file has been written.
  U_val result = resultMap(S::ok.get(), message(u"Success!", context));
  result.setAtKey(S::data.get(), table);
  result.setAtKey(S::data2.get(), U_val(language));
  return result;
}

U_val mergeTranslationTemplate(const char16_t* path, const Vey_translationContext& context, K_platformApi* platform) {
  U_val phrases;
  U_symbol* language = nullptr;
  // Lenient reading keeps each phrase whole and with its \n as typed, which lets it be compared
  // with the template's and written back on one line.
  if (readTranslatorFile(TranslationLenient, path, context, platform, &phrases, &language) != Ok) return phrases;

  U_val templatePath = takeText(K_pathname::newAppRelativePathname(*platform, kTemplatePath));
  U_val templateText =
      templatePath.isDefined()
          ? takeText(K_fileText::newDecodedFileText(*platform, templatePath.stringOrArrayStringBuffer(), 0))
          : U_val();
  if (templateText.isUndefined()) return errorResult(message(u"Cannot open template file.", context));
  U_symbol* templateLanguage = nullptr;
  // The template goes through the same reader and checks as the translator's file, and a single
  // complaint about it stops the merge before anything is written.
  U_val templatePhrases =
      readTranslationFile(TranslationLenient, &templateLanguage, templateText.stringOrArrayStringBuffer(), context);
  if (!templatePhrases.isMap() || !templateLanguage)
    return errorResult(message(u"Template file contains errors.  Please contact Corvel or re-install app.", context));

  U_map* table = phrases.getMapZ();
  U_map* fromTemplate = templatePhrases.getMapZ();
  // The keys are gathered in a list so that they can be sorted. A phrase enters it once: first the
  // translator's own, then those that only the template has.
  U_val list = U_val::newArray();
  for (U_mapIterator it = table->begin(); !it.atEnd(); it.next()) list.push(it.getKey());
  int added = 0;
  for (U_mapIterator it = fromTemplate->begin(); !it.atEnd(); it.next()) {
    // A phrase the translator already has keeps its translation; one that is new comes with
    // whatever the template gives for it.
    if (table->containsKey(it.getKey())) continue;
    table->setAtKey(it.getKey(), it.getValue());
    list.push(it.getKey());
    ++added;
  }
  list.getArrayZ()->sort();

  std::u16string out = std::u16string(language->name_) + u"\n";
  // Numbers start at 0 and are used up only by phrases the template knows. With five phrases in
  // the file, four in the template and three in common, one is added, the numbers run from 0 to 3
  // and two phrases are marked.
  int number = 0, nonMatching = 0;
  for (uint32_t i = 0; i < list.length(); ++i) {
    U_val phrase = list[int(i)];
    if (fromTemplate->containsKey(phrase)) {
      out += textOf(U_val(false, U::format(u"~p. ||", U_val(number++))));
    } else {
      out += u"NON-MATCHING. ||";
      ++nonMatching;
    }
    U_val translation = table->valAtKey(phrase);
    out += std::u16string(phrase.getSymbolZ()->name_) + u"\n";
    // A translation that is not a symbol is written as an empty line. The second line feed sets
    // the pairs apart, and the reader skips blank lines.
    out += (translation.isSymbol() ? std::u16string(translation.getSymbolZ()->name_) : u"") + u"\n\n";
  }
  // The result goes over the translator's own file, in UTF-8 even when that file was UTF-16.
  if (writeTextSafely(platform, out, path) != Ok) return errorResult(message(u"Cannot write file.", context));
  // The format takes the added count first and the marked count second, so a translated message
  // has to keep its two "~p" in that order.
  std::u16string format = message(u"Success!\nPhrases added: ~p.\nPhrases marked \"NON-MATCHING\": ~p", context);
  return resultMap(S::ok.get(), textOf(U_val(false, U::format(format.c_str(), U_val(added), U_val(nonMatching)))));
}

}  // namespace Vey_functions

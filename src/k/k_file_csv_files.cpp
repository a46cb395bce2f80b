// Text and CSV files: the platform's readers that decode a whole file (or a
// gzip-compressed one) to text and split it into a CSV value, and the two
// script functions that read CSV values from a file or a text.
#include <string_view>

#include "k/k_file_csv.h"
#include "k/k_platform_api.h"
#include "u/u_string.h"
#include "u/u_symbols.h"

namespace {

char16_t* newDecoded(uint8_t* bytes, uint32_t length, int encodingKind) {
  char16_t* text = U_string::newInternalWcsFromEncodedText(bytes, length, K_file::isValidEncodingKind(encodingKind),
                                                           nullptr, nullptr, nullptr);
  delete[] bytes;
  return text;
}

// The letters after the last point of the last part of the pathname ("" when
// it has none); both separators count, as pathnames may come from anywhere.
std::u16string_view extensionOf(const char16_t* pathname) {
  std::u16string_view path(pathname);
  size_t slash = path.find_last_of(u"/\\");
  std::u16string_view name = slash == path.npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind(u'.');
  return dot == name.npos ? std::u16string_view() : name.substr(dot + 1);
}

bool isCsvPathname(const char16_t* pathname) {
  std::u16string_view ext = extensionOf(pathname);
  if (ext.size() != 3) return false;
  const char16_t* csv = u"csv";
  for (size_t i = 0; i < 3; ++i)
    if ((ext[i] | 0x20) != csv[i]) return false;
  return true;
}

bool hasKeyword(const U_array* arguments, const U_symbol* keyword) {
  for (uint32_t i = 1; i < arguments->length(); ++i)
    if (arguments->symbolAtIndexZ(i) == keyword) return true;
  return false;
}

}  // namespace

char16_t* K_platformApi::newTextFromFile(const char16_t* pathname, int encodingKind) {
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  if (!pathname || newReadBinaryFile(&bytes, &length, pathname) != Ok) return nullptr;
  return newDecoded(bytes, length, encodingKind);
}

char16_t* K_platformApi::newDecodedFileText(const char16_t* pathname, int encodingKind) {
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  if (!pathname || readFileGunzipping(&bytes, &length, pathname) != Ok) return nullptr;
  return newDecoded(bytes, length, encodingKind);
}

U_array* K_platformApi::newCsvFromFile(const char16_t* pathname, int encodingKind, bool stripQuotes,
                                       bool dropEmptyRows) {
  char16_t* text = newTextFromFile(pathname, encodingKind);
  if (!text) return nullptr;
  int kind = isCsvPathname(pathname) ? K_file::CsvDetect : K_file::CsvTab;
  U_array* csv = K_file::newCsvFromText(text, kind, stripQuotes);
  delete[] text;
  if (dropEmptyRows) K_file::removeEmptyCsvRows(csv);
  return csv;
}

namespace K_file {

U_val csvFromFile(K_platformApi* platform, const U_array* arguments) {
  const char16_t* path = arguments && arguments->length() > 0 ? fieldText(arguments->elementAsValue(0)) : nullptr;
  if (!platform || !path) return U_val(S::error.get());
  int encoding = arguments->length() > 1 ? readEncodingKind(arguments->symbolAtIndexZ(1)) : 0;
  U_array* csv = platform->newCsvFromFile(path, encoding, true, false);
  return csv ? U_val(false, csv) : U_val(S::error.get());
}

U_val csvFromText(const U_array* arguments) {
  const char16_t* text = arguments && arguments->length() > 0 ? fieldText(arguments->elementAsValue(0)) : nullptr;
  if (!text) return U_val();
  int kind = hasKeyword(arguments, S::kw_allowCommaSeparation.get()) ? CsvDetect : CsvTab;
  bool stripQuotes = !hasKeyword(arguments, S::kw_preserveQuotes.get());
  return U_val(false, newCsvFromText(text, kind, stripQuotes));
}

}  // namespace K_file

// libFuzzer target for reading CSV files and writing them back. The first
// byte picks the reader's delimiter kind, whether quotes are stripped and how
// the cells are written again; the rest is the file, decoded with every
// encoding hint. Every decoded text must split into rectangular rows, and the
// rows must write as CSV and read back as the same cells, up to what the
// writer and the reader state they change: lone surrogates are skipped, tabs
// and line breaks become spaces, and spaces at the ends of a cell go.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "k/files/k_file.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val.h"

namespace {

struct WriteChoice {
  const U_symbolConstant* encoding;
  int kind;
  bool bom;
  bool bigEndian;
};

// UTF-16 goes with its mark: without one, the decoder's guess decides.
// clang-format off
const WriteChoice kWriteChoices[] = {
    {&S::utf8Bom, U_string::EncodingUtf8, true, false},   {&S::utf8NoBom, U_string::EncodingUtf8, false, false},
    {&S::utf16Bom, U_string::EncodingUtf16, true, false}, {&S::utf16Bom, U_string::EncodingUtf16, true, true},
    {&S::ascii, U_string::EncodingAscii, false, false},   {&S::codePage1252, U_string::EncodingCodePage1252, false, false},
};
// clang-format on
constexpr int kWriteChoiceCount = sizeof kWriteChoices / sizeof kWriteChoices[0];

struct Config {
  int delimiterKind;
  bool stripQuotes;
  WriteChoice write;
  int lineEnding;
};

Config configFrom(uint8_t b) {
  Config c;
  c.delimiterKind = 1 + b % 5;
  c.stripQuotes = (b / 5) % 2 == 0;
  c.write = kWriteChoices[(b / 10) % kWriteChoiceCount];
  c.lineEnding = 1 + (b / (10 * kWriteChoiceCount)) % 3;
  return c;
}

std::string shown(const char16_t* s) {
  std::string out;
  for (; s && *s; ++s) {
    if (*s >= 32 && *s < 127) {
      out += static_cast<char>(*s);
    } else {
      char buf[12];
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(*s));
      out += buf;
    }
  }
  return out;
}

[[noreturn]] void fail(const char* what, const std::u16string& a, const std::u16string& b) {
  std::fprintf(stderr, "%s\n  expected: %s\n  read:     %s\n", what, shown(a.c_str()).c_str(),
               shown(b.c_str()).c_str());
  std::abort();
}

bool isHigh(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool isLow(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

// The cell as the writer's output reads back.
std::u16string expectedCell(const char16_t* cell) {
  std::u16string kept;
  for (const char16_t* p = cell; *p; ++p) {
    if (isHigh(p[0]) && isLow(p[1])) {
      kept.push_back(p[0]);
      kept.push_back(p[1]);
      ++p;
      continue;
    }
    if (isHigh(*p) || isLow(*p)) continue;
    kept.push_back(*p == u'\t' || *p == u'\n' || *p == u'\r' ? u' ' : *p);
  }
  size_t b = 0, e = kept.size();
  while (b < e && K_file::isCsvSpace(kept[b])) ++b;
  while (e > b && K_file::isCsvSpace(kept[e - 1])) --e;
  return kept.substr(b, e - b);
}

void checkRectangular(const U_array* csv) {
  if (csv->length() && !K_file::isRectangularCsv(csv)) {
    std::fprintf(stderr, "rows of different widths\n");
    std::abort();
  }
}

void checkSameCells(const U_array* written, const U_array* back) {
  if (written->length() != back->length())
    fail("row count differs", std::u16string(written->length(), u'r'), std::u16string(back->length(), u'r'));
  for (uint32_t r = 0; r < written->length(); ++r) {
    U_array* a = written->arrayAtIndexZ(r);
    U_array* b = back->arrayAtIndexZ(r);
    if (!b || a->length() != b->length())
      fail("row width differs", std::u16string(a->length(), u'f'), std::u16string(b ? b->length() : 0, u'f'));
    for (uint32_t f = 0; f < a->length(); ++f) {
      std::u16string expected = expectedCell(K_file::fieldText(a->elementAsValue(f)));
      const char16_t* got = K_file::fieldText(b->elementAsValue(f));
      if (!got || expected != got) fail("cell differs", expected, got ? got : u"(not a text)");
    }
  }
}

void checkRoundTrip(const U_array* csv, const Config& c) {
  U_symbol* encoding = c.write.encoding->get();
  bool fits = K_file::csvWritableAs(csv, S::csv.get(), encoding, false);
  bool unicode = c.write.kind == U_string::EncodingUtf8 || c.write.kind == U_string::EncodingUtf16;
  if (unicode && !fits) fail("a text CSV is not writable in Unicode", u"writable", u"not writable");
  if (!fits) return;
  uint8_t* bytes = nullptr;
  size_t length = 0;
  if (K_file::newCsvBytes(&bytes, &length, csv, S::csv.get(), c.write.kind, c.write.bom, c.lineEnding,
                          c.write.bigEndian, u'?') != Ok)
    fail("a rectangular CSV of texts did not write", u"Ok", u"1");
  char16_t* text = U_string::newInternalWcsFromEncodedText(bytes, length, c.write.kind, nullptr, nullptr, nullptr);
  delete[] bytes;
  U_array* back = K_file::newCsvFromText(text, K_file::CsvDetect, true);
  checkSameCells(csv, back);
  U_array::release(back);
  delete[] text;
}

// The other operations the importers run on what was read must not fail.
void exerciseOperations(U_array* csv) {
  U_array::release(K_file::newTabSeparatedText(csv));
  K_file::removeEmptyCsvRows(csv);
  K_file::sortCsvRows(csv);
  U_array* header = csv->length() ? csv->arrayAtIndexZ(0) : nullptr;
  if (header && header->length()) {
    U_array* joined = K_file::newJoinedColumnText(csv, K_file::fieldText(header->elementAsValue(0)), u",");
    if (joined) U_array::release(joined);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  Config c = configFrom(data[0]);
  for (int hint = U_string::EncodingDetect; hint <= U_string::EncodingCodePage1252; ++hint) {
    char16_t* text = U_string::newInternalWcsFromEncodedText(data + 1, size - 1, hint, nullptr, nullptr, nullptr);
    U_array* csv = K_file::newCsvFromText(text, c.delimiterKind, c.stripQuotes);
    checkRectangular(csv);
    checkRoundTrip(csv, c);
    K_file::countMultiFieldLines(text, c.delimiterKind);
    exerciseOperations(csv);
    U_array::release(csv);
    delete[] text;
  }
  return 0;
}

// Built-in self-tests of the helpers every exporter shares: the leading
// count of a description, SQL literals, DMX track texts, the time units of
// the catalogue's module types, SMPTE time codes (plain and drop-frame) and
// the split of a multi-file script, which is also written through the write
// step into a scratch folder.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/export/vey_export_catalogue_source.h"
#include "app/export/vey_export_helpers.h"
#include "app/export/vey_export_stages.h"
#include "app/export/vey_exporter.h"
#include "app/export/vey_exporter_self_test_support.h"
#include "app/show/vey_show_functions.h"
#include "k/platform/k_null_platform.h"
#include "k/platform/support/k_self_test_support.h"
#include "os/os_files.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_self_test_checks.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"

// Checks the shared export helpers with tables of cases and with loops that convert a value,
// convert it back and compare. Each test adds up its failures and returns the sum, so 0 means it
// passed and a failed check does not hide the ones after it. Output variables start with values
// that the call must change, or must leave alone when it fails. The write cases run the whole of
// writeExport, with ScriptOfText in the exporter's place and ScratchFilesPlatform writing real
// files. Where a manager is built on a platform, an inner block ends the manager before the
// platform is released.
U_REGISTER_SELF_TEST(Vey_exporter, testRemoveCount);
U_REGISTER_SELF_TEST(Vey_exporter, testTrackSyntax);
U_REGISTER_SELF_TEST(Vey_exporter, testNewMdbSafeString);
U_REGISTER_SELF_TEST(Vey_exporter, testTimeUnitConversion);
U_REGISTER_SELF_TEST(Vey_exporter, testSmpteConversion);
U_REGISTER_SELF_TEST(Vey_exporter, testSmpteDropFrameRepresentation);
U_REGISTER_SELF_TEST(Vey_exporter, testEasySmpteRepresentations);
U_REGISTER_SELF_TEST(Vey_exporter, testExtractMultiPartFiles);

namespace {

using U_selfTest::expect;
using namespace Vey_showFunctions;

std::u16string wide(const std::string& utf8) { return U_string::fromUtf8String(utf8); }

// "hh:mm:ss:ff" of a split time code; drop-frame codes (time base 2) are
// written "hh:mm:ss;ff".
std::string smpteText(uint32_t h, uint32_t m, uint32_t s, uint32_t f, int timeBase = 1) {
  char text[32];
  // Numbers above 99 widen their field, and snprintf cuts the text at the buffer's end, so even
  // garbage values from a failed conversion can be logged.
  std::snprintf(text, sizeof text, "%02u:%02u:%02u%c%02u", h, m, s, timeBase == 2 ? ';' : ':', f);
  return text;
}

int expectSmpte(int timeBase, int64_t frames, const char* expected) {
  // Starting at 99 makes a call that fails without writing its outputs show as 99:99:99 with frame
  // 99 in the log, which no expected text equals.
  uint32_t h = 99, m = 99, s = 99, f = 99;
  if (framesToSmpte(&h, &m, &s, &f, timeBase, frames) != 0 || smpteText(h, m, s, f, timeBase) != expected) {
    U_LOG(u"exporter self-test: frame ~p at time base ~p is ~p, expected ~p", U_val(double(frames)), U_val(timeBase),
          U_val::newText(wide(smpteText(h, m, s, f, timeBase)).c_str()), U_val::newText(wide(expected).c_str()));
    return 1;
  }
  return 0;
}

// Every frame of the minute at 1:10 at a plain time base: the seconds and
// frames are the division of the frames since the minute began, and the
// count comes back from the time code.
int plainMinute(int timeBase, int64_t first, uint32_t fps) {
  // The caller passes the count of 01:10:00:00 as first, which is 4200 seconds times fps. At 30
  // fps first is 126000, so n = 126031 must give second 1, frame 1. The loop gives up after 5
  // failures, so that one broken formula does not flood the log.
  int failures = 0;
  for (int64_t n = first; n < first + 60 * fps && failures < 5; ++n) {
    uint32_t h = 0, m = 0, s = 0, f = 0;
    int64_t back = -1;
    // The conditions stop at the first that fails: back stays -1 in the log when the forward
    // conversion was already wrong, and shows the wrong count when only the way back failed.
    const bool same = framesToSmpte(&h, &m, &s, &f, timeBase, n) == 0 && h == 1 && m == 10 &&
                      s == uint32_t((n - first) / fps) && f == uint32_t((n - first) % fps) &&
                      smpteToFrames(&back, h, m, s, f, timeBase, true) == 0 && back == n;
    if (!same) {
      U_LOG(u"exporter self-test: frame ~p at time base ~p is ~p, back ~p", U_val(double(n)), U_val(timeBase),
            U_val::newText(wide(smpteText(h, m, s, f)).c_str()), U_val(double(back)));
      ++failures;
    }
  }
  return failures;
}

// A function that writes the text it is given as one file, or as several.
class ScriptOfText : public Vey_simpleExporterApi {
 public:
  // Keeps the pointer and does not copy the text, so the text must outlive the exporter; the tests
  // pass string literals.
  ScriptOfText(const char16_t* text, bool severalFiles) : text_(text), severalFiles_(severalFiles) {}
  // Fills the result the way writeExport expects it from an exporter. writeExport resets
  // run.result just before this call, so the arrays have to be made here, and a return value other
  // than 0 would make it give up with 1 before looking at the status.
  int exportUniverse(Vey_exportRun& run) override {
    run.result.problems = U_val::newArray();
    run.result.summary = U_val::newArray();
    // Without a text writeExport has nothing to encode and finishes without writing a file.
    if (run.textWanted) run.result.fileText = U_val::newText(text_);
    run.result.status = ExportStatusDone;
    run.result.endMarker = kExportEndMarker;
    return 0;
  }
  // Decides whether writeExport looks for part markers at all; when false, a text with markers
  // goes into one file unchanged but for its encoding.
  bool writesSeveralFiles() const override { return severalFiles_; }

 private:
  const char16_t* text_;
  bool severalFiles_;
};

// The headless platform, but writing and reading real files: the write step
// writes into the scratch folder through it.
class ScratchFilesPlatform : public K_nullPlatform {
 public:
  // The qualified call goes past the K_nullPlatform override to the base class's own version; an
  // unqualified call would come back to this method and recurse without end.
  int writeBinaryFile(const uint8_t* bytes, uint32_t length, const char16_t* pathname) override {
    return K_platformApi::writeBinaryFile(bytes, length, pathname);
  }
  int newReadBinaryFile(uint8_t** outBytes, uint32_t* outLength, const char16_t* pathname) override {
    return K_platformApi::newReadBinaryFile(outBytes, outLength, pathname);
  }
};

// The split of the bytes: its status, the parts joined by "|" and their
// names joined by "|".
struct Split {
  int status;
  std::string parts, names;
};

// Flattens the two parallel arrays that the split fills into two strings, so that a case can state
// its result as plain text. The base path has no extension, as in writeExport, which removes it
// before splitting.
Split split(const std::string& bytes, const char16_t* extension, int kind) {
  U_val texts = U_val::newArray(), names = U_val::newArray();
  Split out;
  out.status = Vey_exporter::extractMultiPartFiles(texts.getArrayZ(), names.getArrayZ(),
                                                   reinterpret_cast<const uint8_t*>(bytes.data()),
                                                   uint32_t(bytes.size()), u"c:\\docs\\test", extension, kind);
  for (uint32_t i = 0; i < texts.length(); ++i) {
    U_array* part = texts.getArrayZ()->arrayAtIndexZ(i);
    // The part is taken by its byte length. A single empty part leaves the joined text empty, just
    // as no part does; the names tell the two apart.
    out.parts += (i ? "|" : "") + std::string(reinterpret_cast<const char*>(part->byteSlots()), part->length());
    out.names += (i ? "|" : "") + U_string::toUtf8String(names.getArrayZ()->wcsAtIndexZ(i));
  }
  return out;
}

// The names of the files in the folder, sorted, joined by "|".
std::string folderFiles(const std::string& folder) {
  std::vector<std::string> names;
  Os::listFolder(folder, &names);
  // Sorting makes the joined text independent of the order in which the folder is listed.
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : "|") + name;
  return out;
}

std::string fileBytes(const std::string& path) {
  std::string out;
  // An unreadable file gives a text of its own, so it cannot pass for an empty one.
  return Os::readWholeFile(path, &out, 1 << 20) == 0 ? out : "<none>";
}

}  // namespace

int Vey_exporter::testRemoveCount() {
  struct Case {
    const char16_t* text;
    const char16_t* expected;
  };
  // The count goes only when it is a closed number in parentheses ahead of the words: "3 (2) Red"
  // loses the 3 as well, while "(2 Red", "( Red Peony" and "Red (2)" stay as they are. Blanks
  // around what remains are trimmed.
  static const Case cases[] = {
      {u"", u""},
      {u"(2) Red Peony", u"Red Peony"},
      {u"( Red Peony", u"( Red Peony"},
      {u"3 (2) Red", u"Red"},
      {u" (12)  Orange Fountain ", u"Orange Fountain"},
      {u"(2 Red", u"(2 Red"},
      {u"Red (2)", u"Red (2)"},
  };
  int failures = 0;
  for (const Case& c : cases) {
    U_val text = U_val::newText(c.text);
    // removeCount edits the array in place and answers a status, so the text is read back from the
    // same value on the next line.
    failures += testInt(Vey_exportHelpers::removeCount(text.getArrayZ()), 0, c.text);
    failures += testWcscmp(text.getArrayZ()->stringBuffer(), c.expected);
  }
  return failures + testInt(Vey_exportHelpers::removeCount(nullptr), 1, u"no text");
}

int Vey_exporter::testNewMdbSafeString() {
  struct Case {
    const char16_t* text;
    int32_t maximum;
    const char16_t* expected;
  };
  // Quotes, commas, backslashes, tabs and line feeds are dropped before the maximum is applied: in
  // the fourth case six such characters go first, then 2 of "fox" remain, giving 'fo'. A text with
  // nothing left becomes a single blank in quotes, but a maximum of 0 gives empty quotes.
  // writeAccessDatabase relies on this for the show name, with a maximum of 50.
  static const Case cases[] = {
      {u"fox", 99, u"'fox'"},         {u"", 99, u"' '"},  {u"'\n\t\",\\", 99, u"' '"},
      {u"'\n\t\",\\fox", 2, u"'fo'"}, {u"fox", 0, u"''"}, {u"a;b", 99, u"'a;b'"},
  };
  int failures = 0;
  for (const Case& c : cases) {
    U_val made = Vey_exportHelpers::newMdbSafeString(c.text, c.maximum);
    failures += testWcscmp(made.stringOrArrayStringBuffer(), c.expected);
  }
  return failures;
}

int Vey_exporter::testTrackSyntax() {
  struct Case {
    std::u16string text;
    int kind;
    bool valid;
  };
  // For kind 1 the rows bracket the ranges: 4.32 passes, while 5.32, 0.1, 1.33 and 1.0 fail, so
  // the first number runs from 1 to 4 and the second from 1 to 32. Blanks around the number are
  // accepted but count towards the length: 48 blanks and "1.1" make 51 characters and pass, 52
  // fail. The same "1.1" is refused for kind 2.
  const Case cases[] = {
      {u"", 1, false},
      {u"1.1", 1, true},
      {u"4.32", 1, true},
      {u"5.32", 1, false},
      {u"532", 1, false},
      {u"0.1", 1, false},
      {u"1.33", 1, false},
      {u"1.0", 1, false},
      {u"1.1", 2, false},
      {u" 2.7 ", 1, true},
      {u"2.7x", 1, false},
      {std::u16string(93, u'1') + u".1", 1, false},
      {std::u16string(48, u' ') + u"1.1", 1, true},
      {std::u16string(49, u' ') + u"1.1", 1, false},
  };
  int failures = 0;
  for (const Case& c : cases)
    failures += expect(Vey_exportHelpers::isValidTrackSyntax(c.text.c_str(), c.kind) == c.valid, c.text.c_str());
  return failures;
}

int Vey_exporter::testTimeUnitConversion() {
  struct Case {
    const char16_t* moduleType;
    int code;
    bool semiAuto;
  };
  // Codes 1 to 4 are the frame rates 30, 29.97, 25 and 24, and 5 and 6 are tenths and hundredths
  // of a second; a type without a time unit, such as apex_m32, gives 0 and still succeeds. The
  // flag is true for the semi-automatic type although the call passes false.
  static const Case cases[] = {
      {u"cobra_18m_10ths", 5, false},           {u"cobra_18m_100ths", 6, false},
      {u"cobra_18m_100ths_semi_auto", 6, true}, {u"pyrodigital_fm_24fps", 4, false},
      {u"pyrodigital_fm_25fps", 3, false},      {u"pyrodigital_fm_2997fps", 2, false},
      {u"pyrodigital_fm_30fps", 1, false},      {u"apex_m32", 0, false},
  };
  K_platformApi* platform = K_nullPlatform::create();
  if (!platform) return 1;
  int failures = 0;
  {
    // The manager uses the platform through a plain pointer, so this block must end before
    // releasePlatform below.
    Vey_exporter manager(platform, std::make_unique<Vey_catalogueExportSource>());
    Vey_exportRun run = manager.newRun(nullptr, ExportModeExport);
    for (const Case& c : cases) {
      int code = -1;
      // Begins as the opposite of the expected flag, so a call that never sets it fails the check.
      bool semiAuto = !c.semiAuto;
      failures +=
          testInt(Vey_exportStages::timeUnitOfModuleType(run, &code, &semiAuto, U::internSymbol(c.moduleType), false),
                  0, c.moduleType);
      failures += testInt(code, c.code, c.moduleType);
      failures += expect(semiAuto == c.semiAuto, c.moduleType);
    }
    // The custom module takes the show's time unit and the given flag.
    run.customModuleTimeUnit = U::internSymbol(u"timeUnit25Fps");
    int code = -1;
    bool semiAuto = false;
    failures +=
        testInt(Vey_exportStages::timeUnitOfModuleType(run, &code, &semiAuto, U::internSymbol(u"custom_module"), true),
                0, u"custom_module");
    failures += testInt(code, 3, u"custom_module at 25 fps");
    failures += expect(semiAuto, u"custom_module semi-automatic");
    // Any value that is no unit's code would do: it must still be there after the call without a
    // type fails.
    code = 42;
    failures += testInt(Vey_exportStages::timeUnitOfModuleType(run, &code, &semiAuto, nullptr, false), 1, u"no type");
    failures += testInt(code, 42, u"no type leaves the code");
  }
  K_platformApi::releasePlatform(&platform);

  // Counts of each unit: the nearest one, halves up.
  struct CountCase {
    int32_t ms;
    int unit;
    int64_t count;
  };
  // 1250 ms is 12.5 tenths and rounds up to 13, 1234 ms is 123.4 hundredths and rounds down to
  // 123, and 1000 ms at 29.97 fps is 29.97 frames, which rounds to 30.
  static const CountCase counts[] = {
      {1234, TimeUnitTenths, 12}, {1250, TimeUnitTenths, 13},  {1234, TimeUnitHundredths, 123},
      {1000, TimeUnit30Fps, 30},  {1000, TimeUnit2997Fps, 30}, {1000, TimeUnit25Fps, 25},
      {1000, TimeUnit24Fps, 24},  {1234, TimeUnitMs, 1234},
  };
  for (const CountCase& c : counts) {
    int64_t count = -1;
    failures += testInt(msToTimeUnitCount(&count, c.ms, c.unit), 0, u"msToTimeUnitCount");
    failures += testInt(count, c.count, u"the count of units");
  }
  int64_t untouched = 7;
  failures += testInt(msToTimeUnitCount(&untouched, 1000, 8), 1, u"an unknown unit");
  return failures + testInt(untouched, 7, u"an unknown unit leaves the count");
}

int Vey_exporter::testSmpteConversion() {
  // The starting counts are 70 minutes, or 4200 seconds, times 30, 25 and 24.
  int failures = plainMinute(TimeUnit30Fps, 126000, 30) + plainMinute(TimeUnit25Fps, 105000, 25) +
                 plainMinute(TimeUnit24Fps, 100800, 24);
  // The last frame of the same minute: 126000 + 59 * 30 + 29 = 127799.
  failures += expectSmpte(TimeUnit30Fps, 127799, "01:10:59:29");
  failures += expectSmpte(TimeUnit25Fps, 0, "00:00:00:00");
  // A count before the start is taken as 0 and does not fail.
  failures += expectSmpte(TimeUnit30Fps, -5, "00:00:00:00");
  uint32_t h = 0, m = 0, s = 0, f = 0;
  // 5 is the code for tenths of a second, which has no frames, so the conversion must fail in both
  // directions.
  failures += testInt(framesToSmpte(&h, &m, &s, &f, 5, 10), 1, u"time base 5");
  int64_t frames = 0;
  failures += testInt(smpteToFrames(&frames, 0, 0, 1, 0, 5, true), 1, u"time base 5 back");
  failures += testInt(smpteToFrames(&frames, 1, 10, 0, 0, TimeUnit30Fps, true), 0, u"01:10:00:00 at 30 fps");
  return failures + testInt(frames, 126000, u"01:10:00:00 at 30 fps");
}

int Vey_exporter::testSmpteDropFrameRepresentation() {
  int failures = 0;
  // The first minute drops nothing, so its 1800 counts follow the plain division by 30; dropping
  // starts with minute 1.
  for (int64_t n = 0; n < 1800 && failures < 5; ++n)
    failures += expectSmpte(TimeUnit2997Fps, n, smpteText(0, 0, uint32_t(n / 30), uint32_t(n % 30), 2).c_str());
  // Minute 1 begins at frame number 2, so its first second holds 28 counts, 1800 to 1827, and
  // count 1828 opens second 1.
  for (int64_t n = 1800; n < 1828 && failures < 5; ++n)
    failures += expectSmpte(TimeUnit2997Fps, n, smpteText(0, 1, 0, uint32_t(n - 1800 + 2), 2).c_str());
  failures += expectSmpte(TimeUnit2997Fps, 1828, "00:01:01;00");
  // A minute that drops two numbers has 1798 frames, so minute 2 begins at 1800 + 1798 = 3598.
  failures += expectSmpte(TimeUnit2997Fps, 3598, "00:02:00;02");
  // Ten minutes hold 1800 + 9 * 1798 = 17982 frames, so an hour holds 107892. Eight minutes more
  // add 1800 + 7 * 1798 = 14386, which gives 122278.
  failures += expectSmpte(TimeUnit2997Fps, 122278, "01:08:00;02");
  failures += expectSmpte(TimeUnit2997Fps, 124076, "01:09:00;02");
  // Minute 10 drops nothing and starts at frame number 0: 7 * 17982 = 125874.
  failures += expectSmpte(TimeUnit2997Fps, 125874, "01:10:00;00");
  // Every count of the first 13 minutes comes back from its time code.
  for (int64_t n = 0; n < 23400 && failures < 10; ++n) {
    uint32_t h = 0, m = 0, s = 0, f = 0;
    int64_t back = -1;
    if (framesToSmpte(&h, &m, &s, &f, TimeUnit2997Fps, n) != 0 ||
        smpteToFrames(&back, h, m, s, f, TimeUnit2997Fps, true) != 0 || back != n) {
      U_LOG(u"exporter self-test: drop-frame count ~p comes back as ~p", U_val(double(n)), U_val(double(back)));
      ++failures;
    }
  }
  // The numbers a dropped second lacks fail when strict, else count as 2.
  int64_t frames = -1;
  failures += testInt(smpteToFrames(&frames, 0, 1, 0, 0, TimeUnit2997Fps, true), 1, u"00:01:00;00 strict");
  failures += testInt(smpteToFrames(&frames, 0, 1, 0, 1, TimeUnit2997Fps, true), 1, u"00:01:00;01 strict");
  failures += testInt(smpteToFrames(&frames, 0, 1, 0, 0, TimeUnit2997Fps, false), 0, u"00:01:00;00");
  // The same count as 00:01:00;02, so a dropped number moves on to the first one that exists.
  failures += testInt(frames, 1800, u"00:01:00;00 counts as frame 2");
  failures += testInt(smpteToFrames(&frames, 0, 10, 0, 0, TimeUnit2997Fps, true), 0, u"00:10:00;00 strict");
  return failures + testInt(frames, 17982, u"00:10:00;00 keeps its frame 0");
}

int Vey_exporter::testEasySmpteRepresentations() {
  // Milliseconds to a time code and back land near the start, on the same
  // time code.
  struct Base {
    int timeBase;
    int64_t tolerance;
  };
  // Each tolerance is slightly more than half a frame, the most that rounding to the nearest frame
  // can move a time: about 16.7 ms at 30 and 29.97 fps, 20 ms at 25 and 20.8 ms at 24.
  static const Base bases[] = {{TimeUnit30Fps, 17}, {TimeUnit2997Fps, 17}, {TimeUnit25Fps, 21}, {TimeUnit24Fps, 22}};
  int failures = 0;
  for (const Base& b : bases) {
    // Two minutes of single milliseconds take in the dropped numbers at 00:01:00. The limit of 10
    // failures is shared by the time bases, so once it is reached the remaining ones are passed
    // over.
    for (int32_t ms = 0; ms < 120000 && failures < 10; ++ms) {
      uint32_t h = 0, m = 0, s = 0, f = 0, h2 = 0, m2 = 0, s2 = 0, f2 = 0;
      int64_t back = -1;
      // The order matters: back is compared with INT32_MAX before the cast to int32_t, which could
      // otherwise change its value. The second conversion must give the same time code, so
      // repeated round trips do not drift.
      const bool held =
          msToSmpte(&h, &m, &s, &f, b.timeBase, ms) == 0 && smpteToMs(&back, h, m, s, f, b.timeBase, true) == 0 &&
          back - ms <= b.tolerance && ms - back <= b.tolerance && back <= INT32_MAX &&
          msToSmpte(&h2, &m2, &s2, &f2, b.timeBase, int32_t(back)) == 0 && h == h2 && m == m2 && s == s2 && f == f2;
      if (!held) {
        U_LOG(u"exporter self-test: ~p ms at time base ~p is ~p, back ~p ms", U_val(ms), U_val(b.timeBase),
              U_val::newText(wide(smpteText(h, m, s, f)).c_str()), U_val(double(back)));
        ++failures;
      }
    }
  }
  int64_t ms = -1;
  failures += testInt(smpteToMs(&ms, 0, 1, 0, 2, TimeUnit2997Fps, true), 0, u"00:01:00;02");
  // 00:01:00;02 is count 1800, and 1800 frames of 1001/30 ms each last 60060 ms, 60 ms more than
  // the clock reading suggests.
  failures += testInt(ms, 60060, u"00:01:00;02 in ms");
  failures += testInt(smpteToMs(&ms, 0, 0, 1, 0, 5, true), 1, u"time base 5");
  return failures;
}

int Vey_exporter::testExtractMultiPartFiles() {
  int failures = 0;
  // The split itself: a part per marker, named after the base.
  struct SplitCase {
    const char* bytes;
    const char16_t* extension;
    int kind;
    int status;
    const char* parts;
    const char* names;
  };
  // A part is the bytes from behind its marker up to the next marker, with its line ending kept,
  // and its file is the base path, the marker's name and the extension run together. The refusals
  // cover a text without a marker, a marker not closed by "}#", encoding kind 4 and the database
  // extensions; each must leave both arrays empty.
  static const SplitCase splits[] = {
      {"#{file1}#data1\n#{file2}#data2", u"csv", 1, 0, "data1\n|data2",
       "c:\\docs\\testfile1.csv|c:\\docs\\testfile2.csv"},
      {"#{-010}#a\r\n#{-012}#b\r\n", u"csv", 2, 0, "a\r\n|b\r\n", "c:\\docs\\test-010.csv|c:\\docs\\test-012.csv"},
      {"#{file1}#", u"csv", 3, 0, "", "c:\\docs\\testfile1.csv"},
      {"banana", u"csv", 1, 1, "", ""},
      {"#{file1}#data", u"csv", 4, 1, "", ""},
      {"#{file1}#data", u"fir", 1, 1, "", ""},
      {"#{file1}#data", u"mdb", 1, 1, "", ""},
      {"#{file1}data", u"csv", 1, 1, "", ""},
  };
  for (const SplitCase& c : splits) {
    const Split got = split(c.bytes, c.extension, c.kind);
    const std::u16string label = wide(c.bytes);
    failures += testInt(got.status, c.status, label.c_str());
    failures += expect(got.parts == c.parts && got.names == c.names, label.c_str());
  }

  // Through the write step: only a multi-file exporter's text splits, only
  // at markers that begin a line and carry a plain name; any other marker
  // refuses the script and writes nothing.
  struct WriteCase {
    const char16_t* text;
    bool severalFiles;
    int32_t status;
    const char* files;    // the folder's files afterwards
    const char* content;  // the first file's bytes
  };
  // Encoding kind 1 turns each LF into CR LF, and the markers are checked on the encoded bytes. In
  // "a #{-1}#b" a blank precedes the marker; in "#{/../x}#" the name ends at once at '/', so its
  // length is 0. The last case has a good first marker, yet the empty second one refuses the whole
  // script before any file is written.
  static const WriteCase writes[] = {
      {u"#{-1}#a\n#{-2}#b\n", true, ExportStatusDone, "show-1.csv|show-2.csv", "a\r\n"},
      {u"plain\n", true, ExportStatusDone, "show.csv", "plain\r\n"},
      {u"#{-1}#a\n#{-2}#b\n", false, ExportStatusDone, "show.csv", "#{-1}#a\r\n#{-2}#b\r\n"},
      {u"a #{-1}#b\n", true, ExportStatusFailed, "", ""},
      {u"#{/../x}#a\n", true, ExportStatusFailed, "", ""},
      {u"#{-1}#a\n#{}#b\n", true, ExportStatusFailed, "", ""},
  };
  for (const WriteCase& c : writes) {
    // A new folder for each case, so that the listing afterwards shows what this case wrote and
    // nothing else.
    K_selfTestScratch scratch;
    // Returning here leaks nothing, as the platform is not made until the next line.
    if (!scratch.ok()) return failures + expect(false, u"a scratch folder");
    K_platformApi* platform = new ScratchFilesPlatform();
    {
      Vey_exporter manager(platform, std::make_unique<Vey_catalogueExportSource>());
      ScriptOfText exporter(c.text, c.severalFiles);
      // Must stay alive as long as the run, which holds a bare pointer to its array.
      U_val rows = U_val::newArray();
      Vey_exportRun run = manager.newRun(nullptr, ExportModeExport);
      run.groupRows = rows.getArrayZ();
      // The name already ends in the extension passed below, so writeExport keeps it and does not
      // add a second one.
      const std::u16string base = scratch.widePath("show.csv");
      // A refused script still returns 0 here; the refusal shows in run.result.status and the
      // problems.
      failures += testInt(manager.writeExport(&exporter, run, 1, base.c_str(), u"csv"), 0, c.text);
      failures += testInt(run.result.status, c.status, c.text);
      const std::string files = folderFiles(scratch.folder());
      failures += expect(files == c.files, c.text);
      if (c.status == ExportStatusFailed) {
        // The length is tested first, so a missing message counts as a failed check and an empty
        // array is not indexed.
        failures += expect(U_string::toUtf8String(run.result.problems.length()
                                                      ? run.result.problems[U_val(0)].stringOrArrayStringBuffer()
                                                      : u"") == "||Invalid file section marker in the script.",
                           c.text);
      } else {
        // With a single file there is no '|', find gives npos, and substr returns the whole name.
        const std::string first = files.substr(0, files.find('|'));
        failures += expect(fileBytes(scratch.path(first.c_str())) == c.content, c.text);
      }
    }
    K_platformApi::releasePlatform(&platform);
  }
  return failures;
}

// Built-in self-tests of file names, paths, value files and workbooks. They
// run on small platforms of their own whose separator is '/', like the
// headless platform's.
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "k/files/k_file.h"
#include "k/platform/k_folders.h"
#include "k/platform/k_platform_api.h"
#include "os/os_files.h"
#include "u/base/u_log.h"
#include "u/base/u_unit_test.h"
#include "u/base/u_user_folder.h"
#include "u/text/u_self_test_checks.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"

namespace {

// A platform with a fixed application folder whose current directory can move.
class MyPlatform : public K_platformApi {
 public:
  // current_ is copied from the member appDirectory_, not from the parameter, which has been moved
  // from by then. This relies on appDirectory_ being declared before current_.
  explicit MyPlatform(std::u16string appDirectory) : appDirectory_(std::move(appDirectory)), current_(appDirectory_) {}
  const char16_t* appDirectoryPath() override { return appDirectory_.c_str(); }
  char16_t* currentDirectory() override { return U_string::newWcsFromWchars(current_.data(), current_.size()); }
  // Takes the text as it is, without asking whether such a folder exists; null is refused and
  // leaves the current directory unchanged.
  int setCurrentDirectory(const char16_t* pathname) override {
    if (!pathname) return 1;
    current_ = pathname;
    return Ok;
  }

 private:
  std::u16string appDirectory_;
  std::u16string current_;
};

// Compares a new text with the expected one (null expected: a null text).
int checkNewText(char16_t* text, const char16_t* expected) {
  int status = 0;
  if (!text || !expected) {
    status = (text == nullptr) == (expected == nullptr) ? 0 : 1;
    if (status) U_LOG(u"expected ~p, got ~p", U_val(expected ? expected : u"null"), U_val(text ? text : u"null"));
  } else {
    status = testWcscmp(text, expected);
  }
  delete[] text;
  return status;
}

std::string applicationFolder() { return K_folders::applicationFolder(); }

int checkSpanishFile(const U_val& value) {
  U_val file = value.isMap() ? U_val::access(U_val(), value, U_val(U::internSymbol(u"||File"))) : U_val();
  // The key may have been read as a symbol or as a text; the text form is tried only when the
  // symbol finds nothing.
  if (file.isUndefined() && value.isMap()) file = U_val::access(U_val(), value, U_val(u"||File"));
  return testWcscmp(file.getWcsPermissive(), u"Archivo");
}

}  // namespace

// The false cases are null, empty, cut short, run together or edged with '|', forms that a plain
// substring search in a joined list could take for known. "PSOFT" and "psoft" both count, so case
// must not matter.
int K_file::testIsKnownExtension() {
  struct Case {
    const char16_t* text;
    bool known;
  };
  // clang-format off
  static const Case kCases[] = {
      {nullptr, false}, {u"txtdoc", false}, {u"txttxttxttxttxttxt", false}, {u"tx", false}, {u"", false},
      {u"shw|", false}, {u"|shw", false},   {u"PSOFT", true},               {u"psoft", true}, {u"Star", true},
      {u"JPG", true},   {u"vey", true},     {u"xlsx", true},                {u"csw", true},
  };
  // clang-format on
  for (const Case& c : kCases) {
    if (isKnownExtension(c.text) != c.known) {
      U_LOG(u"isKnownExtension(~p) should be ~p", U_val(c.text ? c.text : u"null"), U_val(c.known));
      return 1;
    }
  }
  return 0;
}

// A known extension at the end is replaced, an unknown one is kept and added to: with txt,
// "foo/bar.csv" gives "foo/bar.txt" but "foo/bar.banana" gives "foo/bar.banana.txt". Only the last
// extension goes, so "bar.csv.csv" keeps its first ".csv", and ".." is not resolved. An empty path
// without an extension gives null.
int K_file::testNewPathnameFromParts() {
  MyPlatform platform(u"X:");
  U_symbol* banana = U::internSymbol(u"banana");
  U_symbol* txt = U::internSymbol(u"txt");
  U_symbol* csv = U::internSymbol(u"csv");
  struct Case {
    const char16_t* path;
    U_symbol* ext;
    const char16_t* expected;
  };
  // clang-format off
  const Case cases[] = {
      {u"", nullptr, nullptr},
      {u"", banana, u".banana"},
      {u"foo/bar", banana, u"foo/bar.banana"},
      {u"foo/bar", txt, u"foo/bar.txt"},
      {u"foo/bar.banana", txt, u"foo/bar.banana.txt"},
      {u"foo/bar.csv", txt, u"foo/bar.txt"},
      {u"foo/../bar.csv", csv, u"foo/../bar.csv"},
      {u"foo/../bar.banana.csv", csv, u"foo/../bar.banana.csv"},
      {u"foo/../bar.csv.banana.exe", csv, u"foo/../bar.csv.banana.csv"},
      {u"foo/../bar.csv.csv", txt, u"foo/../bar.csv.txt"},
      {u"foo/../bar", csv, u"foo/../bar.csv"},
  };
  // clang-format on
  for (const Case& c : cases)
    if (checkNewText(newPathnameFromParts(&platform, c.path, c.ext), c.expected)) return 1;
  return 0;
}

// Relative paths are expected below the application folder, with the cache under its temp folder.
// A path that starts with '/' comes back unchanged even when a base is given, and a null path or
// platform gives null.
int K_file::testAbsolutePath() {
  MyPlatform platform(u"X:/");
  struct Case {
    const char16_t* path;
    U_symbol* base;
    const char16_t* expected;
  };
  // clang-format off
  const Case cases[] = {
      {u"models", U::internSymbol(u"models"), u"X:/models"},
      {u"cache", U::internSymbol(u"cache"), u"X:/temp/cache"},
      {u"show.vey", nullptr, u"X:/show.vey"},
      {u"/srv/show.vey", U::internSymbol(u"models"), u"/srv/show.vey"},
      {nullptr, nullptr, nullptr},
  };
  // clang-format on
  for (const Case& c : cases)
    if (checkNewText(absolutePath(&platform, c.path, c.base), c.expected)) return 1;
  return checkNewText(absolutePath(nullptr, u"models", nullptr), nullptr);
}

// Reads a real translation file, so it needs the application folder on disk and fails, instead of
// being skipped, when there is none.
int K_file::testValueFromFile() {
  std::string folder = applicationFolder();
  if (folder.empty()) {
    U_LOG(u"testValueFromFile: no application folder (k_sig) above the program");
    return 1;
  }
  MyPlatform platform(U_string::fromUtf8String(folder));
  const U_val path(u"translations/translations_es.txt");
  // The platform's current directory still equals the application folder here, so the plain
  // relative path finds the file.
  if (checkSpanishFile(valueFromFile(&platform, path, U_val()))) return 1;
  // From the folder above, only the application-relative form finds it.
  char16_t* above = K_file::newParentDirectoryFromPathname(platform.appDirectoryPath());
  platform.setCurrentDirectory(above);
  delete[] above;
  if (checkSpanishFile(valueFromFileAppRelative(&platform, path, U_val()))) return 1;
  // The number 1 is not a text, so the answer must be the symbol error, given before a file is
  // opened.
  return valueFromFile(&platform, U_val(1), U_val()) == U_val(U::internSymbol(u"error")) ? 0 : 1;
}

// Straight through the library: numbers, a formula and non-Latin text.
int K_file::testXlsxExport() {
  const char* base = std::getenv("CORVEL3D_USER_DIR");
  std::string folder = base && *base ? base : "/tmp";
  U::makeFolders(folder);  // with its parents: a fresh build folder has no test-user-dir yet
  std::string path = folder + "/tutorial01.xlsx";
  lxw_workbook* workbook = workbook_new(path.c_str());
  lxw_worksheet* worksheet = workbook ? workbook_add_worksheet(workbook, nullptr) : nullptr;
  if (!worksheet) {
    // The workbook is freed here without being closed, since closing is what writes the file.
    if (workbook) lxw_workbook_free(workbook);
    U_LOG(u"testXlsxExport: no workbook");
    return 1;
  }
  const char* items[] = {"Rent", "Gas", "Food", "Gym"};
  const double costs[] = {1000, 100, 300, 50};
  bool written = true;
  for (int row = 0; row < 4; ++row) {
    // After the first failed cell the && skips the remaining writes, but the test still goes on to
    // close the workbook and remove the file.
    written = written && worksheet_write_string(worksheet, row, 0, items[row], nullptr) == LXW_NO_ERROR;
    written = written && worksheet_write_number(worksheet, row, 1, costs[row], nullptr) == LXW_NO_ERROR;
  }
  written = written && worksheet_write_string(worksheet, 4, 0, "banana Съешь же ещё этих мягких французских булок",
                                              nullptr) == LXW_NO_ERROR;
  // Row and column count from 0 in the calls but from 1 in the formula: this cell is B5, and B1:B4
  // are the four costs above, 1450 in sum.
  written = written && worksheet_write_formula(worksheet, 4, 1, "=SUM(B1:B4)", nullptr) == LXW_NO_ERROR;
  // Closing writes the file and frees the workbook even when it fails, so it is done whatever the
  // cells gave, and the workbook is not touched afterwards.
  bool closed = workbook_close(workbook) == LXW_NO_ERROR;
  Os::FileInfo info;
  // The size is taken before the file is removed; the removal comes before the verdict, so a
  // failed run leaves no workbook behind either.
  bool present = Os::stat(path, &info) == 0 && info.size > 0;
  std::remove(path.c_str());
  if (written && closed && present) return 0;
  U_LOG(u"testXlsxExport: written ~p, closed ~p, file present ~p", U_val(written), U_val(closed), U_val(present));
  return 1;
}

// A test answers 0 when it passes and another number when it fails.
U_REGISTER_SELF_TEST(K_file, testIsKnownExtension);
U_REGISTER_SELF_TEST(K_file, testNewPathnameFromParts);
U_REGISTER_SELF_TEST(K_file, testAbsolutePath);
U_REGISTER_SELF_TEST(K_file, testValueFromFile);
U_REGISTER_SELF_TEST(K_file, testXlsxExport);

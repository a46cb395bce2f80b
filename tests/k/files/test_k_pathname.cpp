// Pathname arithmetic of the platform base, with '/' as the separator:
// splitting, normalising, appending, resolving, and the modification-time
// cache.
#include <catch.hpp>

#include <string>
#include <vector>

#include "k/files/k_file.h"
#include "k/files/k_file_names.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "k_test_support.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"

namespace {

// The split array belongs to the caller. Its texts are copied out first, and then it is released.
std::vector<std::string> parts(const char16_t* pathname) {
  U_array* split = K_file::newSplitPathname(pathname);
  std::vector<std::string> out;
  for (uint32_t i = 0; i < split->length(); ++i) out.push_back(split->elementAsValue(i).toStdString());
  U_array::release(split);
  return out;
}

// Takes over the text and frees it, so a call can be checked in one expression. A null comes back
// as "<null>" to tell it from an empty text.
std::string taken(char16_t* text) {
  std::string out = text ? U_val(text).toStdString() : std::string("<null>");
  delete[] text;
  return out;
}

// normalizePathname's status and the text it leaves.
std::pair<int, std::string> normalized(K_platformApi& platform, const char16_t* pathname) {
  U_val text(false, new U_array(pathname));
  // The array is changed in place, so the text is read after the call. That also shows what a
  // failed call leaves behind.
  int status = K_pathname::normalizePathname(platform, text.getArrayZ());
  return {status, text.toStdString()};
}

// Like normalized, but with a part to append; the first pathname is the one changed in place.
std::pair<int, std::string> appended(K_platformApi& platform, const char16_t* pathname, const char16_t* part) {
  U_val text(false, new U_array(pathname));
  int status = K_pathname::appendPathnameComponent(platform, text.getArrayZ(), part);
  return {status, text.toStdString()};
}

}  // namespace

TEST_CASE("Pathnames split at either separator", "[pathname]") {
  using V = std::vector<std::string>;
  // One leading separator is skipped, and each later one ends a part, even an empty one. In "//"
  // the second separator ends one empty part, and in "///" there are two. Nothing after the last
  // separator adds no part, so "/owl/" is just "owl".
  struct Case {
    const char16_t* pathname;
    V expected;
  };
  // clang-format off
  const Case cases[] = {
      {u"owl", {"owl"}},
      {u"/owl/", {"owl"}},
      {u"", {}},
      {u"/", {}},
      {u"//", {""}},
      {u"///", {"", ""}},
      {u"foo//", {"foo", ""}},
      {u"/owl/dog//", {"owl", "dog", ""}},
      {u"owl\\dog/mouse", {"owl", "dog", "mouse"}},
      {u"\\owl\\", {"owl"}},
      {u"12:30 show.vey", {"12:30 show.vey"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(U_val(c.pathname).toStdString());
    CHECK(parts(c.pathname) == c.expected);
  }
  CHECK(parts(nullptr).empty());
}

TEST_CASE("File and parent names come from the last separator", "[pathname]") {
  // For "shows/" both answers are "shows": the file name ignores the closing separator, while the
  // parent is whatever stands before it. A file directly under the root has the empty text as its
  // parent, not "/".
  struct Case {
    const char16_t* pathname;
    const char* file;
    const char* parent;
  };
  // clang-format off
  const Case cases[] = {
      {u"/srv/shows/july.vey", "july.vey", "/srv/shows"},
      {u"c:\\shows\\july.vey", "july.vey", "c:\\shows"},
      {u"july.vey", "july.vey", ""},
      {u"/july.vey", "july.vey", ""},
      {u"shows/", "shows", "shows"},
      {u"", "", ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(U_val(c.pathname).toStdString());
    CHECK(taken(K_file::newFilenameFromPathname(c.pathname)) == c.file);
    CHECK(taken(K_file::newParentDirectoryFromPathname(c.pathname)) == c.parent);
  }
}

TEST_CASE("A pathname is absolute from its root or a Windows drive", "[pathname]") {
  TestPlatform platform;
  // A drive is one letter and a colon, followed by a separator or the end. "12:30 show.vey" and
  // "ab:/x" have two characters before the colon, so they are relative. A leading backslash is no
  // root, though it does separate parts elsewhere.
  struct Case {
    const char16_t* pathname;
    bool absolute;
  };
  // clang-format off
  const Case cases[] = {
      {u"/test.txt", true},      {u"c:/test.txt", true},     {u"C:\\test.txt", true},  {u"c:", true},
      {u"/", true},              {u"test.txt", false},       {u"test1/test.txt", false}, {u"12:30 show.vey", false},
      {u"show:1/a.vey", false},  {u"ab:/x", false},          {u"\\test.txt", false},   {u"", false},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(U_val(c.pathname).toStdString());
    CHECK(K_pathname::isAbsolutePathname(platform, c.pathname) == c.absolute);
  }
  CHECK_FALSE(K_pathname::isAbsolutePathname(platform, nullptr));
}

TEST_CASE("Normalising folds blanks and '..' and keeps the root", "[pathname]") {
  TestPlatform platform;
  // Blanks around a part are dropped, but those within it stay. In "bird/..   /owl/../../" the
  // first ".." removes bird, the second removes owl, and the third finds nothing left and is kept,
  // giving "..". Under a root or a drive that last step is a failure instead, as in "/srv/../..".
  // Empty parts in the middle fail too, and a single "." is kept like a name.
  struct Case {
    const char16_t* pathname;
    int status;
    const char* expected;  // the text left, also on failure
  };
  // clang-format off
  const Case cases[] = {
      {u"/test.txt", 0, "/test.txt"},
      {u"c:/test.txt", 0, "c:/test.txt"},
      {u"test.txt", 0, "test.txt"},
      {u"test1/test.txt", 0, "test1/test.txt"},
      {u"c:/  \towl", 0, "c:/owl"},
      {u"\t c:  /owl/../", 0, "c:"},
      {u"c:/owl/dog/../../", 0, "c:"},
      {u"c:/dog/mouse/../owl\t/../../", 0, "c:"},
      {u"bird/..   /owl/../../", 0, ".."},
      // A ".." climbs past another one, never folds it away.
      {u"../../a/./b", 0, "../../a/./b"},
      {u"bird/../../..", 0, "../.."},
      {u"../x/../../y", 0, "../../y"},
      {u"c:\\shows\\.\\july.vey", 0, "c:/shows/./july.vey"},
      {u"/", 0, "/"},
      {u"/srv/shows/../july.vey", 0, "/srv/july.vey"},
      {u"/srv/..", 0, "/"},
      {u"//", 1, "//"},
      {u"owl//dog", 1, "owl//dog"},
      {u"owl/ \t/dog", 1, "owl/ \t/dog"},
      {u"c:/..", 1, "c:/.."},
      {u"/..", 1, "/.."},
      {u"/srv/../..", 1, "/srv/../.."},
      {u"12:30 show.vey", 0, "12:30 show.vey"},
      // A colon inside a Linux name is no drive: ".." may climb past it.
      {u"a:b/..", 0, ""},
      {u"shows/c:/..", 0, "shows"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(U_val(c.pathname).toStdString());
    // Failing rows expect their input unchanged, so a caller can go on using the pathname after a
    // 1.
    CHECK(normalized(platform, c.pathname) == std::make_pair(c.status, std::string(c.expected)));
  }
  SECTION("only a text can be normalised") {
    // Neither an array that is no text nor a null pointer can be normalised; both answer 1.
    U_val number(false, new U_array(1, 2));
    CHECK(K_pathname::normalizePathname(platform, number.getArrayZ()) == 1);
    CHECK(K_pathname::normalizePathname(platform, nullptr) == 1);
  }
}

TEST_CASE("Appending a part joins with one separator and normalises", "[pathname]") {
  TestPlatform platform;
  // The part is joined first and the whole is normalised after, so its ".." can climb into the
  // pathname: "owl" with "../../test/" gives "../test". A leading separator in the part adds no
  // second one, yet it counts as the root when the pathname is empty. On failure the pathname
  // keeps its old text, without the part.
  struct Case {
    const char16_t* pathname;
    const char16_t* part;
    int status;
    const char* expected;
  };
  // clang-format off
  const Case cases[] = {
      {u"c:/owl", u"../test/", 0, "c:/test"},
      {u"owl", u"../test/", 0, "test"},
      {u"owl", u"../../test/", 0, "../test"},
      {u"owl", u"../test/../dog", 0, "dog"},
      {u"..", u"../x", 0, "../../x"},
      {u"X:", u"test/", 0, "X:/test"},
      {u"/srv/shows/", u"/july.vey", 0, "/srv/shows/july.vey"},
      {u"/", u"july.vey", 0, "/july.vey"},
      {u"", u"/srv/july.vey", 0, "/srv/july.vey"},
      {u"/srv", u"shows\\july.vey", 0, "/srv/shows/july.vey"},
      {u"/home/ann", u"12:30 show.vey", 0, "/home/ann/12:30 show.vey"},
      {u"/srv", u"../../x", 1, "/srv"},
      {u"owl", u"a//b", 1, "owl"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(U_val(c.pathname).toStdString() << " + " << U_val(c.part).toStdString());
    CHECK(appended(platform, c.pathname, c.part) == std::make_pair(c.status, std::string(c.expected)));
  }
  U_val number(false, new U_array(1, 2));
  CHECK(K_pathname::appendPathnameComponent(platform, number.getArrayZ(), u"x") == 1);
}

TEST_CASE("Pathnames resolve against a directory, keeping an absolute one whole", "[pathname]") {
  TestPlatform platform;
  // The last checks of this case build on this folder; the rows of the table bring their own
  // directories.
  platform.appDirectory = u"/opt/corvel3d";
  // A drive counts as absolute here too, so "c:/test.txt" is not put under /home/ann. With either
  // side null the other one is answered alone.
  struct Case {
    const char16_t* directory;
    const char16_t* pathname;
    const char* expected;
  };
  // clang-format off
  const Case cases[] = {
      {u"/home/ann", u"shows/july.vey", "/home/ann/shows/july.vey"},
      {u"/home/ann", u"/test.txt", "/test.txt"},
      {u"/home/ann", u"c:/test.txt", "c:/test.txt"},
      {u"/home/ann", u"../bob/x.vey", "/home/bob/x.vey"},
      {u"/home/ann", u"12:30 show.vey", "/home/ann/12:30 show.vey"},
      {u"/home/ann", u"a\\b.vey", "/home/ann/a/b.vey"},
      // Unnormalisable: the join as it stands rather than the directory.
      {u"/home/ann", u"a//b.vey", "/home/ann/a//b.vey"},
      {nullptr, u"x.vey", "x.vey"},
      {u"/home/ann", nullptr, "/home/ann"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // A null is shown as the word "null", so a failing row can still be recognised by its message.
    INFO(U_val(c.directory ? c.directory : u"null").toStdString()
         << " / " << U_val(c.pathname ? c.pathname : u"null").toStdString());
    CHECK(taken(K_pathname::newPathnameInDirectory(platform, c.directory, c.pathname)) == c.expected);
  }
  CHECK(taken(K_pathname::newAppRelativePathname(platform, u"kml/x.kml")) == "/opt/corvel3d/kml/x.kml");
  CHECK(taken(K_pathname::newAbsolutePathname(platform, u"/etc/x")) == "/etc/x");
  CHECK(taken(K_pathname::newAppDirectory(platform)) == "/opt/corvel3d");
  // Neither folder gains a trailing separator through an append.
  CHECK(taken(K_pathname::newAppRelativePathname(platform, u"test/")) == "/opt/corvel3d/test");
}

TEST_CASE("Display names and file types of pathnames", "[pathname]") {
  TestPlatform platform;
  CHECK(taken(K_fileNames::newDisplayFilename(u"/srv/july.vey", nullptr, false)) == "july.vey");
  // The last argument adds " *" to the name. It does so for the fallback name as well, which keeps
  // its "||" markers when no translations are given.
  CHECK(taken(K_fileNames::newDisplayFilename(u"/srv/july.vey", nullptr, true)) == "july.vey *");
  CHECK(taken(K_fileNames::newDisplayFilename(nullptr, nullptr, true)) == "||Unnamed file *");
  U_val table = U::read(u"{[\"||Unnamed file\" \"Sin nombre\"]}");
  U_val translation(false, new U_array{table});
  // A translated name comes back without its markers, whatever the table gives.
  std::string translated = taken(K_fileNames::newDisplayFilename(nullptr, translation.getArrayZ(), false));
  CHECK(translated.find("||") == std::string::npos);

  U_symbol* type = nullptr;
  // The extension is compared without regard to case: "VEY" answers the symbol vey. Symbols are
  // interned, so comparing the pointers is enough.
  CHECK(K_fileNames::fileTypeOfPathname(&type, false, u"/srv/july.VEY") == 0);
  CHECK(type == U::internSymbol(u"vey"));
  // Cleared so that the check after the failing call shows that nothing was written to it.
  type = nullptr;
  CHECK(K_fileNames::fileTypeOfPathname(&type, false, u"/srv/july.banana") == 1);
  CHECK(type == nullptr);
  // With the flag set, an unknown extension is no failure and is answered as txt.
  CHECK(K_fileNames::fileTypeOfPathname(&type, true, u"/srv/july.banana") == 0);
  CHECK(type == U::internSymbol(u"txt"));
}

TEST_CASE("File times are asked of the file system at most once a second", "[pathname][files]") {
  TestPlatform platform;
  // The variable is static so that the lambda can read it without a capture. The test moves time
  // by changing it and never has to wait.
  static double now = 500.0;
  platform.setCacheClock([] { return now; });
  uint64_t time = 0;
  REQUIRE(platform.fileModTime(&time, u"/srv/shader.glsl") == 0);
  CHECK(time == 42);
  platform.fileTime = 43;
  // At 500.5 the entry made at 500.0 is half a second old, so the cached 42 is answered although
  // the file now says 43, and the count of queries stays at 1.
  now += 0.5;
  REQUIRE(platform.fileModTime(&time, u"/srv/shader.glsl") == 0);
  CHECK(time == 42);
  CHECK(platform.fileTimeQueries == 1);
  // Another pathname text is another entry.
  REQUIRE(platform.fileModTime(&time, u"/srv/other.glsl") == 0);
  CHECK(platform.fileTimeQueries == 2);
  // At 501.1 the entry is 1.1 seconds old and is asked for anew. That makes the third query, after
  // one for each of the two pathnames.
  now += 0.6;
  REQUIRE(platform.fileModTime(&time, u"/srv/shader.glsl") == 0);
  CHECK(time == 43);
  CHECK(platform.fileTimeQueries == 3);
}

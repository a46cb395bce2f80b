// The per-user folders, the platform's named folders, the search for the
// application folder and the start-up check of the temp folders.
#include <catch.hpp>

#include <filesystem>

#include "child_process.h"
#include "k/files/k_app_folders.h"
#include "k/platform/k_folders.h"
#include "k_session_test_support.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

namespace fs = std::filesystem;

// Each row lists the three variables and the folder they must lead to. A folder named in
// CORVEL3D_USER_DIR is used as it stands, while the other two get a tail: "/xdg" becomes
// "/xdg/corvel3d" and "/home/h" becomes "/home/h/.local/share/corvel3d".
TEST_CASE("The per-user folder comes from CORVEL3D_USER_DIR, else XDG_DATA_HOME, else the home folder", "[folders]") {
  struct Case {
    const char* name;
    // An empty string and nullopt are separate inputs: the second row has CORVEL3D_USER_DIR set to
    // nothing, and the search must still move on to XDG_DATA_HOME.
    std::optional<std::string> own, xdg, home;
    std::string expected;
  };
  const Case cases[] = {
      {"own folder wins", "/own/dir", "/xdg", "/home/h", "/own/dir"},
      {"empty own folder ignored", "", "/xdg", "/home/h", "/xdg/corvel3d"},
      {"XDG data home", std::nullopt, "/xdg", "/home/h", "/xdg/corvel3d"},
      {"relative XDG data home ignored", std::nullopt, "rel/xdg", "/home/h", "/home/h/.local/share/corvel3d"},
      {"home folder", std::nullopt, std::nullopt, "/home/h", "/home/h/.local/share/corvel3d"},
  };
  for (const Case& c : cases) {
    INFO(c.name);
    // All three variables are governed in every pass, so the environment of whoever runs the tests
    // cannot decide a row. The guards live for one pass and end before the next row sets its own.
    ScopedEnv own("CORVEL3D_USER_DIR", c.own);
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    CHECK(textOf(K_folders::userFolder()) == c.expected);
    // The logs lie two levels below the answer: "/own/dir" gives "/own/dir/corvel3d-files/logs". A
    // pathname inside the user folder is joined directly to it.
    CHECK(textOf(K_folders::logsFolder()) == c.expected + "/corvel3d-files/logs");
    CHECK(textOf(K_folders::inUserFolder(u"session.db")) == c.expected + "/session.db");
  }
}

TEST_CASE("Session log pathnames are kind, session id and extension in the logs folder", "[folders]") {
  UserDirScope user;
  CHECK(textOf(K_folders::sessionLogPathname(u"log", u"abc", u"txt")) == user.logs() + "/log.abc.txt");
  CHECK(textOf(K_folders::sessionLogPathname(u"crashlog", u"abc", u"txt")) == user.logs() + "/crashlog.abc.txt");
}

TEST_CASE("Making the per-user folders makes all three levels for the owner only", "[folders]") {
  UserDirScope user;
  REQUIRE(K_folders::makeUserFolders() == Ok);
  CHECK(fs::is_directory(user.logs()));
  // The permissions are read from the topmost folder. Closing that one to group and others already
  // keeps them from reaching the two levels inside it.
  CHECK((fs::status(user.path).permissions() & fs::perms::group_all) == fs::perms::none);
  CHECK((fs::status(user.path).permissions() & fs::perms::others_all) == fs::perms::none);
  // Folders that exist already are no failure, so the call can be repeated at each start.
  CHECK(K_folders::makeUserFolders() == Ok);

  SECTION("a file in the way is a failure") {
    UserDirScope blocked;
    // A plain file now holds the name the topmost folder needs, so no level can be made and the
    // answer is 1 instead of Ok.
    writeText(blocked.path, "not a folder");
    CHECK(K_folders::makeUserFolders() == 1);
  }
}

TEST_CASE("folderPathname answers the application folder and the per-user folder", "[folders]") {
  UserDirScope user;
  FilePlatform platform;
  platform.appDirectory = u"/opt/corvel3d";
  U_val out;
  platform.folderPathname(&out, S::appDir.get());
  CHECK(textOf(out) == "/opt/corvel3d");
  // Asking for the per-user folder also makes it: nothing here created it beforehand, yet it must
  // be a directory once the pathname is answered.
  platform.folderPathname(&out, S::appDataRoamingCorvel3d.get());
  CHECK(textOf(out) == user.path);
  CHECK(fs::is_directory(user.path));

  K_appFolders::newFolderPathname(platform, &out, S::appDataRoamingCorvel3d.get(), u"session.db");
  CHECK(textOf(out) == user.path + "/session.db");
  // The joined pathname is normalised: "app" is folded away by the ".." after it, leaving
  // "/opt/corvel3d/kml/x.kss". An absolute name, as in the next call, replaces the folder
  // altogether.
  K_appFolders::newFolderPathname(platform, &out, S::appDir.get(), u"app/../kml/x.kss");
  CHECK(textOf(out) == "/opt/corvel3d/kml/x.kss");
  K_appFolders::newFolderPathname(platform, &out, S::appDir.get(), u"/etc/corvel3d.conf");
  CHECK(textOf(out) == "/etc/corvel3d.conf");
}

TEST_CASE("folderPathname of an unknown folder stops the program", "[folders][death]") {
  // The call aborts the process it runs in, so it is made in a child. Matching the message as well
  // as the abort keeps some other crash from passing for the expected one.
  ChildResult result = runInChild([] {
    FilePlatform platform;
    U_val out;
    platform.folderPathname(&out, S::base.get());
  });
  CHECK(result.aborted());
  CHECK(result.err.find("unhandled folder_name base") != std::string::npos);
}

TEST_CASE("findAppDirectory finds the nearest folder marked by a k_sig folder", "[folders]") {
  // Under /tmp: the repository itself is marked, so nothing above the tree
  // may be.
  char pattern[] = "/tmp/corvel_app_XXXXXX";
  // mkdtemp writes the final name over the X's, which is why the pattern is a writable array and
  // not a pointer to a literal.
  REQUIRE(mkdtemp(pattern));
  const std::string root = pattern;
  for (const char* dir : {"both/k_sig", "both/app.nw/k_sig", "nested/app.nw/k_sig", "grand/Resources/app.nw/k_sig",
                          "grand/p/c", "dev/dev/davudevir2/app.nw/k_sig", "dev/x", "plain/deep", "filemark"})
    fs::create_directories(root + "/" + dir);
  writeText(root + "/filemark/k_sig", "a file is no marker");

  struct Case {
    const char* start;
    int status;
    const char* found;  // relative to the root; null: the buffer stays
  };
  // In "both" the start and its app.nw are marked, and the start wins. "nested" is marked one
  // level down, in app.nw. "grand/p/c" has no mark near it, so the search climbs two levels to
  // "grand" and finds Resources/app.nw there; "dev/x" climbs one level and finds the long dev
  // path. "plain/deep" meets no mark on the way up and answers 1.
  const Case cases[] = {
      {"both", Ok, "both"},
      {"nested", Ok, "nested/app.nw"},
      {"grand/p/c", Ok, "grand/Resources/app.nw"},
      {"dev/x", Ok, "dev/dev/davudevir2/app.nw"},
      {"plain/deep", 1, nullptr},
      {"filemark", 1, nullptr},
  };
  FilePlatform platform;
  for (const Case& c : cases) {
    INFO(c.start);
    std::u16string start = wide(root + "/" + c.start);
    char16_t buffer[512] = {};
    // The buffer is both input and output: it carries the start in and the found folder out. The
    // one added to the size copies the terminating zero too.
    std::char_traits<char16_t>::copy(buffer, start.c_str(), start.size() + 1);
    CHECK(K_appFolders::findAppDirectory(platform, buffer, 512) == c.status);
    // A failed search must leave the start readable in the buffer, so those rows compare with the
    // start itself.
    CHECK(u8(buffer) == (c.found ? root + "/" + c.found : u8(start)));
  }

  SECTION("a directory that does not fit leaves the buffer as it was") {
    std::u16string start = wide(root + "/both");
    std::vector<char16_t> buffer(start.begin(), start.end());
    // The vector was filled from the text without its terminator. With the zero added its size is
    // the text's length plus one, and the call below is told one less than that.
    buffer.push_back(0);
    // The answer is as long as the start here, so one unit less is too few.
    CHECK(K_appFolders::findAppDirectory(platform, buffer.data(), int(buffer.size()) - 1) == 1);
    CHECK(u8(buffer.data()) == u8(start));
  }
  fs::remove_all(root);
}

TEST_CASE("The application folder is the marked one above the program, else the one the build named", "[folders]") {
  // The build names the tree it was configured from; it holds k_sig.
  const std::string built = K_folders::builtAppFolder();
  REQUIRE_FALSE(built.empty());
  CHECK(built == U::kBuiltAppFolder);
  CHECK(fs::exists(built + "/k_sig"));
  const std::string above = K_folders::markedFolderAboveProgram();
  // Whether a marked folder lies above the test program depends on where it was built, so the
  // expected value follows from what the search found. An empty text means none was found.
  CHECK(K_folders::applicationFolder() == (above.empty() ? built : above));
  CHECK(fs::exists(K_folders::applicationFolder() + "/translations"));
}

TEST_CASE("checkTempFolders writes test.txt into the three temp folders of the per-user folder", "[folders]") {
  UserDirScope user;
  FilePlatform platform;
  REQUIRE(K_appFolders::checkTempFolders(platform));
  // All three files are read back, since a true answer alone would not show that each folder was
  // made and written to.
  for (const char* folder : {"/temp", "/temp/asset_cache", "/temp/icon_cache"}) {
    INFO(folder);
    CHECK(fileText(user.path + folder + "/test.txt") == "test");
  }

  SECTION("a per-user folder that cannot be written answers false") {
    UserDirScope blocked;
    writeText(blocked.path, "not a folder");
    CHECK_FALSE(K_appFolders::checkTempFolders(platform));
  }

  SECTION("the folder that cannot be written is named") {
    UserDirScope blocked;
    // Here the per-user folder itself is usable and just its "temp" is blocked by a plain file, so
    // the failure arises one level lower than in the section before.
    fs::create_directories(blocked.path);
    fs::remove_all(blocked.path + "/temp");
    writeText(blocked.path + "/temp", "not a folder");
    U_val failed;
    // The optional second argument receives the pathname of the folder that failed, which lets a
    // caller tell the user where the trouble is.
    CHECK_FALSE(K_appFolders::checkTempFolders(platform, &failed));
    REQUIRE(failed.getWcsPermissive());
    CHECK(U_string::toUtf8String(failed.getWcsPermissive()) == blocked.path + "/temp");
  }
}

TEST_CASE("systemInfoAt answers the computer name of a map of system information", "[folders]") {
  // The override answers whatever info holds at the time, so one platform can play several
  // computers in turn.
  class NamedPlatform : public FilePlatform {
   public:
    U_val info;
    void systemInfo(U_val* out) override { *out = info; }
  };
  NamedPlatform platform;
  U_val out;
  platform.info = U_val::newMap(S::computer_name.get(), U_val(u"host-1"));
  K_appFolders::systemInfoAt(platform, &out);
  CHECK(textOf(out) == "host-1");
  platform.info = U_val::newMap();
  // The value still holds "host-1" from the call before. Finding it undefined shows that a map
  // without the name overwrites the old answer; the array below must do the same, as it is no map
  // at all.
  K_appFolders::systemInfoAt(platform, &out);
  CHECK(out.isUndefined());
  platform.info = U_val::newArray();
  K_appFolders::systemInfoAt(platform, &out);
  CHECK(out.isUndefined());
}

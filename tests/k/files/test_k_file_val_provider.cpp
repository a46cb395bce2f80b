// File value providers: when they read, what they post, how they share per
// file, the render settings, and reloading through the file watch.
#include <catch.hpp>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "k/files/k_file_val_provider.h"
#include "k/platform/k_event_bus.h"
#include "k_session_test_support.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val_build.h"

namespace {

// A platform whose application folder is a fresh folder with an app folder.
struct AppFixture {
  // Members are destroyed in reverse order, so the platform goes before the folder name and the
  // user scope.
  UserDirScope user;
  std::string appDir = newScratchFolder();
  FilePlatform platform;
  AppFixture() { platform.appDirectory = wide(appDir); }
  std::string path(const std::string& relative) const { return appDir + "/" + relative; }
};

// Counts the change events posted with the provider as subject, keeping the
// last data.
struct ChangeCounter {
  int count = 0;
  U_val lastData;
  U_val registration;
  // The handler captures this, so the counter must stay at its address while it is registered: do
  // not copy or move it. Posts made before it was built are not counted.
  ChangeCounter(K_platformApi& platform, const std::shared_ptr<U_valProvider>& provider) {
    registration = platform.eventBus()->listen(provider, S::change.get(), [this](const U_val& event) {
      ++count;
      const U_mapSlot* slot = event.getMapZ()->findSlot(U_mapKey(U::internSymbol(u"eventData")));
      // An event without data sets lastData to undefined, so an older event's data does not
      // linger.
      lastData = slot ? slot->value : U_val();
    });
  }
};

// Values are compared as printed text, which covers nested maps and arrays in one check.
std::string printed(const U_val& v) { return U::printified(v).toStdString(); }

// Counts overlapping matches too, since the search resumes one character after each hit: "aa"
// occurs twice in "aaa".
int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

TEST_CASE("A provider reads on its first get and again only after its file's change", "[provider]") {
  AppFixture app;
  writeText(app.path("app/settings.txt"), "{[a 1]}");
  auto provider = K_fileProviders::getFileProvider(app.platform, u"app/settings.txt");
  ChangeCounter changes(app.platform, provider);
  // Getting the provider and listening to it must not read the file.
  CHECK(app.platform.reads == 0);

  U_val value;
  provider->getValue(&value);
  CHECK(printed(value) == "{[a 1]}");
  CHECK(app.platform.reads == 1);
  // Going from no value to the first one counts as a change and is posted, with the absolute
  // pathname in its data.
  CHECK(changes.count == 1);
  CHECK(textOf(changes.lastData.getMapZ()->findSlot(U_mapKey(S::pathname.get()))->value) ==
        app.path("app/settings.txt"));

  provider->getValue(&value);
  // The second get is answered from the stored value.
  CHECK(app.platform.reads == 1);
  CHECK(changes.count == 1);

  SECTION("a change that leaves the value as it was is read but not posted") {
    // The notice only marks the stored value as out of date. The next get reads the file, finds an
    // equal value and stays silent.
    app.platform.postFileChange(U_val(wide(app.path("app/settings.txt")).c_str()));
    provider->getValue(&value);
    CHECK(app.platform.reads == 2);
    CHECK(changes.count == 1);
  }
  SECTION("a change to a new value is read and posted") {
    writeText(app.path("app/settings.txt"), "{[a 2]}");
    app.platform.postFileChange(U_val(wide(app.path("app/settings.txt")).c_str()));
    // No read has happened yet: the reload waits for the next get, so several notices in a row
    // need not cost several reads.
    CHECK(app.platform.reads == 1);
    provider->getValue(&value);
    CHECK(printed(value) == "{[a 2]}");
    CHECK(app.platform.reads == 2);
    CHECK(changes.count == 2);
  }
}

TEST_CASE("The relative and the absolute name of a file share provider and change subject", "[provider]") {
  AppFixture app;
  std::u16string absolute = wide(app.path("app/x.txt"));
  // Names are resolved before the lookup. Without that, one file could have two providers and a
  // change notice might reach only one of them.
  CHECK(K_fileProviders::getFileProvider(app.platform, u"app/x.txt") ==
        K_fileProviders::getFileProvider(app.platform, absolute.c_str()));
  CHECK(app.platform.fileChangeSubject(u"app/x.txt") == app.platform.fileChangeSubject(absolute.c_str()));
  CHECK(K_fileProviders::getFileProvider(app.platform, u"app/x.txt") !=
        K_fileProviders::getFileProvider(app.platform, u"app/y.txt"));
}

TEST_CASE("A missing file is tried on every get but reported once per change", "[provider]") {
  AppFixture app;
  LogCapture log;
  auto provider = K_fileProviders::getFileProvider(app.platform, u"app/later.txt");
  // Starting from 1 shows that a failed get writes undefined and does not just leave the value
  // alone.
  U_val value(1);
  for (int i = 0; i < 3; ++i) provider->getValue(&value);
  CHECK(value.isUndefined());
  CHECK(app.platform.reads == 3);
  // Three tries give one message, so a caller that polls for a missing file does not flood the
  // log.
  CHECK(occurrences(log.text(), "FileUvalProvider failed to read file") == 1);

  // The file is still missing, but the notice allows one more report.
  app.platform.postFileChange(U_val(wide(app.path("app/later.txt")).c_str()));
  provider->getValue(&value);
  CHECK(occurrences(log.text(), "FileUvalProvider failed to read file") == 2);

  // No change is posted this time. The new file is found anyway, because a missing file is tried
  // on every get.
  writeText(app.path("app/later.txt"), "[1 2]");
  provider->getValue(&value);
  CHECK(printed(value) == "[1 2]");
}

TEST_CASE("A file that does not parse is undefined and not read again until it changes", "[provider]") {
  AppFixture app;
  // The closing brace is left out.
  writeText(app.path("app/bad.txt"), "{[a 1]");
  auto provider = K_fileProviders::getFileProvider(app.platform, u"app/bad.txt");
  U_val value(1);
  provider->getValue(&value);
  provider->getValue(&value);
  CHECK(value.isUndefined());
  // Unlike a missing file, one that was read but could not be parsed is not tried again on each
  // get.
  CHECK(app.platform.reads == 1);
  writeText(app.path("app/bad.txt"), "{[a 1]}");
  app.platform.postFileChange(U_val(wide(app.path("app/bad.txt")).c_str()));
  provider->getValue(&value);
  CHECK(printed(value) == "{[a 1]}");
}

TEST_CASE("Render settings come from the override, the profile, then base, else the default", "[provider]") {
  AppFixture app;
  writeText(app.path("app/render_config.txt"), "{[base {[a 1] [b 2] [u undefined]}] [fast {[a 10] [c 5]}]}");
  // The name "o" is not in the file, so a result of 30 can only come from the override.
  K_fileProviders::setRenderConfigOverride(app.platform, U::internSymbol(u"o"), U_val(30));
  // Setting "b" is not in "fast", so base supplies 2. The unknown profile "slow" falls back to
  // base in the same way. Setting "c" exists only in "fast", so asking for it under base gives the
  // default 7 and a log line.
  struct Case {
    const char16_t* profile;
    const char16_t* setting;
    const char* expected;
    bool logsDefault;
  };
  // clang-format off
  const Case cases[] = {
      {u"fast", u"a", "10", false}, {u"fast", u"b", "2", false}, {u"base", u"a", "1", false},
      {u"base", u"c", "7", true},   {u"fast", u"o", "30", false}, {u"fast", u"zz", "7", true},
      {u"slow", u"b", "2", false},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(u8(c.profile) << " " << u8(c.setting));
    // A new capture for each case keeps an earlier case's message from satisfying this one's
    // check.
    LogCapture log;
    U_val out;
    K_fileProviders::renderConfigSetting(app.platform, &out, U::internSymbol(c.profile), U::internSymbol(c.setting),
                                         U_val(7));
    CHECK(printed(out) == c.expected);
    // The message names base even when another profile was asked for, as with "zz" under "fast",
    // because base is the last place searched.
    CHECK(log.contains("render_config.txt needs default. :base " + u8(c.setting) + " = 7") == c.logsDefault);
  }
  // The override is set after the file was read and still wins over the 10 in "fast", so it is
  // looked up on each call.
  K_fileProviders::setRenderConfigOverride(app.platform, U::internSymbol(u"a"), U_val(99));
  U_val out;
  K_fileProviders::renderConfigSetting(app.platform, &out, U::internSymbol(u"fast"), U::internSymbol(u"a"), U_val(7));
  CHECK(printed(out) == "99");
}

TEST_CASE("A missing or broken render_config.txt reads as an empty map", "[provider]") {
  struct Case {
    const char* name;
    // No text means that the file is not created at all.
    std::optional<std::string> text;
  };
  const Case cases[] = {{"missing", std::nullopt}, {"syntax error", "{[base {[a 1]}"}, {"not a map", "[1 2 3]"}};
  for (const Case& c : cases) {
    INFO(c.name);
    AppFixture app;
    if (c.text) writeText(app.path("app/render_config.txt"), *c.text);
    LogCapture log;
    // Callers can rely on getting a map, even when the file holds an array.
    CHECK(printed(K_fileProviders::renderConfigValue(app.platform)) == "{}");
    U_val out;
    K_fileProviders::renderConfigSetting(app.platform, &out, S::base.get(), U::internSymbol(u"a"), U_val(true));
    CHECK(printed(out) == "true");
    CHECK(log.contains("render_config.txt needs default. :base a = true"));
    // Only the missing file fails to be read. Both calls above look for it, yet the message
    // appears once. The other two files are read and fail later.
    CHECK(occurrences(log.text(), "FileUvalProvider failed to read file") == (c.text ? 0 : 1));
  }
}

TEST_CASE("vdlPropsValue reads app/vdl_props.txt through its provider", "[provider]") {
  AppFixture app;
  writeText(app.path("app/vdl_props.txt"), "{[shell 1]}");
  CHECK(printed(K_fileProviders::vdlPropsValue(app.platform)) == "{[shell 1]}");
  CHECK(printed(K_fileProviders::getFileProviderValue(app.platform, u"app/vdl_props.txt")) == "{[shell 1]}");
  // Both calls go through the same provider, so the second needs no read.
  CHECK(app.platform.reads == 1);
}

TEST_CASE("Saving a watched file reloads it through the file watch", "[provider][watch]") {
  struct Case {
    const char* name;
    // A rename puts a different file under the name, so a watch tied to the old file itself would
    // miss this kind of save.
    bool replaceByRename;
  };
  const Case cases[] = {{"written in place", false}, {"saved through a temporary file", true}};
  for (const Case& c : cases) {
    INFO(c.name);
    AppFixture app;
    const std::string file = app.path("app/render_config.txt");
    writeText(file, "{[base {[a 1]}]}");
    // Loading the value first keeps its initial post out of the counter, which is created
    // afterwards.
    U_val first = K_fileProviders::renderConfigValue(app.platform);
    auto provider = K_fileProviders::getFileProvider(app.platform, u"app/render_config.txt");
    ChangeCounter changes(app.platform, provider);
    int fd = K_fileProviders::fileWatchDescriptor(app.platform);
    REQUIRE(fd >= 0);
    // Nothing is pending yet, so whatever is counted below comes from the save.
    CHECK(K_fileProviders::processFileWatchNotifications(app.platform) == 0);

    if (c.replaceByRename) {
      writeText(file + ".tmp", "{[base {[a 2]}]}");
      std::filesystem::rename(file + ".tmp", file);
    } else {
      writeText(file, "{[base {[a 2]}]}");
    }
    // Wait for the notification; the generous limit only stops a broken watch
    // from hanging the run.
    int posted = 0;
    // If nothing arrives within 10000 milliseconds, poll returns 0. The loop then ends with posted
    // at 0 and the check below fails.
    pollfd entry{fd, POLLIN, 0};
    while (posted == 0 && poll(&entry, 1, 10000) > 0)
      posted += K_fileProviders::processFileWatchNotifications(app.platform);
    CHECK(posted == 1);
    // The notification does not reload by itself. This get reads the new file and causes the one
    // post that is counted afterwards.
    U_val out;
    K_fileProviders::renderConfigSetting(app.platform, &out, S::base.get(), U::internSymbol(u"a"), U_val(0));
    CHECK(printed(out) == "2");
    CHECK(changes.count == 1);
  }
}

TEST_CASE("Files of a folder that are not watched post nothing", "[provider][watch]") {
  AppFixture app;
  writeText(app.path("app/watched.txt"), "1");
  // The first get also starts the watch on the file, since no other call here asks for one.
  K_fileProviders::getFileProviderValue(app.platform, u"app/watched.txt");
  int fd = K_fileProviders::fileWatchDescriptor(app.platform);
  // The unwatched file is written first, so its notification comes before the one that counts. If
  // it were posted, the loop would stop too early or the total would exceed 1.
  writeText(app.path("app/other.txt"), "2");
  writeText(app.path("app/watched.txt"), "3");
  int posted = 0;
  pollfd entry{fd, POLLIN, 0};
  while (posted == 0 && poll(&entry, 1, 10000) > 0)
    posted += K_fileProviders::processFileWatchNotifications(app.platform);
  CHECK(posted == 1);
  CHECK(printed(K_fileProviders::getFileProviderValue(app.platform, u"app/watched.txt")) == "3");
  // A file whose folder does not exist cannot be watched, and the call answers 1.
  CHECK(K_fileProviders::watchFile(app.platform, u"/no/such/folder/file.txt") == 1);
}

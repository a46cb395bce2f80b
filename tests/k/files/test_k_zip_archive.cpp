// Zip archives: listing, reading, writing, replacing and deleting entries,
// the write retries, archives whose contents lie about themselves, and
// extraction that stays inside its folder.
#include <catch.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "k/files/k_zip_archive.h"
#include "k_test_support.h"
#include "u/value/u_symbols.h"

namespace {

// True for folders as well as files; the retry test uses it to ask about a folder.
bool fileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Borrows the string's memory. Passing a temporary string is fine within a single call, because it
// lives until the end of the full expression.
const uint8_t* bytesOf(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// What newReadEntry answered, with its status.
struct ReadResult {
  int status;
  // Kept apart from the bytes, because an entry of length 0 and a failed read both give an empty
  // string.
  bool null;
  std::string bytes;
};

// Reads one entry and copies it out, so tests compare strings and need not free anything. It also
// checks that a failed read sets the length to 0.
ReadResult readEntry(K_zipArchive& zip, const char16_t* name) {
  // The junk pointer and length prove that newReadEntry sets both itself: if a failed read left
  // them alone, the line building the result would read 77 bytes from address 1.
  uint8_t* bytes = reinterpret_cast<uint8_t*>(0x1);  // whatever the caller held before
  uint32_t length = 77;
  int status = zip.newReadEntry(&bytes, &length, name);
  ReadResult r{status, bytes == nullptr, bytes ? std::string(reinterpret_cast<char*>(bytes), length) : ""};
  if (status != 0) CHECK(length == 0);
  // After a successful read the array belongs to the caller and must be freed with delete[].
  if (status == 0) delete[] bytes;
  return r;
}

// Names come in the order of the archive's listing, and the tests compare that order too.
std::vector<std::string> entryNames(K_zipArchive& zip) {
  U_val entries(false, zip.listEntries());
  std::vector<std::string> names;
  for (uint32_t i = 0; i < entries.getArrayZ()->length(); ++i) {
    U_map* entry = entries.getArrayZ()->mapAtIndexZ(i);
    names.push_back(u8(valueAt(entry, S::name.get())->getWcsPermissive()));
  }
  return names;
}

// A platform whose clock moves only when the writer sleeps, and which keeps
// the session events it is asked to record.
class RetryPlatform : public TestPlatform {
 public:
  // Called after the clock has moved, with the number of sleeps so far, so a test can change the
  // disk between two attempts.
  std::function<void(int)> onSleep;
  int sleeps = 0;
  std::vector<std::string> events;

  // Does not wait: it adds the time to the fake clock, so 10 seconds of retries pass at once.
  void sleep(int ms) override {
    ++sleeps;
    clock += ms / 1000.0;
    if (onSleep) onSleep(sleeps);
  }
  // Each event becomes one text, the name, a space and the readable data, so tests can compare
  // whole lists.
  void recordSessionEvent(U_symbol* name, const U_val& data) override {
    events.push_back(u8(name->name_) + " " + readable(data));
  }
};

// Overwrites the 4-byte little-endian field at offset after every signature.
void patchField(std::string& zip, uint32_t signature, size_t offset, uint32_t value) {
  // Takes the number's bytes as they lie in memory, which on a little-endian machine is the order
  // in the file: 0x04034b50 becomes "PK", 3, 4.
  std::string sig(reinterpret_cast<const char*>(&signature), 4);
  for (size_t at = zip.find(sig); at != std::string::npos; at = zip.find(sig, at + 4))
    for (int i = 0; i < 4; ++i) zip[at + offset + i] = char((value >> (8 * i)) & 0xFF);
}

}  // namespace

TEST_CASE("A zip archive is written, listed and read entry by entry", "[zip]") {
  std::string dir = newScratchFolder();
  std::u16string path = wide(dir + "/archive.vey");
  RetryPlatform platform;
  K_zipArchive zip(&platform, path.c_str());
  const std::string content = "corvel3d_test_content";
  REQUIRE(content.size() == 21);
  // The last argument asks for storing without compression; false compresses. This first write
  // also creates the archive file.
  REQUIRE(zip.writeEntry(bytesOf(content), 21, u"entry.txt", false) == 0);

  U_val entries(false, zip.listEntries());
  REQUIRE(entries.getArrayZ()->length() == 1);
  U_map* entry = entries.getArrayZ()->mapAtIndexZ(0);
  CHECK(u8(valueAt(entry, S::name.get())->getWcsPermissive()) == "entry.txt");
  CHECK(readable(*valueAt(entry, S::size_uncompressed.get())) == "21");
  // Only the type is checked, as the compressed size depends on the compressor.
  CHECK(valueAt(entry, S::size_compressed.get())->isInt());

  ReadResult good = readEntry(zip, u"entry.txt");
  CHECK(good.status == 0);
  CHECK(good.bytes == content);

  ReadResult bogus = readEntry(zip, u"bogus-entry.txt");
  CHECK(bogus.status == 1);
  CHECK(bogus.null);

  SECTION("names are matched exactly") { CHECK(readEntry(zip, u"ENTRY.txt").status == 1); }
  SECTION("a name outside ASCII travels as UTF-8 both ways") {
    // Length 3 takes just the first three bytes of the content, hence "cor" below.
    REQUIRE(zip.writeEntry(bytesOf(content), 3, u"caf\u00e9/\u00fcber.txt", true) == 0);
    // The literal is split after \xbc because a hex escape takes in every hex digit that follows,
    // and "be" would be read as part of it.
    std::vector<std::string> expected = {"entry.txt",
                                         "caf\xc3\xa9/\xc3\xbc"
                                         "ber.txt"};
    CHECK(entryNames(zip) == expected);
    CHECK(readEntry(zip, u"caf\u00e9/\u00fcber.txt").bytes == "cor");
  }
  // Checked after each section: writes that succeed at the first attempt record no event.
  CHECK(platform.events.empty());
}

TEST_CASE("Entries are added, replaced and deleted", "[zip]") {
  std::string dir = newScratchFolder();
  std::u16string path = wide(dir + "/archive.fdb");
  RetryPlatform platform;
  K_zipArchive zip(&platform, path.c_str());

  REQUIRE(zip.writeEntry(bytesOf("content2a"), 9, u"entry2a.txt", false) == 0);
  CHECK(entryNames(zip) == std::vector<std::string>{"entry2a.txt"});
  REQUIRE(zip.writeEntry(bytesOf("content2b"), 9, u"entry2b.txt", true) == 0);
  CHECK(entryNames(zip).size() == 2);
  CHECK(zip.deleteEntry(u"entry2a.txt") == 0);
  CHECK(entryNames(zip) == std::vector<std::string>{"entry2b.txt"});
  CHECK(readEntry(zip, u"entry2b.txt").bytes == "content2b");

  SECTION("deleting a missing entry answers 1 and changes nothing") {
    // The whole file is compared byte for byte, so even a rewrite with the same entries but other
    // bytes would be noticed.
    std::string before = fileText(dir + "/archive.fdb");
    CHECK(zip.deleteEntry(u"entry2a.txt") == 1);
    CHECK(fileText(dir + "/archive.fdb") == before);
  }
  SECTION("an entry of length 0 reads as Ok with length 0") {
    // A null buffer is accepted when the length is 0.
    REQUIRE(zip.writeEntry(nullptr, 0, u"empty.txt", false) == 0);
    ReadResult empty = readEntry(zip, u"empty.txt");
    CHECK(empty.status == 0);
    CHECK(empty.bytes.empty());
  }
  SECTION("writing an existing name replaces the entry, compressed or stored") {
    // The second pass replaces the compressed entry of the first with a stored one, so a change of
    // method on an existing name is covered too.
    for (bool stored : {false, true}) {
      std::string longer(5000, 'x');
      REQUIRE(zip.writeEntry(bytesOf(longer), 5000, u"entry2b.txt", stored) == 0);
      CHECK(entryNames(zip).size() == 1);
      CHECK(readEntry(zip, u"entry2b.txt").bytes == longer);
    }
  }
  SECTION("deleting from a missing archive answers 1") {
    // A missing archive is not an error for listing, which gives an empty array, but a delete
    // finds nothing to remove and answers 1.
    K_zipArchive missing(&platform, wide(dir + "/none.zip").c_str());
    CHECK(missing.deleteEntry(u"entry2b.txt") == 1);
    U_val listed(false, missing.listEntries());
    CHECK(listed.getArrayZ()->length() == 0);
  }
}

TEST_CASE("A write retries while the archive cannot be written", "[zip]") {
  std::string dir = newScratchFolder();
  // Not created here, so no archive can be written inside it until a test makes the folder.
  std::string folder = dir + "/later";
  std::u16string path = wide(folder + "/archive.vey");
  RetryPlatform platform;
  K_zipArchive zip(&platform, path.c_str());
  LogCapture log;

  SECTION("two failed attempts, then success, are recorded once") {
    // The folder appears during the second sleep, so attempts 1 and 2 fail and the third succeeds;
    // that is why num_failures is 2 and no third failure is logged.
    platform.onSleep = [&](int count) {
      if (count == 2) mkdir(folder.c_str(), 0777);
    };
    CHECK(zip.writeEntry(bytesOf("abc"), 3, u"a.txt", false) == 0);
    CHECK(log.contains("writeEntry() uncompressed: false buflen: 3 entry_name: a.txt"));
    CHECK(log.contains("writeEntry_internal() failed count 1"));
    CHECK(log.contains("writeEntry_internal() failed count 2"));
    CHECK_FALSE(log.contains("writeEntry_internal() failed count 3"));
    CHECK(platform.events == std::vector<std::string>{"zip_close_succeeded_after_previous_failure {[num_failures 2]}"});
    CHECK(readEntry(zip, u"a.txt").bytes == "abc");
  }
  SECTION("after 10 s of failures the write answers 1 and records nothing") {
    CHECK(zip.writeEntry(bytesOf("abc"), 3, u"a.txt", false) == 1);
    // 200 sleeps in 10 s of fake time means 50 ms each. One more is allowed because the clock adds
    // up fractions that binary floating point cannot hold exactly.
    CHECK(platform.sleeps >= 200);
    CHECK(platform.sleeps <= 201);
    CHECK(platform.events.empty());
    // The writer does not create the missing parent folder itself.
    CHECK_FALSE(fileExists(folder));
  }
  SECTION("a file that is not an archive keeps its contents") {
    std::string other = dir + "/notes.vey";
    writeText(other, "these are notes, not an archive");
    K_zipArchive notZip(&platform, wide(other).c_str());
    // A file that cannot be opened as a zip must not be taken for an empty archive and
    // overwritten.
    CHECK(notZip.writeEntry(bytesOf("abc"), 3, u"a.txt", false) == 1);
    CHECK(fileText(other) == "these are notes, not an archive");
    CHECK(log.contains("zip_open_from_source() failed for"));
    CHECK(log.contains("libzip_code "));
  }
}

TEST_CASE("Damaged archives and lying sizes give errors, never a crash", "[zip]") {
  std::string dir = newScratchFolder();
  std::string file = dir + "/a.zip";
  RetryPlatform platform;
  K_zipArchive zip(&platform, wide(file).c_str());
  std::string content(1000, 'q');
  // Stored, so the content lies in the file as plain bytes and a case can find "qqqq" and change
  // one of them.
  REQUIRE(zip.writeEntry(bytesOf(content), 1000, u"stored.txt", true) == 0);
  const std::string good = fileText(file);
  // A zip states an entry's sizes and checksum twice, in the local header before the data and in
  // the central directory at the end. The cases patch both so that the two agree with each other
  // and only the data contradicts them.
  const uint32_t kLocal = 0x04034b50, kCentral = 0x02014b50;

  struct Damage {
    const char* what;
    // Changes the bytes in place. The uncompressed size is at offset 22 of the local header and 24
    // of the central one, the checksum at 14 and 16.
    std::function<void(std::string&)> apply;
  };
  // clang-format off
  const std::vector<Damage> damages = {
      {"a declared size over the limit", [&](std::string& z) {
         patchField(z, kLocal, 22, 0x7FFFFFFF);
         patchField(z, kCentral, 24, 0x7FFFFFFF);
       }},
      {"a declared size smaller than the data", [&](std::string& z) {
         patchField(z, kLocal, 22, 5);
         patchField(z, kCentral, 24, 5);
       }},
      {"a declared size larger than the data", [&](std::string& z) {
         patchField(z, kLocal, 22, 4000);
         patchField(z, kCentral, 24, 4000);
       }},
      {"a wrong checksum", [&](std::string& z) {
         patchField(z, kLocal, 14, 0x12345678);
         patchField(z, kCentral, 16, 0x12345678);
       }},
      {"a changed data byte", [&](std::string& z) { z[z.find("qqqq") + 10] = 'r'; }},
      {"a cut archive", [&](std::string& z) { z.resize(z.size() / 2); }},
      {"an empty file", [&](std::string& z) { z.clear(); }},
      {"noise", [&](std::string& z) { z = std::string(300, '\x7f'); }},
  };
  // clang-format on
  for (const Damage& d : damages) {
    INFO(d.what);
    // Starts from the good bytes each time, so one damage does not add to the next.
    std::string bytes = good;
    d.apply(bytes);
    // The file changes beneath the same zip object, so each read must go by what is on disk now.
    writeText(file, bytes);
    ReadResult r = readEntry(zip, u"stored.txt");
    CHECK(r.status == 1);
    CHECK(r.null);
    U_val listed(false, zip.listEntries());  // must not end the program
    CHECK(listed.isArray());
  }
  writeText(file, good);
  // Once the good bytes are back the same object reads again: earlier failures leave no lasting
  // error state.
  CHECK(readEntry(zip, u"stored.txt").bytes == content);
}

TEST_CASE("Entry names that would leave the target folder are refused", "[zip]") {
  struct Case {
    const char16_t* name;
    // Two dots are refused only as a whole path part, so "a..b" passes while "a/../../b" does not.
    // Empty parts, a leading or trailing slash, a single dot part, a backslash, a colon and a line
    // break are refused as well.
    bool safe;
  };
  // clang-format off
  const Case cases[] = {
      {u"a.txt", true},       {u"media/song.wav", true}, {u"a..b", true},         {u"..", false},
      {u"../a.txt", false},   {u"a/../../b", false},     {u"/etc/passwd", false}, {u"C:evil", false},
      {u"a\\..\\b", false},   {u"", false},              {u"a//b", false},        {u"./a", false},
      {u"dir/", false},       {u"a\nb", false},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(u8(c.name));
    CHECK(K_zipArchive::isSafeEntryPath(c.name) == c.safe);
  }
  CHECK_FALSE(K_zipArchive::isSafeEntryPath(nullptr));

  std::string dir = newScratchFolder();
  std::string target = dir + "/out";
  mkdir(target.c_str(), 0777);
  RetryPlatform platform;
  K_zipArchive zip(&platform, wide(dir + "/a.zip").c_str());
  REQUIRE(zip.writeEntry(bytesOf("inside"), 6, u"media/clip.txt", false) == 0);
  // Writing accepts such a name; the refusal comes at extraction, so an archive holding it can be
  // made here.
  REQUIRE(zip.writeEntry(bytesOf("outside"), 7, u"../escaped.txt", false) == 0);

  // The target has no media folder yet, so extraction has to create the entry's subfolders.
  CHECK(zip.extractEntry(u"media/clip.txt", wide(target).c_str()) == 0);
  CHECK(fileText(target + "/media/clip.txt") == "inside");
  CHECK(zip.extractEntry(u"../escaped.txt", wide(target).c_str()) == 1);
  // This is where "../escaped.txt" would land when resolved from the out folder.
  CHECK_FALSE(fileExists(dir + "/escaped.txt"));
  CHECK(zip.extractEntry(u"missing.txt", wide(target).c_str()) == 1);
  // A failed extraction must not leave an empty file under the entry's name.
  CHECK_FALSE(fileExists(target + "/missing.txt"));
}

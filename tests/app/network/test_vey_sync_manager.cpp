// The synchronisation manager's comparisons of inventory texts, its summary
// of pending changes, and the application's commands that answer them.
#include <catch.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/network/vey_sync_manager.h"
#include "app_windows_fixture.h"
#include "collections/collections_fixture.h"
#include "k/api/k_capability_apis.h"
#include "k/files/k_file.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

using appWindowsTest::CollectionDouble;

std::string text(const U_val& v) {
  const char16_t* wcs = v.getWcsPermissive();
  return wcs ? u8(wcs) : std::string("<none>");
}

// An absent key comes back undefined, and the tests rely on that to tell a missing entry from an
// empty one.
U_val entry(const U_val& map, U_symbol* key) { return U_val::access(U_val(), map, U_val(key)); }

// A missing or non-integer count gives -1, which cannot equal an expected number of rows.
int count(const U_val& changes, U_symbol* key) {
  U_val n = entry(changes, key);
  return n.isInt() ? n.getIntZ() : -1;
}

// An inventory text of the header and rows P<first>..P<first+n-1>.
std::u16string numberedRows(int first, int n) {
  // numberedRows(0, 3) gives the header and P0, P1, P2. Each line ends in a newline, so the text
  // has n + 1 of them, which the chunk checks count.
  std::u16string out = u"partNumber\tdescription\n";
  for (int i = first; i < first + n; ++i) out += U_string::fromUtf8String("P" + std::to_string(i) + "\tshell\n");
  return out;
}

// A map's keys in its order.
std::vector<std::string> keysOf(const U_val& map) {
  U_val keys(false, U_array::newFromMapKeys(map.getMapZ()));
  std::vector<std::string> out;
  for (uint32_t i = 0; i < keys.length(); ++i) out.push_back(text(keys.at(U_val(int(i)))));
  return out;
}

// Counts newlines, header included: a chunk of 100 rows gives 101. A value without text gives 0.
int lineCount(const U_val& v) {
  std::string t = text(v);
  return int(std::count(t.begin(), t.end(), '\n'));
}

// For texts that must be comparable, since a refusal ends the test here. The result stays
// undefined when the texts hold the same rows.
U_val diff(const std::u16string& oldText, const std::u16string& newText, int chunkSize) {
  U_val changes;
  REQUIRE(Vey_syncManager::diffInventoryTexts(U_val::newText(oldText.c_str()), U_val::newText(newText.c_str()),
                                              chunkSize, &changes) == Ok);
  return changes;
}

}  // namespace

TEST_CASE("Inventory texts compare by part number over the cached header") {
  // mods0 is the expected text of the changed rows and is looked at only when mods is not 0.
  struct Case {
    const char* what;
    const char16_t* oldText;
    const char16_t* newText;
    int adds, mods, dels;
    const char* mods0;
  };
  // Rows are paired by part number and laid onto the cached header first. So a new column such as
  // color cannot cause a change, while a column that has gone turns "A x red" into "A x" with an
  // empty third field, which counts as one change. Renaming A to A2 counts as one deleted and one
  // added row.
  const Case cases[] = {
      {"same rows", u"partNumber\td\nA\tx\nB\ty\n", u"partNumber\td\nA\tx\nB\ty\n", 0, 0, 0, ""},
      {"a column the cache lacks is dropped", u"partNumber\td\nA\tx\n", u"partNumber\td\tcolor\nA\tx\tred\n", 0, 0, 0,
       ""},
      {"a column the current text lacks is empty", u"partNumber\td\tcolor\nA\tx\tred\n", u"partNumber\td\nA\tx\n", 0, 1,
       0, "partNumber\td\tcolor\nA\tx\t\n"},
      {"columns in another order", u"partNumber\td\tcolor\nA\tx\tred\n", u"color\tpartNumber\td\nred\tA\tx\n", 0, 0, 0,
       ""},
      {"a changed field", u"partNumber\td\nA\tx\nB\ty\n", u"partNumber\td\nA\tx\nB\tz\n", 0, 1, 0,
       "partNumber\td\nB\tz\n"},
      {"a changed part number", u"partNumber\td\nA\tx\n", u"partNumber\td\nA2\tx\n", 1, 0, 1, ""},
      {"an added and a deleted row", u"partNumber\td\nA\tx\nB\ty\n", u"partNumber\td\nB\ty\nC\tz\n", 1, 0, 1, ""},
      {"every row deleted", u"partNumber\td\nA\tx\nB\ty\n", u"partNumber\td\n", 0, 0, 2, ""},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    U_val changes = diff(c.oldText, c.newText, 0);
    // Equal texts give no map at all, not a map of zero counts, so callers have to handle
    // undefined.
    if (c.adds + c.mods + c.dels == 0) {
      CHECK(changes.isUndefined());
      continue;
    }
    REQUIRE(changes.isMap());
    CHECK(count(changes, S::add_count.get()) == c.adds);
    CHECK(count(changes, S::mod_count.get()) == c.mods);
    CHECK(count(changes, S::del_count.get()) == c.dels);
    // Only the kinds present have their rows, as one text at chunk size 0.
    CHECK(entry(changes, S::adds.get()).isUndefined() == (c.adds == 0));
    CHECK(entry(changes, S::mods.get()).isUndefined() == (c.mods == 0));
    CHECK(entry(changes, S::dels.get()).isUndefined() == (c.dels == 0));
    if (c.mods) CHECK(text(entry(changes, S::mods.get())) == c.mods0);
  }
}

namespace {

// The comparison as the row helpers spell it out: both texts read by the
// CSV reader, the new rows laid onto the old header, keyed by their first
// field. Each kind's rows as one text under the header (empty for none).
struct Reference {
  std::string adds, mods, dels;
};

// A slow but plain second way to the same answer: it searches the rows anew for each key, so the
// test can hold diffInventoryTexts against it on texts whose result is hard to write by hand. Both
// texts must have a header that alignRowsToHeader can work with, though the new one may be empty.
Reference referenceDiff(const std::u16string& oldText, const std::u16string& newText) {
  U_val oldRows(false, K_file::newCsvFromText(oldText.c_str(), K_file::CsvTab, false));
  U_val newRows(false, K_file::newCsvFromText(newText.c_str(), K_file::CsvTab, false));
  // Row 0 of the aligned rows is the old header, so the data rows of both tables start at index 1
  // in the loops below.
  U_val aligned = Vey_syncManager::alignRowsToHeader(oldRows, newRows);
  U_val header = aligned.at(U_val(0));
  auto key = [](const U_val& row) { return text(row.at(U_val(0))); };
  // When a part number occurs twice, the last row wins. With old rows A x, A y and new rows A y, A
  // z, both new rows are held against A y: the first is equal and the second is a change.
  auto lastWithKey = [&](const U_val& rows, const std::string& k) {
    U_val found;
    for (uint32_t r = 1; r < rows.length(); ++r)
      if (key(rows.at(U_val(int(r)))) == k) found = rows.at(U_val(int(r)));
    return found;
  };
  // The three lists begin with the header, so a list longer than 1 has at least one data row.
  U_val adds = U_val::newArray({header}), mods = U_val::newArray({header}), dels = U_val::newArray({header});
  for (uint32_t r = 1; r < aligned.length(); ++r) {
    U_val row = aligned.at(U_val(int(r)));
    U_val old = lastWithKey(oldRows, key(row));
    if (old.isUndefined()) adds.push(row);
    else if (!Vey_syncManager::sameRowTexts(old, row)) mods.push(row);
  }
  // The search runs over the aligned rows, not the raw new ones, because only there is the part
  // number certain to be the first field.
  for (uint32_t r = 1; r < oldRows.length(); ++r)
    if (lastWithKey(aligned, key(oldRows.at(U_val(int(r))))).isUndefined()) dels.push(oldRows.at(U_val(int(r))));
  // A list with the header alone becomes an empty string, to match a kind that the change map
  // leaves out.
  auto written = [](const U_val& rows) {
    return rows.length() > 1 ? text(U_val(false, K_file::newTabSeparatedText(rows.getArrayZ()))) : std::string();
  };
  return {written(adds), written(mods), written(dels)};
}

}  // namespace

TEST_CASE("Irregular inventory texts compare as the CSV reader reads them") {
  // Texts whose rows the reader pads, trims or keys in ways a hand-written
  // expectation easily gets wrong.
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"partNumber\td\nA\tx\tlong\nB\n", u"partNumber\td\nA\tx\nB\t\n"},
      {u"partNumber\td\tx\nA\t1\t2\n", u"partNumber\td\td\nA\t5\t1\n"},
      {u"partNumber\td\n A \t x \nB\ty\n", u"partNumber\td\nA\tx\nB\ty \n"},
      {u"partNumber\td\nA\tx\n\nB\ty\n", u"partNumber\td\nA\tx\nB\ty\n\n"},
      {u"partNumber\td\nA\tx\nA\ty\n", u"partNumber\td\nA\ty\nA\tz\n"},
      {u"partNumber\td\nA\tx\n", u"d\tcolor\nx\tred\ny\tblue\n"},
      {u"partNumber\td\nA\tx\n", u""},
      {u"partNumber\t\td\nA\t1\tx\n", u"partNumber\td\t\nA\tx\t2\n"},
      {u"partNumber\td\nA\tx\r\n", u"partNumber\td\nA\tx\n"},
      {u"partNumber", u"partNumber\nA\nB"},
      {u"partNumber\td\nA\tx\nB\ty", u"d\tpartNumber\tcolor\ty\tB\tred\nz\tC\n"},
  };
  // For example, a new text with columns d and color has no part numbers, so its two rows align
  // with an empty key: both count as added and the cached row A counts as deleted.
  for (const auto& [oldText, newText] : cases) {
    INFO(u8(oldText) << " against " << u8(newText));
    Reference expected = referenceDiff(oldText, newText);
    U_val changes = diff(oldText, newText, 0);
    // An absent kind is turned into an empty string, the form the reference uses for no rows.
    auto kind = [&](U_symbol* key) {
      U_val rows = entry(changes, key);
      return rows.isUndefined() ? std::string() : text(rows);
    };
    CHECK(kind(S::adds.get()) == expected.adds);
    CHECK(kind(S::mods.get()) == expected.mods);
    CHECK(kind(S::dels.get()) == expected.dels);
    // The result must be undefined exactly when the reference finds no row of any kind.
    CHECK(changes.isUndefined() == (expected.adds + expected.mods + expected.dels).empty());
  }
}

TEST_CASE("The change description keeps its keys in order and names the rows of each kind") {
  U_val changes = diff(u"partNumber\td\nA\tx\nB\ty\n", u"partNumber\td\nB\tz\nC\tw\n", 0);
  REQUIRE(changes.isMap());
  const std::vector<std::string> expected{"add_count", "mod_count", "del_count", "adds", "mods", "dels"};
  // The order of keys is part of the expected result: the three counts first, then the rows of the
  // kinds.
  CHECK(keysOf(changes) == expected);
  CHECK(text(entry(changes, S::adds.get())) == "partNumber\td\nC\tw\n");
  CHECK(text(entry(changes, S::mods.get())) == "partNumber\td\nB\tz\n");
  CHECK(text(entry(changes, S::dels.get())) == "partNumber\td\nA\tx\n");
}

TEST_CASE("Added rows go in chunks of the chunk size under the header") {
  // The number of chunks expected is rows / chunkSize + 1 in whole numbers: 250 by 100 gives 3,
  // 200 by 100 also 3, 250 by 1000 gives 1, and 1 by 1 gives 2.
  struct Case {
    int rows, chunkSize;
    std::vector<int> chunkRows;  // data rows of each chunk
  };
  const Case cases[] = {
      {250, 100, {100, 100, 50}},
      {200, 100, {100, 100, 0}},  // a multiple: the last chunk is the header alone
      {250, 1000, {250}},         // My effects' chunk size: one chunk
      {1, 1, {1, 0}},
  };
  for (const Case& c : cases) {
    INFO(c.rows << " rows in chunks of " << c.chunkSize);
    // Both texts begin with P0, so only P1 onwards is new and the number of added rows is exactly
    // c.rows.
    U_val changes = diff(numberedRows(0, 1), numberedRows(0, 1 + c.rows), c.chunkSize);
    CHECK(count(changes, S::add_count.get()) == c.rows);
    U_val adds = entry(changes, S::adds.get());
    // With a chunk size above 0 the added rows are an array of texts, even for a single chunk;
    // with 0 they are one text.
    REQUIRE(adds.isArray());
    REQUIRE(adds.length() == c.chunkRows.size());
    for (uint32_t i = 0; i < adds.length(); ++i) {
      U_val chunk = adds.at(U_val(int(i)));
      // Each chunk repeats the header, so it can be read without the others.
      CHECK(text(chunk).rfind("partNumber\tdescription\n", 0) == 0);
      CHECK(lineCount(chunk) == c.chunkRows[i] + 1);
    }
  }
}

TEST_CASE("Chunking rows under a header, aligning rows and comparing row texts") {
  U_val header = U::read(u"[\"partNumber\" \"d\"]");
  U_val rows = U::read(u"[[\"A\" \"x\"] [\"B\" \"y\"] [\"C\" \"z\"]]");
  // Three rows by 2 give a chunk of two rows and a chunk of one; the lengths 3 and 2 below include
  // the header.
  U_val chunks = Vey_syncManager::chunkRowsUnderHeader(header, rows, 2);
  REQUIRE(chunks.length() == 2);
  CHECK(chunks.at(U_val(0)).length() == 3);
  CHECK(chunks.at(U_val(1)).length() == 2);
  // No rows still give one chunk, holding the header alone.
  CHECK(Vey_syncManager::chunkRowsUnderHeader(header, U_val::newArray(), 2).length() == 1);

  U_val oldRows = U::read(u"[[\"partNumber\" \"d\" \"color\"]]");
  // Columns are found by name: extra is dropped, and d, which is missing here, becomes empty. The
  // second data row is too short to have a color or a partNumber.
  U_val newRows = U::read(u"[[\"extra\" \"color\" \"partNumber\"] [\"e\" \"red\" \"A\"] [\"f\"]]");
  U_val aligned = Vey_syncManager::alignRowsToHeader(oldRows, newRows);
  REQUIRE(aligned.length() == 3);
  CHECK(Vey_syncManager::sameRowTexts(aligned.at(U_val(0)), oldRows.at(U_val(0))));
  // The row "e red A" keeps red and A, moved to their places under the old header, with an empty
  // field for d.
  CHECK(Vey_syncManager::sameRowTexts(aligned.at(U_val(1)), U::read(u"[\"A\" \"\" \"red\"]")));
  // The only field of the short row belongs to the dropped column, so three empty fields remain.
  CHECK(Vey_syncManager::sameRowTexts(aligned.at(U_val(2)), U::read(u"[\"\" \"\" \"\"]")));

  struct Same {
    const char16_t *a, *b;
    bool same;
  };
  // Fields are compared by their text, so quoted texts and bare symbols can be equal. Length
  // counts too: a trailing empty field makes two rows differ.
  const Same same[] = {
      {u"[\"A\" \"x\"]", u"[\"A\" \"x\"]", true},
      {u"[\"A\" \"x\"]", u"[A x]", true},  // texts of both forms
      {u"[\"A\" \"x\"]", u"[\"A\" \"y\"]", false},
      {u"[\"A\" \"x\"]", u"[\"A\" \"x\" \"\"]", false},
      {u"[]", u"[]", true},
  };
  for (const Same& s : same) {
    INFO(u8(s.a) << " against " << u8(s.b));
    CHECK(Vey_syncManager::sameRowTexts(U::read(s.a), U::read(s.b)) == s.same);
  }
}

TEST_CASE("A cached text that cannot be compared is refused") {
  // The cached text must have partNumber as its first column. An empty text, a blank header line
  // and a header with the columns swapped are refused.
  const char16_t* cases[] = {u"", u"description\tpartNumber\nx\tA\n", u"\n"};
  for (const char16_t* oldText : cases) {
    INFO(u8(oldText));
    // An integer set beforehand shows whether a refusal writes to the result.
    U_val changes = U_val(7);
    CHECK(Vey_syncManager::diffInventoryTexts(U_val::newText(oldText), U_val::newText(u"partNumber\nA\n"), 0,
                                              &changes) == 1);
    CHECK(changes.isInt());  // untouched
  }
}

namespace {

// The application as the manager sees it: collections whose texts, names
// and cached blobs the test sets.
class HostDouble : public Vey_syncHostApi {
 public:
  CollectionDouble mine;
  // When false, myEffects answers null, which stands for an application without that collection.
  bool hasMine = true;
  // Plain pointers to collections that the test owns, so those must stay alive while the manager
  // uses the host.
  std::vector<CollectionDouble*> inventories;
  // Searched from the front by address. A collection without an entry has no readable table.
  std::vector<std::pair<Vey_auxParts*, std::u16string>> texts;
  U_val blobs = U_val::newMap();

  Vey_auxParts* myEffects() override { return hasMine ? &mine : nullptr; }
  std::vector<Vey_auxParts*> networkInventories() override {
    // A vector of derived pointers does not convert to a vector of base pointers, so this builds a
    // new one and converts each pointer.
    return std::vector<Vey_auxParts*>(inventories.begin(), inventories.end());
  }
  U_val inventoryName(Vey_auxParts* inventory) override {
    // The cast is valid because networkInventories hands out nothing but CollectionDouble objects.
    return U_val::newText(static_cast<CollectionDouble*>(inventory)->name.c_str());
  }
  U_val inventoryText(Vey_auxParts* collection) override {
    for (auto& [c, t] : texts)
      if (c == collection) return U_val::newText(t.c_str());
    return U_val();
  }
  int readUserBlob(const U_val& key, U_val* out) override {
    // A missing key answers 1 and leaves out untouched, so the manager sees it as a failed read,
    // not an empty value.
    if (!blobs.getMapZ()->containsKey(key)) return 1;
    *out = blobs.at(key);
    return Ok;
  }
  int writeUserBlob(const U_val& key, const U_val& value) override { return blobs.setAtKey(key, value); }
  U_val currentUsername() override { return U_val::newText(u"ann@example.com"); }
  U_val currentAuthToken() override { return U_val::newText(u"t0k3n"); }
};

// A cached collection in the form the manager reads: its name, its inventory text and whether the
// user may edit it. Whether an inventory gets a line or a call depends on canEdit.
U_val blob(const char16_t* name, const std::u16string& data, bool canEdit) {
  return U_val::newMap({S::name.get(), U_val::newText(name), S::blobData.get(), U_val::newText(data.c_str()),
                        S::canEditProducts.get(), U_val(canEdit)});
}

const char* const kHeading = "||These changes will be applied to your network inventories:\n";

}  // namespace

TEST_CASE("The change summary lists what a synchronisation would upload") {
  // The test keeps its own share of the host, so it can change collections and blobs after the
  // manager has been built.
  auto host = std::make_shared<HostDouble>();
  CollectionDouble shared, readOnly;
  shared.name = u"Warehouse";
  readOnly.name = u"Catalogue";
  Vey_syncManager manager(host);

  SECTION("nothing cached and no inventories: the heading alone") {
    U_val summary = manager.changeSummary();
    CHECK(entry(summary, S::change_summaries.get()).length() == 0);
    // My effects exists here but has no cached copy, which leaves myParts undefined. The next
    // section shows the other case, the symbol none when there is no such collection.
    CHECK(entry(summary, S::myParts.get()).isUndefined());
    CHECK(text(entry(summary, S::text.get())) == kHeading);
    CHECK(entry(summary, S::needs_confirm.get()) == U_val(false));
  }
  SECTION("without My effects, myParts is none") {
    host->hasMine = false;
    U_val summary = manager.changeSummary();
    CHECK(entry(summary, S::myParts.get()) == U_val(S::none.get()));
    const std::vector<std::string> expected{"change_summaries", "myParts", "text", "needs_confirm"};
    CHECK(keysOf(summary) == expected);
  }
  SECTION("My effects and the editable inventories, one line each") {
    host->inventories = {&readOnly, &shared};
    // Catalogue holds P9 while its cached copy has P0 and P1. It would show changes if it were
    // compared, so its missing line comes from being read-only.
    host->texts = {{&host->mine, numberedRows(0, 3)}, {&shared, numberedRows(1, 4)}, {&readOnly, numberedRows(9, 1)}};
    host->blobs.setAtKey(U_val(S::myParts.get()), blob(u"myParts", numberedRows(0, 3), true));
    host->blobs.setAtKey(
        U_val(S::networkPartsCollections.get()),
        U_val::newArray({blob(u"Catalogue", numberedRows(0, 2), false), blob(u"Warehouse", numberedRows(0, 3), true)}));
    U_val summary = manager.changeSummary();
    U_val lines = entry(summary, S::change_summaries.get());
    REQUIRE(lines.length() == 2);
    CHECK(text(entry(lines.at(U_val(0)), S::name.get())) == "My Effects");
    // Unlike diffInventoryTexts, which gives undefined for equal texts, the summary still has a
    // line with zero counts.
    CHECK(count(lines.at(U_val(0)), S::add_count.get()) == 0);
    CHECK(text(entry(lines.at(U_val(1)), S::name.get())) == "Warehouse");
    // The inventory has P1 to P4 and the cache P0 to P2: P3 and P4 are new, P0 is deleted, and P1
    // and P2 are the same.
    CHECK(count(lines.at(U_val(1)), S::add_count.get()) == 2);
    CHECK(count(lines.at(U_val(1)), S::mod_count.get()) == 0);
    CHECK(count(lines.at(U_val(1)), S::del_count.get()) == 1);
    CHECK(text(entry(summary, S::text.get())) == std::string(kHeading) +
                                                     "\n\nMy Effects: 0 new rows, 0 changed rows, 0 deleted rows"
                                                     "\n\nWarehouse: 2 new rows, 0 changed rows, 1 deleted rows");
    // One line with a count above 0 is enough to ask for confirmation.
    CHECK(entry(summary, S::needs_confirm.get()) == U_val(true));
  }
  SECTION("a cache that is not an array, or a text without partNumber first, gives no line") {
    host->inventories = {&shared};
    host->texts = {{&host->mine, numberedRows(0, 3)}, {&shared, numberedRows(0, 3)}};
    // The header has partNumber second, so the comparison is refused and My effects gets no line.
    host->blobs.setAtKey(U_val(S::myParts.get()), blob(u"myParts", u"description\tpartNumber\nx\tP0\n", true));
    // One blob stands where a list of blobs is expected, so Warehouse is not found although its
    // name and text would fit.
    host->blobs.setAtKey(U_val(S::networkPartsCollections.get()), blob(u"Warehouse", numberedRows(0, 3), true));
    U_val summary = manager.changeSummary();
    CHECK(entry(summary, S::change_summaries.get()).length() == 0);
    CHECK(entry(summary, S::needs_confirm.get()) == U_val(false));
  }
}

TEST_CASE("The change calls of a synchronisation, in the order they are sent") {
  auto host = std::make_shared<HostDouble>();
  CollectionDouble shared, readOnly;
  shared.name = u"Warehouse";
  readOnly.name = u"Catalogue";
  host->inventories = {&shared, &readOnly};
  Vey_syncManager manager(host);
  // Sets what the service is taken to hold: the text of My effects and the text of Warehouse.
  auto cache = [&](const std::u16string& mine, const std::u16string& warehouse) {
    host->blobs.setAtKey(U_val(S::myParts.get()), blob(u"myParts", mine, true));
    U_val inventory = blob(u"Warehouse", warehouse, true);
    // Added so that the later check for this key's absence from a request has something to catch.
    inventory.setAtKey(S::locationQuantities.get(), U_val::newText(u"A\t3"));
    // Catalogue comes first here but second in the host's inventories, so the expected results
    // hold only if a collection and its cached blob are paired by name, not by position.
    host->blobs.setAtKey(U_val(S::networkPartsCollections.get()),
                         U_val::newArray({blob(u"Catalogue", numberedRows(0, 1), false), inventory}));
  };
  // The data rows of each call's chunk.
  auto chunkRows = [](const U_val& calls, U_symbol* changeKey, U_symbol* kind) {
    std::vector<int> rows;
    for (uint32_t i = 0; i < calls.length(); ++i) {
      // Walks from the call through its change and the changes map to the rows of one kind; a step
      // that is missing gives undefined.
      U_val chunk =
          U_val::access(U_val(), calls.at(U_val(int(i))), U_val(changeKey), U_val(S::changes.get()), U_val(kind));
      // The header's line is taken off, so 0 means a call with the header alone, while -1 means a
      // call without this kind.
      rows.push_back(chunk.isUndefined() ? -1 : lineCount(chunk) - 1);
    }
    return rows;
  };

  SECTION("download only sends none, whatever changed") {
    host->texts = {{&host->mine, numberedRows(0, 5)}, {&shared, numberedRows(0, 5)}};
    cache(numberedRows(0, 1), numberedRows(0, 1));
    CHECK(manager.changeCalls(true).length() == 0);
    // The same collections give two calls once the flag is off, so the empty list above is due to
    // the flag and not to equal texts.
    CHECK(manager.changeCalls(false).length() == 2);
  }
  SECTION("a collection whose table cannot be read sends nothing") {
    host->texts = {{&host->mine, numberedRows(0, 5)}};  // the inventory's text is missing
    cache(numberedRows(0, 1), numberedRows(0, 3));
    U_val calls = manager.changeCalls(false);
    REQUIRE(calls.length() == 1);
    // The one call left is that of My effects: a table that cannot be read is not taken for an
    // emptied inventory with its rows deleted.
    CHECK(entry(calls.at(U_val(0)), S::user_blob_change.get()).isMap());
    CHECK(entry(manager.changeSummary(), S::change_summaries.get()).length() == 1);
  }
  SECTION("an inventory's added rows go in calls of 100") {
    struct Case {
      int added;
      std::vector<int> rows;
    };
    for (const Case& c : {Case{250, {100, 100, 50}}, Case{200, {100, 100, 0}}}) {
      INFO(c.added << " added rows");
      // My effects is unchanged and the read-only Catalogue has 399 rows its cache lacks. A call
      // for either would show as a further -1 in the list of rows below.
      host->texts = {{&host->mine, numberedRows(0, 1)},
                     {&shared, numberedRows(0, 1 + c.added)},
                     {&readOnly, numberedRows(0, 400)}};
      cache(numberedRows(0, 1), numberedRows(0, 1));
      U_val calls = manager.changeCalls(false);
      // With 200 rows, an exact multiple of 100, a third call goes out that carries only the
      // header.
      CHECK(chunkRows(calls, S::corvel_inventory_change.get(), S::adds.get()) == c.rows);
    }
  }
  SECTION("My effects' added rows go in one call of one chunk") {
    // P0 is cached, so P1 to P250 are the 250 added rows.
    host->texts = {{&host->mine, numberedRows(0, 251)}};
    cache(numberedRows(0, 1), numberedRows(0, 1));
    U_val calls = manager.changeCalls(false);
    REQUIRE(calls.length() == 1);
    U_val changes =
        U_val::access(U_val(), calls.at(U_val(0)), U_val(S::user_blob_change.get()), U_val(S::changes.get()));
    // The change of My effects carries the counts and an array of chunks, whereas a call for a
    // network inventory carries the rows of one kind as a text.
    CHECK(count(changes, S::add_count.get()) == 250);
    U_val adds = entry(changes, S::adds.get());
    REQUIRE(adds.length() == 1);
    // 250 rows and the header, in one chunk because 250 is below this collection's chunk size.
    CHECK(lineCount(adds.at(U_val(0))) == 251);
  }
  SECTION("adds, then changes, then deletes; each body without the cached texts") {
    // My effects equals its cache and sends nothing. Warehouse is cached as P0 to P2 and now has
    // P1 with a new description and P5: P5 is added, P1 changed, P0 and P2 deleted.
    host->texts = {{&host->mine, numberedRows(0, 2)}, {&shared, u"partNumber\tdescription\nP1\tcomet\nP5\tshell\n"}};
    cache(numberedRows(0, 2), numberedRows(0, 3));
    U_val calls = manager.changeCalls(false);
    REQUIRE(calls.length() == 3);
    U_symbol* key = S::corvel_inventory_change.get();
    // Read across the three checks, each call holds one kind only: call 0 one added row, call 1
    // one changed row, call 2 two deleted rows.
    CHECK(chunkRows(calls, key, S::adds.get()) == (std::vector<int>{1, -1, -1}));
    CHECK(chunkRows(calls, key, S::mods.get()) == (std::vector<int>{-1, 1, -1}));
    CHECK(chunkRows(calls, key, S::dels.get()) == (std::vector<int>{-1, -1, 2}));
    U_val body = calls.at(U_val(0));
    // The keys must come in this order, with the sender's name and token ahead of the change.
    const std::vector<std::string> bodyKeys{"email", "auth_token", "corvel_inventory_change"};
    CHECK(keysOf(body) == bodyKeys);
    CHECK(text(entry(body, S::email.get())) == "ann@example.com");
    CHECK(text(entry(body, S::auth_token.get())) == "t0k3n");
    U_val change = entry(body, key);
    CHECK(text(entry(change, S::name.get())) == "Warehouse");
    CHECK(entry(change, S::blobData.get()).isUndefined());
    CHECK(entry(change, S::locationQuantities.get()).isUndefined());
    // The three counts are not sent along with an inventory's rows.
    CHECK(keysOf(entry(change, S::changes.get())) == std::vector<std::string>{"adds"});
    // The cache keeps its texts: the calls hold copies.
    U_val cached = host->blobs.at(U_val(S::networkPartsCollections.get())).at(U_val(1));
    CHECK(text(entry(cached, S::blobData.get())) == u8(numberedRows(0, 3)));
  }
}

TEST_CASE("Unsaved changes are those of My effects") {
  auto host = std::make_shared<HostDouble>();
  Vey_syncManager manager(host);
  CHECK_FALSE(manager.hasUnsavedChanges());
  host->mine.unsaved = true;
  CHECK(manager.hasUnsavedChanges());
  // The double still says it is unsaved, so the answer has to come from the missing collection
  // being handled, not from its flag.
  host->hasMine = false;
  CHECK_FALSE(manager.hasUnsavedChanges());
}

namespace {

// The real collections and the application's synchronisation manager.
struct SyncManagerInstalled {
  // The installation is wrapped in a constructor so that it can take its place among the members
  // of the fixture below.
  SyncManagerInstalled() { installAppSyncManager(Vey_appFactories::installed()); }
};
// Members are built in the order written, so the manager's factory is installed by the time
// FilesApp creates the application. Moving sync below base would change that order.
struct SyncFixture {
  collectionsTest::CollectionFactoryScope factories;
  SyncManagerInstalled sync;
  collectionsTest::FilesApp base;
  Vey_app* app = base.app;

  U_val summary() {
    U_val rest = U::read(u"[]");
    return base.api<K_getNetworkSyncChangeSummaryApi>(u"getNetworkSyncChangeSummaryApi")
        ->getNetworkSyncChangeSummaryForScript(rest.getArrayZ());
  }
  U_val unsaved() {
    U_val rest = U::read(u"[]");
    return base.api<K_syncManagerHasUnsavedChangesApi>(u"syncManagerHasUnsavedChangesApi")
        ->syncManagerHasUnsavedChangesForScript(rest.getArrayZ());
  }
  void put(const char16_t* number, const char16_t* description) {
    U_val row = collectionsTest::part(number, description);
    // The part goes in through the collection's session, and the test then expects My effects to
    // report unsaved changes.
    REQUIRE(collectionsTest::sessionOf(app->collections()->myEffects())->addPart(row.getMapZ(), false, true) == Ok);
  }
};

}  // namespace

TEST_CASE("The application's commands answer the summary and the unsaved state of My effects") {
  SyncFixture f;
  REQUIRE(f.app->collections()->myEffects());
  f.put(u"A1", u"Red peony");
  // The text is made by the manager's own function, so storing it below as the cached blob gives
  // two equal texts for the first summary.
  U_val current = Vey_syncManager::collectionInventoryText(f.app->platform(), f.app->collections()->myEffects());
  INFO(text(current));
  // Checked first because a cached text without partNumber at its start would be refused and give
  // no line.
  REQUIRE(text(current).rfind("partNumber\t", 0) == 0);
  CHECK(text(current).find("\nA1\t") != std::string::npos);
  CHECK(f.unsaved() == U_val(true));

  // What the service holds is what the collection holds: a line of zeros.
  REQUIRE(f.app->settings()->writeUserBlob(
              U_val(S::myParts.get()),
              U_val::newMap({S::name.get(), U_val(S::myParts.get()), S::blobData.get(), current})) == Ok);
  U_val summary = f.summary();
  REQUIRE(entry(summary, S::change_summaries.get()).length() == 1);
  CHECK(entry(summary, S::needs_confirm.get()) == U_val(false));

  f.put(u"B2", u"Green comet");
  // The summary is worked out anew for each call, so the part just added shows without the cache
  // being touched: A1 is equal on both sides and B2 is the one new row.
  summary = f.summary();
  U_val line = entry(summary, S::change_summaries.get()).at(U_val(0));
  CHECK(count(line, S::add_count.get()) == 1);
  CHECK(count(line, S::mod_count.get()) == 0);
  CHECK(entry(summary, S::needs_confirm.get()) == U_val(true));
}

// SyncManagerInstalled is left out on purpose of this setup: the commands can still be found by
// name, but they answer the symbol error instead of an empty summary or false.
TEST_CASE("Without a synchronisation manager the commands answer error") {
  collectionsTest::CollectionFactoryScope factories;
  collectionsTest::FilesApp base;
  U_val rest = U::read(u"[]");
  CHECK(base.api<K_getNetworkSyncChangeSummaryApi>(u"getNetworkSyncChangeSummaryApi")
            ->getNetworkSyncChangeSummaryForScript(rest.getArrayZ()) == U_val(S::error.get()));
  CHECK(base.api<K_syncManagerHasUnsavedChangesApi>(u"syncManagerHasUnsavedChangesApi")
            ->syncManagerHasUnsavedChangesForScript(rest.getArrayZ()) == U_val(S::error.get()));
}

// The synchronisation task against the tests' server standing for the web
// service: the change calls one at a time, the download, the cache written
// and broadcast, its progress and errors, and the cache brought forward by
// each accepted call.
#include <catch.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/network/vey_sync_manager.h"
#include "app/show/parts/vey_aux_parts.h"
#include "k/http_test_server.h"
#include "k/session/k_http_request.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/script/u_task.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

std::string text(const U_val& v) {
  const char16_t* wcs = v.getWcsPermissive();
  return wcs ? u8(wcs) : std::string("<none>");
}

U_val entry(const U_val& map, U_symbol* key) { return U_val::access(U_val(), map, U_val(key)); }

// An inventory text of the header and rows P<first>..P<first+n-1>.
std::u16string numberedRows(int first, int n) {
  // Ranges with the same first number are prefixes of one another: numberedRows(0, 1) holds P0,
  // and numberedRows(0, 251) holds P0 to P250. A cache made from the first and a current text made
  // from the second therefore differ by 250 added rows, with nothing modified or deleted.
  std::u16string out = u"partNumber\tdescription\n";
  for (int i = first; i < first + n; ++i) out += U_string::fromUtf8String("P" + std::to_string(i) + "\tshell\n");
  return out;
}

// A collection that is only told apart by its address.
class CollectionDouble : public Vey_auxParts {
 public:
  Vey_editSessionApi* editSession() override { return nullptr; }
  bool hasUnsavedChanges() override { return false; }
  void title(char16_t* buffer, size_t capacity, bool) override {
    // With a capacity of 0 there is no room even for the terminator, so the buffer is left alone.
    if (capacity) buffer[0] = 0;
  }
  int updateWindowContent(K_domApi*) override { return 0; }
  void refreshView() override {}
  void setTranslationTable(U_map*) override {}
  int loadRows(U_array*) override { return 0; }
};

// The application as the task sees it: the texts of My effects and one
// inventory, the cache, and what broadcastBlobs handed on.
class HostDouble : public Vey_syncHostApi {
 public:
  // Which of these two a pointer names decides the text handed back by inventoryText, so they must
  // keep their addresses while the manager uses the host.
  CollectionDouble mine, warehouse;
  std::u16string myText, warehouseText;
  // Starts as an empty map, not undefined, because readUserBlob asks the map for its keys straight
  // away.
  U_val blobs = U_val::newMap();
  // Both stay undefined until the task hands something on, which is how the failure tests tell
  // that nothing was broadcast.
  U_val loadedMyText, appliedStructures;

  Vey_auxParts* myEffects() override { return &mine; }
  std::vector<Vey_auxParts*> networkInventories() override { return {&warehouse}; }
  U_val inventoryName(Vey_auxParts*) override { return U_val::newText(u"Warehouse"); }
  U_val inventoryText(Vey_auxParts* collection) override {
    return U_val::newText((collection == &mine ? myText : warehouseText).c_str());
  }
  int readUserBlob(const U_val& key, U_val* out) override {
    // A missing key gives 1 and leaves *out as the caller had it.
    if (!blobs.getMapZ()->containsKey(key)) return 1;
    *out = blobs.at(key);
    return Ok;
  }
  // Writes land in the same map that the fixture's cache() fills, so a test reads back through
  // blobs whatever the task stored.
  int writeUserBlob(const U_val& key, const U_val& value) override { return blobs.setAtKey(key, value); }
  U_val currentUsername() override { return U_val::newText(u"ann@example.com"); }
  U_val currentAuthToken() override { return U_val::newText(u"t0k3n"); }
  int loadMyEffects(const U_val& text, U_val*) override {
    loadedMyText = text;
    return Ok;
  }
  int applyInventoryStructures(U_array* structures, U_val*) override {
    appliedStructures = U_val(true, structures);
    return Ok;
  }
};

// The cached form of one inventory: its name, its rows as tab-separated text with a header, and
// whether its products may be edited.
U_val blob(const char16_t* name, const std::u16string& data, bool canEdit) {
  return U_val::newMap({S::name.get(), U_val::newText(name), S::blobData.get(), U_val::newText(data.c_str()),
                        S::canEditProducts.get(), U_val(canEdit)});
}

}  // namespace

namespace {

// The tests' server as the web service, and the manager over a host double.
struct SyncTaskFixture {
  // The order of these members matters. The server must exist before its address goes into the
  // environment variable, and the host before the manager that takes it; destruction runs the
  // other way, so the server outlives the manager.
  HttpTestServer server;
  ScopedEnv base{"CORVEL3D_API_BASE", server.base()};
  std::shared_ptr<HostDouble> host = std::make_shared<HostDouble>();
  std::shared_ptr<Vey_syncManager> manager = std::make_shared<Vey_syncManager>(host);

  // Sets the current side, what the application holds now. The difference between this and the
  // texts given to cache() is what an upload has to send.
  void texts(const std::u16string& mine, const std::u16string& warehouse) {
    host->myText = mine;
    host->warehouseText = warehouse;
  }
  void cache(const std::u16string& mine, const std::u16string& warehouse) {
    // My effects is a single blob under its key, while the inventories share one array under
    // theirs, even when there is just one.
    host->blobs.setAtKey(U_val(S::myParts.get()), blob(u"myParts", mine, true));
    host->blobs.setAtKey(U_val(S::networkPartsCollections.get()),
                         U_val::newArray({blob(u"Warehouse", warehouse, true)}));
  }
  std::string cachedWarehouse() {
    return text(entry(host->blobs.at(U_val(S::networkPartsCollections.get())).at(U_val(0)), S::blobData.get()));
  }
  // Runs a task to its end. Tests that look at progress on the way create the task themselves and
  // step its promise.
  Result2 run(bool downloadOnly) {
    std::shared_ptr<U_task> task = manager->createSyncWithNetworkTask(downloadOnly, false);
    return U::waitForTask(task, 30);
  }
  std::vector<std::string> paths() {
    std::vector<std::string> out;
    for (const ReceivedRequest& r : server.requests()) out.push_back(r.path);
    return out;
  }
};

// The rows Q1 and W1 occur in no text made by numberedRows, so finding them in the cache shows
// that they came from this reply. The blob named other stands for a user blob of no special kind.
// The doubled backslashes leave \t and \n escapes in the reply, which become real tabs and line
// ends when it is read as a value.
const char* const kGoodFetch =
    "{[userBlobs [{[name myParts] [blobData #[\"partNumber\\tdescription\\nQ1\\tgold\\n\"]]} {[name other] [x 1]}]] "
    "[networkPartsCollections [{[name Warehouse] [blobData #[\"partNumber\\tdescription\\nW1\\tsilver\\n\"]]}]]}";

// Accepts a fraction stored as a double or as an int, since a whole value such as 1 may be either;
// -1 means that the state holds no number.
double fractionOf(const std::shared_ptr<U_task>& task) {
  U_val f = entry(task->state_, S::progressFraction.get());
  return f.isDouble() ? f.getDoubleZ() : f.isInt() ? f.getIntZ() : -1;
}

std::string errorText(const Result2& r) {
  return r.isOk() ? "<ok>" : text(entry(r.errValue(), S::errorMessageBig.get()));
}

}  // namespace

TEST_CASE("A synchronisation uploads its change calls one at a time, then downloads", "[syncTask]") {
  SyncTaskFixture f;
  // One scripted reply serves repeated calls to its path: the section with 250 rows makes three
  // change calls against this one.
  f.server.answer("/v1/changeBlob", {HttpTestServer::reply(200, "{[ok true]}")});
  f.server.answer("/v1/fetchUserBlobs", {HttpTestServer::reply(200, kGoodFetch)});

  SECTION("download only goes straight to the download; a good reply is cached and broadcast") {
    // The current texts have four rows more than the cached ones (P1 to P4), so there is something
    // to upload; only the download-only flag keeps change calls out of the paths checked below.
    f.texts(numberedRows(0, 5), numberedRows(0, 5));
    f.cache(numberedRows(0, 1), numberedRows(0, 1));
    Result2 r = f.run(true);
    REQUIRE(r.isOk());
    CHECK(entry(r.okValue(), S::successResult.get()) == U_val(S::ok.get()));
    CHECK(f.paths() == std::vector<std::string>{"/v1/fetchUserBlobs"});
    std::vector<ReceivedRequest> got = f.server.requests();
    CHECK(got[0].body == "{\"email\":\"ann@example.com\",\"auth_token\":\"t0k3n\"}");
    // Every user blob under its own name, the inventories under theirs.
    CHECK(text(entry(f.host->blobs.at(U_val(S::myParts.get())), S::blobData.get())) ==
          "partNumber\tdescription\nQ1\tgold\n");
    CHECK(entry(f.host->blobs.at(U_val(U::internSymbol(u"other"))), U::internSymbol(u"x")) == U_val(1));
    CHECK(f.cachedWarehouse() == "partNumber\tdescription\nW1\tsilver\n");
    CHECK(text(f.host->loadedMyText) == "partNumber\tdescription\nQ1\tgold\n");
    // The reply lists one inventory, so one structure is handed on.
    CHECK(f.host->appliedStructures.length() == 1);
  }
  SECTION("250 added rows: three calls of 100, 100 and 50, in order, then the download") {
    // My effects is the same on both sides and adds no calls. The warehouse gains P1 to P250,
    // which split into P1 to P100, P101 to P200 and P201 to P250.
    f.texts(numberedRows(0, 1), numberedRows(0, 251));
    f.cache(numberedRows(0, 1), numberedRows(0, 1));
    std::shared_ptr<U_task> task = f.manager->createSyncWithNetworkTask(false, false);
    // A single step starts the first of the three calls, hence a fraction of 1/3. Running the task
    // through waitForTask would hide this state.
    REQUIRE(task->promise_->stepOnce());
    CHECK(fractionOf(task) == Approx(1.0 / 3.0));
    CHECK(text(entry(task->state_, S::progressMessageBig.get())) == "Uploading inventory changes...");
    REQUIRE(U::waitForTask(task, 30).isOk());
    const std::vector<std::string> expected{"/v1/changeBlob", "/v1/changeBlob", "/v1/changeBlob", "/v1/fetchUserBlobs"};
    CHECK(f.paths() == expected);
    std::vector<ReceivedRequest> got = f.server.requests();
    for (int i = 0; i < 3; ++i) {
      INFO("call " << i);
      // rfind with position 0 matches only at the start of the body, so this pins the order of the
      // leading fields and leaves the change itself open.
      CHECK(got[i].body.rfind("{\"email\":\"ann@example.com\",\"auth_token\":\"t0k3n\",\"corvel_inventory_change\":",
                              0) == 0);
      // No cached text goes up (P0 is only in the cached one): blobData is
      // undefined, as JSON text writes it.
      CHECK(got[i].body.find("\"blobData\":\"#JSON-undefined\"") != std::string::npos);
      CHECK(got[i].body.find("P0\\t") == std::string::npos);
    }
    // P100 closes the first chunk and P250 the last, so these two checks fix both ends of the
    // split.
    CHECK(got[0].body.find("P100\\t") != std::string::npos);
    CHECK(got[2].body.find("P250\\t") != std::string::npos);
  }
}

TEST_CASE("The upload fraction counts the calls started; the download's stays below 1", "[syncTask]") {
  SyncTaskFixture f;
  f.server.answer("/v1/changeBlob", {HttpTestServer::reply(200, "{[ok true]}")});
  // The delay keeps the download pending over many steps, so the loop below has a chance to see
  // its progress message.
  f.server.answer("/v1/fetchUserBlobs", {HttpTestServer::delayed(0.5, HttpTestServer::reply(200, kGoodFetch))});
  f.texts(numberedRows(0, 1), numberedRows(0, 301));
  f.cache(numberedRows(0, 1), numberedRows(0, 1));
  std::shared_ptr<U_task> task = f.manager->createSyncWithNetworkTask(false, false);
  REQUIRE(task->promise_->stepOnce());
  CHECK(fractionOf(task) == Approx(0.25));
  bool sawDownload = false;
  while (!task->isComplete()) {
    task->promise_->stepOnce();
    // The upload reaches 1 as its last call starts; the download stays below.
    if (text(entry(task->state_, S::progressMessageBig.get())) != "Downloading inventories...") continue;
    // Without this flag the check on the fraction could pass by not being reached at all.
    sawDownload = true;
    CHECK(fractionOf(task) < 1.0);
  }
  CHECK(sawDownload);
  CHECK(task->getResult().isOk());
}

TEST_CASE("A failed synchronisation keeps the cache, brought forward by the accepted calls", "[syncTask]") {
  SyncTaskFixture f;
  f.texts(numberedRows(0, 1), numberedRows(0, 251));
  f.cache(numberedRows(0, 1), numberedRows(0, 1));
  // The second of three calls fails.
  f.server.answer("/v1/changeBlob", {HttpTestServer::reply(200, "{[ok true]}"),
                                     HttpTestServer::reply(400, "{[errorMessageBig \"||Refused.\"]}")});
  f.server.answer("/v1/fetchUserBlobs", {HttpTestServer::reply(200, kGoodFetch)});
  Result2 failed = f.run(false);
  CHECK_FALSE(failed.isOk());
  // The refusal stops everything after it: neither the third change call nor the download is sent.
  CHECK(f.paths() == (std::vector<std::string>{"/v1/changeBlob", "/v1/changeBlob"}));
  // The first chunk (P1 to P100) is what the service holds now.
  CHECK(f.cachedWarehouse() == u8(numberedRows(0, 101)));
  CHECK(f.host->appliedStructures.isUndefined());

  // The requests of the failed run must be gone, because the count of 3 below is meant for the
  // second run alone.
  f.server.clear();
  f.server.answer("/v1/changeBlob", {HttpTestServer::reply(200, "{[ok true]}")});
  f.server.answer("/v1/fetchUserBlobs", {HttpTestServer::reply(200, kGoodFetch)});
  // The cache now ends at P100 and the current text at P250, so 150 rows remain: one call with
  // P101 to P200, one with P201 to P250, then the download. Had the cache not been brought
  // forward, P1 to P100 would go up a second time.
  REQUIRE(f.run(false).isOk());
  std::vector<ReceivedRequest> got = f.server.requests();
  REQUIRE(got.size() == 3);
  CHECK(got[0].body.find("P101\\t") != std::string::npos);
  CHECK(got[0].body.find("P100\\t") == std::string::npos);
  CHECK(got[1].body.find("P250\\t") != std::string::npos);
  CHECK(got[2].path == "/v1/fetchUserBlobs");
}

TEST_CASE("Replies that do not hold the lists end the synchronisation with the cache unchanged", "[syncTask]") {
  struct Case {
    const char* what;
    std::string form;
    // Null where only the failure matters and its wording is left open.
    const char* error;
  };
  const Case cases[] = {
      {"no userBlobs", HttpTestServer::reply(200, "{[networkPartsCollections []]}"),
       "||Error refreshing from network:  Could not parse2 server response."},
      {"no networkPartsCollections", HttpTestServer::reply(200, "{[userBlobs []]}"),
       "||Error refreshing from network:  Could not parse4 server response."},
      {"lists of the wrong kind", HttpTestServer::reply(200, "{[userBlobs []] [networkPartsCollections 3]}"),
       "||Error refreshing from network:  Could not parse4 server response."},
      {"a reply that is not a value", HttpTestServer::reply(200, "{[userBlobs [ \"unclosed"), nullptr},
      {"a failed request", HttpTestServer::reply(401), nullptr},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    // A new fixture for each case, so that no cache, request or broadcast from the case before can
    // satisfy the checks.
    SyncTaskFixture f;
    f.cache(numberedRows(0, 2), numberedRows(0, 3));
    f.texts(numberedRows(0, 2), numberedRows(0, 3));
    f.server.answer("/v1/fetchUserBlobs", {c.form});
    Result2 r = f.run(true);
    REQUIRE_FALSE(r.isOk());
    if (c.error) CHECK(errorText(r) == c.error);
    CHECK(f.cachedWarehouse() == u8(numberedRows(0, 3)));
    CHECK(f.host->appliedStructures.isUndefined());
    CHECK(f.host->loadedMyText.isUndefined());
  }
}

namespace {

// The process's resident and peak resident size in kB (/proc/self/status);
// -1 when the system does not say.
long statusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  // The field is given with its colon and must begin the line. atol skips the blanks after it and
  // stops at the unit, so "VmRSS:   5120 kB" gives 5120.
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  return -1;
}

// Starts a new peak: true when the system lets the process reset it.
bool resetPeakResident() {
  // On Linux, writing 5 here sets the peak (VmHWM) back to the current resident size.
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  // The text is buffered until the close, so a refused write may show in the stream's state only
  // afterwards; testing it earlier could report a reset that did not happen.
  clear.close();
  return bool(clear);
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer keeps freed blocks and its own maps resident: no measure.
constexpr bool kMeasuresMemory = false;
#else
constexpr bool kMeasuresMemory = true;
#endif

}  // namespace

TEST_CASE("A fetch reply of 100 MB is refused at the cap, holding no more than the cap", "[syncTask]") {
  // 100 << 20 is 104,857,600 bytes, well past the 64 MB at which the request gives up.
  constexpr size_t kReplyBytes = size_t(100) << 20;
  // What the reply starts like does not matter: it is never read as a value.
  const std::string pattern = "{[userBlobs [{[name myParts] [blobData #[\"partNumber\\tdescription\\n\"]]}";
  struct Case {
    const char* what;
    std::string form;
  };
  const Case cases[] = {
      {"with its length announced", HttpTestServer::bulk(200, kReplyBytes, pattern)},
      {"without a length, cut off as it comes", HttpTestServer::streamed(200, kReplyBytes, pattern)},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    SyncTaskFixture f;
    f.cache(numberedRows(0, 2), numberedRows(0, 3));
    f.texts(numberedRows(0, 2), numberedRows(0, 3));
    f.server.answer("/v1/fetchUserBlobs", {c.form});
    const long before = statusKb("VmRSS:");
    // Without the reset, VmHWM could still hold a higher peak from an earlier test or from the
    // case before, and the difference below would say nothing about this run.
    const bool measured = kMeasuresMemory && before > 0 && resetPeakResident();
    Result2 r = f.run(true);
    // Read directly after the run, before the checks allocate strings of their own.
    const long peak = statusKb("VmHWM:");
    REQUIRE_FALSE(r.isOk());
    CHECK(errorText(r) == "Error during network request: the answer is larger than 64 MB");
    // Sent once: asking again would bring the same answer.
    CHECK(f.paths() == std::vector<std::string>{"/v1/fetchUserBlobs"});
    CHECK(f.cachedWarehouse() == u8(numberedRows(0, 3)));
    CHECK(text(entry(f.host->blobs.at(U_val(S::myParts.get())), S::blobData.get())) == u8(numberedRows(0, 2)));
    CHECK(f.host->appliedStructures.isUndefined());
    CHECK(f.host->loadedMyText.isUndefined());
    // At most the cap's bytes and one copy of them while the buffer grows;
    // reading all of it (and its text and value) would take several times
    // the reply.
    if (measured) {
      INFO("resident before " << before << " kB, peak " << peak << " kB");
      // Both sizes are in kB, so the bound is 160 MB: twice the 64 MB cap is 128 MB, which leaves
      // 32 MB for everything else. Holding the whole reply and one copy of it would take 200 MB
      // and fail.
      CHECK(peak - before < 160 * 1024);
    }
  }
}

TEST_CASE("A change description applied to a cached text", "[syncTask]") {
  // A changed row given in another column order is laid onto the header.
  U_val changes = U_val::newMap({S::adds.get(), U_val::newArray({U_val::newText(u"partNumber\td\nC\tz\n")}),
                                 S::mods.get(), U_val::newText(u"d\tpartNumber\nx2\tA\n"), S::dels.get(),
                                 U_val::newArray({U_val::newText(u"partNumber\td\nB\ty\n")})});
  // Additions and deletions come as arrays of texts, modifications as one text, each with its own
  // header. The modified row reads d = x2, partNumber = A, so A's x becomes x2 in the second
  // column; B is removed and C follows the rows that stay.
  U_val result = Vey_syncManager::applyChangesToText(U_val::newText(u"partNumber\td\nA\tx\nB\ty\n"), changes);
  CHECK(text(result) == "partNumber\td\nA\tx2\nC\tz\n");
}

TEST_CASE("An answer past the request's limit ends its transfer", "[syncTask]") {
  K_httpRequestState state;
  state.maxResponseBytes = 10;
  char bytes[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
  // The return value is the number of bytes taken: 1 * 8 fits within the limit of 10.
  CHECK(K_httpRequest::appendHttpResponse(bytes, 1, 8, &state) == 8);
  // Another 8 would make 16, so the call takes 0 bytes, and a count short of what was offered is
  // what ends the transfer. The refused block is dropped whole, although two of its bytes would
  // still have fitted.
  CHECK(K_httpRequest::appendHttpResponse(bytes, 1, 8, &state) == 0);
  CHECK(state.response == "abcdefgh");
}

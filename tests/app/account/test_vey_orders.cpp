// The order requests against the tests' server: the JSON bodies in key
// order (the rows of an update as a JSON string), the replies and the
// service's error status, the wait bounded by the transfer limits, a refused
// base, and the order list a chooser takes from a reply.
#include <catch.hpp>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "account_app.h"
#include "app/account/vey_orders.h"
#include "k/platform/k_null_platform.h"
#include "k/session/k_http_transfer.h"
#include "u/text/u_reader.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Scripts replies per path on AccountServer, makes order requests through an AccountApp's jobs()
// or Vey_orders directly, and compares bodies, results and the stored list as text. A test sets
// its replies before the call that uses them up. The chooser tests look at orderChooserRows()
// afterwards, because the jobs leave the fetched list there as well as returning a result.
U_val read(const char16_t* text) { return U::read(text); }

// K_http::limits() is shared by all transfers, so the destructor puts the old values back even
// when a failing REQUIRE leaves the test early.
struct ShortLimits {
  // Initialised before the constructor's body runs, so it holds the limits as they were before the
  // change.
  K_http::Limits saved = K_http::limits();
  explicit ShortLimits(long seconds) {
    K_http::limits().totalSeconds = seconds;
    K_http::limits().lowSpeedSeconds = seconds;
    K_http::limits().connectSeconds = seconds;
  }
  ~ShortLimits() { K_http::limits() = saved; }
};

// The headless platform, counting the sleeps it is asked for.
class SleepCountingPlatform : public K_nullPlatform {
 public:
  std::vector<int> sleeps;
  // Really sleeps besides recording, so the waiting loop does not spin and fill the list while the
  // reply is on its way.
  void sleep(int milliseconds) override {
    sleeps.push_back(milliseconds);
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
};

}  // namespace

TEST_CASE("The order requests' bodies are JSON objects in key order", "[orders]") {
  CHECK(Vey_orders::orderInfosBody(U_val::newText(u"t"), U_val::newText(u"u")).toStdString() ==
        R"({"auth_token":"t","email":"u"})");
  // Without a sign-in both are undefined.
  CHECK(Vey_orders::orderInfosBody(U_val(), U_val()).toStdString() ==
        R"({"auth_token":"#JSON-undefined","email":"#JSON-undefined"})");
  // The second row's first cell is the text A "1", with real quotes. They are escaped once in the
  // inner JSON and again when that JSON becomes the csvData string, hence the three backslashes
  // expected below.
  U_val rows = read(u"[[\"partNumber\" \"qty\"] [\"A \\\"1\\\"\" \"3\"]]");
  CHECK(
      Vey_orders::updateOrderBody(U_val::newText(u"t"), U_val::newText(u"u"), read(u"SO_7"), rows).toStdString() ==
      R"({"auth_token":"t","email":"u","orderId":"SO_7","csvData":"[[\"partNumber\",\"qty\"],[\"A \\\"1\\\"\",\"3\"]]"})");
}

TEST_CASE("getOrderInfos and updateOrder ask the service for the signed-in account", "[orders]") {
  AccountServer s;
  AccountApp a;
  // The ticket's username is sent as email, while auth_token keeps its name.
  a.app->settings()->setAccountTicket(read(u"{[username \"u@x\"] [auth_token \"tok\"]}"));
  s.server.answer("/api1/getOrderInfos", {HttpTestServer::reply(200, "{[forQuotas [{[orderId SO_1]}]]}")});
  Result2 infos = a.app->jobs()->getOrderInfos();
  // REQUIRE, because okValue() on the next line needs a successful result.
  REQUIRE(infos.isOk());
  CHECK(stringified(infos.okValue()) == "{[forQuotas [{[orderId SO_1]}]]}");
  s.server.answer("/api1/updateOrder", {HttpTestServer::reply(200, "{[updated true]}")});
  U_val rows = read(u"[[\"partNumber\" \"qty\"] [\"P1\" \"2\"]]");
  // updateOrder gives its result as a value, so the whole Result2 is compared, unlike
  // getOrderInfos above.
  CHECK(stringified(a.app->jobs()->updateOrder(read(u"SO_1"), rows)) ==
        "{[t Result2] [is_err false] [v {[updated true]}]}");
  std::vector<ReceivedRequest> got = s.server.requests();
  // Guards got[0] and got[1]. The list was taken before the third request below, so exactly two
  // are expected.
  REQUIRE(got.size() == 2);
  CHECK(got[0].path == "/api1/getOrderInfos");
  CHECK(got[0].body == R"({"auth_token":"tok","email":"u@x"})");
  CHECK(got[1].path == "/api1/updateOrder");
  CHECK(got[1].body ==
        R"({"auth_token":"tok","email":"u@x","orderId":"SO_1","csvData":"[[\"partNumber\",\"qty\"],[\"P1\",\"2\"]]"})");
  // The body is JSON, but the type sent is the general binary one.
  CHECK(got[1].header("Content-Type") == std::optional<std::string>("application/octet-stream"));

  // The service's own error status carries its errorResult back.
  s.server.answer("/api1/updateOrder",
                  {HttpTestServer::reply(598, "{[errorResult {[errorMessageBig \"||Order is closed.\"]}]}")});
  // The map under errorResult becomes the error value itself, without the errorResult key around
  // it.
  CHECK(stringified(a.app->jobs()->updateOrder(read(u"SO_1"), rows)) ==
        "{[t Result2] [is_err true] [v {[errorMessageBig \"||Order is closed.\"]}]}");
}

TEST_CASE("An order request to a silent server ends within the transfer limits", "[orders]") {
  AccountServer s;
  AccountApp a;
  ShortLimits limits(1);
  // The server hangs for 5 seconds against limits of 1, so the limit has to end the transfer.
  s.server.answer("/api1/getOrderInfos", {HttpTestServer::hang(5)});
  Result2 infos = a.app->jobs()->getOrderInfos();
  REQUIRE_FALSE(infos.isOk());
  const std::string message = U_val::access(U_val(), infos.errValue(), S::errorMessageBig.get()).toStdString();
  // rfind at position 0 tests for a prefix. The rest of the message is left open.
  CHECK(message.rfind("Error during network request: ", 0) == 0);
}

TEST_CASE("An order request to a refused base sends nothing", "[orders]") {
  AccountApp a;
  // Set after the application is built, so the base must be looked up when the request is made.
  ScopedEnv base("CORVEL3D_API_BASE", std::string("http://example.invalid"));
  Result2 infos = a.app->jobs()->getOrderInfos();
  REQUIRE_FALSE(infos.isOk());
  CHECK(stringified(infos.errValue()) ==
        "{[errorMessageBig #[\"Error during network request: only https addresses may be used\"]]}");
}

TEST_CASE("The order list a chooser takes from a reply", "[orders]") {
  AccountApp a;
  // forQuotas holds a proper list, toUpdate is there but is a number, and csvData is absent; the
  // checks below use all three.
  U_val reply = read(u"{[forQuotas [{[orderId SO_1]} {[orderId SO_2]}]] [toUpdate 7]}");
  Result2 quotas = a.app->jobs()->takeOrderListFromReply(reply, S::forQuotas.get());
  CHECK(quotas.isOk());
  CHECK(stringified(a.app->orderChooserRows().orderList()) == "[{[orderId SO_1]} {[orderId SO_2]}]");
  // The first list has generation 0.
  CHECK(a.app->orderChooserRows().generation() == 0);
  // An entry that is no list, or none at all: no orders, and the reason.
  for (U_symbol* entry : {S::toUpdate.get(), S::csvData.get()}) {
    Result2 none = a.app->jobs()->takeOrderListFromReply(reply, entry);
    REQUIRE_FALSE(none.isOk());
    CHECK(stringified(none.errValue()) == "{[errorMessageBig #[\"||The server sent no orders.\"]]}");
    // The two orders taken above are gone: a reply without a usable list empties the chooser
    // instead of leaving old rows.
    CHECK(stringified(a.app->orderChooserRows().orderList()) == "[]");
  }
  // A reply that is not a map at all is refused in the same way.
  CHECK_FALSE(a.app->jobs()->takeOrderListFromReply(U_val(42), S::forQuotas.get()).isOk());
}

TEST_CASE("Fetching the order list for a chooser", "[orders]") {
  AccountServer s;
  AccountApp a;
  s.server.answer("/api1/getOrderInfos",
                  {HttpTestServer::reply(200, "{[toUpdate [{[orderId SO_8]}]]}"), HttpTestServer::reply(401)});
  // The request succeeds, but its reply has only toUpdate, so asking for forQuotas is an error.
  U_val none = a.app->jobs()->fetchOrderList(S::forQuotas.get());
  CHECK(stringified(none) == "{[t Result2] [is_err true] [v {[errorMessageBig #[\"||The server sent no orders.\"]]}]}");
  CHECK(stringified(a.app->orderChooserRows().orderList()) == "[]");
  // Sets the replies afresh. The first fetch used up the 200, and with only the 401 left the next
  // fetch would fail.
  s.server.answer("/api1/getOrderInfos",
                  {HttpTestServer::reply(200, "{[toUpdate [{[orderId SO_8]}]]}"), HttpTestServer::reply(401)});
  U_val some = a.app->jobs()->fetchOrderList(S::toUpdate.get());
  // The success value is the list under the entry, not the whole reply.
  CHECK(stringified(some) == "{[t Result2] [is_err false] [v [{[orderId SO_8]}]]}");
  CHECK(stringified(a.app->orderChooserRows().orderList()) == "[{[orderId SO_8]}]");
  // A failed request keeps the list there is.
  U_val failed = a.app->jobs()->fetchOrderList(S::toUpdate.get());
  // This 401 comes without an errorResult, so the message is built from the response code.
  CHECK(stringified(failed) ==
        "{[t Result2] [is_err true] [v {[errorMessageBig #[\"Error during network request: response_code 401\"]]}]}");
  CHECK(stringified(a.app->orderChooserRows().orderList()) == "[{[orderId SO_8]}]");
}

TEST_CASE("An order request waits through the platform's sleep between steps", "[orders]") {
  AccountServer s;
  s.server.answer("/api1/getOrderInfos",
                  {HttpTestServer::delayed(0.3, HttpTestServer::reply(200, "{[forQuotas []]}"))});
  // Made with new and handed over as a raw pointer; the test keeps ownership and releases it at
  // the end.
  auto* platform = new SleepCountingPlatform();
  Result2 infos = Vey_orders::getOrderInfos(platform, U_val(), U_val());
  CHECK(infos.isOk());
  // The reply comes after 0.3 seconds, so the request cannot finish without waiting at least once.
  CHECK_FALSE(platform->sleeps.empty());
  for (int milliseconds : platform->sleeps) CHECK(milliseconds == 10);
  // releasePlatform takes the address of a K_platformApi pointer, and the address of a
  // SleepCountingPlatform pointer would not convert. The release comes last because the checks
  // above still read sleeps.
  K_platformApi* p = platform;
  K_platformApi::releasePlatform(&p);
}

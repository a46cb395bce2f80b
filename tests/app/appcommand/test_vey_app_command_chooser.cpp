// :triggerChooser against the tests' orders service: no context opens
// nothing, chooseOrderForQuotas logs, asks for the account's orders and
// opens the order chooser over the forQuotas list; a service that cannot be
// reached, or does not answer in time, gives its error map (logged) and
// opens nothing.
#include <catch.hpp>

#include <chrono>

#include "account/account_app.h"
#include "app/appcommand/vey_app_commands.h"
#include "popups/popups_fixture.h"
#include "u/base/u_log.h"
#include "u/text/u_reader.h"

using namespace popupsTest;

namespace {

// The sink lambda captures this object's address, so it has to stay in place until the destructor
// hands logging back to U_logSink(). Declare it just before the command whose log lines matter,
// since it gathers whatever is logged from then on.
struct LogLines {
  std::string text;
  LogLines() {
    U::setLogSink([this](const char* bytes, int count) { text.append(bytes, size_t(count)); });
  }
  ~LogLines() { U::setLogSink(U_logSink()); }
};

std::string trigger(PopupsFixture& f, const char16_t* args) {
  U_val rest = U::read(args);
  return printed(f.app->appCommand(rest.getArrayZ()));
}

// The answer is the same whether a chooser opened or nothing happened, so the sections also look
// at the requests made and at f.opened.
constexpr const char* kOkMap = "{[t Result2] [is_err false] [v undefined]}";

}  // namespace

TEST_CASE(":triggerChooser opens the order chooser over the account's orders", "[app][appCommand][orders]") {
  AccountServer s;
  PopupsFixture f;
  REQUIRE(f.app);
  REQUIRE(f.newShow() != 0);
  f.app->settings()->setAccountTicket(U::read(u"{[username \"u@x\"] [auth_token \"tok\"]}"));
  // The two lists differ on purpose: forQuotas holds two orders and toUpdate none, so the order
  // list printed later shows which of them the command took.
  s.server.answer("/api1/getOrderInfos",
                  {HttpTestServer::reply(200, "{[forQuotas [{[orderId SO_1]} {[orderId SO_2]}]] [toUpdate []]}")});

  SECTION("no context: nothing asked, nothing opened") {
    CHECK(trigger(f, u"[:triggerChooser]") == kOkMap);
    // A symbol that is no known context counts as no context: it is no error, and the service is
    // not asked.
    CHECK(trigger(f, u"[:triggerChooser someOtherContext 3]") == kOkMap);
    CHECK(s.server.requests().empty());
    CHECK(f.opened.empty());
  }
  SECTION("for quotas") {
    LogLines log;
    // The string in front does not hide the context; the symbol is still found behind it.
    CHECK(trigger(f, u"[:triggerChooser \"x\" chooseOrderForQuotas]") == kOkMap);
    CHECK(log.text.find("choose order for quotas!") != std::string::npos);
    REQUIRE(s.server.requests().size() == 1);
    // The ticket's username goes out under the key email, its auth_token under its own name.
    CHECK(s.server.requests()[0].body == R"({"auth_token":"tok","email":"u@x"})");
    REQUIRE(f.opened.size() == 1);
    CHECK(f.opened[0].kind == "chooser");
    CHECK(printed(option(f.opened[0].options, u"initialFilterPhrase")) == "#[\"\"]");
    CHECK(f.transients()->chooserContext() == S::chooseOrderForQuotas.get());
    CHECK(printed(f.app->orderChooserRows().orderList()) == "[{[orderId SO_1]} {[orderId SO_2]}]");
    CHECK(f.app->orderChooserRows().generation() == 0);
  }
  SECTION("for an update: the toUpdate list") {
    LogLines log;
    CHECK(trigger(f, u"[:triggerChooser chooseOrderToUpdate]") == kOkMap);
    CHECK(log.text.find("choose order for update!") != std::string::npos);
    CHECK(f.transients()->chooserContext() == S::chooseOrderToUpdate.get());
    CHECK(printed(f.app->orderChooserRows().orderList()) == "[]");
  }
}

TEST_CASE(":triggerChooser without the service answers its error in time", "[app][appCommand][orders]") {
  SECTION("nothing listens") {
    ScopedEnv base("CORVEL3D_API_BASE", std::string("http://127.0.0.1:9"));
    PopupsFixture f;
    REQUIRE(f.newShow() != 0);
    LogLines log;
    const std::string answer = trigger(f, u"[:triggerChooser chooseOrderForQuotas]");
    // Only the start is compared here, as the text of the connection error is left open. The next
    // check then wants the whole answer, whatever it was, in the log.
    CHECK(answer.rfind("{[t Result2] [is_err true]", 0) == 0);
    CHECK(log.text.find("chooser result: " + answer) != std::string::npos);
    CHECK(f.opened.empty());
  }
  SECTION("a service that does not answer: the wait ends at its limit") {
    AccountServer s;
    s.server.answer("/api1/getOrderInfos", {HttpTestServer::hang(20)});
    PopupsFixture f;
    REQUIRE(f.newShow() != 0);
    // The limit drops from its default of 10.0 seconds to 1.0. The bound checked below leaves room
    // for a slow machine, yet a wait of the full default would still fail it.
    f.app->appCommands().setOrderRequestSeconds(1.0);
    const auto start = std::chrono::steady_clock::now();
    const std::string answer = trigger(f, u"[:triggerChooser chooseOrderToUpdate]");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    CHECK(answer == "{[t Result2] [is_err true] [v timeout]}");
    CHECK(seconds < 10.0);
    CHECK(f.opened.empty());
  }
  // Standing outside the sections, this runs after each of them and shows that the setter above
  // changed one instance, not the default.
  CHECK(Vey_appCommands::kOrderRequestSeconds == 10.0);
}

// Signing in against the tests' server on 127.0.0.1: the request as it
// leaves (address, headers, the body's five entries in order, a password of
// awkward characters), how each kind of reply settles the job, redirects,
// the address rules, the transfer limits, the ticket the application keeps,
// and what never holds the password.
#include <catch.hpp>

#include <sys/resource.h>

#include <memory>
#include <string>
#include <vector>

#include "account_app.h"
#include "app/account/vey_login_ticket_job.h"
#include "k/k_test_support.h"
#include "k/session/k_http_transfer.h"
#include "u/text/u_reader.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

const std::string kLoginPath = "/api1/getLoginTicket";

U_val text(const char* utf8) { return U_val::newTextFromUtf8(utf8); }

// A finished job's result: "ok <success>" or "err <error>".
std::string outcome(K_job& job) {
  bool finished = false;
  U_map *success = nullptr, *error = nullptr;
  REQUIRE(job.poll(&finished, &success, &error, nullptr) == Ok);
  REQUIRE(finished);
  U_val s = success ? U_val(false, success) : U_val();
  U_val e = error ? U_val(false, error) : U_val();
  REQUIRE(s.isDefined() != e.isDefined());
  return s.isDefined() ? "ok " + stringified(s) : "err " + stringified(e);
}

std::string signIn(AccountServer& s, K_platformApi* platform, const char* password = "pw") {
  (void)s;
  Vey_getLoginTicketJob job(platform, text("u@x"), text(password));
  return outcome(job);
}

// The process's largest resident size so far.
long maxResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

const char* kCouldNotParse =
    "err {[errorMessageBig #[\"Error getting login ticket:  Could not parse server response.\"]]}";

// Shortened transfer limits for the duration of a test.
struct ShortLimits {
  K_http::Limits saved = K_http::limits();
  explicit ShortLimits(long totalSeconds) {
    K_http::limits().totalSeconds = totalSeconds;
    K_http::limits().lowSpeedSeconds = totalSeconds;
  }
  ~ShortLimits() { K_http::limits() = saved; }
};

}  // namespace

TEST_CASE("The sign-in posts the five entries to the base's login path", "[login]") {
  AccountServer s;
  HeadlessPlatform platform;
  s.server.answer(kLoginPath, {HttpTestServer::reply(200, "{[successResult {[username \"u\"]}]}")});
  const std::string password = "a\"b\\c]d}e\nf";
  signIn(s, platform.get(), password.c_str());
  std::vector<ReceivedRequest> got = s.server.requests();
  REQUIRE(got.size() == 1);
  CHECK(got[0].method == "POST");
  CHECK(got[0].path == kLoginPath);
  CHECK(got[0].header("Content-Type") == std::optional<std::string>("application/octet-stream"));
  CHECK_FALSE(got[0].header("Expect"));
  U_val body = U::read(U_val::newTextFromUtf8(got[0].body.c_str()));
  REQUIRE(body.isMap());
  std::vector<std::string> keys;
  for (U_mapIterator it = body.getMapZ()->begin(); !it.atEnd(); it.next()) keys.push_back(stringified(it.getKey()));
  CHECK((keys == std::vector<std::string>{"email", "password", "machine_id", "system_info", "build_id"}));
  CHECK(body.getMapZ()->valAtKey(S::email.get()).toStdString() == "u@x");
  CHECK(body.getMapZ()->valAtKey(S::password.get()).toStdString() == password);
  CHECK(body.getMapZ()->valAtKey(S::machine_id.get()).toStdString().size() == 40);
}

TEST_CASE("Each kind of reply settles the sign-in", "[login]") {
  struct Case {
    std::string form;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {HttpTestServer::reply(200, "{[successResult {[username \"u\"][auth_token \"t\"]}]}"),
       "ok {[username \"u\"] [auth_token \"t\"]}"},
      {HttpTestServer::reply(200, "{[errorResult {[errorMessageBig \"x\"]}][successResult {[username \"u\"]}]}"),
       "err {[errorMessageBig \"x\"]}"},
      {HttpTestServer::reply(200, "<html><body>Sign in</body></html>"), kCouldNotParse},
      {HttpTestServer::reply(200, ""), kCouldNotParse},
      {HttpTestServer::reply(200, "42"), kCouldNotParse},
      {HttpTestServer::reply(200, "{[other 1]}"), kCouldNotParse},
      {HttpTestServer::reply(401, "{[successResult {[username \"u\"]}]}"),
       "err {[t CurlError] [res 22] [errorMessageBig #[\"Error getting login ticket: HTTP response code said "
       "error\"]]}"},
  };
  AccountServer s;
  HeadlessPlatform platform;
  for (const Case& c : cases) {
    INFO(c.form);
    s.server.answer(kLoginPath, {c.form});
    CHECK(signIn(s, platform.get()) == c.expected);
  }
}

TEST_CASE("A redirect on this machine is followed, one off it is not", "[login]") {
  AccountServer s;
  HeadlessPlatform platform;
  s.server.answer("/elsewhere", {HttpTestServer::reply(200, "{[successResult {[username \"moved\"]}]}")});
  s.server.answer(kLoginPath, {HttpTestServer::redirect(302, s.server.base() + "/elsewhere")});
  CHECK(signIn(s, platform.get()) == "ok {[username \"moved\"]}");
  std::vector<ReceivedRequest> got = s.server.requests();
  REQUIRE(got.size() == 2);
  CHECK(got[1].path == "/elsewhere");
  // As the library does it: a 302 asks again without the body, a 307 posts
  // it again.
  CHECK(got[1].method == "GET");
  CHECK(got[1].body.empty());
  s.server.clear();
  s.server.answer(kLoginPath, {HttpTestServer::redirect(307, s.server.base() + "/elsewhere")});
  CHECK(signIn(s, platform.get()) == "ok {[username \"moved\"]}");
  got = s.server.requests();
  REQUIRE(got.size() == 2);
  CHECK(got[1].method == "POST");
  CHECK(got[1].body == got[0].body);
  // A redirect that leads round in a circle ends.
  s.server.clear();
  s.server.answer(kLoginPath, {HttpTestServer::redirect(302, s.server.base() + kLoginPath)});
  CHECK(signIn(s, platform.get()).rfind("err {[t CurlError] [res 47] ", 0) == 0);
  CHECK(s.server.requests().size() == 11);

  // A plain address elsewhere never gets the request.
  s.server.clear();
  s.server.answer(kLoginPath, {HttpTestServer::redirect(307, "http://example.invalid/api1/getLoginTicket")});
  CHECK(signIn(s, platform.get()) ==
        "err {[t CurlError] [res 1] [errorMessageBig #[\"Error getting login ticket: Unsupported protocol\"]]}");
  CHECK(s.server.requests().size() == 1);
}

TEST_CASE("A base the address rules refuse gets nothing", "[login]") {
  HeadlessPlatform platform;
  for (const char* base : {"http://example.invalid", "ftp://127.0.0.1:9"}) {
    ScopedEnv env("CORVEL3D_API_BASE", std::string(base));
    LogCapture log;
    Vey_getLoginTicketJob job(platform.get(), text("u@x"), text("s3cr3tPass!"));
    const std::string result = outcome(job);
    INFO(result);
    CHECK(result.rfind("err {[t CurlError] [res 1] [errorMessageBig #[\"Error getting login ticket: ", 0) == 0);
    CHECK(log.contains("K_jobBase::setError()"));
    CHECK_FALSE(log.contains("s3cr3tPass!"));
  }
}

TEST_CASE("A server that never answers ends the sign-in within the limits", "[login]") {
  AccountServer s;
  HeadlessPlatform platform;
  ShortLimits limits(1);
  s.server.answer(kLoginPath, {HttpTestServer::hang(5)});
  const std::string result = signIn(s, platform.get());
  INFO(result);
  CHECK(result.rfind("err {[t CurlError] [res 28] ", 0) == 0);
}

TEST_CASE("A sign-in job is finished when made", "[login]") {
  AccountServer s;
  HeadlessPlatform platform;
  s.server.answer(kLoginPath, {HttpTestServer::reply(200, "{[successResult {[username \"u\"]}]}")});
  Vey_getLoginTicketJob job(platform.get(), text("u@x"), text("pw"));
  CHECK(job.start(U_val()) == 1);
  CHECK(job.isFinished());
  CHECK(outcome(job) == "ok {[username \"u\"]}");
  CHECK(job.cancel() == 1);
  CHECK(outcome(job) == "ok {[username \"u\"]}");
  CHECK(s.server.requests().size() == 1);
}

TEST_CASE("A successful sign-in's ticket becomes the application's", "[login]") {
  AccountServer s;
  AccountApp a;
  CHECK(a.app->settings()->currentUsername().isUndefined());
  CHECK(a.app->settings()->currentAuthToken().isUndefined());
  s.server.answer(kLoginPath, {HttpTestServer::reply(200, "{[successResult {[username \"u\"][auth_token \"t\"]}]}"),
                               HttpTestServer::reply(401)});
  CHECK(a.run(u"[setq job_ [newJob corvel_ :getLoginTicket \"u@x\" \"pw\"]]") != "error");
  CHECK(a.run(u"[waitJob corvel_ job_]") == "ok");
  CHECK(a.run(u"[jobStatus corvel_ job_]") == "{[successResult {[username \"u\"] [auth_token \"t\"]}]}");
  CHECK(a.app->settings()->currentUsername().toStdString() == "u");
  CHECK(a.app->settings()->currentAuthToken().toStdString() == "t");
  CHECK(stringified(a.app->currentAccountTicket()) == "{[username \"u\"] [auth_token \"t\"]}");
  // A failed one keeps the ticket there is.
  CHECK(a.run(u"[setq job_ [newJob corvel_ :getLoginTicket \"u@x\" \"wrong\"]]") != "error");
  CHECK(a.run(u"[waitJob corvel_ job_]") == "ok");
  CHECK(a.run(u"[jobStatus corvel_ job_]").rfind("{[errorResult {[t CurlError] [res 22] ", 0) == 0);
  CHECK(a.app->settings()->currentUsername().toStdString() == "u");
}

TEST_CASE("The password reaches no log line of a sign-in", "[login]") {
  AccountServer s;
  AccountApp a;
  // The last two errors echo the request, as a map and inside texts.
  const std::vector<std::string> forms = {
      HttpTestServer::reply(401), HttpTestServer::reply(200, "<html></html>"),
      HttpTestServer::reply(200, "{[successResult {[username \"u\"]}]}"),
      HttpTestServer::reply(200,
                            "{[errorResult {[errorMessageBig \"Wrong password\"] [request {[email \"u@x\"] "
                            "[password \"s3cr3tPass!\"]}] [echo \"email=u@x&password=s3cr3tPass!\"]}]}"),
      HttpTestServer::reply(200, "{[errorResult {[errorMessageBig \"No account u@x with s3cr3tPass!\"]}]}")};
  for (const std::string& form : forms) {
    INFO(form);
    s.server.answer(kLoginPath, {form});
    LogCapture log;
    a.run(u"[setq job_ [newJob corvel_ :getLoginTicket \"u@x\" \"s3cr3tPass!\"]]");
    a.run(u"[waitJob corvel_ job_]");
    const std::string status = a.run(u"[jobStatus corvel_ job_]");
    CHECK_FALSE(log.contains("s3cr3tPass!"));
    // Nor does the error the script reads; what failed is still said.
    CHECK(status.find("s3cr3tPass!") == std::string::npos);
    if (form.find("Wrong password") != std::string::npos) {
      CHECK(log.contains("Wrong password"));
      CHECK(status.find("[request {[email \"u@x\"] [password \"<redacted>\"]}]") != std::string::npos);
    }
  }
}

TEST_CASE("A reply past 1 MB is refused before it fills the memory", "[login]") {
  AccountServer s;
  HeadlessPlatform platform;
  const char* refused =
      "err {[t CurlError] [res 63] [errorMessageBig #[\"Error getting login ticket: the answer is larger than 1 "
      "MB\"]]}";
  // 300 MB announced, and 300 MB without a length: the reader stops at 1 MB.
  for (const std::string& form : {HttpTestServer::bulk(200, size_t(300) << 20, "{[successResult "),
                                  HttpTestServer::streamed(200, size_t(300) << 20, "{[successResult ")}) {
    INFO(form);
    s.server.answer(kLoginPath, {form});
    const long before = maxResidentKilobytes();
    CHECK(signIn(s, platform.get()) == refused);
    CHECK(maxResidentKilobytes() - before < 64 * 1024);
  }
  // Just under the cap is read.
  std::string reply = "{[successResult {[username \"u\"] [pad \"" +
                      std::string(Vey_getLoginTicketJob::kMaxReplyBytes - 64, 'x') + "\"]}]}";
  REQUIRE(reply.size() < Vey_getLoginTicketJob::kMaxReplyBytes);
  s.server.answer(kLoginPath, {HttpTestServer::reply(200, reply)});
  CHECK(signIn(s, platform.get()).rfind("ok {[username \"u\"] [pad ", 0) == 0);
}

TEST_CASE("The login form and the login interface", "[login]") {
  AccountApp a;
  struct Case {
    std::optional<std::string> defaultEmail;  // stored as a text
    std::optional<std::string> quorv;
    const char* expected;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt,
       "[[username \"||E-mail\" \"\" :width 34.0 :applyDisabled :labelWidthRem 9.0] "
       "[password \"||Password\" \"\" :width 34.0 :hideText :extraSpaceAfter :labelWidthRem 9.0] "
       "[syncWithNetwork \"||Login and sync with network\" true :isCheckbox :labelFollowsField]]"},
      {std::string("dora@example.com"), std::string("1"),
       "[[username \"||E-mail\" \"dora@example.com\" :width 34.0 :applyDisabled :labelWidthRem 9.0] "
       "[password \"||Password\" \"\" :width 34.0 :hideText :extraSpaceAfter :labelWidthRem 9.0] "
       "[syncWithNetwork \"||Login and sync with network\" false :isCheckbox :labelFollowsField]]"},
      {std::string(""), std::string("11"), nullptr},
      {std::nullopt, std::string("0"), nullptr},
  };
  for (const Case& c : cases) {
    ScopedEnv quorv("CORVEL3D_QUORV_MODE", c.quorv);
    a.app->settings()->setPerMachineSettingOfKey(U_val(S::defaultLoginEmail.get()),
                                                 c.defaultEmail ? text(c.defaultEmail->c_str()) : U_val());
    U_val fields = a.app->settings()->loginFormFields();
    INFO(stringified(fields));
    if (c.expected) CHECK(stringified(fields) == c.expected);
    REQUIRE(fields.isArray());
    REQUIRE(fields.getArrayZ()->length() == 3);
    U_val email = fields.getArrayZ()->valAtIndex(0).getArrayZ()->valAtIndex(2);
    CHECK(email.toStdString() == c.defaultEmail.value_or(""));
    const bool ticked = fields.getArrayZ()->valAtIndex(2).getArrayZ()->valAtIndex(2).isTruthy();
    CHECK(ticked == (c.quorv != std::optional<std::string>("1")));
    // The form the dialogs ask for by kind is the same.
    CHECK(a.run(u"[objectFormFields corvel_ :login]") == stringified(fields));
  }
  // A default that is no text shows in its display form; false is none.
  a.app->settings()->setPerMachineSettingOfKey(U_val(S::defaultLoginEmail.get()), U_val(false));
  CHECK(
      a.app->settings()->loginFormFields().getArrayZ()->valAtIndex(0).getArrayZ()->valAtIndex(2).toStdString().empty());
  CHECK(a.run(u"[login corvel_]") == "error");
  CHECK(a.run(u"[login corvel_ \"u@x\" \"pw\"]") == "error");
}

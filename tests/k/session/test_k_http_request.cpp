// HTTP requests against the tests' own server on 127.0.0.1: the web-service
// address, answers and retries, the request as sent, what is never retried,
// the address policy, the limits of a stalled transfer, and dropping a task.
#include <catch.hpp>

#include <netinet/in.h>
#include <sys/socket.h>

#include "child_process.h"
#include "http_test_server.h"
#include "k/platform/k_platform_api.h"
#include "k/session/k_http_request.h"
#include "k/session/k_http_transfer.h"
#include "k/session/k_web_service.h"
#include "k_test_support.h"
#include "u/script/u_task.h"
#include "u/text/u_reader.h"
#include "u/value/u_symbols.h"

namespace {

U_val text(const char* utf8) { return U_val::newTextFromUtf8(utf8); }

// Without postdata the key is left out altogether, which is not the same request map as one with
// an empty text.
U_val apiCall(const char* path, std::optional<std::string> postdata = std::nullopt) {
  U_val props = U_val::newMap(S::corvel_api_url.get(), text(path));
  if (postdata) props.setAtKey(U_val(S::postdata.get()), text(postdata->c_str()));
  return props;
}

U_val plainCall(const std::string& url) { return U_val::newMap(S::url.get(), text(url.c_str())); }

// Runs the request's task to its end (each poll takes bounded steps).
// The platform is the one the request runs on: it stays alive through the wait.
Result2 finish(TestPlatform&, const U_val& props) {
  std::shared_ptr<U_task> task = K_httpRequest::createHttpRequest(props);
  REQUIRE(task);
  return U::waitForTask(task, 60.0);
}

// An Ok result is turned into "<ok ...>", so a test that expects an error message fails with the
// value in view and does not read a missing one.
std::string errorMessage(const Result2& r) {
  if (r.isOk()) return "<ok " + readable(r.okValue()) + ">";
  return U_val::access(U_val(), r.errValue(), S::errorMessageBig.get()).toStdString();
}

// A port on which nothing listens.
int closedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  // The port stays 0, which lets the system choose a free one; getsockname then tells which. The
  // socket never listens and is closed again, so connecting to that port is refused.
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  REQUIRE(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// Shortened limits for the duration of a test.
struct ShortLimits {
  // Limits are shared by all requests. The copy is made before the constructor's body changes
  // them, and the destructor puts it back even when a REQUIRE leaves the test early.
  K_http::Limits saved = K_http::limits();
  explicit ShortLimits(long totalSeconds) { K_http::limits().totalSeconds = totalSeconds; }
  ~ShortLimits() { K_http::limits() = saved; }
};

}  // namespace

TEST_CASE("The web service's address is the base followed by the path", "[http]") {
  {
    // Takes the variable out of the environment for this block, so the default base is used
    // whatever the machine running the tests has set.
    ScopedEnv noBase("CORVEL3D_API_BASE", std::nullopt);
    CHECK(K_webService::apiUrlFor(u"/api1/getOrderInfos").toStdString() ==
          u8(K_webService::kDefaultBaseAddress) + "/api1/getOrderInfos");
    CHECK(u8(K_webService::kDefaultBaseAddress).rfind("https://", 0) == 0);
  }
  struct Case {
    const char* base;
    const char16_t* path;
    const char* expected;
  } cases[] = {
      {"http://127.0.0.1:8123", u"/api1/getOrderInfos", "http://127.0.0.1:8123/api1/getOrderInfos"},
      {"https://a.example/", u"/v1/changeBlob", "https://a.example//v1/changeBlob"},
      {"https://a.example/x", u"y", "https://a.example/xy"},
      {"https://a.example", u"", "https://a.example"},
  };
  for (const Case& c : cases) {
    ScopedEnv base("CORVEL3D_API_BASE", std::string(c.base));
    CHECK(K_webService::apiUrlFor(c.path).toStdString() == c.expected);
  }
}

TEST_CASE("Only https addresses, and http ones of this machine, may be reached", "[http]") {
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://api.example.com/x", true},
      {"http://127.0.0.1:80/x", true},
      {"http://localhost:9/x", true},
      {"http://[::1]:9/x", true},
      {"http://api.example.com/x", false},
      {"http://127.0.0.2/x", false},
      {"ftp://127.0.0.1/x", false},
      {"file:///etc/passwd", false},
      {"not an address", false},
      {"", false},
      {"http://localhost.example.com/", false},
  };
  for (const Case& c : cases) {
    std::string reason;
    INFO(c.url);
    CHECK((K_http::checkAddress(c.url, &reason) == Ok) == c.allowed);
    // A reason is given exactly when the address is refused.
    CHECK(reason.empty() == c.allowed);
  }
}

TEST_CASE("Web-service calls are retried after server errors and read the answer", "[http]") {
  HttpTestServer server;
  // Leads the web-service paths to the test server. Its address is http, which the policy allows
  // for this machine.
  ScopedEnv base("CORVEL3D_API_BASE", server.base());
  TestPlatform platform;
  const std::string path = "/api1/getOrderInfos";
  const std::string failure = HttpTestServer::reply(500, "oops");

  SECTION("four 500 answers then 200 complete Ok after five attempts") {
    // Replies are served in the order given, and the last one repeats; the sections below with a
    // single reply rely on that to see it five times.
    server.answer(path, {failure, failure, failure, failure, HttpTestServer::reply(200, "{[a 1]}")});
    LogCapture log;
    Result2 r = finish(platform, apiCall(path.c_str(), std::string("{\"q\":1}")));
    REQUIRE(r.isOk());
    CHECK(readable(r.okValue()) == "{[a 1]}");
    std::vector<ReceivedRequest> got = server.requests();
    REQUIRE(got.size() == 5);
    for (const ReceivedRequest& request : got) {
      CHECK(request.method == "POST");
      CHECK(request.path == path);
      CHECK(request.body == "{\"q\":1}");
    }
    // Five attempts have four retries between them.
    CHECK(countOf(log.text(), "retrying") == 4);
  }
  SECTION("five 500 answers complete Err with the status") {
    server.answer(path, {failure});
    Result2 r = finish(platform, apiCall(path.c_str()));
    CHECK(errorMessage(r) == "Error during network request: response_code 500");
    CHECK(server.requests().size() == 5);
  }
  SECTION("the last server error's errorResult is the Err value") {
    // A 503 is retried like a 500, but once the attempts are used up the errorResult in the body
    // is preferred to a message with the status.
    server.answer(path, {HttpTestServer::reply(503, "{[errorResult {[errorMessageBig \"busy\"] [code 7]}]}")});
    Result2 r = finish(platform, apiCall(path.c_str()));
    REQUIRE(!r.isOk());
    CHECK(readable(r.errValue()) == "{[errorMessageBig \"busy\"] [code 7]}");
    CHECK(server.requests().size() == 5);
  }
  SECTION("598 completes at once with the body's errorResult") {
    // The second reply is bait: a retry would receive it and complete Ok, so the Err and the
    // single request both show that 598 is final.
    server.answer(path, {HttpTestServer::reply(598, "{[errorResult {[reason \"no such order\"]}]}"),
                         HttpTestServer::reply(200, "{[a 1]}")});
    Result2 r = finish(platform, apiCall(path.c_str()));
    REQUIRE(!r.isOk());
    CHECK(readable(r.errValue()) == "{[reason \"no such order\"]}");
    CHECK(server.requests().size() == 1);
  }
  SECTION("598 without errorResult gives the status") {
    // The body can be read as a value but is not a map with errorResult, so the message falls back
    // to the status.
    server.answer(path, {HttpTestServer::reply(598, "[1 2]")});
    CHECK(errorMessage(finish(platform, apiCall(path.c_str()))) == "Error during network request: response_code 598");
    CHECK(server.requests().size() == 1);
  }
  SECTION("a refusal of the request itself is not retried") {
    server.answer(path, {HttpTestServer::reply(404, "{[errorResult {[x 1]}]}"), HttpTestServer::reply(200, "1")});
    Result2 r = finish(platform, apiCall(path.c_str()));
    REQUIRE(!r.isOk());
    CHECK(readable(r.errValue()) == "{[x 1]}");
    CHECK(server.requests().size() == 1);
  }
  SECTION("an unreadable answer fails without a retry and logs only its start") {
    // The body is 2 + 198 + 100 = 300 bytes, and its first 200 end exactly where the Z's begin.
    // The log may hold those 200 and the length, so "aZ" in it would mean that more was written.
    std::string body = "{[" + std::string(198, 'a') + std::string(100, 'Z');
    server.answer(path, {HttpTestServer::reply(200, body), HttpTestServer::reply(200, "{[a 1]}")});
    LogCapture log;
    Result2 r = finish(platform, apiCall(path.c_str()));
    CHECK(errorMessage(r) == "Error during network request: could not parse Corvel API server response");
    CHECK(server.requests().size() == 1);
    CHECK(log.contains("could not parse response_object from text (300 bytes):\n{[" + std::string(198, 'a')));
    CHECK(!log.contains("aZ"));
    CHECK(!log.contains("retrying"));
  }
}

TEST_CASE("A plain address answers the body as text", "[http]") {
  HttpTestServer server;
  TestPlatform platform;
  // This body cannot be read as a value, so an Ok result shows that a plain address does not try
  // to.
  server.answer("/any", {HttpTestServer::reply(200, "not {[ a value")});
  Result2 r = finish(platform, plainCall(server.base() + "/any"));
  REQUIRE(r.isOk());
  CHECK(r.okValue().getMapZ()->length() == 1);
  CHECK(U_val::access(U_val(), r.okValue(), S::response_text.get()).toStdString() == "not {[ a value");

  // url decides where the request goes, while the presence of corvel_api_url decides that the
  // answer is read as a value. Two requests are counted because the one above this section went to
  // the same server.
  SECTION("url wins over corvel_api_url, and the answer is then read") {
    server.answer("/both", {HttpTestServer::reply(200, "{[b 2]}")});
    U_val props = plainCall(server.base() + "/both");
    props.setAtKey(U_val(S::corvel_api_url.get()), text("/never"));
    Result2 both = finish(platform, props);
    REQUIRE(both.isOk());
    CHECK(readable(both.okValue()) == "{[b 2]}");
    std::vector<ReceivedRequest> got = server.requests();
    REQUIRE(got.size() == 2);
    CHECK(got[1].path == "/both");
  }
}

TEST_CASE("Every attempt sends the same headers and body", "[http]") {
  HttpTestServer server;
  TestPlatform platform;
  server.answer("/h", {HttpTestServer::reply(200, "x")});
  struct Case {
    std::optional<std::string> postdata;
    std::string body;
  } cases[] = {{std::nullopt, ""},
               {std::string(""), ""},
               {std::string("{\"it's\":\"\\u00e9\"}"), "{\"it's\":\"\\u00e9\"}"},
               {std::string("caf\xc3\xa9"), "caf\xc3\xa9"}};
  for (const Case& c : cases) {
    // Forgets the requests of the case before, so the count of 1 below is for this case alone.
    server.clear();
    U_val props = plainCall(server.base() + "/h");
    if (c.postdata) props.setAtKey(U_val(S::postdata.get()), text(c.postdata->c_str()));
    REQUIRE(finish(platform, props).isOk());
    std::vector<ReceivedRequest> got = server.requests();
    REQUIRE(got.size() == 1);
    CHECK(got[0].method == "POST");
    CHECK(got[0].body == c.body);
    CHECK(got[0].header("Content-Length") == std::to_string(c.body.size()));
    CHECK(got[0].header("Content-Type") == std::string("application/octet-stream"));
    // With an Expect header the client could hold the body back until the server agrees to take
    // it.
    CHECK(!got[0].header("Expect"));
  }
}

TEST_CASE("A request that could not connect is retried; one that was sent is not", "[http]") {
  TestPlatform platform;
  SECTION("refused connections: five attempts, then the system's error number") {
    LogCapture log;
    Result2 r = finish(platform, plainCall("http://127.0.0.1:" + std::to_string(closedPort()) + "/x"));
    // The number is the one Linux gives for a refused connection.
    CHECK(errorMessage(r) == "Error during network request: os_errno 111");
    CHECK(countOf(log.text(), "retrying") == 4);
  }
  SECTION("a server that takes the request and never answers: one attempt, ended by the deadline") {
    HttpTestServer server;
    server.answer("/slow", {HttpTestServer::hang(5)});
    // The limit of one second ends the attempt well before the server's five are over. The request
    // had already been sent, and the server may have acted on it, so it must not go out again.
    ShortLimits limits(1);
    Result2 r = finish(platform, plainCall(server.base() + "/slow"));
    REQUIRE(!r.isOk());
    CHECK(errorMessage(r).rfind("Error during network request: ", 0) == 0);
    CHECK(server.requests().size() == 1);
  }
}

TEST_CASE("Redirects lead only to https", "[http]") {
  HttpTestServer server;
  TestPlatform platform;
  // Status 307 keeps the method and body, so following it would post the same data to the new
  // address. That address would be allowed if asked for directly, but a redirect to http is
  // refused even on this machine.
  server.answer("/moved", {HttpTestServer::redirect(307, server.base() + "/plain")});
  server.answer("/plain", {HttpTestServer::reply(200, "leaked")});
  Result2 r = finish(platform, plainCall(server.base() + "/moved"));
  REQUIRE(!r.isOk());
  std::vector<ReceivedRequest> got = server.requests();
  // One request means that the redirect was not followed and the failure not retried.
  REQUIRE(got.size() == 1);
  CHECK(got[0].path == "/moved");
}

TEST_CASE("A refused address completes Err before any transfer", "[http]") {
  TestPlatform platform;
  for (const char* url : {"http://api.example.com/x", "ftp://127.0.0.1/x", "garbage"}) {
    std::shared_ptr<U_task> task = K_httpRequest::createHttpRequest(plainCall(url));
    // No poll has run yet, so the refusal was settled while the task was being created.
    REQUIRE(task->promise_->isComplete());
    std::string message = errorMessage(task->getResult());
    INFO(message);
    CHECK((message == "Error during network request: only https addresses may be used" ||
           message == "Error during network request: the address cannot be read"));
  }
  // A number in place of the address gives an error result for either key and does not abort,
  // unlike a request with no address at all.
  for (const U_val& props : {U_val::newMap(S::url.get(), U_val(7)), U_val::newMap(S::corvel_api_url.get(), U_val(7))}) {
    CHECK(errorMessage(K_httpRequest::createHttpRequest(props)->getResult()) ==
          "Error during network request: the address is not a text");
  }
  // The policy looks at the joined address, so a base taken from the environment is held to it as
  // well.
  ScopedEnv base("CORVEL3D_API_BASE", std::string("http://api.example.com"));
  std::shared_ptr<U_task> task = K_httpRequest::createHttpRequest(apiCall("/api1/updateOrder"));
  CHECK(errorMessage(task->getResult()) == "Error during network request: only https addresses may be used");
}

TEST_CASE("A dropped task ends its transfer", "[http]") {
  HttpTestServer server;
  TestPlatform platform;
  server.answer("/slow", {HttpTestServer::hang(3)});
  std::shared_ptr<U_task> task = K_httpRequest::createHttpRequest(plainCall(server.base() + "/slow"));
  // A weak pointer, so that the test does not itself keep the promise alive and can see when it is
  // gone.
  std::weak_ptr<U_promise> promise = task->promise_;
  // Polls until the server has the request, so that the drop falls in the middle of a transfer. At
  // most 50 rounds keep a server that receives nothing from holding the test up.
  for (int i = 0; i < 50 && server.requests().empty(); ++i) {
    task->promise_->poll(10);
    usleep(10000);
  }
  CHECK(!task->promise_->isComplete());
  // The test held the only lasting reference to the task, so the promise must go with it.
  task.reset();
  CHECK(promise.expired());
  CHECK(server.requests().size() <= 1);
}

TEST_CASE("A request needs an address", "[http]") {
  // The failed check aborts the process, so it runs in a child whose end and error output can be
  // examined.
  ChildResult result = runInChild([] {
    TestPlatform platform;
    // The map has postdata but neither of the two address keys.
    K_httpRequest::createHttpRequest(U_val::newMap(S::postdata.get(), U_val(u"x")));
  });
  CHECK(result.aborted());
  CHECK(result.err.find("BAD U_VERIFY: use_url.isDefined()") != std::string::npos);
}

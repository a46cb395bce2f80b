// The session-event recorder with a fresh per-user folder and the tests' HTTP
// server as the web service: events to rows, rows to posts, what a post
// deletes, bounds, back-off, secrets, and life without a database.
#include <catch.hpp>

#include <sqlite3.h>

#include <memory>

#include "http_test_server.h"
#include "k/session/k_http_transfer.h"
#include "k/session/k_secret_redaction.h"
#include "k/session/k_session_event_recorder.h"
#include "k_test_support.h"
#include "u/text/u_reader.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val_build.h"

namespace {

const std::string kPath = "/api1/reportSessionEvents";

U_symbol* name(const char16_t* n) { return U_val(n).toSymbol(); }

// A platform with a fixed session id, a fresh per-user folder and the
// server's address.
struct Fixture {
  // The order of the members matters: the server must exist before its address is put into the
  // environment, and both variables must be set before the platform is made. Destruction runs the
  // other way round.
  ScopedEnv userDir{"CORVEL3D_USER_DIR", newScratchFolder()};
  HttpTestServer server;
  ScopedEnv base{"CORVEL3D_API_BASE", server.base()};
  TestPlatform platform;
  // Fixed ids make the stored rows predictable, so that tests can compare against "session-1".
  Fixture() { platform.setSessionIds(U_val(u"session-1"), U_val(u"machine-1"), U_val(u"build-1")); }
};

// Numbers become decimal text and other cells are taken as text, so one helper serves all columns:
// 0 is the row id, 1 the session id and 2 the JSON of the event.
std::vector<std::string> column(const U_val& rows, uint32_t index) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < rows.length(); ++i) {
    U_val cell = rows.at(U_val(int(i))).at(U_val(int(index)));
    out.push_back(cell.isInt() ? std::to_string(cell.getIntZ()) : cell.toStdString());
  }
  return out;
}

// The rows as they are in the table, oldest first.
U_val storedRows(K_sessionEventRecorder& recorder) {
  // readStoredEvents() stops at the limits of a single post, so both are raised to 2^30 for this
  // read and then put back. The read also moves highestIdRead() to the last row returned.
  int32_t saved = recorder.limits().maxRowsPerPost;
  int32_t savedBytes = recorder.limits().maxBytesPerPost;
  recorder.limits().maxRowsPerPost = 1 << 30;
  recorder.limits().maxBytesPerPost = 1 << 30;
  U_val rows = recorder.readStoredEvents();
  recorder.limits().maxRowsPerPost = saved;
  recorder.limits().maxBytesPerPost = savedBytes;
  return rows;
}

// Steps the post in flight until it ends. A post that already ended (its
// answer came within its first step) is not followed by a new one.
void finishPost(K_sessionEventRecorder& recorder) {
  // isPostInFlight() is asked first because postToNetwork() would otherwise start a new post. With
  // a pause of 1 ms after each step the loop gives up after 20 seconds or a little more, and the
  // REQUIRE then fails instead of the test hanging.
  for (int i = 0; i < 20000 && recorder.isPostInFlight() && recorder.postToNetwork(); ++i) usleep(1000);
  REQUIRE(!recorder.isPostInFlight());
}

// The event_data_json of a stored row's v.
std::string eventData(const std::string& v) {
  // Relies on event_data_json being the last key: the result runs to the end of the row, so
  // expected texts end with the closing brace. A row without the key gives an empty text.
  size_t at = v.find("\"event_data_json\":");
  return at == std::string::npos ? std::string() : v.substr(at);
}

// SQLite turns the commit into a rollback when this hook returns anything but zero.
int countCommits(void* counter) {
  ++*static_cast<int*>(counter);
  return 0;
}

}  // namespace

TEST_CASE("Recorded events become rows at the next write, in one transaction", "[recorder]") {
  Fixture f;
  K_sessionEventRecorder recorder(&f.platform);
  REQUIRE(recorder.hasDatabase());
  recorder.record(name(u"replCommand"), U_val(u"[first]"));
  recorder.record(name(u"replCommand"), U_val(u"[second]"));
  recorder.record(name(u"systemInfo"), U_val::newMap(S::name.get(), U_val(u"it's 'quoted'")));
  REQUIRE(recorder.queuedEvents().length() == 3);
  // record() only puts events into the queue; the table stays empty until flushToDatabase().
  CHECK(storedRows(recorder).length() == 0);

  int commits = 0;
  // Counts the commits on the recorder's own connection: three events have to give one. The hook
  // is taken off afterwards because it points at a local variable.
  sqlite3_commit_hook(recorder.database(), countCommits, &commits);
  recorder.flushToDatabase();
  sqlite3_commit_hook(recorder.database(), nullptr, nullptr);
  CHECK(commits == 1);
  CHECK(recorder.queuedEvents().length() == 0);

  U_val rows = storedRows(recorder);
  REQUIRE(rows.length() == 3);
  std::vector<std::string> ids = column(rows, 0);
  // Compared as numbers, because as text "10" would come before "9".
  CHECK(std::stoi(ids[0]) < std::stoi(ids[1]));
  CHECK(std::stoi(ids[1]) < std::stoi(ids[2]));
  CHECK(column(rows, 1) == std::vector<std::string>(3, "session-1"));
  std::vector<std::string> values = column(rows, 2);
  CHECK(values[0].rfind("{\"name\":\"replCommand\",\"time\":", 0) == 0);
  // The data is JSON held as a text inside JSON, so it is quoted twice: [first] becomes "[first]"
  // with quotes, and those quotes are escaped when the row is written.
  CHECK(eventData(values[0]) == "\"event_data_json\":\"\\\"[first]\\\"\"}");
  CHECK(eventData(values[1]) == "\"event_data_json\":\"\\\"[second]\\\"\"}");
  CHECK(values[2].find("\"name\":\"systemInfo\"") != std::string::npos);
  CHECK(values[2].find("it's 'quoted'") != std::string::npos);
  // The read in storedRows() has set this to the id of the newest row.
  CHECK(recorder.highestIdRead() == std::stoi(ids[2]));

  SECTION("a write with nothing queued writes nothing") {
    recorder.flushToDatabase();
    CHECK(storedRows(recorder).length() == 3);
  }
  SECTION("rows outlive the recorder") {
    // Opened while the first recorder is still alive, so two recorders have the same table open at
    // once.
    K_sessionEventRecorder later(&f.platform);
    CHECK(column(storedRows(later), 0) == ids);
  }
}

TEST_CASE("An event's data is kept whole below 262144 code units", "[recorder]") {
  Fixture f;
  K_sessionEventRecorder recorder(&f.platform);
  struct Case {
    // Counts the code units of the JSON text, not of the value. 262143 is the longest that stays
    // whole; from 262144 on the data is replaced. 2 is an empty text, of which only the quotes
    // remain.
    uint32_t jsonUnits;
    bool whole;
  } cases[] = {{262143, true}, {262144, false}, {300000, false}, {2, true}};
  for (const Case& c : cases) {
    // A text of n units is written as n + 2 with its quotes.
    std::u16string data(c.jsonUnits - 2, u'a');
    recorder.record(name(u"big"), U_val::newText(data.c_str()));
    // Index 0 is right on each pass because the flush at the end of the loop empties the queue.
    U_val queued = recorder.queuedEvents().at(U_val(0));
    U_val json = queued.at(U_val(S::event_data_json.get()));
    INFO(c.jsonUnits);
    if (c.whole) {
      CHECK(json.stringLength() == c.jsonUnits);
    } else {
      // The replacement keeps its quotes, so it is still valid JSON for whoever parses the data
      // later.
      CHECK(json.toStdString() == "\"TRUNCATED\"");
    }
    recorder.flushToDatabase();
  }
  std::vector<std::string> values = column(storedRows(recorder), 2);
  REQUIRE(values.size() == 4);
  CHECK(values[0].size() > 262143);
  CHECK(eventData(values[1]) == "\"event_data_json\":\"\\\"TRUNCATED\\\"\"}");
}

// A key counts as secret when it contains a secret word; case and separators make no difference,
// so apiKey and X-Api-Key both match.
TEST_CASE("Secrets are replaced before an event is queued", "[recorder]") {
  struct KeyCase {
    const char16_t* key;
    bool secret;
  } keys[] = {{u"password", true},     {u"Password", true},   {u"new_password", true}, {u"email", true},
              {u"userEmail", true},    {u"ticket", true},     {u"loginTicket", true},  {u"token", true},
              {u"access_token", true}, {u"apiKey", true},     {u"X-Api-Key", true},    {u"clientSecret", true},
              {u"name", false},        {u"sessionId", false}, {u"time", false},        {u"buildId", false}};
  for (const KeyCase& c : keys) {
    INFO(u8(c.key));
    CHECK(K_secretRedaction::isSecretKey(c.key) == c.secret);
  }

  // Covers each place where a key can stand: a map, a map inside a map, a map inside an array, and
  // a two-element array whose first element is the key, as in [loginTicket "T-77"].
  U_val data = U::read(
      u"{[user \"bob\"] [password \"hunter2\"] [nested {[email \"a@b.c\"] [n 1]}] "
      u"[rows [[loginTicket \"T-77\"] [size 3]]] [list [{[apiKey \"K-9\"]}]]}");
  REQUIRE(data.isMap());
  std::string before = readable(data);
  U_val cleaned = K_secretRedaction::redacted(data);
  // Redaction works on a copy; the caller's value must print the same before and after.
  CHECK(readable(data) == before);
  CHECK(readable(cleaned) ==
        "{[user \"bob\"] [password \"<redacted>\"] [nested {[email \"<redacted>\"] [n 1]}] "
        "[rows [[loginTicket \"<redacted>\"] [size 3]]] [list [{[apiKey \"<redacted>\"]}]]}");
  U_val plain = U::read(u"{[a [1 2 3]] [b \"x\"]}");
  CHECK(U_val::equalShallow(K_secretRedaction::redacted(plain), plain));

  Fixture f;
  K_sessionEventRecorder recorder(&f.platform);
  recorder.record(name(u"login"), data);
  recorder.flushToDatabase();
  // Follows the same data through record() and the flush into the table. The check for bob shows
  // that the event was cleaned and not simply dropped.
  std::string stored = column(storedRows(recorder), 2).at(0);
  for (const char* secret : {"hunter2", "a@b.c", "T-77", "K-9"}) CHECK(stored.find(secret) == std::string::npos);
  CHECK(stored.find("bob") != std::string::npos);
}

TEST_CASE("A post sends the stored rows and the service's answer decides their fate", "[recorder]") {
  Fixture f;
  K_sessionEventRecorder recorder(&f.platform);
  recorder.record(name(u"one"), U_val(1));
  recorder.record(name(u"two"), U_val(2));
  recorder.flushToDatabase();
  U_val before = storedRows(recorder);
  std::vector<std::string> postedIds = column(before, 0);

  SECTION("200 deletes the rows posted, not the rows added meanwhile") {
    // The delay keeps the post in flight while event three is recorded and written. Only the rows
    // read for the post may be deleted, so exactly that one is left.
    f.server.answer(kPath, {HttpTestServer::delayed(0.5, HttpTestServer::reply(200, "ok"))});
    REQUIRE(recorder.postToNetwork());
    recorder.record(name(u"three"), U_val(3));
    recorder.flushToDatabase();
    finishPost(recorder);
    U_val after = storedRows(recorder);
    REQUIRE(after.length() == 1);
    CHECK(column(after, 2)[0].find("\"name\":\"three\"") != std::string::npos);

    std::vector<ReceivedRequest> got = f.server.requests();
    REQUIRE(got.size() == 1);
    CHECK(got[0].method == "POST");
    CHECK(got[0].header("Content-Type") == std::string("application/octet-stream"));
    // An Expect header would let the client hold back the body until the server agrees to receive
    // it.
    CHECK(!got[0].header("Expect"));
    // The body is an object with one array of rows, each with its id as a number, the session id
    // and the event. The event is itself JSON in a text, so its quotes arrive escaped, as the next
    // check expects.
    std::string expected = "{\"events\":[[" + postedIds[0] + ",\"session-1\",";
    CHECK(got[0].body.rfind(expected, 0) == 0);
    CHECK(got[0].body.find("\\\"name\\\":\\\"two\\\"") != std::string::npos);
    CHECK(got[0].body.find("three") == std::string::npos);
  }
  SECTION("500 keeps every row and the next post sends them with the new ones") {
    // The answers are used in order: the first post gets 500 and the second 200.
    f.server.answer(kPath, {HttpTestServer::reply(500), HttpTestServer::reply(200)});
    LogCapture log;
    recorder.postToNetwork();
    finishPost(recorder);
    CHECK(log.contains("error posting session events, response code 500"));
    // Equal ids show that the rows were left in place, not deleted and written again.
    CHECK(column(storedRows(recorder), 0) == postedIds);

    recorder.record(name(u"three"), U_val(3));
    recorder.flushToDatabase();
    // A direct call posts at once, even after a failure; the waiting after failed posts applies to
    // tick(), as the timer test shows.
    recorder.postToNetwork();
    finishPost(recorder);
    CHECK(storedRows(recorder).length() == 0);
    std::vector<ReceivedRequest> got = f.server.requests();
    REQUIRE(got.size() == 2);
    CHECK(got[1].body.find("\\\"name\\\":\\\"one\\\"") != std::string::npos);
    CHECK(got[1].body.find("\\\"name\\\":\\\"three\\\"") != std::string::npos);
  }
  SECTION("no answer keeps the rows and logs nothing about a status") {
    // Set after the recorder was made and still effective, so the address is read when a post
    // starts. Nothing is expected to listen on port 1, so the transfer ends without any status.
    ScopedEnv nowhere("CORVEL3D_API_BASE", std::string("http://127.0.0.1:1"));
    LogCapture log;
    recorder.postToNetwork();
    finishPost(recorder);
    CHECK(!log.contains("error posting session events"));
    CHECK(storedRows(recorder).length() == 2);
  }
}

TEST_CASE("With no stored rows no post starts", "[recorder]") {
  Fixture f;
  K_sessionEventRecorder recorder(&f.platform);
  // False means that there was nothing to send; a tick must not start an empty post either.
  CHECK(!recorder.postToNetwork());
  recorder.tick();
  CHECK(!recorder.isPostInFlight());
  CHECK(f.server.requests().empty());
}

TEST_CASE("One post carries a bounded part of the table", "[recorder]") {
  Fixture f;
  K_sessionEventRecorder recorder(&f.platform);
  for (int i = 0; i < 5; ++i) recorder.record(name(u"e"), U_val(i));
  recorder.flushToDatabase();
  std::vector<std::string> all = column(storedRows(recorder), 0);
  REQUIRE(all.size() == 5);

  recorder.limits().maxRowsPerPost = 2;
  // Reading starts with the oldest rows, and highestIdRead() stops at the last row returned, not
  // at the last in the table.
  CHECK(column(recorder.readStoredEvents(), 0) == std::vector<std::string>(all.begin(), all.begin() + 2));
  CHECK(recorder.highestIdRead() == std::stoi(all[1]));

  recorder.limits().maxRowsPerPost = 100;
  // One byte is less than any row needs, yet the oldest row is still read. Otherwise a single row
  // above the limit would stay at the front and block all later posts.
  recorder.limits().maxBytesPerPost = 1;
  CHECK(column(recorder.readStoredEvents(), 0) == std::vector<std::string>(1, all[0]));

  // Posts of two rows each empty the table in three.
  recorder.limits().maxBytesPerPost = 1 << 20;
  recorder.limits().maxRowsPerPost = 2;
  // This one answer serves all three posts; five rows sent two at a time leave 3, 1 and 0.
  f.server.answer(kPath, {HttpTestServer::reply(200)});
  // A post may end within its first step when the answer comes at once.
  for (uint32_t left : {3u, 1u, 0u}) {
    recorder.postToNetwork();
    finishPost(recorder);
    CHECK(storedRows(recorder).length() == left);
  }
  CHECK(storedRows(recorder).length() == 0);
  CHECK(f.server.requests().size() == 3);
}

TEST_CASE("The table keeps only its newest rows within its bounds", "[recorder]") {
  Fixture f;
  K_sessionEventRecorder recorder(&f.platform);
  // Trims at each write, so that the effect shows right after the flush.
  recorder.limits().writesBetweenTrims = 1;
  recorder.limits().maxStoredRows = 3;
  for (int i = 0; i < 3; ++i) recorder.record(name(u"e"), U_val(i));
  recorder.flushToDatabase();
  // The table holds 0, 1 and 2; adding 3 and 4 makes five rows with room for three. The two oldest
  // go and 2, 3 and 4 remain.
  for (int i = 3; i < 5; ++i) recorder.record(name(u"e"), U_val(i));
  LogCapture log;
  recorder.flushToDatabase();
  std::vector<std::string> values = column(storedRows(recorder), 2);
  REQUIRE(values.size() == 3);
  CHECK(eventData(values[0]) == "\"event_data_json\":\"2\"}");
  CHECK(eventData(values[2]) == "\"event_data_json\":\"4\"}");
  CHECK(log.contains("dropped the 2 oldest rows"));

  // The row limit is raised out of the way so that only the byte limit can act. Of the four rows
  // then present just the newest fits.
  recorder.limits().maxStoredRows = 100;
  // Room for one row but not two: rows differ a little in length, as the
  // recording time prints with more or fewer digits.
  recorder.limits().maxStoredBytes = int32_t(values[2].size() + std::string("session-1").size() + 24);
  recorder.record(name(u"e"), U_val(5));
  recorder.flushToDatabase();
  CHECK(storedRows(recorder).length() == 1);
}

TEST_CASE("The queue in memory keeps no more events than the table", "[recorder]") {
  Fixture f;
  K_sessionEventRecorder recorder(&f.platform);
  recorder.limits().maxStoredRows = 3;
  for (int i = 0; i < 5; ++i) recorder.record(name(u"e"), U_val(i));
  // The bound acts within record(): events 0 and 1 are gone before anything is written, so a queue
  // that is not flushed cannot grow without end.
  REQUIRE(recorder.queuedEvents().length() == 3);
  CHECK(eventData(U::jsonified(recorder.queuedEvents().at(U_val(0)), 0).toStdString()) == "\"event_data_json\":\"2\"}");
  LogCapture log;
  recorder.flushToDatabase();
  // The capture starts after the recording, so the dropped events are reported by the flush and
  // not by record().
  CHECK(log.contains("dropped the 2 oldest queued events"));
  std::vector<std::string> values = column(storedRows(recorder), 2);
  REQUIRE(values.size() == 3);
  CHECK(eventData(values[0]) == "\"event_data_json\":\"2\"}");
}

TEST_CASE("The timer writes and posts, and backs off after failed posts", "[recorder]") {
  Fixture f;
  // Held by pointer so that the recorder can be destroyed before the platform, whose list of
  // killed timers is read at the end.
  auto recorder = std::make_unique<K_sessionEventRecorder>(&f.platform);
  // The constructor sets exactly one timer. The test takes its handler from the platform and calls
  // it directly, so no real time has to pass.
  REQUIRE(f.platform.timers.size() == 1);
  uint32_t timerId = f.platform.timers.begin()->first;
  K_eventHandlerApi* handler = f.platform.timers.begin()->second;

  // Answers come after a pause, so that each post is still in flight after
  // the tick that started it.
  f.server.answer(kPath, {HttpTestServer::delayed(0.2, HttpTestServer::reply(500))});
  recorder->record(name(u"e"), U_val(1));
  K_platformEvent event{};
  bool handled = false;
  // One timer event does both jobs: it writes the queue to the table and starts a post.
  handler->handleEvent(event, &handled);
  CHECK(recorder->queuedEvents().length() == 0);
  CHECK(recorder->isPostInFlight());

  // Ticks until the post in flight ends, then the number of posts sent.
  auto settle = [&] {
    for (int i = 0; i < 20000 && recorder->isPostInFlight(); ++i) {
      usleep(1000);
      recorder->tick();
    }
    return f.server.requests().size();
  };
  CHECK(settle() == 1);
  // Waits 1, 2, then 4 ticks after successive failures.
  for (int wait : {1, 2, 4}) {
    for (int i = 0; i < wait; ++i) {
      recorder->tick();
      CHECK(!recorder->isPostInFlight());
    }
    size_t before = f.server.requests().size();
    recorder->tick();
    CHECK(recorder->isPostInFlight());
    CHECK(settle() == before + 1);
  }
  // The fourth failure made the wait 8 ticks; a success then ends the waiting.
  f.server.answer(kPath, {HttpTestServer::delayed(0.2, HttpTestServer::reply(200))});
  int waited = 0;
  // Counts the idle ticks: the first tick is made before the first test, so after eight idle ones
  // the ninth starts the post and waited is 8. The bound of 20 keeps a recorder that never posts
  // from looping forever.
  for (recorder->tick(); !recorder->isPostInFlight() && waited < 20; recorder->tick()) ++waited;
  CHECK(waited == 8);
  settle();
  CHECK(storedRows(*recorder).length() == 0);
  // After the success no waiting is left: the very next tick writes the new event and posts it.
  recorder->record(name(u"e"), U_val(2));
  recorder->tick();
  CHECK(recorder->isPostInFlight());
  settle();

  // Destroying the recorder must kill its timer, or the platform would go on calling a handler
  // that no longer exists.
  recorder.reset();
  CHECK(f.platform.killedTimers == std::vector<uint32_t>{timerId});
}

TEST_CASE("Flushing at quit writes and posts everything within its time bound", "[recorder]") {
  Fixture f;
  K_sessionEventRecorder recorder(&f.platform);
  f.server.answer(kPath, {HttpTestServer::reply(200)});

  SECTION("queued events are written and posted") {
    recorder.record(name(u"e"), U_val(1));
    LogCapture log;
    recorder.flushToNetwork();
    CHECK(storedRows(recorder).length() == 0);
    CHECK(f.server.requests().size() == 1);
    // The first number is the pass and the second the length of the queue. Pass 0 finds one queued
    // event and pass 1 finds none.
    CHECK(log.contains("flushToNetwork() 0 events 1 curl false"));
    CHECK(log.contains("flushToNetwork() 1 events 0 curl false"));
  }
  SECTION("with an empty queue the stored rows are posted once, in one pass") {
    recorder.record(name(u"e"), U_val(1));
    recorder.flushToDatabase();
    LogCapture log;
    recorder.flushToNetwork();
    CHECK(storedRows(recorder).length() == 0);
    CHECK(f.server.requests().size() == 1);
    CHECK(log.contains("flushToNetwork() 0 events 0 curl false"));
    // With nothing queued, a second pass would have nothing to do and must not run.
    CHECK(!log.contains("flushToNetwork() 1 "));
  }
  SECTION("a service that never answers is given up on, and the rows stay") {
    // Replaces the answer set above. The server holds the request far longer than the 0.3 seconds
    // allowed for the flush, so the time bound has to end the wait.
    f.server.answer(kPath, {HttpTestServer::hang(5)});
    recorder.limits().flushSeconds = 0.3;
    recorder.record(name(u"e"), U_val(1));
    LogCapture log;
    recorder.flushToNetwork();
    // Giving up also ends the transfer. The row stays in the table because no answer confirmed it.
    CHECK(!recorder.isPostInFlight());
    CHECK(log.contains("stopped waiting"));
    CHECK(storedRows(recorder).length() == 1);
  }
}

TEST_CASE("Without a usable session.db the recorder keeps nothing and goes on", "[recorder]") {
  std::string folder = newScratchFolder();
  // The user folder is set to a regular file, so no folder or database can be made below it.
  // Fixture is not used here because it sets a folder that works.
  std::string notAFolder = folder + "/file";
  FILE* file = fopen(notAFolder.c_str(), "w");
  REQUIRE(file);
  fclose(file);
  ScopedEnv userDir("CORVEL3D_USER_DIR", notAFolder);
  TestPlatform platform;
  LogCapture log;
  K_sessionEventRecorder recorder(&platform);
  CHECK(!recorder.hasDatabase());
  CHECK(countOf(log.text(), "session events are not kept") == 1);
  recorder.record(name(u"e"), U_val(1));
  recorder.flushToDatabase();
  // The flush empties the queue even though nothing can be stored; otherwise the events would pile
  // up in memory.
  CHECK(recorder.queuedEvents().length() == 0);
  CHECK(recorder.readStoredEvents().length() == 0);
  CHECK(!recorder.postToNetwork());
  recorder.tick();
  recorder.flushToNetwork();
  // Still one message after every operation was tried: the failure is reported when the recorder
  // is made and not repeated at each write or tick.
  CHECK(countOf(log.text(), "session events are not kept") == 1);
}

TEST_CASE("Texts reach the table as parameters, never as SQL", "[recorder]") {
  Fixture f;
  // Both texts start with a quote that would end an SQL literal, one in the session id column and
  // one in the event column. Had either run as a statement, the table or the first row would be
  // gone and the count of two rows below would fail.
  f.platform.setSessionIds(U_val(u"x'); DROP TABLE session_events2; --"), U_val(u"m"), U_val(u"b"));
  K_sessionEventRecorder recorder(&f.platform);
  recorder.record(name(u"e"), U_val(u"'); DELETE FROM session_events2; --"));
  recorder.flushToDatabase();
  recorder.record(name(u"e"), U_val(u"second"));
  recorder.flushToDatabase();
  U_val rows = storedRows(recorder);
  REQUIRE(rows.length() == 2);
  CHECK(column(rows, 1)[0] == "x'); DROP TABLE session_events2; --");
  CHECK(column(rows, 2)[0].find("'); DELETE FROM session_events2; --") != std::string::npos);
}

TEST_CASE("The platform's recorder service records sessionStart first", "[recorder]") {
  Fixture f;
  // Starts from default services, so that only what installService() puts in is at work.
  f.platform.services() = K_platformServices();
  K_sessionEventRecorder::installService(f.platform.services());
  // The first event makes the recorder, and sessionStart enters its queue before the event that
  // caused it.
  f.platform.recordSessionEvent(S::replCommand.get(), U_val(u"[quit]"));
  std::shared_ptr<K_sessionEventRecorder> recorder = f.platform.sessionEventRecorder();
  REQUIRE(recorder);
  U_val queued = recorder->queuedEvents();
  REQUIRE(queued.length() == 2);
  CHECK(readable(queued.at(U_val(0)).at(U_val(S::name.get()))) == "sessionStart");
  // Compares the whole text, so the order of the three ids in sessionStart counts as well as their
  // values.
  CHECK(queued.at(U_val(0)).at(U_val(S::event_data_json.get())).toStdString() ==
        "{\"sessionId\":\"session-1\",\"machineId\":\"machine-1\",\"buildId\":\"build-1\"}");
  CHECK(readable(queued.at(U_val(1)).at(U_val(S::name.get()))) == "replCommand");
}

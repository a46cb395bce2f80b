// K_sessionEventRecorder: what happens in a session of the program (its
// start, system information, commands, recoverable failures), queued in
// memory, written once a second to session.db in the per-user folder and
// posted from there to the web service, which deletes the rows it accepted.
// Events of a session that ended without network go out in a later one.
//
// Secrets never leave the program: values under secret-looking keys are
// replaced before an event is queued. The table, one post and the wait at
// quit are bounded, and failed posts back off. Without a usable database the
// recorder keeps nothing and the program goes on.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <memory>
#include <string>

#include "k/platform/k_platform_api.h"
#include "u/value/u_val.h"

struct sqlite3;

class K_sessionEventRecorder {
 public:
  // The bounds the recorder keeps; tests make them small.
  struct Limits {
    int32_t maxRowsPerPost = 500;
    int32_t maxBytesPerPost = 1 << 20;
    // Beyond these the oldest rows are dropped.
    int32_t maxStoredRows = 20000;
    int32_t maxStoredBytes = 32 << 20;
    // After a failed post the next waits 1, 2, 4 ... up to this many ticks.
    int32_t maxBackoffTicks = 300;
    // How long flushToNetwork may take in all.
    double flushSeconds = 5.0;
    // The table is held to its bounds on opening and every this many writes.
    int32_t writesBetweenTrims = 60;
  };

  // JSON texts of this many UTF-16 code units or more are stored as
  // "\"TRUNCATED\"".
  static constexpr uint32_t kMaxEventDataUnits = 0x40000;
  static constexpr const char16_t* kPostPath = u"/api1/reportSessionEvents";

  // Opens session.db (a failure is logged once and leaves no database) and
  // starts the platform's 1 s timer whose ticks write and post.
  explicit K_sessionEventRecorder(K_platformApi* platform);
  K_sessionEventRecorder(const K_sessionEventRecorder&) = delete;
  K_sessionEventRecorder& operator=(const K_sessionEventRecorder&) = delete;
  // Abandons a post in flight (its rows stay stored); queued events are lost.
  ~K_sessionEventRecorder();

  // Queues {name time event_data_json}; nothing is written or sent here.
  // The queue holds at most limits().maxStoredRows events: beyond, the
  // oldest is dropped (the next write logs how many went).
  void record(U_symbol* eventName, const U_val& data);
  // Writes the queued events as rows in one transaction, then empties the
  // queue (also when the rows could not be written).
  void flushToDatabase();
  // The oldest stored rows, [id s v] each, as many as one post may carry;
  // highestIdRead() becomes the highest id among them (0 for none).
  U_val readStoredEvents();
  // One step of the upload; true while a post is in flight.
  bool postToNetwork();
  // Writes and sends everything, within limits().flushSeconds; the program
  // calls it when it quits.
  void flushToNetwork();
  // What the platform's timer does every second: write, then a step of the
  // upload unless failed posts make it wait.
  void tick();

  // The session id stored with each row.
  U_val sessionId() const;
  Limits& limits() { return limits_; }
  int64_t highestIdRead() const { return highestId_; }
  // The queued event maps, in recording order.
  const U_val& queuedEvents() const { return queue_; }
  bool hasDatabase() const { return session_db_ != nullptr; }
  bool isPostInFlight() const { return curl_ != nullptr; }
  // The connection, for tests that watch its statements; null without one.
  sqlite3* database() const { return session_db_; }

  // Sets the platform's makeSessionEventRecorder, recordSessionEvent and
  // sessionStartData entries; start-up calls it on
  // K_platformServices::installed().
  static void installService(K_platformServices& services);

 private:
  void openDatabase();
  bool execute(const char* sql);
  void logSqliteError();
  void dropRowsOverLimits();
  void insertQueuedEvents();
  void deletePostedRows();
  bool startPost();
  void endPost(long status);

  K_platformApi* platform_;
  U_val queue_;
  std::shared_ptr<K_platformApi::MyTimerEventHandler> timer_;
  CURLM* curl_multi_ = nullptr;
  CURL* curl_ = nullptr;
  curl_slist* headers_ = nullptr;
  int64_t highestId_ = 0;
  sqlite3* session_db_ = nullptr;
  Limits limits_;
  // Ticks to let pass before the next post, and the wait after the next failure.
  int32_t ticksToWait_ = 0;
  int32_t nextBackoff_ = 1;
  int32_t writesSinceTrim_ = 0;
  bool addressRefusalLogged_ = false;
  // Events dropped from the full queue since the last write.
  int32_t droppedQueued_ = 0;
};

// The recorder's table in session.db: opening it, writing the queue in one
// transaction, reading the oldest rows for a post, deleting what the service
// accepted and keeping the table within its bounds. Every value reaches SQL
// as a bound parameter.
#include <sqlite3.h>

#include "k/platform/k_folders.h"
#include "k/session/k_session_event_recorder.h"
#include "u/base/u_base.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val_build.h"

namespace {

const char* const kCreateTable =
    "CREATE TABLE IF NOT EXISTS session_events2 (id INTEGER PRIMARY KEY AUTOINCREMENT, s TEXT, v TEXT)";
const char* const kInsertRow = "INSERT OR REPLACE INTO session_events2 (s, v) VALUES (?1, ?2)";
const char* const kSelectRows = "SELECT id,s,v FROM session_events2 ORDER BY id LIMIT ?1";
const char* const kDeletePosted = "DELETE FROM session_events2 WHERE id <= ?1";
// Keeps the newest rows that fit both bounds: ?1 bytes, ?2 rows.
const char* const kDropOldest =
    "DELETE FROM session_events2 WHERE id IN (SELECT id FROM (SELECT id, "
    "SUM(LENGTH(CAST(s AS BLOB)) + LENGTH(CAST(v AS BLOB))) OVER (ORDER BY id DESC) AS newerBytes, "
    "ROW_NUMBER() OVER (ORDER BY id DESC) AS newerRows FROM session_events2) "
    "WHERE newerBytes > ?1 OR newerRows > ?2)";

// A prepared statement, finalised when it goes.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return rc_ == SQLITE_OK; }
  sqlite3_stmt* get() const { return stmt_; }
  bool bindText(int index, const std::string& text) {
    return sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
  }
  bool bindInt(int index, int64_t value) { return sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_;
};

U_val columnText(sqlite3_stmt* stmt, int column) {
  const char* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return U_val::newTextFromUtf8(bytes ? bytes : "", sqlite3_column_bytes(stmt, column));
}

U_val idValue(int64_t id) {
  if (id >= INT32_MIN && id <= INT32_MAX) return U_val(static_cast<int>(id));
  return U_val(static_cast<double>(id));
}

}  // namespace

void K_sessionEventRecorder::logSqliteError() {
  U_LOG(u"SQLITE_OK != rc, errmsg: ~p", U_val::newTextFromUtf8(sqlite3_errmsg(session_db_)));
}

bool K_sessionEventRecorder::execute(const char* sql) {
  if (sqlite3_exec(session_db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  logSqliteError();
  return false;
}

void K_sessionEventRecorder::openDatabase() {
  K_folders::makeUserFolders();
  U_val path = K_folders::inUserFolder(u"session.db");
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.toStdString().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    // The program goes on without a record of its sessions.
    U_LOG(u"session events are not kept: ~p: ~p", path,
          U_val::newTextFromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    sqlite3_close(db);
    return;
  }
  session_db_ = db;
  dropRowsOverLimits();
}

void K_sessionEventRecorder::flushToDatabase() {
  if (droppedQueued_ > 0) {
    U_LOG(u"session events: dropped the ~p oldest queued events to keep the queue small", U_val(droppedQueued_));
    droppedQueued_ = 0;
  }
  if (queue_.length() > 0 && session_db_ && execute("BEGIN TRANSACTION")) {
    insertQueuedEvents();
    // A transaction left open would hold every later write.
    if (!execute("END TRANSACTION")) execute("ROLLBACK TRANSACTION");
    if (++writesSinceTrim_ >= limits_.writesBetweenTrims) dropRowsOverLimits();
  }
  queue_ = U_val::newArray();
}

void K_sessionEventRecorder::insertQueuedEvents() {
  Statement insert(session_db_, kInsertRow);
  if (!insert.ok()) {
    logSqliteError();
    return;
  }
  std::string session = sessionId().toStdString();
  U_array* events = queue_.getArrayZ();
  for (uint32_t i = 0; i < events->length(); ++i) {
    std::string json = U::jsonified(events->valAtIndex(i), 0).toStdString();
    sqlite3_reset(insert.get());
    if (!insert.bindText(1, session) || !insert.bindText(2, json) || sqlite3_step(insert.get()) != SQLITE_DONE) {
      logSqliteError();
    }
  }
}

U_val K_sessionEventRecorder::readStoredEvents() {
  highestId_ = 0;
  U_val rows = U_val::newArray();
  if (!session_db_) return rows;
  Statement select(session_db_, kSelectRows);
  if (!select.ok() || !select.bindInt(1, limits_.maxRowsPerPost)) {
    logSqliteError();
    return rows;
  }
  int64_t bytes = 0;
  int rc;
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    int64_t size = sqlite3_column_bytes(select.get(), 1) + sqlite3_column_bytes(select.get(), 2);
    // One row always goes, however large, so that no row blocks the rest.
    if (rows.length() > 0 && bytes + size > limits_.maxBytesPerPost) break;
    bytes += size;
    int64_t id = sqlite3_column_int64(select.get(), 0);
    rows.push(U_val::newArray({idValue(id), columnText(select.get(), 1), columnText(select.get(), 2)}));
    if (id > highestId_) highestId_ = id;
  }
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    logSqliteError();
    highestId_ = 0;
    return U_val::newArray();
  }
  return rows;
}

void K_sessionEventRecorder::deletePostedRows() {
  Statement remove(session_db_, kDeletePosted);
  if (!remove.ok() || !remove.bindInt(1, highestId_) || sqlite3_step(remove.get()) != SQLITE_DONE) {
    logSqliteError();
  }
}

void K_sessionEventRecorder::dropRowsOverLimits() {
  writesSinceTrim_ = 0;
  Statement drop(session_db_, kDropOldest);
  if (!drop.ok() || !drop.bindInt(1, limits_.maxStoredBytes) || !drop.bindInt(2, limits_.maxStoredRows) ||
      sqlite3_step(drop.get()) != SQLITE_DONE) {
    logSqliteError();
    return;
  }
  int dropped = sqlite3_changes(session_db_);
  if (dropped > 0) U_LOG(u"session events: dropped the ~p oldest rows to keep the table small", U_val(dropped));
}

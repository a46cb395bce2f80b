// The recorder's life, its queue, its timer and the flush at quit.
#include "k/session/k_session_event_recorder.h"

#include <sqlite3.h>

#include <string>

#include "k/session/k_http_transfer.h"
#include "k/session/k_secret_redaction.h"
#include "k/session/k_session_log.h"
#include "u/base/u_base.h"
#include "u/base/u_log.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val_build.h"

namespace {

uint32_t textUnits(const U_val& text) {
  if (text.isArray()) return text.stringLength();
  const char16_t* wcs = text.getWcsPermissive();
  return wcs ? static_cast<uint32_t>(std::char_traits<char16_t>::length(wcs)) : 0;
}

}  // namespace

K_sessionEventRecorder::K_sessionEventRecorder(K_platformApi* platform)
    : platform_(platform), queue_(U_val::newArray()) {
  openDatabase();
  timer_ = platform_->newRepeatingTimer(1.0, [this](const K_platformEvent&) { tick(); });
  curl_multi_ = curl_multi_init();
  U_VERIFY(curl_multi_);
}

K_sessionEventRecorder::~K_sessionEventRecorder() {
  timer_.reset();
  K_http::releaseTransfer(curl_multi_, &curl_);
  curl_multi_cleanup(curl_multi_);
  if (headers_) curl_slist_free_all(headers_);
  if (session_db_) sqlite3_close(session_db_);
}

void K_sessionEventRecorder::record(U_symbol* eventName, const U_val& data) {
  U_val json = U::jsonified(K_secretRedaction::redacted(data), 0);
  if (textUnits(json) >= kMaxEventDataUnits) json = U_val::newText(u"\"TRUNCATED\"");
  // The queue keeps no more than the table would: when its writes cannot
  // keep up (or there is no database), the oldest events go first.
  if (limits_.maxStoredRows > 0 && queue_.length() >= uint32_t(limits_.maxStoredRows)) {
    queue_.getArrayZ()->popFront();
    ++droppedQueued_;
  }
  queue_.push(U_val::newMap({U_val(S::name.get()), U_val(eventName), U_val(S::n_time.get()), U_val(U::nowSeconds()),
                             U_val(S::event_data_json.get()), json}));
}

U_val K_sessionEventRecorder::sessionId() const {
  U_val id;
  K_sessionId::sessionInfo(*platform_, &id);
  return id;
}

void K_sessionEventRecorder::tick() {
  flushToDatabase();
  if (!curl_ && ticksToWait_ > 0) {
    --ticksToWait_;
    return;
  }
  postToNetwork();
}

void K_sessionEventRecorder::flushToNetwork() {
  double deadline = U::nowSeconds() + limits_.flushSeconds;
  for (int pass = 0; pass < 100; ++pass) {
    uint32_t queued = queue_.length();
    bool inFlight = curl_ != nullptr;
    U_LOG(u"flushToNetwork() ~p events ~p curl ~p", U_val(pass), U_val(int(queued)), U_val(inFlight));
    flushToDatabase();
    bool posting = postToNetwork();
    while (posting && U::nowSeconds() < deadline) {
      platform_->sleep(10);
      posting = postToNetwork();
    }
    if (posting) {
      // The program is ending: the rows stay stored for the next session.
      K_http::releaseTransfer(curl_multi_, &curl_);
      U_LOG(u"flushToNetwork() stopped waiting for the post after ~p s", U_val(limits_.flushSeconds));
      return;
    }
    if (queued == 0 && !inFlight) return;
    if (U::nowSeconds() >= deadline) return;
  }
}

void K_sessionEventRecorder::installService(K_platformServices& services) {
  services.makeSessionEventRecorder = [](K_platformApi* platform) {
    return std::make_shared<K_sessionEventRecorder>(platform);
  };
  services.recordSessionEvent = [](K_sessionEventRecorder& recorder, U_symbol* eventName, const U_val& data) {
    recorder.record(eventName, data);
  };
  services.sessionStartData = K_sessionId::sessionStartData;
}

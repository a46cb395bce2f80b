// The upload of stored session events: one post at a time, advanced by one
// step of the transfer per call, rows deleted once the service accepted them.
#include <algorithm>

#include "k/session/k_http_transfer.h"
#include "k/session/k_session_event_recorder.h"
#include "k/session/k_web_service.h"
#include "u/base/u_base.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val_build.h"

bool K_sessionEventRecorder::startPost() {
  U_val rows = readStoredEvents();
  if (rows.length() == 0) return false;
  std::string body = U::jsonified(U_val::newMap(S::events.get(), rows), 0).toStdString();
  std::string url = K_webService::apiUrlFor(kPostPath).toStdString();
  std::string refusal;
  if (K_http::checkAddress(url, &refusal) != Ok) {
    if (!addressRefusalLogged_) U_LOG(u"session events are not posted: ~p", U_val::newTextFromUtf8(refusal.c_str()));
    addressRefusalLogged_ = true;
    endPost(0);
    return false;
  }
  if (!headers_) headers_ = K_http::newPostHeaders();
  curl_ = K_http::newPostHandle(url, body, headers_);
  U_VERIFY(curl_);
  curl_easy_setopt(curl_, CURLOPT_FAILONERROR, 1L);
  int rc = curl_multi_add_handle(curl_multi_, curl_);
  U_VERIFY(rc == CURLE_OK);
  return true;
}

// After a failed post the next waits twice as long as the last, up to the
// limit, so that a service in trouble is not called every second.
void K_sessionEventRecorder::endPost(long status) {
  if (status == 200) {
    ticksToWait_ = 0;
    nextBackoff_ = 1;
    return;
  }
  ticksToWait_ = nextBackoff_;
  nextBackoff_ = std::min(nextBackoff_ * 2, limits_.maxBackoffTicks);
}

bool K_sessionEventRecorder::postToNetwork() {
  if (!curl_ && !startPost()) return false;
  int running = 0;
  int rc = curl_multi_perform(curl_multi_, &running);
  U_VERIFY(rc == CURLE_OK);
  if (running > 0) return true;
  K_http::Outcome outcome;
  U_VERIFY(K_http::readOutcome(curl_multi_, curl_, &outcome) == Ok);
  K_http::releaseTransfer(curl_multi_, &curl_);
  if (outcome.status == 200) {
    deletePostedRows();
  } else if (outcome.status != 0) {
    U_LOG(u"error posting session events, response code ~p", U_val(int(outcome.status)));
  }
  endPost(outcome.status);
  return false;
}

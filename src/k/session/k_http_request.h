// The state of one HTTP request made by K_platformApi::createHttpRequest: the
// address and body, the attempts made, the transfer's handles and the answer
// collected so far. The task's step function holds it; releasing it ends the
// transfer.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <string>

#include "k/session/k_http_transfer.h"
#include "u/script/u_task.h"
#include "u/value/u_val.h"

struct K_httpRequestState {
  std::string url;       // UTF-8
  std::string postdata;  // UTF-8
  bool isApiCall = false;
  int32_t attempts = 0;
  int32_t maxAttempts = 5;
  CURLM* curl_multi = nullptr;
  CURL* curl = nullptr;
  curl_slist* headers = nullptr;
  std::string response;

  K_httpRequestState() = default;
  K_httpRequestState(const K_httpRequestState&) = delete;
  K_httpRequestState& operator=(const K_httpRequestState&) = delete;
  ~K_httpRequestState();
};

namespace K_httpRequest {

// What to do with an attempt that ended: try again, or complete with the
// result.
struct Verdict {
  bool retry = false;
  Result2 result = Result2::Ok(U_val());
};
// Judges the attempt from what the transfer reported and the answer's body.
// The state is only read.
Verdict judge(const K_httpRequestState& state, const K_http::Outcome& outcome);

// The Err value {errorMessageBig "Error during network request: ..."}.
U_val networkError(const U_val& detail);

}  // namespace K_httpRequest

// HTTP requests that answer a task, and the state of one request: the
// address and body, the attempts made, the transfer's handles and the answer
// collected so far. The task's step function holds it; releasing it ends the
// transfer.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <memory>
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
  // An answer longer than this ends the transfer as failed: no service
  // reply is that large, and it would all be held and read as a value.
  size_t maxResponseBytes = size_t(64) << 20;
  // Set when the answer passed maxResponseBytes (announced or received).
  bool responseTooLarge = false;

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

// A POST of properties' postdata (absent: an empty body) to its url, or to
// the web service's address of its corvel_api_url path, whose answer is then
// read as a value. The task's steps run the transfer without blocking; its
// promise completes with the answer, or Err {errorMessageBig ...}.
std::shared_ptr<U_task> createHttpRequest(const U_val& properties);
// The transfer's write callback: appends to the state's answer.
size_t appendHttpResponse(char* bytes, size_t size, size_t count, void* state);
// A new transfer of the state's request, counted as one more attempt.
void setUpHttpAttempt(K_httpRequestState* state);

}  // namespace K_httpRequest

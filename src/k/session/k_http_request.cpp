// HTTP requests as cooperative tasks: each step lets the library do what
// network work it can and returns, so the UI thread never waits on the
// network. A request is tried again from scratch only when doing so cannot
// make the server act twice (nothing was sent) or when the server answered
// with an error of its own (5xx).
#include "k/session/k_http_request.h"

#include <algorithm>

#include "k/platform/k_platform_api.h"
#include "k/session/k_web_service.h"
#include "u/base/u_base.h"
#include "u/text/u_reader.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val_build.h"

namespace {

// The status with which the web service reports an error of the request
// itself: never tried again.
constexpr long kServiceErrorStatus = 598;
// How much of an unreadable answer the log shows.
constexpr size_t kLoggedAnswerBytes = 200;

Result2 errorFromBody(long status, const std::string& body) {
  U_val parsed = U::read(U_val::newTextFromUtf8(body.data(), static_cast<int>(body.size())));
  if (parsed.isMap()) {
    U_val errorResult = U_val::access(U_val(), parsed, S::errorResult.get());
    if (errorResult.isDefined()) return Result2::Err(errorResult);
  }
  return Result2::Err(K_httpRequest::networkError(U_val::newFormatted(u"response_code ~p", U_val(int(status)))));
}

Result2 noAnswerError(const K_http::Outcome& outcome) {
  if (outcome.osErrno != 0) {
    return Result2::Err(K_httpRequest::networkError(U_val::newFormatted(u"os_errno ~p", U_val(int(outcome.osErrno)))));
  }
  if (outcome.result == CURLE_OK) {
    return Result2::Err(K_httpRequest::networkError(U_val::newFormatted(u"response_code ~p", U_val(0))));
  }
  return Result2::Err(K_httpRequest::networkError(U_val::newTextFromUtf8(curl_easy_strerror(outcome.result))));
}

Result2 answerOfApiCall(const std::string& body) {
  U_val text = U_val::newTextFromUtf8(body.data(), static_cast<int>(body.size()));
  U_val value = U::read(text);
  if (value.isDefined()) return Result2::Ok(value);
  // The answer may be long or carry what the user sent: its start is enough.
  size_t shown = std::min(body.size(), kLoggedAnswerBytes);
  U_LOG(u"could not parse response_object from text (~p bytes):\n~p", U_val(int(body.size())),
        U_val::newTextFromUtf8(body.data(), static_cast<int>(shown)));
  return Result2::Err(K_httpRequest::networkError(U_val(u"could not parse Corvel API server response")));
}

// One step of a request; the promise is weak so that a dropped task ends the
// request.
bool stepRequest(const std::weak_ptr<U_promise>& weakPromise, const std::shared_ptr<K_httpRequestState>& state) {
  std::shared_ptr<U_promise> promise = weakPromise.lock();
  if (!promise || promise->isComplete() || !state->curl) return true;
  int running = 0;
  int rc = curl_multi_perform(state->curl_multi, &running);
  U_VERIFY(rc == CURLE_OK);
  if (running > 0) return true;
  K_http::Outcome outcome;
  U_VERIFY(K_http::readOutcome(state->curl_multi, state->curl, &outcome) == Ok);
  K_http::releaseTransfer(state->curl_multi, &state->curl);
  K_httpRequest::Verdict verdict = K_httpRequest::judge(*state, outcome);
  if (verdict.retry) {
    U_LOG(u"retrying");
    K_httpRequest::setUpHttpAttempt(state.get());
  } else {
    // The answer has been read into the result: its bytes (up to the cap)
    // need not live as long as the task does.
    std::string().swap(state->response);
    promise->complete(verdict.result);
  }
  return true;
}

}  // namespace

K_httpRequestState::~K_httpRequestState() {
  if (curl_multi) K_http::releaseTransfer(curl_multi, &curl);
  if (curl_multi) curl_multi_cleanup(curl_multi);
  if (headers) curl_slist_free_all(headers);
}

U_val K_httpRequest::networkError(const U_val& detail) {
  return U_val::newMap(S::errorMessageBig.get(), U_val::newFormatted(u"Error during network request: ~p", detail));
}

K_httpRequest::Verdict K_httpRequest::judge(const K_httpRequestState& state, const K_http::Outcome& outcome) {
  Verdict verdict;
  bool attemptsLeft = state.attempts < state.maxAttempts;
  // Asking again would bring the same answer: it is refused at once.
  if (state.responseTooLarge || outcome.result == CURLE_FILESIZE_EXCEEDED) {
    verdict.result = Result2::Err(K_httpRequest::networkError(
        U_val::newFormatted(u"the answer is larger than ~p MB", U_val(int(state.maxResponseBytes >> 20)))));
    return verdict;
  }
  if (outcome.result != CURLE_OK || outcome.status == 0) {
    // No complete answer. Only a request that never left may go again: one
    // that was sent may have been carried out.
    verdict.retry = attemptsLeft && outcome.bytesSent == 0;
    if (!verdict.retry) verdict.result = noAnswerError(outcome);
    return verdict;
  }
  if (outcome.status == 200) {
    verdict.result = state.isApiCall
                         ? answerOfApiCall(state.response)
                         : Result2::Ok(U_val::newMap(
                               S::response_text.get(),
                               U_val::newTextFromUtf8(state.response.data(), static_cast<int>(state.response.size()))));
    return verdict;
  }
  // The server's own failures may pass; its verdicts on the request do not.
  verdict.retry = attemptsLeft && outcome.status >= 500 && outcome.status != kServiceErrorStatus;
  if (!verdict.retry) verdict.result = errorFromBody(outcome.status, state.response);
  return verdict;
}

size_t K_httpRequest::appendHttpResponse(char* bytes, size_t size, size_t count, void* state) {
  auto* request = static_cast<K_httpRequestState*>(state);
  if (request->response.size() + size * count > request->maxResponseBytes) {
    request->responseTooLarge = true;
    return 0;
  }
  request->response.append(bytes, size * count);
  return size * count;
}

void K_httpRequest::setUpHttpAttempt(K_httpRequestState* state) {
  state->response.clear();
  state->responseTooLarge = false;
  if (!state->headers) state->headers = K_http::newPostHeaders();
  state->curl = K_http::newPostHandle(state->url, state->postdata, state->headers);
  U_VERIFY(state->curl);
  curl_easy_setopt(state->curl, CURLOPT_WRITEFUNCTION, &K_httpRequest::appendHttpResponse);
  curl_easy_setopt(state->curl, CURLOPT_WRITEDATA, state);
  // An answer whose announced length is past the cap is refused before any
  // of it arrives; one without a length stops at the cap as it comes.
  curl_easy_setopt(state->curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(state->maxResponseBytes));
  int rc = curl_multi_add_handle(state->curl_multi, state->curl);
  U_VERIFY(rc == CURLE_OK);
  ++state->attempts;
}

std::shared_ptr<U_task> K_httpRequest::createHttpRequest(const U_val& properties) {
  std::shared_ptr<U_task> task = U_task::makeShared();
  auto state = std::make_shared<K_httpRequestState>();
  U_val url = U_val::access(U_val(), properties, S::url.get());
  U_val apiPath = U_val::access(U_val(), properties, S::corvel_api_url.get());
  U_val postdata = U_val::access(U_val(), properties, S::postdata.get());
  U_val use_url = url;
  if (use_url.isUndefined() && apiPath.isDefined()) {
    use_url = apiPath.getWcsPermissive() ? K_webService::apiUrlFor(apiPath.getWcsPermissive()) : U_val(1);
  }
  U_VERIFY(use_url.isDefined());
  if (!use_url.getWcsPermissive()) {
    task->promise_->complete(Result2::Err(K_httpRequest::networkError(U_val(u"the address is not a text"))));
    return task;
  }
  state->url = use_url.toStdString();
  if (postdata.isDefined()) state->postdata = postdata.toStdString();
  state->isApiCall = apiPath.isDefined();
  std::string refusal;
  if (K_http::checkAddress(state->url, &refusal) != Ok) {
    task->promise_->complete(Result2::Err(K_httpRequest::networkError(U_val::newTextFromUtf8(refusal.c_str()))));
    return task;
  }
  state->curl_multi = curl_multi_init();
  U_VERIFY(state->curl_multi);
  setUpHttpAttempt(state.get());
  std::weak_ptr<U_promise> promise = task->promise_;
  task->setStepFunction([promise, state] { return stepRequest(promise, state); });
  return task;
}

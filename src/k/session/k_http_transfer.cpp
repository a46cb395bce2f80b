// The library's one-time set-up, the address policy, and the handle set-up
// every POST of the program shares.
#include "k/session/k_http_transfer.h"

#include <mutex>

#include "u/base/u_base.h"

namespace {

void initLibraryOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isLoopbackHost(const std::string& host) {
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host == "::1";
}

// Discards an answer nobody reads.
size_t discardBytes(char*, size_t size, size_t count, void*) { return size * count; }

std::string urlPart(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text) return std::string();
  std::string out(text);
  curl_free(text);
  return out;
}

}  // namespace

K_http::Limits& K_http::limits() {
  static Limits table;
  return table;
}

int K_http::checkAddress(const std::string& url, std::string* reason) {
  initLibraryOnce();
  CURLU* parsed = curl_url();
  if (!parsed) {
    *reason = "the address cannot be read";
    return 1;
  }
  int status = 1;
  if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
    *reason = "the address cannot be read";
  } else {
    std::string scheme = urlPart(parsed, CURLUPART_SCHEME);
    if (scheme == "https" || (scheme == "http" && isLoopbackHost(urlPart(parsed, CURLUPART_HOST)))) {
      status = 0;
    } else {
      *reason = "only https addresses may be used";
    }
  }
  curl_url_cleanup(parsed);
  return status;
}

curl_slist* K_http::newPostHeaders() {
  curl_slist* headers = curl_slist_append(nullptr, "Expect:");
  U_VERIFY(headers);
  curl_slist* more = curl_slist_append(headers, "Content-Type: application/octet-stream");
  U_VERIFY(more);
  return more;
}

void K_http::setTransferRules(CURL* curl, const std::string& url) {
  initLibraryOnce();
  const Limits& l = limits();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  // A redirect must not take the body or its answer off an encrypted link.
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_HEADER, 0L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discardBytes);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, l.connectSeconds);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, l.lowSpeedBytes);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, l.lowSpeedSeconds);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, l.totalSeconds);
  // Host names are resolved on the library's own thread; no signals.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
}

CURL* K_http::newPostHandle(const std::string& url, const std::string& body, curl_slist* headers) {
  initLibraryOnce();
  CURL* curl = curl_easy_init();
  if (!curl) return nullptr;
  setTransferRules(curl, url);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
  return curl;
}

int K_http::readOutcome(CURLM* multi, CURL* curl, Outcome* out) {
  int waiting = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &waiting)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == curl) out->result = message->data.result;
  }
  curl_off_t uploaded = 0;
  long requestBytes = 0;
  if (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &out->status) != CURLE_OK) return 1;
  if (curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &out->osErrno) != CURLE_OK) return 1;
  if (curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &uploaded) != CURLE_OK) return 1;
  if (curl_easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &requestBytes) != CURLE_OK) return 1;
  out->bytesSent = static_cast<long long>(uploaded) + requestBytes;
  return 0;
}

void K_http::releaseTransfer(CURLM* multi, CURL** curl) {
  if (!*curl) return;
  curl_multi_remove_handle(multi, *curl);
  curl_easy_cleanup(*curl);
  *curl = nullptr;
}

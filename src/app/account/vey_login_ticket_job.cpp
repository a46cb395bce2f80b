// The sign-in request, run to its end on the calling thread. Redirects are
// followed here, one address at a time, so that each new address is checked
// against the program's address rules before the body goes there.
#include "app/account/vey_login_ticket_job.h"

#include <curl/curl.h>

#include <cctype>

#include "k/platform/k_platform_api.h"
#include "k/session/k_http_transfer.h"
#include "k/session/k_session_log.h"
#include "k/session/k_web_service.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/text/u_reader.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val_build.h"

namespace {

constexpr int kMaxRedirects = 10;

bool isHttps(const std::string& url) {
  static const char prefix[] = "https://";
  if (url.size() < sizeof prefix - 1) return false;
  for (size_t i = 0; i + 1 < sizeof prefix; ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
  return true;
}

// A redirect may lead only where a request may go, and never from an
// encrypted address to a plain one.
bool mayFollow(const std::string& from, const std::string& to) {
  std::string reason;
  if (K_http::checkAddress(to, &reason) != Ok) return false;
  return isHttps(to) || !isHttps(from);
}

U_val couldNotParse() {
  return U_val::newMap(S::errorMessageBig.get(),
                       U_val::newText(u"Error getting login ticket:  Could not parse server response."));
}

const char* const kTooLarge = "the answer is larger than 1 MB";

// The reply's body, or the error map of a transfer that failed.
struct Exchange {
  std::string body;
  U_val error;
};

Exchange exchange(const std::string& url, const std::string& body) {
  Exchange out;
  std::string reason;
  if (K_http::checkAddress(url, &reason) != Ok) {
    out.error = Vey_getLoginTicketJob::curlErrorMap(CURLE_UNSUPPORTED_PROTOCOL, reason.c_str());
    return out;
  }
  curl_slist* headers = K_http::newPostHeaders();
  std::string address = url;
  bool post = true;
  for (int hop = 0;; ++hop) {
    CURL* curl = K_http::newPostHandle(address, post ? body : std::string(), headers);
    if (!curl) {
      out.error = Vey_getLoginTicketJob::curlErrorMap(CURLE_FAILED_INIT, nullptr);
      break;
    }
    if (!post) curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Vey_getLoginTicketJob::receiveBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out.body);
    // A reply that announces a longer body is refused before any of it.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(Vey_getLoginTicketJob::kMaxReplyBytes));
    out.body.clear();
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    char* location = nullptr;
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
    const std::string next = location ? location : "";
    curl_easy_cleanup(curl);
    // Only the write callback's refusal makes a write error here.
    if (code == CURLE_FILESIZE_EXCEEDED || code == CURLE_WRITE_ERROR) {
      out.body = std::string();
      out.error = Vey_getLoginTicketJob::curlErrorMap(CURLE_FILESIZE_EXCEEDED, kTooLarge);
      break;
    }
    if (code != CURLE_OK) {
      out.error = Vey_getLoginTicketJob::curlErrorMap(code, nullptr);
      break;
    }
    if (status < 300 || status >= 400 || next.empty()) break;
    if (hop >= kMaxRedirects) {
      out.error = Vey_getLoginTicketJob::curlErrorMap(CURLE_TOO_MANY_REDIRECTS, nullptr);
      break;
    }
    if (!mayFollow(address, next)) {
      out.error = Vey_getLoginTicketJob::curlErrorMap(CURLE_UNSUPPORTED_PROTOCOL, nullptr);
      break;
    }
    // As the library itself does: only 307 and 308 repeat the POST.
    if (status != 307 && status != 308) post = false;
    address = next;
  }
  curl_slist_free_all(headers);
  return out;
}

}  // namespace

size_t Vey_getLoginTicketJob::receiveBytes(char* data, size_t size, size_t count, void* buffer) {
  auto* body = static_cast<std::string*>(buffer);
  if (size * count > kMaxReplyBytes - body->size()) return 0;
  body->append(data, size * count);
  return size * count;
}

namespace {

constexpr int kMaxScrubDepth = 64;

U_val scrubbed(const U_val& value, const std::u16string& password, int depth) {
  if (depth >= kMaxScrubDepth) return U_val::newText(u"<redacted>");
  if (value.isMap()) {
    U_val copy = U_val::newMap();
    for (U_mapIterator it = value.getMapZ()->begin(); !it.atEnd(); it.next())
      copy.setAtKey(scrubbed(it.getKey(), password, depth + 1), scrubbed(it.getValue(), password, depth + 1));
    return copy;
  }
  if (value.isArray() && value.getArrayZ()->kind() == U_array::KindValues) {
    U_val copy = U_val::newArray();
    U_array* array = value.getArrayZ();
    for (uint32_t i = 0; i < array->length(); ++i) copy.push(scrubbed(array->valAtIndex(i), password, depth + 1));
    return copy;
  }
  const char16_t* units = value.getWcsPermissive();
  if (!units) return value;
  std::u16string text(units);
  if (text.find(password) == std::u16string::npos) return value;
  for (size_t at = text.find(password); at != std::u16string::npos; at = text.find(password, at + 10))
    text.replace(at, password.size(), u"<redacted>");
  return U_val::newText(text.c_str());
}

}  // namespace

U_val Vey_getLoginTicketJob::withoutPassword(const U_val& value, const U_val& password) {
  const char16_t* units = password.getWcsPermissive();
  return units && *units ? scrubbed(value, units, 0) : value;
}

U_val Vey_getLoginTicketJob::curlErrorMap(int code, const char* detail) {
  const char* text = detail ? detail : curl_easy_strerror(static_cast<CURLcode>(code));
  return U_val::newMap({U_val(S::t.get()), U_val(S::CurlError.get()), U_val(S::res.get()), U_val(code),
                        U_val(S::errorMessageBig.get()),
                        U_val::newFormatted(u"Error getting login ticket: ~p", U_val::newTextFromUtf8(text))});
}

std::string Vey_getLoginTicketJob::requestBody(K_platformApi* platform, const U_val& email, const U_val& password) {
  U_val systemInfo, machineId, buildId;
  if (platform) {
    platform->systemInfo(&systemInfo);
    K_sessionId::machineInfo(*platform, &machineId);
    K_sessionId::buildId(*platform, &buildId);
  }
  U_val request =
      U_val::newMap({U_val(S::email.get()), email, U_val(S::password.get()), password, U_val(S::machine_id.get()),
                     machineId, U_val(S::system_info.get()), systemInfo, U_val(S::build_id.get()), buildId});
  return U::printified(request).toStdString();
}

U_val Vey_getLoginTicketJob::settleReply(const std::string& body, bool* success) {
  *success = false;
  U_val text = U_val::newTextFromUtf8(body.data(), static_cast<int>(body.size()));
  U_val reply;
  const char16_t* units = text.getWcsPermissive();
  if (!units || U::readStatus(units, &reply) != Ok || !reply.isMap()) return couldNotParse();
  U_map* map = reply.getMapZ();
  if (map->containsKey(S::errorResult.get())) return map->valAtKey(S::errorResult.get());
  if (map->containsKey(S::successResult.get())) {
    *success = true;
    return map->valAtKey(S::successResult.get());
  }
  return couldNotParse();
}

Vey_getLoginTicketJob::Vey_getLoginTicketJob(K_platformApi* platform, const U_val& email, const U_val& password) {
  const std::string body = requestBody(platform, email, password);
  const std::string url = K_webService::apiUrlFor(u"/api1/getLoginTicket").toStdString();
  Exchange reply = exchange(url, body);
  if (reply.error.isDefined()) {
    setError(withoutPassword(reply.error, password));
    return;
  }
  bool success = false;
  U_val result = settleReply(reply.body, &success);
  if (success) setSuccess(result);
  else setError(withoutPassword(result, password));
}

// The download of one address into one file, checked and saved safely.
#include "app/network/vey_download_url.h"

#include <curl/curl.h>

#include <cstring>

#include "k/files/k_safe_save.h"
#include "k/session/k_http_transfer.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"
#include "u/value/u_val.h"

namespace {

struct Received {
  std::string bytes;
  bool tooLarge = false;
};

size_t appendReceived(char* data, size_t size, size_t count, void* target) {
  auto* received = static_cast<Received*>(target);
  if (received->bytes.size() + size * count > Vey_download::kMaxDownloadBytes) {
    received->tooLarge = true;
    return 0;
  }
  received->bytes.append(data, size * count);
  return size * count;
}

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

std::string Vey_download::percentEncoded(const std::u16string& text, const char* alsoLiteral) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : U_string::toUtf8String(text.c_str(), text.size())) {
    if (isUnreserved(c) || (c && std::strchr(alsoLiteral, c))) {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::u16string Vey_download::redactedAddress(const std::u16string& address) {
  std::u16string out = address;
  for (size_t at = 0; (at = out.find(u"key=", at)) != std::u16string::npos; at += 4) {
    if (at == 0 || (out[at - 1] != u'?' && out[at - 1] != u'&')) continue;
    size_t end = out.find_first_of(u"&#", at + 4);
    out.replace(at + 4, (end == std::u16string::npos ? out.size() : end) - (at + 4), u"<redacted>");
  }
  return out;
}

int Vey_download::download_url(K_platformApi* platform, const std::u16string& address, const char16_t* pathname) {
  U_LOG(u"download_url() downloading ~p to ~p", U_val::newText(redactedAddress(address).c_str()), U_val(pathname));
  std::string url = U_string::toUtf8String(address.c_str(), address.size());
  std::string refusal;
  if (K_http::checkAddress(url, &refusal) != Ok) {
    U_LOG(u"download_url() refused: ~p", U_val::newTextFromUtf8(refusal.c_str()));
    return 1;
  }
  CURL* curl = curl_easy_init();
  if (!curl) {
    U_LOG(u"download_url() has no transfer handle");
    return 1;
  }
  Received received;
  K_http::setTransferRules(curl, url);
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &appendReceived);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
  CURLcode result = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  if (result != CURLE_OK || status != 200) {
    U_LOG(u"download_url() failed: status ~p, ~p", U_val(int32_t(status)),
          U_val::newTextFromUtf8(received.tooLarge ? "answer too large" : curl_easy_strerror(result)));
    return 1;
  }
  const std::string target = K_safeSave::systemPathname(platform, pathname);
  const std::string temporary = K_safeSave::temporaryPathname(platform, pathname);
  if (K_safeSave::prepareTemporary(temporary, target) != Ok ||
      K_safeSave::writeNewFile(temporary, reinterpret_cast<const uint8_t*>(received.bytes.data()),
                               received.bytes.size(), K_safeSave::modeFor(target)) != Ok ||
      K_safeSave::commit(temporary, target) != Ok) {
    U_LOG(u"download_url() could not write ~p", U_val(pathname));
    return 1;
  }
  return Ok;
}

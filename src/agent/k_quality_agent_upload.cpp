// The credentials' file and shapes, the form POST on libcurl's MIME
// interface under the transfer rules every request of the program keeps,
// and the local copy when there is nothing to post with.
#include "agent/k_quality_agent_upload.h"

#include <curl/curl.h>

#include "k/files/k_safe_save.h"
#include "k/platform/k_folders.h"
#include "k/platform/k_platform_api.h"
#include "k/session/k_http_transfer.h"
#include "k/util/k_fireworks_util.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

bool isBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// The text under the key, when there is one.
bool textAt(U_map* map, U_symbol* key, std::string* out) {
  const char16_t* text = nullptr;
  if (map->getWcsAtKey(key, &text) != Ok || !text) return false;
  *out = U_string::toUtf8String(text);
  return true;
}

// The file's map: the readable form {[key value] ...}, or the same entries
// written flat, {key value ...}, read as such. Undefined otherwise.
U_val settingsMap(const char16_t* fileText) {
  if (!fileText) return U_val();
  U_val value;
  if (U::readStatus(fileText, &value) == Ok && value.isMap()) return value;
  std::u16string text = U_string::fromUtf8String(trimStdString(U_string::toUtf8String(fileText)));
  if (text.size() < 2 || text.front() != u'{' || text.back() != u'}') return U_val();
  std::u16string asArray = u"[" + text.substr(1, text.size() - 2) + u"]";
  if (U::readStatus(asArray.c_str(), &value) != Ok || !value.isArray()) return U_val();
  U_array* entries = value.getArrayZ();
  if (entries->length() % 2 != 0) return U_val();
  U_val map = U_val::newMap();
  for (uint32_t i = 0; i < entries->length(); i += 2) {
    U_val key = entries->elementAsValue(i);
    if (!key.isSymbol()) return U_val();
    map.setAtKey(key, entries->elementAsValue(i + 1));
  }
  return map;
}

// Ends the transfer's objects whatever happened.
struct Transfer {
  CURL* curl = nullptr;
  curl_mime* form = nullptr;
  ~Transfer() {
    if (form) curl_mime_free(form);
    if (curl) curl_easy_cleanup(curl);
  }
};

void addPart(curl_mime* form, const char* name, const std::string& data) {
  curl_mimepart* part = curl_mime_addpart(form);
  if (!part) die("mime");
  curl_mime_name(part, name);
  curl_mime_data(part, data.data(), data.size());
}

}  // namespace

const char16_t* const K_qualityAgentUpload::kSettingsFileName = u"crash_upload.txt";

bool K_qualityAgentUpload::isAccessKeyId(const std::string& text) {
  if (text.size() != 20) return false;
  for (char c : text)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

bool K_qualityAgentUpload::isBase64OfLength(const std::string& text, size_t length) {
  if (text.size() != length || length % 4 != 0) return false;
  size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  for (size_t i = 0; i < text.size() - padding; ++i)
    if (!isBase64Char(text[i])) return false;
  return true;
}

int K_qualityAgentUpload::parseCredentials(const char16_t* fileText, Credentials* out, std::string* reason) {
  U_val value = settingsMap(fileText);
  if (!value.isMap()) {
    *reason = "it does not read as a map";
    return 1;
  }
  U_map* map = value.getMapZ();
  Credentials found;
  if (!textAt(map, S::AWSAccessKeyId.get(), &found.accessKeyId) || !isAccessKeyId(found.accessKeyId)) {
    *reason = "AWSAccessKeyId is not 20 upper-case letters or digits";
    return 1;
  }
  if (!textAt(map, S::policy.get(), &found.policy) || !isBase64OfLength(found.policy, 240)) {
    *reason = "policy is not 240 base64 characters";
    return 1;
  }
  if (!textAt(map, S::signature.get(), &found.signature) || !isBase64OfLength(found.signature, 28)) {
    *reason = "signature is not 28 base64 characters";
    return 1;
  }
  *out = found;
  return Ok;
}

int K_qualityAgentUpload::loadCredentials(K_platformApi* platform, Credentials* out, std::string* reason) {
  U_val path = K_folders::inUserFolder(kSettingsFileName);
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  if (platform->newReadBinaryFile(&bytes, &length, path.getWcsPermissive()) != Ok) {
    *reason = "there is no readable " + path.toStdString();
    return 1;
  }
  char16_t* text = U_string::newInternalWcsFromUtf8EncodedText(bytes, length);
  delete[] bytes;
  int status = parseCredentials(text, out, reason);
  delete[] text;
  if (status != Ok) *reason = path.toStdString() + " is not valid: " + *reason;
  return status;
}

std::string K_qualityAgentUpload::reportObjectName(const std::string& sessionId) {
  return "crash-report." + sessionId + ".txt";
}

long K_qualityAgentUpload::uploadLogfile(const std::string& url, const std::string& sessionId,
                                         const Credentials& credentials, const std::string& report) {
  std::string refused;
  if (K_http::checkAddress(url, &refused) != Ok) {
    K_LOG_PRINTF("uploadLogfile(): %s: %s", refused.c_str(), url.c_str());
    return 0;
  }
  Transfer transfer;
  transfer.curl = curl_easy_init();
  if (!transfer.curl) die("curl");
  transfer.form = curl_mime_init(transfer.curl);
  if (!transfer.form) die("mime");
  // The store's form: the order is the store's, the file comes last.
  addPart(transfer.form, "key", reportObjectName(sessionId));
  addPart(transfer.form, "AWSAccessKeyId", credentials.accessKeyId);
  addPart(transfer.form, "acl", "private");
  addPart(transfer.form, "policy", credentials.policy);
  addPart(transfer.form, "signature", credentials.signature);
  addPart(transfer.form, "Content-Type", "text/plain");
  addPart(transfer.form, "file", report);
  K_http::setTransferRules(transfer.curl, url);
  curl_easy_setopt(transfer.curl, CURLOPT_MIMEPOST, transfer.form);
  curl_easy_setopt(transfer.curl, CURLOPT_FAILONERROR, 1L);
  K_LOG_PRINTF("uploadLogfile(): curl_easy_perform()");
  CURLcode result = curl_easy_perform(transfer.curl);
  if (result != CURLE_OK) K_LOG_PRINTF("curl failed: %d '%s'", int(result), curl_easy_strerror(result));
  long status = 0;
  curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &status);
  K_LOG_PRINTF("uploadLogfile(): response_code %ld", status);
  return status;
}

int K_qualityAgentUpload::saveReportLocally(K_platformApi* platform, const std::string& sessionId,
                                            const std::string& report, std::string* path) {
  K_folders::makeUserFolders();
  std::u16string name = U_string::fromUtf8String(reportObjectName(sessionId));
  U_val target = K_folders::joined(K_folders::logsFolder(), name.c_str());
  std::string targetPath = K_safeSave::systemPathname(platform, target.getWcsPermissive());
  std::string temporary = K_safeSave::temporaryPathname(platform, target.getWcsPermissive());
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(report.data());
  if (K_safeSave::prepareTemporary(temporary, targetPath) != Ok) return 1;
  if (K_safeSave::writeNewFile(temporary, bytes, report.size(), 0600) != Ok) return 1;
  if (K_safeSave::commit(temporary, targetPath) != Ok) {
    platform->deleteFile(U_string::fromUtf8String(temporary).c_str());
    return 1;
  }
  *path = targetPath;
  return Ok;
}

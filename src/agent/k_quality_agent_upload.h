// Delivering a crash report: one multipart form POST to the crash-report
// store, with the store's policy fields, which are settings of this user
// (the per-user file crash_upload.txt, a readable map
// {[AWSAccessKeyId "..."] [policy "..."] [signature "..."]}, or its entries
// written flat, {AWSAccessKeyId "..." policy "..." signature "..."}), never
// built in and
// never logged. Without valid settings nothing leaves the machine: the report
// is saved in the logs folder instead.
#pragma once

#include <string>

class K_platformApi;

namespace K_qualityAgentUpload {

// The name of the settings file in the per-user folder.
extern const char16_t* const kSettingsFileName;

struct Credentials {
  std::string accessKeyId;  // 20 upper-case letters or digits
  std::string policy;       // 240 base64 characters
  std::string signature;    // 28 base64 characters
};

// True when the text has the length and, for base64, the alphabet (letters,
// digits, '+', '/', at most two '=' at the end only).
bool isAccessKeyId(const std::string& text);
bool isBase64OfLength(const std::string& text, size_t length);
// Ok with the credentials of the file's text; 1 (with the reason, which
// names no value) when it does not read as such a map or a value has the
// wrong shape.
int parseCredentials(const char16_t* fileText, Credentials* out, std::string* reason);
// The settings file's credentials: Ok, or 1 with the reason when the file
// is missing, unreadable or invalid.
int loadCredentials(K_platformApi* platform, Credentials* out, std::string* reason);

// "crash-report.<session id>.txt": the object's name in the store, and the
// local file's name in the logs folder.
std::string reportObjectName(const std::string& sessionId);

// POSTs the form (key, AWSAccessKeyId, acl, policy, signature, Content-Type,
// file, in that order) to the address. Answers the HTTP status, 0 when no
// answer came or the address is refused (all logged).
long uploadLogfile(const std::string& url, const std::string& sessionId, const Credentials& credentials,
                   const std::string& report);
// Writes the report as a new file of the logs folder (replacing an older
// one of that name in one step): Ok with its path, or 1.
int saveReportLocally(K_platformApi* platform, const std::string& sessionId, const std::string& report,
                      std::string* path);

}  // namespace K_qualityAgentUpload

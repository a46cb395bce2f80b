// What every HTTP transfer of the program shares: the library's one-time
// set-up, which addresses may be reached, the request headers, the limits
// that keep a stalled transfer from lasting for ever, and what an ended
// transfer tells about itself.
#pragma once

#include <curl/curl.h>

#include <string>

namespace K_http {

// Limits of one transfer, in seconds (a low speed is below lowSpeedBytes a
// second for lowSpeedSeconds). Tests shorten them.
struct Limits {
  long connectSeconds = 20;
  long lowSpeedBytes = 1;
  long lowSpeedSeconds = 30;
  long totalSeconds = 120;
};
Limits& limits();

// Ok for an https address, and for an http address of this machine
// (127.0.0.1, localhost, ::1); otherwise 1 with the reason in *reason.
int checkAddress(const std::string& url, std::string* reason);

// The header list "Expect:" (no "Expect: 100-continue") and
// "Content-Type: application/octet-stream"; the caller frees it.
curl_slist* newPostHeaders();

// The rules every transfer keeps, set on the handle: the address, http and
// https only, redirects followed only to https, TLS verification on, no
// headers in the answer (which is discarded unless the caller sets a writer
// afterwards), the limits above, no signals. The caller checks the address
// first (checkAddress).
void setTransferRules(CURL* curl, const std::string& url);

// A new easy handle for a POST of the body to the address: the headers,
// redirects followed only to https, TLS verification on, the limits above.
// The body is copied. Null when the library cannot make one.
CURL* newPostHandle(const std::string& url, const std::string& body, curl_slist* headers);

// What an ended transfer reports.
struct Outcome {
  long status = 0;   // the HTTP status, 0 when no answer came
  long osErrno = 0;  // the operating system's error number, 0 for none
  // Bytes of the request that left this machine (headers and body): a
  // request that sent nothing may be sent again without doing anything twice.
  long long bytesSent = 0;
  // The library's own verdict: not CURLE_OK when no complete answer came
  // (refused, timed out, cut off, a redirect refused).
  CURLcode result = CURLE_OK;
};
// Ok with the outcome of the transfer that ran in the multi handle, 1 when
// the library cannot say.
int readOutcome(CURLM* multi, CURL* curl, Outcome* out);

// Ends the transfer: out of the multi handle, then released.
void releaseTransfer(CURLM* multi, CURL** curl);

}  // namespace K_http

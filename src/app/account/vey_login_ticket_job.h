// The sign-in to the maker's web service: a job whose whole request runs
// while it is made, so that a job that exists is already finished with the
// account ticket the service issued, or with an error map. The request keeps
// the program's transfer rules: the address must pass K_http::checkAddress
// (and so must every redirect, which never leaves https once there), and the
// transfer limits bound the wait. The password travels only in the request's
// body: no log line or error map holds it.
#pragma once

#include <cstddef>
#include <string>

#include "k/platform/k_job.h"
#include "u/value/u_val.h"

class K_platformApi;

class Vey_getLoginTicketJob : public K_jobBase {
 public:
  // Posts the sign-in request for the e-mail and password (taken as they
  // are) and settles the job's result before returning.
  Vey_getLoginTicketJob(K_platformApi* platform, const U_val& email, const U_val& password);

  // The request has run: nothing to start.
  int start(const U_val&) override { return 1; }
  int step() override { return 0; }
  // The account ticket of a successful sign-in, else undefined.
  const U_val& ticket() const { return successResult_; }

  // A sign-in's reply is a small map: a longer one is refused, before it
  // fills the memory.
  static constexpr size_t kMaxReplyBytes = size_t(1) << 20;
  // The transfer's write callback: appends size * count bytes to the
  // std::string behind buffer; 0 (the transfer stops) past kMaxReplyBytes.
  static size_t receiveBytes(char* data, size_t size, size_t count, void* buffer);
  // The body: the printed map {email password machine_id system_info
  // build_id}, in that order, as UTF-8.
  static std::string requestBody(K_platformApi* platform, const U_val& email, const U_val& password);
  // The result of a reply body that came back whole: the errorResult, else
  // the successResult of the map it reads as (*success tells which), else
  // the could-not-parse map.
  static U_val settleReply(const std::string& body, bool* success);
  // The value with the password (as typed) replaced by <redacted> in every
  // text, symbol and key at any depth: a server's error may echo the request.
  static U_val withoutPassword(const U_val& value, const U_val& password);
  // {t CurlError, res code, errorMessageBig "Error getting login ticket: ..."}.
  static U_val curlErrorMap(int code, const char* detail);
};

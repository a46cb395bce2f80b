// A windowless application object on the headless platform, for the tests
// of signing in and of orders, and the tests' HTTP server with the program
// pointed at it. The evaluator stays in account_app.cpp, so that tests of
// the request tasks (whose step functions are another type of that name) can
// use the object too.
#pragma once

#include <memory>
#include <string>

#include "app/application/vey_app.h"
#include "k/http_test_server.h"
#include "test_support.h"

class K_nullPlatform;
class K_platformApi;
class U_evaluator;

// A headless platform for the length of a scope.
class HeadlessPlatform {
 public:
  HeadlessPlatform();
  ~HeadlessPlatform();
  HeadlessPlatform(const HeadlessPlatform&) = delete;
  HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;
  K_platformApi* get() const { return platform_; }

 private:
  K_platformApi* platform_;
};

class AccountApp {
 public:
  AccountApp();
  ~AccountApp();
  AccountApp(const AccountApp&) = delete;
  AccountApp& operator=(const AccountApp&) = delete;
  // The readable form of what the script text evaluates to.
  std::string run(const char16_t* text);

  Vey_app* app = nullptr;

 private:
  K_nullPlatform* platform_;
  std::unique_ptr<U_evaluator> ev_;
};

// The server, with CORVEL3D_API_BASE naming it while the object lives.
struct AccountServer {
  HttpTestServer server;
  ScopedEnv base{"CORVEL3D_API_BASE", server.base()};
};

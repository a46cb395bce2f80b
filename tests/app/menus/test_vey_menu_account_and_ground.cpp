// File > Account and Help > About (safeAccount) against the tests' server on
// 127.0.0.1, and the scenery's ground (setGroundImageData :image and
// :heights), run from the script-function file with their dialogs answered
// from lists: what each changes, what a refusal says, and that a cancel or
// a bad answer changes nothing.
#include <catch.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/application/scene/vey_show_scene_adapter.h"
#include "app/core/vey_app_factories.h"
#include "app/render/vey_show_renderer.h"
#include "k/http_test_server.h"
#include "k/k_test_support.h"
#include "menus/scripted_app.h"
#include "render/proxy/k_render_proxy.h"
#include "u/text/u_reader.h"
#include "u/value/u_symbols.h"

using menuScripts::ScriptedApp;
using namespace editTest;

namespace {

const std::string kLoginPath = "/api1/getLoginTicket";
const char* const kPassword = "s3cr3tPass!";

std::string settingText(ScriptedApp& s, const char16_t* getter, const char16_t* key) {
  U_val out;
  s.f.ev.evaluateText(&out, (u"[" + std::u16string(getter) + u" corvel_ '" + key + u"]").c_str());
  const char16_t* text =
      out.isWcs() || (out.isArray() && out.getArrayZ()->isString()) ? out.getWcsPermissive() : nullptr;
  return text ? u8(text) : "none";
}

// The login form's answers.
U_val loginAnswers(const char* email, bool sync) {
  return U::read(wide("[[username \"" + std::string(email) + "\"] [password \"" + kPassword + "\"] [syncWithNetwork " +
                      (sync ? "true" : "false") + "]]")
                     .c_str());
}

// How many of the server's requests went to the path.
size_t requestsTo(HttpTestServer& server, const std::string& path) {
  size_t n = 0;
  for (const ReceivedRequest& r : server.requests()) n += r.path == path;
  return n;
}

// Whether the dialog asked at the index had the text among its options.
bool askedWith(ScriptedApp& s, size_t index, const std::string& text) {
  REQUIRE(index < s.answers->requests().size());
  return stringified(s.answers->requests()[index]).find(text) != std::string::npos;
}

}  // namespace

TEST_CASE("File > Account signs in through the login form, then shows the account", "[app][menus][account]") {
  HttpTestServer server;
  ScopedEnv base("CORVEL3D_API_BASE", server.base());
  ScriptedApp s;
  REQUIRE(s.f.app->settings()->currentUsername().isUndefined());

  SECTION("a ticket: kept by the application, the e-mail remembered, then the account form") {
    server.answer(kLoginPath,
                  {HttpTestServer::reply(200, "{[successResult {[username \"u@x\"] [auth_token \"tok\"]}]}")});
    // This machine's settings outlive the application: another e-mail first.
    s.run(u"[setPerMachineSetting corvel_ 'defaultLoginEmail \"old@x\"]");
    s.answers->queueAnswer(loginAnswers("u@x", false));
    s.answers->queueAnswer(U::read(u"[]"));
    LogCapture log;
    CHECK(s.run(u"[safeAccount corvel_]") == "ok");
    CHECK(s.f.app->settings()->currentUsername().toStdString() == "u@x");
    CHECK(s.f.app->settings()->currentAuthToken().toStdString() == "tok");
    CHECK(settingText(s, u"getPerMachineSetting", u"defaultLoginEmail") == "u@x");
    REQUIRE(s.messages().size() == 2);
    CHECK(s.messages()[0] == "||Sign in to your Corvel account");
    CHECK(askedWith(s, 0, "||Password"));
    // The account form holds the signed-in e-mail and the build.
    CHECK(s.messages()[1] == "||Your Corvel account");
    CHECK(askedWith(s, 1, "u@x"));
    CHECK(askedWith(s, 1, "||Corvel3D build ID"));
    const std::vector<ReceivedRequest> requests = server.requests();
    REQUIRE(requests.size() == 1);
    CHECK(requests[0].path == kLoginPath);
    CHECK(requests[0].body.find(kPassword) != std::string::npos);
    CHECK_FALSE(log.contains(kPassword));
    // The next sign-in form starts from the remembered e-mail.
    CHECK(s.run(u"[setq f_ [objectFormFields corvel_ :login]]").find("\"u@x\"") != std::string::npos);
  }
  SECTION("signed in already: the account form only, and no request") {
    s.f.app->settings()->setAccountTicket(U::read(u"{[username \"dora@example.com\"] [auth_token \"t\"]}"));
    s.answers->queueCancel();
    CHECK(s.run(u"[safeAccount corvel_]") == "cancel");
    REQUIRE(s.messages().size() == 1);
    CHECK(s.messages()[0] == "||Your Corvel account");
    CHECK(askedWith(s, 0, "dora@example.com"));
    CHECK(server.requests().empty());
  }
  SECTION("with the sync box ticked the synchronisation follows the sign-in") {
    server.answer(kLoginPath,
                  {HttpTestServer::reply(200, "{[successResult {[username \"u@x\"] [auth_token \"tok\"]}]}")});
    s.answers->queueAnswer(loginAnswers("u@x", true));
    CHECK(s.run(u"[safeAccount corvel_]") == "cancel");  // the account form, left unanswered
    CHECK(s.f.app->settings()->currentUsername().toStdString() == "u@x");
    // The synchronisation said how it went (this fixture has no manager for
    // it, so it says the network cannot be reached) before the account form.
    REQUIRE(s.messages().size() == 3);
    CHECK(s.messages()[1] == "||The Corvel network cannot be reached.");
    CHECK(s.messages()[2] == "||Your Corvel account");
  }
}

TEST_CASE("A refused or failed sign-in says why and keeps whoever was signed in", "[app][menus][account]") {
  HttpTestServer server;
  ScopedEnv base("CORVEL3D_API_BASE", server.base());
  struct Case {
    const char* name;
    std::string reply;
    std::string message;  // the start of the message shown
  };
  const Case cases[] = {
      {"the service's refusal", HttpTestServer::reply(200, "{[errorResult {[errorMessageBig \"Wrong password.\"]}]}"),
       "Wrong password."},
      {"an HTTP error status", HttpTestServer::reply(401), "Error getting login ticket: "},
      {"a reply that is no ticket", HttpTestServer::reply(200, "<html></html>"),
       "Error getting login ticket:  Could not parse server response."},
      {"a reply of neither result", HttpTestServer::reply(200, "{[other 1]}"),
       "Error getting login ticket:  Could not parse server response."},
  };
  for (const Case& c : cases) {
    INFO(c.name);
    for (bool signedInBefore : {false, true}) {
      ScriptedApp s;
      // This machine's settings outlive the application: a remembered e-mail
      // of before, which a failed sign-in keeps.
      s.run(u"[setPerMachineSetting corvel_ 'defaultLoginEmail \"before@x\"]");
      server.clear();
      server.answer(kLoginPath, {c.reply});
      if (signedInBefore) {
        // Signed in: the account form first; the sign-in form is not asked.
        s.f.app->settings()->setAccountTicket(U::read(u"{[username \"before@x\"] [auth_token \"old\"]}"));
        s.answers->queueAnswer(U::read(u"[]"));
        CHECK(s.run(u"[safeAccount corvel_]") == "ok");
        CHECK(server.requests().empty());
        // Signing in again as someone else goes through the job itself.
        CHECK(s.run((u"[corvelSignIn corvel_]")) == "cancel");
        s.answers->queueAnswer(loginAnswers("new@x", false));
        CHECK(s.run(u"[corvelSignIn corvel_]") == "error");
        CHECK(s.f.app->settings()->currentUsername().toStdString() == "before@x");
      } else {
        s.answers->queueAnswer(loginAnswers("u@x", false));
        LogCapture log;
        CHECK(s.run(u"[safeAccount corvel_]") == "error");
        CHECK(s.f.app->settings()->currentUsername().isUndefined());
        CHECK(settingText(s, u"getPerMachineSetting", u"defaultLoginEmail") == "before@x");
        CHECK_FALSE(log.contains(kPassword));
        REQUIRE(s.messages().size() == 2);
        CHECK(s.messages()[1].rfind(c.message, 0) == 0);
        CHECK(requestsTo(server, kLoginPath) == 1);
      }
    }
  }
}

TEST_CASE("A cancelled or empty sign-in form sends nothing", "[app][menus][account]") {
  HttpTestServer server;
  ScopedEnv base("CORVEL3D_API_BASE", server.base());
  ScriptedApp s;
  s.answers->queueCancel();
  CHECK(s.run(u"[safeAccount corvel_]") == "cancel");
  s.answers->queueAnswer(loginAnswers("", false));
  CHECK(s.run(u"[safeAccount corvel_]") == "error");
  CHECK(s.messages().back() == "||Please give the e-mail of your Corvel account.");
  // An answer without the e-mail field at all.
  s.answers->queueAnswer(U::read(u"[[password \"pw\"]]"));
  CHECK(s.run(u"[safeAccount corvel_]") == "error");
  CHECK(s.messages().back() == "||Please give the e-mail of your Corvel account.");
  CHECK(server.requests().empty());
  CHECK(s.f.app->settings()->currentUsername().isUndefined());
}

TEST_CASE("The ground image comes from the file chosen, and back from the built-in grass", "[app][menus][scenery]") {
  Vey_appFactories saved = Vey_appFactories::installed();
  installAppShowRenderer(Vey_appFactories::installed());
  {
    ScriptedApp s;
    s.f.app->perShowSettings()->resetShowRenderer();
    std::shared_ptr<Vey_showRenderer> renderer = s.f.app->sharedShowRenderer();
    REQUIRE(renderer);
    const std::shared_ptr<RenderTexture2dProxy> ground = renderer->grassTexture();
    const int32_t grassWidth = ground->getWidth();
    const int32_t grassHeight = ground->getHeight();
    REQUIRE(grassWidth > 1);
    const std::string image = sourceTreeFile("textures/insert_button.png");
    REQUIRE(!image.empty());
    const int32_t skyGeneration = renderer->skydomeTexture()->generation_;

    // An image file: the ground texture the scenes hold takes it, the sky
    // stays.
    s.answers->queueAnswer(U_val(S::yes.get()));
    s.files->queueAnswer(wide(image));
    CHECK(s.run(u"[setGroundImageData corvel_ :image]") == "ok");
    CHECK((ground->getWidth() != grassWidth || ground->getHeight() != grassHeight));
    CHECK(ground->data_.size() == size_t(ground->getWidth()) * size_t(ground->getHeight()) * 4);
    CHECK(renderer->skydomeTexture()->generation_ == skyGeneration);
    CHECK(settingText(s, u"getPerUserSetting", u"groundImage") == image);
    CHECK(settingText(s, u"getPerUserSetting", u"skyImage") == "none");
    const int32_t customWidth = ground->getWidth();
    // A renderer made afterwards takes it too.
    s.f.app->perShowSettings()->resetShowRenderer();
    REQUIRE(s.f.app->sharedShowRenderer() != renderer);
    CHECK(s.f.app->sharedShowRenderer()->grassTexture()->getWidth() == customWidth);

    // Files that are no image, are missing or are a folder leave the ground
    // and the setting as they were.
    const std::filesystem::path folder = newScratchFolder();
    std::ofstream(folder / "ground.png") << "not an image";
    std::ofstream(folder / "empty.jpg");
    for (const std::filesystem::path& bad :
         {folder / "ground.png", folder / "empty.jpg", folder / "missing.png", folder}) {
      INFO(bad.string());
      const int32_t generation = s.f.app->sharedShowRenderer()->grassTexture()->generation_;
      s.answers->queueAnswer(U_val(S::yes.get()));
      s.files->queueAnswer(wide(bad.string()));
      CHECK(s.run(u"[setGroundImageData corvel_ :image]") == "error");
      CHECK(s.messages().back() == "||This image cannot be used as the ground; the ground stays as it was.");
      CHECK(s.f.app->sharedShowRenderer()->grassTexture()->generation_ == generation);
      CHECK(settingText(s, u"getPerUserSetting", u"groundImage") == image);
    }

    // Cancelled: the question, or the file dialog.
    s.answers->queueCancel();
    CHECK(s.run(u"[setGroundImageData corvel_ :image]") == "cancel");
    s.answers->queueAnswer(U_val(S::yes.get()));
    s.files->queueCancel();
    CHECK(s.run(u"[setGroundImageData corvel_ :image]") == "cancel");
    CHECK(s.f.app->sharedShowRenderer()->grassTexture()->getWidth() == customWidth);

    // The built-in grass again, and no setting left.
    s.answers->queueAnswer(U_val(S::no.get()));
    CHECK(s.run(u"[setGroundImageData corvel_ :image]") == "ok");
    CHECK(s.f.app->sharedShowRenderer()->grassTexture()->getWidth() == grassWidth);
    CHECK(s.f.app->sharedShowRenderer()->grassTexture()->getHeight() == grassHeight);
    CHECK(settingText(s, u"getPerUserSetting", u"groundImage") == "none");

    // A setting whose file went away leaves the grass at the next start.
    s.run(u"[setPerUserSetting corvel_ 'groundImage \"/no/such/ground.jpg\"]");
    s.f.app->perShowSettings()->resetShowRenderer();
    CHECK(s.f.app->sharedShowRenderer()->grassTexture()->getWidth() == grassWidth);
    CHECK(settingText(s, u"getPerUserSetting", u"groundImage") == "/no/such/ground.jpg");

    // Neither kind: said, and nothing asked.
    const size_t asked = s.answers->requests().size();
    CHECK(s.run(u"[setGroundImageData corvel_ :sky]") == "error");
    CHECK(s.messages().back() == "||The ground can take an image file or satellite imagery.");
    CHECK(s.answers->requests().size() == asked + 1);
  }
  Vey_appFactories::installed() = saved;
}

TEST_CASE("Satellite imagery asks for a place and refuses what it cannot fetch", "[app][menus][scenery]") {
  ScriptedApp s;
  SECTION("without a show") {
    CHECK(s.run(u"[setGroundImageData corvel_ :heights]") == "error");
    CHECK(s.messages() == std::vector<std::string>{"||Please open or create a show first."});
  }
  SECTION("with a show") {
    s.addShow();
    // This machine's settings outlive the application.
    s.run(u"[setPerMachineSetting corvel_ 'satelliteMapServiceAddress undefined]");
    // No map service on this machine: said before a place is asked.
    s.answers->queueAnswer(U_val(S::yes.get()));
    CHECK(s.run(u"[setGroundImageData corvel_ :heights]") == "error");
    CHECK(s.messages().back() ==
          "||No map-image service is set up on this machine (the setting satelliteMapServiceAddress).");
    CHECK(s.messages().size() == 2);

    // A service that does not answer (a port that takes no connection).
    s.run(u"[setPerMachineSetting corvel_ 'satelliteMapServiceAddress \"http://127.0.0.1:9\"]");
    s.answers->queueAnswer(U_val(S::yes.get()));
    s.answers->queueAnswer(U_val::newText(u"52.37, 4.89"));
    CHECK(s.run(u"[setGroundImageData corvel_ :heights]") == "error");
    CHECK(s.messages().back() == "||No satellite pictures of this place could be fetched; the ground stays as it was.");

    // An empty place, a cancelled place, a cancelled question.
    s.answers->queueAnswer(U_val(S::yes.get()));
    s.answers->queueAnswer(U_val::newText(u""));
    CHECK(s.run(u"[setGroundImageData corvel_ :heights]") == "error");
    CHECK(s.messages().back() == "||Please give the place as latitude, longitude.");
    s.answers->queueAnswer(U_val(S::yes.get()));
    s.answers->queueCancel();
    CHECK(s.run(u"[setGroundImageData corvel_ :heights]") == "cancel");
    s.answers->queueCancel();
    CHECK(s.run(u"[setGroundImageData corvel_ :heights]") == "cancel");

    // Taking the picture away needs the show's 3D view, which this
    // windowless application has not.
    s.answers->queueAnswer(U_val(S::no.get()));
    CHECK(s.run(u"[setGroundImageData corvel_ :heights]") == "error");
    CHECK(s.messages().back() == "||The 3D view of the show is not open.");
  }
}

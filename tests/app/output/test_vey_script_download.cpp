// The serial download of a script file: the parameters checked before any
// dialog, the PDM dialog and its cancel, a file that cannot be read, and the
// transfer's own errors on a pseudo-terminal (which has no clear-to-send
// line) and on a device that is not there; the application command
// download reaches it.
#include <catch.hpp>

#include "k/win32/pty_test_support.h"
#include "output_fixture.h"

using namespace outputTest;

namespace {

void writeScript(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "0001,0002\r\n";
}

}  // namespace

TEST_CASE("Script download: kind and port are checked before anything is asked", "[app][scriptDownload]") {
  OutputFixture f;
  Vey_fileOutputs* outputs = f.app->fileOutputs();
  REQUIRE(outputs);
  struct Case {
    U_symbol* kind;
    int32_t port;
    const char* answer;
  } cases[] = {
      {S::pd.get(), 0, "Bad COM port"},  {S::pd.get(), 10, "Bad COM port"},
      {S::pd.get(), -1, "Bad COM port"}, {U::internSymbol(u"pyrodigital"), 1, "Bad parameter"},
      {nullptr, 1, "Bad parameter"},
  };
  for (const Case& c : cases) {
    INFO(c.answer << " " << c.port);
    CHECK(u8(outputs->downloadScriptToFiringSystem(c.kind, c.port)) == c.answer);
  }
  CHECK(f.dialogs->requests().empty());
}

TEST_CASE("Script download: the dialog, the file and the port", "[app][scriptDownload]") {
  OutputFixture f;
  Vey_fileOutputs* outputs = f.app->fileOutputs();
  const std::string script = f.p("show.pdm");
  writeScript(script);

  SECTION("cancelled") {
    f.dialogs->queueCancel();
    CHECK(isSym(outputs->downloadScriptToFiringSystem(S::pd.get(), 1), S::cancel));
    REQUIRE(f.dialogs->requests().size() == 1);
    const K_fileDialogRequest& request = f.dialogs->requests()[0];
    CHECK_FALSE(request.save);
    CHECK(u8s(request.filter) == "PDM (downloadable file)\\*.PDM\\\\");
    CHECK(u8s(request.title) == "Select firing system script file (please 'Export' to create the downloadable file)");
  }
  SECTION("a file that cannot be read") {
    f.dialogs->queueAnswer(wide(f.p("gone.pdm")));
    CHECK(u8(outputs->downloadScriptToFiringSystem(S::pd.get(), 2)) == "||Error loading file.");
  }
  SECTION("no controller on the port: a pseudo-terminal has no clear-to-send line") {
    PtyPort port(1);
    f.dialogs->queueAnswer(wide(script));
    CHECK(u8(outputs->downloadScriptToFiringSystem(S::pd.get(), 1)) == "||No carrier detected.");
  }
  SECTION("a port whose device is missing") {
    ScopedEnv missing("CORVEL3D_COM5", std::string("/dev/corvel-no-such-port"));
    f.dialogs->queueAnswer(wide(script));
    CHECK(u8(outputs->downloadScriptToFiringSystem(S::pd.get(), 5)) == "||Serial port not found.");
  }
  SECTION("the application command download, port 3 by default") {
    ScopedEnv missing("CORVEL3D_COM3", std::string("/dev/corvel-no-such-port"));
    f.dialogs->queueAnswer(wide(script));
    auto* command = f.api<K_appCommandApi>(u"appCommandApi");
    U_val rest = U_val::newArray({U_val(S::download.get()), U_val(S::pd.get())});
    CHECK(u8(command->appCommandForScript(rest.getArrayZ())) == "||Serial port not found.");
    U_val bad = U_val::newArray({U_val(S::download.get()), U_val(S::pd.get()), U_val(0)});
    CHECK(u8(command->appCommandForScript(bad.getArrayZ())) == "Bad COM port");
    CHECK(f.dialogs->requests().size() == 1);
  }
}

TEST_CASE("Script download: choosing the script file only", "[app][scriptDownload]") {
  OutputFixture f;
  f.dialogs->queueAnswer(wide(f.p("chosen.pdm")));
  CHECK(u8(f.app->fileOutputs()->chooseFiringSystemScriptFile()) == f.p("chosen.pdm"));
  f.dialogs->queueCancel();
  auto* command = f.api<K_appCommandApi>(u"appCommandApi");
  U_val rest = U_val::newArray({U_val(S::downloadPath.get()), U_val(S::pd.get())});
  CHECK(isSym(command->appCommandForScript(rest.getArrayZ()), S::cancel));
  REQUIRE(f.dialogs->requests().size() == 2);
  CHECK(u8s(f.dialogs->requests()[1].filter) == "PDM (downloadable file)\\*.PDM\\\\");
}

// The forms of dialogs and panels by kind as scripts ask for them: which
// need a show, the account form's fields, the addressing form's modes, the
// print forms' table and name, and the panels' sid.
#include <catch.hpp>

#include <string>

#include "app/props/vey_object_form_fields.h"
#include "app_windows_fixture.h"
#include "edit/edit_test_support.h"
#include "k/session/k_session_log.h"

using namespace editTest;
using Vey_tables::KindScript;

namespace {

struct FormFixture : appWindowsTest::AppFixture {
  FormFixture() : AppFixture(true) { ev.definePlatformFunctions(); }
  U_val run(const std::u16string& rest) {
    U_val out;
    std::u16string text = u"[objectFormFields corvel_ " + rest + u"]";
    ev.evaluateText(&out, text.c_str());
    return out;
  }
  void newShow() { REQUIRE(app->shows()->newShow(U::read(u"[]").getArrayZ()) != 0); }
};

std::string textOf(const U_val& v) {
  const char16_t* t = v.stringOrArrayStringBuffer();
  return t ? u8(t) : (v.isSymbol() ? u8(v.getSymbolZ()->name_) : "");
}

// What follows the keyword in the field; undefined without it, true when it
// is last.
U_val option(U_array* field, U_symbol* keyword) {
  for (uint32_t i = 3; field && i < field->length(); ++i)
    if (field->valAtIndex(i).isSymbol() && field->symbolAtIndexZ(i) == keyword)
      return i + 1 < field->length() ? field->valAtIndex(i + 1) : U_val(true);
  return U_val();
}

double number(const U_val& v) {
  double d = -1;
  return v.doublePermissive(&d) == Ok ? d : -1;
}

}  // namespace

TEST_CASE("objectFormFields: the application's own forms need no show", "[app][props][forms]") {
  FormFixture f;
  CHECK(f.run(u":login").isArray());
  CHECK(f.run(u":account").isArray());
  CHECK(f.run(u":setCustomRenderSettings").isArray());
  // The movie and soundtrack forms are their builders' answers whatever
  // they are: those of the active show's settings.
  CHECK(stringified(f.run(u":createMovie")) == stringified(f.app->perShowSettings()->movieRenderFormFields()));
  CHECK(stringified(f.run(u":exportSoundTrack")) == stringified(f.app->perShowSettings()->soundTrackFormFields()));
  // Every show form answers error without one.
  for (const char16_t* rest : {u":readdress", u":report", u":labels", u":diagram", u":event -1", u":position -1",
                               u":model -1", u":song -1", u":vdlEffect", u":vdlRack"}) {
    INFO(u8(rest));
    CHECK(isError(f.run(rest)));
  }
  // No kind, or a kind that is no symbol.
  CHECK(isError(f.run(u"")));
  CHECK(isError(f.run(u"\"login\"")));
  f.newShow();
  CHECK(f.run(u":createMovie").isArray());
  CHECK(f.run(u":exportSoundTrack").isArray());
}

TEST_CASE("objectFormFields: the account form", "[app][props][forms]") {
  FormFixture f;
  const U_val fields = f.run(u":account");
  REQUIRE(fields.isArray());
  U_array* a = fields.getArrayZ();
  REQUIRE(a->length() == 6);
  const std::string expected[] = {"||E-mail", "||Corvel3D build ID", "||GPU vendor",
                                  "||GPU",    "||Machine ID",        "||Machine name"};
  for (uint32_t i = 0; i < 6; ++i) {
    U_array* field = a->arrayAtIndexZ(i);
    REQUIRE(field);
    INFO(stringified(U_val(field)));
    CHECK(textOf(field->valAtIndex(1)) == expected[i]);
    CHECK(option(field, S::kw_readOnly.get()).isTruthy());
    CHECK(number(option(field, S::kw_width.get())) == 70);
    CHECK(number(option(field, S::kw_labelWidthRem.get())) == 12);
    // Extra space after the GPU and the machine name.
    CHECK(option(field, S::kw_extraSpaceAfter.get()).isTruthy() == (i == 3 || i == 5));
  }
  // The machine id is cut to its first 7 characters.
  U_val machine;
  K_sessionId::machineInfo(*f.app->platform(), &machine);
  const std::string id = textOf(machine);
  REQUIRE(id.size() > 7);
  CHECK(textOf(a->arrayAtIndexZ(4)->valAtIndex(2)) == id.substr(0, 7));
  // No one signed in: no e-mail.
  CHECK(textOf(a->arrayAtIndexZ(0)->valAtIndex(2)).empty());
}

TEST_CASE("objectFormFields: the show's forms by kind", "[app][props][forms]") {
  FormFixture f;
  f.newShow();
  addShowRows(f.app);
  Vey_show* show = f.app->activeShow();
  SECTION("the addressing form's modes") {
    CHECK(Vey_objectFormFields::readdressMode(args(u"[:readdress :forBlueprint :fillDownConstraints]").getArrayZ()) ==
          0);
    CHECK(Vey_objectFormFields::readdressMode(args(u"[:readdress :fillDownConstraints [a]]").getArrayZ()) == 2);
    CHECK(Vey_objectFormFields::readdressMode(args(u"[:readdress]").getArrayZ()) == 1);
    CHECK(stringified(f.run(u":readdress :forBlueprint :name 'fromPositions")) ==
          stringified(show->readdressFormFields(0, nullptr, u"fromPositions")));
    CHECK(stringified(f.run(u":readdress :fillDownConstraints true")) ==
          stringified(show->readdressFormFields(2, nullptr, nullptr)));
    CHECK(stringified(f.run(u":readdress :fatFilterPhrase \"// sort( position )\"")) ==
          stringified(show->readdressFormFields(1, u"// sort( position )", nullptr)));
    CHECK(f.run(u":readdress").isArray());
    // The modes build different forms.
    CHECK(stringified(f.run(u":readdress")) != stringified(f.run(u":readdress :fillDownConstraints true")));
  }
  SECTION("the print forms take the window type and the name") {
    CHECK(stringified(f.run(u":report")) == stringified(show->reportFormFields(nullptr, S::script.get())));
    CHECK(stringified(f.run(u":labels :windowType 'positions :name \"avery_5260_25mm_x_67mm\"")) ==
          stringified(show->labelFormFields(u"avery_5260_25mm_x_67mm", S::positions.get())));
    CHECK(stringified(f.run(u":diagram :windowType 'layout")) ==
          stringified(show->diagramFormFields(nullptr, S::layout.get())));
    CHECK(f.run(u":report").isArray());
  }
  SECTION("panels need the sid at index 1") {
    selectStoredRows(storeOf(f.app, KindScript), {0, 1});
    CHECK(isError(f.run(u":event")));
    CHECK(isError(f.run(u":event \"1\"")));
    CHECK(isError(f.run(u":event :edit")));
    CHECK(f.run(u":event -1").isArray());
    const std::string sid = std::to_string(storedRowSid(storeOf(f.app, KindScript), 2));
    CHECK(stringified(f.run(u":event " + std::u16string(sid.begin(), sid.end()))) ==
          stringified(sessionOf(f.app, KindScript)
                          ->properties()
                          .eventsSelectedPanel(storedRowSid(storeOf(f.app, KindScript), 2))));
    // A panel kind of a table without panels.
    CHECK(isError(f.run(u":camera -1")));
  }
}

// The show's parts rows: suggested fields from a description, the parts row
// of a script row, the part numbers the script lacks, usage counts, the
// additions, and the dialog handler that keeps module choices in line with
// the chosen controller (on a real document).
#include <catch.hpp>

#include <string>

#include "k/dom/k_dom_api.h"
#include "show_doubles.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

using Vey_tables::KindParts;
using Vey_tables::KindScript;

U_val cakeTemplate() {
  return U::read(
      u"{[vdl #<\"red peony cake\">] [partType cake] [height 30.0] [internalDelay 1500] [duration 20000] "
      u"[size 76200.1] [color red]}");
}

// The row after the suggestions, and their status.
std::string filled(ShowFixture& f, const char16_t* rowText, int* status) {
  U_val row = U::read(rowText);
  REQUIRE(row.isMap());
  *status = f.show->fillSuggestedPartFields(row.getMapZ());
  return stringified(row);
}

}  // namespace

TEST_CASE("suggested part fields", "[show][parts]") {
  ShowFixture f;
  f.app.rackFunctions_.templates["red peony cake"] = cakeTemplate();
  int status = -1;

  SECTION("racks, non-effects and blank descriptions are left alone") {
    for (const char16_t* row : {u"{[partType rack] [description #<\"red peony cake\">]}",
                                u"{[partType not_an_effect] [description #<\"red peony cake\">]}",
                                u"{[description #<\"  \">]}", u"{[partNumber P1]}"}) {
      U_val before = U::read(row);
      CHECK(filled(f, row, &status) == stringified(before));
      CHECK(status == 1);
    }
    CHECK(f.app.log.withPrefix("partTemplate").empty());
  }
  SECTION("a cake fills type, height, prefire and duration; a prefire of 250 stays, 0 is replaced") {
    CHECK(filled(f, u"{[description #<\"red peony cake\">] [internalDelay 250]}", &status) ==
          "{[description #<\"red peony cake\">] [internalDelay 250] [vdl #<\"red peony cake\">] [height 30.0] "
          "[duration 20000] "
          "[partType cake] [color red] [size 76200.1]}");
    CHECK(status == 0);
    CHECK(filled(f, u"{[description #<\"red peony cake\">] [internalDelay 0] [height 0]}", &status) ==
          "{[description #<\"red peony cake\">] [internalDelay 1500] [height 30.0] [vdl #<\"red peony cake\">] "
          "[duration 20000] [partType cake] [color red] [size 76200.1]}");
  }
  SECTION("an own size leads the text and is kept") {
    f.app.rackFunctions_.templates["3\" red peony cake"] = cakeTemplate();
    CHECK(filled(f, u"{[description #<\"red peony cake\">] [size 76200.1] [color blue]}", &status) ==
          "{[description #<\"red peony cake\">] [size 76200.1] [color blue] [vdl #<\"red peony cake\">] [internalDelay "
          "1500] "
          "[height 30.0] [duration 20000] [partType cake]}");
    CHECK(f.app.log.withPrefix("partTemplate") == std::vector<std::string>{"partTemplate 3\" red peony cake dot"});
  }
  SECTION("nothing readable suggests nothing") {
    CHECK(filled(f, u"{[description #<\"mystery\">]}", &status) == "{[description mystery]}");
    CHECK(status == 1);
  }
  SECTION("a chain takes its devices and the nominal duration") {
    f.app.rackFunctions_.templates["5 shot chain"] =
        U::read(u"{[vdl #<\"5 shot chain\">] [partType cake] [numDevices 5] [duration 900]}");
    f.app.descriptionParser_.nominalMs["5 shot chain"] = 400;
    CHECK(
        filled(f, u"{[description #<\"5 shot chain\">]}", &status) ==
        "{[description #<\"5 shot chain\">] [vdl #<\"5 shot chain\">] [numDevices 5] [duration 2000] [partType cake]}");
    // A chain's duration of 0 stays.
    CHECK(filled(f, u"{[description #<\"5 shot chain\">] [duration 0]}", &status) ==
          "{[description #<\"5 shot chain\">] [duration 0] [vdl #<\"5 shot chain\">] [numDevices 5] [partType cake]}");
  }
}

TEST_CASE("parts rows of script rows, missing parts and usage", "[show][parts]") {
  ShowFixture f;
  REQUIRE(f.addRows(KindParts, u"[{[partNumber CH5] [numDevices 5]} {[partNumber S1]}]") == Ok);
  std::u16string script = u"[";
  for (int i = 0; i < 10; ++i) script += u"{[partNumber CH5]} ";
  script += u"{[partNumber S1]} {[partNumber X9]} {[partNumber #<\"\">]} {} {[partNumber X9]} {[partNumber Y2]}]";
  REQUIRE(f.addRows(KindScript, script.c_str()) == Ok);

  U_map* part = nullptr;
  U_map* first = f.store(KindScript)->rows()->mapAtIndexZ(0);
  REQUIRE(f.show->partRowOfRow(first, &part) == Ok);
  CHECK(part == f.show->partNumbersMap()->mapAtKey(U::internSymbol(u"CH5")));
  CHECK(f.show->partRowOfRow(f.store(KindScript)->rows()->mapAtIndexZ(11), &part) == 1);

  CHECK(stringified(f.show->partUsageRows(true)) ==
        "[[#[\"partNumber\"] #[\"quantity\"]] [#[\"CH5\"] #[\"2\"]] [#[\"S1\"] #[\"1\"]] [#[\"X9\"] #[\"2\"]] "
        "[#[\"\"] #[\"1\"]] [#[\"Y2\"] #[\"1\"]]]");
  CHECK(stringified(f.show->partUsageRows(false)).find("[#[\"CH5\"] #[\"10\"]]") != std::string::npos);

  f.app.log.clear();
  REQUIRE(f.show->addMissingPerShowParts(true) == Ok);
  CHECK(f.app.log.withPrefix("app addToPerShowParts").empty());
  REQUIRE(f.show->addMissingPerShowParts(false) == Ok);
  CHECK(f.app.log.withPrefix("app addToPerShowParts") ==
        std::vector<std::string>{"app addToPerShowParts [[X9 X9 Y2] :fillMissingSuggestedFields]"});
}

TEST_CASE("adding parts rows", "[show][parts]") {
  ShowFixture f;
  f.app.log.clear();
  REQUIRE(f.show->addPart(2) == Ok);
  CHECK(f.store(KindParts)->rows()->length() == 2);
  CHECK(f.store(KindParts)->numSelectedRows() == 2);
  CHECK(f.app.log.count("leaveBox parts") == 1);
  f.app.rackFunctions_.templates["red peony cake"] = cakeTemplate();
  U_val row = U::read(u"{[partNumber C3] [description #<\"red peony cake\">]}");
  REQUIRE(f.show->addToPerShowParts(row.getMapZ(), true, true) == Ok);
  U_map* added = f.show->partNumbersMap()->mapAtKey(U::internSymbol(u"C3"));
  REQUIRE(added != nullptr);
  CHECK(added->symbolAtKey(S::partType.get()) == S::cake.get());
  CHECK(f.app.log.count("addPart C3 fill quiet") == 1);
}

TEST_CASE("module choices follow the chosen controller", "[show][parts][dialog]") {
  ShowFixture f;
  RecordingAddresser& a = f.app.addresser_;
  a.moduleOrder = {"modA", "modB", "modC"};
  a.moduleControllers = {
      {"modA", U::internSymbol(u"ctrlA")}, {"modB", U::internSymbol(u"ctrlA")}, {"modC", U::internSymbol(u"ctrlB")}};
  a.capitalNames = {{"modA", u"||Module A"}, {"modB", u"Module B"}, {"modC", u"Module C"}};
  K_domApi dom(f.app.platform());
  U_map* tree = dom.newNodeFromKmlText(
      u"[kml [body [focusbox [class {[controllerType true]}] [value ctrlA]] "
      u"[focusbox [class {[moduleType true]}] [value modC] [options [[modC #<\"Module C\">]]] \"Module C\"]]]");
  REQUIRE(tree != nullptr);
  dom.setDocument(tree, true);
  K_domApi::releaseNode(&tree);
  U_map* controller = dom.findNodeWithClass(nullptr, S::controllerType.get());
  U_map* module = dom.findNodeWithClass(nullptr, S::moduleType.get());
  REQUIRE((controller && module));
  U_val event = U_val::newMap(S::deepestHandlerNode.get(), U_val(controller));
  auto handle = [&](const U_symbolConstant& keyword) {
    U_val args = U_val::newArray({event, U_val(keyword.get())});
    return f.show->handleDomEventOptionalArgs(args.getArrayZ());
  };
  auto attribute = [&](U_symbol* name) {
    U_val v;
    nodeAttribute(module, name, &v);
    return stringified(v);
  };

  CHECK(handle(S::kw_editPropertiesDialogEventNotificationHandler) == U_val(true));
  CHECK(attribute(S::options.get()) ==
        "[[modA #[\"||Module A\"]] [modB #[\"Module B\"]] [#<\"\"> #[\"||<Use Default>\"]] "
        "[#<\"undefined\"> #[\"undefined\"]]]");
  CHECK(attribute(S::value.get()) == "modA");
  U_map* text = dom.findTextNode(module);
  REQUIRE(text != nullptr);
  CHECK(u8(text->valAtKey(S::data.get()).stringOrArrayStringBuffer()) == "Module A");

  // The same choices again change nothing.
  U_val options;
  nodeAttribute(module, S::options.get(), &options);
  dom.setAttribute(module, S::value.get(), U_val(U::internSymbol(u"modB")));
  CHECK(handle(S::kw_editPropertiesDialogEventNotificationHandler) == U_val(true));
  U_val after;
  nodeAttribute(module, S::options.get(), &after);
  CHECK(after.getArrayZ() == options.getArrayZ());
  CHECK(attribute(S::value.get()) == "modB");

  // The sort dialog's choices have no extra rows, and take a value anyway.
  dom.setAttribute(controller, S::value.get(), U_val(U::internSymbol(u"ctrlB")));
  module->clearAtKey(S::value.get(), false);
  CHECK(handle(S::kw_customSortDialogEventNotificationHandler) == U_val(true));
  CHECK(attribute(S::options.get()) == "[[modC #[\"Module C\"]]]");
  CHECK(attribute(S::value.get()) == "modC");

  // Other keywords, an empty controller, or no handler node: nothing.
  dom.setAttribute(controller, S::value.get(), U_val(S::tx_empty.get()));
  CHECK(handle(S::kw_editPropertiesDialogEventNotificationHandler) == U_val(true));
  CHECK(attribute(S::options.get()) == "[[modC #[\"Module C\"]]]");
  dom.setAttribute(controller, S::value.get(), U_val(U::internSymbol(u"ctrlA")));
  CHECK(handle(S::kw_addressingDialogEventNotificationHandler) == U_val(true));
  CHECK(attribute(S::options.get()) == "[[modC #[\"Module C\"]]]");
  U_val noNode = U_val::newArray({U_val::newMap(), U_val(S::kw_customSortDialogEventNotificationHandler.get())});
  CHECK(f.show->handleDomEventOptionalArgs(noNode.getArrayZ()) == U_val(true));
}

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

// The template the real parser makes of the text.
U_val templateOf(ShowFixture& f, const char16_t* text) {
  return f.app.rackFunctions_.newPartTemplateFromInputDescription(text, false);
}

// A value that is no map gives a marker text instead of going through getMapZ, so a comparison
// fails with something readable.
std::string at(const U_val& map, U_symbol* key) {
  return map.isMap() ? stringified(map.getMapZ()->valAtKey(key)) : "<no map>";
}

// The row after the suggestions, and their status.
std::string filled(ShowFixture& f, const char16_t* rowText, int* status) {
  // The U_val here owns the row while the call fills the map in place through its raw pointer, so
  // the text returned shows what was changed.
  U_val row = U::read(rowText);
  REQUIRE(row.isMap());
  *status = f.show->parts().fillSuggestedPartFields(row.getMapZ());
  return stringified(row);
}

}  // namespace

// The expected values come mostly from the parser's own template of the same text. The sections
// thus check which fields are carried over and which are kept, and stay valid when the parser's
// figures change.
TEST_CASE("suggested part fields", "[show][parts]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  int status = -1;
  const U_val cake = templateOf(f, u"5 shot peony");
  REQUIRE(cake.isMap());
  // These two conditions give the 250 and 0 checks below their meaning: the template must have a
  // prefire to offer, and it must differ from 250, or a kept 250 could not be told from a replaced
  // one.
  REQUIRE(at(cake, S::internalDelay.get()) != "undefined");
  REQUIRE(at(cake, S::internalDelay.get()) != "250");

  SECTION("racks, non-effects and blank descriptions are left alone") {
    // The first two rows hold a description that would give a cake, so only their partType keeps
    // them from being filled. The last two have a blank description and none at all.
    for (const char16_t* row : {u"{[partType rack] [description #<\"5 shot peony\">]}",
                                u"{[partType not_an_effect] [description #<\"5 shot peony\">]}",
                                u"{[description #<\"  \">]}", u"{[partNumber P1]}"}) {
      // A second reading of the same text is compared, since the call works on its own map.
      // Sending both through stringified also cancels differences between the typed and the
      // printed form.
      U_val before = U::read(row);
      CHECK(filled(f, row, &status) == stringified(before));
      CHECK(status == 1);
    }
  }
  SECTION("a cake takes type, vdl, height, prefire and duration; a prefire of 250 stays, 0 is replaced") {
    // The 250 is the only field set beforehand, so the others can only come from the template.
    U_val row = U::read(u"{[description #<\"5 shot peony\">] [internalDelay 250]}");
    REQUIRE(f.show->parts().fillSuggestedPartFields(row.getMapZ()) == Ok);
    CHECK(at(row, S::partType.get()) == "cake");
    CHECK(at(row, S::vdl.get()) == "#<\"5 Shot Peony Cake (1 Row)\">");
    CHECK(at(row, S::internalDelay.get()) == "250");
    CHECK(at(row, S::height.get()) == at(cake, S::height.get()));
    CHECK(at(row, S::duration.get()) == at(cake, S::duration.get()));
    CHECK(at(row, S::size.get()) == at(cake, S::size.get()));

    // In a cake row a prefire or height of 0 counts as not set and is overwritten. The duration of
    // 0 in a chain row below behaves the other way.
    row = U::read(u"{[description #<\"5 shot peony\">] [internalDelay 0] [height 0]}");
    REQUIRE(f.show->parts().fillSuggestedPartFields(row.getMapZ()) == Ok);
    CHECK(at(row, S::internalDelay.get()) == at(cake, S::internalDelay.get()));
    CHECK(at(row, S::height.get()) == at(cake, S::height.get()));
  }
  SECTION("an own size leads the text and is kept") {
    // 3 inches typed (the tenth records the unit).
    U_val row = U::read(u"{[description #<\"red peony\">] [size 76200.1]}");
    // An inch is 25400 micrometres, so 3 inches are 76200, and the .1 is the unit mark. The size
    // must come back as 76200.1, mark included, although the parser was given it as the text 3".
    REQUIRE(f.show->parts().fillSuggestedPartFields(row.getMapZ()) == Ok);
    CHECK(at(row, S::size.get()) == "76200.1");
    // The parsed text was the size text and the description: the template
    // of that text is what the row got.
    const U_val sized = templateOf(f, u"3\" red peony");
    REQUIRE(sized.isMap());
    CHECK(at(row, S::vdl.get()) == at(sized, S::vdl.get()));
    CHECK(at(row, S::duration.get()) == at(sized, S::duration.get()));
    CHECK(at(row, S::height.get()) == at(sized, S::height.get()));
  }
  SECTION("nothing readable suggests nothing") {
    // The row is unchanged. It prints without the #<"..."> quoting because the writer leaves that
    // out for a plain word.
    CHECK(filled(f, u"{[description #<\"mystery\">]}", &status) == "{[description mystery]}");
    CHECK(status == 1);
  }
  SECTION("a chain takes its devices and the nominal duration of the chain") {
    const char16_t* text = u"5 red peony chain";
    const U_val chain = templateOf(f, text);
    REQUIRE(chain.isMap());
    int32_t devices = 0;
    // The device count is read from the template first because the nominal duration below is
    // computed from both the text and that count.
    REQUIRE(chain.getMapZ()->intAtKeyPermissive(S::numDevices.get(), &devices) == Ok);
    CHECK(devices > 1);
    int32_t nominal = 0;
    // The expected duration comes from a separate parser call, not from the template's duration
    // field, because a chain row gets the nominal duration of the whole chain.
    REQUIRE(f.app.descriptionParser_.nominalDurationFromDescription(&nominal, text, devices) == Ok);
    U_val row = U::read(u"{[description #<\"5 red peony chain\">]}");
    REQUIRE(f.show->parts().fillSuggestedPartFields(row.getMapZ()) == Ok);
    CHECK(at(row, S::numDevices.get()) == std::to_string(devices));
    CHECK(at(row, S::duration.get()) == std::to_string(nominal));
    // A chain's duration of 0 stays.
    row = U::read(u"{[description #<\"5 red peony chain\">] [duration 0]}");
    REQUIRE(f.show->parts().fillSuggestedPartFields(row.getMapZ()) == Ok);
    CHECK(at(row, S::duration.get()) == "0");
  }
}

TEST_CASE("parts rows of script rows, missing parts and usage", "[show][parts]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  // CH5 has 5 devices per part and S1 states no count. The usage figures below depend on that
  // difference.
  REQUIRE(f.addRows(KindParts, u"[{[partNumber CH5] [numDevices 5]} {[partNumber S1]}]") == Ok);
  std::u16string script = u"[";
  // The ten CH5 rows take indices 0 to 9, so S1 is at 10, X9 at 11 and 14, and Y2 at 15. Lookups
  // by index below rely on this order.
  for (int i = 0; i < 10; ++i) script += u"{[partNumber CH5]} ";
  script += u"{[partNumber S1]} {[partNumber X9]} {[partNumber #<\"\">]} {} {[partNumber X9]} {[partNumber Y2]}]";
  REQUIRE(f.addRows(KindScript, script.c_str()) == Ok);

  U_map* part = nullptr;
  U_map* first = f.store(KindScript)->rows()->mapAtIndexZ(0);
  REQUIRE(f.show->parts().partRowOfRow(first, &part) == Ok);
  // The pointers are compared: the result is the parts row itself, the one the part numbers map
  // leads to, not a copy. Writing to it would change the table.
  CHECK(part == f.show->tables().partNumbersMap()->mapAtKey(U::internSymbol(u"CH5")));
  // Index 11 is the first X9 row. Its number has no parts row, which is answered with status 1.
  CHECK(f.show->parts().partRowOfRow(f.store(KindScript)->rows()->mapAtIndexZ(11), &part) == 1);

  // With true the rows are divided by the devices per part: 10 rows of CH5 / 5 devices = 2. S1
  // stays at 1, and X9 with 2 rows and Y2 with 1 have no parts row to divide by. The numbers come
  // in the order of their first use.
  CHECK(stringified(f.show->parts().partUsageRows(true)) ==
        "[[#[\"partNumber\"] #[\"quantity\"]] [#[\"CH5\"] #[\"2\"]] [#[\"S1\"] #[\"1\"]] [#[\"X9\"] #[\"2\"]] "
        "[#[\"\"] #[\"1\"]] [#[\"Y2\"] #[\"1\"]]]");
  // With false the script rows are counted as they are, so CH5 gives 10.
  CHECK(stringified(f.show->parts().partUsageRows(false)).find("[#[\"CH5\"] #[\"10\"]]") != std::string::npos);

  f.app.log.clear();
  // With true the call succeeds and still sends nothing to the app; only the call with false below
  // adds the parts.
  REQUIRE(f.show->parts().addMissingPerShowParts(true) == Ok);
  CHECK(f.app.log.withPrefix("app addToPerShowParts").empty());
  REQUIRE(f.show->parts().addMissingPerShowParts(false) == Ok);
  // One command carries all the missing numbers. They are not made unique, so X9 appears once for
  // each of its two script rows. CH5 and S1 are left out because they have parts rows.
  CHECK(f.app.log.withPrefix("app addToPerShowParts") ==
        std::vector<std::string>{"app addToPerShowParts [[X9 X9 Y2] :fillMissingSuggestedFields]"});
}

TEST_CASE("adding parts rows", "[show][parts]") {
  ShowFixture f;
  f.app.log.clear();
  // Both new rows end up selected, and the open box of the parts table is left once for the whole
  // call, not once per row.
  REQUIRE(f.show->parts().addPart(2) == Ok);
  CHECK(f.store(KindParts)->rows()->length() == 2);
  CHECK(f.store(KindParts)->numSelectedRows() == 2);
  CHECK(f.app.log.count("leaveBox parts") == 1);
  U_val row = U::read(u"{[partNumber C3] [description #<\"5 shot peony\">]}");
  REQUIRE(f.show->parts().addToPerShowParts(row.getMapZ(), true, true) == Ok);
  // Finding the row through the part numbers map shows that the map already knows a row added a
  // moment ago.
  U_map* added = f.show->tables().partNumbersMap()->mapAtKey(U::internSymbol(u"C3"));
  REQUIRE(added != nullptr);
  // The row was handed over without a partType, so cake can only come from filling in the
  // suggested fields.
  CHECK(added->symbolAtKey(S::partType.get()) == S::cake.get());
  CHECK(f.app.log.count("addPart C3 fill quiet") == 1);
}

TEST_CASE("module choices follow the chosen controller", "[show][parts][dialog]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  RecordingAddresser& a = f.app.addresser_;
  // Choices are offered in this order, limited to the modules of the chosen controller: ctrlA has
  // modA and modB, ctrlB has modC alone.
  a.moduleOrder = {"modA", "modB", "modC"};
  a.moduleControllers = {
      {"modA", U::internSymbol(u"ctrlA")}, {"modB", U::internSymbol(u"ctrlA")}, {"modC", U::internSymbol(u"ctrlB")}};
  // Only modA carries the || prefix. It stays in the option list but must not reach the text shown
  // in the box.
  a.capitalNames = {{"modA", u"||Module A"}, {"modB", u"Module B"}, {"modC", u"Module C"}};
  K_domApi dom(f.app.platform());
  U_map* tree = dom.newNodeFromKmlText(
      u"[kml [body [focusbox [class {[controllerType true]}] [value ctrlA]] "
      u"[focusbox [class {[moduleType true]}] [value modC] [options [[modC #<\"Module C\">]]] \"Module C\"]]]");
  REQUIRE(tree != nullptr);
  dom.setDocument(tree, true);
  // The creator's reference is given up here, so the nodes found below live only as long as the
  // document holds the tree.
  K_domApi::releaseNode(&tree);
  U_map* controller = dom.findNodeWithClass(nullptr, S::controllerType.get());
  U_map* module = dom.findNodeWithClass(nullptr, S::moduleType.get());
  // The inner parentheses are needed because Catch cannot take apart an expression with && in it.
  REQUIRE((controller && module));
  // The event names only the controller's box; the handler has to find the module box by itself.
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

  // The box starts with modC, which ctrlA does not have. The list becomes ctrlA's two modules plus
  // the two extra rows of this dialog, and the value moves to the first choice, modA.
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
  // The current array is kept so that it can be compared by identity after the next call.
  nodeAttribute(module, S::options.get(), &options);
  dom.setAttribute(module, S::value.get(), U_val(U::internSymbol(u"modB")));
  CHECK(handle(S::kw_editPropertiesDialogEventNotificationHandler) == U_val(true));
  U_val after;
  nodeAttribute(module, S::options.get(), &after);
  // The same array, not merely an equal one: when the choices already fit, the attribute is not
  // written again. The value modB is among them and so stays as well.
  CHECK(after.getArrayZ() == options.getArrayZ());
  CHECK(attribute(S::value.get()) == "modB");

  // The sort dialog's choices have no extra rows, and take a value anyway.
  dom.setAttribute(controller, S::value.get(), U_val(U::internSymbol(u"ctrlB")));
  // With no value on the module box, the check below shows that this dialog sets the first choice
  // even where there was nothing to correct.
  module->clearAtKey(S::value.get(), false);
  CHECK(handle(S::kw_customSortDialogEventNotificationHandler) == U_val(true));
  CHECK(attribute(S::options.get()) == "[[modC #[\"Module C\"]]]");
  CHECK(attribute(S::value.get()) == "modC");

  // Other keywords, an empty controller, or no handler node: nothing.
  dom.setAttribute(controller, S::value.get(), U_val(S::tx_empty.get()));
  // The answer is true whether or not anything was done, so only the unchanged option list shows
  // that the event was ignored.
  CHECK(handle(S::kw_editPropertiesDialogEventNotificationHandler) == U_val(true));
  CHECK(attribute(S::options.get()) == "[[modC #[\"Module C\"]]]");
  dom.setAttribute(controller, S::value.get(), U_val(U::internSymbol(u"ctrlA")));
  // The controller was set to ctrlA first. Had this keyword been handled, the list would now show
  // modA and modB instead of modC.
  CHECK(handle(S::kw_addressingDialogEventNotificationHandler) == U_val(true));
  CHECK(attribute(S::options.get()) == "[[modC #[\"Module C\"]]]");
  // The keyword is one that is handled, so the empty event map alone is the reason nothing
  // happens.
  U_val noNode = U_val::newArray({U_val::newMap(), U_val(S::kw_customSortDialogEventNotificationHandler.get())});
  CHECK(f.show->handleDomEventOptionalArgs(noNode.getArrayZ()) == U_val(true));
}

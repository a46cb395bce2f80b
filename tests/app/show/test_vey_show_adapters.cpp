// The show's neighbour services over the real parser, rack functions and
// show: the catalogue's answers read from a show's settings and blueprints,
// the show's file path copy, the rack placer's refusals, typed descriptions
// and the vocabulary's reload.
#include <unistd.h>
#include <catch.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/addressing/vey_firing_catalogue.h"
#include "app/show/vey_show_adapters.h"
#include "show_doubles.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

using Vey_tables::KindBlueprints;
using Vey_tables::KindLayout;
using Vey_tables::KindParts;

// Interning yields one pointer per name, so the tests compare symbols with == and never by their
// letters.
U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }
// An undefined value prints as a marker of its own, so a check on a missing answer fails with a
// readable text instead of reading a value that is not there.
std::string text(const U_val& v) { return v.isDefined() ? u8(v.getWcsPermissive()) : "<undefined>"; }
std::string text(const char16_t* t) { return t ? u8(t) : "<null>"; }

// A new show: its initial settings and built-in blueprints.
void newShow(ShowFixture& f) {
  // A bare ShowFixture answers null for the custom rail template. The settings test calls this
  // helper where it expects "Z-#50" and leaves it out where it tests a show without settings.
  REQUIRE(f.show->settings().writeInitialPerShowSettings(false, -1) == Ok);
  // The blueprint test relies on these rows: cue_list, which it looks up by name, is not among the
  // rows it adds itself.
  REQUIRE(f.show->parts().addInitialBlueprints() == Ok);
}

// Takes the symbol at index 0 of each choice, in the order offered. A value that is no array
// yields an empty list, so an empty() check passes both for no choices and for an undefined
// answer.
std::vector<std::string> choiceKeys(const U_val& choices) {
  std::vector<std::string> keys;
  for (uint32_t i = 0; choices.isArray() && i < choices.length(); ++i)
    keys.push_back(nameOf(choices.at(int(i)).at(0).getSymbolZ()));
  return keys;
}

}  // namespace

TEST_CASE("the catalogue reads a real show's blueprints", "[show][adapters][catalogue]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  newShow(f);
  // The catalogue is handed this api on each call, so one pair of objects serves the whole test
  // and later answers must follow the rows added and removed below.
  Vey_showAddressingApi api(f.show.get());
  Vey_firingCatalogue catalogue;
  // The built-in blueprints hold no addressing blueprint.
  CHECK(choiceKeys(catalogue.addressingBlueprintChoices(&api)).empty());
  // Four rows for two choices: the row without a blueprint name and the script_layout row must
  // both be passed over, and night and day must keep their row order.
  REQUIRE(f.addRows(KindBlueprints,
                    u"[{[blueprint night] [type addressing]} {[name x]} "
                    u"{[blueprint noon] [type script_layout]} {[blueprint day] [type addressing]}]") == Ok);
  CHECK((choiceKeys(catalogue.addressingBlueprintChoices(&api)) == std::vector<std::string>{"night", "day"}));
  // Index 1 of a choice is its label, here the same word as the key at index 0.
  CHECK(text(catalogue.addressingBlueprintChoices(&api).at(1).at(1)) == "day");

  CHECK(blueprintExists(&api, sym(u"day")));
  // Existence is not limited to addressing blueprints: cue_list exists although the addressing
  // choices were empty while only the built-in rows stood.
  CHECK(blueprintExists(&api, sym(u"cue_list")));
  CHECK_FALSE(blueprintExists(&api, sym(u"dusk")));
  CHECK_FALSE(blueprintExists(&api, nullptr));
  // removeRows takes the rows themselves, so the row is first looked up by name. The array value
  // must outlive the call, which only borrows it through getArrayZ.
  U_val gone = U_val::newArray({U_val(f.show->tables().blueprintNamed(sym(u"day")))});
  REQUIRE(f.store(KindBlueprints)->removeRows(gone.getArrayZ()) == 1);
  CHECK_FALSE(blueprintExists(&api, sym(u"day")));
  CHECK((choiceKeys(catalogue.addressingBlueprintChoices(&api)) == std::vector<std::string>{"night"}));
}

// Catch runs the test case once per section, so each section starts with a new catalogue and
// builds a show of its own.
TEST_CASE("the catalogue reads a real show's settings", "[show][adapters][catalogue]") {
  Vey_firingCatalogue catalogue;
  SECTION("a show without settings") {
    ShowFixture f{ShowFixture::RealSessions{}};
    Vey_showAddressingApi api(f.show.get());
    CHECK(api.customModuleRailAddressTemplate() == nullptr);
    CHECK(api.defaultModuleType() == nullptr);
    // apex_m32 rails are "#99-#32": module 3 and two more is module 5.
    CHECK(text(catalogue.railAddressAfterModules(&api, u"3", 2, u"apex_m32")) == "05");
    // Going on by zero modules is not a plain copy: "3" comes back in the template's two-digit
    // form.
    CHECK(text(catalogue.railAddressAfterModules(&api, u"3", 0, u"apex_m32")) == "03");
    // The letters under a number end at C here, so one module past 13-C carries into the number
    // and starts again at A.
    CHECK(text(catalogue.railAddressAfterModules(&api, u"13-C", 1, u"apex_m144")) == "14-A");
    // Text that does not fit the template has no next address, and the answer is undefined rather
    // than a guess from the leading 3.
    CHECK(text(catalogue.railAddressAfterModules(&api, u"3x", 1, u"apex_m32")) == "<undefined>");
    // The show's default module type, then its custom template.
    REQUIRE(f.show->settings().setPerShowSetting(S::defaultModuleType.get(), U_val(sym(u"apex_m144"))) == Ok);
    CHECK(api.defaultModuleType() == sym(u"apex_m144"));
    // An unknown module type falls back on the show's default, set just above to apex_m144, hence
    // the same carry from 13-C to 14-A.
    CHECK(text(catalogue.railAddressAfterModules(&api, u"13-C", 1, u"unknown")) == "14-A");
    // No custom template is set yet, and a lone letter still counts on: C and one more is D.
    CHECK(text(catalogue.railAddressAfterModules(&api, u"C", 1, u"custom_module")) == "D");
    REQUIRE(f.show->settings().setPerShowSetting(S::customModuleRailAddressTemplate.get(), U_val::newText(u"#16")) ==
            Ok);
    // With the one-part template "#16" the expected answer is undefined, not "4". Compare "A-#10"
    // in the next section, whose leading letter does count on.
    CHECK(text(catalogue.railAddressAfterModules(&api, u"3", 1, u"custom_module")) == "<undefined>");
  }
  SECTION("a new show's custom template is what custom_module answers") {
    ShowFixture f{ShowFixture::RealSessions{}};
    newShow(f);
    Vey_showAddressingApi api(f.show.get());
    CHECK(text(api.customModuleRailAddressTemplate()) == "Z-#50");
    CHECK(text(catalogue.railAddressTemplate(api.customModuleRailAddressTemplate(), api.defaultModuleType(),
                                             S::custom_module.get(), false)) == "Z-#50");
    REQUIRE(f.show->settings().setPerShowSetting(S::customModuleRailAddressTemplate.get(), U_val::newText(u"A-#10")) ==
            Ok);
    CHECK(text(catalogue.railAddressTemplate(api.customModuleRailAddressTemplate(), api.defaultModuleType(),
                                             S::custom_module.get(), false)) == "A-#10");
    // The new template is read at the time of the call: the leading part of "A-#10" is a letter,
    // so B and two more is D.
    CHECK(text(catalogue.railAddressAfterModules(&api, u"B", 2, u"custom_module")) == "D");
  }
}

TEST_CASE("a show's file path is a copy of its own", "[show][adapters]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  CHECK(f.show->filePath().isUndefined());
  REQUIRE(f.show->setFilePath(u"/shows/one.vey") == Ok);
  // This value is held across both later setFilePath calls. If it shared the show's own buffer,
  // replacing or clearing the path would change it or leave it dangling.
  U_val first = f.show->filePath();
  CHECK(text(first) == "/shows/one.vey");
  REQUIRE(f.show->setFilePath(u"/shows/two.vey") == Ok);
  CHECK(text(first) == "/shows/one.vey");
  CHECK(text(f.show->filePath()) == "/shows/two.vey");
  // Null clears the path, so the show answers undefined again, as it did before the first path was
  // set.
  REQUIRE(f.show->setFilePath(nullptr) == Ok);
  CHECK(text(first) == "/shows/one.vey");
  CHECK(f.show->filePath().isUndefined());
}

TEST_CASE("the rack placer refuses what it cannot place", "[show][adapters][racks]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  REQUIRE(f.addRows(KindParts, u"[{[partNumber R3] [partType rack] [vdl rack] [numTubes 3] [size 75000]}]") == Ok);
  Vey_lineRackPlacer placer;
  // The -1 is a marker. All three refusals below must leave the output alone, which the check for
  // -1 after them confirms.
  double x = -1;
  // Before any preparation, and for parts the map does not hold.
  CHECK(placer.placeRack(&x, sym(u"R3")) == 1);
  // The placer gets its line, the rows already laid out and the parts by number. The layout is
  // empty here, so every obstacle met later is a rack the placer itself gave out.
  placer.prepare(sym(u"A"), f.store(KindLayout)->rows(), f.show->tables().partNumbersMap());
  CHECK(placer.placeRack(&x, nullptr) == 1);
  CHECK(placer.placeRack(&x, sym(u"NOPE")) == 1);
  CHECK(x == -1);
  REQUIRE(placer.placeRack(&x, sym(u"R3")) == Ok);
  // The answer is the rack's centre: 0.05 m of free space and then half of the 0.125 m width,
  // which is 0.1125.
  CHECK(x == Approx(0.05 + 0.0625));
  // A prepared line starts over.
  placer.prepare(sym(u"A"), f.store(KindLayout)->rows(), f.show->tables().partNumbersMap());
  double again = 0;
  REQUIRE(placer.placeRack(&again, sym(u"R3")) == Ok);
  CHECK(again == Approx(x));
  // Counting starts at 1 for the rack placed just above. The bound of 10000 in the loop makes a
  // placer that never refuses fail the count instead of hanging the test.
  int placed = 1;
  while (placer.placeRack(&again, sym(u"R3")) == Ok && placed < 10000) ++placed;
  // The line is 500 m long; each rack takes 0.125 m and the 0.05 m before
  // it, and the last one needs its 0.05 m on both sides.
  CHECK(placed == int((500 - 0.225) / 0.175) + 1);
  // Traced: 499.775 / 0.175 is 2855.86, cut to 2855, and the first rack makes 2856. They end at
  // 499.85 m with their last margin; one more would need 500.025 m. The full line then goes on
  // refusing with status 1.
  CHECK(placer.placeRack(&again, sym(u"R3")) == 1);
}

TEST_CASE("typed descriptions with a decimal comma", "[show][adapters][parts]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  Vey_rackFunctions& functions = f.app.rackFunctions_;
  U_val point = functions.newPartTemplateFromInputDescription(u"2.5\" red peony", false);
  U_val comma = functions.newPartTemplateFromInputDescription(u"2,5\" red peony", true);
  // REQUIRE rather than CHECK, because the lines below go through getMapZ and need real maps.
  REQUIRE((point.isMap() && comma.isMap()));
  CHECK(stringified(comma.getMapZ()->valAtKey(S::size.get())) == stringified(point.getMapZ()->valAtKey(S::size.get())));
  // The parser takes the comma between digits for a decimal mark anyway.
  U_val plain = functions.newPartTemplateFromInputDescription(u"2,5\" red peony", false);
  REQUIRE(plain.isMap());
  CHECK(stringified(plain.getMapZ()->valAtKey(S::size.get())) == stringified(point.getMapZ()->valAtKey(S::size.get())));
  // Guards the comparisons above: two missing sizes would both print as "undefined" and count as
  // equal.
  CHECK(stringified(point.getMapZ()->valAtKey(S::size.get())) != "undefined");
  // Words the parser does not know make no template; blank texts neither.
  CHECK(functions.newPartTemplateFromInputDescription(u"mystery", false).isUndefined());
  CHECK(functions.newPartTemplateFromInputDescription(u"  ", false).isUndefined());
  CHECK(functions.newPartTemplateFromInputDescription(nullptr, false).isUndefined());
}

TEST_CASE("a typed description is read once and each answer is its own", "[show][adapters][parts]") {
  ShowFixture f;
  Vey_showRackFunctions& functions = f.app.rackFunctions_;
  // Reads are counted from here, so the checks hold whatever the fixture has read while being set
  // up.
  const int before = functions.templateReads();
  U_val first = functions.newPartTemplateFromInputDescription(u"3\" red peony", false);
  U_val second = functions.newPartTemplateFromInputDescription(u"3\" red peony", false);
  REQUIRE((first.isMap() && second.isMap()));
  // Two equal requests cost one read: the second is answered from what the first left behind.
  CHECK(functions.templateReads() == before + 1);
  CHECK(stringified(first) == stringified(second));
  // A caller completing its part changes no later answer.
  CHECK(first.getMapZ() != second.getMapZ());
  // Taken from the second answer before the first is changed, so it stands for the untouched
  // template in the checks below.
  const std::string kept = stringified(second);
  // Both a completed and an overwritten key are tried. If the first answer were the remembered map
  // itself, these writes would show up in the next one.
  first.getMapZ()->setAtKey(S::partNumber.get(), U_val(sym(u"A1")));
  first.getMapZ()->setAtKey(S::vdl.get(), U_val(sym(u"changed")));
  CHECK(stringified(functions.newPartTemplateFromInputDescription(u"3\" red peony", false)) == kept);
  // A text that names no effect is remembered as such.
  CHECK(functions.newPartTemplateFromInputDescription(u"mystery", false).isUndefined());
  CHECK(functions.newPartTemplateFromInputDescription(u"mystery", false).isUndefined());
  // One read for the peony and one for "mystery": the repeated failure was answered from memory
  // too.
  CHECK(functions.templateReads() == before + 2);
  // A fresh set of functions reads the same template.
  Vey_showRackFunctions fresh(&f.app.descriptionParser_);
  CHECK(stringified(fresh.newPartTemplateFromInputDescription(u"3\" red peony", false)) == kept);
}

namespace {

// A platform whose application folder is a scratch folder of the test.
class AppFolderPlatform : public K_platformApi {
 public:
  explicit AppFolderPlatform(std::u16string folder) : folder_(std::move(folder)) {}
  // The pointer stays good as long as the platform lives, because it points into the folder name
  // held as a member.
  const char16_t* appDirectoryPath() override { return folder_.c_str(); }

 private:
  std::u16string folder_;
};

// A file that cannot be opened reads as an empty string. The search for the setting then finds
// nothing and its REQUIRE stops the test.
std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is closed when the function returns, so the whole text is on disk before the caller
// reports the change.
void writeAll(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace

TEST_CASE("the description parser loads the vocabulary again when its file changes", "[show][adapters][vdl]") {
  namespace fs = std::filesystem;
  // The shipped vocabulary is only read. The edits go to a copy laid out the same way,
  // app/vdl_props.txt under a scratch folder.
  const fs::path shipped = fs::path(u8(vocabularyPlatform()->appDirectoryPath())) / "app" / "vdl_props.txt";
  std::string text = readAll(shipped);
  const std::string setting = "[chainDelayBetweenShotsDefault 0.5]";
  const size_t at = text.find(setting);
  // The position is used by text.replace further down, which needs a real match.
  REQUIRE(at != std::string::npos);
  // The process id keeps test processes running at the same time out of each other's folder.
  const fs::path folder = fs::temp_directory_path() / ("corvel_adapters_" + std::to_string(::getpid()));
  fs::create_directories(folder / "app");
  const fs::path file = folder / "app" / "vdl_props.txt";
  writeAll(file, text);
  {
    // The platform is declared before the parser that points to it, so it is destroyed after it.
    // The enclosing block ends both before the folder is removed.
    AppFolderPlatform platform(U_string::fromUtf8String(folder.string()));
    Vey_vdlDescriptionParser parser(&platform);
    // Two shots at the file's 0.5 s each make 1.0 s, which shows that the copied file is the one
    // in use.
    CHECK(parser.builder().chainDurationOfShots(2) == Approx(1.0));
    CHECK(parser.loadCount() == 1);
    Vey_showRackFunctions functions(&parser);
    U_val before = functions.newPartTemplateFromInputDescription(u"red peony", false);
    REQUIRE(before.isMap());
    CHECK(functions.templateReads() == 1);
    // Unchanged, the vocabulary is not loaded again.
    CHECK(parser.descriptionImpliesChain(u"red peony chain"));
    CHECK(parser.builder().chainDurationOfShots(2) == Approx(1.0));
    CHECK(parser.loadCount() == 1);

    // Halving the delay makes the reload visible in a number: two shots now take 2 x 0.25 = 0.5 s.
    // The offset found earlier still holds, since the text has not changed since.
    text.replace(at, setting.size(), "[chainDelayBetweenShotsDefault 0.25]");
    writeAll(file, text);
    const U_val absolute = U_val::newText(U_string::fromUtf8String(file.string()).c_str());
    // The test reports the change itself, after the write, so it need not wait for a file watcher.
    platform.postFileChange(absolute);
    CHECK(parser.builder().chainDurationOfShots(2) == Approx(0.5));
    CHECK(parser.loadCount() == 2);
    // Templates read with the old vocabulary are read again.
    CHECK(functions.newPartTemplateFromInputDescription(u"red peony", false).isMap());
    CHECK(functions.templateReads() == 2);

    // A broken save keeps the vocabulary that passed, and the answers go on.
    writeAll(file, "{[broken");
    platform.postFileChange(absolute);
    // The value is 0.5 and not 1.0: what survives the broken save is the last vocabulary that
    // loaded, not the first.
    CHECK(parser.builder().chainDurationOfShots(2) == Approx(0.5));
    int32_t ms = 0;
    CHECK(parser.nominalDurationFromDescription(&ms, u"red peony", 1) == Ok);
  }
  fs::remove_all(folder);
}

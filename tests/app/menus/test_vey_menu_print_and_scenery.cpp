// The File menu's prints with the show's templates, the page answers a
// template keeps, the sky image, the default configuration new shows start
// from, and the dialogs' event handlers the forms are given: run from the
// script-function file with their dialogs answered from lists.
#include <catch.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/addressing/vey_addresser.h"
#include "app/application/scene/vey_show_scene_adapter.h"
#include "app/core/vey_app_factories.h"
#include "app/render/vey_show_renderer.h"
#include "app/show/vey_show.h"
#include "k/dialog/k_dialog_window.h"
#include "k/dom/k_dom_api.h"
#include "k/files/k_file_dialogs.h"
#include "k/k_test_support.h"
#include "k/platform/k_null_platform.h"
#include "k/platform/k_platform_services.h"
#include "k/win32/k_win32_dom_printer.h"
#include "menus/scripted_app.h"
#include "render/proxy/k_render_proxy.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

using menuScripts::ScriptedApp;
using namespace editTest;
using Vey_tables::KindBlueprints;
using Vey_tables::KindPerShowSettings;

namespace {

// Tests compare the whole message list with this one, so a second message after the expected one
// fails them too.
const std::vector<std::string> kNeedShow = {"||Please open or create a show first."};

// The first bytes of the file, or empty when it cannot be read.
std::string head(const std::filesystem::path& path, size_t count) {
  // Binary mode keeps the bytes as they are on disk; text mode on Windows would turn line ends
  // around and could stop early at a control character.
  std::ifstream in(path, std::ios::binary);
  std::string bytes(count, '\0');
  // A file shorter than count makes the read fail, so it gives the empty string just like a
  // missing one. Without this the zero bytes filled in above would come back as if they had been
  // read.
  if (!in.read(bytes.data(), std::streamsize(count))) return "";
  return bytes;
}

// A show with its built-in blueprints, three positions and twelve events.
void addShowWithBlueprints(ScriptedApp& s) {
  s.addShow();
  // The printing tests name cue_list in their commands. Requiring it here stops a test at its
  // setup when the built-in blueprints were not added, and not later at a print that fails for an
  // unclear reason.
  REQUIRE(s.f.app->activeShow()->parts().addInitialBlueprints() == Ok);
  REQUIRE(s.f.app->activeShow()->tables().blueprintNamed(U::internSymbol(u"cue_list")));
}

// The desktop's PDF printer in place of the headless one, which writes no
// pages.
void usePdfPrinter(ScriptedApp& s) {
  // What is replaced is the factory function, so the change reaches printers made after this call.
  // A test has to call this before its first print.
  s.f.platform->services().makeHeadlessPrinter = [](K_nullPlatform* platform) -> K_printerApi* {
    return new K_win32DomPrinter(platform);
  };
}

// The text of the per-user setting, or "none".
std::string userSettingText(ScriptedApp& s, const char16_t* key) {
  U_val out;
  s.f.ev.evaluateText(&out, (u"[getPerUserSetting corvel_ '" + std::u16string(key) + u"]").c_str());
  // A value that is neither kind of text, such as the undefined of a setting that was removed,
  // leaves the pointer null and reads as "none". That is how the tests tell that no setting is
  // left.
  const char16_t* text =
      out.isWcs() || (out.isArray() && out.getArrayZ()->isString()) ? out.getWcsPermissive() : nullptr;
  return text ? u8(text) : "none";
}

U_map* blueprintRow(ScriptedApp& s, const char16_t* name) {
  // The active show is looked up at each call, so after newShow the same name is searched in the
  // new show. The result is null when that show has no such template, and a row fetched earlier
  // still belongs to the earlier show.
  return s.f.app->activeShow()->tables().blueprintNamed(U::internSymbol(name));
}

// The value the text evaluates to.
U_val valueOf(ScriptedApp& s, const char16_t* text) {
  U_val out;
  s.f.ev.evaluateText(&out, text);
  // A script error ends the test here, before an empty value can be taken for a result. Unlike
  // run, this hands back the value itself, so arrays and maps can be looked into.
  REQUIRE_FALSE(s.f.ev.hasError());
  return out;
}

std::string setting(ScriptedApp& s, const char16_t* key) {
  // The setting comes back as run prints it. A symbol or a number is compared as plain text,
  // fireone_fm or 0.25, while a string is compared in its printed form, #["Harbour gala"].
  return s.run((u"[perShowSetting corvel_ '" + std::u16string(key) + u"]").c_str());
}

}  // namespace

TEST_CASE("A print of the File menu writes the table with the template as PDF pages", "[app][menus][printing]") {
  ScriptedApp s;
  usePdfPrinter(s);
  addShowWithBlueprints(s);
  const std::filesystem::path folder = newScratchFolder();
  struct Case {
    const char16_t* command;
    const char* file;
    int filter;  // the report's dialog offers PDF first among many; the others PDF alone
  };
  // Each file name is given without an extension. The label name in the second row marks the case
  // and is replaced in the loop by one taken from the show.
  const Case cases[] = {
      {u"[safePrintReport corvel_ 'script 'cue_list]", "cues", 0},
      {u"[safePrintLabels corvel_ 'script 'avery_5160_25mm_x_67mm]", "labels", 0},
      {u"[safePrintDiagram corvel_ 'layout 'site_layout_diagram]", "site", 0},
  };
  for (const Case& c : cases) {
    INFO(u8(c.command));
    // The name of a built-in label template the show holds.
    std::u16string command = c.command;
    // The command is rebuilt with the first row whose type is script_labels, so the test does not
    // hang on how a label template is called. The loop ends as soon as labels is filled, and the
    // REQUIRE catches a show without such a row.
    if (command.find(u"safePrintLabels") != std::u16string::npos) {
      U_array* rows = s.rows(KindBlueprints);
      std::u16string labels;
      for (uint32_t i = 0; i < rows->length() && labels.empty(); ++i)
        if (rows->mapAtIndexZ(i)->symbolAtKey(S::type.get()) == U::internSymbol(u"script_labels"))
          labels = rows->mapAtIndexZ(i)->symbolAtKey(S::blueprint.get())->name_;
      REQUIRE(!labels.empty());
      command = u"[safePrintLabels corvel_ 'script '" + labels + u"]";
    }
    // The answer is queued before the command runs, because the command asks for the file while it
    // runs. The path ends in "cues", yet the file looked for below is "cues.pdf", so the print has
    // to add the extension itself.
    s.files->queueAnswer(wide((folder / c.file).string()), c.filter);
    CHECK(s.run(command.c_str()) == "ok");
    const std::filesystem::path written = folder / (std::string(c.file) + ".pdf");
    // A PDF file starts with these five characters. Since head gives an empty string for a missing
    // or shorter file, this also checks that the file was written under the expected name.
    CHECK(head(written, 5) == "%PDF-");
    // The save dialog asked for a PDF file: the labels and diagrams offer
    // nothing else.
    REQUIRE_FALSE(s.files->requests().empty());
    // Searching backwards from position 0 can match at the very start alone, so this asks whether
    // the filter begins with "PDF". For the report, which offers more formats, it shows that PDF
    // comes first.
    CHECK(u8(s.files->requests().back().filter).rfind("PDF", 0) == 0);
  }
  // Nothing was said while all went well.
  CHECK(s.messages().empty());
}

TEST_CASE("A print without the template, a file or a show changes nothing and says why", "[app][menus][printing]") {
  SECTION("a template the show does not have") {
    ScriptedApp s;
    addShowWithBlueprints(s);
    // No file answer is queued: the template has to be looked up before the save dialog opens, so
    // that nobody picks a file for a print that cannot happen.
    CHECK(s.run(u"[safePrintReport corvel_ 'script 'no_such_template]") == "error");
    CHECK(s.messages().back() == "||This show has no template of this name.");
    // No file was asked for.
    CHECK(s.files->requests().empty());
  }
  SECTION("a cancelled save dialog writes nothing") {
    ScriptedApp s;
    addShowWithBlueprints(s);
    // A cancel is the user's own choice, so the command answers "cancel", not "error", and the
    // message list stays empty.
    s.files->queueCancel();
    CHECK(s.run(u"[safePrintReport corvel_ 'script 'cue_list]") == "cancel");
    CHECK(s.messages().empty());
  }
  SECTION("a folder that cannot be written to is said so") {
    ScriptedApp s;
    addShowWithBlueprints(s);
    const std::filesystem::path folder = newScratchFolder();
    // The parent folder "missing" does not exist, so the file cannot be opened. The last check of
    // this section makes sure that the print does not create the folder to get its way.
    s.files->queueAnswer(wide((folder / "missing" / "cues").string()), 0);
    CHECK(s.run(u"[safePrintReport corvel_ 'script 'cue_list]") == "error");
    CHECK(s.messages().back() == "||The report could not be written to this file.");
    CHECK_FALSE(std::filesystem::exists(folder / "missing"));
  }
  SECTION("without a show") {
    for (const char16_t* command :
         {u"[safePrintReport corvel_ 'script 'cue_list]", u"[safePrintLabels corvel_ 'script 'cue_list]",
          u"[safePrintDiagram corvel_ 'layout 'site_layout_diagram]"}) {
      INFO(u8(command));
      // Each command gets an application of its own. With a shared one the messages would pile up,
      // and the comparison with the single expected message would fail from the second command on.
      ScriptedApp s;
      CHECK(s.run(command) == "error");
      CHECK(s.messages() == kNeedShow);
    }
  }
}

TEST_CASE("A template keeps the form's consolidation, page breaks and label measurements", "[app][menus][printing]") {
  ScriptedApp s;
  s.addShow();
  SECTION("a report: combined rows and page breaks") {
    // The answers hold a repeated field (position twice), blank choices and a number with a
    // decimal comma, to show how the save tidies them before they reach the row.
    s.answers->queueAnswer(
        U::read(u"[[name \"By position\"] [pageTitle \"Setup\"] [consolidationField0 position] "
                u"[consolidationField1 position] [consolidationField2 blank] [consolidateChains true] "
                u"[consolidateGroups false] [pageBreak0 position] [pageBreak1 blank] [pageBreakTitle0 position] "
                u"[pageSize a4] [pageOrientation portrait] [emToPoints \"12\"] [paddingRem \"0,5\"]]"));
    CHECK(s.run(u"[safeSaveReportTemplate corvel_ undefined false 'script]") == "ok");
    U_map* row = blueprintRow(s, u"By position");
    REQUIRE(row);
    // The row keeps the groups flag, then the chains flag, then the fields. From position,
    // position and blank one position is left: the repeat and the blank are dropped.
    CHECK(stringified(row->valAtKey(S::consolidation.get())) == "[false true [position]]");
    // The breaks and the break titles are two lists side by side. The blank second break is left
    // out of its list and takes no place in it.
    CHECK(stringified(row->valAtKey(S::pageBreak.get())) == "[[position] [position]]");
    CHECK(row->symbolAtKey(S::pageTitle.get()) == U::internSymbol(u"Setup"));
    CHECK(row->symbolAtKey(S::pageSize.get()) == S::a4.get());
    CHECK(row->symbolAtKey(S::pageOrientation.get()) == S::portrait.get());
    CHECK(stringified(row->valAtKey(S::emToPoints.get())) == "12.0");
    // The form's text "0,5" is read with the comma as decimal point and kept as the number 0.5,
    // just as "12" became 12.0 above.
    CHECK(stringified(row->valAtKey(S::paddingRem.get())) == "0.5");
    // Editing it starts from what it keeps.
    s.answers->queueCancel();
    CHECK(s.run(u"[safeSaveReportTemplate corvel_ \"By position\" true 'script]") == "cancel");
    const std::string asked = stringified(s.answers->requests().back());
    CHECK(asked.find("consolidateChains") != std::string::npos);
    CHECK(asked.find("\"Setup\"") != std::string::npos);
  }
  SECTION("labels: the measurements, the design and the order") {
    // The counts are awkward on purpose: "2,6" columns is not a whole number and "ten" rows is not
    // a number at all.
    s.answers->queueAnswer(
        U::read(u"[[name \"Tube labels\"] [numberOfColumns \"2,6\"] [numberOfRows \"ten\"] [labelWidth \"70,5\"] "
                u"[sortByRows true] [topLeftLabelFieldProperty partNumber] [pageSize useLabelSize]]"));
    CHECK(s.run(u"[safeSaveLabelsTemplate corvel_ undefined false 'script]") == "ok");
    U_map* row = blueprintRow(s, u"Tube labels");
    REQUIRE(row);
    U_array* measurements = row->arrayAtKey(S::labelMeasurements.get());
    REQUIRE(measurements);
    // The form answered three measurements, yet the array has all its 22 places. Values are found
    // by index, so a measurement left out must not move the ones after it.
    REQUIRE(measurements->length() == 22);
    // Columns come first: "2,6" is rounded to the whole number 3. Rows follow: "ten" cannot be
    // read and becomes 1. The label width may have a fraction, so "70,5" stays 70.5.
    CHECK(stringified(measurements->valAtIndex(0)) == "3");
    CHECK(stringified(measurements->valAtIndex(1)) == "1");
    CHECK(stringified(measurements->valAtIndex(2)) == "70.5");
    CHECK(row->symbolAtKey(S::format.get()) == S::sortByRows.get());
    U_array* design = row->arrayAtKey(S::labelDesign.get());
    REQUIRE(design);
    CHECK(design->symbolAtIndexZ(0) == U::internSymbol(u"partnumber"));
    CHECK(row->symbolAtKey(S::pageSize.get()) == S::useLabelSize.get());
  }
  SECTION("a diagram: its kind") {
    s.answers->queueAnswer(U::read(u"[[name \"Racks\"] [diagramType rackLayout] [positionNameFilter \"\"]]"));
    CHECK(s.run(u"[safeSaveDiagramTemplate corvel_ undefined false undefined]") == "ok");
    REQUIRE(blueprintRow(s, u"Racks"));
    // The format key means something else for each type of template: here it holds the diagram's
    // kind, for labels the order in which they are sorted.
    CHECK(blueprintRow(s, u"Racks")->symbolAtKey(S::format.get()) == S::rackLayout.get());
  }
}

TEST_CASE("The sky image comes from the file chosen, and back from the built-in sky", "[app][menus][scenery]") {
  // The factory table is shared by the tests, so a copy is kept and put back at the end. The inner
  // block makes sure that the application built with the changed table is gone by then.
  Vey_appFactories saved = Vey_appFactories::installed();
  // The renderer's factory has to be in the table before the ScriptedApp below is made.
  installAppShowRenderer(Vey_appFactories::installed());
  {
    ScriptedApp s;
    // A renderer made once the application folder is known, with its sky.
    s.f.app->perShowSettings()->resetShowRenderer();
    std::shared_ptr<Vey_showRenderer> renderer = s.f.app->sharedShowRenderer();
    REQUIRE(renderer);
    // The texture object itself is held, not just its size. The checks after the command read this
    // same object, so they pass if the image is loaded into it; a new texture put in its place
    // would leave scenes that hold the old one with the old sky.
    const std::shared_ptr<RenderTexture2dProxy> sky = renderer->skydomeTexture();
    const int32_t builtInWidth = sky->getWidth();
    const int32_t builtInHeight = sky->getHeight();
    // The built-in sky must be a real picture, as later checks tell the skies apart by their size.
    REQUIRE(builtInWidth > 1);
    const std::string image = sourceTreeFile("textures/insert_button.png");
    REQUIRE(!image.empty());

    // An image file: the sky texture the scenes hold takes it.
    s.answers->queueAnswer(U_val(S::yes.get()));
    s.files->queueAnswer(wide(image));
    CHECK(s.run(u"[setSkyImage corvel_]") == "ok");
    // One differing side is enough, since the image may happen to share its width or its height
    // with the built-in sky.
    CHECK((sky->getWidth() != builtInWidth || sky->getHeight() != builtInHeight));
    // The pixels take four bytes each, so a sky of 10 by 5 would hold 200 bytes. This catches a
    // size that was changed without its data.
    CHECK(sky->data_.size() == size_t(sky->getWidth()) * size_t(sky->getHeight()) * 4);
    CHECK(userSettingText(s, u"skyImage") == image);
    const int32_t customWidth = sky->getWidth();
    // A renderer made afterwards (a render form's new settings) takes it too.
    s.f.app->perShowSettings()->resetShowRenderer();
    // The old renderer is still held by the local pointer, so its address cannot be used again. A
    // different address therefore proves that a new renderer was made.
    REQUIRE(s.f.app->sharedShowRenderer() != renderer);
    CHECK(s.f.app->sharedShowRenderer()->skydomeTexture()->getWidth() == customWidth);

    // A file that is no image leaves the sky and the setting as they were.
    const std::filesystem::path folder = newScratchFolder();
    std::ofstream(folder / "sky.png") << "not an image";
    // The generation is compared, not the size, because a texture filled again at the same size
    // would look untouched by its width and height.
    const int32_t generation = s.f.app->sharedShowRenderer()->skydomeTexture()->generation_;
    s.answers->queueAnswer(U_val(S::yes.get()));
    s.files->queueAnswer(wide((folder / "sky.png").string()));
    CHECK(s.run(u"[setSkyImage corvel_]") == "error");
    CHECK(s.messages().back() == "||This image cannot be used as the sky; the sky stays as it was.");
    CHECK(s.f.app->sharedShowRenderer()->skydomeTexture()->generation_ == generation);
    CHECK(userSettingText(s, u"skyImage") == image);

    // Cancelled: the question, or the file dialog.
    s.answers->queueCancel();
    CHECK(s.run(u"[setSkyImage corvel_]") == "cancel");
    s.answers->queueAnswer(U_val(S::yes.get()));
    s.files->queueCancel();
    CHECK(s.run(u"[setSkyImage corvel_]") == "cancel");
    CHECK(s.f.app->sharedShowRenderer()->skydomeTexture()->getWidth() == customWidth);

    // The built-in sky again, and no setting left.
    s.answers->queueAnswer(U_val(S::no.get()));
    CHECK(s.run(u"[setSkyImage corvel_]") == "ok");
    CHECK(s.f.app->sharedShowRenderer()->skydomeTexture()->getWidth() == builtInWidth);
    CHECK(s.f.app->sharedShowRenderer()->skydomeTexture()->getHeight() == builtInHeight);
    // Going back to the built-in sky removes the setting. A path left behind would bring the
    // custom image back with the next renderer.
    CHECK(userSettingText(s, u"skyImage") == "none");
  }
  Vey_appFactories::installed() = saved;
}

TEST_CASE("A sky image that no longer loads at start leaves the built-in sky", "[app][menus][scenery]") {
  Vey_appFactories saved = Vey_appFactories::installed();
  installAppShowRenderer(Vey_appFactories::installed());
  {
    ScriptedApp s;
    s.f.app->perShowSettings()->resetShowRenderer();
    const int32_t builtInWidth = s.f.app->sharedShowRenderer()->skydomeTexture()->getWidth();
    REQUIRE(builtInWidth > 1);
    // The setting is written directly, because setSkyImage keeps a path only after its image has
    // loaded. This stands for a file that was moved or deleted since.
    s.run(u"[setPerUserSetting corvel_ 'skyImage \"/no/such/sky.jpg\"]");
    // The reset drops the renderer, so the next call of sharedShowRenderer makes a new one, which
    // meets the missing file as it would at a start.
    s.f.app->perShowSettings()->resetShowRenderer();
    CHECK(s.f.app->sharedShowRenderer()->skydomeTexture()->getWidth() == builtInWidth);
    // The setting is the user's: it stays for when the file is back.
    CHECK(userSettingText(s, u"skyImage") == "/no/such/sky.jpg");
  }
  Vey_appFactories::installed() = saved;
}

TEST_CASE("Without a renderer the sky cannot be set, and that is said", "[app][menus][scenery]") {
  Vey_appFactories saved = Vey_appFactories::installed();
  // With no factory in the table the application has no renderer, which the REQUIRE below confirms
  // before the command is tried.
  Vey_appFactories::installed().showRenderer = nullptr;
  {
    ScriptedApp s;
    REQUIRE_FALSE(s.f.app->sharedShowRenderer());
    // Even the answer that needs no file has to fail here, as there is no renderer to draw the
    // built-in sky.
    s.answers->queueAnswer(U_val(S::no.get()));
    CHECK(s.run(u"[setSkyImage corvel_]") == "error");
    CHECK(s.messages().back() == "||The built-in sky cannot be drawn.");
    CHECK(userSettingText(s, u"skyImage") == "none");
  }
  Vey_appFactories::installed() = saved;
}

TEST_CASE("New shows start from the default configuration saved", "[app][menus][configuration]") {
  ScriptedApp s;
  s.addShow();
  // The show's settings: some of the configuration, some its own.
  REQUIRE(s.run(u"[setPerShowSetting corvel_ 'defaultModuleType 'fireone_fm]") == "ok");
  REQUIRE(s.run(u"[setPerShowSetting corvel_ 'showName \"Harbour gala\"]") == "ok");
  REQUIRE(s.run(u"[setPerShowSetting corvel_ 'sceneSkydomeLightScale 0.25]") == "ok");
  s.answers->queueAnswer(U::read(u"[[name \"Cue sheet\"] [pageTitle \"Cues\"] [pageSize a4]]"));
  REQUIRE(s.run(u"[safeSaveReportTemplate corvel_ undefined false 'script]") == "ok");

  SECTION("saved once the user agrees") {
    s.answers->queueAnswer(U_val(S::ok.get()));
    CHECK(s.run(u"[saveAsDefaultConfiguration corvel_]") == "ok");
    CHECK(s.messages().back() == "||New shows now start with this configuration.");
    // The option asks for the built-in blueprints, and the saved templates come in along with
    // them. From here on the helpers read the new show, as it is now the active one.
    CHECK(s.run(u"[newShow corvel_ :addInitialBlueprints]") != "error");
    CHECK(setting(s, u"defaultModuleType") == "fireone_fm");
    CHECK(setting(s, u"sceneSkydomeLightScale") == "0.25");
    // The show's own name stays behind, and so does its duration.
    CHECK(setting(s, u"showName") != "#[\"Harbour gala\"]");
    // Two minutes is the length a new show starts with.
    CHECK(setting(s, u"durationMs") == "120000");
    // The template came along with the built-in ones.
    U_map* row = blueprintRow(s, u"Cue sheet");
    REQUIRE(row);
    CHECK(row->symbolAtKey(S::pageSize.get()) == S::a4.get());
    CHECK(blueprintRow(s, u"cue_list"));
    // A new show counts as unchanged.
    CHECK_FALSE(s.f.app->activeShow()->tables().hasUnsavedChanges());
  }
  SECTION("a built-in template changed in the show comes along changed") {
    U_map* builtIn = nullptr;
    REQUIRE(s.f.app->activeShow()->parts().addInitialBlueprints() == Ok);
    builtIn = blueprintRow(s, u"cue_list");
    REQUIRE(builtIn);
    s.run(u"[filterBarOperation corvel_ 'script :selectBlueprint 'cue_list]");
    s.answers->queueAnswer(U::read(u"[[name \"cue_list\"] [pageTitle \"Our cues\"] [pageSize a4]]"));
    // The name stays cue_list and the flag is true, so the save changes the existing row and does
    // not add another.
    REQUIRE(s.run(u"[safeSaveReportTemplate corvel_ \"cue_list\" true 'script]") == "ok");
    s.answers->queueAnswer(U_val(S::ok.get()));
    REQUIRE(s.run(u"[saveAsDefaultConfiguration corvel_]") == "ok");
    CHECK(s.run(u"[newShow corvel_ :addInitialBlueprints]") != "error");
    REQUIRE(blueprintRow(s, u"cue_list"));
    CHECK(blueprintRow(s, u"cue_list")->symbolAtKey(S::pageTitle.get()) == U::internSymbol(u"Our cues"));
    // One row of that name, not two.
    int named = 0;
    U_array* rows = s.rows(KindBlueprints);
    for (uint32_t i = 0; i < rows->length(); ++i)
      named += rows->mapAtIndexZ(i)->symbolAtKey(S::blueprint.get()) == U::internSymbol(u"cue_list");
    CHECK(named == 1);
  }
  SECTION("a new show without the options keeps to its own start") {
    s.answers->queueAnswer(U_val(S::ok.get()));
    REQUIRE(s.run(u"[saveAsDefaultConfiguration corvel_]") == "ok");
    // This option turns the initial settings off, and the blueprints are not asked for either.
    // Neither half of the saved configuration may then reach the show, so both the module type and
    // the template are checked.
    CHECK(s.run(u"[newShow corvel_ :doNotSetInitialPerShowSettings]") != "error");
    CHECK(setting(s, u"defaultModuleType") != "fireone_fm");
    CHECK_FALSE(blueprintRow(s, u"Cue sheet"));
  }
  SECTION("cancelled, nothing is saved") {
    s.answers->queueCancel();
    CHECK(s.run(u"[saveAsDefaultConfiguration corvel_]") == "cancel");
    // The stored setting is read as well, since a new show alone could not tell a configuration
    // that was not saved from one that was not used.
    CHECK(s.run(u"[getPerUserSetting corvel_ 'defaultShowConfiguration]") == "undefined");
    CHECK(s.run(u"[newShow corvel_ :addInitialBlueprints]") != "error");
    CHECK(setting(s, u"defaultModuleType") != "fireone_fm");
  }
}

TEST_CASE("A default configuration of the wrong shape gives a new show its usual start",
          "[app][menus][configuration]") {
  ScriptedApp s;
  // The damage goes deeper from one to the next: a value that is no map, a map whose two parts
  // have the wrong type, and lists that hold bad entries, such as an empty pair, a number as key,
  // a pair with a third value and a row without a name.
  const char16_t* const broken[] = {
      u"[setPerUserSetting corvel_ 'defaultShowConfiguration \"not a map\"]",
      u"[setPerUserSetting corvel_ 'defaultShowConfiguration {[perShowSettings 7] [blueprints \"x\"]}]",
      u"[setPerUserSetting corvel_ 'defaultShowConfiguration "
      u"{[perShowSettings [[] [7 8] [showName \"Stolen\"] [timeFormat 12 13]]] [blueprints [1 {} {[type x]}]]}]",
  };
  for (const char16_t* command : broken) {
    INFO(u8(command));
    s.run(command);
    CHECK(s.run(u"[newShow corvel_ :addInitialBlueprints]") != "error");
    // The showName entry in the third value is well formed, but it is no part of a configuration.
    // It has to be left out for that reason, not because its neighbours are damaged.
    CHECK(setting(s, u"showName") != "#[\"Stolen\"]");
    CHECK(blueprintRow(s, u"cue_list"));
    CHECK(setting(s, u"durationMs") == "120000");
  }
}

TEST_CASE("Saving the default configuration needs a show", "[app][menus][configuration]") {
  ScriptedApp s;
  CHECK(s.run(u"[saveAsDefaultConfiguration corvel_]") == "error");
  CHECK(s.messages() == kNeedShow);
  // The application command is called here without the script function around it, and it has to
  // refuse by itself when there is no show.
  CHECK(s.run(u"[appCommand corvel_ :saveAsDefaultConfiguration]") == "error");
}

TEST_CASE("The firing-system choice refreshes the module types while the dialog is open", "[app][menus][dialogs]") {
  ScriptedApp s;
  s.addShow();
  // The handler each form's menu command hands getUserInput, wrapped as the
  // input dialog wraps it.
  const U_val handler = valueOf(s, u"[getValue corvel_ :addressingDialogEventNotificationHandler]");
  REQUIRE(handler.isArray());
  // progn evaluates its parts in order and gives the value of the last. The dialog's own handling
  // of the event therefore runs first, and the result is the handler's, which the check for true
  // below relies on.
  const U_val wrapper =
      U_val::newArray({U_val(S::progn.get()),
                       U_val::newArray({U_val(S::getUserInputHandleEventNotification.get()), U_val(S::event_.get()),
                                        U_val::newMap(S::selectorContextMenuState.get(), U_val::newMap())}),
                       handler});
  // Every form with the firing system and module type pair.
  const char16_t* const forms[] = {
      u"[operationFormFields corvel_ :firingSystemAndModuleType]",
      u"[operationFormFields corvel_ :showInformation]",
      u"[objectFormFields corvel_ :readdress]",
  };
  // The forms hold the same pair of fields among different others, so the handler has to find the
  // two by their class and not by their place in the form.
  for (const char16_t* form : forms) {
    INFO(u8(form));
    U_val fields = valueOf(s, form);
    REQUIRE(fields.isArray());
    U_val options = U_val::newArray({U_val::newText(u"||Firing system"), U_val(S::kw_formFields.get()), fields,
                                     U_val(S::kw_eventNotificationHandler.get()), wrapper});
    U_val kml = K_dialog::newDialogKml(&s.f.ev, options.getArrayZ());
    K_domApi dom(s.f.platform);
    U_map* root = dom.newNodeFromKml(kml, false);
    REQUIRE(root);
    dom.setDocument(root, true);
    // The document holds the tree after setDocument, so the reference from newNodeFromKml is given
    // back here. The nodes used below are looked up in the document, not reached through root.
    K_domApi::releaseNode(&root);
    U_map* controller = dom.findNodeWithClass(nullptr, S::controllerType.get());
    U_map* module = dom.findNodeWithClass(nullptr, S::moduleType.get());
    REQUIRE((controller && module));
    auto attribute = [](U_map* node, U_symbol* name) {
      U_val v;
      nodeAttribute(node, name, &v);
      return v;
    };
    // A choice from the field's drop-down, as the dialog layer delivers it:
    // the value set, then the field's own change notification run by the
    // document's evaluator, which binds none of the application's names.
    const U_val change = attribute(controller, S::changeNotification.get());
    REQUIRE(change.isArray());
    for (const char16_t* name : {u"galaxis", u"cobra", u"fireone"}) {
      INFO(u8(name));
      // The value is set before the notification runs, because the handler reads the chosen system
      // from the node. The other way round it would fill in the module types of the previous
      // choice.
      dom.setAttribute(controller, S::value.get(), U_val(U::internSymbol(name)));
      U_evaluator* documentEvaluator = dom.evaluator();
      // The event carries the node that was changed, which leads the handler to the document to
      // update. It is bound for this one evaluation and cleared right after, so the next choice
      // cannot see an old event.
      documentEvaluator->setVariable(S::event_.get(),
                                     U_val::newMap({U_val(S::eventType.get()), U_val(S::changeNotification.get()),
                                                    U_val(S::deepestHandlerNode.get()), U_val(controller)}),
                                     false);
      U_val out;
      documentEvaluator->evaluate(&out, change);
      documentEvaluator->setVariable(S::event_.get(), U_val(), false);
      CHECK_FALSE(documentEvaluator->hasError());
      CHECK(out == U_val(true));
      // The expected list comes from the addresser, so the test follows the module types the
      // application knows and has no copy of them to keep up to date.
      const U_val choices = s.f.app->addresser()->moduleTypeChoices(U::internSymbol(name));
      REQUIRE(choices.isArray());
      REQUIRE(choices.getArrayZ()->length() > 0);
      // The two lists are separate arrays, so their printed texts are compared.
      CHECK(stringified(attribute(module, S::options.get())) == stringified(choices));
      // A choice is an array whose first entry is its value. The module type moves to the first
      // choice of the new list, as the one chosen before may not exist for the new firing system.
      CHECK(attribute(module, S::value.get()) == choices.getArrayZ()->arrayAtIndexZ(0)->valAtIndex(0));
    }
  }

  // The menu's command hands that handler to its dialog.
  s.answers->queueCancel();
  CHECK(s.run(u"[safeSetDefaultFiringSystemAndModuleType corvel_]") == "cancel");
  CHECK(stringified(s.answers->requests().back()).find(":dialogEventNotification") != std::string::npos);
}

TEST_CASE("Each dialog's handler reaches the table that keeps its fields in step", "[app][menus][dialogs]") {
  ScriptedApp s;
  // The handlers belong to a show: before one is open the same key gives undefined.
  CHECK(s.run(u"[getValue corvel_ :addressingDialogEventNotificationHandler]") == "undefined");
  s.addShow();
  struct Case {
    const char16_t* key;
    const char* dialog;
  };
  // Most keys lead to a shorter dialog name; the last two use the key itself as the name, so the
  // name cannot be had by cutting the key's ending off.
  const Case cases[] = {
      {u":vdlEffectDialogEventNotificationHandler", ":vdlEffectDialog"},
      {u":vdlRackDialogEventNotificationHandler", ":vdlRackDialog"},
      {u":timeOperationDialogEventNotificationHandler", ":timeOperationDialog"},
      {u":addressingDialogEventNotificationHandler", ":addressingDialog"},
      {u":angleOperationDialogEventNotificationHandler", ":angleOperationDialog"},
      {u":customSortDialogEventNotificationHandler", ":customSortDialogEventNotificationHandler"},
      {u":editPropertiesDialogEventNotificationHandler", ":editPropertiesDialogEventNotificationHandler"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.key));
    const U_val handler = valueOf(s, (u"[getValue corvel_ " + std::u16string(c.key) + u"]").c_str());
    REQUIRE(handler.isArray());
    // The handler is a call in five parts: appCommand, the script object, the command, the event
    // variable and the dialog. The event stands there as a symbol and gets its value when the call
    // is evaluated, so one handler serves many events.
    REQUIRE(handler.getArrayZ()->length() == 5);
    CHECK(handler.getArrayZ()->symbolAtIndexZ(0) == S::appCommand.get());
    // The application's own script object: the dialog's document, which
    // evaluates it, binds no corvel_.
    CHECK(handler.getArrayZ()->mapAtIndexZ(1) == s.f.app->scriptObjectMap());
    CHECK(handler.getArrayZ()->symbolAtIndexZ(3) == S::event_.get());
    CHECK(u8(handler.getArrayZ()->symbolAtIndexZ(4)->name_) == c.dialog);
    // An event without a document is answered true and changes nothing.
    s.f.ev.setVariable(S::event_.get(), U_val::newMap(), false);
    U_val out;
    s.f.ev.evaluate(&out, handler);
    CHECK_FALSE(s.f.ev.hasError());
    CHECK(out == U_val(true));
  }
  s.f.ev.setVariable(S::event_.get(), U_val(), false);
  // Arguments that are not an event and a dialog change nothing.
  CHECK(s.run(u"[appCommand corvel_ :dialogEventNotification 7 :addressingDialog]") == "true");
  CHECK(s.run(u"[appCommand corvel_ :dialogEventNotification {} 7]") == "true");
}

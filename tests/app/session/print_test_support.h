// What the printing tests share: a show of real sessions on the print
// platform (print_platform_double.h), with an edit session whose blueprint
// applier is a stand-in and layout maps the test chooses; the external tools
// that read the files back, and a page read as pixels.
#pragma once

#include <catch.hpp>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/session/vey_edit_session.h"
#include "app/show/vey_show.h"
#include "k/dom/k_platform_script_functions.h"
#include "k/k_test_support.h"
#include "k/pdf_tool_check.h"
#include "k/table/k_table.h"
#include "session/print_platform_double.h"
#include "show/show_doubles.h"
#include "test_support.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

inline  // A wide text or a text array (not a symbol).
    bool
    isTextValue(const U_val& v) {
  return v.isWcs() || (v.isArray() && v.getArrayZ()->isString());
}

// A stand-in for the blueprint applier: [filter "text"] becomes the table
// phrase, [hide [keys]] hides those columns, [caption name] names the
// applied blueprint. (A blueprint's consolidation is the print scope's own
// to apply.)
class BlueprintStandInSession : public Vey_editSession {
 public:
  using Vey_editSession::Vey_editSession;
  int applyBlueprint(U_map* blueprint, bool) override {
    ++applied;
    U_val filter = blueprint->valAtKey(U::internSymbol(u"filter"));
    if (isTextValue(filter)) tableEditor().setTablePhrase(filter.getWcsPermissive(), true);
    U_val hide = blueprint->valAtKey(U::internSymbol(u"hide"));
    for (uint32_t i = 0; hide.isArray() && i < hide.getArrayZ()->length(); ++i) {
      uint32_t column = 0;
      if (table()->columnIndexOfKey(hide.getArrayZ()->symbolAtIndexZ(i), &column) == Ok)
        tableEditor().hideColumn(int32_t(column));
    }
    U_val caption = blueprint->valAtKey(U::internSymbol(u"caption"));
    if (caption.isSymbol()) columns().setAppliedBlueprintLabel(caption.getSymbolZ());
    table()->invalidate(1, true, false);
    return Ok;
  }
  int applied = 0;
};

struct PrintApp : RecordingApp {
  Vey_editSessionApi* newEditSession(const Vey_editSessionParams& params) override {
    return new BlueprintStandInSession(params);
  }
  // The layout maps sessions ask for (a printed page's among them), when the
  // test gives a maker.
  std::function<Vey_layoutGui*(int32_t id)> makeLayoutGui;
  Vey_layoutGui* newLayoutGui(int32_t id) override {
    return makeLayoutGui ? makeLayoutGui(id) : RecordingApp::newLayoutGui(id);
  }
  bool distanceUnitsMetric() override { return metricUnits; }
  bool metricUnits = true;
  K_platformApi* platform() override { return printPlatform; }
  PrintPlatform* printPlatform = nullptr;
  // The effect icons a print wanted at once ("<path> render" or "<path> as
  // is"), each answered with iconAnswer (Ok: the file is there).
  int renderEffectIconNow(const U_val& iconPath, U_symbol*, double, double, double, double, int, bool render) override {
    iconsWanted.push_back((iconPath.isSymbol() ? u8(iconPath.getSymbolZ()->name_) : stringified(iconPath)) +
                          (render ? " render" : " as is"));
    return iconAnswer;
  }
  std::vector<std::string> iconsWanted;
  int iconAnswer = Ok;
};

// A show of real sessions on the print platform; files go to a scratch
// folder in the test's per-user folder (inside the build folder).
struct PrintShow {
  K_platformHolder<PrintPlatform> platform{new PrintPlatform()};
  U_evaluator evaluator;
  PrintApp app;
  std::unique_ptr<Vey_show> show;
  std::string folder = newScratchFolder();
  PrintShow() {
    REQUIRE(!folder.empty());
    app.printPlatform = platform.get();
    installPlatformScriptFunctions(&evaluator, platform.get());
    app.evaluator_ = &evaluator;
    show = std::make_unique<Vey_show>(&app, 0, 0, nullptr);
  }
  ~PrintShow() {
    show.reset();
    app.evaluator_ = nullptr;
  }
  BlueprintStandInSession* session(int kind) {
    return static_cast<BlueprintStandInSession*>(show->tables().session(kind));
  }
  void add(int kind, const char16_t* rows) {
    U_val read = U::read(rows);
    REQUIRE(read.isArray());
    REQUIRE(session(kind)->addRows(read.getArrayZ(), false) == Ok);
  }
  std::string path(const std::string& name) const { return folder + "/" + name; }
};

// Standard output of a command line of the test's own.
inline std::string runTool(const std::string& command) { return runToolQuietly(command); }

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A page of the PDF as RGB pixels at 72 dots per inch (pdftoppm), a point
// a pixel; empty when it could not be read. The image stays beside the PDF.
struct Rgb {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  const uint8_t* at(int x, int y) const { return &pixels[(size_t(y) * width + x) * 3]; }
};

inline Rgb renderColourPage(const std::string& pdf, int page) {
  const std::string stem = pdf + ".p" + std::to_string(page);
  runTool("pdftoppm -r 72 -f " + std::to_string(page) + " -l " + std::to_string(page) + " -singlefile '" + pdf + "' '" +
          stem + "'");
  std::ifstream in(stem + ".ppm", std::ios::binary);
  Rgb p;
  std::string magic;
  int maxValue = 0;
  in >> magic >> p.width >> p.height >> maxValue;
  in.get();
  p.pixels.resize(size_t(p.width) * p.height * 3);
  in.read(reinterpret_cast<char*>(p.pixels.data()), std::streamsize(p.pixels.size()));
  if (!in || magic != "P6") p = Rgb();
  return p;
}

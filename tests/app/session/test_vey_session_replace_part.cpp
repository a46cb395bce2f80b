// Putting a part on the selected events, the row of a new song, per-show
// setting rows and their fresh names, and the dialog handler array, on a
// show of real sessions.
#include <catch.hpp>

#include <memory>
#include <string>

#include "app/show/vey_table_templates.h"
#include "session/real_show_fixture.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

using Vey_tables::KindParts;
using Vey_tables::KindPerShowSettings;
using Vey_tables::KindPositions;
using Vey_tables::KindScript;
using Vey_tables::KindSongs;

namespace {

U_symbol* sym(const char* name) { return U::internSymbolFromChars(name); }

struct ReplaceShow : RealShow {
  ReplaceShow() {
    add(KindPositions, u"[{[position P1] [coordinates [0.0 0.0 0.0]]} {[position P2] [coordinates [5.0 0.0 0.0]]}]");
    add(KindScript,
        u"[{[actionTime 0]} {[actionTime 10] [partNumber X] [pan 10] [position P2] [lockout L1] "
        u"[rackType R1] [duration 500]}]");
    select(KindScript, {0, 1});
  }
  int replace(const char16_t* part, bool keepPositions) {
    U_val p = U::read(part);
    REQUIRE(p.isMap());
    return session(KindScript)->parts().replacePart(p.getMapZ(), keepPositions);
  }
};

}  // namespace

TEST_CASE("A comet on an empty event and on one that had a part", "[session][replacePart]") {
  ReplaceShow f;
  const int steps = f.undoSteps();
  REQUIRE(f.replace(u"{[partNumber C1] [partType comet]}", false) == Ok);
  CHECK(f.column(KindScript, "partNumber") == "C1 C1");
  CHECK(f.column(KindScript, "pan") == "90.0 10");
  // The empty event had no position: it takes the one now selected.
  CHECK(f.column(KindScript, "position") == "P1 P2");
  CHECK(f.selected(KindPositions) == "0");
  // What the part does not say stays as the events had it.
  CHECK(f.column(KindScript, "lockout") == "undefined L1");
  CHECK(f.column(KindScript, "rackType") == "undefined R1");
  CHECK(f.column(KindScript, "duration") == "undefined 500");
  CHECK(f.column(KindParts, "partNumber") == "C1");
  // The per-show part and the events' changes undo together.
  CHECK(f.undoSteps() == steps + 1);
  REQUIRE(f.undo() == Ok);
  CHECK(f.count(KindParts) == 0);
  CHECK(f.column(KindScript, "partNumber") == "undefined X");
  CHECK(f.column(KindScript, "position") == "undefined P2");
}

TEST_CASE("What a replacing part carries and what the events keep", "[session][replacePart]") {
  struct Case {
    const char16_t* part;
    bool keepPositions;
    const char *pan, *position, *lockout, *rackType, *duration;
  };
  const Case cases[] = {
      {u"{[partNumber K] [partType cake]}", false, "undefined 10", "P1 P2", "undefined L1", "undefined R1",
       "undefined 500"},
      {u"{[partNumber S] [partType shell]}", true, "90.0 10", "undefined P2", "undefined L1", "undefined R1",
       "undefined 500"},
      {u"{[partNumber M] [partType mine] [lockoutDefault L9] [rackType R9] [duration 1200]}", false, "90.0 10", "P1 P2",
       "L9 L9", "R9 R9", "1200 1200"},
  };
  for (const Case& c : cases) {
    ReplaceShow f;
    INFO(stringified(U::read(c.part)));
    REQUIRE(f.replace(c.part, c.keepPositions) == Ok);
    CHECK(f.column(KindScript, "pan") == c.pan);
    CHECK(f.column(KindScript, "position") == c.position);
    CHECK(f.column(KindScript, "lockout") == c.lockout);
    CHECK(f.column(KindScript, "rackType") == c.rackType);
    CHECK(f.column(KindScript, "duration") == c.duration);
  }
}

TEST_CASE("Replacing a part refuses what does not apply", "[session][replacePart]") {
  ReplaceShow f;
  const int steps = f.undoSteps();
  CHECK(f.replace(u"{[partType comet]}", false) == 1);
  CHECK(f.replace(u"{[partNumber \"C1\"]}", false) == 1);
  U_val part = U::read(u"{[partNumber C1]}");
  CHECK(f.session(KindPositions)->parts().replacePart(part.getMapZ(), false) == 1);
  f.select(KindScript, {});
  CHECK(f.replace(u"{[partNumber C1]}", false) == 1);
  CHECK(f.undoSteps() == steps);
  CHECK(f.count(KindParts) == 0);
}

TEST_CASE("The fields of a new song", "[session][songs]") {
  RealShow f;
  Vey_editSession* songs = f.session(KindSongs);
  U_val first = songs->parts().songRowFields(nullptr, sym("Overture"), 180000);
  REQUIRE(first.isMap());
  CHECK(stringified(first) ==
        "{[songRef 1] [songName Overture] [duration 180000] [cropStart 0] [cropEnd 180000] [startTime 0] "
        "[volume 10] [fadeInDuration 0] [fadeOutDuration 0] [outputChannel 0]}");
  f.add(KindSongs, u"[{[songRef 1] [songName A]} {[songRef 3] [songName B]}]");
  U_val batch = U::read(u"[{[songRef 2]}]");
  U_val next = songs->parts().songRowFields(batch.getArrayZ(), sym("C"), 1000);
  CHECK(next.getMapZ()->valAtKey(S::songRef.get()).getIntZ() == 4);
}

TEST_CASE("Per-show setting rows", "[session][settings]") {
  RealShow f;
  Vey_editSession* settings = f.session(KindPerShowSettings);
  f.add(KindPerShowSettings, u"[{[settingName hideClock] [settingValue false] [note kept]}]");
  REQUIRE(settings->setPerShowSettingRow(sym("hideClock"), U_val(true)) == Ok);
  CHECK(f.column(KindPerShowSettings, "settingValue") == "true");
  CHECK(f.column(KindPerShowSettings, "note") == "kept");
  CHECK(f.count(KindPerShowSettings) == 1);
  f.select(KindPerShowSettings, {0});
  REQUIRE(settings->setPerShowSettingRow(sym("durationMs"), U_val(60000)) == Ok);
  CHECK(f.column(KindPerShowSettings, "settingName") == "hideClock durationMs");
  CHECK(f.column(KindPerShowSettings, "settingValue") == "true 60000");
  CHECK(f.selected(KindPerShowSettings) == "");
}

TEST_CASE("Fresh setting names in an empty table", "[session][settings]") {
  RealShow f;
  Vey_editSession* settings = f.session(KindPerShowSettings);
  for (int i = 0; i < 2; ++i) {
    U_val table = settings->parts().newPerShowSettingRowTable();
    REQUIRE(table.isArray());
    U_array* header = table.getArrayZ()->arrayAtIndexZ(0);
    REQUIRE(header);
    CHECK(u8(header->valAtIndex(0).stringOrArrayStringBuffer()) == "settingName");
    REQUIRE(settings->addRows(table.getArrayZ(), false) == Ok);
  }
  CHECK(f.column(KindPerShowSettings, "settingName") == "Name (1) Name (2)");
  // Not every settings table has a key index to ask.
  CHECK(nameOf(f.session(KindSongs)->parts().uniqueSettingName()) == "Name (1)");
}

namespace {

// An application whose translation of "||Name" is as long as asked.
struct LongNameApp : RealSessionsApp {
  std::u16string name;
  U_array* newLocalized(const char16_t* text) override {
    if (std::u16string(text) == u"||Name") return U_array::newStringFromWcs(name.c_str());
    return RealSessionsApp::newLocalized(text);
  }
};

}  // namespace

TEST_CASE("A long translated name is cut at a whole character", "[session][settings]") {
  struct Case {
    std::u16string name;
    std::u16string expected;
  };
  const std::u16string face = u"\U0001F600";  // two code units
  const Case cases[] = {
      {std::u16string(60, u'x'), std::u16string(44, u'x') + u" (1)"},
      {std::u16string(43, u'x') + face + u"yy", std::u16string(43, u'x') + u" (1)"},
      {std::u16string(42, u'x') + face + u"yy", std::u16string(42, u'x') + face + u" (1)"},
      {u"Nom", u"Nom (1)"},
  };
  for (const Case& c : cases) {
    U_evaluator evaluator;
    LongNameApp app;
    app.name = c.name;
    installPlatformScriptFunctions(&evaluator, app.platform());
    app.evaluator_ = &evaluator;
    auto show = std::make_unique<Vey_show>(&app, 0, 0, nullptr);
    auto* settings = static_cast<Vey_editSession*>(show->tables().session(KindPerShowSettings));
    U_symbol* name = settings->parts().uniqueSettingName();
    REQUIRE(name);
    std::u16string got = name->name_;
    CHECK(got == c.expected);
    // 50 code units or more with the terminator would be refused.
    CHECK(got.size() + 1 < 50);
    show.reset();
    app.evaluator_ = nullptr;
  }
}

TEST_CASE("The dialog handler array", "[session][dialogs]") {
  RealShow f;
  Vey_editSession* parts = f.session(KindParts);
  U_val rest = U::read(u"[1 :two]");
  U_val action = parts->parts().optionalArgsEventAction(sym("vdlEffectDialog"), rest.getArrayZ());
  REQUIRE(action.isArray());
  U_array* a = action.getArrayZ();
  REQUIRE(a->length() == 6);
  CHECK(a->symbolAtIndexZ(0) == S::handleDomEventOptionalArgs.get());
  CHECK(a->mapAtIndexZ(1) == parts->scriptObject());
  CHECK(a->symbolAtIndexZ(2) == S::event_.get());
  CHECK(nameOf(a->symbolAtIndexZ(3)) == "vdlEffectDialog");
  CHECK(stringified(a->valAtIndex(4)) == "1");
  CHECK(parts->parts().optionalArgsEventAction(sym("k"), nullptr).getArrayZ()->length() == 4);
}

// Hover, highlights and view support: tooltip texts of script rows, the
// hovered-item record and its redraws, position labels with cue counts, the
// highlighted rows under the pointer and during playback, the scrolling that
// follows playback, and the small services the views call.
#include <catch.hpp>

#include <string>

#include "k/text/k_number_text.h"
#include "show_doubles.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

using Vey_tables::KindParts;
using Vey_tables::KindPositions;
using Vey_tables::KindScript;

// The row is read from text and handed over directly; it does not have to be in the script table.
// Only its part number is looked up in the show, so parts must be added beforehand.
std::string hoverText(ShowFixture& f, const char16_t* rowText, bool withPosition) {
  U_val row = U::read(rowText);
  char16_t buffer[Vey_show::kHoverTextCapacity];
  REQUIRE(f.show->hoverTextOfRow(buffer, Vey_show::kHoverTextCapacity, row.getMapZ(), withPosition) == Ok);
  return u8(buffer);
}

// Turns the map of row ids into text, so a comparison also fixes the order of its entries.
// Playback and interaction modes take effect at the next call, whereas a changed hover is seen
// only after updateHoveredItem.
std::string highlights(ShowFixture& f) { return stringified(U_val(f.show->highlightedRowSids())); }

}  // namespace

// The text is built from an optional position in brackets, the part's size and its description,
// and a missing piece must leave no stray space behind.
TEST_CASE("tooltip text of a script row", "[show][hover]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  REQUIRE(f.addRows(KindParts,
                    u"[{[partNumber P1] [description #<\"Red Peony\">] [size 76200.1]} "
                    u"{[partNumber P2] [description #<\"Blue Mine\">]}]") == Ok);
  // The expected size comes from the same formatter, so the test does not depend on how sizes are
  // worded.
  std::string size = takeText(K_string::newFormatTypedMicrons(76200.1));
  // An empty size text would make the expected strings begin with a stray space and test nothing
  // about the size.
  REQUIRE_FALSE(size.empty());
  struct Case {
    const char16_t* row;
    bool withPosition;
    std::string expected;
  };
  // The slash shows the direction of the tilt: 0.7 gives \"/\", -0.5 and -2.0 give a backslash,
  // and 0.5 or no tilt gives none. A part number that is not found leaves just the position, or an
  // empty text when the position is not wanted.
  const Case cases[] = {
      {u"{[position A] [tilt 0.7] [partNumber P1]}", true, "(A/) " + size + " Red Peony"},
      {u"{[position A] [tilt -0.5] [partNumber P1]}", true, "(A\\) " + size + " Red Peony"},
      {u"{[position A] [tilt 0.5] [partNumber P1]}", true, "(A) " + size + " Red Peony"},
      {u"{[position A] [partNumber P1]}", true, "(A) " + size + " Red Peony"},
      {u"{[position A] [tilt 0.7] [partNumber P1]}", false, size + " Red Peony"},
      {u"{[position A] [tilt -2.0] [partNumber P2]}", true, "(A\\) Blue Mine"},
      {u"{[partNumber P2]}", false, "Blue Mine"},
      {u"{[position A] [tilt 0.7] [partNumber NOPE]}", true, "(A/)"},
      {u"{[position A] [partNumber NOPE]}", false, ""},
  };
  for (const Case& c : cases) {
    // Adds the row's text to the failure message, since all cases share one CHECK.
    INFO(u8(c.row));
    CHECK(hoverText(f, c.row, c.withPosition) == c.expected);
  }
}

// The buffer holds 128 UTF-16 units including the terminator, so 127 are usable. The emoji takes
// two units, and cutting between them would leave half a character.
TEST_CASE("tooltip texts are cut at a whole character", "[show][hover]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  // 126 letters and 2 units make 128, one too many. Cutting at 127 would split the pair, so the
  // whole emoji goes and 126 letters remain.
  std::u16string description = std::u16string(126, u'x') + u"\U0001F386";
  std::u16string parts = u"[{[partNumber P1] [description #<\"" + description + u"\">]}]";
  REQUIRE(f.addRows(KindParts, parts.c_str()) == Ok);
  CHECK(hoverText(f, u"{[partNumber P1]}", false) == std::string(126, 'x'));
  // 125 letters and 2 units make 127, which just fits with the terminator, so nothing is cut.
  std::u16string fits = std::u16string(125, u'y') + u"\U0001F386";
  parts = u"[{[partNumber P2] [description #<\"" + fits + u"\">]}]";
  REQUIRE(f.addRows(KindParts, parts.c_str()) == Ok);
  CHECK(hoverText(f, u"{[partNumber P2]}", false) == u8(fits));
}

// Each update compares what is under the pointer with the recorded item and reacts only to the
// difference. The log shows which reaction took place, and the steps build on one another, so
// their order matters.
TEST_CASE("the hovered item: redraws only when it changes", "[show][hover]") {
  ShowFixture f;
  RecordingDesignWindow* window = f.app.designWindow();
  int32_t sid = 0, time = 0, number = 0, cursor = 0;
  U_symbol *reference = nullptr, *name = nullptr;
  char16_t text[Vey_show::kHoverTextCapacity];
  // Before the first update there is no recorded item, which is reported as 1 and not as Ok.
  CHECK(f.show->hoveredItem(&sid, &reference, &name, &number, &time, text, 128, &cursor) == 1);

  // The timeline and the 3D view both report event 12, with different texts. The checks below
  // expect the name, number and text from the view, so its result takes precedence.
  Vey_hoverResult onTimeline;
  onTimeline.sid = 12;
  onTimeline.reference = U::internSymbol(u"ref");
  onTimeline.text = u"an event";
  window->timeline_.hovered = &onTimeline;
  Vey_hoverResult inView;
  inView.name = U::internSymbol(u"@grp");
  inView.number = 3;
  inView.sid = 12;
  inView.reference = onTimeline.reference;
  inView.text = u"an event in 3D";
  window->hovered = &inView;
  f.app.log.clear();
  REQUIRE(f.show->updateHoveredItem() == Ok);
  CHECK(f.app.log.count("timeline redraw") == 1);
  CHECK(f.app.log.count("designView redraw") == 1);
  // The cursor code has not changed from its default, so the cursor need not be sent again.
  CHECK(f.app.log.count("app nudgeCursor") == 0);
  REQUIRE(f.show->hoveredItem(&sid, &reference, &name, &number, &time, text, 128, &cursor) == Ok);
  CHECK(sid == 12);
  CHECK(nameOf(name) == "@grp");
  CHECK(number == 3);
  CHECK(u8(text) == "an event in 3D");

  // Unchanged: no redraw at all.
  f.app.log.clear();
  REQUIRE(f.show->updateHoveredItem() == Ok);
  CHECK(f.app.log.lines.empty());

  // Only the cursor shape: the cursor is re-sent, nothing redraws.
  inView.cursorCode = 5;
  REQUIRE(f.show->updateHoveredItem() == Ok);
  CHECK(f.app.log.lines == std::vector<std::string>{"app nudgeCursor"});

  // Nothing under the pointer but a cursor shape: empty fields and the code.
  window->timeline_.hovered = nullptr;
  // A result with nothing but a cursor code still counts as a hovered item: the getter returns Ok
  // and not 1, with -1 for the row id and the time.
  Vey_hoverResult cursorOnly;
  cursorOnly.cursorCode = 5;
  window->hovered = &cursorOnly;
  REQUIRE(f.show->updateHoveredItem() == Ok);
  REQUIRE(f.show->hoveredItem(&sid, &reference, &name, &number, &time, text, 128, &cursor) == Ok);
  CHECK((sid == -1 && time == -1 && reference == nullptr && name == nullptr && number == 0 && text[0] == 0));
  CHECK(cursor == 5);
}

// A cue is a distinct action time at a position. A has events at 1000, 1000 and 2000, which makes
// 2 cues, and B has one, which also tests the singular wording.
TEST_CASE("position labels count distinct cue times", "[show][hover]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  REQUIRE(f.addRows(KindPositions, u"[{[position A] [coordinates [0 0 0]]} {[position B] [coordinates [5 0 0]]}]") ==
          Ok);
  REQUIRE(f.addRows(KindScript,
                    u"[{[position A] [actionTime 1000]} {[position A] [actionTime 1000]} "
                    u"{[position A] [actionTime 2000]} {[position B] [actionTime 500]}]") == Ok);
  // The label works on the lists it is given, so events and positions are fetched first and passed
  // in together.
  const std::vector<Vey_representedEvent*>* events = nullptr;
  REQUIRE(f.show->representedEvents(&events, nullptr) == Ok);
  const std::vector<Vey_representedPosition*>* positions = nullptr;
  REQUIRE(f.show->representedPositions(&positions, nullptr) == Ok);
  REQUIRE(positions->size() == 2);
  // Positions come in the order they were added, so A is first and B second.
  int sidA = (*positions)[0]->sid, sidB = (*positions)[1]->sid;
  char16_t text[Vey_show::kHoverTextCapacity];
  int cues = -1;
  REQUIRE(f.show->positionLabel(sidA, text, 128, &cues, false, positions, events) == Ok);
  CHECK(u8(text) == "A (2 Cues)");
  CHECK(cues == 2);
  REQUIRE(f.show->positionLabel(sidB, text, 128, &cues, false, positions, events) == Ok);
  CHECK(u8(text) == "B (1 Cue)");
  CHECK(cues == 1);
  // The flag set to true leaves out the count and its brackets.
  REQUIRE(f.show->positionLabel(sidB, text, 128, &cues, true, positions, events) == Ok);
  CHECK(u8(text) == "B");
  // An id that matches no position gives 1 and not Ok.
  CHECK(f.show->positionLabel(9999, text, 128, &cues, false, positions, events) == 1);

  // A new event at A shows in its next label.
  REQUIRE(f.show->positionLabel(sidA, text, 128, &cues, false, positions, events) == Ok);
  // The label was asked for just before this row is added, so a remembered count of 2 would show
  // up as a failure. Both lists are fetched again because the script has changed.
  REQUIRE(f.addRows(KindScript, u"[{[position A] [actionTime 3000]}]") == Ok);
  REQUIRE(f.show->representedEvents(&events, nullptr) == Ok);
  REQUIRE(f.show->representedPositions(&positions, nullptr) == Ok);
  REQUIRE(f.show->positionLabel(sidA, text, 128, &cues, false, positions, events) == Ok);
  CHECK(u8(text) == "A (3 Cues)");
}

// Catch runs this setup afresh for each section, so every section starts with rows 5, 6 and 7
// triggered, playback off and nothing hovered.
TEST_CASE("highlighted rows", "[show][hover]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  RecordingDesignWindow* window = f.app.designWindow();
  RecordingTimeline& timeline = window->timeline_;
  timeline.triggered = {5, 6, 7};

  SECTION("playback: the triggered rows, the last one apart") {
    f.app.playing = true;
    // During playback all triggered rows are marked, and the last one gets the stronger
    // highlighted3.
    CHECK(highlights(f) == "{[5 highlighted2] [6 highlighted2] [7 highlighted3]}");
    f.app.playing = false;
    timeline.interactionMode_ = 8;
    // Outside playback only the last triggered row is marked, and with the weaker highlighted1.
    // Timeline mode 8 leaves that in place.
    CHECK(highlights(f) == "{[7 highlighted1]}");
  }
  SECTION("nothing hovered") {
    CHECK(highlights(f) == "{[7 highlighted1]}");
    // Some interaction modes suppress the mark: 2 on the timeline, 4 and 9 on the window. The
    // timeline is set back to 0 before the window modes are tried, so that each is tested alone.
    timeline.interactionMode_ = 2;
    CHECK(highlights(f) == "{}");
    timeline.interactionMode_ = 0;
    window->interactionMode = 4;
    CHECK(highlights(f) == "{}");
    window->interactionMode = 9;
    CHECK(highlights(f) == "{}");
    window->interactionMode = 7;
    CHECK(highlights(f) == "{[7 highlighted1]}");
  }
  SECTION("a hovered event") {
    Vey_hoverResult hover;
    hover.sid = 7;
    timeline.hovered = &hover;
    f.show->updateHoveredItem();
    // Row 7 is both hovered and last triggered. The two marks combine into one highlighted3 entry
    // instead of two entries.
    CHECK(highlights(f) == "{[7 highlighted3]}");
    hover.sid = 3;
    f.show->updateHoveredItem();
    // With different rows the marks stay apart: the hovered one gets highlighted2 and comes first,
    // and the last triggered one follows with highlighted1.
    CHECK(highlights(f) == "{[3 highlighted2] [7 highlighted1]}");
  }
  SECTION("a hovered time") {
    Vey_hoverResult hover;
    hover.timeMs = 2000;
    timeline.hovered = &hover;
    // A hovered time stands for every row the timeline lists at that time. At 2000 the list
    // includes the last triggered row 7, which is raised to highlighted3 at its place; at 3000 it
    // does not, so 7 is added at the end.
    timeline.sidsAtTime[2000] = {8, 7};
    timeline.sidsAtTime[3000] = {8, 9};
    f.show->updateHoveredItem();
    CHECK(highlights(f) == "{[8 highlighted2] [7 highlighted3]}");
    hover.timeMs = 3000;
    f.show->updateHoveredItem();
    CHECK(highlights(f) == "{[8 highlighted2] [9 highlighted2] [7 highlighted1]}");
  }
  SECTION("a show that is not active has none") {
    f.app.playing = true;
    CHECK(highlights(f) == "{[5 highlighted2] [6 highlighted2] [7 highlighted3]}");
    // The app is still playing and the timeline still has triggered rows, so it is the loss of
    // active state alone that empties the map.
    f.app.activeShow_ = nullptr;
    bool changed = false;
    REQUIRE(f.show->updateHighlightedRows(&changed) == Ok);
    // Going from three rows to none counts as a change. The second update finds none again and
    // must report no change.
    CHECK(changed);
    CHECK(highlights(f) == "{}");
    REQUIRE(f.show->updateHighlightedRows(&changed) == Ok);
    CHECK_FALSE(changed);
    // Both calls return 1, not Ok, because an inactive show has nothing to do here.
    CHECK(f.show->scrollScriptTableToTriggeredEvents() == 1);
    bool flag = true;
    CHECK(f.show->tick(&flag) == 1);
  }
}

// The rows are deliberately not in time order, so a scroll target taken from the time order would
// be wrong.
TEST_CASE("playback scrolls the script table to the triggered rows", "[show][hover]") {
  ShowFixture f;
  REQUIRE(f.addRows(KindScript, u"[{[actionTime 3000]} {[actionTime 1000]} {[actionTime 2000]}]") == Ok);
  U_array* rows = f.store(KindScript)->rows();
  // Row ids are given out when rows are added, so they are read back from the store and not
  // assumed.
  int sid3000 = rows->mapAtIndexZ(0)->valAtKey(S::sid.get()).getIntZ();
  int sid2000 = rows->mapAtIndexZ(2)->valAtKey(S::sid.get()).getIntZ();
  f.app.designWindow()->timeline_.triggered = {sid2000, sid3000};
  f.app.playing = true;
  f.app.log.clear();
  // Starts as true so that the check below proves that tick writes it.
  bool flag = true;
  REQUIRE(f.show->tick(&flag) == Ok);
  CHECK_FALSE(flag);
  // In the highlight map's order, each at its row among the shown rows.
  CHECK((f.app.log.withPrefix("scroll ") ==
         std::vector<std::string>{"scroll script 2 centred", "scroll script 0 centred"}));
  CHECK(f.app.log.count("redrawDocument script") == 1);
  CHECK(f.app.log.count("designWindow tick") == 1);
  // Nothing changed: no scroll, no redraw.
  f.app.log.clear();
  // The triggered rows are the same as at the tick, so repeated calls during playback do not keep
  // moving the table.
  REQUIRE(f.show->scrollScriptTableToTriggeredEvents() == Ok);
  CHECK(f.app.log.withPrefix("scroll ").empty());
  CHECK(f.app.log.count("redrawDocument script") == 0);
}

TEST_CASE("view services", "[show][hover]") {
  ShowFixture f;
  REQUIRE(f.addRows(Vey_tables::KindSongs, u"[{[songRef 1] [songName a]}]") == Ok);
  // Newly added song rows are selected, which is why this holds without an explicit selection.
  CHECK(f.show->anySongSelected());
  f.show->tables().unselectAllSongs();
  CHECK_FALSE(f.show->anySongSelected());

  REQUIRE(f.addRows(KindScript, u"[{[actionTime 1]}]") == Ok);
  REQUIRE(f.addRows(KindScript, u"[{[actionTime 2]}]") == Ok);
  // The two addRows calls above are separate undo steps. Combining 2 steps turns them into one, so
  // the total falls by one.
  int steps = f.store(KindScript)->numUndoSteps();
  CHECK(f.show->combineScriptUndoSteps(2) == 2);
  CHECK(f.store(KindScript)->numUndoSteps() == steps - 1);

  const std::vector<Vey_representedEvent*>* events = nullptr;
  REQUIRE(f.show->representedEvents(&events, nullptr) == Ok);
  int sid = (*events)[0]->sid;
  CHECK(f.show->representedEventOfSid(events, sid) == (*events)[0]);
  // Never rebuilt: a new row is not there until the events are asked for.
  REQUIRE(f.addRows(KindScript, u"[{[actionTime 3]}]") == Ok);
  // The row is in the store at index 2, but the list was fetched before it was added, and the
  // lookup searches only that list.
  int newSid = f.store(KindScript)->rows()->mapAtIndexZ(2)->valAtKey(S::sid.get()).getIntZ();
  CHECK(f.show->representedEventOfSid(events, newSid) == nullptr);

  f.app.log.clear();
  REQUIRE(f.show->refreshAllViews() == Ok);
  // The whole log is compared, so the order of the refreshes and the absence of extra ones are
  // both fixed.
  CHECK((f.app.log.lines == std::vector<std::string>{"refreshWindow script", "refreshWindow layout",
                                                     "refreshWindow positions", "refreshWindow models",
                                                     "refreshWindow songs", "refreshWindow blueprints",
                                                     "refreshWindow perShowSettings", "refreshWindow camera",
                                                     "designWindow invalidate", "refreshWindow parts"}));
  f.app.log.clear();
  // A null table of translations is accepted, and the three windows are still told to translate.
  REQUIRE(f.show->setTranslations(nullptr) == Ok);
  CHECK((f.app.log.lines == std::vector<std::string>{"translate script", "translate layout", "translate songs"}));
}

TEST_CASE("waveform peaks follow the bins per second", "[show][hover]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  std::vector<uint8_t> waveform(3000);
  // The values climb from 0 to 199 and start again, so any run of 200 or more bytes has a peak of
  // 199.
  for (size_t i = 0; i < waveform.size(); ++i) waveform[i] = uint8_t(i % 200);
  REQUIRE(f.show->addSongAsset(u"song-a.bin", 3000, waveform.data(), uint32_t(waveform.size())) == Ok);
  Vey_loadedAudioResource* audio = f.show->audioResourceByName(u"song-a.bin");
  REQUIRE(audio != nullptr);
  REQUIRE(audio->updateWaveformPeaks(2) == Ok);
  // The song lasts 3000 ms, so 2 bins per second give 6 bins of 500 bytes, and each contains a
  // full cycle with its 199.
  CHECK((audio->extra == std::vector<uint8_t>({199, 199, 199, 199, 199, 199})));
  CHECK(f.app.peakRequests == 1);
  REQUIRE(audio->updateWaveformPeaks(2) == Ok);
  // The peaks already match 2 bins per second, so no second computation is requested.
  CHECK(f.app.peakRequests == 1);
  REQUIRE(audio->updateWaveformPeaks(1) == Ok);
  // A different rate does rebuild them: 3 seconds at 1 bin per second make 3 peaks.
  CHECK(audio->extra.size() == 3);
  CHECK(audio->peaksBinsPerSecond == 1);
  // Without waveform bytes the old peaks go and the value stays.
  audio->waveform.clear();
  REQUIRE(audio->updateWaveformPeaks(4) == Ok);
  CHECK(audio->extra.empty());
  CHECK(audio->peaksBinsPerSecond == 1);
}

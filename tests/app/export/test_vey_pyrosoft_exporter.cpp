// The PyroSoftware exporter: the worked project compared byte for byte with
// golden/pyrosoft/ (UTF-8 JSON on one line), the written file read back by
// a JSON parser, one record per pin, prices and angles, texts with control
// characters, an empty group and the check modes.
#include <catch.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "app/export/exporters/vey_pyrosoft_exporter.h"
#include "exporter_fixture.h"
#include "golden_support.h"

namespace {

const char16_t* const kPath = u"c:\\foo\\test.pshow";

struct PyroSoftFixture : ExporterFixture {
  PyroSoftFixture() : ExporterFixture(S::pyrosoft.get()) {}

  // No price is set here: a part costs something after the caller adds stdPrice, and without it
  // the price is written as 0.0. The 3000 is the lead, as in rows at 4000 that are written with
  // 1000.
  U_map* pricedPart(const char16_t* number, const char16_t* description, double size) {
    return sizedPart(number, 3000, description, size);
  }
  U_map* row(int32_t time, const char16_t* partNumber, const char16_t* rail, const char16_t* pin,
             const char16_t* moduleType = u"pyrosoft_50c") {
    // The position contains a letter outside ASCII, so each worked row also tests the conversion
    // to UTF-8.
    U_map* made = at(time, partNumber, u"p\u00EEs11", rail, pin, moduleType);
    made->setAtKey(S::numDevices.get(), U_val(1));
    return made;
  }
  // The rows of the worked example: chain 99 (led by its first row, sid
  // 100) and another part share rail 11, pin 1.
  void workedExample() {
    U_map* first = pricedPart(u"p10000", u"E-peony cha\u00EEne", 76200.0);
    first->setAtKey(S::manufacturer.get(), U_val(sym(u"lidu")));
    first->setAtKey(S::stdPrice.get(), U_val(2.75));
    pricedPart(u"p10001", u"F-peony", 76200.0);
    pricedPart(u"p10002", u"G-peony", 76200.0);
    pricedPart(u"p10003chain5", u"H-peony", 76200.0);
    U_map* other = pricedPart(u"p10004", u"I-peony", 152400.0);
    // The two manufacturers differ in one accented letter, which would make them equal if accents
    // were lost on the way.
    other->setAtKey(S::manufacturer.get(), U_val(sym(u"l\u00EEdu")));
    other->setAtKey(S::stdPrice.get(), U_val(3.5));

    U_map* r = row(4000, u"p10000", u"10", u"1");
    r->setAtKey(S::scriptNotes.get(), U_val::newText(u"notes argent\u00E9"));
    r->setAtKey(S::tilt.get(), U_val(30.5));
    row(4011, u"p10001", u"10", u"2");
    row(4100, u"p10002", u"10", u"3");
    // The sid is set by hand because the chain is known by its leader's sid, and the rows share
    // one chainRef, 99, which marks them as one chain.
    auto chained = [&](int sid, int32_t time) {
      U_map* c = row(time, u"p10003chain5", u"11", u"1");
      c->setAtKey(S::sid.get(), U_val(sid));
      c->setAtKey(S::chainRef.get(), U_val(99));
      c->setAtKey(S::tilt.get(), U_val(10.0));
      c->setAtKey(S::scriptNotes.get(), U_val::newText(u"cha\u00EEne"));
    };
    chained(100, 4110);
    // This row has its own notes and tilt on the chain's pin, so the expected file also fixes
    // whose values the shared record takes.
    r = row(4110, u"p10004", u"11", u"1");
    r->setAtKey(S::tilt.get(), U_val(20.0));
    r->setAtKey(S::scriptNotes.get(), U_val::newText(u"argent\u00E9"));
    // The rest of the chain comes 10 ms after its leader on the same pin. The test expects no
    // message about several event times, so these rows are not taken as a second firing.
    for (int sid = 101; sid <= 104; ++sid) chained(sid, 4120);
  }
};

// The file holds one JSON value: python3's parser reads it.
bool parsesAsJson(const std::string& bytes) {
  const std::string path = newScratchFolder() + "/plan.psoft";
  // The temporary stream is destroyed at the end of this statement, which closes the file before
  // the parser opens it. Binary mode keeps the bytes as the exporter made them.
  std::ofstream(path, std::ios::binary) << bytes;
  const std::string command = "python3 -m json.tool " + path + " > /dev/null 2>&1";
  // json.tool exits with a code other than 0 on text it cannot parse. A system without python3
  // gives the same result, so the tests that call this need it installed.
  return std::system(command.c_str()) == 0;
}

}  // namespace

TEST_CASE("PyroSoftware projects are written as the worked example shows", "[export][pyrosoft]") {
  PyroSoftFixture f;
  f.workedExample();
  // The bytes are kept in a local copy because the run without a path, further down, replaces the
  // fixture's text.
  const std::string bytes = f.run(kPath);
  CHECK_SAME_BYTES(bytes, golden("pyrosoft", "plan.psoft"));
  CHECK(f.messages().empty());
  CHECK(f.status == ExportStatusDone);
  CHECK(texts(f.summary) ==
        std::vector<std::string>{
            "||{{1}}. File: \"{{test.pshow}}\"; controller: PyroSoftware; modules: {{2}}; pins: {{4}}"});
  CHECK(parsesAsJson(bytes));
  // With an empty path the project has an empty fireworkName and the summary drops the file part.
  // The return value is not needed, as the text is read from the fixture.
  f.run(u"");
  CHECK(texts(f.summary) == std::vector<std::string>{"||{{1}}. Controller: PyroSoftware; modules: {{2}}; pins: {{4}}"});
  CHECK(text(f.fileText).rfind("{\"fireworkName\":\"\",\"psoftVersion\":\"1.1.2\",", 0) == 0);
}

TEST_CASE("A PyroSoftware pin has one record, at its first time", "[export][pyrosoft]") {
  SECTION("two rows fired together: one record counting both") {
    PyroSoftFixture f;
    f.pricedPart(u"a", u"A", 0);
    f.pricedPart(u"b", u"B", 0);
    f.row(4000, u"a", u"3", u"7");
    // The two rows name different module types for module 3. That is accepted without a message,
    // and they still share one record.
    f.row(4000, u"b", u"3", u"7", u"pyrosoft_25c");
    const std::string bytes = f.run(kPath);
    CHECK(f.messages().empty());
    CHECK(f.status == ExportStatusDone);
    // The record has the first row's description, with the number of rows in front and "..." for
    // the rest.
    CHECK(bytes.find("\"Effet\":\"(2) A ...\"") != std::string::npos);
    CHECK(bytes.find("\"Temps de tir\":1000") != std::string::npos);
    CHECK(bytes.find("\"Calibre\":0") != std::string::npos);
  }
  SECTION("at two times: one record at the first, reported") {
    PyroSoftFixture f;
    f.pricedPart(u"a", u"A", 0);
    f.pricedPart(u"b", u"B", 0);
    f.row(4000, u"a", u"3", u"7");
    f.row(5000, u"b", u"3", u"7", u"pyrosoft_25c");
    const std::string bytes = f.run(kPath);
    CHECK(f.messages() == std::vector<std::string>{"Show=NULL (test case) ||Multiple event times on same pin"});
    CHECK(f.status == ExportStatusDoneWithMessages);
    // The second row loses its time, 5000 - 3000 = 2000, but is still counted in the description.
    CHECK(bytes.find("\"Effet\":\"(2) A ...\"") != std::string::npos);
    CHECK(bytes.find("\"Temps de tir\":1000") != std::string::npos);
    CHECK(bytes.find("\"Temps de tir\":2000") == std::string::npos);
    CHECK(bytes.find("\"Calibre\":0") != std::string::npos);
  }
}

TEST_CASE("PyroSoftware prices and angles", "[export][pyrosoft]") {
  struct Case {
    U_val price;  // undefined: none
    double tilt;
    const char* expected;
  };
  // -2.5 becomes -2 and not -3, and an integer price of 4 gets a decimal point. The comma at the
  // end of each expected text matters: without it "Angle":-2 would also match -2.5.
  const Case cases[] = {
      {U_val(), -2.5, "\"Angle\":-2,"}, {U_val(), 0.4, "\"Angle\":0,"},   {U_val(), 0, "\"Prix\":0.0,"},
      {U_val(4), 0, "\"Prix\":4.0,"},   {U_val(0.5), 0, "\"Prix\":0.5,"},
  };
  for (const Case& c : cases) {
    INFO(c.expected);
    PyroSoftFixture f;
    U_map* part = f.pricedPart(u"a", u"A", 0);
    // An undefined price is not stored at all, so these cases test a part without the key.
    if (c.price.isDefined()) part->setAtKey(S::stdPrice.get(), c.price);
    f.row(1000, u"a", u"1", u"1")->setAtKey(S::tilt.get(), U_val(c.tilt));
    CHECK(f.run(kPath).find(c.expected) != std::string::npos);
    CHECK(f.messages().empty());
  }
  SECTION("a price JSON cannot write is written 0 and reported") {
    PyroSoftFixture f;
    // JSON has no number for infinity, so the value cannot be passed through; the script is still
    // written and the row is named in a message.
    f.pricedPart(u"a", u"A", 0)->setAtKey(S::stdPrice.get(), U_val(std::numeric_limits<double>::infinity()));
    f.row(1000, u"a", u"1", u"1");
    const std::string bytes = f.run(kPath);
    CHECK(bytes.find("\"Prix\":0.0,") != std::string::npos);
    CHECK(f.messages() == std::vector<std::string>{"Show=NULL (test case) ||Invalid price"});
    CHECK(f.status == ExportStatusDoneWithMessages);
    CHECK(parsesAsJson(bytes));
  }
}

TEST_CASE("Control characters in PyroSoftware texts keep the JSON valid", "[export][pyrosoft]") {
  PyroSoftFixture f;
  // The literal is split after \x01 because a hex escape takes in every hex digit that follows;
  // joined to "blue" it would swallow the b.
  f.pricedPart(u"a",
               u"Red\rgreen\x01"
               u"blue\tend",
               0);
  f.row(1000, u"a", u"1", u"1")->setAtKey(S::scriptNotes.get(), U_val::newText(u"a\bb\fc"));
  const std::string bytes = f.run(kPath);
  CHECK(bytes.find("\"Effet\":\"Red\\rgreen\\u0001blue\\tend\"") != std::string::npos);
  CHECK(bytes.find("\"Commentaire d'installation\":\"a\\bb\\fc\"") != std::string::npos);
  CHECK(parsesAsJson(bytes));
}

TEST_CASE("A PyroSoftware group without addressed rows writes an empty plan", "[export][pyrosoft]") {
  PyroSoftFixture f;
  // A path is given but there are no rows, so the expected file is the bare frame of a project,
  // and it is still written along with the message.
  CHECK_SAME_BYTES(f.run(kPath), golden("pyrosoft", "no_rows.psoft"));
  CHECK(f.messages() == std::vector<std::string>{"||No addressed events"});
  CHECK(f.status == ExportStatusDoneWithMessages);
}

// The conflict over event times is reported again by the two modes that come after it, so their
// lists include it. The faults in module type, address and part number are expected in their own
// modes and nowhere else.
TEST_CASE("PyroSoftware check modes stop after their stage", "[export][pyrosoft]") {
  // clang-format off
  checkModes<PyroSoftFixture>(
      {{ExportModeInvalidModuleTypes, {"Show=NULL (test case) ||Invalid module type"}},
       {ExportModeInvalidAddresses, {"Show=NULL (test case) ||Invalid address"}},
       {ExportModeMissingPartNumbers, {"Show=NULL (test case) ||Empty event"}},
       {ExportModeEventTimeConflicts, {"Show=NULL (test case) ||Multiple event times on same pin"}},
       {ExportModeEffectTimeConflicts, {"Show=NULL (test case) ||Multiple event times on same pin",
                                        "Show=NULL (test case) ||Multiple effect times on same pin"}},
       {ExportModeUnalignedTimes, {"Show=NULL (test case) ||Multiple event times on same pin"}}},
      [](PyroSoftFixture& f) {
        // Rows at 4000 and 6000 on one pin clash in both event and effect time. The other three
        // each carry one fault: a module type of another controller, pin 99 on a 50-channel
        // module, and an empty part number.
        f.pricedPart(u"a", u"A", 0);
        f.row(4000, u"a", u"1", u"1");
        f.row(6000, u"a", u"1", u"1");
        f.row(3000, u"a", u"1", u"3", u"cobra_18m_10ths");
        f.row(4000, u"a", u"1", u"99");
        f.row(5000, u"", u"1", u"4");
      },
      kPath);
  // clang-format on
}

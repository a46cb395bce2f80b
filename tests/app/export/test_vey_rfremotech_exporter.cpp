// The RFRemotech exporter: the worked script compared byte for byte with
// golden/rfremotech (cues from the pins, module logic ids, a shared pin,
// texts without separators), tracks as program sequences, free texts that
// would shift columns, and addresses or tracks the script cannot carry,
// which refuse the script.
#include <catch.hpp>

#include <algorithm>
#include <string_view>

#include "app/export/exporters/vey_rfremotech_exporter.h"
#include "exporter_fixture.h"
#include "golden_support.h"

namespace {

const char16_t* const kPath = u"c:\\foo\\test.txt";
const std::string kInvalidAddress = "Show=NULL (test case) ||Invalid address";

struct RfremotechFixture : ExporterFixture {
  RfremotechFixture() : ExporterFixture(S::rfremotech.get()) {
    const char16_t* numbers[] = {u"p10000", u"p10001", u"p10002", u"p10003"};
    const char16_t* names[] = {u"3\"E-|,peony", u"Flame", u"G|-peony", u"H-peony"};
    for (int i = 0; i < 4; ++i)
      part(numbers[i], 3000, names[i])->setAtKey(S::partType.get(), U_val(i == 1 ? S::flame.get() : S::shell.get()));
  }
  U_map* shot(int32_t time, const char16_t* rail, const char16_t* pin, const char16_t* partNumber = u"p10003") {
    return at(time, partNumber, u"pos11abcdef", rail, pin, u"rfremotech_32q");
  }
  void sixRows() {
    shot(4000, u"10-01", u"1", u"p10000")->setAtKey(S::scriptNotes.get(), U_val::newText(u"notes"));
    shot(4011, u"10-01", u"2", u"p10001");
    shot(4100, u"10-01", u"8", u"p10002");
    shot(4110, u"10-01", u"9");
    shot(4110, u"11-05", u"32");
    shot(4110, u"11-05", u"32");
  }
};

}  // namespace

TEST_CASE("RFRemotech scripts are written as the worked example shows", "[export][rfremotech]") {
  RfremotechFixture f;
  f.sixRows();
  CHECK_SAME_BYTES(f.run(kPath), golden("rfremotech", "six_rows.csv"));
  CHECK(f.messages().empty());
  CHECK(f.status == ExportStatusDone);
  CHECK(
      texts(f.summary) ==
      std::vector<std::string>{"||{{1}}. File: \"{{test.txt}}\"; controller: RfRemotech; modules: {{2}}; pins: {{5}}"});
  f.run(u"");
  CHECK(texts(f.summary) == std::vector<std::string>{"||{{1}}. Controller: RfRemotech; modules: {{2}}; pins: {{5}}"});
}

TEST_CASE("RFRemotech tracks are the program sequences, timed from their start", "[export][rfremotech]") {
  RfremotechFixture f;
  f.shot(4000, u"10-01", u"1")->setAtKey(S::track.get(), U_val(sym(u"7")));
  f.shot(5000, u"10-01", u"2")->setAtKey(S::track.get(), U_val(sym(u"3")));
  f.shot(6500, u"10-01", u"3")->setAtKey(S::track.get(), U_val(sym(u"7")));
  const std::string text = f.run(kPath);
  CHECK(text.find("\r\n1,shell,A2,pos11abcdef,M10S001,32Q,H-peony,M10,3,0:00:00.000,\r\n") != std::string::npos);
  CHECK(text.find("\r\n2,shell,A1,pos11abcdef,M10S001,32Q,H-peony,M10,7,0:00:00.000,\r\n") != std::string::npos);
  CHECK(text.find("\r\n3,shell,A3,pos11abcdef,M10S001,32Q,H-peony,M10,7,0:00:02.500,\r\n") != std::string::npos);
  CHECK(f.messages().empty());
}

TEST_CASE("RFRemotech free texts cannot shift the columns", "[export][rfremotech]") {
  RfremotechFixture f;
  f.part(u"odd", 0, u"Red,\tBlue")->setAtKey(S::partType.get(), U_val::newText(u"sh,ell\r\n"));
  U_map* r = f.at(1000, u"odd", u"pos,1", u"10-01", u"1", u"rfremotech_32q");
  r->setAtKey(S::scriptNotes.get(), U_val::newText(u"a,b\r\nc\td"));
  const std::string text = f.run(kPath);
  CHECK(text.find("\r\n1,shell,A1,pos1,M10S001,32Q,RedBlue,M10,1,0:00:01.000,abcd\r\n") != std::string::npos);
}

TEST_CASE("RFRemotech addresses the script cannot carry are refused, never written as another",
          "[export][rfremotech]") {
  enum Outcome { Written, Refused };
  struct Case {
    const char16_t* customTemplate;  // null: the module type's own
    const char16_t* rail;
    const char16_t* pin;
    Outcome outcome;
    const char* line;  // the second line when written
  };
  // The module type's template bounds modules, slats and pins: a row it
  // cannot read or hold refuses the script as one the script cannot carry
  // does. A wider custom template lets through what only the script cannot
  // carry.
  // clang-format off
  const Case cases[] = {
      {nullptr, u"1-1", u"1", Written, "2,shell,A1,pos11abcdef,M01S001,32Q,(2) H-peony ...,M01,2,0:00:01.000,"},
      {nullptr, u"99-50", u"32", Written, "2,shell,D8,pos11abcdef,M99S050,32Q,(2) H-peony ...,M99,2,0:00:01.000,"},
      {nullptr, u"100-01", u"1", Refused, nullptr},
      {nullptr, u"10-x", u"1", Refused, nullptr},
      {nullptr, u"10-51", u"1", Refused, nullptr},
      {nullptr, u"10-01", u"33", Refused, nullptr},
      {u"#999-#9999-#99", u"99-100", u"17", Written,
       "2,shell,C1,pos11abcdef,M99S100,32Q,(2) H-peony ...,M99,2,0:00:01.000,"},
      // A rail number holds 100 slats: slats past 100 would name another
      // module's and do not read.
      {u"#999-#9999-#99", u"99-999", u"17", Refused, nullptr},
      {u"#999-#9999-#99", u"10-1000", u"1", Refused, nullptr},
      {u"#999-#9999-#99", u"10-01", u"33", Refused, nullptr},
      {u"#999-#99", u"7", u"17", Written, "2,shell,C1,pos11abcdef,M07S001,32Q,(2) H-peony ...,M07,2,0:00:01.000,"},
      {u"#999-#99", u"100", u"1", Refused, nullptr},
      {u"#999-#99", u"7", u"0", Refused, nullptr},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO((c.customTemplate ? u8(c.customTemplate) : "rfremotech_32q") << " " << u8(c.rail) << " pin " << u8(c.pin));
    RfremotechFixture f;
    const char16_t* type = u"rfremotech_32q";
    if (c.customTemplate) {
      f.customTemplate = c.customTemplate;
      f.customController = S::rfremotech.get();
      type = u"custom_module";
    }
    // A rail of the template's fields: module and slat, or the module alone.
    const std::u16string_view fields = c.customTemplate ? c.customTemplate : u"#99-#50-#32";
    const bool withSlats = std::count(fields.begin(), fields.end(), u'-') == 2;
    f.at(500, u"p10003", u"pos11abcdef", withSlats ? u"10-01" : u"10", u"5", type);
    f.at(4000, u"p10003", u"pos11abcdef", c.rail, c.pin, type);
    f.at(4000, u"p10003", u"pos11abcdef", c.rail, c.pin, type);
    const std::string text = f.run(kPath);
    if (c.outcome == Written) {
      CHECK(text.find(std::string("\r\n") + c.line + "\r\n") != std::string::npos);
      CHECK(f.messages().empty());
      CHECK(f.status == ExportStatusDone);
    } else {
      CHECK(text.empty());
      CHECK(f.status == ExportStatusFailed);
      // The script's own check names the first row with a count; the
      // firing checks name each row.
      const std::vector<std::string> messages = f.messages();
      CHECK((messages == std::vector<std::string>{kInvalidAddress} ||
             messages == std::vector<std::string>(2, kInvalidAddress)));
    }
  }
}

TEST_CASE("RFRemotech tracks that name no sequence refuse the script", "[export][rfremotech]") {
  for (const char16_t* badTrack : {u"0", u"10000", u"x", u" "}) {
    INFO(u8(badTrack));
    RfremotechFixture f;
    f.shot(4000, u"10-01", u"1")->setAtKey(S::track.get(), U_val(sym(u"2")));
    f.shot(5000, u"10-01", u"2")->setAtKey(S::track.get(), U_val(sym(badTrack)));
    CHECK(f.run(kPath).empty());
    CHECK(f.status == ExportStatusFailed);
    CHECK(f.messages() == std::vector<std::string>{"Show=NULL (test case) ||Invalid track"});
  }
}

TEST_CASE("RFRemotech check modes stop after their stage with the messages found", "[export][rfremotech]") {
  // clang-format off
  const std::vector<CheckModeCase> cases = {
      {ExportModeInvalidModuleTypes, {"Show=NULL (test case) ||Invalid module type"}},
      {ExportModeInvalidAddresses, {kInvalidAddress}},
      {ExportModeMissingPartNumbers, {"Show=NULL (test case) ||Empty event"}},
      {ExportModeEventTimeConflicts, {"Show=NULL (test case) ||Multiple event times on same pin"}},
      {ExportModeEffectTimeConflicts, {}},
      {ExportModeUnalignedTimes, {}},
  };
  // clang-format on
  checkModes<RfremotechFixture>(
      cases,
      [](RfremotechFixture& f) {
        f.shot(4000, u"10-01", u"1");
        f.shot(5005, u"10-01", u"1");
        f.at(6000, u"p10000", u"pos11", u"10-01", u"2", u"cobra_18m_10ths");
        f.shot(7000, u"10-01", u"99");
        f.at(8000, u"", u"pos11", u"10-01", u"3", u"rfremotech_32q");
      },
      kPath);
}

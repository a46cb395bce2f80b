// Time and timecode texts: the SMPTE labels at the four rates and three
// display modes, the timecode parser and readers, the general time reader,
// seconds with fixed decimals, the frame conversions and the script forms.
#include <catch.hpp>

#include <string>

#include "k/text/k_time_text.h"
#include "test_support.h"
#include "u/value/u_symbols.h"

namespace {

using SmpteFormat = int (*)(char16_t*, size_t, int32_t, int);
const SmpteFormat kFormats[4] = {K_string::formatSmpte24Fps, K_string::formatSmpte25Fps,
                                 K_string::formatSmpte2997FpsDropFrame, K_string::formatSmpte30Fps};

std::string smpte(int rate, int32_t ms, int mode) {
  char16_t buffer[32];
  int n = kFormats[rate](buffer, 32, ms, mode);
  // A negative count means that the label was cut. The longest label here, sign, hours and
  // remainder included, has 16 characters, so 32 leaves ample room for it and its terminator.
  CHECK(n >= 0);
  return u8(buffer);
}

std::string text(const U_val& v) {
  // REQUIRE ends the test on a null text, before the conversion below would be handed the pointer.
  REQUIRE(K_string::scriptText(v));
  return u8(K_string::scriptText(v));
}

bool isError(const U_val& v) { return v.isSymbol() && v.getSymbolZ() == S::error.get(); }

// Fullwidth remainder marks, written ASCII in the tables below.
std::string marks(std::string s) {
  // The size is read anew on each pass because a replacement makes the string longer. The three
  // inserted bytes are neither "+" nor "-", so walking over them changes nothing.
  for (size_t i = 0; i < s.size(); ++i) {
    // These are the UTF-8 bytes of the fullwidth plus and minus. A "-" at index 0 is the sign of
    // the whole time and stays ASCII; only a later one is a remainder mark.
    if (s[i] == '+') s.replace(i, 1, "\xEF\xBC\x8B");
    else if (s[i] == '-' && i > 0) s.replace(i, 1, "\xEF\xBC\x8D");
  }
  return s;
}

}  // namespace

// Mode 1 writes the remainder only when it is not zero. The label names the nearest frame, and the
// remainder is the time minus that frame's rounded time. For 12345 ms at 25 fps the nearest frame
// is 309, or 12 s and 9 frames, at 12360 ms, so the label ends in -15. At 24 fps it is frame 296
// at 12333 ms, which gives +12.
TEST_CASE("SMPTE labels at the four rates in display mode 1", "[timeText]") {
  struct Case {
    int32_t ms;
    const char* at[4];  // 24, 25, 29.97 drop-frame, 30
  };
  // clang-format off
  const Case cases[] = {
      {0, {"00:00;00", "00:00;00", "00:00;00", "00:00;00"}},
      {41, {"00:00;01-01", "00:00;01+01", "00:00;01+08", "00:00;01+08"}},
      {1000, {"00:01;00", "00:01;00", "00:01;00-01", "00:01;00"}},
      {3600000, {"01:00:00;00", "01:00:00;00", "01:00:00;00+04", "01:00:00;00"}},
      {12345, {"00:12;08+12", "00:12;09-15", "00:12;10-01", "00:12;10+12"}},
  };
  // clang-format on
  for (const Case& c : cases)
    for (int rate = 0; rate < 4; ++rate) {
      // The message carries the time and the rate, since the same CHECK serves every cell of the
      // table.
      INFO(c.ms << " ms at rate " << rate);
      CHECK(smpte(rate, c.ms, 1) == marks(c.at[rate]));
    }
  struct DropFrame {
    int32_t ms;
    const char* label;
  };
  // Drop-frame counting skips labels ;00 and ;01 at the start of a minute, except every tenth.
  // 60000 ms is nearest to frame 1798 at 59993 ms, hence 00:59;28+07. Frame 1800 at 60060 ms is
  // the first of the next minute and is labelled 01:00;02. At ten minutes nothing is skipped, so
  // ;00 appears.
  const DropFrame dropFrame[] = {{60000, "00:59;28+07"}, {60060, "01:00;02"}, {600000, "10:00;00+01"}};
  for (const DropFrame& c : dropFrame) CHECK(smpte(2, c.ms, 1) == marks(c.label));
}

// Mode 0 drops the remainder even when the time is off the frame, and mode 2 writes +00 even when
// it is exact. The frame number is the same in both, as the cases at 41 and 1000 ms show.
TEST_CASE("Display modes 0 and 2 leave the remainder off or always write it", "[timeText]") {
  struct Case {
    int rate;
    int32_t ms;
    const char* mode0;
    const char* mode2;
  };
  // clang-format off
  const Case cases[] = {
      {0, 41, "00:00;01", "00:00;01-01"},     {1, 41, "00:00;01", "00:00;01+01"},
      {2, 12345, "00:12;10", "00:12;10-01"},  {3, 12345, "00:12;10", "00:12;10+12"},
      {0, 1000, "00:01;00", "00:01;00+00"},   {1, 1000, "00:01;00", "00:01;00+00"},
      {2, 60060, "01:00;02", "01:00;02+00"},  {3, 0, "00:00;00", "00:00;00+00"},
      {2, 3600000, "01:00:00;00", "01:00:00;00+04"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.ms << " ms at rate " << c.rate);
    CHECK(smpte(c.rate, c.ms, 0) == marks(c.mode0));
    CHECK(smpte(c.rate, c.ms, 2) == marks(c.mode2));
  }
  char16_t buffer[32];
  // The frame-only form gives the label of mode 0: the 12 ms by which 12345 exceeds frame 370 are
  // left out.
  K_string::formatSmpte30FpsFrameOnly(buffer, 32, 12345);
  CHECK(u8(buffer) == "00:12;10");
}

TEST_CASE("A negative time is labelled by its magnitude after a minus sign", "[timeText]") {
  CHECK(smpte(3, -12345, 1) == "-" + marks("00:12;10+12"));
  CHECK(smpte(1, -1000, 1) == "-00:01;00");
  // The magnitude of INT32_MIN does not fit an int32_t, so negating it in that type would
  // overflow; this checks that the sign still comes out.
  CHECK(smpte(2, INT32_MIN, 0).substr(0, 1) == "-");
  CHECK(K_string::framesFromMs30(-1000) == -30);
  // Halves round away from zero: -1.5 tenths becomes -2, mirroring the 2 that 150 ms gives.
  CHECK(K_string::tenthsFromMs(-150) == -2);
  CHECK(text(K_string::formatMsOptionalHHcMMcSScFFF(U_val(-70009))) == "-01:10:009");
}

// At 24 fps the remainder of INT32_MAX is 2147483647 - 2147483667 = -20, which comes out right
// only if the frame's time is held in a wider type. INT32_MIN has a magnitude one higher, so its
// remainder is -19.
TEST_CASE("Labels near the ends of the time range keep their remainder", "[timeText]") {
  // The time of the nearest frame may lie beyond the int range (at 24 fps
  // 2147483647 ms is frame 51539608, at 2147483667 ms).
  struct Case {
    int32_t ms;
    // The middle row includes an exact hit: 2147483520 ms is 53687088 frames of 40 ms, so at 25
    // fps mode 1 writes no remainder.
    const char* at[4];  // 24, 25, 29.97 drop-frame, 30
  };
  // clang-format off
  const Case cases[] = {
      {INT32_MAX, {"596:31:23;16-20", "596:31:23;16+07", "596:31:25;23+09", "596:31:23;19+14"}},
      {2147483520, {"596:31:23;12+20", "596:31:23;13", "596:31:25;19+15", "596:31:23;16-13"}},
      {INT32_MIN, {"-596:31:23;16-19", "-596:31:23;16+08", "-596:31:25;23+10", "-596:31:23;19+15"}},
  };
  // clang-format on
  for (const Case& c : cases)
    for (int rate = 0; rate < 4; ++rate) {
      INFO(c.ms << " ms at rate " << rate);
      CHECK(smpte(rate, c.ms, 1) == marks(c.at[rate]));
    }
  // The wide conversions must return times past INT32_MAX, here by 20 ms, and the negative frame
  // count must give the exact mirror image.
  CHECK(K_string::msFromFrames24Wide(51539608) == 2147483667);
  CHECK(K_string::msFromFrames24Wide(-51539608) == -2147483667);
  CHECK(K_string::msFromFrames25Wide(53687092) == 2147483680);
}

// Six units hold five characters and the terminator, so of the eleven characters in 00:12;10+12
// only "00:12" remains. The text is still terminated, and the negative result is what tells a
// caller that it is incomplete.
TEST_CASE("A buffer too small cuts the label and reports the complement", "[timeText]") {
  char16_t buffer[6];
  int n = K_string::formatSmpte30Fps(buffer, 6, 12345, 2);
  CHECK(n < 0);
  CHECK(u8(buffer) == "00:12");
}

TEST_CASE("Frame conversions keep the rates' exact constants", "[timeText]") {
  // One frame at 24 fps lasts 41.67 ms and rounds to 42, while three last exactly 125. Converting
  // each frame on its own and adding up would give 126.
  CHECK(K_string::msFromFrames24(1) == 42);
  CHECK(K_string::msFromFrames24(3) == 125);
  CHECK(K_string::framesFromMs24(41) == 1);
  // The rounding boundary at 25 fps: 19 ms is 0.475 of a frame and gives 0, while 20 ms is exactly
  // half and rounds up to 1.
  CHECK(K_string::framesFromMs25(19) == 0);
  CHECK(K_string::framesFromMs25(20) == 1);
  CHECK(K_string::msFromFrames25(26) == 1040);
  CHECK(K_string::framesFromMs2997(60000) == 1798);
  // The way back from frames does not restore the original time: 60000 ms became frame 1798, whose
  // own time is 59993 ms.
  CHECK(K_string::msFromFrames2997(1798) == 59993);
  CHECK(K_string::msFromFrames30(370) == 12333);
  // The doubles are compared for equality, without a tolerance, so changing even the last digits
  // of a rate constant can fail these two checks.
  CHECK(K_string::exactMsFromFrames2997(3) == 3 * 33.36666666666667);
  CHECK(K_string::exactFramesFromMs2997(uint32_t(1001)) == 1001 * 0.02997002997002997);
  CHECK(K_string::framesFromMsAtRate(2000, 24) == 48.0);
  CHECK(K_string::msFromFramesAtRate(48, 24) == 2000.0);
  // 1 h 2 min 3 s is 3723 s, and at 25 frames each plus the 4 extra frames that makes 93079.
  CHECK(K_string::framesFromHmsf(1, 2, 3, 4, 25) == 4 + 25 * 3723);
  CHECK(K_string::tenthsFromMs(149) == 1);
  CHECK(K_string::tenthsFromMs(150) == 2);
  CHECK(K_string::hundredthsFromMs(15) == 2);
  CHECK(K_string::msFromTenths(7) == 700);
  CHECK(K_string::msFromHundredths(7) == 70);
  // A frame count whose time leaves the int range answers -2147483648.
  CHECK(K_string::msFromFrames24(INT32_MAX) == INT32_MIN);
  CHECK(K_string::msFromFrames25(INT32_MAX) == INT32_MIN);
}

// Fields are assigned from the right: the last is frames, the one before it seconds, then minutes
// and hours, so "12;3" is 12 s and 3 frames. Two to four fields are accepted, and ":" and ";" are
// interchangeable as separators. A remainder may follow after a plus, a minus, either fullwidth
// mark or a blank, the blank counting as plus.
TEST_CASE("The timecode parser", "[timeText]") {
  struct Case {
    const char16_t* text;
    int status;
    uint32_t h, m, s, f;
    int32_t r;
  };
  // clang-format off
  const Case cases[] = {
      {u"", 1, 0, 0, 0, 0, 0},
      {u"12", 1, 0, 0, 0, 0, 0},
      {u"12;", 1, 0, 0, 0, 0, 0},
      {u"12;3", 0, 0, 0, 12, 3, 0},
      {u"12;3+5", 0, 0, 0, 12, 3, 5},
      {u"11;3-5", 0, 0, 0, 11, 3, -5},
      {u"10:11;3-5", 0, 0, 10, 11, 3, -5},
      {u"9:10;11;3-5", 0, 9, 10, 11, 3, -5},
      {u"9:10;11;3 5", 0, 9, 10, 11, 3, 5},
      {u"   9;10;11;4   ", 0, 9, 10, 11, 4, 0},
      {u"9;10;11;4\uFF0D7", 0, 9, 10, 11, 4, -7},
      {u"9;10;11;4\uFF0B7", 0, 9, 10, 11, 4, 7},
      {u"10;12::", 1, 0, 0, 0, 0, 0},
      {u"10;12: :", 1, 0, 0, 0, 0, 0},
      {u"1:2:3:4;5", 1, 0, 0, 0, 0, 0},
      {u"10;12x", 1, 0, 0, 0, 0, 0},
      {u"10;-3", 1, 0, 0, 0, 0, 0},  // a signed field would wrap
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(u8(c.text));
    // The outputs start at 99, a value no case expects, so a failed parse that had already written
    // hours or a remainder would be noticed.
    uint32_t h = 99, m = 99, s = 99, f = 99;
    int32_t r = 99;
    int status = K_string::parseHHColonMMColonSSSemicolonFFOptionalPlusRemainder(c.text, &h, &m, &s, &f, &r);
    CHECK(status == c.status);
    if (status == Ok) CHECK((h == c.h && m == c.m && s == c.s && f == c.f && r == c.r));
    else CHECK((h == 99 && r == 99));
  }
}

// A plain number of seconds is accepted by every code here except 7, while frame labels depend on
// the code. Under 14 a frame lasts 40 ms: "2;10:12-5" is 130 s, plus 480 ms, minus 5 ms, which
// makes 130475. Under 13 "2;12+5" is frame 72 at 2402 ms plus 5, so 2407. Skipped drop-frame
// labels are accepted too: ;00 and ;01 of the first minute both read as 60060.
TEST_CASE("Reading times by time-format code", "[timeText]") {
  struct Case {
    const char16_t* text;
    int code;
    int status;
    int32_t ms;
  };
  // clang-format off
  const Case cases[] = {
      {u"12.5", 5, 0, 12500},
      {u"12.5", 12, 0, 12500},
      {u"12.5", 14, 0, 12500},
      {u"12.5", 13, 0, 12500},
      {u"12.5", 15, 0, 12500},
      {u"12.5", 0, 0, 12500},
      {u"10;12", 14, 0, 10480},
      {u"  10;12+5  ", 14, 0, 10485},
      {u"10;12-5", 14, 0, 10475},
      {u"2;10:12-5", 14, 0, 130475},
      {u"03;2:10:12-5", 14, 0, 10930475},
      {u"10;12::", 14, 1, 0},
      {u"10;12: :", 14, 1, 0},
      {u"10;12:3: ", 14, 1, 0},
      {u"  2;12+5  ", 13, 0, 2407},
      {u"01:00;02", 13, 0, 60060},
      {u"00:10:00;00", 13, 0, 599999},
      {u"00:01:00;00", 13, 0, 60060},
      {u"00:01:00;01", 13, 0, 60060},
      {u"00:01;00", 15, 0, 1000},
      {u"00:00;01", 12, 0, 33},
      {u"12;3", 5, 1, 0},
      {u"12.5", 7, 1, 0},
      {u"x", 12, 1, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(u8(c.text) << " code " << c.code);
    // The start value -7 is expected by no successful case, so the check after the call also
    // proves that a refused text leaves the output untouched.
    int32_t ms = -7;
    CHECK(K_string::readTime(&ms, c.text, c.code) == c.status);
    CHECK(ms == (c.status == Ok ? c.ms : -7));
  }
}

// The last argument selects strictness. When true, a label that does not exist, such as
// 00:01:00;00, is refused and the output left alone; when false, it moves on to the first frame of
// that minute, 1800.
TEST_CASE("Drop-frame labels that the count skips", "[timeText]") {
  int64_t frames = -1;
  CHECK(K_string::framesFromDropFrameLabel(&frames, 0, 1, 0, 0, true) == 1);
  CHECK(K_string::framesFromDropFrameLabel(&frames, 0, 1, 0, 1, true) == 1);
  CHECK(frames == -1);
  CHECK(K_string::framesFromDropFrameLabel(&frames, 0, 1, 0, 1, false) == Ok);
  CHECK(frames == 1800);
  // The tenth minute skips nothing, so its ;00 is valid even in strict mode. Its frame is 10 *
  // 1800 less two for each of the nine minutes before it that skip: 18000 - 18 = 17982.
  CHECK(K_string::framesFromDropFrameLabel(&frames, 0, 10, 0, 0, true) == Ok);
  CHECK(frames == 17982);
  // Every label the split writes reads back as its own frame.
  for (int32_t frame = 0; frame < 107892 * 2; frame += 7) {
    const int32_t ms = K_string::msFromFrames2997(frame);
    char16_t buffer[32];
    K_string::formatSmpte2997FpsDropFrameFrameOnly(buffer, 32, ms);
    int32_t back = -1;
    REQUIRE(K_string::readSmpte2997FpsDropFrame(&back, buffer) == Ok);
    // Frames are compared because the milliseconds are rounded; the frame number must survive the
    // whole trip from frame to time, to label, to time and back. REQUIRE stops at the first
    // mismatch and so avoids thousands of repeated reports.
    REQUIRE(K_string::framesFromMs2997(back) == frame);
  }
}

TEST_CASE("The general time reader", "[timeText]") {
  struct Case {
    const char16_t* text;
    int status;
    int32_t ms;
  };
  // clang-format off
  const Case cases[] = {
      {u"", 1, 0},
      {u"x", 1, 0},
      {u"   ", 1, 0},
      {u"1.2", 0, 1200},
      {u",2", 0, 200},
      {u"01:02:03:444", 0, 3723444},
      {u"01:02:03.444", 0, 3723444},
      {u"01:02:03,444", 0, 3723444},
      {u"01.02.03.444", 0, 3723444},
      {u"3:15", 0, 195000},
      {u"1:02:03", 0, 3723000},
      {u"3m15.5  ", 0, 195500},
      {u"  \t\n3m15.5  ", 0, 195500},
      {u"03.15.5  ", 0, 195500},
      {u"15.5  ", 0, 15500},
      {u"2h", 0, 7200000},
      {u"2.5h", 0, 9000000},
      {u"2m", 0, 120000},
      {u"4h2m", 0, 14520000},
      {u"4h2m3,1", 0, 14523100},
      {u"4h3.1", 0, 14403100},
      {u"2H3M4", 0, 7384000},
      {u"h5", 1, 0},
      {u"4hm5", 1, 0},
      {u"1;2", 1, 0},
      {u"-1.5", 0, 1500},
      // The top of the time range, and times beyond it, which fail.
      {u"596h31m23.647", 0, INT32_MAX},
      {u"596:31:23.647", 0, INT32_MAX},
      {u"2147483.647", 0, INT32_MAX},
      {u"596h31m23.648", 1, 0},
      {u"596:31:23.648", 1, 0},
      {u"2147483.648", 1, 0},
      {u"763h", 1, 0},
      {u"9999999h", 1, 0},
      {u"99999999999m", 1, 0},
      {u"1h99999999999", 1, 0},
      {u"999999999:00", 1, 0},
      {u"99999999999", 1, 0},
      {u"1e999", 1, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(u8(c.text));
    // As in the other reader tables, -7 shows whether a failed read has written to its output.
    int32_t ms = -7;
    CHECK(K_string::readMsTimeFormatGeneral(&ms, c.text) == c.status);
    CHECK(ms == (c.status == Ok ? c.ms : -7));
  }
  int32_t ms = 0;
  // Leading blanks are skipped, the comma serves as decimal mark, reading stops at the first
  // letter, and the minus does not affect the result.
  CHECK(K_string::readSecondsAsMs(&ms, u"  -2,5xyz") == Ok);
  CHECK(ms == 2500);
  CHECK(K_string::readSecondsAsMs(&ms, u"abc") == 1);
  CHECK(K_string::readSecondsAsMs(&ms, u"2147483.647") == Ok);
  CHECK(ms == INT32_MAX);
  // The negative text is refused as well, although -2147483648 would fit an int: the limit applies
  // to the magnitude.
  for (const char16_t* beyond : {u"2147483.648", u"-2147483.648", u"99999999999"}) {
    INFO(u8(beyond));
    ms = -7;
    CHECK(K_string::readSecondsAsMs(&ms, beyond) == 1);
    CHECK(ms == -7);
  }
  // Every timecode reader falls back to the general reader, and so does
  // every time format; a typed time beyond the range is refused by all.
  for (int code : {K_string::TimeFormatGeneral, K_string::TimeFormatSeconds, K_string::TimeFormat30Fps,
                   K_string::TimeFormat2997FpsDropFrame, K_string::TimeFormat25Fps, K_string::TimeFormat24Fps}) {
    INFO("time format " << code);
    ms = -7;
    // 763 hours are 2746800000 ms, which exceeds a signed 32-bit int but would still fit an
    // unsigned one, so a check on the wrong type would let it pass.
    CHECK(K_string::readTime(&ms, u"763h", code) == 1);
    CHECK(ms == -7);
  }
  // Both calls rely on ms still being -7 from the loop; the check behind them covers the two
  // together.
  CHECK(K_string::readMsGeneral(&ms, u"763h") == 1);
  CHECK(K_string::readMsGeneralStrict(&ms, u"763h") == 1);
  CHECK(ms == -7);
  const U_val errorMode(S::kw_errorIfInvalid.get());
  const U_val defaultMode(S::kw_defaultIfInvalid.get());
  // The value readers report the same refusal by mode: the error symbol, 0 for the default, or
  // undefined from the optional reader.
  CHECK(isError(K_string::readMsHHcMMcSScFFF(U_val(u"763h"), errorMode)));
  CHECK(K_string::readMsHHpMMpSSpFFF(U_val(u"763h"), defaultMode).getIntZ() == 0);
  CHECK(K_string::readMs24FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder(U_val(u"763h"), defaultMode).getIntZ() ==
        0);
  CHECK(K_string::readOptionalMsHHpMMpSSpFFF(U_val(u"763h"), errorMode).isUndefined());
  CHECK(K_string::readMsGeneralStrict(&ms, u"1:00") == Ok);
  CHECK(ms == 60000);
}

// Rounding is to the nearest last digit with halves going away from zero: 1500 ms without decimals
// gives "2,", and -1555 with two gives "-1,56". The mark is written even when no decimals follow,
// and decimals beyond the third are filled with zeros, as in "1.0510".
TEST_CASE("Seconds with a fixed number of decimals", "[timeText]") {
  struct Case {
    int64_t ms;
    char16_t mark;
    int decimals;
    const char* text;
  };
  // clang-format off
  const Case cases[] = {
      {1500, u',', 0, "2,"},    {2499, u',', 0, "2,"},    {2501, u',', 0, "3,"},     {1550, u',', 1, "1,6"},
      {1649, u',', 1, "1,6"},   {1551, u',', 1, "1,6"},   {1555, u',', 2, "1,56"},   {1564, u',', 2, "1,56"},
      {1501, u',', 2, "1,50"},  {1051, u',', 2, "1,05"},  {1555, u'.', 3, "1.555"},  {1000, u'.', 3, "1.000"},
      {1001, u'.', 3, "1.001"}, {1051, u'.', 3, "1.051"}, {1051, u'.', 4, "1.0510"}, {0, u'.', 5, "0.00000"},
      {-1555, u',', 2, "-1,56"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.ms << " " << c.decimals);
    // The value takes over the newly made text, so it must outlive the comparison below.
    U_val v(false, K_string::newFormatMsSfNDigits(c.ms, c.mark, c.decimals));
    CHECK(text(v) == c.text);
  }
}

TEST_CASE("The zero remainder mark", "[timeText]") {
  const char16_t* withZero = u"00:12;10\uFF0B00";
  // The result points at the mark itself, behind the eight characters of the label, so a caller
  // can cut the text there.
  CHECK(K_string::findZeroRemainder(withZero) == withZero + 8);
  CHECK(K_string::findZeroRemainder(u"00:12;10\uFF0B01") == nullptr);
  CHECK(K_string::findZeroRemainder(u"00:12;10") == nullptr);
  // Both zeros are required; a single one after the mark is not a match.
  CHECK(K_string::findZeroRemainder(u"00:12;10\uFF0B0") == nullptr);
}

TEST_CASE("Script forms of the time texts", "[timeText]") {
  const U_val errorMode(S::kw_errorIfInvalid.get()), defaultMode(S::kw_defaultIfInvalid.get());
  CHECK(text(K_string::formatMsOptionalHHcMMcSScFFF(U_val(70009))) == "01:10:009");
  CHECK(text(K_string::formatMsOptionalHHColonMMColonSSPeriodDDD(U_val(70009))) == "01:10.009");
  CHECK(text(K_string::formatMsOptionalHHpMMpSSpFFF(U_val(70009))) == "01.10.009");
  // The formatters answer input that is not a number with an empty text, not with an error.
  CHECK(text(K_string::formatMsOptionalHHcMMcSScFFF(U_val(u"foo"))) == "");
  CHECK(text(K_string::formatMsSf(U_val(70009))) == "70.009");
  // Trailing zeros are trimmed, but one decimal always stays: 70000 gives "70.0". The real 70100.9
  // is first cut to 70100 ms and so gives "70.1".
  CHECK(text(K_string::formatMsSf(U_val(70000))) == "70.0");
  CHECK(text(K_string::formatMsSf(U_val(70100.9))) == "70.1");
  CHECK(text(K_string::formatMsSf(U_val())) == "");
  CHECK(text(K_string::formatMsSf(U_val(S::error.get()))) == "");
  CHECK(text(K_string::formatMs24FpsOptionalHHColonMMColonSSSemicolonFFOptionalPlusRemainder(U_val(41))) ==
        marks("00:00;01-01"));
  CHECK(text(K_string::formatMs25FpsOptionalHHColonMMColonSSSemicolonFFOptionalPlusRemainder(U_val(41))) ==
        marks("00:00;01+01"));
  CHECK(text(K_string::formatMs2997FpsSmpteDfOptionalHHColonMMColonSSSemicolonFFOptionalPlusRemainder(U_val(60060))) ==
        "01:00;02");
  CHECK(text(K_string::formatMs30FpsOptionalHHColonMMColonSSSemicolonFFOptionalPlusRemainder(U_val(1000))) ==
        "00:01;00");

  // Empty text is invalid input, so the mode decides: 0 or the error symbol. A number instead of a
  // text is treated the same way under error mode.
  CHECK(K_string::readMsHHcMMcSScFFF(U_val(u""), defaultMode).getIntZ() == 0);
  CHECK(isError(K_string::readMsHHcMMcSScFFF(U_val(u""), errorMode)));
  CHECK(isError(K_string::readMsHHcMMcSScFFF(U_val(u"x"), errorMode)));
  CHECK(isError(K_string::readMsHHcMMcSScFFF(U_val(5), errorMode)));
  CHECK(K_string::readMsHHcMMcSScFFF(U_val(u"1.2"), errorMode).getIntZ() == 1200);
  // A text held as an array of characters must read just like a plain string value.
  U_val array(false, U_array::newStringFromWcs(u"01.02.03.444"));
  CHECK(K_string::readMsHHpMMpSSpFFF(array, errorMode).getIntZ() == 3723444);
  CHECK(K_string::readMsSf(U_val(u"15.5"), errorMode).getIntZ() == 15500);
  CHECK(
      K_string::readMs24FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder(U_val(u"00:01;00"), errorMode).getIntZ() ==
      1000);
  CHECK(K_string::readMs25FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder(U_val(u"10;12"), errorMode).getIntZ() ==
        10480);
  CHECK(K_string::readMs2997FpsSmpteDfHHColonMMColonSSSemicolonFFOptionalPlusRemainder(U_val(u"01:00;02"), errorMode)
            .getIntZ() == 60060);
  CHECK(
      K_string::readMs30FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder(U_val(u"00:00;01"), errorMode).getIntZ() ==
      33);
  // For the optional reader, empty text and a non-text are both simply undefined, even in error
  // mode.
  CHECK(K_string::readOptionalMsHHpMMpSSpFFF(U_val(u""), errorMode).isUndefined());
  CHECK(K_string::readOptionalMsHHpMMpSSpFFF(U_val(3), errorMode).isUndefined());
  CHECK(K_string::readOptionalMsHHpMMpSSpFFF(U_val(u"2m"), errorMode).getIntZ() == 120000);
  CHECK(K_string::readTime(U_val(u"  2;12+5  "), U_val(S::timeFormat2997FpsSmpteDf.get())).getIntZ() == 2407);
  CHECK(K_string::readTime(U_val(u"10;12"), U_val(S::timeFormat25Fps.get())).getIntZ() == 10480);
  // "10;12" needs a frame rate. The seconds format and an undefined format provide none, so both
  // give the error symbol, whereas "12.5" below is read even with an unrelated symbol as its
  // format.
  CHECK(isError(K_string::readTime(U_val(u"10;12"), U_val(S::timeFormatSeconds.get()))));
  CHECK(isError(K_string::readTime(U_val(u"10;12"), U_val())));
  CHECK(K_string::readTime(U_val(u"12.5"), U_val(S::error.get())).getIntZ() == 12500);
  CHECK(isError(K_string::readTime(U_val(7), U_val(S::timeFormat30Fps.get()))));
}

TEST_CASE("Every time formatter writes a negative time with a leading minus sign", "[timeText]") {
  // Read as an unsigned 32-bit count, -500 would be about 1193 hours.
  // 500 ms is frame 12 at 24 fps (500 ms), 13 at 25 (520 ms), 15 at 29.97
  // (501 ms) and 15 at 30 (500 ms).
  const char* labels[4] = {"-00:00;12", "-00:00;13", "-00:00;15", "-00:00;15"};
  // The remainder belongs to the magnitude, and the leading minus covers the whole label. At 25
  // fps 500 - 520 = -20, so "-00:00;13-20" means the negative of 520 less 20.
  const char* remainders[4] = {"-00:00;12+00", "-00:00;13-20", "-00:00;15-01", "-00:00;15+00"};
  for (int rate = 0; rate < 4; ++rate) {
    INFO("rate " << rate);
    CHECK(smpte(rate, -500, 0) == labels[rate]);
    CHECK(smpte(rate, -500, 2) == marks(remainders[rate]));
    // The label of -t is the label of t after a minus sign, at every time.
    for (int32_t ms : {1, 999, 60000, 3599999, 3600000 + 61234, INT32_MAX}) {
      INFO(ms << " ms");
      // Negating ms is well defined for every value in the list: the largest is INT32_MAX, whose
      // negative still fits, and INT32_MIN is left out because it has no positive counterpart.
      CHECK(smpte(rate, -ms, 2) == "-" + smpte(rate, ms, 2));
    }
  }
  // The four formatters share one signature, so a single loop can feed each the same int and the
  // same real.
  struct ScriptCase {
    U_val (*format)(const U_val&);
    const char* expected;
  } scripts[] = {
      {K_string::formatMsOptionalHHColonMMColonSSPeriodDDD, "-00:00.500"},
      {K_string::formatMsOptionalHHcMMcSScFFF, "-00:00:500"},
      {K_string::formatMsOptionalHHpMMpSSpFFF, "-00.00.500"},
      {K_string::formatMsSf, "-0.5"},
  };
  for (const ScriptCase& c : scripts) {
    INFO(c.expected);
    CHECK(text(c.format(U_val(-500))) == c.expected);
    CHECK(text(c.format(U_val(-500.7))) == c.expected);  // a real is truncated toward zero
  }
  // With no decimals the half second rounds away from zero to "-1,", and from one decimal on the
  // value is exact and only gains zeros. The minus must remain even where the whole part is 0, as
  // in "-0,5".
  struct DigitsCase {
    int decimals;
    const char* expected;
  } digits[] = {{0, "-1,"}, {1, "-0,5"}, {2, "-0,50"}, {3, "-0,500"}, {4, "-0,5000"}};
  for (const DigitsCase& c : digits) {
    INFO(c.decimals << " decimals");
    U_val v(false, K_string::newFormatMsSfNDigits(-500, u',', c.decimals));
    CHECK(text(v) == c.expected);
  }
}

// Clock texts of millisecond and frame counts, their splits, and the
// digit-only style read back.
#include <catch.hpp>

#include <cstdint>
#include <string>

#include "test_support.h"
#include "text_test_support.h"
#include "u/text/u_time_text.h"

namespace {

// Takes over a new text array and gives its UTF-8 form.
constexpr int64_t kHour = 3600000, kMinute = 60000, kSecond = 1000;
constexpr int64_t k1h2m3s456 = kHour + 2 * kMinute + 3 * kSecond + 456;

}  // namespace

TEST_CASE("newFormatMsByStyle prints every exporter style", "[u_time_text]") {
  struct Case {
    int64_t ms;
    int style;
    const char* expected;
  } cases[] = {
      {k1h2m3s456, 1, "01:02:03:46"},
      {k1h2m3s456, 2, "01:02:03,456"},
      {k1h2m3s456, 3, "1:02:03.46"},
      {k1h2m3s456, 4, "1:02:03.456"},
      {k1h2m3s456, 5, "01:02:03.456"},
      {k1h2m3s456, 6, "02:03.456"},
      {k1h2m3s456, 7, "02:03.46"},
      {k1h2m3s456, 8, "01,02,03.46"},
      {k1h2m3s456, 9, "01.02.03,46"},
      {k1h2m3s456, 10, "3723456"},
      {k1h2m3s456, 11, "3723.46"},
      // Rounding to hundredths carries through seconds and minutes into the hour.
      {kHour - 5, 1, "01:00:00:00"},
      {kHour - 6, 1, "00:59:59:99"},
      {kHour - 5, 11, "3600.00"},
      // Styles 6 and 7 drop the hour.
      {kHour + 2 * kMinute + 3450, 7, "02:03.45"},
      {kHour + 2 * kMinute + 3450, 6, "02:03.450"},
      {1234, 10, "1234"},
      {61234, 11, "61.23"},
      {61235, 11, "61.24"},
      {0, 3, "0:00:00.00"},
      {0, 10, "0"},
      {0, 11, "0.00"},
      // Hours are not limited to 24 or to two digits.
      {100 * kHour, 5, "100:00:00.000"},
      {25 * kHour, 1, "25:00:00:00"},
      // The whole unsigned 32-bit range still prints as a positive time.
      {4294967295, 5, "1193:02:47.295"},
  };
  for (const Case& c : cases) {
    INFO("ms=" << c.ms << " style=" << c.style);
    bool negative = true;
    CHECK(takeText(U_string::newFormatMsByStyle(c.ms, c.style, &negative)) == c.expected);
    CHECK_FALSE(negative);
  }
}

TEST_CASE("newFormatMsByStyle gives null for an unknown style", "[u_time_text]") {
  for (int style : {0, -1, 12, 1000}) {
    INFO("style=" << style);
    CHECK(U_string::newFormatMsByStyle(1234, style) == nullptr);
  }
}

TEST_CASE("A negative time prints its magnitude after a minus sign and says so", "[u_time_text]") {
  struct Case {
    int64_t ms;
    int style;
    const char* expected;
  } cases[] = {
      // Read as unsigned 32 bits, -500 would have printed as 1193:02:46.796.
      {-500, 5, "-00:00:00.500"},
      {-500, 10, "-500"},
      {-61234, 11, "-61.23"},
      {-(kHour - 5), 1, "-01:00:00:00"},
      {-k1h2m3s456, 3, "-1:02:03.46"},
      {-k1h2m3s456, 6, "-02:03.456"},
      // Rounding works on the magnitude: halves round away from zero.
      {-5, 1, "-00:00:00:01"},
      {-4, 1, "-00:00:00:00"},
      {INT64_MIN, 10, "-9223372036854775808"},
  };
  for (const Case& c : cases) {
    INFO("ms=" << c.ms << " style=" << c.style);
    bool negative = false;
    CHECK(takeText(U_string::newFormatMsByStyle(c.ms, c.style, &negative)) == c.expected);
    CHECK(negative);
  }
  // Every formatter reports the sign the same way.
  bool flags[8] = {};
  CHECK(takeText(U_string::newFormatMsHHMMSSHundredths(-1, &flags[0])) == "-00:00:00.00");
  CHECK(takeText(U_string::newFormatMsHHMMSSTenths(-1, &flags[1])) == "-00:00:00.0");
  CHECK(takeText(U_string::newFormatMsHHMMSSDD(-10, &flags[2])) == "-00000001");
  CHECK(takeText(U_string::newFormatMsVariableHHMMSSDD(-506, &flags[3])) == "-51");
  CHECK(takeText(U_string::newFormatMsPointMillis(-61234, &flags[4])) == "-01:01.234");
  CHECK(takeText(U_string::newFormatMsColonMillis(-kHour, &flags[5])) == "-01:00:00:000");
  CHECK(takeText(U_string::newFormatMsDotMillis(-1, &flags[6])) == "-00.00.001");
  char16_t buffer[32];
  CHECK(U_string::formatFrames30HHMMSSFF(buffer, 32, -31, &flags[7]) == 12);
  CHECK(u8(buffer) == "-00:00:01:01");
  for (bool flag : flags) CHECK(flag);
}

TEST_CASE("Fixed clock formats round and pad their fields", "[u_time_text]") {
  CHECK(takeText(U_string::newFormatMsHHMMSSHundredths(k1h2m3s456)) == "01:02:03.46");
  CHECK(takeText(U_string::newFormatMsHHMMSSHundredths(59995)) == "00:01:00.00");
  CHECK(takeText(U_string::newFormatMsHHMMSSTenths(k1h2m3s456)) == "01:02:03.5");
  CHECK(takeText(U_string::newFormatMsHHMMSSTenths(59950)) == "00:01:00.0");
  CHECK(takeText(U_string::newFormatMsHHMMSSTenths(59949)) == "00:00:59.9");
  CHECK(takeText(U_string::newFormatMsHHMMSSDD(k1h2m3s456)) == "01020346");
  CHECK(takeText(U_string::newFormatMsHHMMSSDD(0)) == "00000000");
}

TEST_CASE("newFormatMsVariableHHMMSSDD drops leading zeros but keeps one digit", "[u_time_text]") {
  struct Case {
    int64_t ms;
    const char* expected;
  } cases[] = {
      {60000, "10000"}, {60010, "10001"}, {100000, "14000"}, {500, "50"},
      {506, "51"},      {0, "0"},         {4, "0"},          {k1h2m3s456, "1020346"},
  };
  for (const Case& c : cases) {
    INFO("ms=" << c.ms);
    CHECK(takeText(U_string::newFormatMsVariableHHMMSSDD(c.ms)) == c.expected);
  }
}

TEST_CASE("Millisecond styles switch to hours from one hour on", "[u_time_text]") {
  struct Case {
    int64_t ms;
    const char *point, *colon, *dot;
  } cases[] = {
      {61234, "01:01.234", "01:01:234", "01.01.234"},
      {kHour + kMinute + 1234, "01:01:01.234", "01:01:01:234", "01.01.01.234"},
      {kHour - 1, "59:59.999", "59:59:999", "59.59.999"},
      {kHour, "01:00:00.000", "01:00:00:000", "01.00.00.000"},
      {0, "00:00.000", "00:00:000", "00.00.000"},
  };
  for (const Case& c : cases) {
    INFO("ms=" << c.ms);
    CHECK(takeText(U_string::newFormatMsPointMillis(c.ms)) == c.point);
    CHECK(takeText(U_string::newFormatMsColonMillis(c.ms)) == c.colon);
    CHECK(takeText(U_string::newFormatMsDotMillis(c.ms)) == c.dot);
    char16_t buffer[32];
    CHECK(U_string::formatMsPointMillisIntoBuffer(buffer, 32, c.ms) == int(std::string(c.point).size()));
    CHECK(u8(buffer) == c.point);
  }
}

TEST_CASE("Buffer forms cut, terminate and report a text that does not fit", "[u_time_text]") {
  char16_t buffer[16];
  // "01:01.234" has 9 units.
  CHECK(U_string::formatMsPointMillisIntoBuffer(buffer, 10, 61234) == 9);
  CHECK(u8(buffer) == "01:01.234");
  for (char16_t& c : buffer) c = u'#';
  CHECK(U_string::formatMsPointMillisIntoBuffer(buffer, 9, 61234) == ~9);
  CHECK(u8(buffer) == "01:01.23");
  CHECK(buffer[9] == u'#');  // nothing written past the capacity
  CHECK(U_string::formatMsPointMillisIntoBuffer(buffer, 1, 61234) == ~9);
  CHECK(buffer[0] == 0);
  buffer[0] = u'#';
  CHECK(U_string::formatMsPointMillisIntoBuffer(buffer, 0, 61234) == ~9);
  CHECK(buffer[0] == u'#');
  CHECK(U_string::formatMsPointMillisIntoBuffer(nullptr, 16, 61234) == ~9);
  CHECK(U_string::formatFrames30HHMMSSFF(buffer, 5, 0) == ~11);
  CHECK(u8(buffer) == "00:0");
}

TEST_CASE("formatFrames30HHMMSSFF splits frames at 30 per second", "[u_time_text]") {
  struct Case {
    int64_t frames;
    const char* expected;
  } cases[] = {
      {0, "00:00:00:00"},
      {29, "00:00:00:29"},
      {30, "00:00:01:00"},
      {1800, "00:01:00:00"},
      {108000 + 2 * 1800 + 3 * 30 + 4, "01:02:03:04"},
      {108000 * 100, "100:00:00:00"},
  };
  for (const Case& c : cases) {
    INFO("frames=" << c.frames);
    char16_t buffer[32];
    bool negative = true;
    CHECK(U_string::formatFrames30HHMMSSFF(buffer, 32, c.frames, &negative) == int(std::string(c.expected).size()));
    CHECK(u8(buffer) == c.expected);
    CHECK_FALSE(negative);
  }
}

TEST_CASE("msFromVariableHHMMSSDD reads the digit-only style", "[u_time_text]") {
  struct Case {
    const char16_t* text;
    uint32_t ms;
  } cases[] = {
      {u"", 0},
      {u"0", 0},
      {u"20", 200},
      {u"320", 3200},
      {u"5920", 59200},
      {u"15920", 119200},
      {u"25920", 179200},
      {u"025920", 179200},
      {u"1025920", 3779200},
      {u"59025920", 212579200},
      {u"00000000000000000000000000000000000123", 1230},
      {u"1193024729", 4294967290u},  // the largest time a 32-bit count holds
  };
  for (const Case& c : cases) {
    INFO("text=" << u8(c.text));
    uint32_t ms = 7;
    CHECK(U_string::msFromVariableHHMMSSDD(&ms, c.text) == Ok);
    CHECK(ms == c.ms);
  }
  uint32_t ms = 7;
  CHECK(U_string::msFromVariableHHMMSSDD(&ms, nullptr) == Ok);
  CHECK(ms == 0);
}

TEST_CASE("msFromVariableHHMMSSDD refuses bad texts and leaves the output", "[u_time_text]") {
  const char16_t* bad[] = {
      u"6020",   // 6 tens of seconds
      u"66020",  // 6 tens of minutes
      u"12a",
      u" 120",
      u"120 ",
      u"-50",
      u"+50",
      u"1.5",
      u"1193024730",                   // one hundredth beyond the 32-bit range
      u"99999999999",                  //
      u"100000000000000000000000000",  // a digit whose weight no count can hold
  };
  for (const char16_t* text : bad) {
    INFO("text=" << u8(text));
    uint32_t ms = 7;
    CHECK(U_string::msFromVariableHHMMSSDD(&ms, text) == 1);
    CHECK(ms == 7);
  }
}

TEST_CASE("The digit-only style reads back what it printed", "[u_time_text]") {
  for (int64_t ms : {int64_t(0), int64_t(10), int64_t(59990), int64_t(60000), k1h2m3s456 - 6, 99 * kHour + 59 * kMinute,
                     int64_t(4294967290)}) {
    INFO("ms=" << ms);
    U_array* text = U_string::newFormatMsVariableHHMMSSDD(ms);
    uint32_t back = 1;
    CHECK(U_string::msFromVariableHHMMSSDD(&back, text->stringBuffer()) == Ok);
    CHECK(back == ms);
    U_array::release(text);
  }
  // A negative time has a sign the reader refuses.
  U_array* text = U_string::newFormatMsVariableHHMMSSDD(-500);
  uint32_t back = 1;
  CHECK(U_string::msFromVariableHHMMSSDD(&back, text->stringBuffer()) == 1);
  U_array::release(text);
}

TEST_CASE("splitMs and splitTicks cut counts into clock fields", "[u_time_text]") {
  uint64_t h = 9;
  uint32_t m = 9, s = 9, f = 9;
  bool negative = true;
  U_string::splitMs(k1h2m3s456, &h, &m, &s, &f, &negative);
  CHECK((h == 1 && m == 2 && s == 3 && f == 456 && !negative));
  U_string::splitMs(-k1h2m3s456, &h, &m, &s, &f, &negative);
  CHECK((h == 1 && m == 2 && s == 3 && f == 456 && negative));
  U_string::splitMs(4294967295, &h, &m, &s, &f);
  CHECK((h == 1193 && m == 2 && s == 47 && f == 295));

  CHECK(U_string::splitTicks(25 * 3723 + 7, 25, &h, &m, &s, &f, &negative) == Ok);
  CHECK((h == 1 && m == 2 && s == 3 && f == 7 && !negative));
  CHECK(U_string::splitTicks(-(25 * 3723 + 7), 25, &h, &m, &s, &f, &negative) == Ok);
  CHECK((h == 1 && m == 2 && s == 3 && f == 7 && negative));
  CHECK(U_string::splitTicks(INT64_MAX, UINT32_MAX, &h, &m, &s, &f) == Ok);
  CHECK(h == uint64_t(INT64_MAX) / (uint64_t(UINT32_MAX) * 3600));

  h = 9, m = 9, s = 9, f = 9;
  CHECK(U_string::splitTicks(1000, 0, &h, &m, &s, &f) == 1);
  CHECK((h == 9 && m == 9 && s == 9 && f == 9));
}

TEST_CASE("splitDropFrameTimecode skips frames 0 and 1 in nine minutes of ten", "[u_time_text]") {
  struct Case {
    int64_t frames;
    uint64_t h;
    uint32_t m, s, f;
  } cases[] = {
      {0, 0, 0, 0, 0},
      {1799, 0, 0, 59, 29},
      {1800, 0, 1, 0, 2},  // 00:01:00;02
      {1827, 0, 1, 0, 29},
      {1828, 0, 1, 1, 0},
      {3597, 0, 1, 59, 29},
      {3598, 0, 2, 0, 2},
      {17981, 0, 9, 59, 29},
      {17982, 0, 10, 0, 0},  // the tenth minute keeps its frames
      {17982 + 1800, 0, 11, 0, 2},
      {107891, 0, 59, 59, 29},
      {107892, 1, 0, 0, 0},
      {107892 * 30 + 17982 * 3 + 1800, 30, 31, 0, 2},
  };
  for (const Case& c : cases) {
    INFO("frames=" << c.frames);
    uint64_t h = 99;
    uint32_t m = 99, s = 99, f = 99;
    bool negative = true;
    CHECK(U_string::splitDropFrameTimecode(c.frames, &h, &m, &s, &f, &negative) == Ok);
    CHECK(h == c.h);
    CHECK(m == c.m);
    CHECK(s == c.s);
    CHECK(f == c.f);
    CHECK_FALSE(negative);
    CHECK(U_string::splitDropFrameTimecode(-c.frames, &h, &m, &s, &f, &negative) == Ok);
    CHECK((h == c.h && m == c.m && s == c.s && f == c.f));
    CHECK(negative == (c.frames != 0));
  }
}

TEST_CASE("Every style prints -500 ms as half a second after a minus sign", "[u_time_text]") {
  // Read as an unsigned 32-bit count, -500 would print as about 1193 hours.
  const char* expected[] = {"-00:00:00:50",  "-00:00:00,500", "-0:00:00.50", "-0:00:00.500",
                            "-00:00:00.500", "-00:00.500",    "-00:00.50",   "-00,00,00.50",
                            "-00.00.00,50",  "-500",          "-0.50"};
  for (int style = 1; style <= 11; ++style) {
    INFO("style=" << style);
    bool negative = false;
    CHECK(takeText(U_string::newFormatMsByStyle(-500, style, &negative)) == expected[style - 1]);
    CHECK(negative);
  }
}

TEST_CASE("In every style a negative time is its magnitude's text after a minus sign", "[u_time_text]") {
  const int64_t magnitudes[] = {1, 5, 999, 61234, kHour - 5, k1h2m3s456, 100 * kHour + 59999, 4294967296};
  for (int style = 1; style <= 11; ++style) {
    for (int64_t m : magnitudes) {
      INFO("style=" << style << " ms=-" << m);
      bool positive = true, negative = false;
      std::string plain = takeText(U_string::newFormatMsByStyle(m, style, &positive));
      CHECK(takeText(U_string::newFormatMsByStyle(-m, style, &negative)) == "-" + plain);
      CHECK_FALSE(positive);
      CHECK(negative);
      CHECK(plain.find('-') == std::string::npos);
    }
  }
}

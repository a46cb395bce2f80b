// The parse built as far as part rows read it against the whole parse: the
// sample descriptions of the benchmarks, the generic effects and a table of
// the parser's own cases (unknown words, blank texts, chains, cakes with
// rows, candles, mines, ground effects, measurements given, a blob with
// override rows) give the same piece_info, counts, rows, sequences, launch
// categories and spawn infos, and star records that time alike.
#include <cmath>
#include <string>
#include <vector>

#include "k/files/k_file_text.h"
#include "k/platform/k_pathname.h"
#include "u/text/u_base64.h"
#include "vdl/parse/vdl_parse.h"
#include "vdl/stars/vdl_launch_defs.h"
#include "vdl/timing/vdl_timing.h"
#include "vdl/vdl_value_access.h"
#include "vdl_test_support.h"

namespace {

using Vdl_value::at;

struct Case {
  std::u16string text;
  U_val input;
};

// The lines of an application file, "#" lines and blank ones left out; the
// column of tab-separated lines (past the header) when one is given.
std::vector<std::u16string> linesOf(K_platformApi* platform, const char16_t* name, int column = -1) {
  char16_t* pathname = K_pathname::newAppRelativePathname(*platform, name);
  char16_t* text = pathname ? K_fileText::newDecodedFileText(*platform, pathname, 0) : nullptr;
  delete[] pathname;
  std::vector<std::u16string> out;
  if (!text) return out;
  std::u16string all(text);
  delete[] text;
  size_t start = 0;
  bool header = column >= 0;
  while (start < all.size()) {
    size_t end = all.find(u'\n', start);
    if (end == std::u16string::npos) end = all.size();
    std::u16string line = all.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    if (line.empty() || line[0] == u'#') continue;
    if (column < 0) {
      out.push_back(line);
      continue;
    }
    if (header) {
      header = false;
      continue;
    }
    size_t from = 0;
    for (int c = 0; c < column && from != std::u16string::npos; ++c) {
      from = line.find(u'\t', from);
      if (from != std::u16string::npos) ++from;
    }
    if (from == std::u16string::npos) continue;
    out.push_back(line.substr(from, line.find(u'\t', from) - from));
  }
  return out;
}

U_val partFieldsParse(const Vdl_parser& parser, const U_val& text, const U_val& input) {
  return Vdl_parse::parse(parser.vocabulary(), text, input, Vdl_parse::Reach::PartFields);
}

std::u16string blobOf(const char* overrides) {
  const std::string text(overrides);
  return U_string::fromUtf8String("{" + U::base64(reinterpret_cast<const uint8_t*>(text.data()), text.size()) + "}");
}

// What a part row takes of a parse, in readable form, with the timing of
// every launch definition's star record.
struct PartFields {
  std::string pieceInfo, rows, counts, sequences;
  std::vector<std::string> categories, spawns;
  std::vector<double> chainDurations;

  explicit PartFields(const U_val& parse) {
    pieceInfo = shown(at(parse, S::piece_info.get()));
    rows = shown(at(parse, S::rowDescriptions.get()));
    counts = shown(U_val::newArray({at(parse, S::numShots.get()), at(parse, S::numDevices.get()),
                                    at(parse, S::numRows.get()), at(parse, S::height.get())}));
    sequences = shown(at(parse, S::effectInstanceSequences.get()));
    U_val defs = at(parse, S::effectDefs.get());
    for (uint32_t d = 0; defs.isArray() && d < defs.length(); ++d) {
      U_symbol* category = nullptr;
      const int status = Vdl_launchDefs::shotCategoryOfEffectDef(&category, defs[int(d)]);
      categories.push_back(status == 0 && category ? u8(category->name_) : "none");
      U_val launchDefs = Vdl_launchDefs::newLaunchDefsFromShotDesc(defs[int(d)][U_val(S::shot_desc.get())]);
      for (uint32_t j = 0; j < launchDefs.length(); ++j) {
        spawns.push_back(shown(at(launchDefs[int(j)], S::spawn_info.get())));
        chainDurations.push_back(Vdl_timing::breakChainDuration(at(launchDefs[int(j)], S::launch_star_record.get())));
      }
    }
  }
};

void checkSameFields(Vdl_parser& parser, const Case& c) {
  INFO("description: " << u8(c.text.c_str()) << " input: " << shown(c.input));
  U_val full = parser.parse(U_val::newText(c.text.c_str()), c.input);
  U_val light = partFieldsParse(parser, U_val::newText(c.text.c_str()), c.input);
  REQUIRE(full.isMap());
  REQUIRE(light.isMap());
  const PartFields a(full), b(light);
  CHECK(a.pieceInfo == b.pieceInfo);
  CHECK(a.rows == b.rows);
  CHECK(a.counts == b.counts);
  CHECK(a.sequences == b.sequences);
  CHECK(a.categories == b.categories);
  CHECK(a.spawns == b.spawns);
  CHECK(a.chainDurations == b.chainDurations);
}

// Every star record of the parse, emitted and child ones included.
void collectRecords(const U_val& record, std::vector<U_val>* out) {
  if (!record.isMap()) return;
  out->push_back(record);
  U_val emitters = at(record, S::emitter_infos.get());
  for (uint32_t i = 0; emitters.isArray() && i < emitters.length(); ++i)
    collectRecords(at(emitters[int(i)], S::emit_star_record.get()), out);
  U_val breaks = at(record, S::break_infos.get());
  for (uint32_t i = 0; breaks.isArray() && i < breaks.length(); ++i) {
    U_val children = at(breaks[int(i)], S::break_star_records.get());
    for (uint32_t c = 0; children.isArray() && c < children.length(); ++c) collectRecords(children[int(c)], out);
  }
}

std::vector<U_val> recordsOf(const U_val& parse) {
  std::vector<U_val> out;
  U_val defs = at(parse, S::effectDefs.get());
  for (uint32_t d = 0; defs.isArray() && d < defs.length(); ++d) {
    U_val launchDefs = Vdl_launchDefs::newLaunchDefsFromShotDesc(defs[int(d)][U_val(S::shot_desc.get())]);
    for (uint32_t j = 0; j < launchDefs.length(); ++j)
      collectRecords(at(launchDefs[int(j)], S::launch_star_record.get()), &out);
  }
  return out;
}

bool hasEditorNodes(const U_val& parse) {
  U_val defs = at(parse, S::effectDefs.get());
  for (uint32_t d = 0; defs.isArray() && d < defs.length(); ++d)
    if (at(defs[int(d)], S::shot_desc.get(), S::effect_editor_node.get()).isDefined()) return true;
  return false;
}

}  // namespace

TEST_CASE("a parse for part fields gives what the whole parse gives a part row", "[vdl_parse][partFields]") {
  ShippedParser shipped;
  Vdl_parser& parser = *shipped.parser;
  std::vector<Case> cases;
  for (const std::u16string& text : linesOf(shipped.scope.platform, u"bench/data/vdl_descriptions.txt"))
    cases.push_back({text, U_val()});
  // The generic effects' descriptions and their effect texts.
  const size_t samples = cases.size();
  for (int column : {1, 8})
    for (const std::u16string& text : linesOf(shipped.scope.platform, u"translations/generic_effects.txt", column))
      cases.push_back({text, U_val()});
  REQUIRE(samples > 100);
  REQUIRE(cases.size() > samples + 100);
  // clang-format off
  const Case own[] = {
      {u"", U_val()},
      {u"   ", U_val()},
      {u"zzqx wobble", U_val()},
      {u"3\" zzqx", U_val()},
      {u"red peony", U_val()},
      {u"3\" red peony", U_val()},
      {u"100mm gold willow", U_val()},
      {u"25 shot comet cake", U_val()},
      {u"Red + blue Cake 1 row fan Row 1 ab", U_val()},
      {u"1 shot candle peony", U_val()},
      {u"5 shot candle red green blue", U_val()},
      {u"red peony + blue peony + green peony", U::read(u"{[numDevices 3]}")},
      {u"red peony + blue peony + green peony", U::read(u"{[numDevices 7]}")},
      {u"chain of 10 red comets", U_val()},
      {u"blue mine", U_val()},
      {u"red mine with gold tail", U_val()},
      {u"silver fountain 30s", U_val()},
      {u"gold brocade crown to red with green pistil", U_val()},
      {u"red strobe with crackling tail", U_val()},
      {u"salute", U_val()},
      {u"rising gold tail to red peony", U_val()},
      {u"shell of shells red peony", U_val()},
      {u"red peony", U::read(u"{[caliber 0.1] [duration 4.0] [prefire 2.5] [height 50]}")},
      {u"red peony", U::read(u"{[duration 200.0]}")},
      {u"red peony 2.5s", U_val()},
      {u"red peony to green to blue", U_val()},
      {u"red peony " + blobOf("[[e2 launchSpeed 30.0]]"), U_val()},
      {u"red peony " + blobOf("[[e4 childDurationGaussian [9.0 0.5]]]"), U_val()},
      {u"red peony {not a blob}", U_val()},
  };
  // clang-format on
  cases.insert(cases.end(), std::begin(own), std::end(own));
  for (const Case& c : cases) checkSameFields(parser, c);
}

TEST_CASE("a parse for part fields builds less and leaves later parses whole", "[vdl_parse][partFields]") {
  ShippedParser shipped;
  Vdl_parser& parser = *shipped.parser;
  const U_val text = U_val::newText(u"red peony with gold tail to green");
  const U_val whole = parser.parse(text, U_val());
  const U_val light = partFieldsParse(parser, text, U_val());
  const std::vector<U_val> wholeRecords = recordsOf(whole), lightRecords = recordsOf(light);
  REQUIRE(!wholeRecords.empty());
  REQUIRE(!lightRecords.empty());
  // The whole parse has editor nodes, emitters and lit particles with their
  // looks; the light one only the kinds of its lit particles.
  CHECK(hasEditorNodes(whole));
  CHECK_FALSE(hasEditorNodes(light));
  bool emits = false;
  for (const U_val& r : wholeRecords) emits = emits || at(r, S::emitter_infos.get()).length() > 0;
  CHECK(emits);
  for (const U_val& r : lightRecords) {
    CHECK(at(r, S::emitter_infos.get()).isUndefined());
    U_val infos = at(r, S::particle_infos.get());
    for (uint32_t i = 0; i < infos.length(); ++i) {
      CHECK(at(infos[int(i)], S::color.get()).isUndefined());
      CHECK(at(infos[int(i)], S::t.get()) != U_val(S::SmokeProps.get()));
    }
  }
  // A whole parse after it is the whole parse again.
  CHECK(shown(parser.parse(text, U_val())) == shown(whole));
}

TEST_CASE("a parse for part fields with override rows is the whole parse", "[vdl_parse][partFields]") {
  ShippedParser shipped;
  Vdl_parser& parser = *shipped.parser;
  // The rows are matched to editor nodes numbered over whole records.
  const U_val text = U_val::newText((u"red peony with gold tail " + blobOf("[[e2 launchSpeed 30.0]]")).c_str());
  CHECK(shown(partFieldsParse(parser, text, U_val())) == shown(parser.parse(text, U_val())));
}

// The FireControl exporter (see vey_firecontrol_exporter.h).
#include "app/export/exporters/vey_firecontrol_exporter.h"

#include <set>
#include <string>

#include "app/export/vey_bucket_consolidation.h"
#include "app/export/vey_export_helpers.h"
#include "app/show/vey_show_functions.h"
#include "k/files/k_file.h"
#include "k/text/k_number_text.h"
#include "u/array/u_array.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

namespace C = Vey_bucketConsolidation;
using C::textAt;
using Vey_exportHelpers::intAt;
using Vey_exportHelpers::mapAt;

// Builds an XML cue list from texts that consolidate has stored on the buckets. tracks puts all
// buckets into a single group, and lines reads just that group, writing the cue count into the
// head before the cues themselves. Escaping is done where a text is prepared, for notes in
// consolidate and for the file name in lines, so the cue loop only joins finished pieces.
constexpr int32_t kMaxNoteBytes = 999;

std::u16string xmlEscaped(const std::u16string& text) {
  U_val escaped(false, U_string::newXmlEscaped(text.c_str()));
  return escaped.stringOrArrayStringBuffer();
}

// The output: a whole number in decimal, a text starting with a letter its
// place in the alphabet from 0, any other text unchanged.
std::u16string outputName(const char16_t* pin) {
  int32_t n = 0;
  if (!pin) return u"";
  // Numbers are tried before letters, and only the first character decides for a letter: "C" and
  // "c" both give 2.
  if (K_string::readIntStrictInRange(&n, pin) == Ok) return C::decimalText(n);
  if (pin[0] >= u'a' && pin[0] <= u'z') return C::decimalText(pin[0] - u'a');
  if (pin[0] >= u'A' && pin[0] <= u'Z') return C::decimalText(pin[0] - u'A');
  return pin;
}

}  // namespace

Vey_fireControlExporter::Vey_fireControlExporter() {
  values_.acceptedModuleTypes = {S::firecontrol_fm16.get()};
  values_.controller = S::firecontrol.get();
  values_.defaultTimeUnit = Vey_showFunctions::TimeUnitMs;
  values_.roundingTimeKey = S::bucketEventTime.get();
  values_.roundingSecondKey = S::bucketActionTime.get();
  values_.roundingCollisionMode = 4;
  values_.summaryWithFile = u"||{{~p}}. File: \"{{~p}}\"; controller: FireControl; modules: {{~p}}; pins: {{~p}}";
  values_.summaryWithoutFile = u"||{{~p}}. Controller: FireControl; modules: {{~p}}; pins: {{~p}}";
  // The lines carry their own CR, and this adds the line feed after the last one, so the closing
  // tag ends in CR LF like the rest.
  values_.finalLineFeed = true;
}

void Vey_fireControlExporter::consolidate(Vey_exportRun& run) {
  U_array* buckets = run.buckets.getArrayZ();
  // A set, so a module that fires many pins is counted once for the summary.
  std::set<std::u16string> modules;
  for (uint32_t i = 0; i < buckets->length(); ++i) {
    U_map* bucket = mapAt(buckets, i);
    if (!bucket) continue;
    const std::u16string module = C::moduleNameOfBucket(bucket, 0);
    modules.insert(module);
    bucket->setAtKey(S::consolidatedModuleName.get(), U_val::newText(module.c_str()));
    // The limit applies to the plain text. Escaping afterwards can make the attribute longer than
    // 999 bytes, as "&" grows to "&amp;".
    const std::u16string note =
        C::cutText(C::countedDescription(bucket, C::CleanNothing), kMaxNoteBytes, C::LimitUtf8Bytes);
    bucket->setAtKey(S::consolidatedDescription.get(), U_val::newText(xmlEscaped(note).c_str()));
    const std::u16string output = outputName(C::firstBucketText(bucket, S::bucketAdjustedPinAddresses.get()));
    bucket->setAtKey(S::consolidatedPinName.get(), U_val::newText(output.c_str()));
  }
  run.moduleCount = int32_t(modules.size());
}

// The array around the buckets is needed because lines expects a list of groups and takes its
// first entry.
U_val Vey_fireControlExporter::tracks(Vey_exportRun& run) {
  // One cue sequence in firing order.
  return U_val::newArray({run.buckets});
}

void Vey_fireControlExporter::lines(Vey_exportRun& run, U_array* groups) {
  U_array* buckets = groups && groups->length() ? groups->arrayAtIndexZ(0) : nullptr;
  const uint32_t cues = buckets ? buckets->length() : 0;
  // Stays empty when the run has no path; otherwise it is the file name without its folders,
  // escaped for the attribute.
  std::u16string name;
  if (!run.path.empty()) {
    char16_t* file = K_file::newFilenameFromPathname(run.path.c_str());
    name = xmlEscaped(file ? file : u"");
    delete[] file;
  }
  run.lines.push_back(u"<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r");
  // CUES is the length of the group and IDX below the position in it, counted from 0: three cues
  // give CUES 3 and IDX 0, 1 and 2. The attributes after NAME are the same in each script.
  run.lines.push_back(u"<CUELIST VERSION=\"1.0\" CUES=\"" + C::decimalText(cues) + u"\" NAME=\"" + name +
                      u"\" MODIFIED=\"1267810880\" FPS=\"25\" MODE=\"SEMI\" TIMER=\"INTERNAL\" COALESCE=\"false\">\r");
  for (uint32_t i = 0; i < cues; ++i) {
    U_map* bucket = mapAt(buckets, i);
    if (!bucket) continue;
    int64_t ms = 0;
    // The firing time is kept in units of the run, so it has to be converted before it is written
    // as milliseconds.
    Vey_showFunctions::timeUnitCountToMs(&ms, intAt(bucket, S::bucketEventTime.get()), run.timeUnit);
    run.lines.push_back(u"<CUE IDX=\"" + C::decimalText(i) + u"\" TIME=\"" + C::decimalText(ms) + u"\" NOTE=\"" +
                        textAt(bucket, S::consolidatedDescription.get()) + u"\" FM=\"" +
                        textAt(bucket, S::consolidatedModuleName.get()) + u"\" OUT=\"" +
                        textAt(bucket, S::consolidatedPinName.get()) + u"\" PART=\"1\" MODE=\"A\" />\r");
  }
  run.lines.push_back(u"</CUELIST>\r");
}

// Loading the effect vocabulary and making parsers; the last vocabulary that
// passed the checks, per file, for when a later version of the file does not.
// A fault is logged with the line of the file it lies on.
#include "vdl/vdl_builder.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "k/files/k_file_val_provider.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "os/os_files.h"
#include "u/base/u_log.h"
#include "u/text/u_lexer.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_read_budget.h"
#include "vdl/descriptions/vdl_descriptions.h"
#include "vdl/vdl_parser.h"
#include "vdl/vocabulary/vdl_vocabulary_check.h"

namespace {

// Keyed by the resolved pathname. Never destroyed: builders may outlive the
// static destructors of other files at exit.
std::map<std::u16string, U_val>& lastGoodVocabularies() {
  static auto* table = new std::map<std::u16string, U_val>;
  return *table;
}

// The fault last logged for each resolved pathname, with the fingerprint of
// the bytes it was found in: every builder reads the vocabulary, and the
// user is told once what is wrong with a file, not once per builder; a file
// whose bytes changed, or that was mended meanwhile, is told about afresh.
std::map<std::u16string, std::pair<std::u16string, size_t>>& loggedFaults() {
  static auto* table = new std::map<std::u16string, std::pair<std::u16string, size_t>>;
  return *table;
}

}  // namespace

Vdl_builder::~Vdl_builder() = default;

std::shared_ptr<const Vdl_vocabulary> Vdl_builder::vocabulary() const {
  return parser_ ? parser_->sharedVocabulary() : nullptr;
}

int Vdl_builder::init(K_platformApi* platform) {
  platform_ = platform;
  if (!platform_) return 1;
  U_val vdlProps = newVdlPropsMap();
  if (vdlProps.isMap()) initFromVdlProps(vdlProps.getMapZ());
  return parser_ ? 0 : 1;
}

namespace {

// The dictionary of the file at the pathname, or a fault and the line (from
// 1, 0 when none) it lies on; the fingerprint of the bytes read (0 for
// none).
U_val readVocabulary(K_platformApi* platform, const std::u16string& pathname, std::u16string* fault, int* line,
                     size_t* fingerprint) {
  *fingerprint = 0;
  Os::FileInfo info;
  if (Os::stat(U_string::toUtf8String(pathname.c_str()), &info) == 0 && info.size > Vdl_vocabulary::kMaxFileBytes) {
    *fault = u"is larger than " + U_string::fromUtf8String(std::to_string(Vdl_vocabulary::kMaxFileBytes)) + u" bytes";
    return U_val();
  }
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  if (platform->newReadBinaryFile(&bytes, &length, pathname.c_str()) != Ok) {
    *fault = u"cannot be read: " + pathname;
    return U_val();
  }
  *fingerprint = std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes), length));
  // Grown since it was measured.
  if (length > Vdl_vocabulary::kMaxFileBytes) {
    delete[] bytes;
    *fault = u"is larger than " + U_string::fromUtf8String(std::to_string(Vdl_vocabulary::kMaxFileBytes)) + u" bytes";
    return U_val();
  }
  char16_t* text = U_string::newInternalWcsFromEncodedText(bytes, length, 0, nullptr, nullptr, nullptr);
  delete[] bytes;
  U_val value;
  U_reader reader(text ? text : u"");
  // Eight megabytes of "{}" would make gigabytes of maps: what the file
  // makes counts against the read budget.
  if (U::readWithinBudget([&] { reader.readValue(&value); }) != Ok) {
    delete[] text;
    *fault = std::u16string(u"cannot be read: ") + U::kReadBudgetError;
    return U_val();
  }
  if (reader.hasError() || !value.isMap()) {
    *fault = u"does not read as a map of terms";
    *line = Vdl_vocabulary::lineAt(text, reader.hasError() ? reader.lexer_.pos_ : U_lexer::skipSpaceAndComments(text));
  } else {
    std::vector<U_val> where;
    if (Vdl_vocabulary::check(value, fault, &where) == Ok) Vdl_vocabulary::checkEffectTables(value, fault, &where);
    if (!fault->empty()) *line = Vdl_vocabulary::lineOfEntry(text, where);
  }
  delete[] text;
  return fault->empty() ? value : U_val();
}

}  // namespace

U_val Vdl_builder::newVdlPropsMap() { return newCheckedVdlPropsMap(platform_, pathname_.c_str()); }

U_val Vdl_builder::newCheckedVdlPropsMap(K_platformApi* platform, const char16_t* named) {
  if (!platform || !named) return U_val();
  char16_t* resolved = K_pathname::newAppRelativePathname(*platform, named);
  std::u16string pathname(resolved ? resolved : u"");
  delete[] resolved;
  std::u16string fault;
  int line = 0;
  size_t fingerprint = 0;
  U_val value = readVocabulary(platform, pathname, &fault, &line, &fingerprint);
  U_val& lastGood = lastGoodVocabularies()[pathname];
  if (fault.empty()) {
    lastGood = value;
    loggedFaults().erase(pathname);
    return value;
  }
  std::u16string text = u"ERROR: " + std::u16string(named) + u" " + fault;
  if (line > 0) text += u" (line " + U_string::fromUtf8String(std::to_string(line)) + u")";
  std::pair<std::u16string, size_t>& logged = loggedFaults()[pathname];
  const bool told = logged.first == text && logged.second == fingerprint;
  logged = {text, fingerprint};
  if (told) return lastGood.isMap() ? lastGood : U_val();
  U_val message = U_val::newText(text.c_str());
  // Like any other broken data file: the program goes on, without what the
  // file would have given it.
  if (!lastGood.isMap()) {
    U_LOG(u"~p; effect descriptions are not parsed until the file is mended", message);
    return U_val();
  }
  U_LOG(u"~p; keeping the vocabulary that was loaded before", message);
  return lastGood;
}

int Vdl_builder::initFromVdlProps(U_map* vdlProps) {
  parser_ = std::make_shared<Vdl_parser>(Vdl_vocabulary::make(vdlProps));
  return 0;
}

U_val Vdl_builder::newEffectTextFromTokens(const U_val& tokens, const Vdl_descriptions::EffectText& how) {
  U_VERIFY(tokens.isArray());
  return parser_ ? Vdl_descriptions::newEffectText(parser_->vocabulary(), tokens, how) : U_val::newText(u"");
}

double Vdl_builder::nominalDurationOfDescription(double caliber, const U_val& description, const U_val& height) {
  return parser_ ? Vdl_descriptions::nominalDurationOfDescription(parser_->vocabulary(), caliber, description, height)
                 : 0;
}

double Vdl_builder::chainDurationOfShots(int32_t numShots) const {
  return parser_ ? numShots * parser_->vocabulary().chainDelayBetweenShotsDefault() : 0;
}

// Loading the effect vocabulary and making parsers; the last vocabulary that
// passed the checks, per file, for when a later version of the file does not.
#include "vdl/vdl_builder.h"

#include <map>

#include "k/files/k_file_val_provider.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "u/base/u_log.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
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

U_val Vdl_builder::newVdlPropsMap() {
  if (!platform_) return U_val();
  char16_t* resolved = K_pathname::newAppRelativePathname(*platform_, pathname_.c_str());
  std::u16string pathname(resolved ? resolved : u"");
  delete[] resolved;
  U_val value;
  std::u16string fault;
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  if (platform_->newReadBinaryFile(&bytes, &length, pathname.c_str()) != Ok) {
    fault = u"cannot be read: " + pathname;
  } else {
    char16_t* text = U_string::newInternalWcsFromEncodedText(bytes, length, 0, nullptr, nullptr, nullptr);
    delete[] bytes;
    value = U::read(text);
    delete[] text;
    if (Vdl_vocabulary::check(value, &fault) == Ok) Vdl_vocabulary::checkEffectTables(value, &fault);
  }
  U_val& lastGood = lastGoodVocabularies()[pathname];
  if (fault.empty()) {
    lastGood = value;
    return value;
  }
  U_val message = U_val::newText((u"ERROR: " + pathname_ + u" " + fault).c_str());
  if (!lastGood.isMap()) U_PANIC(u"~p", message);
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

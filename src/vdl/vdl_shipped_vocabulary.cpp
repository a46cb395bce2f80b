// The platform maker the program sets for the shipped vocabulary, and the
// vocabulary loaded through it.
#include "vdl/vdl_shipped_vocabulary.h"

#include "k/platform/k_platform_api.h"
#include "u/base/u_log.h"
#include "vdl/vdl_builder.h"
#include "vdl/vocabulary/vdl_vocabulary.h"

namespace {

struct Shipped {
  Vdl_shippedVocabulary::PlatformMaker maker = nullptr;
  std::shared_ptr<const Vdl_vocabulary> vocabulary;
};

// Made on first use, so that a maker set from a static initialiser of any
// file finds it; never destroyed, since parsers may outlive other statics.
Shipped& shipped() {
  static auto* state = new Shipped;
  return *state;
}

}  // namespace

void Vdl_shippedVocabulary::setPlatformMaker(PlatformMaker maker) {
  shipped().maker = maker;
  shipped().vocabulary.reset();
}

K_platformApi* Vdl_shippedVocabulary::newPlatform() {
  K_platformApi* platform = shipped().maker ? shipped().maker() : nullptr;
  if (!platform)
    U_LOG(u"ERROR: no platform for the shipped vocabulary: ~p",
          U_val(shipped().maker ? u"the maker made none" : u"the program set no maker (Vdl_shippedVocabulary)"));
  return platform;
}

std::shared_ptr<const Vdl_vocabulary> Vdl_shippedVocabulary::get() {
  Shipped& state = shipped();
  if (state.vocabulary) return state.vocabulary;
  K_platformApi* platform = newPlatform();
  if (!platform) return nullptr;
  {
    Vdl_builder builder;
    if (builder.init(platform) == Ok) state.vocabulary = builder.vocabulary();
  }
  K_platformApi::releasePlatform(&platform);
  return state.vocabulary;
}

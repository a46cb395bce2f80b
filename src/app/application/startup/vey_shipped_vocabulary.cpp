// The console program reads the parser's shipped vocabulary for its
// self-tests through the desktop platform on the application folder.
#include "k/platform/desktop/k_desktop_platform.h"
#include "vdl/vdl_shipped_vocabulary.h"

namespace {

K_platformApi* newDesktopPlatform() { return K_desktopPlatform::newPlatform(); }

// Set before main, so that the self-tests of every program linking the
// application library find it.
const bool kMakerSet = (Vdl_shippedVocabulary::setPlatformMaker(newDesktopPlatform), true);

}  // namespace

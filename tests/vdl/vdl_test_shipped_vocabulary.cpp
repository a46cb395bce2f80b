// The parser's unit tests read the shipped vocabulary for the built-in
// self-tests through a plain platform on the application folder.
#include "vdl_test_support.h"

namespace {

const bool kMakerSet = (Vdl_shippedVocabulary::setPlatformMaker(newAppFolderPlatform), true);

}  // namespace

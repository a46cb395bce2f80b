// The shipped vocabulary (app/vdl_props.txt of the application folder) for
// the built-in self-tests that need the real one. The parser's library makes
// no platform of its own: the program that owns the platform says, once at
// start-up, how a platform on the application folder is made (the console
// program the desktop platform, src/app/vey_shipped_vocabulary.cpp; the
// parser's unit tests a plain K_platformApi on the application folder).
// Without a maker there is no shipped vocabulary, and the self-tests that
// need it count a failure.
#pragma once

#include <memory>

class K_platformApi;
class Vdl_vocabulary;

namespace Vdl_shippedVocabulary {

// A new platform on the application folder (one reference, released with
// K_platformApi::releasePlatform), or null.
using PlatformMaker = K_platformApi* (*)();

// Replaces the maker and forgets the vocabulary loaded through the earlier
// one; null removes it. UI thread only.
void setPlatformMaker(PlatformMaker maker);

// A new platform of the maker; null (logged) without one.
K_platformApi* newPlatform();

// The vocabulary a builder (vdl_builder.h) loads on a platform of the maker,
// loaded on first use and kept (it never changes) until the maker is
// replaced; null (logged) without a maker or a platform.
std::shared_ptr<const Vdl_vocabulary> get();

}  // namespace Vdl_shippedVocabulary

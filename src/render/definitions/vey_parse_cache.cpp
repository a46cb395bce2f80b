// The parse cache: a linear scan of one description's parameter variants.
#include "render/definitions/vey_parse_cache.h"

#include "render/definitions/vey_particle_event.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"
#include "vdl/vdl_builder.h"
#include "vdl/vdl_parser.h"

// Looks up an event's parse under its description symbol, where an array holds one entry per set
// of five measurements, and runs a parser on a miss. An injected function takes the place of the
// builder's parser when there is one, and with neither the result is undefined. parse() keeps what
// it gets, while parseText() goes past the cache.
Vey_parseCache::Vey_parseCache(K_platformApi* platform)
    : builder_(std::make_unique<Vdl_builder>()), cache_(U_val::newMap()) {
  builder_->init(platform);
  parser_ = builder_->parser();
}

Vey_parseCache::Vey_parseCache(ParseFunction parse) : parseFunction_(std::move(parse)), cache_(U_val::newMap()) {}

// Defaulted here and not in the header, because the unique_ptr needs the complete Vdl_builder to
// delete it.
Vey_parseCache::~Vey_parseCache() = default;

void Vey_parseCache::clear() { cache_ = U_val::newMap(); }

uint32_t Vey_parseCache::size() const { return cache_.isMap() ? cache_.getMapZ()->length() : 0; }

U_val Vey_parseCache::parseText(const U_val& description, const U_val& inputParams) {
  if (parseFunction_) return parseFunction_(description, inputParams);
  return parser_ ? parser_->parse(description, inputParams) : U_val();
}

namespace {

// An entry [caliber height duration prefire numDevices parse] of these numbers.
bool entryMatches(const U_val& entry, double c, double h, double d, double p, int n) {
  if (!entry.isArray() || entry.length() < 6) return false;
  double numbers[4];
  for (int k = 0; k < 4; ++k) {
    U_val v = entry[U_val(k)];
    if (!v.isNumber()) return false;
    numbers[k] = v.doublePermissiveZ();
  }
  U_val devices = entry[U_val(4)];
  if (!devices.isInt()) return false;
  // Exact comparison of doubles works because equal milliseconds times the same constant give the
  // same double.
  return numbers[0] == c && numbers[1] == h && numbers[2] == d && numbers[3] == p && devices.getIntZ() == n;
}

}  // namespace

U_val Vey_parseCache::parse(const Vey_particleEvent* event) {
  if (!event) return U_val();
  double c = event->caliber;
  double h = event->height;
  // The -1 test comes before the scaling: 1500 becomes 1.5, but a scaled -1 would be -0.001 and
  // miss the tests for -1 below.
  double d = event->duration == -1 ? -1.0 : event->duration * 0.001;
  double p = event->internalDelay == -1 ? -1.0 : event->internalDelay * 0.001;
  int n = event->numDevices;
  // A null description shares the entries of the empty one.
  U_symbol* key = event->description ? event->description : U::internSymbol(u"");
  U_val entries = U_val::access(U_val(), cache_, {U_val(key)});
  if (!entries.isArray()) {
    entries = U_val::newArray();
    // Stored while still empty; the push at the end must reach this same array.
    cache_.setAtKey(U_val(key), entries);
  }
  for (uint32_t i = 0; i < entries.length(); ++i) {
    U_val entry = entries[U_val(int(i))];
    if (entryMatches(entry, c, h, d, p, n)) return entry[U_val(5)];
  }
  U_val input = U_val::newMap({S::caliber.get(), U_val(c), S::duration.get(), U_val(d), S::height.get(), U_val(h),
                               S::prefire.get(), U_val(p), S::numDevices.get(), U_val(n)});
  // Entries keep -1 for a missing measurement so that they compare as numbers, but the parser is
  // given undefined.
  if (d == -1) input.setAtKey(S::duration.get(), U_val());
  if (h == -1) input.setAtKey(S::height.get(), U_val());
  if (p == -1) input.setAtKey(S::prefire.get(), U_val());
  if (n == -1) input.setAtKey(S::numDevices.get(), U_val());
  U_val description = U_val::newText(key->name_);
  U_val result;
  if (parseFunction_) result = parseFunction_(description, input);
  else if (parser_) result = parser_->parse(description, input);
  entries.push(U_val::newArray({U_val(c), U_val(h), U_val(d), U_val(p), U_val(n), result}));
  return result;
}

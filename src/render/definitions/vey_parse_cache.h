// Vey_parseCache: every parse of an effect description the platform has made,
// keyed by the description and the five numbers that change it (caliber,
// height, duration, prefire, numDevices), handed out again as the same shared
// map. What later steps store into a parse map (the item info, the compiled
// lifetime programs) is therefore made once per entry while the cache lives.
// Undefined parses are cached too. Nothing is evicted; clear() empties it,
// and maps handed out before stay with whoever holds them.
#pragma once

#include <functional>
#include <memory>

#include "u/value/u_val.h"

class K_platformApi;
class Vdl_builder;
class Vdl_parser;
struct Vey_particleEvent;

class Vey_parseCache {
 public:
  using ParseFunction = std::function<U_val(const U_val& description, const U_val& inputParams)>;

  // Loads the effect properties through the platform and keeps its parser;
  // without one every parse is undefined.
  explicit Vey_parseCache(K_platformApi* platform);
  // Parses with the function instead (tests count calls or answer undefined).
  explicit Vey_parseCache(ParseFunction parse);
  ~Vey_parseCache();
  Vey_parseCache(const Vey_parseCache&) = delete;
  Vey_parseCache& operator=(const Vey_parseCache&) = delete;

  // The event's parse map, shared; undefined for a null event or when the
  // parser gave none.
  U_val parse(const Vey_particleEvent* event);
  void clear();
  // The number of descriptions parsed since the last clear.
  uint32_t size() const;
  // The parse of a text with the measurements, straight from the shared
  // parser (or the function), not kept; undefined without either.
  U_val parseText(const U_val& description, const U_val& inputParams);

 private:
  std::unique_ptr<Vdl_builder> builder_;
  std::shared_ptr<Vdl_parser> parser_;
  ParseFunction parseFunction_;
  U_val cache_;
};

// The builder: parse, item info and item instance for every event.
#include "render/definitions/vey_particle_definition_builder.h"

#include "k/files/k_file_val_provider.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/support/k_vector_values.h"
#include "render/definitions/vey_parse_cache.h"
#include "render/definitions/vey_particle_definition.h"
#include "render/definitions/vey_particle_event.h"
#include "u/base/u_base.h"
#include "u/base/u_log.h"
#include "u/text/u_writer.h"
#include "u/value/u_symbols.h"
#include "vdl/parse/vdl_parse.h"

// Turns events into pairs of item info and item instance on a definition. For each event the
// launch time is worked out, the parse is taken from the platform's cache, and an item info is
// made if the parse map has none yet. The item info must then pass a shape check before anything
// is added. An undefined parse ends the whole run, while a misshapen item info costs just its own
// event.
double Vey_particleDefinitionBuilder::launchSeconds(const Vey_particleEvent& event) {
  uint32_t ms = event.actionTime;
  if (event.internalDelay != -1) {
    uint32_t delay = uint32_t(event.internalDelay);
    // The times are unsigned, so a plain subtraction would wrap: 500 ms with a delay of 700 gives
    // 0, while 3000 ms gives 2300, that is 2.3 s.
    ms = ms < delay ? 0 : ms - delay;
  }
  return ms * 0.001;
}

// Checks from the outside in, so that each access below works on a container already known to have
// the right kind. The first fault found is the one reported.
std::string Vey_particleDefinitionBuilder::itemInfoFault(const U_val& itemInfo) {
  if (!itemInfo.isMap()) return "not a map";
  U_val defs = U_val::access(U_val(), itemInfo, {S::launchDefInfos.get()});
  U_val launches = U_val::access(U_val(), itemInfo, {S::launchInstances.get()});
  if (!defs.isArray()) return "launchDefInfos is not an array";
  if (!launches.isArray()) return "launchInstances is not an array";
  for (uint32_t k = 0; k < defs.length(); ++k) {
    U_val def = defs[U_val(int(k))];
    if (!def.isMap() || !U_val::access(U_val(), def, {S::spawn_info.get()}).isMap())
      return "a launch definition's spawn_info is not a map";
  }
  for (uint32_t k = 0; k < launches.length(); ++k) {
    U_val launch = launches[U_val(int(k))];
    if (!launch.isMap()) return "a launch instance is not a map";
    U_val index = U_val::access(U_val(), launch, {S::launchDefIndex.get()});
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one. With no launch definitions even index 0 is refused, because 0 >= 0.
    if (!index.isInt() || index.getIntZ() < 0 || uint32_t(index.getIntZ()) >= defs.length())
      return "launchDefIndex is not an index of launchDefInfos";
    U_val count = U_val::access(U_val(), launch, {S::numInstances.get()});
    if (!count.isInt() || count.getIntZ() > kMaxInstances) return "numInstances is not an int of at most 100000";
  }
  return std::string();
}

namespace {

bool logCompiledLaunchDefs(K_platformApi* platform) {
  U_val value;
  K_fileProviders::renderConfigSetting(*platform, &value, S::base.get(), S::log_compiled_launch_defs.get(),
                                       U_val(true));
  return value.isTruthy();
}

}  // namespace

int Vey_particleDefinitionBuilder::addEvents(const std::shared_ptr<Vey_particleDefinition>& definition,
                                             const std::vector<const Vey_particleEvent*>& events) {
  // Set before the loop, so the definition has its static data even when no event is added.
  definition->particle_static_data_ = platform_->particleStaticData();
  std::shared_ptr<Vey_parseCache> cache = platform_->parseCache();
  for (const Vey_particleEvent* event : events) {
    if (!event || !event->description) continue;
    double seconds = launchSeconds(*event);
    // Without a cache the parse counts as undefined, and the first event with a description ends
    // the run with 1.
    U_val parse = cache ? cache->parse(event) : U_val();
    if (!parse.isDefined()) return 1;
    U_VERIFY(parse.isMap());
    // The parse map is shared with the cache, so an item info stored in it serves later events
    // with the same description and measurements. The log lines below therefore appear when an
    // item info is made, not for each event.
    if (!parse.getMapZ()->containsKey(S::itemInfo.get())) {
      U_val itemInfo = Vdl_parse::newItemInfo(parse);
      if (logCompiledLaunchDefs(platform_)) {
        U::PrettyPrintScope pretty(true);
        U_LOG(u"ro->vdl_:\n~p", U_val(event->description));
        U_LOG(u"parse:\n~p", parse);
        U_LOG(u"item_info:\n~p", itemInfo);
      }
      parse.setAtKey(S::itemInfo.get(), itemInfo);
    }
    U_val itemInfo = U_val::access(U_val(), parse, {S::itemInfo.get()});
    // Runs on reused item infos too, so each event with a misshapen one is left out and logged.
    std::string fault = itemInfoFault(itemInfo);
    if (!fault.empty()) {
      U_LOG(u"addEvents(): left out ~p, its item info does not fit: ~p", U_val(event->description),
            U_val::newTextFromUtf8(fault.c_str()));
      continue;
    }
    // The item info and its instance are pushed together, after every check, so both vectors grow
    // in step and an index means the same event in each.
    definition->item_infos_.push_back(itemInfo);
    U_val instance =
        U_val::newMap({S::pos.get(), convert_to_uval(event->position), S::ori.get(),
                       convert_to_uval(event->orientation), S::timeOffset.get(), U_val(seconds), S::randomSeed.get(),
                       U_val(int(event->randomSeed)), S::parse.get(), parse, S::itemInfo.get(), itemInfo});
    definition->item_instances_.push_back(instance);
  }
  return 0;
}

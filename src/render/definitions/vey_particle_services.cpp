// The particle services' makers.
#include "render/definitions/vey_particle_services.h"

#include "k/files/k_file_val_provider.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_platform_services.h"
#include "render/definitions/vey_launch_def_compiler.h"
#include "render/definitions/vey_parse_cache.h"
#include "render/definitions/vey_particle_definition.h"
#include "render/definitions/vey_particle_definition_builder.h"
#include "vdl/vdl_builder.h"

void installParticleServices(K_platformServices& services) {
  services.makeParseCache = [](K_platformApi* platform) { return std::make_shared<Vey_parseCache>(platform); };
  services.makeParticleDefinitionBuilder = [](K_platformApi* platform) {
    return std::make_shared<Vey_particleDefinitionBuilder>(platform);
  };
  services.makeLaunchDefCompiler = [](K_platformApi* platform) {
    return std::make_shared<Vey_launchDefCompiler>(platform);
  };
  services.makeParticleStaticData = [](K_platformApi* platform) {
    // The file's provider watches it: a saved file drops these services.
    K_fileProviders::vdlPropsValue(*platform);
    // The curves of the vocabulary the parsers are made with (the file's when
    // it passes the checks, else the last of it that did, else none: the
    // built-in curves alone), so that a file damaged while the program runs
    // is treated as one damaged at the start and the effects find the
    // curves they name.
    return newParticleStaticData(Vdl_builder::newCheckedVdlPropsMap(platform));
  };
}

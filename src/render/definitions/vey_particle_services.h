// The platform's four particle services: the parse cache, the builder, the
// launch-definition compiler and the static data of app/vdl_props.txt. The
// platform makes each on first use and drops them all when that file or
// app/render_config.txt changes.
#pragma once

struct K_platformServices;

void installParticleServices(K_platformServices& services);

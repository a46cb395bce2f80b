// Vey_appShowServices: the services the application object hands its shows
// (the description parser over the shipped vocabulary, the rack functions
// and placer, the song streams on the sound output, the model reader),
// made on first use and kept as long as the application.
#pragma once

#include <memory>

#include "app/model/vey_sketchup_api.h"
#include "app/show/vey_show_adapters.h"
#include "app/show/vey_stream_sound_player.h"

struct Vey_appShowServices {
  std::unique_ptr<Vey_vdlDescriptionParser> parser;
  std::unique_ptr<Vey_showRackFunctions> rackFunctions;
  Vey_lineRackPlacer rackPlacer;
  std::unique_ptr<Vey_streamSoundPlayer> songStreams;
  Vey_sketchUpUnavailable modelReader;
};

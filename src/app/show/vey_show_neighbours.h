// The smaller services the show takes from other subsystems: the terrain it
// stands on (the renderer's TerrainMesh, render/terrain/terrain_mesh.h), the
// racks' and effects' show functions and the sound player, with the
// firing-system catalogue's answers about controllers and the job that loads
// a model, whose interfaces live with their makers
// (app/addressing/vey_addresser.h, app/model/vey_model_load_job_api.h). Each
// is made by the application for the show.
#pragma once

#include <cstdint>

#include "app/addressing/vey_addresser.h"
#include "app/model/vey_model_load_job_api.h"
#include "render/terrain/terrain_mesh.h"
#include "u/value/u_val.h"

// How the tubes of a rack lie: rows, the spacing of the tubes and the overall
// width and depth, in metres.
struct Vey_rackLayout {
  int rows = 0;
  double tubeSpacing = 0;
  double width = 0;
  double depth = 0;
};

// The racks' and effects' show functions the show's records and exports use.
class Vey_rackFunctions {
 public:
  // The layout of a rack of the tube count from its description (a text,
  // "" for none) and its size (typed microns); always succeeds.
  virtual void rackLayoutFromDescription(Vey_rackLayout* out, int numTubes, const char16_t* description,
                                         double size) = 0;
  // The fill, outline and light colours (ARGB) of the caliber class of a
  // size in metres: Ok, or 1 with the outputs untouched for a size without
  // a class.
  virtual int caliberClassColors(double caliberMeters, uint32_t* fill, uint32_t* outline, uint32_t* light) = 0;
  // A new parts-row map read from a free-text effect description (decimal
  // commas when the flag is set); undefined when the text does not read as
  // an effect description.
  virtual U_val newPartTemplateFromInputDescription(const char16_t* text, bool decimalComma) = 0;
  virtual ~Vey_rackFunctions() = default;
};

// The application's sound player, as far as a show's songs need it: its
// streams (Vey_streamSoundPlayer, over the platform's sound player).
class Vey_songStreams {
 public:
  // A handle of the sound file at the pathname; 0 when it cannot be opened.
  virtual uint64_t open(const char16_t* pathname) = 0;
  // Closes a handle open gave (0 is ignored).
  virtual void close(uint64_t handle) = 0;
  virtual ~Vey_songStreams() = default;
};

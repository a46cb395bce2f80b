// The real services behind the show's neighbour interfaces, which the
// application object hands to its shows: the effect description parser's
// answers over the platform's vocabulary (reloaded when app/vdl_props.txt
// changes), the racks' and effects' show functions, the placer that finds
// room on a position's rack line, and the show as the firing-system
// catalogue reads it. Each is a thin adapter: the work is done by the
// parser (vdl/) and by the rack and part-template functions
// (app/addressing/). UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "app/addressing/racks/vey_rack_layout.h"
#include "app/addressing/vey_firing_catalogue.h"
#include "app/show/vey_show_command_neighbours.h"
#include "app/show/vey_show_neighbours.h"
#include "u/value/u_val.h"
#include "vdl/vdl_builder.h"

class K_platformApi;
class Vey_show;

// The parser of the platform's app/vdl_props.txt. The file is read through
// its file provider: when the provider's value changes (the file was saved),
// the builder loads the vocabulary again before the next answer, with the
// builder's own checks and its fallback to the last vocabulary that passed.
class Vey_vdlDescriptionParser : public Vey_descriptionParser {
 public:
  // The platform is not owned and must outlive the parser; it must know the
  // application folder.
  explicit Vey_vdlDescriptionParser(K_platformApi* platform);

  // The builder on the current vocabulary (a builder without a parser when
  // the file never loaded).
  Vdl_builder& builder();
  // How often the vocabulary was loaded; for tests of the reload.
  int loadCount() const { return loadCount_; }

  bool descriptionImpliesChain(const char16_t* text) override;
  int nthCompositeDescriptionPart(U_symbol** out, int i, const char16_t* text) override;
  // The parse's nominal duration at that caliber and height; 1 when it gives
  // none (0 or less, or no parser).
  int effectDurationSeconds(double* out, const char16_t* text, double sizeMeters, double heightMeters) override;
  int nominalDurationFromDescription(int32_t* out, const char16_t* text, int numDevices) override;

 private:
  K_platformApi* platform_;
  Vdl_builder builder_;
  // The provider value the builder was loaded for (held, so that a new value
  // is never mistaken for it).
  U_val loadedFor_;
  bool loaded_ = false;
  int loadCount_ = 0;
};

// The rack layout, caliber colours and part templates, the templates read
// by the parser's builder.
class Vey_showRackFunctions : public Vey_rackFunctions {
 public:
  // The parser is not owned and must outlive the functions.
  explicit Vey_showRackFunctions(Vey_vdlDescriptionParser* parser) : parser_(parser) {}

  void rackLayoutFromDescription(Vey_rackLayout* out, int numTubes, const char16_t* description, double size) override;
  int caliberClassColors(double caliberMeters, uint32_t* fill, uint32_t* outline, uint32_t* light) override;
  // The parser reads a comma between digits as a decimal mark whatever the
  // preference ("2,5 in" is 2.5 inches either way), so the flag changes
  // nothing here. A template without an effect text (the text names no
  // effect) is undefined. Each text is read once per vocabulary: every
  // answer is a copy of its own.
  U_val newPartTemplateFromInputDescription(const char16_t* text, bool decimalComma) override;
  // How many texts were read since the functions were made; for tests.
  int templateReads() const { return templateReads_; }

  // Reading a description is the costly part of filling many parts rows,
  // and collections repeat descriptions; past this many texts the kept
  // templates are dropped and read again as needed.
  static constexpr size_t kMaxKeptTemplates = 20000;

 private:
  Vey_vdlDescriptionParser* parser_;
  // The templates read, by text (undefined for a text that names no
  // effect), for the vocabulary load they were read with.
  std::unordered_map<std::u16string, U_val> templates_;
  int templatesLoad_ = -1;
  int templateReads_ = 0;
};

// Places new racks in the free gaps of one position's rack line: the racks
// already at the position (within 1 m of the line) take their widths out of
// the line, and each placed rack takes its own.
class Vey_lineRackPlacer : public Vey_rackPlacer {
 public:
  void prepare(U_symbol* position, U_array* layoutRows, U_map* partNumbers) override;
  // 1 for a part number the parts map does not hold, a part without a usable
  // layout, or a line without room for it.
  int placeRack(double* outX, U_symbol* partNumber) override;

 private:
  Vey_racks::GapFinder finder_;
  U_val partNumbers_;  // held: the show may replace its map meanwhile
};

// A show's settings and blueprints as the firing-system catalogue reads them.
class Vey_showAddressingApi : public Vey_addressingShowApi {
 public:
  // The show is not owned and must outlive the adapter.
  explicit Vey_showAddressingApi(Vey_show* show) : show_(show) {}

  // Valid until the next call (the adapter holds the setting's text).
  const char16_t* customModuleRailAddressTemplate() override;
  U_symbol* defaultModuleType() override;
  U_array* blueprintRows() override;
  U_val newBlueprintChoices(U_symbol* blueprintType) override;

 private:
  Vey_show* show_;
  U_val customTemplate_;
};

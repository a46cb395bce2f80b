// Shader programs built from the application's gpu files, rebuilt when a file
// changes. A description (HotReloadProgramInfo) names the files of each stage:
// the five common files first, then the pass's own by extension (.vert,
// .geom, .frag; a .glsl file goes to every stage). It builds its program at
// the first use: each stage's files concatenated as they are, compiled, the
// renderer's attribute locations bound, linked, the compiler's messages
// logged and every active uniform's location recorded, with each file's
// modification time. Every later getProgram compares those times first and
// rebuilds at once from edited files.
//
// A file an editor is replacing (deleted, not yet renamed into place) or that
// is missing leaves the last good program in use: it is logged once and
// tried again at the next use. A description whose files were never all
// readable has no program (getProgram answers none).
//
// The renderer keeps one description per file list and varyings in its
// HotReloadCache for its life. UI thread only, with its GL context current.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "render/gl/k_gl_handles.h"
#include "u/value/u_val.h"

class K_platformApi;

class HotReloadProgramInfo {
 public:
  // Files: an array of texts relative to the application folder; varyings:
  // an array of transform-feedback varying names, anything else for none.
  // An unknown extension stops the program ("can't decide how to handle
  // shader_filename ~p"). Builds nothing.
  HotReloadProgramInfo(K_platformApi* platform, const U_val& files, const U_val& varyings);
  HotReloadProgramInfo(const HotReloadProgramInfo&) = delete;
  HotReloadProgramInfo& operator=(const HotReloadProgramInfo&) = delete;

  // Up to date with the files; empty while the files were never all readable.
  std::shared_ptr<GLProgram> getProgram();
  // Marks the program for rebuilding when a file's time moved or cannot be read.
  void invalidateIfChanged();
  // Builds when there is no program or it was marked.
  void build();
  // The uniform's location, -1 when the program has none of that name (or no
  // program exists). Builds only when there is no program at all.
  int32_t uniformLocation(U_symbol* name);
  // As uniformLocation, then of the name followed by "[0]", GL's name of an
  // array uniform.
  int32_t arrayUniformLocation(U_symbol* name);

  K_platformApi* platform_;
  U_val vertexFiles_;     // file symbols (full paths) of each stage, in order
  U_val geometryFiles_;   // empty without a geometry shader
  U_val fragmentFiles_;   // empty without a fragment shader
  U_val file_mod_times_;  // file symbol -> low 32 bits of its time at the last build
  U_val feedbackVaryings_;
  std::shared_ptr<GLProgram> program_;
  U_val uniformLocations_;  // uniform name symbol -> location

 private:
  // Reads the stages' sources and the files' times; false, logged once per
  // outage, when a file cannot be read.
  bool readSources(U_val sources[3], U_val* times);
  void logUnavailable(const U_val& file);

  bool stale_ = false;
  bool unavailableLogged_ = false;
};

// Whether a program's trimmed link log is worth logging: not empty, not the
// one warning every driver gives for an unread position, and logs switched on.
bool shouldLogLinkLog(const std::string& trimmedLog, bool logSwitchedOn);

// A new shader of the type compiled from the bytes (an array value); its
// compiler's messages are logged under the label.
std::shared_ptr<GLShader> compileShader(uint32_t shaderType, const U_val& bytes, const U_val& label);

// Program descriptions by file list and varyings; never forgets one.
class HotReloadCache {
 public:
  // The description of the files and varyings (printed alike, shared alike),
  // made on the first request; builds nothing.
  std::shared_ptr<HotReloadProgramInfo> programInfo(K_platformApi* platform, const U_val& files, const U_val& varyings);

  U_val map_ = U_val::newMap();  // program key symbol -> boxed description
};

// Program descriptions: file lists, building, hot reload, uniform lookup.
#include "render/gl/k_hot_reload_program.h"

#include <glad/gl.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "k/files/k_file_val_provider.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "k/util/k_fireworks_util.h"
#include "k/util/k_log_printf.h"
#include "render/gl/k_render_values.h"
#include "render/gl/k_vertex_attributes.h"
#include "u/base/u_log.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val_build.h"

namespace {

// These go to the front of each stage's list in this order, and the order is part of the source: a
// stage's files are joined end to end, so a later file can use what an earlier one defines.
constexpr const char16_t* kCommonFiles[] = {u"gpu/prelude.glsl", u"gpu/vertex_defs.glsl", u"gpu/oclColor.glsl",
                                            u"gpu/common.glsl", u"gpu/random.glsl"};
// Compared as a whole with the trimmed log, so it carries no trailing newline. A log holding this
// warning and anything else differs from it and is printed in full.
constexpr const char kUnreadPositionWarning[] =
    "WARNING: Output of vertex shader 'vPosition' not read by fragment shader";
constexpr size_t kInfoLogBytes = 65536;

// The symbol serves both as the path handed to the platform and as the key of the time map, so the
// same file named in several stages has one recorded time. The pathname is an array this function
// must delete, which it does once the symbol has been made.
U_val fileSymbol(K_platformApi& platform, const char16_t* name) {
  char16_t* full = K_pathname::newAppRelativePathname(platform, name);
  U_val symbol(U_val(full).toSymbol());
  delete[] full;
  return symbol;
}

// Writing at the index equal to the length grows the array by one. The const reference does not
// protect the list: the constructor fills its members through it.
void append(const U_val& list, const U_val& value) { list.setAtIndex(list.length(), value); }

bool contains(const char16_t* text, const char16_t* part) {
  return std::u16string_view(text).find(part) != std::u16string_view::npos;
}

// The last byte is forced to zero so that the text ends inside the buffer whatever the driver
// wrote. The buffer must not be empty.
std::string trimmedLog(std::vector<char>& buffer) {
  buffer.back() = 0;
  return trimStdString(std::string(buffer.data()));
}

bool linkLogSwitchedOn(K_platformApi& platform) {
  // A setting that is undefined counts as on; only one that is defined and falsy silences the link
  // log.
  U_val setting = U_val::access(U_val(), K_fileProviders::renderConfigValue(platform), U_val(S::base.get()),
                                U_val(S::log_shader_compiler_info_log.get()));
  return setting.isUndefined() || setting.isTruthy();
}

}  // namespace

HotReloadProgramInfo::HotReloadProgramInfo(K_platformApi* platform, const U_val& files, const U_val& varyings)
    : platform_(platform),
      vertexFiles_(U_val::newArray()),
      geometryFiles_(U_val::newArray()),
      fragmentFiles_(U_val::newArray()),
      file_mod_times_(U_val::newMap()),
      feedbackVaryings_(varyings.isArray() ? varyings.clone(2) : varyings),
      uniformLocations_(U_val::newMap()) {
  // The common files go in before the pass's own are looked at, because they must lead every
  // stage. At this point it is not yet known whether the geometry and fragment stages exist, so
  // they are filled too and emptied at the end if unused.
  for (const U_val* list : {&vertexFiles_, &geometryFiles_, &fragmentFiles_})
    for (const char16_t* common : kCommonFiles) append(*list, fileSymbol(*platform_, common));
  U_VERIFY(files.isArray());
  bool anyGeometry = false, anyFragment = false;
  for (uint32_t i = 0; i < files.length(); ++i) {
    U_val name = files[int(i)];
    const char16_t* text = name.getWcsPermissive();
    if (!text) text = u"";
    U_val file = fileSymbol(*platform_, text);
    // The tests look for the extension anywhere in the text and the first match wins, so the order
    // matters: "gpu/x.frag.glsl" is a fragment file only and never reaches the .glsl case that
    // adds to every stage.
    if (contains(text, u".vert")) {
      append(vertexFiles_, file);
    } else if (contains(text, u".geom")) {
      append(geometryFiles_, file);
      anyGeometry = true;
    } else if (contains(text, u".frag")) {
      append(fragmentFiles_, file);
      anyFragment = true;
    } else if (contains(text, u".glsl")) {
      for (const U_val* list : {&vertexFiles_, &geometryFiles_, &fragmentFiles_}) append(*list, file);
    } else {
      U_PANIC(U_val::newFormatted(u"can't decide how to handle shader_filename ~p", name));
    }
  }
  // A stage counts as present when its list is not empty, so the common and .glsl files gathered
  // for an absent one must go. One .vert and one .frag file give lists of 6, 0 and 6 for vertex,
  // geometry and fragment; without this, build would compile a geometry shader from common code
  // alone.
  if (!anyGeometry) geometryFiles_ = U_val::newArray();
  if (!anyFragment) fragmentFiles_ = U_val::newArray();
}

// The caller shares ownership, so a program it still holds outlives the rebuild that replaces it
// here. Uniform locations belong to one linked program and must be looked up again after a
// rebuild.
std::shared_ptr<GLProgram> HotReloadProgramInfo::getProgram() {
  invalidateIfChanged();
  build();
  return program_;
}

// Only marks; build does the work. Before the first successful read the time map is empty and the
// loop finds nothing, which is enough because build also runs when there is no program.
void HotReloadProgramInfo::invalidateIfChanged() {
  for (U_mapIterator it = file_mod_times_.getMapZ()->begin(); !it.atEnd(); it.next()) {
    U_val file = it.getKey(), recorded = it.getValue();
    U_VERIFY(recorded.isInt());
    uint64_t modtime = 0;
    if (platform_->fileModTime(&modtime, file.getWcsPermissive()) != Ok) {
      // Being replaced, or gone: the last good program stays until it is back.
      logUnavailable(file);
      stale_ = true;
      continue;
    }
    // The time is narrowed exactly as readSources narrows it, so both sides may be negative and
    // still agree: low bits 0x80000001 are -2147483647 in each. Any difference counts, so
    // restoring an older file also triggers a rebuild.
    if (int32_t(uint32_t(modtime)) != recorded.getIntZ()) {
      U_LOG(u"invalidating because file has changed: ~p", file);
      stale_ = true;
    }
  }
}

void HotReloadProgramInfo::logUnavailable(const U_val& file) {
  // The flag is cleared in build once every file has been read, so a file that stays away for many
  // frames gives one line, and a later outage gives a new one.
  if (unavailableLogged_) return;
  unavailableLogged_ = true;
  U_LOG(u"shader file unavailable, the program stays as it was until it can be read: ~p", file);
}

bool HotReloadProgramInfo::readSources(U_val sources[3], U_val* times) {
  // The slots are vertex 0, fragment 1, geometry 2, unlike the vertex, geometry, fragment order
  // used elsewhere; build picks its sources by these numbers.
  const U_val* stages[3] = {&vertexFiles_, &fragmentFiles_, &geometryFiles_};
  for (int stage = 0; stage < 3; ++stage) {
    std::vector<uint8_t> source;
    for (uint32_t i = 0; i < stages[stage]->length(); ++i) {
      U_val file = (*stages[stage])[int(i)];
      U_val bytes;
      uint64_t modtime = 0;
      if (platform_->readBinaryFile(&bytes, file) != Ok || !bytes.isArray() ||
          platform_->fileModTime(&modtime, file.getWcsPermissive()) != Ok) {
        logUnavailable(file);
        return false;
      }
      const uint8_t* data = bytes.getArrayZ()->binaryBuffer();
      // Nothing is put between files, so a file without a final newline runs into the first line
      // of the next. An empty file may have no buffer and adds nothing.
      if (data) source.insert(source.end(), data, data + bytes.length());
      // Times are collected in the caller's map and not in the member, so a failure halfway leaves
      // the recorded times of the last build as they were.
      times->setAtKey(file, U_val(int32_t(uint32_t(modtime))));
    }
    sources[stage] = U_val(false, new U_array(source.data(), uint32_t(source.size())));
  }
  return true;
}

void HotReloadProgramInfo::build() {
  // The usual path when nothing changed: a getProgram then costs one time query per recorded file.
  if (program_ && !stale_) return;
  U_val sources[3];
  U_val times = U_val::newMap();
  if (!readSources(sources, &times)) {
    // Keeps the mark set so that the next build tries again even if the file comes back with its
    // old time. The program and its uniform locations stay a matching pair.
    stale_ = true;
    return;
  }
  unavailableLogged_ = false;
  // Cleared before compiling, not after success: sources that fail to compile or link are not
  // tried again on every use, only after another change.
  stale_ = false;
  const bool hasFragment = fragmentFiles_.length() > 0, hasGeometry = geometryFiles_.length() > 0;
  // Log messages name a stage by the last file in its list, normally the pass's own and not one of
  // the common ones.
  U_val vertexLabel = vertexFiles_.last();
  U_val fragmentLabel = hasFragment ? fragmentFiles_.last() : U_val(u"(no frag)");
  U_val geometryLabel = hasGeometry ? geometryFiles_.last() : U_val(u"(no geom)");
  for (U_mapIterator it = times.getMapZ()->begin(); !it.atEnd(); it.next())
    file_mod_times_.setAtKey(it.getKey(), it.getValue());

  std::shared_ptr<GLProgram> program;
  ensureGLProgram(u"GLProgram", program);
  // The returned shader handle ends with this statement. That is fine for GL, which keeps a shader
  // deleted while attached until the program releases it.
  glAttachShader(program->id_, compileShader(GL_VERTEX_SHADER, sources[0], vertexLabel)->id_);
  if (hasGeometry) glAttachShader(program->id_, compileShader(GL_GEOMETRY_SHADER, sources[2], geometryLabel)->id_);
  if (hasFragment) glAttachShader(program->id_, compileShader(GL_FRAGMENT_SHADER, sources[1], fragmentLabel)->id_);
  // Attribute locations, like the feedback varyings below, take effect only at the next link, so
  // both must be set before glLinkProgram.
  for (const K_vertexAttributeLocation& attribute : kVertexAttributeLocations)
    glBindAttribLocation(program->id_, attribute.location, attribute.name);
  if (feedbackVaryings_.isArray()) {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < feedbackVaryings_.length(); ++i) names.push_back(feedbackVaryings_[int(i)].toStdString());
    std::vector<const char*> pointers;
    // A second loop, because names may move its strings while it grows and pointers taken during
    // the first would then dangle.
    for (const std::string& name : names) pointers.push_back(name.c_str());
    glTransformFeedbackVaryings(program->id_, GLsizei(pointers.size()), pointers.data(), GL_INTERLEAVED_ATTRIBS);
  }
  double start = U::nowSeconds();
  glLinkProgram(program->id_);
  U_LOG(u"glLinkProgram time ~00fms", (U::nowSeconds() - start) * 1000.0);
  GLint linked = 0;
  glGetProgramiv(program->id_, GL_LINK_STATUS, &linked);
  std::vector<char> buffer(kInfoLogBytes, 0);
  glGetProgramInfoLog(program->id_, GLsizei(buffer.size()), nullptr, buffer.data());
  std::string log = trimmedLog(buffer);
  if (shouldLogLinkLog(log, linkLogSwitchedOn(*platform_)))
    K_LOG_PRINTF("***** (%s:%s:%s)\n%s\n*****", vertexLabel.toStdString().c_str(), geometryLabel.toStdString().c_str(),
                 fragmentLabel.toStdString().c_str(), log.c_str());

  // Locations are assigned at link time, so the old table is dropped whole and not merged.
  uniformLocations_ = U_val::newMap();
  GLint count = 0;
  glGetProgramiv(program->id_, GL_ACTIVE_UNIFORMS, &count);
  for (GLint i = 0; i < count; ++i) {
    char name[256] = {};
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    // GL lists only uniforms the linked program really uses; one declared but optimised away is
    // not recorded and looks up as -1. An array appears under its first element, such as
    // "lights[0]".
    glGetActiveUniform(program->id_, GLuint(i), sizeof name, &length, &size, &type, name);
    GLint location = glGetUniformLocation(program->id_, name);
    uniformLocations_.setAtKey(U_val(U::internSymbolFromChars(name)), U_val(int32_t(location)));
  }
  // Installed whatever the link said: using a broken program raises GL
  // errors the call hook reports, and the next edit rebuilds it.
  program_ = program;
}

// Does not check for changed files, so the answer fits the program already handed out and not one
// built in the middle of a draw.
int32_t HotReloadProgramInfo::uniformLocation(U_symbol* name) {
  if (!program_) build();
  if (!program_) return -1;
  int location = -1;
  U_val value;
  if (uniformLocations_.getMapZ()->getValAtKey(U_val(name), &value) != Ok || value.intPermissive(&location) != Ok)
    return -1;
  return location;
}

// For an array "lights" the first lookup usually misses, as GL reported it as "lights[0]", and the
// second finds it.
int32_t HotReloadProgramInfo::arrayUniformLocation(U_symbol* name) {
  int32_t location = uniformLocation(name);
  if (location != -1) return location;
  U_val element = U_val::newFormatted(u"~p[0]", U_val(name));
  return uniformLocation(U::internSymbol(element.getWcsPermissive()));
}

bool shouldLogLinkLog(const std::string& trimmedLog, bool logSwitchedOn) {
  return !trimmedLog.empty() && trimmedLog != kUnreadPositionWarning && logSwitchedOn;
}

// A failed compile is not reported to the caller: a shader comes back either way, and the failure
// shows in the log and in the link that follows.
std::shared_ptr<GLShader> compileShader(uint32_t shaderType, const U_val& bytes, const U_val& label) {
  std::shared_ptr<GLShader> shader;
  ensureGLShader(u"GLShader", shader, shaderType);
  U_VERIFY(bytes.isArray());
  U_array* array = bytes.getArrayZ();
  // The bytes carry no terminating zero, so the length is passed to GL. An empty array is replaced
  // by "" so that GL gets a valid pointer with length 0.
  const char* text = array->length() ? reinterpret_cast<const char*>(array->binaryBuffer()) : "";
  GLint length = GLint(array->length());
  glShaderSource(shader->id_, 1, &text, &length);
  glCompileShader(shader->id_);
  GLint compiled = 0;
  glGetShaderiv(shader->id_, GL_COMPILE_STATUS, &compiled);
  std::vector<char> buffer(kInfoLogBytes, 0);
  glGetShaderInfoLog(shader->id_, GLsizei(buffer.size()), nullptr, buffer.data());
  std::string log = trimmedLog(buffer);
  if (!log.empty()) K_LOG_PRINTF("***** %s\n%s\n*****", label.toStdString().c_str(), log.c_str());
  return shader;
}

std::shared_ptr<HotReloadProgramInfo> HotReloadCache::programInfo(K_platformApi* platform, const U_val& files,
                                                                  const U_val& varyings) {
  // The key is the printed text of both arguments, so separately made but equal lists share one
  // description, while the same files in another order, which join differently, get their own.
  U_val printed = U::printified(U_val::newArray({files, varyings}));
  U_symbol* key = U::internSymbol(printed.getWcsPermissive());
  U_map* map = map_.getMapZ();
  U_val stored;
  map->getValAtKey(U_val(key), &stored);
  // A miss is recognised by the value still being undefined, not by the lookup's status.
  if (stored.isUndefined()) {
    auto info = std::make_shared<HotReloadProgramInfo>(platform, files, varyings);
    map->setAtKey(key, valFromProgramInfo(info));
    return info;
  }
  return programInfoFromVal(stored);
}

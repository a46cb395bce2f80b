// For the show renderer's tests: an application folder of its own (the
// program's effect properties, a render configuration the test writes, and
// the textures only when asked), a platform over it with the program's
// particle services, and a show stand-in whose settings, events, terrain and
// models the test sets.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/render/vey_show_scene_source.h"
#include "k/files/k_posix_files.h"
#include "k/platform/k_folders.h"
#include "k/platform/k_platform_api.h"
#include "render/definitions/vey_particle_services.h"
#include "render/renderer/vey_show_settings_api.h"
#include "render/terrain/terrain_mesh.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"

// Owns a fresh temporary folder for as long as the object lives. Tests running side by side do not
// share files, since mkdtemp picks an unused name.
class ShowRendererFolder {
 public:
  explicit ShowRendererFolder(bool withTextures) {
    const char* base = getenv("CORVEL3D_USER_DIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/show_renderer_XXXXXX";
    // mkdtemp makes the last folder of the path only, so its parent has to exist beforehand.
    std::filesystem::create_directories(std::filesystem::path(pattern).parent_path());
    // mkdtemp writes the chosen name over the X characters in place. It needs a writable buffer
    // with a closing zero, not the string itself.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    root_ = mkdtemp(buffer.data()) ? std::string(buffer.data()) : std::string();
    const std::string program = K_folders::applicationFolder();
    std::filesystem::create_directories(root_ + "/app");
    std::filesystem::copy_file(program + "/app/vdl_props.txt", root_ + "/app/vdl_props.txt");
    if (withTextures) {
      std::filesystem::create_directories(root_ + "/textures");
      for (const char* name : {"evening_sky.jpg", "grass.jpg"})
        std::filesystem::copy_file(program + "/textures/" + name, root_ + "/textures/" + name);
    }
    // Starts with a base that merges nothing; a test that needs a merge writes its own text over
    // this one.
    writeRenderConfig("{[base {}]}");
  }
  ~ShowRendererFolder() {
    std::error_code ignored;
    // Errors go into the code and are dropped, because an exception leaving a destructor would end
    // the program. An empty root_ means that no folder was made, so none is removed.
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }
  // Two objects with the same root_ would both remove it, the first while the other still uses it.
  ShowRendererFolder(const ShowRendererFolder&) = delete;
  ShowRendererFolder& operator=(const ShowRendererFolder&) = delete;
  const std::string& root() const { return root_; }
  // A new text whose time lies ahead of the last one's, so it is read again.
  void writeRenderConfig(const std::string& text) {
    const std::string path = root_ + "/app/render_config.txt";
    // The stream is a temporary and closes at the end of this statement. The text is therefore on
    // disk before the time is set; closing it later could change the time again.
    std::ofstream(path, std::ios::binary) << text;
    // The lead grows with each write: 10 seconds for the constructor's text, 20 for the next one.
    // Two writes within the same second still get different times.
    std::filesystem::last_write_time(
        path, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(10 * ++writes_));
  }

 private:
  std::string root_;
  int writes_ = 0;
};

// Points the program at the test folder, so that paths under app and textures lead to the copies.
// The modification time is read from the file system on each call, which lets a rewritten
// configuration be noticed.
class ShowRendererPlatform : public K_platformApi {
 public:
  explicit ShowRendererPlatform(const std::string& folder) : folder_(U_string::fromUtf8String(folder)) {
    // Done at construction, so the services are in place before the fixture makes its renderer.
    installParticleServices(services());
  }
  const char16_t* appDirectoryPath() override { return folder_.c_str(); }
  int uncachedFileModTime(uint64_t* out, const char16_t* pathname) override { return K_posix::modTime(out, pathname); }

 private:
  // Kept as a member because appDirectoryPath hands out a pointer into it, which stays valid as
  // long as the platform does.
  std::u16string folder_;
};

// Leaves two fixed marks in the ui3d map, so a test can see that the overlay was asked and that
// its nodes reach the scene.
struct SceneOverlayDouble : Vey_sceneOverlayApi {
  int calls = 0;
  int addToRenderScene(const U_val& ui3d, int* outChangeCount) override {
    ++calls;
    ui3d.setAtKey(U::internSymbol(u"sceneRulerLines"), U_val(1));
    ui3d.setAtKey(U::internSymbol(u"sceneRulerTriangles"), U_val(2));
    if (outChangeCount) *outChangeCount = calls;
    return 0;
  }
};

// One object plays both the show and its settings, so settingsFace returns the object itself. The
// arguments of the drawing calls are recorded in the last... fields for the test to read after a
// build.
class SceneShowDouble : public Vey_showSceneSource, public Vey_showSettingsApi {
 public:
  SceneShowDouble() : terrain_(TerrainMeshRef::adopt(new TerrainMesh(20))) {}

  // Vey_showSettingsApi
  void settingValueOf(U_val* out, U_symbol* name) override {
    // Looked up with find, so asking for a setting does not create it. A name that was not set
    // answers with an empty value, and the renderer's defaults apply.
    auto it = settings.find(name);
    *out = it == settings.end() ? U_val() : it->second;
  }
  // Vey_showSceneSource
  Vey_showSettingsApi* settingsFace() override { return this; }
  U_val settingValueOf(U_symbol* name) override {
    U_val out;
    settingValueOf(&out, name);
    return out;
  }
  int events(int* outGeneration, std::vector<Vey_particleEvent>* outEvents) override {
    *outGeneration = generation;
    // The list may be null when the caller wants the generation alone.
    if (outEvents) *outEvents = eventRecords;
    return 0;
  }
  TerrainMesh* terrain() override { return terrain_.get(); }
  void appendModelEntries(const U_val& out, int hoverSid, bool highlightSelected, const U_val& intensity) override {
    lastHoverSid = hoverSid;
    lastHighlightSelected = highlightSelected;
    lastIntensity = intensity;
    for (const U_val& entry : modelEntries) out.push(entry);
  }
  U_val originManEntries(bool hovered, const U_val&) override {
    lastOriginHovered = hovered;
    return originMan;
  }
  bool drawsOriginMan() override { return !hideOriginMan; }
  double currentTimeSeconds() override { return time; }
  Vey_sceneOverlayApi* overlay() override { return overlayObject; }

  // The name is interned because the map is keyed by the symbol's pointer: equal names must lead
  // to the same symbol.
  void set(const char16_t* name, const U_val& value) { settings[U::internSymbol(name)] = value; }

  std::map<U_symbol*, U_val> settings;
  std::vector<Vey_particleEvent> eventRecords;
  // Not raised by itself. A test that changes eventRecords also sets a new generation, otherwise
  // the renderer keeps the old definition.
  int generation = 1;
  std::vector<U_val> modelEntries;
  U_val originMan;
  bool hideOriginMan = false;
  double time = 0;
  Vey_sceneOverlayApi* overlayObject = nullptr;
  int lastHoverSid = -2;
  bool lastHighlightSelected = false;
  bool lastOriginHovered = false;
  U_val lastIntensity;

 private:
  TerrainMeshRef terrain_;
};

// A peony at the position, fired at the time.
inline Vey_particleEvent peonyAt(const char16_t* description, double x, uint32_t actionTime, int32_t seed) {
  // The peonies lie on the x axis, and the seed is given by the test, so two events differ in just
  // the values passed in.
  Vey_particleEvent e;
  e.position = U_dvec3{x, 0, 0};
  e.caliber = 0.075;
  e.orientation = U_fori::identity();
  e.actionTime = actionTime;
  e.randomSeed = seed;
  e.numDevices = 1;
  e.description = U::internSymbol(description);
  return e;
}

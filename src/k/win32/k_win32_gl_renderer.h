// K_win32GlRenderer: the host of a 3D canvas. It owns a child window
// "K_win32GlRenderer" of the owner window, made with the master GL
// context's framebuffer configuration where the canvas element lies, and
// shows the renderer's frames in it: "Initializing 3D graphics" while the
// renderer starts, a two-line message when 3D graphics cannot run, and
// otherwise progressively rendered frames, tone mapped and presented within
// a time budget per present, with the run loop's animation event driving
// the presents of a frame that is not finished yet.
//
// The child window comes and goes (releaseWindow on a new owner or when the
// canvas gives up its GL resources; createWindow at the next update); the
// host itself lives as long as its canvas. Changes of place, size and
// resolution are posted as canvasChanged under the host's event-bus
// subject. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "k/platform/k_render_context_3d_api.h"
#include "k/platform/k_renderer_api.h"
#include "k/win32/linux/k_linux_display.h"
#include "u/value/u_val.h"

class K_callbackHandlerApi;
class K_rendererApi;
class K_win32Platform;
class K_win32WindowApi;
class U_task;

class K_win32GlRenderer : public K_renderContext3dApi {
 public:
  // The class and title of the child window.
  static constexpr const char* kWindowClass = "K_win32GlRenderer";
  // The background of what the host shows instead of 3D graphics.
  static constexpr uint32_t kMessageBackground = 0x808080;

  explicit K_win32GlRenderer(K_win32Platform* platform);
  K_win32GlRenderer(const K_win32GlRenderer&) = delete;
  K_win32GlRenderer& operator=(const K_win32GlRenderer&) = delete;

  // ---- The 3D context face --------------------------------------------------------------
  int pixelSize(int32_t* outWidth, int32_t* outHeight) override;
  int pointSize(double* outWidth, double* outHeight) override;
  double pixelsPerInch() override;
  // Copies them and drops the render task: the next present renders anew.
  int setDrawParams(const DrawParams& params) override;
  // releaseWindow, then the members go.
  ~K_win32GlRenderer() override;
  // The paint of the child window: the message, the start-up screen, or a
  // present. Ok.
  int paint(uint64_t window) override;

  // ---- Owner, place and size ---------------------------------------------------------------
  // Stores the id; a new handler is stored and, when not null, told the
  // host's subject once (notifyEventBusSubject, a shared-object value).
  // Before each new render the handler receives updateCanvas with the host
  // (a pointer value to its K_renderContext3dApi face) and answers with
  // setDrawParams.
  void setCallbackHandler(int32_t id, K_callbackHandlerApi* handler);
  // A new owner drops the child window; the next update makes it under the
  // new one.
  void setOwnerWindow(K_win32WindowApi* owner);
  // A change posts canvasChanged.
  void setPixelsPerInch(double pixelsPerInch);
  // In the owner's client area. The same place: Ok and nothing posted. With
  // a child window it moves first; a failure answers 1 and keeps the old
  // place. Then stored and canvasChanged posted.
  int setPosition(int32_t x, int32_t y);
  // The same for the size.
  int setSize(int32_t width, int32_t height);
  // Drops the render task; makes the child window when there is none,
  // else paints it at once. Ok.
  int update();
  // Makes the child window at the stored place and size (nothing without an
  // owner window); a window whose GL setup fails is destroyed again.
  void createWindow();
  // With the master context current: a new empty state map, no render task;
  // then the child window goes.
  void releaseWindow();
  // One frame shown in the child window: the render task is made when there
  // is none (the owner is asked for draw parameters first), stepped within
  // the time budget, and its frame tone mapped and swapped in; animation is
  // listened for while the task is unfinished.
  void present();

  // ---- The window procedure ------------------------------------------------------------------
  // The host whose child window this is, or null.
  static K_win32GlRenderer* fromHandle(K_linuxWindowHandle handle);
  // One X event of the child window: Expose asks for a paint; pointer
  // moves, buttons 1 and 3 and the wheel go to the owner window in its
  // client coordinates, and the owner chooses the cursor.
  void handleDisplayEvent(const K_linuxEvent& event);
  // The paint the desktop system would send: the present counter starts
  // again at 0, the paint times are noted around paint.
  void paintMessage();
  // Paints every host whose child window asks for it; true when any did.
  static bool paintPendingHosts();
  // Whether some host's child window asks for a paint.
  static bool anyPaintPending();

  // ---- State, for the owner and for tests ---------------------------------------------------
  const std::shared_ptr<int32_t>& eventBusSubject() const { return subject_; }
  glm::ivec2 position() const { return position_; }
  K_linuxWindowHandle windowHandle() const { return window_; }
  K_win32WindowApi* ownerWindow() const { return owner_; }
  // Window and GL drawable held (0 to 2).
  int32_t systemObjectCount() const { return systemObjects_; }
  bool paintPending() const { return paintPending_; }
  const DrawParams& drawParams() const { return drawParams_; }
  U_map* stateMap() const { return stateMap_.getMapZ(); }
  bool hasRenderTask() const { return renderTask_ != nullptr; }
  bool listensForAnimation() const { return !animationRegistration_.isUndefined(); }
  int32_t presentCount() const { return presentCount_; }
  int32_t initDotsCount() const { return initDots_; }
  // The text of the last start-up screen.
  const std::string& initScreenText() const { return initText_; }
  // The start-up screen's text for the dots counter.
  static std::string initScreenTextFor(int32_t dots);
  // What the host says instead of 3D graphics: switched off by the render
  // setting; OpenGL did not start (with the recorded reason, when there is
  // one); or OpenGL started but the program has no 3D renderer.
  static std::string noGraphicsMessage(bool switchedOff, bool glStarted, const std::string& glFailure);
  // The text broken into lines no wider than the width (by the measure of
  // a line), at spaces where it can, inside words where a word alone is
  // wider; the text's own line feeds kept.
  static std::vector<std::string> wrapLines(const std::string& text, double width,
                                            const std::function<double(const std::string&)>& measure);

 private:
  struct PlacedText {
    int32_t x;
    int32_t y;
    std::string text;
  };
  // The child window filled grey with the texts on it in black, each line
  // of a text below the one before.
  void showTexts(const std::vector<PlacedText>& texts);
  // Everything present does between noting its start and its end.
  void presentBody();
  // Tone maps the frame and shows it (or the debug target); false when
  // nothing could be shown.
  bool drawFrame(K_rendererApi& renderer, U_map* state, std::shared_ptr<K_renderTarget> frame, const U_val& taskResult);
  // Listens for animation while a render task runs, and only then.
  void listenWhileRendering();
  // The owner's window took the child window with it when it went: the
  // host lets go of it (GL must not draw into a window that is gone).
  void forgetWindowOfDeadOwner();
  void postCanvasChanged();
  void dropRenderTask();
  void stopListening();
  bool ownerAlive() const;
  // A render setting of the base section.
  U_val renderSetting(U_symbol* setting, const U_val& defaultValue);

  K_win32Platform* platform_;
  std::shared_ptr<int32_t> subject_;
  glm::ivec2 size_{0, 0};
  glm::ivec2 position_{0, 0};
  double pixelsPerInch_ = 96.0;
  K_win32WindowApi* owner_ = nullptr;
  K_linuxWindowHandle ownerHandle_ = 0;
  K_linuxWindowHandle window_ = 0;
  // The GL drawable: the child window while its GL setup holds.
  K_linuxWindowHandle glDc_ = 0;
  bool paintPending_ = false;
  int32_t systemObjects_ = 0;
  K_callbackHandlerApi* callbackHandler_ = nullptr;
  int32_t callbackId_ = 0;
  DrawParams drawParams_;
  U_val stateMap_;
  std::shared_ptr<U_task> renderTask_;
  U_val animationRegistration_;
  double presentStart_ = 0;
  double lastPresentEnd_ = 0;
  double paintStart_ = 0;
  double lastPaintEnd_ = 0;
  double insideSinceNew_ = 0;
  double outsideSinceNew_ = 0;
  bool presenting_ = false;
  int32_t presentCount_ = 0;
  int32_t initDots_ = 0;
  std::string initText_;
};

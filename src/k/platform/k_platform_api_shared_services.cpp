// The platform's shared services, each made on first use and kept for the
// platform's life: the event bus, the session-event recorder, the renderer and
// the particle services, and the change subjects of application files.
#include "k/platform/k_event_bus.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "u/base/u_log.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

std::shared_ptr<K_eventBus> K_platformApi::eventBus() {
  if (eventBus_) return eventBus_;
  eventBus_ = std::make_shared<K_eventBus>();
  auto vdlProps = fileChangeSubject(u"app/vdl_props.txt");
  auto renderConfig = fileChangeSubject(u"app/render_config.txt");
  // The listeners capture the platform: the platform's own array owns them.
  auto reset = [this](const U_val& event) { resetParticleCaches(event); };
  U_array* registrations = listenerRegistrations();
  registrations->setAtIndex(registrations->length(), eventBus_->listen(vdlProps, S::change.get(), reset));
  registrations->setAtIndex(registrations->length(), eventBus_->listen(renderConfig, S::change.get(), reset));
  return eventBus_;
}

// A settings file changed: the particle services are made again from the new
// contents on their next use.
void K_platformApi::resetParticleCaches(const U_val& event) {
  U_LOG(u"resetting K_platform caches because of ~p", event);
  particleStaticData_.reset();
  launchDefCompiler_.reset();
  parseCache_.reset();
  particleDefinitionBuilder_.reset();
}

std::shared_ptr<K_sessionEventRecorder> K_platformApi::sessionEventRecorder() {
  if (sessionEventRecorder_ || !services_.makeSessionEventRecorder) return sessionEventRecorder_;
  sessionEventRecorder_ = services_.makeSessionEventRecorder(this);
  if (!sessionEventRecorder_) return sessionEventRecorder_;
  // The recorder is kept already, so this reaches it.
  recordSessionEvent(S::sessionStart.get(),
                     services_.sessionStartData ? services_.sessionStartData(this) : U_val(false, new U_map()));
  return sessionEventRecorder_;
}

std::shared_ptr<Renderer> K_platformApi::getRenderer() {
  if (renderer_) return renderer_;
  if (!services_.makeRenderer || !services_.masterGlContext || !services_.masterGlContext()) return nullptr;
  renderer_ = services_.makeRenderer(this);
  return renderer_;
}

std::shared_ptr<K_rendererApi> K_platformApi::rendererApi() {
  return services_.rendererApi ? services_.rendererApi(this) : nullptr;
}

std::shared_ptr<Vey_launchDefCompiler> K_platformApi::launchDefCompiler() {
  if (!launchDefCompiler_ && services_.makeLaunchDefCompiler)
    launchDefCompiler_ = services_.makeLaunchDefCompiler(this);
  return launchDefCompiler_;
}

std::shared_ptr<Vey_particleDefinitionBuilder> K_platformApi::particleDefinitionBuilder() {
  if (!particleDefinitionBuilder_ && services_.makeParticleDefinitionBuilder)
    particleDefinitionBuilder_ = services_.makeParticleDefinitionBuilder(this);
  return particleDefinitionBuilder_;
}

std::shared_ptr<Vey_parseCache> K_platformApi::parseCache() {
  if (!parseCache_ && services_.makeParseCache) parseCache_ = services_.makeParseCache(this);
  return parseCache_;
}

std::shared_ptr<Vey_particleStaticData> K_platformApi::particleStaticData() {
  if (!particleStaticData_ && services_.makeParticleStaticData)
    particleStaticData_ = services_.makeParticleStaticData(this);
  return particleStaticData_;
}

// ---- Change subjects of files ------------------------------------------------------

U_val K_platformApi::appRelativePathname(const char16_t* pathname) {
  char16_t* text = K_pathname::newAppRelativePathname(*this, pathname);
  U_val out = U_val::newText(text);
  delete[] text;
  return out;
}

std::shared_ptr<int32_t> K_platformApi::fileChangeSubject(const char16_t* pathname) {
  U_symbol* key = U::internSymbol(appRelativePathname(pathname ? pathname : u"").getWcsPermissive());
  U_map* subjects = fileChangeSubjects_.getMapZ();
  std::shared_ptr<int32_t> subject;
  if (const U_mapSlot* slot = subjects->findSlot(U_mapKey(key)); slot && slot->value.getSharedPtr(&subject) == Ok)
    return subject;
  subject = std::make_shared<int32_t>(0);
  subjects->setAtKey(key, U_val(subject));
  return subject;
}

void K_platformApi::postFileChange(const U_val& pathname) {
  const char16_t* text = pathname.getWcsPermissive();
  if (!text) return;
  std::shared_ptr<int32_t> subject = fileChangeSubject(text);
  U_map* data = new U_map();
  data->setAtKey(S::pathname.get(), pathname);
  eventBus()->notify(subject, S::change.get(), U_val(false, data));
}

// File value providers and the platform's access to them, its file watch and
// the render settings looked up in app/render_config.txt.
#include "k/files/k_file_val_provider.h"

#include "k/files/k_file_watch.h"
#include "k/platform/k_event_bus.h"
#include "k/platform/k_platform_api.h"
#include "u/base/u_log.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

// ---- The provider -----------------------------------------------------------------------

FileUvalProvider::FileUvalProvider(K_platformApi* platform, const U_val& pathname)
    : platform_(platform), pathname_(pathname) {}

std::shared_ptr<FileUvalProvider> FileUvalProvider::make(K_platformApi* platform, const U_val& pathname) {
  auto provider = std::make_shared<FileUvalProvider>(platform, pathname);
  const char16_t* text = pathname.getWcsPermissive();
  std::shared_ptr<int32_t> subject = platform->fileChangeSubject(text ? text : u"");
  // Weak: the platform's registrations array outlives no provider, but a
  // listener must never reach a provider that has gone.
  std::weak_ptr<FileUvalProvider> weak = provider;
  U_val registration = platform->eventBus()->listen(subject, S::change.get(), [weak](const U_val& event) {
    if (auto p = weak.lock()) p->fileChanged(event);
  });
  U_array* registrations = platform->listenerRegistrations();
  registrations->setAtIndex(registrations->length(), registration);
  if (text) platform->watchFile(text);
  return provider;
}

void FileUvalProvider::fileChanged(const U_val& event) {
  U_LOG(u"FileUvalProvider refreshing because of ~p", event);
  dirty_ = true;
  readFailureLogged_ = false;
}

void FileUvalProvider::getValue(U_val* out) {
  if (dirty_) {
    U_val previous = value_;
    readFile();
    if (U_val::compareWithFlags(previous, value_, 3) != 0) {
      U_val data = U_val::newMap(S::pathname.get(), pathname_);
      platform_->eventBus()->notify(shared_from_this(), S::change.get(), data);
    }
  }
  *out = value_;
}

void FileUvalProvider::readFile() {
  dirty_ = false;
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  const char16_t* pathname = pathname_.getWcsPermissive();
  if (!pathname || platform_->newReadBinaryFile(&bytes, &length, pathname) != Ok) {
    if (!readFailureLogged_) U_LOG(u"FileUvalProvider failed to read file ~p", pathname_);
    readFailureLogged_ = true;
    value_ = U_val();
    dirty_ = true;
    return;
  }
  readFailureLogged_ = false;
  char16_t* text = U_string::newInternalWcsFromEncodedText(bytes, length, 0, nullptr, nullptr, nullptr);
  delete[] bytes;
  U_val parsed;
  if (U::readStatus(text, &parsed) != Ok) {
    if (!U::runningTests) U_LOG(u"ERROR: FileUvalProvider failed to parse file ~p", pathname_);
    parsed = U_val();
  }
  delete[] text;
  value_ = parsed;
}

// ---- The platform's providers --------------------------------------------------------------

std::shared_ptr<U_valProvider> K_platformApi::getFileProvider(const char16_t* pathname) {
  U_val absolute = appRelativePathname(pathname ? pathname : u"");
  U_symbol* key = U::internSymbol(absolute.getWcsPermissive());
  U_map* providers = fileValueProviders_.getMapZ();
  std::shared_ptr<U_valProvider> provider;
  if (const U_mapSlot* slot = providers->findSlot(U_mapKey(key)); slot && slot->value.getSharedPtr(&provider) == Ok)
    return provider;
  provider = FileUvalProvider::make(this, absolute);
  providers->setAtKey(key, U_val(provider));
  return provider;
}

U_val K_platformApi::getFileProviderValue(const char16_t* pathname) {
  U_val value;
  getFileProvider(pathname)->getValue(&value);
  return value;
}

U_val K_platformApi::vdlPropsValue() {
  if (!vdlPropsProvider_) vdlPropsProvider_ = getFileProvider(u"app/vdl_props.txt");
  U_val value;
  vdlPropsProvider_->getValue(&value);
  return value;
}

// A file that is missing or does not parse must not stop the renderer.
U_val K_platformApi::renderConfigValue() {
  if (!renderConfigProvider_) renderConfigProvider_ = getFileProvider(u"app/render_config.txt");
  U_val value;
  renderConfigProvider_->getValue(&value);
  return value.isMap() ? value : U_val::newMap();
}

namespace {

// The slot of the key in the map value, or null.
const U_mapSlot* slotIn(const U_val& map, U_symbol* key) {
  return map.isMap() ? map.getMapZ()->findSlot(U_mapKey(key)) : nullptr;
}

}  // namespace

void K_platformApi::renderConfigSetting(U_val* out, U_symbol* profile, U_symbol* setting, const U_val& defaultValue) {
  U_val found = defaultValue;
  U_val config = renderConfigValue();
  if (const U_mapSlot* slot = slotIn(renderConfigOverrides_, setting)) {
    if (slot->value.isDefined()) {
      *out = slot->value;
      return;
    }
  }
  U_symbol* sections[2] = {profile, profile == S::base.get() ? nullptr : S::base.get()};
  for (U_symbol* section : sections) {
    const U_mapSlot* sectionSlot = section ? slotIn(config, section) : nullptr;
    const U_mapSlot* slot = sectionSlot ? slotIn(sectionSlot->value, setting) : nullptr;
    if (!slot) continue;
    if (slot->value.isDefined()) {
      *out = slot->value;
      return;
    }
    found = slot->value;
  }
  U_LOG(u"render_config.txt needs default. :base ~p = ~p", U_val(setting), found);
  *out = defaultValue;
}

void K_platformApi::setRenderConfigOverride(U_symbol* setting, const U_val& value) {
  renderConfigOverrides_.getMapZ()->setAtKey(setting, value);
}

// ---- The file watch ------------------------------------------------------------------------

namespace {

std::shared_ptr<K_fileWatch> makeWatch(K_platformApi* platform) {
  return std::make_shared<K_fileWatch>([platform](const U_val& pathname) { platform->postFileChange(pathname); });
}

}  // namespace

int K_platformApi::fileWatchDescriptor() {
  if (!fileWatch_) fileWatch_ = makeWatch(this);
  return fileWatch_->descriptor();
}

int K_platformApi::activeFileWatchDescriptor() const {
  return fileWatch_ && fileWatch_->watchesFiles() ? fileWatch_->descriptor() : -1;
}

int K_platformApi::processFileWatchNotifications() {
  return fileWatch_ ? fileWatch_->processPendingNotifications() : 0;
}

int K_platformApi::watchFile(const char16_t* pathname) {
  if (!fileWatch_) fileWatch_ = makeWatch(this);
  return fileWatch_->watchFile(pathname);
}

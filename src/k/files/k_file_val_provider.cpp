// File value providers and the platform's access to them, its file watch and
// the render settings looked up in app/render_config.txt.
#include "k/files/k_file_val_provider.h"

#include "k/files/k_file_watch.h"
#include "k/platform/k_event_bus.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "u/base/u_log.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_read_budget.h"
#include "u/value/u_symbols.h"

// ---- The provider -----------------------------------------------------------------------

FileUvalProvider::FileUvalProvider(K_platformApi* platform, const U_val& pathname)
    : platform_(platform), pathname_(pathname) {}

// Providers come from here and not from the bare constructor: the listener needs a weak pointer to
// the provider, and getValue calls shared_from_this, which needs a shared owner.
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
  // Setting at the index length() appends. The platform holds the registration, so it can outlast
  // the provider; the listener then finds the weak pointer empty and does nothing.
  registrations->setAtIndex(registrations->length(), registration);
  // The result is not looked at: where the folder cannot be watched, the provider still reads its
  // file on the first get.
  if (text) K_fileProviders::watchFile(*platform, text);
  return provider;
}

// Only marks the value as old; the next getValue reads the file, so several changes between two
// gets cost one read. Clearing readFailureLogged_ lets a failure after this change be logged once
// more.
void FileUvalProvider::fileChanged(const U_val& event) {
  U_LOG(u"FileUvalProvider refreshing because of ~p", event);
  dirty_ = true;
  readFailureLogged_ = false;
}

// Nothing is posted until somebody asks. The first successful read also counts as a change,
// because the value before it was undefined. value_ is replaced before the event goes out, so a
// listener that calls getValue from its handler gets the new value.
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
  // Cleared first and set again only when the file cannot be read, so an unreadable file is
  // retried on each get. A file that was read but does not parse stays clean and is not parsed
  // again until it changes.
  dirty_ = false;
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  const char16_t* pathname = pathname_.getWcsPermissive();
  if (!pathname || platform_->newReadBinaryFile(&bytes, &length, pathname) != Ok) {
    if (!readFailureLogged_) U_LOG(u"FileUvalProvider failed to read file ~p", pathname_);
    readFailureLogged_ = true;
    // The earlier value is dropped, not kept: once the file is gone, readers get undefined.
    value_ = U_val();
    dirty_ = true;
    return;
  }
  readFailureLogged_ = false;
  char16_t* text = U_string::newInternalWcsFromEncodedText(bytes, length, 0, nullptr, nullptr, nullptr);
  delete[] bytes;
  U_val parsed;
  int status = 1;
  // What the file makes counts against the read budget: past it the file
  // gives no value, as one that does not parse.
  if (U::readWithinBudget([&] { status = U::readStatus(text, &parsed); }) != Ok) {
    U_LOG(u"ERROR: FileUvalProvider cannot read file ~p: ~p", pathname_, U_val(U::kReadBudgetError));
    parsed = U_val();
  } else if (status != Ok) {
    if (!U::runningTests && !readerTellsParseFailures_)
      U_LOG(u"ERROR: FileUvalProvider failed to parse file ~p", pathname_);
    parsed = U_val();
  }
  delete[] text;
  value_ = parsed;
}

// ---- The state kept with the platform -----------------------------------------------------

K_fileProviderState& K_fileProviderState::of(K_platformApi& platform) {
  // The slot belongs to the platform, so the state lives as long as the platform keeps it. The
  // cast relies on this slot holding nothing but a K_fileProviderState.
  std::unique_ptr<K_platformAttachment>& slot = platform.attachment(K_platformApi::Attachment::fileProviders);
  if (!slot) slot = std::make_unique<K_fileProviderState>();
  return static_cast<K_fileProviderState&>(*slot);
}

const K_fileProviderState* K_fileProviderState::find(const K_platformApi& platform) {
  return static_cast<const K_fileProviderState*>(platform.attachment(K_platformApi::Attachment::fileProviders));
}

// The watch calls back into the platform: it goes first.
K_fileProviderState::~K_fileProviderState() { watch.reset(); }

// ---- The platform's providers --------------------------------------------------------------

std::shared_ptr<U_valProvider> K_fileProviders::getFileProvider(K_platformApi& platform, const char16_t* pathname,
                                                                ParseFailures told) {
  // Resolved before the lookup, so that a relative and an absolute spelling of one file meet at
  // the same key and share a provider.
  char16_t* resolved = K_pathname::newAppRelativePathname(platform, pathname ? pathname : u"");
  U_val absolute = U_val::newText(resolved);
  delete[] resolved;
  U_symbol* key = U::internSymbol(absolute.getWcsPermissive());
  U_map* providers = K_fileProviderState::of(platform).providers.getMapZ();
  std::shared_ptr<U_valProvider> provider;
  // A slot that does not hold a shared pointer is treated like a missing one and overwritten.
  if (const U_mapSlot* slot = providers->findSlot(U_mapKey(key)); !slot || slot->value.getSharedPtr(&provider) != Ok) {
    provider = FileUvalProvider::make(&platform, absolute);
    providers->setAtKey(key, U_val(provider));
  }
  // The mark stays once it is set: a later call with providerTells does not take it back.
  if (told == ParseFailures::readerTells)
    if (auto file = std::dynamic_pointer_cast<FileUvalProvider>(provider)) file->leaveParseFailuresToReader();
  return provider;
}

U_val K_fileProviders::getFileProviderValue(K_platformApi& platform, const char16_t* pathname, ParseFailures told) {
  U_val value;
  getFileProvider(platform, pathname, told)->getValue(&value);
  return value;
}

U_val K_fileProviders::vdlPropsValue(K_platformApi& platform) {
  std::shared_ptr<U_valProvider>& provider = K_fileProviderState::of(platform).vdlPropsProvider;
  // Kept in the state after the first call, so later calls skip resolving the path and searching
  // the providers.
  if (!provider) provider = getFileProvider(platform, u"app/vdl_props.txt", ParseFailures::readerTells);
  U_val value;
  provider->getValue(&value);
  return value;
}

// A file that is missing or does not parse must not stop the renderer.
U_val K_fileProviders::renderConfigValue(K_platformApi& platform) {
  std::shared_ptr<U_valProvider>& provider = K_fileProviderState::of(platform).renderConfigProvider;
  if (!provider) provider = getFileProvider(platform, u"app/render_config.txt");
  U_val value;
  provider->getValue(&value);
  // The map test also covers a file that parses to something else, such as a single number, so
  // callers can look up keys without checking.
  return value.isMap() ? value : U_val::newMap();
}

namespace {

// The slot of the key in the map value, or null.
const U_mapSlot* slotIn(const U_val& map, U_symbol* key) {
  // The slot points into the map, so the map value must outlive its use; renderConfigSetting keeps
  // config in a local for that reason.
  return map.isMap() ? map.getMapZ()->findSlot(U_mapKey(key)) : nullptr;
}

}  // namespace

void K_fileProviders::renderConfigSetting(K_platformApi& platform, U_val* out, U_symbol* profile, U_symbol* setting,
                                          const U_val& defaultValue) {
  U_val found = defaultValue;
  U_val config = renderConfigValue(platform);
  // Overrides are keyed by the setting alone and so hold for every profile. The config was fetched
  // before this test, so a changed file is read again even when an override wins.
  if (const U_mapSlot* slot = slotIn(K_fileProviderState::of(platform).renderConfigOverrides, setting)) {
    if (slot->value.isDefined()) {
      *out = slot->value;
      return;
    }
  }
  // For the base profile itself the second entry is null, which avoids searching the same section
  // twice. A null profile leaves only base.
  U_symbol* sections[2] = {profile, profile == S::base.get() ? nullptr : S::base.get()};
  for (U_symbol* section : sections) {
    const U_mapSlot* sectionSlot = section ? slotIn(config, section) : nullptr;
    const U_mapSlot* slot = sectionSlot ? slotIn(sectionSlot->value, setting) : nullptr;
    if (!slot) continue;
    if (slot->value.isDefined()) {
      *out = slot->value;
      return;
    }
    // A setting that is present but undefined does not end the search: undefined in the profile
    // and 2 in base gives 2. Undefined in both gives the default, and found only makes the log
    // line show what the file held.
    found = slot->value;
  }
  U_LOG(u"render_config.txt needs default. :base ~p = ~p", U_val(setting), found);
  *out = defaultValue;
}

// Setting an undefined value brings the file's own setting back, since the lookup passes over
// undefined overrides.
void K_fileProviders::setRenderConfigOverride(K_platformApi& platform, U_symbol* setting, const U_val& value) {
  K_fileProviderState::of(platform).renderConfigOverrides.getMapZ()->setAtKey(setting, value);
}

// ---- The file watch ------------------------------------------------------------------------

namespace {

std::shared_ptr<K_fileWatch> makeWatch(K_platformApi* platform) {
  // The callback holds a bare platform pointer, so the watch must not outlive the platform; the
  // state that owns it resets it first when it is destroyed.
  return std::make_shared<K_fileWatch>([platform](const U_val& pathname) { platform->postFileChange(pathname); });
}

}  // namespace

K_fileWatch& K_fileProviders::fileWatch(K_platformApi& platform) {
  std::shared_ptr<K_fileWatch>& watch = K_fileProviderState::of(platform).watch;
  if (!watch) watch = makeWatch(&platform);
  return *watch;
}

// Makes the watch when there is none yet, unlike activeFileWatchDescriptor.
int K_fileProviders::fileWatchDescriptor(K_platformApi& platform) { return fileWatch(platform).descriptor(); }

K_fileWatch* K_fileProviders::existingFileWatch(const K_platformApi& platform) {
  const K_fileProviderState* state = K_fileProviderState::find(platform);
  return state ? state->watch.get() : nullptr;
}

int K_fileProviders::activeFileWatchDescriptor(K_platformApi& platform) {
  K_fileWatch* watch = existingFileWatch(platform);
  // A watch can exist with no file in it; the answer is then -1, as it is without a watch.
  return watch && watch->watchesFiles() ? watch->descriptor() : -1;
}

int K_fileProviders::processFileWatchNotifications(K_platformApi& platform) {
  K_fileWatch* watch = existingFileWatch(platform);
  return watch ? watch->processPendingNotifications() : 0;
}

int K_fileProviders::watchFile(K_platformApi& platform, const char16_t* pathname) {
  return fileWatch(platform).watchFile(pathname);
}

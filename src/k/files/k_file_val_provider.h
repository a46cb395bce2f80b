// FileUvalProvider: the value of a text file of the program's own (a style
// sheet, app/render_config.txt), read and parsed on the first get and again
// after the file changed; a file whose values would pass the read budget
// gives no value, as one that does not parse. A change comes as the event change of the file's
// change subject; a get that then finds a different value posts change with
// the provider as subject and {pathname}. K_fileProviders: the platform's
// providers, one per file, its file watch and the render settings looked up
// in app/render_config.txt, kept with the platform. UI thread only.
#pragma once

#include <memory>

#include "k/files/k_val_provider.h"
#include "k/platform/k_platform_api.h"
#include "u/value/u_map.h"
#include "u/value/u_val.h"

class K_fileWatch;

class FileUvalProvider : public U_valProvider, public std::enable_shared_from_this<FileUvalProvider> {
 public:
  // A provider for the absolute pathname, listening for its file's change;
  // the platform keeps the registration.
  static std::shared_ptr<FileUvalProvider> make(K_platformApi* platform, const U_val& pathname);

  void getValue(U_val* out) override;

  const U_val& pathname() const { return pathname_; }
  bool isDirty() const { return dirty_; }
  // The file's reader names what is wrong with a file that does not parse
  // (its line, what the program does without it): the provider then says
  // nothing of its own, so that the person reading the log sees one line.
  void leaveParseFailuresToReader() { readerTellsParseFailures_ = true; }

  FileUvalProvider(K_platformApi* platform, const U_val& pathname);

 private:
  void fileChanged(const U_val& event);
  void readFile();

  K_platformApi* platform_;
  U_val pathname_;
  U_val value_;
  bool dirty_ = true;
  // A file that cannot be read is tried again on every get, but said so once
  // until it changes.
  bool readFailureLogged_ = false;
  bool readerTellsParseFailures_ = false;
};

// What the file providers keep with a platform.
class K_fileProviderState : public K_platformAttachment {
 public:
  ~K_fileProviderState() override;

  // The state of the platform, made on first use.
  static K_fileProviderState& of(K_platformApi& platform);
  // The state when it has been made, else null.
  static const K_fileProviderState* find(const K_platformApi& platform);

  // Per absolute pathname (a symbol) the shared pointer of its provider.
  U_val providers{false, new U_map()};
  std::shared_ptr<U_valProvider> vdlPropsProvider;
  std::shared_ptr<U_valProvider> renderConfigProvider;
  U_val renderConfigOverrides{false, new U_map()};
  std::shared_ptr<K_fileWatch> watch;
};

namespace K_fileProviders {

// Who says that a file does not parse: its provider, or the reader that
// asks for its value and logs a line of its own about it.
enum class ParseFailures { providerTells, readerTells };

// The provider of an application-relative (or absolute) file, one per file.
// A reader that tells its file's parse failures itself marks the provider
// so once for all its readers.
std::shared_ptr<U_valProvider> getFileProvider(K_platformApi& platform, const char16_t* pathname,
                                               ParseFailures told = ParseFailures::providerTells);
U_val getFileProviderValue(K_platformApi& platform, const char16_t* pathname,
                           ParseFailures told = ParseFailures::providerTells);
// The value of app/vdl_props.txt, through its provider; the vocabulary's
// loader tells what is wrong with the file.
U_val vdlPropsValue(K_platformApi& platform);
// The value of app/render_config.txt; an empty map while the file is
// missing or does not parse.
U_val renderConfigValue(K_platformApi& platform);
// The override, else the profile's setting, else the base setting, else
// the default (logged).
void renderConfigSetting(K_platformApi& platform, U_val* out, U_symbol* profile, U_symbol* setting,
                         const U_val& defaultValue);
void setRenderConfigOverride(K_platformApi& platform, U_symbol* setting, const U_val& value);
// The file watch, made on first use.
K_fileWatch& fileWatch(K_platformApi& platform);
// The file watch when it has been made, else null (makes nothing): the run
// loop asks on every turn.
K_fileWatch* existingFileWatch(const K_platformApi& platform);
// The file watch's descriptor, readable when a provider's file changes on
// disk (the run loop polls it), and the reading of what is queued: posts
// change for each such file, answers how many. -1 and 0 where the system has
// no watch.
int fileWatchDescriptor(K_platformApi& platform);
int processFileWatchNotifications(K_platformApi& platform);
// The descriptor while some file is watched, else -1 (makes no watch).
int activeFileWatchDescriptor(K_platformApi& platform);
// Keeps the file's folder watched; 1 when it cannot be.
int watchFile(K_platformApi& platform, const char16_t* pathname);

}  // namespace K_fileProviders

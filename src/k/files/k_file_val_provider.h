// FileUvalProvider: the value of a text file of the program's own (a style
// sheet, app/render_config.txt), read and parsed on the first get and again
// after the file changed. A change comes as the event change of the file's
// change subject; a get that then finds a different value posts change with
// the provider as subject and {pathname}. UI thread only.
#pragma once

#include <memory>

#include "k/files/k_val_provider.h"
#include "u/value/u_val.h"

class K_platformApi;

class FileUvalProvider : public U_valProvider, public std::enable_shared_from_this<FileUvalProvider> {
 public:
  // A provider for the absolute pathname, listening for its file's change;
  // the platform keeps the registration.
  static std::shared_ptr<FileUvalProvider> make(K_platformApi* platform, const U_val& pathname);

  void getValue(U_val* out) override;

  const U_val& pathname() const { return pathname_; }
  bool isDirty() const { return dirty_; }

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
};

// The open and save dialogs people answer: zenity's file selection, started
// from an argument vector. The caller's filter text becomes one
// --file-filter per description and pattern pair; the chosen filter entry
// is the first whose patterns match the chosen name (the caller's numbering,
// from 0), and a saved name without an extension gets the default one.
// Without a display, or without zenity, every dialog answers cancelled (and
// that is logged once). Start-up installs it (installService); tests keep
// the scripted provider.
#pragma once

#include <string>
#include <vector>

#include "k/files/k_file_dialogs.h"

struct K_platformServices;

class K_zenityFileDialogs : public K_fileDialogProvider {
 public:
  int chooseFile(const K_fileDialogRequest& request, std::u16string* pathname, int* filterIndex) override;

  // The description and pattern pairs of a filter text ("PDF files\*.pdf\\"),
  // up to the first empty part.
  struct FilterEntry {
    std::u16string description;
    std::vector<std::u16string> patterns;
  };
  static std::vector<FilterEntry> filterEntries(const std::u16string& filter);
  // zenity's arguments for the request, the program's name first.
  static std::vector<std::string> arguments(const K_fileDialogRequest& request);
  // The entry the name's last part chose (letter case ignored): the first
  // whose own patterns match it; else, since zenity does not say which
  // filter was picked and catch-all entries ("CSV (UTF8-BOM-CRLF)\*.*") all
  // match, the first catch-all entry whose description starts with the
  // name's extension ("b.csv" chooses "CSV ..."); else the first that
  // matches at all; else -1.
  static int filterIndexOfName(const std::vector<FilterEntry>& entries, const std::u16string& name);
  // The name with "." and the extension added when its last part has none.
  static std::u16string withDefaultExtension(const std::u16string& name, const std::u16string& extension);

  static void installService(K_platformServices& services);

 private:
  bool loggedUnavailable_ = false;
};

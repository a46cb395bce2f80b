// The open and save dialogs as a provider the platform asks: the desktop
// platform shows a real dialog to people, tests queue the answers of a
// scripted provider (k/files/k_file_dialogs.h). The platform base
// (getFilenameToOpen and getFilenameToSave) checks the buffer, asks the
// provider in its services and copies the answer.
#pragma once

#include <string>

class K_windowApi;

// What a dialog was asked to show. Filter texts are description and pattern
// pairs, each followed by a backslash, closed by one more backslash.
struct K_fileDialogRequest {
  bool save = false;
  std::u16string filter;
  std::u16string initialFolder;
  std::u16string title;
  std::u16string defaultExtension;
  std::u16string suggestedName;
  int filterIndex = 0;
  K_windowApi* parent = nullptr;
};

class K_fileDialogProvider {
 public:
  // Ok with the chosen pathname and filter entry (from 0); 1 when the user
  // cancelled. An open dialog answers an existing file; a save dialog asks
  // before a file is overwritten.
  virtual int chooseFile(const K_fileDialogRequest& request, std::u16string* pathname, int* filterIndex) = 0;
  virtual ~K_fileDialogProvider() = default;
};

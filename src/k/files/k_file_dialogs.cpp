// The scripted provider of the file dialogs that tests drive, and the
// dialogs' forms that answer a new text.
#include "k/files/k_file_dialogs.h"

#include "k/platform/k_platform_api.h"
#include "u/text/u_string.h"

namespace {

// The longest pathname the "new" forms accept, in characters.
constexpr int kPathnameCapacity = 2048;

}  // namespace

// Records the request before looking at the queue, so requests() also holds the calls that were
// cancelled or found no answer. Both kinds of cancel return 1 and leave *pathname and *filterIndex
// as the caller had them.
int K_scriptedFileDialogs::chooseFile(const K_fileDialogRequest& request, std::u16string* pathname, int* filterIndex) {
  requests_.push_back(request);
  if (answers_.empty()) return 1;
  // The answer is moved out first because pop_front destroys the front element. A queued cancel is
  // used up here too, so the next call gets the answer behind it.
  Answer answer = std::move(answers_.front());
  answers_.pop_front();
  if (answer.cancel) return 1;
  *pathname = std::move(answer.pathname);
  *filterIndex = answer.filterIndex;
  return Ok;
}

int K_fileDialogs::newFilenameToOpen(K_platformApi& platform, char16_t** out, const char16_t* filter,
                                     const char16_t* initialFolder, const char16_t* title,
                                     const char16_t* defaultExtension, int filterIndex, int* chosenFilterIndex,
                                     K_windowApi* parent) {
  if (!out) return 1;
  char16_t buffer[kPathnameCapacity];
  int status = platform.getFilenameToOpen(buffer, kPathnameCapacity, filter, initialFolder, title, defaultExtension,
                                          filterIndex, chosenFilterIndex, parent);
  // The buffer starts uninitialised and is read only after Ok, up to its terminating zero. With
  // any other status *out keeps its old value, so a caller that frees it regardless must set it to
  // null beforehand.
  if (status == Ok) *out = U_string::newWcsFromWchars(buffer, U_char::wcsLength(buffer));
  return status;
}

int K_fileDialogs::newFilenameToSave(K_platformApi& platform, char16_t** out, const char16_t* filter,
                                     const char16_t* initialFolder, const char16_t* title,
                                     const char16_t* defaultExtension, const char16_t* suggestedName, int filterIndex,
                                     int* chosenFilterIndex, K_windowApi* parent) {
  if (!out) return 1;
  char16_t buffer[kPathnameCapacity];
  int status = platform.getFilenameToSave(buffer, kPathnameCapacity, filter, initialFolder, title, defaultExtension,
                                          suggestedName, filterIndex, chosenFilterIndex, parent);
  // As in newFilenameToOpen, a cancelled or failed dialog allocates nothing and passes the
  // platform's status on.
  if (status == Ok) *out = U_string::newWcsFromWchars(buffer, U_char::wcsLength(buffer));
  return status;
}

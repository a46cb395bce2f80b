// The platform base's file dialogs: they go to the dialog provider of the
// platform's services and copy the chosen pathname into the caller's buffer.
#include "k/platform/k_file_dialog_provider.h"
#include "k/platform/k_platform_api.h"

namespace {

std::u16string textOf(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

int copyInto(char16_t* buffer, int capacity, const std::u16string& text) {
  if (text.size() + 1 > size_t(capacity)) return 1;
  text.copy(buffer, text.size());
  buffer[text.size()] = 0;
  return Ok;
}

int askProvider(K_platformApi* platform, const K_fileDialogRequest& request, char16_t* buffer, int capacity,
                int* chosenFilterIndex) {
  K_fileDialogProvider* provider = platform->services().fileDialogs.get();
  if (!provider) return 1;
  std::u16string pathname;
  int chosen = request.filterIndex;
  if (provider->chooseFile(request, &pathname, &chosen) != Ok || pathname.empty()) return 1;
  if (copyInto(buffer, capacity, pathname) != Ok) return 1;
  if (chosenFilterIndex) *chosenFilterIndex = chosen;
  return Ok;
}

}  // namespace

int K_platformApi::getFilenameToOpen(char16_t* buffer, int capacity, const char16_t* filter,
                                     const char16_t* initialFolder, const char16_t* title,
                                     const char16_t* defaultExtension, int filterIndex, int* chosenFilterIndex,
                                     K_windowApi* parent) {
  if (!buffer || capacity < 2) return 1;
  K_fileDialogRequest request{
      false,       textOf(filter), textOf(initialFolder), textOf(title), textOf(defaultExtension), std::u16string(),
      filterIndex, parent};
  return askProvider(this, request, buffer, capacity, chosenFilterIndex);
}

int K_platformApi::getFilenameToSave(char16_t* buffer, int capacity, const char16_t* filter,
                                     const char16_t* initialFolder, const char16_t* title,
                                     const char16_t* defaultExtension, const char16_t* suggestedName, int filterIndex,
                                     int* chosenFilterIndex, K_windowApi* parent) {
  if (!buffer || capacity < 2 || !services().fileDialogs) return 1;
  // The dialog starts from what the buffer holds: the suggested name, or nothing.
  if (copyInto(buffer, capacity, textOf(suggestedName)) != Ok) buffer[0] = 0;
  K_fileDialogRequest request{true,
                              textOf(filter),
                              textOf(initialFolder),
                              textOf(title),
                              textOf(defaultExtension),
                              std::u16string(buffer),
                              filterIndex,
                              parent};
  return askProvider(this, request, buffer, capacity, chosenFilterIndex);
}

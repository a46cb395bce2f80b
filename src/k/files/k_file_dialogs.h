// The scripted provider of the open and save dialogs that tests drive, and
// the dialogs' forms that answer a new text.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "k/platform/k_file_dialog_provider.h"

class K_platformApi;
class K_windowApi;

// Answers from a queue, in order; with the queue empty it cancels. Keeps every
// request it was asked.
class K_scriptedFileDialogs : public K_fileDialogProvider {
 public:
  void queueAnswer(std::u16string pathname, int filterIndex = 0) {
    answers_.push_back({false, std::move(pathname), filterIndex});
  }
  void queueCancel() { answers_.push_back({true, {}, 0}); }
  size_t pendingAnswers() const { return answers_.size(); }
  const std::vector<K_fileDialogRequest>& requests() const { return requests_; }

  int chooseFile(const K_fileDialogRequest& request, std::u16string* pathname, int* filterIndex) override;

 private:
  struct Answer {
    bool cancel;
    std::u16string pathname;
    int filterIndex;
  };
  std::deque<Answer> answers_;
  std::vector<K_fileDialogRequest> requests_;
};

namespace K_fileDialogs {

// The platform's getFilenameToOpen / getFilenameToSave with a buffer of 2048
// characters; *out a new text (delete[]) on success.
int newFilenameToOpen(K_platformApi& platform, char16_t** out, const char16_t* filter, const char16_t* initialFolder,
                      const char16_t* title, const char16_t* defaultExtension, int filterIndex, int* chosenFilterIndex,
                      K_windowApi* parent);
int newFilenameToSave(K_platformApi& platform, char16_t** out, const char16_t* filter, const char16_t* initialFolder,
                      const char16_t* title, const char16_t* defaultExtension, const char16_t* suggestedName,
                      int filterIndex, int* chosenFilterIndex, K_windowApi* parent);

}  // namespace K_fileDialogs

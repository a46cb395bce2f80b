// Message boxes: a title, a text, an icon and the buttons OK or OK and
// Cancel, answered OK or Cancel. The platform's services hold the provider
// that shows them (K_platformServices::messageBoxes): scripted answers in
// tests, a modal window of the desktop platform for people. Without a
// provider, or on a desktop without a display, the title and text go to
// standard error and the default button (OK) answers.
#pragma once

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

class K_platformApi;
class K_windowApi;

enum class K_messageBoxIcon { ErrorIcon, WarningIcon, InformationIcon };
enum class K_messageBoxButtons { OkButton, OkCancelButtons };
enum class K_messageBoxAnswer { OkAnswer, CancelAnswer };

struct K_messageBoxRequest {
  // The window the box belongs to; null for none.
  K_windowApi* owner = nullptr;
  std::u16string title;
  std::u16string text;
  K_messageBoxIcon icon = K_messageBoxIcon::InformationIcon;
  K_messageBoxButtons buttons = K_messageBoxButtons::OkButton;
};

class K_messageBoxProvider {
 public:
  // Shows the box and waits for the answer. A box with OK alone answers OK
  // however it is closed.
  virtual K_messageBoxAnswer showMessageBox(const K_messageBoxRequest& request) = 0;
  virtual ~K_messageBoxProvider() = default;
};

// Answers boxes with OK and Cancel from a queue, in order, and OK once the
// queue is empty; a box with OK alone answers OK and leaves the queue
// alone. Keeps every request.
class K_scriptedMessageBoxes : public K_messageBoxProvider {
 public:
  void queueAnswer(K_messageBoxAnswer answer) { answers_.push_back(answer); }
  size_t pendingAnswers() const { return answers_.size(); }
  const std::vector<K_messageBoxRequest>& requests() const { return requests_; }

  K_messageBoxAnswer showMessageBox(const K_messageBoxRequest& request) override;

 private:
  std::deque<K_messageBoxAnswer> answers_;
  std::vector<K_messageBoxRequest> requests_;
};

// Writes the box to a stream (standard error unless another is given) as
// its kind and title on one line and the text below, and answers OK, the
// default button, at once.
class K_streamMessageBoxes : public K_messageBoxProvider {
 public:
  explicit K_streamMessageBoxes(std::FILE* stream = stderr) : stream_(stream) {}
  K_messageBoxAnswer showMessageBox(const K_messageBoxRequest& request) override;

 private:
  std::FILE* stream_;
};

// The box through the platform's provider; without a platform or a
// provider, through standard error.
K_messageBoxAnswer K_showMessageBox(K_platformApi* platform, const K_messageBoxRequest& request);

// "Error", "Warning" or "Information".
const char16_t* K_messageBoxIconName(K_messageBoxIcon icon);

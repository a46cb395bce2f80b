// Waiting dialogs (getUserInput and messageDialog, k/dialog/k_user_input_dialog.h)
// as a provider the platform's services hold: with one installed the
// dialog opens no window and the provider's answer is the call's answer at
// once. Tests queue scripted answers here as they do for the file dialogs
// (k/files/k_file_dialogs.h); people get the real dialog, as no provider is
// installed in the programs.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "u/value/u_val.h"

class K_userInputProvider {
 public:
  // The answer to the dialog of the options (its message first, then the
  // keyword options as getUserInput takes them): a button symbol, an input
  // text, or a form's array of [key value] pairs.
  virtual U_val answerUserInput(const U_array* options) = 0;
  virtual ~K_userInputProvider() = default;
};

// Answers from a queue, in order; with the queue empty it answers cancel.
// Keeps a copy of the options of every dialog it was asked.
class K_scriptedUserInputs : public K_userInputProvider {
 public:
  void queueAnswer(const U_val& answer) { answers_.push_back(answer); }
  void queueCancel();
  size_t pendingAnswers() const { return answers_.size(); }
  const std::vector<U_val>& requests() const { return requests_; }
  // The message (first option) of each dialog asked, as UTF-8 text; empty
  // for a dialog whose first option is no text.
  std::vector<std::string> messages() const;
  // Whether any dialog asked had the keyword among its options.
  bool anyRequestHas(U_symbol* keyword) const;

  U_val answerUserInput(const U_array* options) override;

 private:
  std::deque<U_val> answers_;
  std::vector<U_val> requests_;
};

// The scripted provider of waiting dialogs.
#include "k/platform/k_user_input_provider.h"

#include "u/array/u_array.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

void K_scriptedUserInputs::queueCancel() { answers_.push_back(U_val(S::cancel.get())); }

std::vector<std::string> K_scriptedUserInputs::messages() const {
  std::vector<std::string> out;
  for (const U_val& request : requests_) {
    const U_array* options = request.isArray() ? request.getArrayZ() : nullptr;
    const U_val first = options && options->length() > 0 ? options->valAtIndex(0) : U_val();
    const char16_t* text = first.isWcs() || first.isArray() ? first.stringOrArrayStringBuffer() : nullptr;
    out.push_back(text ? U_string::toUtf8String(text) : std::string());
  }
  return out;
}

bool K_scriptedUserInputs::anyRequestHas(U_symbol* keyword) const {
  for (const U_val& request : requests_)
    if (request.isArray() && request.getArrayZ()->indexOf(U_val(keyword)) >= 0) return true;
  return false;
}

U_val K_scriptedUserInputs::answerUserInput(const U_array* options) {
  requests_.push_back(options ? U_val(false, options->newClone()) : U_val());
  if (answers_.empty()) return U_val(S::cancel.get());
  U_val answer = answers_.front();
  answers_.pop_front();
  return answer;
}

// File dialogs chosen by the kind of file.
#include "k/dialog/k_file_dialogs_by_kind.h"
#include "k/dialog/k_dialog_options.h"

#include "k/dialog/k_dialog_data.h"
#include "k/dialog/k_ui_context.h"
#include "k/files/k_file_dialogs.h"
#include "k/text/k_time_text.h"
#include "k/window/k_window_api.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

using K_dialogOptions::after;

// The order of fileKinds() decides, not the order of the arguments: when two kind keywords are
// given, the one earlier in the table wins. Null args match no kind.
const K_dialog::FileKind* kindOf(const U_array* args) {
  for (const K_dialog::FileKind& kind : K_dialog::fileKinds())
    if (args && args->indexOf(U_val(kind.keyword)) >= 0) return &kind;
  return nullptr;
}

// A live window given after :ownershipParent, else none.
K_windowApi* ownerOf(const U_array* args) {
  // A value that is no map, a map without a window api and a window already closed all come out as
  // null, so a stale owner doesn't stop the dialog from opening; it just opens unowned.
  U_val value = after(args, S::kw_ownershipParent.get());
  if (!value.isMap()) return nullptr;
  auto* window = static_cast<K_windowApi*>(U::apiFromObjectMap(value.getMapZ(), S::windowApi.get()));
  return window && !window->closed() ? window : nullptr;
}

U_val chooseFile(K_platformApi* platform, U_evaluator* ev, const U_array* args, bool save) {
  const K_dialog::FileKind* kind = kindOf(args);
  // Settled before any dialog opens. The caller gets the same error symbol here as for a cancelled
  // dialog, so it can't tell the two apart.
  if (!platform || !kind || (save && !kind->offeredForSave)) return U_val(S::error.get());
  const char16_t* title = K_string::scriptText(after(args, S::kw_title.get()));
  title = K_dialog::localizeInContext(ev, title ? title : u"||Select File");
  U_val folderValue = after(args, S::kw_directory.get());
  const char16_t* folder = K_string::scriptText(folderValue);
  // Starts as null because the delete[] below runs whatever the status is, and deleting null does
  // nothing.
  char16_t* chosen = nullptr;
  int status = save ? K_fileDialogs::newFilenameToSave(*platform, &chosen, kind->filter, folder, title, nullptr,
                                                       nullptr, 0, nullptr, ownerOf(args))
                    : K_fileDialogs::newFilenameToOpen(*platform, &chosen, kind->filter, folder, title, nullptr, 0,
                                                       nullptr, ownerOf(args));
  // An Ok status without a path also counts as error. The answer has to be built before the buffer
  // it reads is freed.
  U_val answer = status == Ok && chosen ? U_val::newText(chosen) : U_val(S::error.get());
  delete[] chosen;
  return answer;
}

}  // namespace

U_val K_dialog::getFilenameToOpenForKind(K_platformApi* platform, U_evaluator* ev, const U_array* args) {
  return chooseFile(platform, ev, args, false);
}

U_val K_dialog::getFilenameToSaveForKind(K_platformApi* platform, U_evaluator* ev, const U_array* args) {
  return chooseFile(platform, ev, args, true);
}

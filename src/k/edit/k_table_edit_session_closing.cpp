// Close and quit of the table editor, with the question about unsaved
// changes: the message dialog runs as a queued command that pushes its
// answer onto the session's answer array and then calls close or quit
// again, which acts on that answer.
#include "k/edit/k_edit_windows.h"
#include "k/edit/k_table_edit_session.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

U_val quoted(const U_val& value) { return U_val::newArray({U_val(S::quote.get()), value}); }

}  // namespace

void K_tableEditSession::askToSaveChanges(bool quit) {
  closeAnswers_ = U_val::newArray();
  U_val buttons = U_val::newArray({U_val(u"||Save"), U_val(u"||Don't save"), U_val(u"||Cancel")});
  U_val ask = U_val::newArray(
      {U_val(S::messageDialog.get()), U_val(u"||Save changes?"), U_val(S::kw_buttons.get()), quoted(buttons)});
  U_val command =
      U_val::newArray({U_val(S::progn.get()), U_val::newArray({U_val(S::pushEnd.get()), quoted(closeAnswers_), ask}),
                       U_val::newArray({U_val(quit ? S::quit.get() : S::n_close.get()), U_val(ownObject_)})});
  commandQueue_->push(command);
}

U_val K_tableEditSession::closeOrQuit(bool quit) {
  if (windowSuppliedByCaller_) return U_val(S::error.get());
  if (closeAnswers_.isArray()) {
    U_array* answers = closeAnswers_.getArrayZ();
    // Asked again while the question is open: it stands.
    if (answers->length() == 0) return U_val(S::ok.get());
    U_val answer = answers->valAtIndex(answers->length() - 1);
    closeAnswers_ = U_val();
    // Save (the dialog's first button answers yes) as the File menu's Save
    // does; Don't save answers no; Cancel, a closed dialog or a failed save
    // keep the window.
    if (answer.isSymbol() && answer.getSymbolZ() == S::yes.get()) {
      U_val args = U_val::newArray({U_val(S::kw_dontAskPathname.get())});
      U_val saved = saveForScript(platform_, nullptr, args.getArrayZ());
      if (!saved.isSymbol() || saved.getSymbolZ() != S::ok.get() || dirty()) return U_val(S::error.get());
    } else if (!answer.isSymbol() || answer.getSymbolZ() != S::no.get()) {
      return U_val(S::error.get());
    }
  } else if (dirty() && window_ && commandQueue_) {
    askToSaveChanges(quit);
    return U_val(S::ok.get());
  }
  // The entry goes last: it may hold the last reference.
  retain();
  detachWindow();
  removeFromAppWindows();
  if (quit && !doNotChainQuit_) K_editWindows::chainQuitToLastWindow(appWindows_, commandQueue_);
  release();
  return U_val(S::ok.get());
}

U_val K_tableEditSession::closeForScript() { return closeOrQuit(false); }

U_val K_tableEditSession::quitForScript() { return closeOrQuit(true); }

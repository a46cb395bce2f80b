// The members the show and the windows call whose operations come with the
// session's later work (the window's content and its input): until then each gives its failure answer, so its
// callers take the path they take when the operation does not apply.
#include "app/session/vey_edit_session.h"

#include "u/value/u_symbols.h"

U_val Vey_editSession::newRow() { return U_val(); }
void Vey_editSession::redrawDocument() {}

// The dialogs' data, compiled in from data/: the KML templates of dialogs
// and form rows by name (dialog_templates.txt) and the kinds of file the
// scripts' file dialogs offer (file_kinds.txt). Read once, on first use.
#pragma once

#include <vector>

class U_symbol;

namespace K_dialog {

// The template of the name; the empty text for a name the file lacks (a
// test checks that every name the code asks for is there).
const char16_t* dialogTemplate(const char16_t* name);
// Whether the file holds the name.
bool hasDialogTemplate(const char16_t* name);

struct FileKind {
  U_symbol* keyword;
  bool offeredForSave;
  const char16_t* filter;  // interned
};
// In the order the keywords are tested.
const std::vector<FileKind>& fileKinds();

}  // namespace K_dialog

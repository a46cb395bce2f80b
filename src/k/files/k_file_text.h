// K_fileText: whole files read through the platform and decoded to text, or
// split into a CSV value.
//
// "new" texts are 0-terminated UTF-16 that the caller frees with delete[];
// "new" arrays carry one reference owned by the caller.
#pragma once

class K_platformApi;
class U_array;

namespace K_fileText {

// The file decoded to a new text (encoding 0 detects); null when unreadable.
char16_t* newTextFromFile(K_platformApi& platform, const char16_t* pathname, int encodingKind);
// The same for a file that may be gzip-compressed.
char16_t* newDecodedFileText(K_platformApi& platform, const char16_t* pathname, int encodingKind);
// The file as a CSV value (new, or null when unreadable or past the read
// budget): split with
// delimiter detection for a .csv file, at tabs otherwise.
U_array* newCsvFromFile(K_platformApi& platform, const char16_t* pathname, int encodingKind, bool stripQuotes,
                        bool dropEmptyRows);

}  // namespace K_fileText

// The program's loaded image: whether an address lies in a read-only segment
// of the executable or of a library it loaded, where string literals live and
// stay for the life of the process. The segments found are kept from one look
// to the next; a look again finds objects loaded since. The kept list is not
// locked: callers look from one thread (the value library's UI thread).
#pragma once

namespace Os {

// Answers from the segments kept from the last look; with rescan, looks at
// the loaded objects again first.
bool isInReadOnlyImage(const void* address, bool rescan);

}  // namespace Os

// Files mapped into memory, and anonymous memory for allocators. A file
// mapping is never longer than its file: a page touched past the end of a
// file raises SIGBUS, so a file shorter than the mapping is extended first
// (when writable) or refused (when read-only).
// Mappings are shared: what is written reaches the file, also when the
// program crashes afterwards (the session log relies on it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Os {

class Mapping {
 public:
  Mapping(void* data, size_t length) : data_(data), length_(length) {}
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;
  // Unmaps; the descriptor was closed when the mapping was made.
  ~Mapping();

  void* data() const { return data_; }
  size_t length() const { return length_; }

 private:
  void* data_;
  size_t length_;
};

// Maps length bytes of the regular file; a writable mapping makes the file
// (mode 0600) when missing and extends it when shorter. Empty on failure,
// with *error the error number when error is given.
std::unique_ptr<Mapping> mapFile(const std::string& path, size_t length, bool readOnly, int* error = nullptr);

// The alignment of anonymous memory: the size of a huge page.
constexpr size_t kAnonymousAlignment = size_t(2) << 20;
// Private zero-filled memory of at least bytes (rounded up to whole pages),
// aligned to kAnonymousAlignment, or null when the system refuses it (or
// bytes is 0). With adviseHugePages the system is asked to back it with huge
// pages (one fault per 2 MiB instead of per 4 KiB page); the advice is
// ignored where it is not supported. Give it back with unmapAnonymous.
void* mapAnonymous(size_t bytes, bool adviseHugePages);
// Gives back memory from mapAnonymous, with the bytes it was asked for.
void unmapAnonymous(void* data, size_t bytes);

// Hands the pages the C library's heap holds free back to the system: a
// large piece of work (a movie) lets go of hundreds of megabytes the heap
// would otherwise keep resident, scattered between pieces still in use,
// for whatever comes next. Walks the heap's free lists once.
void releaseFreeHeapMemory();
// From now on every block of a mebibyte or more is a mapping of its own,
// given back to the system when it is freed. The C library otherwise
// raises that bound to each large block freed (up to 32 MiB): a movie's
// frames, pictures and the driver's targets then came from the heap, which
// kept them resident (a hundred and more megabytes) after the movie, and a
// second movie, finding them scattered, grew the program again.
void keepLargeBlocksOutOfTheHeap();
// The machine's physical memory in bytes; 0 when the system does not say.
uint64_t physicalMemoryBytes();
// What the process could still take into memory without being killed for
// it, in bytes: the least of the memory the kernel counts as available, the
// room under the process's control group's limit, and its address space
// room; UINT64_MAX when none of them says.
uint64_t availableMemoryBytes();
// What the process's limit on its address space leaves of it now, in bytes;
// UINT64_MAX when there is no limit.
uint64_t addressSpaceRoomBytes();
// Limits the process's address space to what it maps now and bytes more
// (for measurements in a child process). 0 or an error number.
int limitAddressSpaceRoom(uint64_t bytes);

}  // namespace Os

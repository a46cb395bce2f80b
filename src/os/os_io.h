// Reading and writing descriptors without being cut short by signals. A
// signal that arrives during read() or write() ends the call early with
// EINTR; every loop here restarts it, so a caller never mistakes a signal for
// an error or for the end of the input.
//
// Status results throughout Os: 0 for success, else the system's error
// number from the failing call. errno itself is not part of any interface:
// whatever a call leaves there is the callee's business.
#pragma once

#include <cstddef>
#include <string>

namespace Os {

// Reads up to capacity bytes: 0 with *got (0 at the end of the input), or the
// error number (EAGAIN from an empty non-blocking descriptor).
int readSome(int fd, void* buffer, size_t capacity, size_t* got);
// Writes every byte, resuming after short writes: 0, or the error number
// (EIO when the descriptor takes no byte at all).
int writeAll(int fd, const void* bytes, size_t length);
// Appends everything up to the end of the input: 0, or the error number
// (EFBIG once more than limit bytes came, with what came kept).
int readToEnd(int fd, std::string* out, size_t limit);
// 0 or the error number. Never retried: on Linux the descriptor is released
// even when close reports EINTR, and a second close could hit a descriptor
// another thread has just been given.
int closeFd(int fd);

}  // namespace Os

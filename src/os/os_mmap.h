// Files mapped into memory. A mapping is never longer than its file: a page
// touched past the end of a file raises SIGBUS, so a file shorter than the
// mapping is extended first (when writable) or refused (when read-only).
// Mappings are shared: what is written reaches the file, also when the
// program crashes afterwards (the session log relies on it).
#pragma once

#include <cstddef>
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

}  // namespace Os

// A whole file mapped into memory, its bytes kept as they were when it was mapped.
//
// Mapping a file costs far less than copying it (its pages are the page cache's own,
// with no fresh memory to fill), but a mapped file that another program truncates
// raises SIGBUS on the next touch of what it lost, and one it rewrites in place changes
// under the reader. So a file is mapped only under a read lease (fcntl F_SETLEASE): the
// kernel holds back any other program's open for writing and any truncation until the
// holder lets the lease go, and tells it with a signal. On that signal the mapping is
// copied into memory of its own at the same address, and then the lease let go, so the
// bytes never change under the program and no touch of them can fault. Where no lease
// can be had (a file of another owner, a file open for writing already, a file system
// without leases), nothing is mapped and the caller reads the file.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace ona::platform {

// The bytes of a mapped file; views of them stay valid for as long as it lives.
class KeptMapping {
 public:
  // Made by mapKept, for the slot that keeps the mapping.
  explicit KeptMapping(std::size_t slot) : slot_(slot) {}
  ~KeptMapping();
  KeptMapping(const KeptMapping&) = delete;
  KeptMapping& operator=(const KeptMapping&) = delete;

  std::string_view bytes() const;
  // Whether the bytes are a copy now (the file was opened for writing or truncated).
  bool copied() const;

 private:
  std::size_t slot_;
};

// Maps the whole of the regular file open for reading as `fd` (the descriptor stays the
// caller's), under a read lease; nothing when the file is empty or cannot be mapped so.
std::unique_ptr<KeptMapping> mapKept(int fd);

// Copies every kept mapping into memory of its own now and lets its lease go, as its
// signal would: for a program about to stop (job control), which could not answer the
// signal while it is stopped.
void copyKeptMappings();

}  // namespace ona::platform

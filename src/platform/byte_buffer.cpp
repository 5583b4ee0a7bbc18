/*
 * Moves the bytes to a block of at least twice the old capacity, so that repeated small growth
 * stays cheap.
 */
#include "platform/byte_buffer.h"

#include <algorithm>

namespace ona::platform {

void ByteBuffer::grow(std::size_t needed) {
  const std::size_t capacity = std::max(needed, 2 * capacity_);
  auto data = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

}  // namespace ona::platform

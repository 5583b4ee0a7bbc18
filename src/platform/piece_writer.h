// The thread that writes a long output's pieces, in the order they are handed to it, so
// that the output's next lines are made while the system copies the last ones: a few
// pieces wait their turn, so that neither side waits for the other at every piece (each
// wait costs both a wake-up), and a side is woken only when it waits. The thread takes
// only the signals its own writes may raise, given to it: the others go to the program's
// own thread, as in a program of one thread. The first write that fails ends the
// writing; the error is given at the next hand or at finish, and nothing handed after it
// is written.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/byte_buffer.h"

namespace ona::platform {

class PieceWriter {
 public:
  // Writes a piece: 0, or the error that ends the writing.
  using Write = std::function<int(std::string_view piece)>;

  // `pieceSize`: the size pieces are handed at, which each buffer is made ready for.
  PieceWriter(Write write, std::size_t pieceSize, std::initializer_list<int> signals);
  // Stops at once: what is not written yet never is.
  ~PieceWriter();
  PieceWriter(const PieceWriter&) = delete;
  PieceWriter& operator=(const PieceWriter&) = delete;

  // Takes `piece` to write after those handed before, once one of the places for the
  // waiting pieces is free, and gives back the empty buffer of a piece written in its
  // place: 0, or the error of a piece handed before.
  int hand(ByteBuffer& piece);
  // Waits until every piece handed is written, and ends the thread: 0 or the first error.
  int finish();

 private:
  // The pieces that may wait for the thread besides the one being made.
  static constexpr std::size_t kWaitingPieces = 3;

  void run();

  Write write_;
  std::mutex mutex_;
  std::condition_variable changed_;    // a piece handed or written, or the end
  ByteBuffer pieces_[kWaitingPieces];  // waiting from first_, in the order handed
  std::size_t first_ = 0;
  std::size_t waiting_ = 0;
  bool handWaits_ = false;    // hand() waits for a place
  bool writerWaits_ = false;  // the thread waits for a piece
  int error_ = 0;
  bool finishing_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace ona::platform

/*
 * Passes filled buffers to a writing thread through a ring guarded by one mutex. hand() swaps the
 * caller's buffer with the one in the next free place, and run() writes the oldest with the lock
 * released, so that handing can go on meanwhile. finish() is called once, after the last hand().
 */
#include "platform/piece_writer.h"

#include <pthread.h>

#include <csignal>
#include <utility>

namespace ona::platform {

PieceWriter::PieceWriter(Write write, std::size_t pieceSize, std::initializer_list<int> signals)
    : write_(std::move(write)) {
  for (ByteBuffer& piece : pieces_) piece.reserve(pieceSize + 512);
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  for (const int signal : signals) sigdelset(&all, signal);
  // A new thread inherits its creator's mask, so the signals are blocked before it starts and the
  // old mask is put back after.
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  thread_ = std::thread([this] { run(); });
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

PieceWriter::~PieceWriter() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

int PieceWriter::hand(ByteBuffer& piece) {
  std::unique_lock lock(mutex_);
  if (error_ == 0 && waiting_ == kWaitingPieces) {
    handWaits_ = true;
    changed_.wait(lock, [this] { return waiting_ < kWaitingPieces || error_ != 0; });
    handWaits_ = false;
  }
  if (error_ != 0) return error_;
  // With first_ 2 and waiting_ 2, the free place is 4 % 3 = 1.
  ByteBuffer& place = pieces_[(first_ + waiting_) % kWaitingPieces];
  piece.swap(place);
  piece.clear();
  ++waiting_;
  const bool wake = writerWaits_;
  lock.unlock();
  if (wake) changed_.notify_all();
  return 0;
}

int PieceWriter::finish() {
  {
    const std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  changed_.notify_all();
  thread_.join();
  // No lock is needed: the join makes the thread's last store to error_ visible here.
  return error_;
}

void PieceWriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (waiting_ == 0 && !finishing_ && !stopping_) {
      writerWaits_ = true;
      changed_.wait(lock, [this] { return waiting_ > 0 || finishing_ || stopping_; });
      writerWaits_ = false;
    }
    // After finish() the loop goes on until no piece waits, while stopping_ ends it with pieces
    // left.
    if (stopping_ || waiting_ == 0) return;
    // The first piece waiting is the thread's alone until it is written: hand() fills
    // only places after the waiting ones.
    ByteBuffer& piece = pieces_[first_];
    lock.unlock();
    const int error = write_(piece.view());
    piece.clear();
    lock.lock();
    first_ = (first_ + 1) % kWaitingPieces;
    --waiting_;
    if (error != 0) error_ = error;
    if (handWaits_) {
      lock.unlock();
      changed_.notify_all();
      lock.lock();
    }
    if (error != 0) return;
  }
}

}  // namespace ona::platform

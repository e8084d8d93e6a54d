/*
 * Reads a stretch of a file in pieces on several threads and hands them to one caller in file
 * order. The slots form a ring: piece p goes into slot p % 8, and two counters in each slot pass
 * it back and forth, filled from reader to caller and given_back from caller to reader. claimed_
 * gives each piece to one thread, a helper in help or the caller in next. An error met while
 * reading waits in its slot until next reaches that piece.
 */
#include "btrt/read_ahead.h"

#include <algorithm>
#include <limits>
#include <system_error>
#include <utility>

#include "btrt/run_error.h"

namespace btrt {

// pieces_ rounds up from the clamped piece_, so piece_ must stay declared before it: 10 bytes in
// pieces of 4 make 3.
ReadAhead::ReadAhead(File& f, std::uint64_t offset, std::uint64_t size, std::size_t piece_bytes,
                     unsigned helpers, std::uint64_t length, Prepare prepare)
    : file_(f),
      offset_(offset),
      size_(size),
      length_(length),
      piece_(std::max<std::size_t>(piece_bytes, 1)),
      prepare_(std::move(prepare)),
      pieces_(static_cast<std::int64_t>((size + piece_ - 1) / piece_)),
      slots_(new Slot[slot_count]) {
  const auto in_use = static_cast<std::size_t>(
      std::min<std::int64_t>(pieces_, static_cast<std::int64_t>(slot_count)));
  for (std::size_t s = 0; s < slot_count; ++s) {
    // Piece s may go into slot s at once.
    slots_[s].given_back.store(static_cast<std::int64_t>(s) -
                               static_cast<std::int64_t>(slot_count));
    if (s < in_use) slots_[s].bytes.resize(piece_);
  }
  helpers = static_cast<unsigned>(std::min<std::int64_t>(helpers, pieces_));
  threads_.reserve(helpers);
  for (unsigned h = 0; h < helpers; ++h) {
    try {
      threads_.emplace_back([this] { help(); });
    } catch (const std::system_error&) {
      break;  // out of threads: this thread reads what no helper takes
    }
  }
}

ReadAhead::~ReadAhead() {
  stop();
}

void ReadAhead::stop() noexcept {
  // Set before the slots are released, so that a helper woken in fill sees it and leaves without
  // reading.
  ended_.store(true);
  for (std::size_t s = 0; s < slot_count; ++s) {
    slots_[s].given_back.store(std::numeric_limits<std::int64_t>::max());
    slots_[s].given_back.notify_all();
  }
  for (auto& t : threads_) t.join();
  threads_.clear();
}

void ReadAhead::fill(std::int64_t p) {
  Slot& slot = slots_[static_cast<std::size_t>(p) % slot_count];
  // Piece 9 needs slot 1, so it waits until piece 1 is given back; at the start slot 1 holds -7,
  // which lets piece 1 in.
  const std::int64_t before = p - static_cast<std::int64_t>(slot_count);
  for (std::int64_t v = slot.given_back.load(std::memory_order_acquire); v < before;
       v = slot.given_back.load(std::memory_order_acquire))
    slot.given_back.wait(v, std::memory_order_acquire);
  if (ended_.load(std::memory_order_relaxed)) return;
  slot.error = nullptr;
  slot.got = 0;
  try {
    const std::uint64_t at = static_cast<std::uint64_t>(p) * piece_;
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(piece_, size_ - at));
    const std::uint64_t offset = offset_ + at;
    slot.got = file_.read_at(offset, std::span<std::uint8_t>(slot.bytes.data(), want));
    // Only bytes before length_ are owed: with length_ 1000, a piece of 200 at 900 may come back
    // with 100.
    if (length_ > offset && slot.got < std::min<std::uint64_t>(want, length_ - offset))
      throw RunError(err::device_io_error,
                     "read: " + file_.path() + ": the file was cut short while it was read");
    if (prepare_) prepare_(piece_of(p));
  } catch (...) {
    // An exception leaving a helper thread would end the program, so it is kept for next to
    // rethrow.
    slot.error = std::current_exception();
  }
  // Stored after an error too, or next would wait forever; the release makes bytes, got and error
  // visible to its acquire load.
  slot.filled.store(p, std::memory_order_release);
  slot.filled.notify_all();
}

void ReadAhead::help() {
  while (!ended_.load(std::memory_order_relaxed)) {
    const std::int64_t p = claimed_.fetch_add(1, std::memory_order_relaxed);
    if (p >= pieces_) return;
    fill(p);
  }
}

ReadAhead::Piece ReadAhead::next() {
  if (at_ > 0) {
    Slot& last = slots_[static_cast<std::size_t>(at_ - 1) % slot_count];
    last.given_back.store(at_ - 1, std::memory_order_release);
    last.given_back.notify_all();
  }
  if (at_ >= pieces_) return {};
  const std::int64_t p = at_++;
  // A piece no helper has taken yet is read here.
  std::int64_t expected = p;
  // If a helper claims p first, the exchange fails and the caller waits below for filled to become
  // p.
  if (claimed_.load(std::memory_order_relaxed) <= p &&
      claimed_.compare_exchange_strong(expected, p + 1, std::memory_order_relaxed))
    fill(p);
  Slot& slot = slots_[static_cast<std::size_t>(p) % slot_count];
  for (std::int64_t v = slot.filled.load(std::memory_order_acquire); v != p;
       v = slot.filled.load(std::memory_order_acquire))
    slot.filled.wait(v, std::memory_order_acquire);
  if (slot.error) std::rethrow_exception(slot.error);
  return piece_of(p);
}

ReadAhead::Piece ReadAhead::piece_of(std::int64_t p) const {
  const std::size_t s = static_cast<std::size_t>(p) % slot_count;
  const std::uint64_t at = static_cast<std::uint64_t>(p) * piece_;
  Piece piece;
  piece.offset = offset_ + at;
  piece.wanted = static_cast<std::size_t>(std::min<std::uint64_t>(piece_, size_ - at));
  piece.read = std::span<const std::uint8_t>(slots_[s].bytes.data(), slots_[s].got);
  piece.slot = s;
  return piece;
}

}  // namespace btrt

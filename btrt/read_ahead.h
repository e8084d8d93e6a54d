// A stretch of a file read ahead of its reader: helper threads read the
// pieces that come next while the calling thread looks at the one it has,
// and the pieces are handed over in file order. For a pass whose sums must
// be added in file order on one thread, and which would otherwise wait for
// each piece to be read before it could look at it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "btrt/file.h"

namespace btrt {

class ReadAhead {
 public:
  // Slots pieces are read into: at most this many are read ahead.
  static constexpr std::size_t slot_count = 8;

  struct Piece {
    std::uint64_t offset = 0;            // where it starts in the file
    std::size_t wanted = 0;              // bytes asked for (0: no piece left)
    std::span<const std::uint8_t> read;  // those the file had, from the start
    std::size_t slot = 0;                // the slot it was read into
  };
  // What is made of a piece on the thread that read it, before it is
  // handed over: the caller keeps what it makes by the piece's slot.
  using Prepare = std::function<void(const Piece&)>;

  // Bytes offset..offset+size-1 of f in pieces of piece_bytes (the last may
  // be shorter), read by up to `helpers` threads besides this one. length
  // is the file's length when the pass began: bytes before it that a read
  // does not find mean the file was cut short while it was read (error 57).
  ReadAhead(File& f, std::uint64_t offset, std::uint64_t size, std::size_t piece_bytes,
            unsigned helpers, std::uint64_t length, Prepare prepare = {});
  // Stops the helpers and waits for them.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The next piece, good until the next call; the one before is given back
  // to be read into again. Throws the error its read (or its preparing) met.
  Piece next();

  // Helper threads started (fewer than asked when the system had no more).
  std::size_t helpers() const noexcept { return threads_.size(); }

 private:
  struct alignas(64) Slot {
    std::atomic<std::int64_t> filled{-1};  // the piece it holds
    std::atomic<std::int64_t> given_back;  // the piece last looked at in it
    std::vector<std::uint8_t> bytes;
    std::size_t got = 0;
    std::exception_ptr error;
  };

  // Reads piece p into its slot once the piece before it there is given back.
  void fill(std::int64_t p);
  void help();
  void stop() noexcept;
  Piece piece_of(std::int64_t p) const;

  File& file_;
  std::uint64_t offset_, size_, length_;
  std::size_t piece_;
  Prepare prepare_;
  std::int64_t pieces_;
  std::unique_ptr<Slot[]> slots_;
  alignas(64) std::atomic<std::int64_t> claimed_{0};  // pieces someone has taken to read
  std::atomic<bool> ended_{false};
  std::int64_t at_ = 0;  // the next piece to hand over
  std::vector<std::thread> threads_;
};

}  // namespace btrt

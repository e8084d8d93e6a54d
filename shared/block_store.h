// Keeping the shared block across a hand-over: PAY names a block file in the
// environment, each program saves the block there before it hands over and
// the next one loads it. A missing, short or damaged file is no block.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/shared_block.h"

namespace bt {

// Environment variables of a run of the package.
constexpr const char* block_env = "BRISKTALLY_BLOCK";      // path of the block file
constexpr const char* lock_env = "BRISKTALLY_LOCK_FD";     // descriptor holding the company lock
constexpr const char* company_env = "BRISKTALLY_COMPANY";  // default company directory

// The block file PAY keeps in the company directory for the length of a run.
constexpr const char* block_file_name = ".pay-block";

std::vector<std::uint8_t> encode_block(const SharedBlock& block);
// Empty when the bytes are not a whole block of this version.
std::optional<SharedBlock> decode_block(const std::vector<std::uint8_t>& bytes);

// Saves atomically (temporary file, flush, rename); throws RunError.
void save_block(const SharedBlock& block, const std::string& path);
// Empty when the file is missing or damaged, and when it is anything but a
// regular file no longer than the largest block (a FIFO, a device, a link or
// a huge file is never opened for a long read); never blocks, never throws.
std::optional<SharedBlock> load_block(const std::string& path);

// The length of a block file whose every text is as long as a text may be.
std::size_t max_block_bytes();

}  // namespace bt

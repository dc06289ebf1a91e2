#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "SzddCodec.h"

namespace mkmedium {

namespace fs = std::filesystem;

// Every failure of the tool ends up as one of these; its text is shown to the user as it stands.
class MediumError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// UTF-8 form of a path for messages, on both hosts.
std::string DisplayPath(const fs::path& path);

// For the small files of a medium (texts, the setup list) and for the input of the compressor; a data
// file of any other type may be gigabytes and goes through the block-wise calls below.
Bytes ReadFileBytes(const fs::path& path);
// Replaces the file; creates missing parent directories.
void WriteFileBytes(const fs::path& path, const Bytes& bytes);

// Data files are read in blocks of this size, so that the builder's memory does not grow with them.
constexpr std::size_t kFileBlockSize = std::size_t(1) << 20;

// Hands the file's bytes to `take` in order, at most kFileBlockSize at a time; returns their number.
std::uintmax_t ReadFileInBlocks(const fs::path& path, const std::function<void(const std::uint8_t*, std::size_t)>& take);
// Copies block by block, replacing the target and creating missing parent directories; returns the size.
std::uintmax_t CopyFileInBlocks(const fs::path& source, const fs::path& target);

}  // namespace mkmedium

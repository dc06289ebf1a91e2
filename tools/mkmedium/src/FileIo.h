#pragma once

#include <filesystem>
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

Bytes ReadFileBytes(const fs::path& path);
// Replaces the file; creates missing parent directories.
void WriteFileBytes(const fs::path& path, const Bytes& bytes);

}  // namespace mkmedium

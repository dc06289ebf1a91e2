// SHA-256 of the medium's files, for the manifest the update program checks the medium against. The
// builder runs on Linux as well as on Windows, so it carries its own implementation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace mkmedium {

class Sha256 {
public:
    Sha256();
    void Update(const std::uint8_t* data, std::size_t size);
    // The digest of everything fed so far; the object is spent afterwards.
    std::array<std::uint8_t, 32> Final();

private:
    void Block(const std::uint8_t* block);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> pending_{};
    std::size_t pendingSize_ = 0;
    std::uint64_t totalBytes_ = 0;
};

// 64 lower-case hex digits.
std::string HexDigest(const std::array<std::uint8_t, 32>& digest);
std::string Sha256Hex(const std::uint8_t* data, std::size_t size);

}  // namespace mkmedium

#pragma once
// SHA-256 in plain code, the one implementation of the program and of the medium builder: the digest
// the builder writes into the medium's list must be the one the program checks, and the builder runs on
// Linux as well as on Windows. Computed here rather than by the platform's cryptography library, which is
// not on every system the program runs on and, where it is, brings in the whole of the system's
// cryptography (under Wine its TLS libraries, about 700 KB of private memory) for a few lines of code.
#include <cstddef>
#include <cstdint>
#include <string>

class Sha256 {
public:
    Sha256();
    void Add(const void* data, size_t size);
    // The 32 bytes of the digest; the object is spent afterwards.
    void Finish(uint8_t digest[32]);

private:
    void Blocks(const uint8_t* data, size_t blocks);

    uint32_t state_[8];
    uint8_t pending_[64];
    size_t pendingSize_ = 0;
    uint64_t totalBytes_ = 0;
    bool instructions_ = false;
};

// Whether the digests are computed with the processor's SHA instructions (x86-64 processors that have
// them), else in plain code; both give the same digest. The tests hold one against the other: with
// AllowSha256ProcessorInstructions(false) every Sha256 made afterwards computes in plain code.
bool Sha256UsesProcessorInstructions();
void AllowSha256ProcessorInstructions(bool allowed);

// The digest as 64 lower-case hex digits, the form the medium's list holds.
std::string Sha256Hex(const uint8_t digest[32]);

// The digest of bytes in memory, as 64 lower-case hex digits.
std::string HashBytesSha256(const void* data, size_t size);

// HMAC-SHA256 of bytes in memory under a key of any length, as 64 lower-case hex digits: what binds a
// line to the run that holds the key.
std::string HmacSha256Hex(const void* key, size_t keySize, const void* data, size_t size);

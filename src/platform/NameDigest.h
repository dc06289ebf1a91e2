#pragma once
// Names the run must recognise again later (the medium's listed files, the files an undo has already
// put back) kept as 64-bit digests instead of as text: eight bytes a name in place of its characters
// in a tree node, so that what the run holds does not grow with the medium by a kilobyte a file.
//
// The digest is the first eight bytes of the SHA-256 of the name in lower case (the invariant rules of
// ToLower) as UTF-16LE. It is computed here, not by the platform's cryptography service: a name must
// have its digest on every system, also where that service is missing. Two of n names share a digest
// by chance with a probability of about n^2 / 2^65, below one in 10^10 for a medium of 50,000 files;
// finding such a pair on purpose takes about 2^32 SHA-256 computations, which is no concern here since
// whoever makes the medium writes its list anyway.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

uint64_t NameDigest(const std::wstring& name);

// A set of digests, open addressing in one array kept at most three quarters full: 11 to 21 bytes a
// name.
class NameDigestSet {
public:
    // False when the digest was in the set already.
    bool Insert(uint64_t digest);
    bool Contains(uint64_t digest) const;
    // Room for this many digests in all, made at once.
    void Reserve(size_t count);
    size_t Size() const { return count_; }
    // Empty again, its memory given back.
    void Clear();

private:
    size_t SlotOf(uint64_t key) const;

    std::vector<uint64_t> slots_;  // 0 marks a free slot; a digest of 0 is kept as 1
    size_t count_ = 0;
};

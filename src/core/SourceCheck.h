#pragma once
// Which source files the program refuses to install: the one verdict that the install guard and the
// medium builder both go by. Plain code over the expander, so the builder compiles it too.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/SzddExpander.h"

enum class SourceCheck {
    Plain,       // not in the compressed form: the service copies it as it is
    Compressed,  // compressed and complete: it expands to exactly the length its header gives
    Damaged,     // compressed, but cut short, of another method or of another length
    Unreadable,  // missing, or a read failed
};

// The verdict on one source from its bytes, fed in pieces as they are read, so that the file is never
// held whole.
class SourceChecker {
public:
    // `compressedName`: the name ends in "_" (an empty such file is no compressed file).
    explicit SourceChecker(bool compressedName);
    void Feed(const void* data, std::size_t size);
    // The bytes fed so far taken as the whole file; never Unreadable.
    SourceCheck Verdict() const;
    // Nothing after the bytes fed so far can change the verdict: they begin otherwise than the
    // compressed form, so the rest need not be read.
    bool Decided() const;

private:
    bool compressedName_;
    unsigned char header_[szdd::kHeaderSize] = {};
    std::size_t headerGot_ = 0;
    std::uint64_t fed_ = 0;
    std::optional<szdd::Expander> expander_;
};

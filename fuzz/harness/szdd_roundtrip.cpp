// The builder's compressor against the program's expander: whatever it compresses must come back
// byte for byte, and the program must take the file as a complete compressed source.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "SzddCodec.h"
#include "core/SourceCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const mkmedium::Bytes compressed = mkmedium::CompressSzdd(data, size, 'o');
    SourceChecker checker(true);
    checker.Feed(compressed.data(), compressed.size());
    const SourceCheck verdict = checker.Verdict();
    if (verdict != SourceCheck::Compressed) std::abort();
    std::vector<std::uint8_t> out;
    szdd::Header header;
    if (szdd::ReadHeader(compressed.data(), compressed.size(), &header) != szdd::HeaderForm::Sound) std::abort();
    szdd::Expander expander(header.expandedLength, &out);
    expander.Feed(compressed.data() + szdd::kHeaderSize, compressed.size() - szdd::kHeaderSize);
    if (expander.Finish() != szdd::Expander::End::Whole) std::abort();
    if (out.size() != size || (size && !std::equal(out.begin(), out.end(), data))) std::abort();
    return 0;
}

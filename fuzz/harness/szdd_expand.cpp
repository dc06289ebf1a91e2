// The program's LZ expander and its verdict on a compressed source, on any bytes: the verdict must not
// depend on how the file is cut into the pieces it is read in, and a file judged complete must expand,
// by the builder's strict expansion, to exactly the length its header gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "SzddCodec.h"
#include "core/SourceCheck.h"

namespace {

SourceCheck InPieces(const std::uint8_t* data, std::size_t size, std::size_t piece) {
    SourceChecker checker(true);
    for (std::size_t at = 0; at < size && !checker.Decided(); at += piece)
        checker.Feed(data + at, size - at < piece ? size - at : piece);
    return checker.Verdict();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte picks the piece size; the rest is the file.
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 64;
    ++data;
    --size;
    const SourceCheck whole = InPieces(data, size, size ? size : 1);
    if (InPieces(data, size, piece) != whole) std::abort();
    if (InPieces(data, size, 1) != whole) std::abort();

    szdd::Header header;
    const szdd::HeaderForm form = szdd::ReadHeader(data, size, &header);
    if (whole == SourceCheck::Compressed) {
        if (form != szdd::HeaderForm::Sound) std::abort();
        const mkmedium::ExpandResult expanded = mkmedium::ExpandSzdd(data, size);
        if (!expanded.ok || expanded.data.size() != header.expandedLength) std::abort();
    }
    if (form == szdd::HeaderForm::Sound && header.expandedLength <= (1u << 20)) {
        std::vector<std::uint8_t> out;
        szdd::Expander expander(header.expandedLength, &out);
        expander.Feed(data + szdd::kHeaderSize, size - szdd::kHeaderSize);
        // Output past the header's length is counted, never kept.
        if (out.size() > header.expandedLength) std::abort();
        if (expander.Finish() == szdd::Expander::End::Whole && out.size() != header.expandedLength) std::abort();
    }
    return 0;
}

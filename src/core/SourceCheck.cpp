#include "core/SourceCheck.h"

#include <algorithm>
#include <cstring>

SourceChecker::SourceChecker(bool compressedName) : compressedName_(compressedName) {}

void SourceChecker::Feed(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    fed_ += size;
    if (size == 0) return;
    if (headerGot_ < szdd::kHeaderSize) {
        const std::size_t take = std::min(size, szdd::kHeaderSize - headerGot_);
        std::memcpy(header_ + headerGot_, bytes, take);
        headerGot_ += take;
        bytes += take;
        size -= take;
        szdd::Header header;
        if (headerGot_ == szdd::kHeaderSize && szdd::ReadHeader(header_, headerGot_, &header) == szdd::HeaderForm::Sound)
            expander_.emplace(header.expandedLength);
    }
    if (expander_ && size) expander_->Feed(bytes, size);
}

bool SourceChecker::Decided() const {
    return headerGot_ >= sizeof szdd::kSignature &&
           szdd::ReadHeader(header_, headerGot_) == szdd::HeaderForm::NotCompressed;
}

SourceCheck SourceChecker::Verdict() const {
    // An empty file is no compressed file, whatever its name promises; the service would install it
    // as an empty data file.
    if (fed_ == 0) return compressedName_ ? SourceCheck::Damaged : SourceCheck::Plain;
    switch (szdd::ReadHeader(header_, headerGot_)) {
    case szdd::HeaderForm::NotCompressed: return SourceCheck::Plain;
    // The service would take a header cut short for a plain file and install those few bytes, and
    // another method as an empty file.
    case szdd::HeaderForm::CutShort:
    case szdd::HeaderForm::OtherMethod: return SourceCheck::Damaged;
    case szdd::HeaderForm::Sound: break;
    }
    return expander_->Finish() == szdd::Expander::End::Whole ? SourceCheck::Compressed : SourceCheck::Damaged;
}

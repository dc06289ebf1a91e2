#include "platform/SignatureCheck.h"

#include <windows.h>

#include <bcrypt.h>

#include <cstring>

struct TrustedPoint { unsigned char xy[64]; };
extern const TrustedPoint kTrustedMediumKeys[];
extern const size_t kTrustedMediumKeyCount;

namespace {

// One DER element at data[pos]: its tag, and where its contents start and end. Short and long length
// forms up to 255 bytes are all a signature of this size can have.
bool ReadElement(const std::string& data, size_t& pos, unsigned char tag, size_t& start, size_t& end) {
    if (pos + 2 > data.size() || static_cast<unsigned char>(data[pos]) != tag) return false;
    size_t length = static_cast<unsigned char>(data[pos + 1]);
    pos += 2;
    if (length == 0x81) {
        if (pos >= data.size()) return false;
        length = static_cast<unsigned char>(data[pos++]);
        if (length < 0x80) return false;  // not the shortest form
    } else if (length > 0x80) {
        return false;
    }
    if (length > data.size() - pos) return false;
    start = pos;
    end = pos + length;
    pos = end;
    return true;
}

// A positive INTEGER of at most 32 significant bytes, right-aligned into out[32].
bool ReadScalar(const std::string& data, size_t& pos, uint8_t out[32]) {
    size_t start, end;
    if (!ReadElement(data, pos, 0x02, start, end) || start == end) return false;
    if (static_cast<unsigned char>(data[start]) & 0x80) return false;  // negative
    // One leading zero only where the next byte has its high bit set (DER's shortest form).
    if (data[start] == 0 && end - start > 1) {
        if (!(static_cast<unsigned char>(data[start + 1]) & 0x80)) return false;
        ++start;
    }
    if (end - start > 32) return false;
    std::memset(out, 0, 32);
    std::memcpy(out + 32 - (end - start), data.data() + start, end - start);
    return true;
}

}  // namespace

bool DerSignatureToRaw(const std::string& der, uint8_t rs[64]) {
    size_t pos = 0, start, end;
    if (!ReadElement(der, pos, 0x30, start, end) || end != der.size()) return false;
    pos = start;
    return ReadScalar(der, pos, rs) && ReadScalar(der, pos, rs + 32) && pos == end;
}

bool VerifyP256(const uint8_t xy[64], const uint8_t digest[32], const uint8_t rs[64]) {
    // The provider is opened once and kept for the run: every medium check of the run uses it.
    static BCRYPT_ALG_HANDLE algorithm = [] {
        BCRYPT_ALG_HANDLE h = nullptr;
        if (BCryptOpenAlgorithmProvider(&h, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0) != 0) h = nullptr;
        return h;
    }();
    if (!algorithm) return false;
    unsigned char blob[sizeof(BCRYPT_ECCKEY_BLOB) + 64];
    BCRYPT_ECCKEY_BLOB header{BCRYPT_ECDSA_PUBLIC_P256_MAGIC, 32};
    std::memcpy(blob, &header, sizeof header);
    std::memcpy(blob + sizeof header, xy, 64);
    BCRYPT_KEY_HANDLE key = nullptr;
    if (BCryptImportKeyPair(algorithm, nullptr, BCRYPT_ECCPUBLIC_BLOB, &key, blob, sizeof blob, 0) != 0) return false;
    const NTSTATUS status = BCryptVerifySignature(key, nullptr, const_cast<PUCHAR>(digest), 32,
                                                  const_cast<PUCHAR>(rs), 64, 0);
    BCryptDestroyKey(key);
    return status == 0;
}

size_t TrustedKeyCount() { return kTrustedMediumKeyCount; }

const uint8_t* TrustedKey(size_t index) { return kTrustedMediumKeys[index].xy; }

SignatureVerdict CheckTrustedSignature(const uint8_t digest[32], const std::string& der) {
    uint8_t rs[64];
    if (!DerSignatureToRaw(der, rs)) return SignatureVerdict::Malformed;
    for (size_t i = 0; i < TrustedKeyCount(); ++i)
        if (VerifyP256(TrustedKey(i), digest, rs)) return SignatureVerdict::Trusted;
    return SignatureVerdict::NotTrusted;
}

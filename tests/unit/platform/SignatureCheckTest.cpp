// The signature of a medium's list: OpenSSL's DER form into the r||s the platform takes, the platform's
// check itself, and the keys the build compiled in (the default build trusts tests/keys/).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/SignatureCheck.h"

namespace {

std::string Bytes(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

void Digest(const std::string& hex, uint8_t out[32]) { std::memcpy(out, Bytes(hex).data(), 32); }

// SHA-256 of "kupdate signed list test\r\n", signed with `openssl dgst -sha256 -sign` by the two
// throwaway keys of tests/keys/.
const char kMessageDigest[] = "95eb1acc08e94009e7f9e9ced4672aeeaab5445891d88fb6c5d426e90427290b";
const char kByTestKey[] =
    "30450221008eef2b92740fc956548bf34e94286fe2708240a283bd7a1ffcc3ca46ec5bd53d02201600a6cedaee6c67da051f74d8da530f"
    "93941cb16d8feff8078aa41d5f0d2bf2";
const char kByUntrustedKey[] =
    "3045022100c6829558e26932bb390cc885d3f466161506c85d9f69bbc62f38149f1a72246d022024a21642898750019e30eef8540c5f76"
    "303f7a98c420dec741beebee19921482";
// The public point of throwaway-test-medium-key.pub.pem (the last 64 bytes of its DER).
const char kTestKeyPointStart[] = "c4d0153778d8d5fc687d55f0837f1899";

TEST(DerSignatureToRaw, PadsShortValuesAndDropsTheSignByte) {
    struct Case {
        const char* name;
        std::string der;
        std::string r, s;  // hex, 32 bytes each
    };
    const std::string r32 = "8eef2b92740fc956548bf34e94286fe2708240a283bd7a1ffcc3ca46ec5bd53d";
    const std::string s32 = "1600a6cedaee6c67da051f74d8da530f93941cb16d8feff8078aa41d5f0d2bf2";
    const Case cases[] = {
        {"high bit: a zero before r", "3045022100" + r32 + "0220" + s32, r32, s32},
        {"short r, one byte", "3025020101" "0220" + s32, std::string(62, '0') + "01", s32},
        {"short s with its sign byte", "3026" "0220" + s32 + "02020080", s32, std::string(60, '0') + "0080"},
    };
    for (const Case& c : cases) {
        uint8_t rs[64];
        ASSERT_TRUE(DerSignatureToRaw(Bytes(c.der), rs)) << c.name;
        EXPECT_EQ(Bytes(c.r + c.s), std::string(reinterpret_cast<char*>(rs), 64)) << c.name;
    }
}

TEST(DerSignatureToRaw, RefusesWhatIsNotOneSignature) {
    const std::string r32 = "8eef2b92740fc956548bf34e94286fe2708240a283bd7a1ffcc3ca46ec5bd53d";
    const std::string s32 = "1600a6cedaee6c67da051f74d8da530f93941cb16d8feff8078aa41d5f0d2bf2";
    const struct {
        const char* name;
        std::string der;
    } cases[] = {
        {"empty", ""},
        {"raw r||s instead of DER", r32 + s32},
        {"a byte after the sequence", "3044" "0220" + r32 + "0220" + s32 + "00"},
        {"sequence longer than the bytes", "3046" "0220" + r32 + "0220" + s32},
        {"negative r", "3044" "0220" "8eef2b92740fc956548bf34e94286fe2708240a283bd7a1ffcc3ca46ec5bd53d" "0220" + s32},
        {"needless leading zero", "3045" "022100" "1e" + r32.substr(2) + "0220" + s32},
        {"r of 33 bytes", "3045" "022101" + r32 + "0220" + s32},
        {"empty integer", "3024" "0200" "0220" + s32},
        {"one integer only", "3022" "0220" + r32},
        {"not a sequence", "3144" "0220" + r32 + "0220" + s32},
    };
    for (const auto& c : cases) {
        uint8_t rs[64];
        EXPECT_FALSE(DerSignatureToRaw(Bytes(c.der), rs)) << c.name;
    }
}

TEST(TrustedSignature, TheDefaultBuildTrustsTheTestKeyAndNoOther) {
    ASSERT_GE(TrustedKeyCount(), 1u);
    bool testKeyBuiltIn = false;
    for (size_t i = 0; i < TrustedKeyCount(); ++i)
        testKeyBuiltIn |= std::memcmp(TrustedKey(i), Bytes(kTestKeyPointStart).data(), 16) == 0;
    EXPECT_TRUE(testKeyBuiltIn) << "KU_TRUSTED_KEYS of this build does not hold tests/keys/throwaway-test-medium-key";

    uint8_t digest[32];
    Digest(kMessageDigest, digest);
    EXPECT_EQ(SignatureVerdict::Trusted, CheckTrustedSignature(digest, Bytes(kByTestKey)));
    EXPECT_EQ(SignatureVerdict::NotTrusted, CheckTrustedSignature(digest, Bytes(kByUntrustedKey)));
    EXPECT_EQ(SignatureVerdict::Malformed, CheckTrustedSignature(digest, Bytes(kByTestKey).substr(0, 40)));

    // One bit of the digest or of the signature changed.
    uint8_t other[32];
    std::memcpy(other, digest, 32);
    other[31] ^= 1;
    EXPECT_EQ(SignatureVerdict::NotTrusted, CheckTrustedSignature(other, Bytes(kByTestKey)));
    std::string flipped = Bytes(kByTestKey);
    flipped[20] ^= 0x10;
    EXPECT_EQ(SignatureVerdict::NotTrusted, CheckTrustedSignature(digest, flipped));
}

}  // namespace

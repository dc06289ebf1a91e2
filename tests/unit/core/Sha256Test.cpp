// The one SHA-256 of the program and of the medium builder.
#include "core/Sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The published test vectors, fed whole and in awkward pieces (the block buffering is where a
// hand-written hash goes wrong).
// Run once with the processor's instructions (where it has them) and once in plain code.
class Sha256BothWays : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { AllowSha256ProcessorInstructions(GetParam()); }
    void TearDown() override { AllowSha256ProcessorInstructions(true); }
};

TEST_P(Sha256BothWays, PublishedVectorsWholeAndInPieces) {
    struct Case {
        std::string input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.substr(0, 20) + " (" + std::to_string(c.input.size()) + " bytes)");
        EXPECT_EQ(HashBytesSha256(c.input.data(), c.input.size()), c.digest);
        Sha256 pieces;
        size_t at = 0, step = 1;
        while (at < c.input.size()) {
            const size_t n = std::min(step, c.input.size() - at);
            pieces.Add(c.input.data() + at, n);
            at += n;
            step = step * 3 % 131 + 1;
        }
        uint8_t digest[32];
        pieces.Finish(digest);
        EXPECT_EQ(Sha256Hex(digest), c.digest);
    }
}

// The two ways agree on every length around the block edges and on many blocks at once (the
// instructions take whole runs of blocks; the plain code one at a time).
TEST(Sha256, ProcessorInstructionsAndPlainCodeAgree) {
    std::string input;
    for (size_t n = 0; n < 1100; ++n) {
        AllowSha256ProcessorInstructions(true);
        const std::string fast = HashBytesSha256(input.data(), input.size());
        AllowSha256ProcessorInstructions(false);
        const std::string plain = HashBytesSha256(input.data(), input.size());
        ASSERT_EQ(fast, plain) << n << " bytes";
        input.push_back(static_cast<char>((n * 131 + 7) ^ (n >> 3)));
    }
    AllowSha256ProcessorInstructions(true);
}

INSTANTIATE_TEST_SUITE_P(Ways, Sha256BothWays, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Instructions" : "PlainCode");
                         });

// RFC 4231's vectors for HMAC-SHA256 (all but the one of a truncated output): short and long keys and
// data, a key longer than a block (hashed first).
TEST(Sha256, HmacPublishedVectors) {
    struct Case {
        std::string key, data;
        const char* mac;
    };
    const std::string longKey(131, '\xaa');
    const Case cases[] = {
        {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'), "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19", 25),
         std::string(50, '\xcd'), "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {longKey, "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {longKey,
         "This is a test using a larger than block-size key and a larger than block-size data. The key needs to be "
         "hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data.substr(0, 20));
        EXPECT_EQ(HmacSha256Hex(c.key.data(), c.key.size(), c.data.data(), c.data.size()), c.mac);
    }
}

}  // namespace

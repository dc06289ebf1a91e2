// The one SHA-256 of the program and of the medium builder.
#include "platform/Sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The published test vectors, fed whole and in awkward pieces (the block buffering is where a
// hand-written hash goes wrong).
TEST(Sha256, PublishedVectorsWholeAndInPieces) {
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

}  // namespace

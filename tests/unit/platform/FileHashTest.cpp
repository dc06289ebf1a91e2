// SHA-256 through the platform's cryptography service, loaded at run time.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/FileHash.h"

namespace {

using Outcome = FileHashResult::Outcome;

TEST(FileHash, PublishedVectorsFromMemoryAndFromFiles) {
    ASSERT_TRUE(FileHashAvailable());
    struct Case {
        std::string input;
        const char* digest;
    };
    // The million bytes span the reads of a file in blocks.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {std::string(3u << 20, 'a') + "b", nullptr},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.size());
        const std::string expected = c.digest ? c.digest : HashBytesSha256(c.input.data(), c.input.size());
        EXPECT_EQ(HashBytesSha256(c.input.data(), c.input.size()), expected);
        const std::wstring path = dir / L"f.bin";
        WriteFileBytes(path, c.input);
        uint64_t lastRead = 0;
        int calls = 0;
        FileHashResult r = HashFileSha256(path, c.input.size(), [&](uint64_t read) {
            EXPECT_GT(read, lastRead);
            lastRead = read;
            ++calls;
        });
        EXPECT_EQ(r.outcome, Outcome::Hashed);
        EXPECT_EQ(r.sha256, expected);
        EXPECT_EQ(r.size, c.input.size());
        EXPECT_EQ(lastRead, c.input.size());
        // Large blocks: a few reads for a file of megabytes, not thousands.
        EXPECT_LE(calls, static_cast<int>(c.input.size() / (1 << 20)) + 1);
    }
}

TEST(FileHash, FilesThatCannotBeProvenAreToldApart) {
    ScratchDir dir;
    WriteFileBytes(dir / L"five", "12345");
    CreateDirectoryW((dir / L"folder").c_str(), nullptr);
    EXPECT_EQ(HashFileSha256(dir / L"five", 4, nullptr).outcome, Outcome::OtherSize);
    EXPECT_EQ(HashFileSha256(dir / L"five", 4, nullptr).size, 5u);
    EXPECT_EQ(HashFileSha256(dir / L"none", 5, nullptr).outcome, Outcome::Missing);
    EXPECT_EQ(HashFileSha256(dir / L"no\\such\\dir", 5, nullptr).outcome, Outcome::Missing);
    EXPECT_EQ(HashFileSha256(dir / L"folder", 0, nullptr).outcome, Outcome::Unreadable);
    // Held by a program that lets nobody read it.
    HANDLE held = CreateFileW((dir / L"five").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(HashFileSha256(dir / L"five", 5, nullptr).outcome, Outcome::Unreadable);
    std::string bytes;
    EXPECT_EQ(ReadWholeFile(dir / L"five", bytes), WholeFileRead::Failed);
    CloseHandle(held);
    EXPECT_EQ(HashFileSha256(dir / L"five", 5, nullptr).outcome, Outcome::Hashed);
    EXPECT_EQ(ReadWholeFile(dir / L"five", bytes), WholeFileRead::Read);
    EXPECT_EQ(bytes, "12345");
    EXPECT_EQ(ReadWholeFile(dir / L"none", bytes), WholeFileRead::Missing);
    EXPECT_EQ(ReadWholeFile(dir / L"no\\such\\dir", bytes), WholeFileRead::Missing);
}

}  // namespace

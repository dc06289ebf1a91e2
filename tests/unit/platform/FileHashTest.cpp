// SHA-256 of bytes and of files, the program's own.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/FileHash.h"
#include "platform/NameDigest.h"

namespace {

using Outcome = FileHashResult::Outcome;

TEST(FileHash, PublishedVectorsFromMemoryAndFromFiles) {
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
        // Blocks of 64 KB: a small file in one read, one of megabytes in dozens, not thousands.
        EXPECT_LE(calls, static_cast<int>(c.input.size() / (1 << 16)) + 1);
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

// Lines as the list and the journal are read: across the reads of the file, with the end of the last
// line told apart.
TEST(FileLines, ReadInBlocksWithTheLastLineToldApart) {
    struct Line {
        std::string text;
        bool ended;
        bool operator==(const Line& o) const { return text == o.text && ended == o.ended; }
    };
    const std::string longLine(70000, 'x');  // longer than one read
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<Line> lines;
    };
    const Case cases[] = {
        {"empty", "", {}},
        {"CR LF kept up to the LF", "a\r\nb\r\n", {{"a\r", true}, {"b\r", true}}},
        {"last line without its end", "a\nb", {{"a", true}, {"b", false}}},
        {"empty lines inside", "\n\na\n", {{"", true}, {"", true}, {"a", true}}},
        {"a line across reads", std::string(65530, 'y') + "\n" + longLine + "\nz",
         {{std::string(65530, 'y'), true}, {longLine, true}, {"z", false}}},
        {"an LF as the last byte of a read", std::string(65535, 'y') + "\nz\n", {{std::string(65535, 'y'), true}, {"z", true}}},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(dir / L"lines.txt", c.bytes);
        std::vector<Line> got;
        EXPECT_EQ(ReadFileLines(dir / L"lines.txt",
                                [&](const std::string& line, bool ended) {
                                    got.push_back({line, ended});
                                    return true;
                                }),
                  WholeFileRead::Read);
        EXPECT_TRUE(got == c.lines) << got.size();
    }
    // Stopped by the caller at the second line.
    WriteFileBytes(dir / L"lines.txt", "a\nb\nc\n");
    std::vector<std::string> seen;
    EXPECT_EQ(ReadFileLines(dir / L"lines.txt",
                            [&](const std::string& line, bool) {
                                seen.push_back(line);
                                return seen.size() < 2;
                            }),
              WholeFileRead::Read);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));

    const auto none = [](const std::string&, bool) { return true; };
    EXPECT_EQ(ReadFileLines(dir / L"none.txt", none), WholeFileRead::Missing);
    EXPECT_EQ(ReadFileLines(dir / L"no\\such\\lines.txt", none), WholeFileRead::Missing);
    HANDLE held = CreateFileW((dir / L"lines.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadFileLines(dir / L"lines.txt", none), WholeFileRead::Failed);
    CloseHandle(held);
}

TEST(NameDigest, SameNameInAnyLetterCaseAndNoOtherName) {
    // Pinned: the SHA-256 of the UTF-16LE lower-case name, its first eight bytes read big-endian.
    EXPECT_EQ(NameDigest(L"A"), 0xffe9aaeaa2a2d504ull);
    EXPECT_EQ(NameDigest(L"DATA\\Powders\\N140.PR_"), 0x5267bf57071ea823ull);
    EXPECT_EQ(NameDigest(L"data\\user\\\x041F\x0420\x041E.gp_"), NameDigest(L"DATA\\USER\\\x043F\x0440\x043E.GP_"));
    EXPECT_NE(NameDigest(L"n140.pr_"), NameDigest(L"n140.pro"));
    EXPECT_NE(NameDigest(L"ab"), NameDigest(L"ba"));
    EXPECT_NE(NameDigest(L""), NameDigest(L"\\"));
}

TEST(NameDigestSet, HoldsWhatWentInThroughEveryGrowth) {
    NameDigestSet set;
    EXPECT_FALSE(set.Contains(NameDigest(L"a")));
    std::vector<uint64_t> in;
    for (int i = 0; i < 20000; ++i) in.push_back(NameDigest(L"file" + std::to_wstring(i)));
    // Digests whose low bits agree land on one slot and must be told apart by the rest.
    for (uint64_t k = 1; k <= 8; ++k) in.push_back(k << 40);
    for (uint64_t d : in) EXPECT_TRUE(set.Insert(d));
    EXPECT_EQ(set.Size(), in.size());
    for (uint64_t d : in) {
        EXPECT_FALSE(set.Insert(d));
        EXPECT_TRUE(set.Contains(d));
    }
    EXPECT_EQ(set.Size(), in.size());
    for (int i = 20000; i < 21000; ++i) EXPECT_FALSE(set.Contains(NameDigest(L"file" + std::to_wstring(i))));
    set.Clear();
    EXPECT_EQ(set.Size(), 0u);
    EXPECT_FALSE(set.Contains(in.front()));
    EXPECT_TRUE(set.Insert(in.front()));
    // Room made after the fact keeps what is in.
    set.Reserve(in.size());
    EXPECT_TRUE(set.Contains(in.front()));
    EXPECT_FALSE(set.Contains(in.back()));
    for (uint64_t d : in) set.Insert(d);
    for (uint64_t d : in) EXPECT_TRUE(set.Contains(d));
}

}  // namespace

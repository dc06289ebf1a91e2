// SHA-256 of bytes and of files, the program's own.
#include <gtest/gtest.h>

#include <algorithm>

#include "TestSupport.h"
#include "platform/FileHash.h"
#include "platform/FileOps.h"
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
        EXPECT_EQ(ReadFileLines(dir / L"lines.txt", SIZE_MAX,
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
    EXPECT_EQ(ReadFileLines(dir / L"lines.txt", SIZE_MAX,
                            [&](const std::string& line, bool) {
                                seen.push_back(line);
                                return seen.size() < 2;
                            }),
              WholeFileRead::Read);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));

    const auto none = [](const std::string&, bool) { return true; };
    EXPECT_EQ(ReadFileLines(dir / L"none.txt", SIZE_MAX, none), WholeFileRead::Missing);
    EXPECT_EQ(ReadFileLines(dir / L"no\\such\\lines.txt", SIZE_MAX, none), WholeFileRead::Missing);
    HANDLE held = CreateFileW((dir / L"lines.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadFileLines(dir / L"lines.txt", SIZE_MAX, none), WholeFileRead::Failed);
    CloseHandle(held);
}

// A line longer than the limit ends the reading where it starts: the lines before it are handed on,
// it and everything after it are not. The limit counts the line without its CR LF or LF.
TEST(FileLines, ALineOverTheLimitStopsTheReading) {
    constexpr size_t kLimit = 4096;
    struct Case {
        const char* name;
        std::string bytes;
        WholeFileRead expected;
        size_t linesHandedOn;
    };
    const std::string atLimit(kLimit, 'a');
    const Case cases[] = {
        {"a line of the limit with LF", atLimit + "\nb\n", WholeFileRead::Read, 2},
        {"a line of the limit with CR LF", atLimit + "\r\nb\r\n", WholeFileRead::Read, 2},
        {"a line of the limit last, without its end", "b\n" + atLimit, WholeFileRead::Read, 2},
        {"one byte over with LF", "b\n" + atLimit + "a\nc\n", WholeFileRead::TooLarge, 1},
        {"one byte over, a CR in the line", "b\n" + atLimit + "\ra\n", WholeFileRead::TooLarge, 1},
        {"one byte over, last, without its end", "b\n" + atLimit + "a", WholeFileRead::TooLarge, 1},
        {"5000 bytes", std::string(5000, 'x') + "\n", WholeFileRead::TooLarge, 0},
        {"a megabyte without a line end", std::string(1u << 20, 'x'), WholeFileRead::TooLarge, 0},
        {"a megabyte after good lines", "b\nc\n" + std::string(1u << 20, 'x') + "\nd\n", WholeFileRead::TooLarge, 2},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(dir / L"lines.txt", c.bytes);
        size_t handedOn = 0;
        size_t longest = 0;
        EXPECT_EQ(ReadFileLines(dir / L"lines.txt", kLimit,
                                [&](const std::string& line, bool) {
                                    ++handedOn;
                                    longest = std::max(longest, line.size());
                                    return true;
                                }),
                  c.expected);
        EXPECT_EQ(handedOn, c.linesHandedOn);
        EXPECT_LE(longest, kLimit + 1);  // the limit and the CR of a CR LF
    }
}

// Each line read back alone from where it starts is the line the reading through gave; a line over the
// limit, and a place past the end, give none.
TEST(FileLines, EachLineReadBackAloneFromWhereItStarts) {
    constexpr size_t kLimit = 4096;
    const std::string atLimit(kLimit, 'a');
    ScratchDir dir;
    WriteFileBytes(dir / L"lines.txt", "\xEF\xBB\xBF" "first\r\n" + atLimit + "\r\n\nthe last without its end");
    WholeFileRead failure = WholeFileRead::Failed;
    ScopedFile file = OpenTextFile(dir / L"lines.txt", failure);
    ASSERT_TRUE(file.Valid());
    EXPECT_EQ(failure, WholeFileRead::Read);
    std::vector<std::pair<uint64_t, std::string>> lines;
    uint64_t at = 0;
    EXPECT_EQ(ReadFileLinesOf(file.Get(), kLimit,
                              [&](const std::string& line, bool ended) {
                                  lines.emplace_back(at, line);
                                  at += line.size() + (ended ? 1 : 0);
                                  return true;
                              }),
              WholeFileRead::Read);
    ASSERT_EQ(lines.size(), 4u);
    // Backwards, so that no line is read where the one before left the file's position.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        std::string again = "left over";
        EXPECT_TRUE(ReadLineAt(file.Get(), it->first, kLimit, again)) << it->first;
        EXPECT_EQ(again, it->second);
    }
    // From the start again, whatever was read last.
    std::string firstAgain;
    ReadFileLinesOf(file.Get(), kLimit, [&](const std::string& line, bool) {
        firstAgain = line;
        return false;
    });
    EXPECT_EQ(firstAgain, lines[0].second);
    std::string none;
    EXPECT_FALSE(ReadLineAt(file.Get(), at, kLimit, none));
    EXPECT_FALSE(ReadLineAt(file.Get(), at + 100, kLimit, none));
    EXPECT_FALSE(ReadLineAt(file.Get(), lines[1].first, kLimit - 1, none));
    EXPECT_TRUE(ReadLineAt(file.Get(), lines[1].first + 1, kLimit, none));

    ScopedFile missing = OpenTextFile(dir / L"none.txt", failure);
    EXPECT_FALSE(missing.Valid());
    EXPECT_EQ(failure, WholeFileRead::Missing);
}

TEST(WholeFile, AFileOverTheLimitIsTooLargeAndNotRead) {
    ScratchDir dir;
    std::string bytes = "left";
    WriteFileBytes(dir / L"f.txt", std::string(1000, 'a'));
    EXPECT_EQ(ReadWholeFile(dir / L"f.txt", bytes, OthersMay::Read, 1000), WholeFileRead::Read);
    EXPECT_EQ(bytes.size(), 1000u);
    EXPECT_EQ(ReadWholeFile(dir / L"f.txt", bytes, OthersMay::Read, 999), WholeFileRead::TooLarge);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(ReadWholeFile(dir / L"f.txt", bytes), WholeFileRead::Read);
}

// A name the platform opens as a device (NUL, as COM1.txt or AUX.txt on a medium) or a pipe is no
// file on a disk: every reader of medium files refuses it rather than wait for its data.
TEST(DeviceAsFile, EveryReaderRefusesIt) {
    const std::wstring pipeName = L"\\\\.\\pipe\\kupdate-test-" + std::to_wstring(GetCurrentProcessId());
    // One instance of the pipe for every reader: each open takes one.
    std::vector<HANDLE> instances;
    const auto serve = [&] {
        HANDLE h = CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, PIPE_UNLIMITED_INSTANCES,
                                    4096, 4096, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        instances.push_back(h);
    };
    for (const std::wstring& device : {std::wstring(L"NUL"), std::wstring(L"nul.txt"), pipeName}) {
        SCOPED_TRACE(testing::PrintToString(device));
        serve();
        EXPECT_EQ(HashFileSha256(device, 0, nullptr).outcome, Outcome::Unreadable);
        serve();
        std::string bytes;
        EXPECT_EQ(ReadWholeFile(device, bytes, OthersMay::ReadWriteDelete), WholeFileRead::Failed);
        serve();
        EXPECT_EQ(ReadFileLines(device, SIZE_MAX, [](const std::string&, bool) { return true; }), WholeFileRead::Failed);
        serve();
        EXPECT_FALSE(SequentialFile(device).Valid());
        serve();
        EXPECT_FALSE(OpenDiskFileForReading(device, FILE_SHARE_READ | FILE_SHARE_WRITE, 0).Valid());
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_FILE_TYPE));
    }
    for (HANDLE h : instances) CloseHandle(h);
    ScratchDir dir;
    WriteFileBytes(dir / L"plain.txt", "x");
    EXPECT_TRUE(OpenDiskFileForReading(dir / L"plain.txt", FILE_SHARE_READ, 0).Valid());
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

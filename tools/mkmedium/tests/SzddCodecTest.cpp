#include "SzddCodec.h"

#include "core/SzddExpander.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

namespace mkmedium {
namespace {

Bytes FromText(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

Bytes RandomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    Bytes bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(generator());
    return bytes;
}

Bytes Repeated(const Bytes& block, std::size_t times)
{
    Bytes bytes;
    for (std::size_t i = 0; i < times; ++i) bytes.insert(bytes.end(), block.begin(), block.end());
    return bytes;
}

void Append(Bytes& to, const Bytes& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

// Random blocks, text lines, runs of one byte and of blanks in turn, like a data directory's
// worth of tables and pictures in one file.
Bytes MixedFile(std::size_t size)
{
    Bytes bytes;
    unsigned seed = 1;
    while (bytes.size() < size) {
        switch (seed % 4) {
        case 0: Append(bytes, RandomBytes(40000 + seed * 97, seed)); break;
        case 1:
            for (int line = 0; line < 900; ++line)
                Append(bytes, FromText("N" + std::to_string(100 + line % 70) + ";burn rate " +
                                       std::to_string(line * 37 % 1000) + ";density 0.9" + std::to_string(line % 10) +
                                       "\r\n"));
            break;
        case 2: Append(bytes, Bytes(30000 + seed * 13, static_cast<std::uint8_t>(seed))); break;
        case 3: Append(bytes, Bytes(5000 + seed, ' ')); break;
        }
        ++seed;
    }
    bytes.resize(size);
    return bytes;
}

std::uint32_t LengthField(const Bytes& packed)
{
    return std::uint32_t(packed[10]) | std::uint32_t(packed[11]) << 8 | std::uint32_t(packed[12]) << 16 |
           std::uint32_t(packed[13]) << 24;
}

struct RoundTripCase {
    const char* name;
    std::function<Bytes()> make;
};

class SzddRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(SzddRoundTrip, ExpandsToTheOriginalBehindACompleteHeader)
{
    const Bytes original = GetParam().make();
    const Bytes packed = CompressSzdd(original, 'o');

    ASSERT_GE(packed.size(), kSzddHeaderSize);
    EXPECT_TRUE(HasSzddSignature(packed.data(), packed.size()));
    EXPECT_EQ(packed[8], 'A');
    EXPECT_EQ(packed[9], 'o');
    EXPECT_EQ(LengthField(packed), original.size());
    // Worst case: every byte a literal, one flag byte per eight.
    EXPECT_LE(packed.size(), kSzddHeaderSize + original.size() + (original.size() + 7) / 8);

    const ExpandResult expanded = ExpandSzdd(packed);
    ASSERT_TRUE(expanded.ok) << expanded.error;
    EXPECT_EQ(expanded.header.missingChar, 'o');
    EXPECT_TRUE(expanded.data == original) << "expanded " << expanded.data.size() << " of " << original.size() << " bytes";
}

Bytes PeriodicBlocks()
{
    // Periods around the window size: sources at the far end of the window and just beyond it.
    Bytes bytes;
    unsigned seed = 10;
    for (std::size_t period : {4070u, 4078u, 4079u, 4095u, 4096u, 4097u, 5000u})
        Append(bytes, Repeated(RandomBytes(period, seed++), 6));
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Samples, SzddRoundTrip,
    testing::Values(
        RoundTripCase{"Empty", [] { return Bytes(); }},
        RoundTripCase{"OneByte", [] { return Bytes{0x7F}; }},
        RoundTripCase{"TwoBytes", [] { return FromText("ab"); }},
        RoundTripCase{"Tiny", [] { return FromText("[Powder]\r\nName=N140\r\n"); }},
        RoundTripCase{"SixteenBytesThenWrap", [] { return FromText("0123456789abcdef0123456789abcdefX"); }},
        RoundTripCase{"LeadingBlanks",
                      [] {
                          Bytes b(40, ' ');
                          Append(b, FromText("x"));
                          Append(b, Bytes(5000, ' '));
                          return b;
                      }},
        RoundTripCase{"LongRuns",
                      [] {
                          Bytes b(1 << 20, 0);
                          Append(b, Bytes(70000, 'A'));
                          Append(b, FromText("AB"));
                          Append(b, Bytes(17, 'B'));
                          return b;
                      }},
        RoundTripCase{"PeriodsAroundTheWindowSize", PeriodicBlocks},
        RoundTripCase{"Random", [] { return RandomBytes(256 * 1024, 7); }},
        RoundTripCase{"FiveMegabytesMixed", [] { return MixedFile(5 * 1024 * 1024 + 123); }}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

TEST(SzddCompress, ShrinksRepetitiveDataNearTheFormatsLimit)
{
    // One 18-byte match costs two bytes and a flag bit: 2.125 / 18 is the best any encoder reaches.
    const Bytes zeros(1 << 20, 0);
    EXPECT_LT(CompressSzdd(zeros, 0).size(), zeros.size() * 120 / 1000);

    const Bytes text = MixedFile(1 << 20);
    EXPECT_LT(CompressSzdd(text, 0).size(), text.size() * 6 / 10);
}

TEST(SzddCompress, TakesLeadingBlanksFromTheFreshWindow)
{
    const Bytes packed = CompressSzdd(Bytes(100, ' '), 0);
    ASSERT_GT(packed.size(), kSzddHeaderSize + 2);
    EXPECT_EQ(packed[kSzddHeaderSize] & 1, 0) << "the first item should be a match into the blank window";
    EXPECT_LT(packed.size(), kSzddHeaderSize + 16);
}

Bytes Header(std::uint32_t length, std::uint8_t mode = 'A')
{
    Bytes header = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33, mode, 'x'};
    for (int shift = 0; shift < 32; shift += 8) header.push_back(static_cast<std::uint8_t>(length >> shift));
    return header;
}

TEST(SzddExpand, DecodesAHandBuiltStream)
{
    struct Case {
        const char* name;
        Bytes stream;
        std::string expected;
    };
    const Case cases[] = {
        // A match into the blank window, a literal, and a match that overlaps the bytes it writes.
        {"BlanksAndOverlap", {0x02, 0x00, 0x02, 'x', 0xF5, 0xF1}, "     xxxxx"},
        // Sixteen literals fill the window's end, the seventeenth lands at position 0; matches then
        // read across the wrap.
        {"WrapAround",
         {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0xFF, 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 0x01, 'q', 0xF0,
          0xF0, 0x00, 0x01},
         "abcdefghijklmnopqabcqabc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = Header(static_cast<std::uint32_t>(c.expected.size()));
        Append(file, c.stream);
        const ExpandResult result = ExpandSzdd(file);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(std::string(result.data.begin(), result.data.end()), c.expected);
    }
}

TEST(SzddExpand, RejectsWhatThePlatformWouldInstallDamaged)
{
    Bytes cutInsideMatch = Header(5);
    Append(cutInsideMatch, {0x00, 0x00});
    Bytes lengthDisagrees = Header(4);
    Append(lengthDisagrees, {0x07, 'a', 'b', 'c'});
    Bytes wrongSignature = Header(0);
    wrongSignature[3] = 'E';
    // A length field of 4 GiB before a stream of a few bytes: refused without reserving for it.
    Bytes hugeLength = Header(0xFFFFFFFFu);
    Append(hugeLength, {0x07, 'a', 'b', 'c'});

    struct Case {
        const char* name;
        Bytes file;
        const char* message;
    };
    const Case cases[] = {
        {"TooShort", FromText("SZDD"), "no SZDD header"},
        {"WrongSignature", wrongSignature, "no SZDD header"},
        {"OtherMode", Header(0, 'B'), "mode"},
        {"CutInsideMatch", cutInsideMatch, "inside a match"},
        {"LengthDisagrees", lengthDisagrees, "announces 4"},
        {"HugeLength", hugeLength, "announces 4294967295 bytes, the stream expands to 3"},
        {"HeaderCutShort", Bytes(hugeLength.begin(), hugeLength.begin() + 13), "no SZDD header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExpandResult result = ExpandSzdd(c.file);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
    }
}

// The program checks a medium file as it reads it, a block at a time: the expansion must not depend on
// where the blocks end (inside a back reference, right after a flag byte, inside the window's wrap).
TEST(SzddExpand, GivesTheSameResultWhereverTheInputIsSplit)
{
    const Bytes original = MixedFile(300000);
    const Bytes packed = CompressSzdd(original, 'o');
    szdd::Header header;
    ASSERT_EQ(szdd::ReadHeader(packed.data(), packed.size(), &header), szdd::HeaderForm::Sound);
    for (std::size_t piece : {1u, 2u, 3u, 17u, 4096u, 65536u}) {
        SCOPED_TRACE(piece);
        Bytes out;
        szdd::Expander expander(header.expandedLength, &out);
        for (std::size_t at = szdd::kHeaderSize; at < packed.size(); at += piece)
            expander.Feed(packed.data() + at, std::min(piece, packed.size() - at));
        EXPECT_EQ(expander.Finish(), szdd::Expander::End::Whole);
        EXPECT_TRUE(out == original);

        szdd::Expander cut(header.expandedLength);
        for (std::size_t at = szdd::kHeaderSize; at + 1 < packed.size(); at += piece)
            cut.Feed(packed.data() + at, std::min(piece, packed.size() - 1 - at));
        EXPECT_NE(cut.Finish(), szdd::Expander::End::Whole);
    }
}

TEST(SzddExpand, RejectsATruncatedCopyOfARealFile)
{
    const Bytes packed = CompressSzdd(MixedFile(200000), 'o');
    for (std::size_t cut : {1u, 2u, 3u, 1000u}) {
        SCOPED_TRACE(cut);
        const Bytes truncated(packed.begin(), packed.end() - cut);
        EXPECT_FALSE(ExpandSzdd(truncated).ok);
    }
}

}  // namespace
}  // namespace mkmedium

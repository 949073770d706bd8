// InflatePayload on streams made by Python's zlib (pasted here or under fixtures/inflate), and on a
// bomb built here with zlib's own streaming deflate so that no large file is committed.
#include <gtest/gtest.h>

#include <fstream>   // Required for: std::ifstream
#include <iterator>  // Required for: std::istreambuf_iterator
#include <zlib.h>    // Required for: deflateInit, deflate, deflateEnd

#include "data/sDataUnit.h"

namespace inflate_test {

using namespace std::string_literals;

// zlib.compress(b"Hello, map!")
const std::string kHello = "\x78\x9c\xf3\x48\xcd\xc9\xc9\xd7\x51\xc8\x4d\x2c\x50\x04\x00\x16\xca\x03\xa0"s;
// zlib.compress(b"")
const std::string kEmptyStream = "\x78\x9c\x03\x00\x00\x00\x00\x01"s;
// The same text as raw deflate (no zlib header) and as gzip: neither is a zlib stream.
const std::string kRawDeflate = "\xf3\x48\xcd\xc9\xc9\xd7\x51\xc8\x4d\x2c\x50\x04\x00"s;
const std::string kGzip =
    "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xf3\x48\xcd\xc9\xc9\xd7\x51\xc8\x4d\x2c\x50\x04\x00\x12\x70\x8f\x22\x0b\x00\x00\x00"s;

std::string ReadFixture(const std::string& name) {
    std::ifstream file(std::string(KESTRAVA_TEST_FIXTURES) + "/inflate/" + name, std::ios::binary);
    EXPECT_TRUE(file.good()) << name;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(InflatePayload, PayloadsAndTheirResults) {
    std::string flippedChecksum = kHello;
    flippedChecksum.back() ^= 0x01;
    std::string corruptData = kHello;
    corruptData[4] ^= 0x5A;
    const struct {
        const char* what;
        std::string payload;
        std::string expected;
    } cases[] = {
        {"empty payload", "", ""},
        {"stream of an empty text", kEmptyStream, ""},
        {"plain stream", kHello, "Hello, map!"},
        {"extra bytes after the stream are ignored", kHello + "trailing junk\x78\x9c"s, "Hello, map!"},
        {"stream followed by a second stream", kHello + kHello, "Hello, map!"},
        {"truncated inside the data", kHello.substr(0, 9), ""},
        {"truncated inside the checksum", kHello.substr(0, kHello.size() - 2), ""},
        {"header only", kHello.substr(0, 2), ""},
        {"corrupt checksum", flippedChecksum, ""},
        {"corrupt data", corruptData, ""},
        {"not zlib at all", "2;1;Alpha;3", ""},
        {"raw deflate without the zlib header", kRawDeflate, ""},
        {"gzip wrapper", kGzip, ""},
        {"single zero byte", "\0"s, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(InflatePayload(c.payload), c.expected) << c.what;
}

TEST(InflatePayload, FailureReplacesPreviousResult) {
    std::string result = "left over";
    InflatePayload("definitely not zlib", result);
    EXPECT_TRUE(result.empty());
    InflatePayload(kHello, result);
    EXPECT_EQ(result, "Hello, map!");
}

TEST(InflatePayload, OutputGrowsFarPastItsFirstSize) {
    std::string expected;
    for (int i = 0; i < 50000; ++i) expected += "star;";
    EXPECT_EQ(InflatePayload(ReadFixture("star_list.zz")), expected);
}

TEST(InflatePayload, KeepsEveryByteValue) {
    std::string expected;
    for (int r = 0; r < 2; ++r)
        for (int b = 0; b < 256; ++b) expected += static_cast<char>(b);
    EXPECT_EQ(InflatePayload(ReadFixture("all_bytes.zz")), expected);
}

// A zlib stream of `length` zero bytes, deflated a megabyte at a time.
std::string ZeroStream(size_t length) {
    z_stream zs{};
    EXPECT_EQ(deflateInit(&zs, Z_BEST_SPEED), Z_OK);
    const std::string zeros(1 << 20, '\0');
    std::string out;
    char buffer[1 << 16];
    size_t left = length;
    int rc = Z_OK;
    do {
        const size_t feed = std::min(left, zeros.size());
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        zs.avail_in = static_cast<uInt>(feed);
        left -= feed;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            zs.next_out = reinterpret_cast<Bytef*>(buffer);
            zs.avail_out = sizeof buffer;
            rc = deflate(&zs, flush);
            out.append(buffer, sizeof buffer - zs.avail_out);
        } while (zs.avail_out == 0);
    } while (left > 0);
    EXPECT_EQ(rc, Z_STREAM_END);
    deflateEnd(&zs);
    return out;
}

TEST(InflatePayload, BombAboveTheCapIsAFailedInflate) {
    const std::string bomb = ZeroStream(kInflateCap + 1);
    ASSERT_LT(bomb.size(), kInflateCap / 100);  // the attack: a small frame, a huge text
    EXPECT_TRUE(InflatePayload(bomb).empty());
}

TEST(InflatePayload, OutputOfExactlyTheCapIsKept) {
    const std::string result = InflatePayload(ZeroStream(kInflateCap));
    ASSERT_EQ(result.size(), kInflateCap);
    EXPECT_EQ(result.find_first_not_of('\0'), std::string::npos);
}

}  // namespace inflate_test

// Fuzz target: the frame reader on any byte stream, fed in pieces of any sizes. The messages it
// delivers must frame back to the very bytes they came from, whatever the pieces were, and only
// an unfinished frame may be left over. Pairs with net/sFraming.cpp.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>  // Required for: std::min
#include <string>     // Required for: std::string
#include <vector>     // Required for: the piece sizes

#include "fuzz/fuzz_support.h"
#include "net/sFraming.h"

namespace {

struct Delivered {
    std::string reframed;  // every message delivered, framed again
    int count = 0;
};

Delivered FeedInPieces(const std::string& stream, const std::vector<size_t>& pieces, FrameReader& reader) {
    Delivered out;
    const FrameReader::Handler handler = [&](uint8_t type, uint8_t subtype, const std::string& payload) {
        // The reader hands out its own members; they must agree with the arguments.
        FUZZ_CHECK(type == reader.MsgType && subtype == reader.MsgSubtype && &payload == &reader.Payload);
        const std::string frame = BuildFrame(type, subtype, payload);
        FUZZ_CHECK(!frame.empty());
        out.reframed += frame;
        ++out.count;
    };
    size_t at = 0;
    for (size_t i = 0; at < stream.size(); ++i) {
        const size_t take = pieces.empty() ? stream.size() : std::min(pieces[i % pieces.size()], stream.size() - at);
        reader.Feed(stream.data() + at, take, handler);
        at += take;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    // Up to eight piece sizes, used in turn; one byte each keeps most of the input for the stream.
    std::vector<size_t> pieces(input.ConsumeIntegralInRange<size_t>(1, 8));
    for (size_t& piece : pieces) piece = 1 + input.ConsumeIntegral<uint8_t>() * (input.ConsumeBool() ? 257u : 1u);
    const std::string stream = input.ConsumeRemainingBytesAsString();

    FrameReader whole, pieced;
    const Delivered once = FeedInPieces(stream, {}, whole);
    const Delivered split = FeedInPieces(stream, pieces, pieced);

    FUZZ_CHECK(once.reframed == split.reframed && once.count == split.count);
    FUZZ_CHECK(stream.compare(0, once.reframed.size(), once.reframed) == 0);
    const size_t left = stream.size() - once.reframed.size();
    FUZZ_CHECK(whole.InsideFrame() == (left > 0) && pieced.InsideFrame() == (left > 0));
    // What is left is a header, or a header and fewer payload bytes than it announces.
    if (left >= kFrameHeaderSize) FUZZ_CHECK(whole.Payload.size() == left - kFrameHeaderSize);
    whole.Reset();
    FUZZ_CHECK(!whole.InsideFrame() && whole.Payload.empty());
    return 0;
}

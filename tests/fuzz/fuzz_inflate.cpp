// Fuzz target: InflatePayload on any payload, and on the compressed form of any text. What it
// accepts must compress and inflate back to itself and never pass the cap; a text compressed
// here must come back whole. Pairs with data/sInflate.cpp.
#include <string>  // Required for: std::string
#include <zlib.h>  // Required for: compress2

#include "data/sDataUnit.h"
#include "fuzz/fuzz_support.h"

namespace {

std::string Compress(const std::string& text) {
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string out(size, '\0');
    FUZZ_CHECK(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                         static_cast<uLong>(text.size()), Z_DEFAULT_COMPRESSION) == Z_OK);
    out.resize(size);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string payload(reinterpret_cast<const char*>(data), size);
    const std::string text = InflatePayload(payload);
    FUZZ_CHECK(text.size() <= kInflateCap);
    if (!text.empty()) FUZZ_CHECK(InflatePayload(Compress(text)) == text);

    // The same bytes as a text the server compressed; an empty text makes no stream worth sending.
    if (!payload.empty()) FUZZ_CHECK(InflatePayload(Compress(payload)) == payload);
    return 0;
}

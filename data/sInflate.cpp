// Inflating of compressed message payloads: each payload is one complete zlib stream.
#include "data/sDataUnit.h"

#include <algorithm>  // Required for: std::min
#include <climits>    // Required for: UINT_MAX
#include <new>        // Required for: std::bad_alloc
#include <zlib.h>     // Required for: inflateInit, inflate, inflateEnd

namespace {

constexpr size_t kReserveWholeCap = 8u << 20;

// inflateEnd on every way out, so a failed stream never leaks its state.
struct InflateStream {
    z_stream zs{};
    bool ready = false;
    InflateStream() { ready = inflateInit(&zs) == Z_OK; }
    ~InflateStream() {
        if (ready) inflateEnd(&zs);
    }
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;
};

eInflate InflateInto(const std::string& payload, std::string& out, size_t cap) {
    InflateStream stream;
    if (!stream.ready) return eInflate::OutOfMemory;  // inflateInit fails only for want of memory
    z_stream& zs = stream.zs;

    // The output starts at the payload length rounded up to 256 bytes and then doubles, so a large
    // payload inflates in linear time. A kind's own cap is room reserved at once instead: address
    // space until written, and no copy of a half-grown text on top of it, so a bomb costs the
    // client no more than the cap.
    out.reserve(cap <= kReserveWholeCap ? cap : std::min<size_t>((payload.size() + 255) / 256 * 256, cap));

    const auto* in = reinterpret_cast<const Bytef*>(payload.data());
    size_t inLeft = payload.size();
    Bytef chunk[64 * 1024];
    for (;;) {
        if (zs.avail_in == 0 && inLeft > 0) {
            const size_t feed = std::min<size_t>(inLeft, UINT_MAX);
            zs.next_in = const_cast<Bytef*>(in);
            zs.avail_in = static_cast<uInt>(feed);
            in += feed;
            inLeft -= feed;
        }
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        const int rc = inflate(&zs, Z_NO_FLUSH);
        const size_t produced = sizeof chunk - zs.avail_out;
        if (out.size() + produced > cap) return eInflate::PastCap;  // a bomb, not data
        if (out.size() + produced > out.capacity())                 // doubling, but never reserving past the cap
            out.reserve(std::min(cap, std::max(out.capacity() * 2, out.size() + produced)));
        out.append(reinterpret_cast<const char*>(chunk), produced);
        if (rc == Z_STREAM_END) return eInflate::Inflated;  // bytes after the stream are ignored
        // Z_BUF_ERROR here means the input ended before the stream did; the rest are real errors.
        if (rc == Z_MEM_ERROR) return eInflate::OutOfMemory;
        if (rc != Z_OK) return eInflate::Corrupt;
    }
}

}  // namespace

eInflate InflatePayloadChecked(const std::string& payload, std::string& result, size_t cap) {
    cap = std::min(cap, kInflateCap);
    std::string out;
    eInflate outcome = eInflate::NoPayload;
    try {
        if (!payload.empty()) outcome = InflateInto(payload, out, cap);
    } catch (const std::bad_alloc&) {
        // A 32-bit process may not find room for a large payload: a failed inflate, which the
        // caller's log line names.
        outcome = eInflate::OutOfMemory;
    }
    if (outcome != eInflate::Inflated) {
        result.clear();
        return outcome;
    }
    result = std::move(out);
    return outcome;
}

const char* InflateFailureText(eInflate failure) {
    switch (failure) {
    case eInflate::Corrupt: return "not a whole zlib stream";
    case eInflate::PastCap: return "inflates past its cap";
    case eInflate::OutOfMemory: return "out of memory while inflating";
    case eInflate::Inflated:
    case eInflate::NoPayload: break;
    }
    return "";
}

void InflatePayload(const std::string& payload, std::string& result) { InflatePayloadChecked(payload, result); }

std::string InflatePayload(const std::string& payload) {
    std::string result;
    InflatePayloadChecked(payload, result);
    return result;
}

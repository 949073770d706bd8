// A load generator for kestrava-server: one session verified alone first, then N sessions at once
// on loopback, each logging in as an account of its own and downloading the whole map. Every
// session must end with the same download as the first; prints sessions a second. Bounded: a
// session not done by the deadline is cut off and counted as failed. Pairs with scripts/bench.sh,
// which makes the accounts file ("PREFIX1 PASSWORD" ... ) and reads the server's memory.
#include <atomic>   // Required for: the count of finished sessions
#include <chrono>   // Required for: steady_clock, the deadline
#include <cstdio>   // Required for: std::printf
#include <cstdlib>  // Required for: std::atoi
#include <string>   // Required for: std::string
#include <thread>   // Required for: one thread a session
#include <vector>   // Required for: std::vector

#include "bench/wire_session.h"  // Required for: RunSession
#include "data/sDataUnit.h"      // Required for: InflatePayload

namespace {

using bench::Download;
using bench::RunSession;

struct Options {
    uint16_t port = 443;
    int sessions = 200;
    std::string prefix = "load", password = "load1234";
    int seconds = 120;
    int sources = 1;  // local addresses the sessions come from, in turn, as the server limits each
};

// The local address of session i: 127.0.0.1 alone, or 127.4.x.y for each of `sources` addresses.
std::string SourceOf(int i, int sources) {
    if (sources <= 1) return "";
    const int a = i % sources;
    return "127.4." + std::to_string(a / 250) + "." + std::to_string(a % 250 + 1);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: load_sessions [--port N] [--sessions N] [--prefix LOGIN] [--password P] [--seconds N]\n"
                 "                     [--sources N]\n"
                 "logs in as PREFIX0 alone first (inflating its map), then PREFIX1..PREFIXN at once, from N\n"
                 "loopback addresses in turn\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--port")
            o.port = static_cast<uint16_t>(std::atoi(value.c_str()));
        else if (name == "--sessions")
            o.sessions = std::atoi(value.c_str());
        else if (name == "--prefix")
            o.prefix = value;
        else if (name == "--password")
            o.password = value;
        else if (name == "--seconds")
            o.seconds = std::atoi(value.c_str());
        else if (name == "--sources")
            o.sources = std::atoi(value.c_str());
        else
            return Usage();
    }
    if (argc % 2 == 0 || o.sessions < 1 || o.sessions > 1000 || o.seconds < 1 || o.sources < 1 || o.sources > 60000)
        return Usage();
    plat::SocketsStartup();

    // The reference: one session alone, its map inflated in full.
    std::atomic<plat::Socket> firstSlot{plat::kNoSocket};
    const Download first = RunSession(o.port, o.prefix + "0", o.password, true, firstSlot);
    uint64_t text = 0;
    for (const std::string& chunk : first.payloads) text += InflatePayload(chunk).size();
    if (!first.ok || text == 0) {
        std::printf("error: the first session failed: %s\n", first.problem.c_str());
        return 1;
    }
    std::printf("one session: %llu chunks, %llu bytes compressed, %llu bytes of map text\n",
                static_cast<unsigned long long>(first.chunks), static_cast<unsigned long long>(first.bytes),
                static_cast<unsigned long long>(text));

    std::vector<Download> results(static_cast<size_t>(o.sessions));
    std::vector<std::atomic<plat::Socket>> slots(static_cast<size_t>(o.sessions));
    for (auto& slot : slots) slot = plat::kNoSocket;
    std::atomic<int> finished{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < o.sessions; ++i) {
        threads.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            results[static_cast<size_t>(i)] = RunSession(o.port, o.prefix + std::to_string(i + 1), o.password, false,
                                                         slots[static_cast<size_t>(i)], SourceOf(i, o.sources));
            ++finished;
        });
    }
    const auto start = std::chrono::steady_clock::now();
    go = true;
    const auto deadline = start + std::chrono::seconds(o.seconds);
    while (finished < o.sessions && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (finished < o.sessions) {
        for (auto& slot : slots) {
            const plat::Socket s = slot;
            if (s != plat::kNoSocket) plat::SocketShutdown(s);  // wakes its recv; the session fails
        }
    }
    for (std::thread& t : threads) t.join();

    int good = 0;
    auto same = [&first](const Download& d) {
        return d.ok && d.chunks == first.chunks && d.bytes == first.bytes && d.checksum == first.checksum;
    };
    for (const Download& d : results) good += same(d) ? 1 : 0;
    for (size_t i = 0, shown = 0; i < results.size() && shown < 5; ++i) {
        const Download& d = results[i];
        if (same(d)) continue;
        std::printf("session %zu failed: %s\n", i + 1, d.ok ? "a different download" : d.problem.c_str());
        ++shown;
    }
    std::printf("%d sessions at once: %d complete in %.3f s\n", o.sessions, good, seconds);
    std::printf("sessions a second: %.1f\n", good / seconds);
    return good == o.sessions ? 0 : 1;
}

// kestrava-server answers the map (2,5) and a star's planets (2,7) every time they are asked, as at
// login, and logs each request, so that the end-to-end scenarios can count the client's requests.
#include <gtest/gtest.h>

#include <algorithm>  // Required for: std::count
#include <string>     // Required for: std::string
#include <vector>     // Required for: std::vector

#include "config/sSettings.h"
#include "data/sDataUnit.h"
#include "support/server_process.h"

namespace repeated_requests_test {

using nettest::Message;
using nettest::Peer;
using servertest::ServerProcess;

bool LogIn(Peer& peer) {
    const auto accepted = servertest::LogIn(peer, "demo", "Secret");
    return accepted && accepted->type == 1 && accepted->subtype == 0;
}

// The chunks of one map download up to its empty end chunk.
std::vector<std::string> ReadDownload(Peer& peer) {
    std::vector<std::string> chunks;
    while (const auto m = peer.Next()) {
        EXPECT_EQ(m->type, 2);
        EXPECT_EQ(m->subtype, 5);
        if (m->payload.empty()) return chunks;
        chunks.push_back(m->payload);
    }
    ADD_FAILURE() << "the download did not end";
    return chunks;
}

TEST(ServerRepeatedRequests, TheMapAndAStarsPlanetsAreSentEachTimeTheyAreAsked) {
    SetAppSettingsForTest(sAppSettings{});
    ServerProcess server{{"--keepalive-ms", "0", "--stars", "300"}};
    ASSERT_NE(server.Port(), 0);
    Peer peer;
    ASSERT_TRUE(peer.Connect(server.Port()));
    ASSERT_TRUE(LogIn(peer));

    peer.Send(2, 5, "");
    const std::vector<std::string> first = ReadDownload(peer);
    peer.Send(2, 5, "");
    EXPECT_EQ(ReadDownload(peer), first);
    EXPECT_FALSE(first.empty());

    for (int i = 0; i < 2; ++i) {
        peer.Send(2, 7, "1");
        const auto planets = peer.Next();
        ASSERT_TRUE(planets);
        EXPECT_EQ(planets->type, 2);
        EXPECT_EQ(planets->subtype, 7);
        EXPECT_FALSE(InflatePayload(planets->payload).empty());
    }
    // Each answer is logged after it is sent, so the last line may still be on its way.
    int maps = 0, planetLines = 0;
    nettest::WaitUntil([&] {
        maps = planetLines = 0;
        for (const std::string& line : server.LogLines()) {
            maps += line.rfind("map demo ", 0) == 0;
            planetLines += line == "planets star 1";
        }
        return planetLines >= 2;
    });
    EXPECT_EQ(maps, 2);
    EXPECT_EQ(planetLines, 2);
    const auto requests = server.Requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "2,5"), 2);
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "2,7"), 2);
}

}  // namespace repeated_requests_test

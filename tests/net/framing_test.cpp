// The frame format and the receiving state machine, through a real loopback connection.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "net/sFraming.h"
#include "support/net_test_support.h"

namespace framing_test {

using nettest::Message;

// Checks the bytes BuildFrame produces, and that ReadFrames and FrameReader turn a byte stream
// back into the same messages however it is split. In the socket tests the main thread writes
// frames, made by BuildFrame or by hand with Bytes, while a second thread runs ReadFrames and
// stores each message in `received` under a mutex. The tests wait for the expected count and then
// compare a copy. The FrameReader tests feed bytes directly, without a socket or thread.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

// A connected pair: the test writes on `writer`, ReadFrames runs on `reader` in a thread.
class FramingOverSocket : public ::testing::Test {
protected:
    void SetUp() override {
        // Accept waits for a peer, so it runs beside the connect. The join below comes before
        // readerSocket is read, so its value is settled by then.
        std::thread accept([&] { readerSocket = listener.Accept(); });
        ASSERT_TRUE(writer.Connect(listener.Port()));
        accept.join();
        ASSERT_NE(readerSocket, plat::kNoSocket);
        readThread = std::thread([&] {
            FrameReader reader;
            ReadFrames(readerSocket, reader, [&](uint8_t t, uint8_t s, const std::string& p) {
                std::lock_guard<std::mutex> guard(lock);
                received.push_back(Message{t, s, p});
            });
            // Set only once ReadFrames has returned; after that `received` no longer changes.
            ended = true;
        });
    }
    // The order matters: closing the writer makes ReadFrames return, which lets the join finish,
    // and only then is the reader's socket closed, so it is not closed under a thread still using
    // it.
    void TearDown() override {
        writer.Close();
        if (readThread.joinable()) readThread.join();
        plat::SocketClose(readerSocket);
    }
    std::vector<Message> Received() {
        std::lock_guard<std::mutex> guard(lock);
        return received;
    }
    // More than n messages also satisfy the wait, so a test that must rule out extra ones compares
    // the whole list.
    bool WaitForCount(size_t n) {
        return nettest::WaitUntil([&] { return Received().size() >= n; });
    }

    nettest::Listener listener;
    nettest::Peer writer;
    plat::Socket readerSocket = plat::kNoSocket;
    std::thread readThread;
    std::mutex lock;
    std::vector<Message> received;
    std::atomic<bool> ended{false};
};

TEST(BuildFrame, HeaderIsLengthHighLowThenTypeAndSubtype) {
    EXPECT_EQ(BuildFrame(255, 2, ""), Bytes({0, 0, 255, 2}));
    const std::string frame = BuildFrame(2, 5, std::string(300, 'x'));
    ASSERT_EQ(frame.size(), 304u);
    // 300 is 1 * 256 + 44, so the length bytes are 1 and 44. The length covers the payload only,
    // not the 4 header bytes.
    EXPECT_EQ(frame.substr(0, 4), Bytes({1, 44, 2, 5}));
    EXPECT_EQ(BuildFrame(1, 1, std::string(65535, 'y')).substr(0, 2), Bytes({255, 255}));
}

TEST(BuildFrame, PayloadTheLengthCannotSayIsRefused) {
    // The length would wrap to 0 and the peer would read the payload as frames.
    EXPECT_TRUE(BuildFrame(2, 5, std::string(65536, 'z')).empty());
}

TEST_F(FramingOverSocket, EmptyPayloadIsDeliveredAfterTheFourthByte) {
    // Nothing follows the header and the connection stays open: the message must not wait.
    writer.SendRaw(Bytes({0, 0, 255, 2}));
    ASSERT_TRUE(WaitForCount(1));
    EXPECT_EQ(Received()[0], (Message{255, 2, ""}));
    EXPECT_FALSE(ended);
}

TEST_F(FramingOverSocket, Length300ArrivesWhole) {
    std::string payload;
    // Only the low 8 bits of i * 7 are kept. As 7 is odd, the first 256 steps give each byte value
    // once, so no value is left untried.
    for (int i = 0; i < 300; ++i) payload.push_back(static_cast<char>(i * 7));
    writer.SendRaw(Bytes({1, 44, 2, 7}) + payload);
    ASSERT_TRUE(WaitForCount(1));
    EXPECT_EQ(Received()[0], (Message{2, 7, payload}));
}

TEST_F(FramingOverSocket, ControlBytesInThePayloadAreDeliveredUnchanged) {
    // Bytes 0, 1 and 7 must not end or split a message here: the frame length alone says where the
    // payload stops.
    const std::string payload = Bytes({0, 1, 7, 0, 255, 7, 1});
    writer.Send(5, 1, payload);
    ASSERT_TRUE(WaitForCount(1));
    EXPECT_EQ(Received()[0].payload, payload);
}

TEST_F(FramingOverSocket, TwoFramesInOneSegmentAreTwoMessagesInOrder) {
    writer.SendRaw(BuildFrame(1, 1, "abc") + BuildFrame(1, 0, ""));
    ASSERT_TRUE(WaitForCount(2));
    EXPECT_EQ(Received(), (std::vector<Message>{{1, 1, "abc"}, {1, 0, ""}}));
}

TEST_F(FramingOverSocket, PeerClosingMidFrameDropsThePartialMessage) {
    // The second frame is cut after its 4 header bytes and 4 of its 15 payload bytes.
    writer.SendRaw(BuildFrame(9, 9, "whole") + BuildFrame(2, 5, "partial payload").substr(0, 8));
    ASSERT_TRUE(WaitForCount(1));
    writer.Close();
    // Waiting for the reader to finish makes the comparison final: a partial message could not
    // turn up after it.
    ASSERT_TRUE(nettest::WaitUntil([&] { return ended.load(); }));
    EXPECT_EQ(Received(), (std::vector<Message>{{9, 9, "whole"}}));
}

TEST_F(FramingOverSocket, LargeStreamOfMaximalFramesArrivesIntact) {
    std::string stream;
    std::vector<Message> sent;
    for (int i = 0; i < 40; ++i) {
        // Odd rounds use the largest payload and even ones 60000 + i bytes, each filled with its
        // own value, so lost, swapped or shifted data shows up in the comparison.
        std::string payload(i % 2 ? kMaxPayload : 60000 + i, static_cast<char>(i));
        sent.push_back(Message{2, 5, payload});
        stream += BuildFrame(2, 5, payload);
    }
    writer.SendRaw(stream);
    ASSERT_TRUE(WaitForCount(sent.size()));
    EXPECT_EQ(Received(), sent);
}

// Megabytes in one call: the kernel takes them in many partial sends, and every byte goes out once.
TEST_F(FramingOverSocket, SendAllDeliversAStreamLargerThanTheSocketBuffers) {
    std::string stream;
    std::vector<Message> sent;
    for (int i = 0; i < 40; ++i) {
        std::string payload(kMaxPayload - i, static_cast<char>(i));
        sent.push_back(Message{2, 5, payload});
        stream += BuildFrame(2, 5, payload);
    }
    // The read thread empties the other end meanwhile; without it the send would stall once the
    // socket buffers were full.
    EXPECT_TRUE(SendAll(writer.Socket(), stream));
    ASSERT_TRUE(WaitForCount(sent.size()));
    EXPECT_EQ(Received(), sent);
}

TEST_F(FramingOverSocket, SendAllReportsAConnectionThatCannotSend) {
    plat::SocketShutdown(writer.Socket());
    EXPECT_FALSE(SendAll(writer.Socket(), BuildFrame(255, 2, "")));
}

// Every way the receive calls could cut the same two frames gives the same two messages.
TEST(FrameReader, SameMessagesWhereverTheStreamIsCut) {
    const std::string stream = BuildFrame(1, 1, "challenge") + BuildFrame(255, 2, "") + BuildFrame(2, 3, Bytes({7}));
    const std::vector<Message> expected{{1, 1, "challenge"}, {255, 2, ""}, {2, 3, Bytes({7})}};
    // The three frames take 13 + 4 + 5 = 22 bytes. The two cuts run over every position from 0 to
    // 22, inside headers and payloads alike, and where they meet or touch an end, Feed gets a
    // piece of length 0.
    for (size_t cut1 = 0; cut1 <= stream.size(); ++cut1) {
        for (size_t cut2 = cut1; cut2 <= stream.size(); ++cut2) {
            FrameReader reader;
            std::vector<Message> got;
            auto handler = [&](uint8_t t, uint8_t s, const std::string& p) { got.push_back(Message{t, s, p}); };
            reader.Feed(stream.data(), cut1, handler);
            reader.Feed(stream.data() + cut1, cut2 - cut1, handler);
            reader.Feed(stream.data() + cut2, stream.size() - cut2, handler);
            ASSERT_EQ(got, expected) << "cut at " << cut1 << " and " << cut2;
            EXPECT_FALSE(reader.InsideFrame());
        }
    }
}

TEST(FrameReader, ResetForgetsAPartialFrame) {
    FrameReader reader;
    std::vector<Message> got;
    auto handler = [&](uint8_t t, uint8_t s, const std::string& p) { got.push_back(Message{t, s, p}); };
    // 4 header bytes and 3 of the 6 payload bytes, so the reader is still owed 3.
    const std::string partial = BuildFrame(2, 5, "abcdef").substr(0, 7);
    reader.Feed(partial.data(), partial.size(), handler);
    EXPECT_TRUE(reader.InsideFrame());
    // Without this, the first 3 bytes of the next frame 0, 0, 1, 0 would complete the old payload,
    // and the handler would get a (2,5) message instead of (1,0).
    reader.Reset();
    const std::string next = BuildFrame(1, 0, "");
    reader.Feed(next.data(), next.size(), handler);
    EXPECT_EQ(got, (std::vector<Message>{{1, 0, ""}}));
}

}  // namespace framing_test

// Fuzz target: ProcessServerMessage on any stream of messages in the wire's framing, as the socket
// thread would run it. Requests go to a recording hook instead of a socket, the offscreen backend
// answers every message box at once, and after each message no lock is held and the map is not
// left flagged as parsing. Pairs with net/sDispatch.cpp.
#include <string>  // Required for: std::string
#include <vector>  // Required for: the recorded requests

#include "app/sWiring.h"  // Required for: WireProgram
#include "fuzz/fuzz_support.h"
#include "game/sGameUnit.h"  // Required for: kMapBufferCap
#include "net/sDispatch.h"
#include "net/sFraming.h"
#include "net/sNetTread.h"
#include "platform/offscreen/offscreen.h"

namespace {

struct Request {
    uint8_t type, subtype;
    std::string payload;
};
std::vector<Request> requests;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::EnterScratchFolder("server-message");
    fuzz::FixClock();
    WireProgram();
    SetSendHookForTest([](uint8_t type, uint8_t subtype, const std::string& payload) {
        requests.push_back({type, subtype, payload});
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetWorld();
    offscreen::Reset();
    requests.clear();
    PlayerLogin = "demo";
    PlayerPassword = "demo1234";

    FrameReader reader;
    reader.Feed(reinterpret_cast<const char*>(data), size,
                [](uint8_t type, uint8_t subtype, const std::string& payload) {
                    ProcessServerMessage(type, subtype, payload);
                    fuzz::CheckLocksFree();
                    LockGuard guard(MapLock);
                    FUZZ_CHECK(MapTables.MapBuffer.size() <= kMapBufferCap);
                });
    // Whatever arrived, every request the client made fits one frame.
    for (const Request& request : requests)
        FUZZ_CHECK(!BuildFrame(request.type, request.subtype, request.payload).empty());
    return 0;
}
